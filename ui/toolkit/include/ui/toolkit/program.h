#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zarnik::ui {

class Window;

struct ProgramInfo {
  std::string_view name;
  std::string_view version;
};

// The toolkit set up for this process; exactly one exists while windows do.
class Toolkit {
 public:
  Toolkit(int& argc, char** argv, const ProgramInfo& info);
  ~Toolkit();
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  // Shows the main window and handles events until EndProgram; returns the
  // program's exit status.
  int Run(Window& main_window);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Ends the program at once: every window closes, no further handler runs.
void EndProgram(int exit_status = 0);

// A modal error message box.
void ShowErrorBox(std::string_view title, std::string_view text);
// A modal message box that tells of something the user may want to know
// that is not a failure.
void ShowNoticeBox(std::string_view title, std::string_view text);

// Runs an event handler. An exception that leaves it is shown in the error
// box, and then the program ends: none crosses the toolkit's event loop.
void RunHandler(const std::function<void()>& handler);

}  // namespace zarnik::ui
