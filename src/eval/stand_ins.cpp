// Least correct behaviour of the evaluation calls the board needs, until the evaluation lands.
#include "eval/evaluate.h"
#include "eval/pawns.h"

namespace eval {

int32_t expectedMaterialGain = 0;

// Only the open-file mask, which the rook and queen examiners read.
void evaluatePawns(board::PlyRecord& record) {
  uint8_t pawnFiles = 0;
  for (const board::PieceEntry& piece : board::pieceList) {
    if (piece.letter == board::PAWN) pawnFiles |= uint8_t(1u << (piece.file - 1));
  }
  record.openFileMask[0] = record.openFileMask[1] = uint8_t(~pawnFiles);
}

void pawnStructure() { evaluatePawns(board::plyRecords[board::searchPly]); }

void checkEvalTerms(int8_t, bool) {}

}  // namespace eval
