// Hash tables absent until the keys and tables land: keys are 0, probes miss.
#include "hash/hash.h"

namespace hash {

TtEntry* ttTable = nullptr;
uint32_t ttEntries = 0, ttHalf = 0, ttMask = 0;
PawnEntry* pawnTable = nullptr;
uint32_t pawnEntries = 0, pawnHalf = 0, pawnMask = 0;
uint8_t hashEnabled = 0;
uint32_t ttStores = 0, ttDisplaced = 0, pawnStores = 0, pawnDisplaced = 0;
uint64_t pawnKeys[2 * 64];
uint64_t pawnCastleKeys[36];
uint64_t pawnQueenKeys[4];
uint64_t pawnPhaseKeys[4];

}  // namespace hash
