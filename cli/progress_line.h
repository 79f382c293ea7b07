#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace zarnik::cli {

// "zarnik-cli: NAME: 12.3 MB of 40.7 MB, 95.1 MB/s" (MB of 1,000,000 bytes,
// kB of 1,000 below that).
std::string ProgressText(const std::string& quoted_name, std::uint64_t done, std::uint64_t total,
                         std::chrono::duration<double> taken);

// One line on standard error that tells how far a long rewrite has got,
// drawn over itself: not before the rewrite has taken half a second, at most
// ten times a second, and cleared when the line is destroyed, so that what
// is printed next starts on a clean line.
class ProgressLine {
 public:
  using Clock = std::chrono::steady_clock;

  // Draws nothing unless `shown`.
  ProgressLine(std::ostream& err, std::string quoted_name, bool shown);
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Update(std::uint64_t done, std::uint64_t total);

 private:
  void Draw(const std::string& text);

  std::ostream& err_;
  const std::string name_;
  const bool shown_;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point drawn_at_{};
  std::size_t drawn_length_ = 0;  // of the line on the terminal; 0 when none is
};

}  // namespace zarnik::cli
