// Book calls the board and the protocol make, until the book lands.
#include "records/book.h"

namespace records {

void prepareBookMoves() {}

}  // namespace records
