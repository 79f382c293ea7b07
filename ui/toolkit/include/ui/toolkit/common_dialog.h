#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace zarnik::ui {

class Window;

// Settings of the open-file dialog, with the values of the Windows common
// dialog they come from.
inline constexpr int kOFN_HIDEREADONLY = 0x4;      // no read-only check box
inline constexpr int kOFN_FILEMUSTEXIST = 0x1000;  // only an existing file can be chosen

// The system's open-file dialog. It keeps its settings and the file name
// chosen last for as long as it lives.
class CommonDialog {
 public:
  CommonDialog(Window& owner, std::string_view name);
  ~CommonDialog();
  CommonDialog(const CommonDialog&) = delete;
  CommonDialog& operator=(const CommonDialog&) = delete;

  void SetFlags(int flags);
  // "Description|pattern|Description|pattern...", patterns split by ';'.
  void SetFilter(std::string_view filter);
  // Which entry of the filter is selected when the dialog opens, from 1.
  void SetFilterIndex(int index);

  // Shows the dialog and returns when it has closed. A cancel, or a file
  // whose name the windows do not take (WindowTakesFileName), returns
  // normally and leaves the file name as it was.
  void ShowOpen();

  // The file chosen, UTF-8; empty until one is.
  std::string FileName() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace zarnik::ui
