/*
 * Reads the process's memory and page fault figures from Linux's /proc files and getrusage. The
 * peak functions work as a pair: reset, do the work, then read the peak.
 */
#include "Measure.h"

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace bench {

size_t ResidentBytes() {
  malloc_trim(0);
  long pages = 0;
  long resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    // The second field counts resident pages: 1000 pages of 4096 bytes give 4,096,000 bytes. An
    // unreadable file gives 0.
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

bool ResetPeakResident() {
  // "5" resets the peak to the present resident set (Linux 4.0 and later).
  FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (f == nullptr) return false;
  const bool ok = std::fputs("5", f) >= 0;
  // The write is buffered, so a refusal by the kernel may show only when fclose flushes it.
  return std::fclose(f) == 0 && ok;
}

size_t PeakResidentBytes() {
  size_t kb = 0;
  if (FILE* f = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr)
      if (std::strncmp(line, "VmHWM:", 6) == 0 && std::sscanf(line + 6, "%zu", &kb) != 1) kb = 0;
    std::fclose(f);
  }
  // The kernel gives VmHWM in units of 1024 bytes.
  return kb * 1024;
}

}  // namespace bench
