#include "progress_line.h"

#include "cleared_on_signal.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace zarnik::cli {
namespace {

constexpr std::chrono::milliseconds kFirstDrawAfter{500};
constexpr std::chrono::milliseconds kRedrawEvery{100};

// In kB below a megabyte, so that a small archive does not read as empty.
std::string Size(double bytes) {
  char text[32];
  if (bytes < 1e6) {
    std::snprintf(text, sizeof text, "%.0f kB", bytes / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  }
  return text;
}

// Spaces over the line rather than an escape sequence, which not every
// console takes.
std::string Clearing(std::size_t length) { return '\r' + std::string(length, ' ') + '\r'; }

}  // namespace

std::string ProgressText(const std::string& quoted_name, std::uint64_t done, std::uint64_t total,
                         std::chrono::duration<double> taken) {
  const double rate = taken.count() > 0 ? static_cast<double>(done) / taken.count() : 0;
  return "zarnik-cli: " + quoted_name + ": " + Size(static_cast<double>(done)) + " of " +
         Size(static_cast<double>(total)) + ", " + Size(rate) + "/s";
}

ProgressLine::ProgressLine(std::ostream& err, std::string quoted_name, bool shown)
    : err_(err), name_(std::move(quoted_name)), shown_(shown) {}

ProgressLine::~ProgressLine() {
  if (drawn_length_ == 0) return;
  ClearedOnSignal::Set({});
  err_ << Clearing(drawn_length_) << std::flush;
}

void ProgressLine::Update(std::uint64_t done, std::uint64_t total) {
  if (!shown_) return;
  const Clock::time_point now = Clock::now();
  if (now - start_ < kFirstDrawAfter || now - drawn_at_ < kRedrawEvery) return;
  drawn_at_ = now;
  Draw(ProgressText(name_, std::min(done, total), total, now - start_));
}

void ProgressLine::Draw(const std::string& text) {
  // A shorter line leaves the end of the longer one unless it is covered.
  const std::size_t cover = drawn_length_ > text.size() ? drawn_length_ - text.size() : 0;
  drawn_length_ = std::max(drawn_length_, text.size());
  // Ready before the line is drawn, so that a signal the moment after it
  // still finds what clears it.
  ClearedOnSignal::Set(Clearing(drawn_length_));
  err_ << '\r' << text << std::string(cover, ' ') << std::flush;
}

}  // namespace zarnik::cli
