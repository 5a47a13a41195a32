#pragma once

#include <algorithm>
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

/// Minor page faults of the process so far: each first touch of a page the system had to hand
/// out (getrusage's ru_minflt).
long MinorFaults();

/// Starts the peak of the resident set (VmHWM) afresh from the present one; false when the
/// system does not allow it.
bool ResetPeakResident();
/// The peak of the resident set in bytes since the process started or since the last reset.
size_t PeakResidentBytes();

constexpr double kMB = 1024.0 * 1024.0;

/// Keeps in `best` the least of the figures given so far; a negative `best` holds none yet.
template <class T>
void KeepLeast(T& best, T figure) {
  best = best < 0 ? figure : std::min(best, figure);
}

}  // namespace bench
