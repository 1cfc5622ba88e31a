// The opponent's turn: waiting for the GUI between the engine's moves, pondering on the
// opponent's time, and the state that the protocol reads or writes there: what the engine is
// doing, the hand-over of the move pondered on and the stored result of a ponder search.
#pragma once

#include <cstdint>
#include <string>

#include "board/state.h"

namespace uci {


// What a finished ponder search leaves for the main loop.
struct PonderResult {
  int32_t prevIterScore;
  int32_t lastScore;
  board::MoveEntry ponderMove;
  board::MoveEntry bestMove;
  uint64_t positionKey;   // of the position searched: the result answers only that one
};

extern board::MoveEntry predictedMove;      // the opponent move pondered on
extern board::MoveEntry hitMove;            // predictedMove as taken when ponderhit arrived
extern uint8_t ponderHitSeen;               // ponderhit arrived; hitMove is the opponent's move
extern uint8_t ponderResultReady;           // the last ponder search ended normally, its result stored
extern uint8_t ponderResultValid;           // the stored result answers the move played: no search
extern PonderResult ponderResult;
// A go ponder has been taken and waits for "ponderhit" or "stop"; exactly one bestmove answers it.
extern uint8_t ponderAnswerDue;
// The bestmove line that answers the go ponder when the GUI drops it: the ponder search's best
// move, or the null move when it has none.
extern std::string ponderAnswer;


// The opponent's turn: waits for the GUI's go, or ponders after a go ponder until its
// ponderhit, and makes the engine the side to move; returns 0. What it leaves in bestMove is no
// move: the position the GUI sent is already on the board.
int8_t opponentTurn();

// The answer to a go: "bestmove" and the move, with " ponder " and the expected reply when
// Ponder is on, the move does not mate and a reply is known; ends with a line feed.
std::string bestmoveText(const board::MoveEntry& move, const board::MoveEntry& reply, int8_t result);

// Waits, answering isready, until "stop", a new position or go, or the end of input; a search
// under go infinite must not answer before the GUI asks for the move. A new position or go
// without a stop ends the wait too: the GUI has moved on.
void waitForStop();

// One ponder search on the position the GUI sent with go ponder (its last move is the one
// predicted); keeps the result when the search ended normally. The position stays as it is.
void ponder();

// Sets the ponder search's node limit and start times and runs the search driver; returns its
// result code.
int8_t think();

// Writes the answer of a go ponder that the GUI dropped, once.
void answerPonderRequest();

}  // namespace uci
