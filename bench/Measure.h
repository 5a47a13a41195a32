#pragma once

#include <chrono>
#include <cstddef>

namespace bench {

/// Milliseconds since an earlier point of a steady clock.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double Ms() const {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

/// The process's resident set in bytes, after the allocator has handed back what it can, so
/// that what one competitor freed does not count for the next.
size_t ResidentBytes();

constexpr double kMB = 1024.0 * 1024.0;

}  // namespace bench
