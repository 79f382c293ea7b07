// Where the window of a program started for one more map opens.

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "backend.h"
#include "ui/toolkit/start_up.h"

namespace zarnik::ui {

int WindowPlace() {
  const char* told = std::getenv(detail::kWindowPlaceVariable);
  if (told == nullptr) return 0;
  const std::string_view text(told);
  int place = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), place);
  // Anything but a small count is not this program's to read.
  if (error != std::errc() || end != text.data() + text.size() || place < 0) return 0;
  return place;
}

}  // namespace zarnik::ui
