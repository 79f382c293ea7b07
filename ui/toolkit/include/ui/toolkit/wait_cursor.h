#pragma once

#include <cstdint>

namespace zarnik::ui {

// The system's wait cursor over the program's windows for as long as this
// lives: the cue that the window is busy and does not answer meanwhile.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  std::uintptr_t previous_ = 0;  // the cursor to give back, where the system needs it given
};

}  // namespace zarnik::ui
