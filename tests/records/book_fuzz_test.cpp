#include <gtest/gtest.h>

#include "records/book_fuzz_driver.h"

namespace {

// A bounded run for every test build; bench/book_fuzz runs the same driver for as long as asked.
TEST(BookFuzz, MalformedBooksLoadProbeAndLearnSafely) {
  constexpr uint64_t INPUTS = 1000;
  book_fuzz::Fuzzer fuzzer(20240601);
  const book_fuzz::Figures figures = fuzzer.run(INPUTS, 0.0, 500);
  EXPECT_EQ(figures.inputs, INPUTS);
  EXPECT_EQ(figures.largeInputs, 2u);
  EXPECT_GT(figures.bookMoves, 0u);  // the mutated seed still yields book moves
  for (const std::string& fault : figures.faults) ADD_FAILURE() << fault;
}

}  // namespace
