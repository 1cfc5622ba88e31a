// Long fuzzing run of the opening book: random and mutated book files through the loader, the
// probe and the learning. Build with -DQUILLON_SANITIZE=ON so that memory faults are reported.
// Usage: book_fuzz [seconds (default 60)] [seed]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "../tests/records/book_fuzz_driver.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
  const uint64_t seed =
      argc > 2 ? std::strtoull(argv[2], nullptr, 10) : uint64_t(std::time(nullptr));
  book_fuzz::Fuzzer fuzzer(seed);
  const auto start = std::chrono::steady_clock::now();
  const book_fuzz::Figures figures = fuzzer.run(UINT64_MAX, seconds);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "seed %llu: %llu inputs (%llu over the size bound), %.1f MB, %llu book moves, "
      "%.1f s, %zu faults\n",
      static_cast<unsigned long long>(seed), static_cast<unsigned long long>(figures.inputs),
      static_cast<unsigned long long>(figures.largeInputs), double(figures.bytes) / 1e6,
      static_cast<unsigned long long>(figures.bookMoves), elapsed, figures.faults.size());
  for (const std::string& fault : figures.faults) std::printf("fault: %s\n", fault.c_str());
  return figures.faults.empty() ? 0 : 1;
}
