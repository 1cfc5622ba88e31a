// The key generator: Park and Miller's minimal standard generator behind a Bays-Durham shuffle,
// and the key tables drawn from it.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "board/keys.h"

namespace board {

uint64_t pieceKeys[12 * 64];
uint64_t sideKeys[2];
uint64_t castleKeys[36];
uint64_t epKeys[64];
uint64_t nullKeys[3];
uint64_t pawnKeys[2 * 64];
uint64_t pawnCastleKeys[36];
uint64_t pawnQueenKeys[4];
uint64_t pawnPhaseKeys[4];

namespace {

constexpr int32_t MULTIPLIER = 16807;
constexpr int32_t MODULUS = 2147483647;     // 2^31 - 1
constexpr int32_t SCHRAGE_Q = 127773;       // MODULUS div MULTIPLIER
constexpr int32_t SCHRAGE_R = 2836;         // MODULUS mod MULTIPLIER
constexpr int SHUFFLE_SIZE = 32;
constexpr int WARM_UP_STEPS = 8;            // steps run before the shuffle table is filled
constexpr int32_t SHUFFLE_DIVISOR = 67108864;   // 2^26: maps an output to a shuffle entry
constexpr double LARGEST_VALUE = 0.99999988;   // keeps every value below 1
constexpr double HALF = 0.5;

int32_t shuffleTable[SHUFFLE_SIZE];   // v: outputs waiting to be handed out
int32_t lastOutput = 0;               // y: 0 until the first restart

// One step of the generator: seed = 16807 * seed mod (2^31 - 1) without overflow (Schrage).
void advance(int32_t& seed) {
  const int32_t high = seed / SCHRAGE_Q;
  seed = MULTIPLIER * (seed - high * SCHRAGE_Q) - SCHRAGE_R * high;
  if (seed < 0) seed += MODULUS;
}

// Restarts from the negated seed and refills the shuffle table from the steps after the warm-up.
void restart(int32_t& seed) {
  // Negated in 64 bits: -INT32_MIN overflows, and the modulus itself is a fixed point at 0.
  const int64_t negated = -int64_t(seed);
  seed = (negated < 1 || negated >= MODULUS) ? 1 : int32_t(negated);
  for (int j = SHUFFLE_SIZE + WARM_UP_STEPS - 1; j >= 0; --j) {
    advance(seed);
    if (j < SHUFFLE_SIZE) shuffleTable[j] = seed;
  }
  lastOutput = shuffleTable[0];
}

// Returns a key whose bit i of the high half, then of the low half, come from two draws in turn.
uint64_t drawKey(int32_t& seed) {
  uint32_t high = 0, low = 0;
  for (int i = 0; i < HALF_KEY_BITS; ++i) {
    high |= uint32_t(randomBit(seed)) << i;
    low |= uint32_t(randomBit(seed)) << i;
  }
  return uint64_t(high) << HALF_KEY_BITS | low;
}

void drawKeys(uint64_t* keys, size_t count, int32_t& seed) {
  for (size_t i = 0; i < count; ++i) keys[i] = drawKey(seed);
}

// Both side keys at once: per bit, White's high and low half, then Black's high and low half.
void drawSideKeys(int32_t& seed) {
  uint32_t whiteHigh = 0, whiteLow = 0, blackHigh = 0, blackLow = 0;
  for (int i = 0; i < HALF_KEY_BITS; ++i) {
    whiteHigh |= uint32_t(randomBit(seed)) << i;
    whiteLow |= uint32_t(randomBit(seed)) << i;
    blackHigh |= uint32_t(randomBit(seed)) << i;
    blackLow |= uint32_t(randomBit(seed)) << i;
  }
  sideKeys[WHITE] = uint64_t(whiteHigh) << HALF_KEY_BITS | whiteLow;
  sideKeys[BLACK] = uint64_t(blackHigh) << HALF_KEY_BITS | blackLow;
}

}  // namespace

double uniformRandom(int32_t& seed) {
  if (seed <= 0 || lastOutput == 0) restart(seed);
  advance(seed);
  const int j = lastOutput / SHUFFLE_DIVISOR;
  lastOutput = shuffleTable[j];
  shuffleTable[j] = seed;
  const double value = double(lastOutput) / MODULUS;
  return value > LARGEST_VALUE ? LARGEST_VALUE : value;
}

int randomBit(int32_t& seed) { return uniformRandom(seed) > HALF ? 1 : 0; }

uint64_t piecesKey() {
  uint64_t key = 0;
  for (const PieceEntry& piece : pieceList) {
    if (piece.letter != 0) key ^= pieceKeyOf(piece);
  }
  return key;
}

void generateKeys() {
  int32_t seed = KEY_SEED;
  drawKeys(pieceKeys, std::size(pieceKeys), seed);
  drawSideKeys(seed);
  drawKeys(castleKeys, std::size(castleKeys), seed);
  drawKeys(epKeys, std::size(epKeys), seed);
  drawKeys(nullKeys, std::size(nullKeys), seed);
  drawKeys(pawnKeys, std::size(pawnKeys), seed);
  drawKeys(pawnCastleKeys, std::size(pawnCastleKeys), seed);
  drawKeys(pawnQueenKeys, std::size(pawnQueenKeys), seed);
  drawKeys(pawnPhaseKeys, std::size(pawnPhaseKeys), seed);
}

}  // namespace board
