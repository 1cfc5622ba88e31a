// The positions the evaluation benchmarks measure, one of each kind of game stage.
#pragma once

struct BenchPosition {
  const char* name;
  const char* fen;
};

inline const BenchPosition BENCH_POSITIONS[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    {"middle game", "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w - - 4 10"},
    {"heavy pieces", "2r2rk1/1q3ppp/p3p3/1p1pP3/3P4/P2Q1P2/1P4PP/2R2RK1 b - - 0 24"},
    {"ending", "8/5pk1/6p1/3n4/8/4BKP1/5P2/8 w - - 0 45"},
    {"pawn ending", "8/5pk1/6p1/8/8/5KP1/5P2/8 w - - 0 50"},
};
