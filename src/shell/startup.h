// Start-up sequence of the engine.
#pragma once

namespace shell {

// Runs the start-up sequence, from the hash sizing to the set-up of the standard position.
void initialise();

// Builds the tables every command can reach: the board's tables, the game record and the
// parser's token table (start-up steps 7 to 11).
void buildTables();

// The start-up of a bench run from the command line: the tables, the settings and the
// standard position, without the GUI's handshake, the log, the game file or the book.
void initialiseForBench();

}  // namespace shell
