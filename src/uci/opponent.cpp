#include "uci/opponent.h"

namespace uci {

char statusText[STATUS_TEXT_SIZE] = "Waiting ....";
board::MoveEntry predictedMove;
board::MoveEntry hitMove;
uint8_t ponderHitSeen = 0;

}  // namespace uci
