// The program's run and end, and the top-level handler, on every backend.

#include "ui/toolkit/program.h"

#include <exception>
#include <optional>

#include "backend.h"
#include "ui/toolkit/window.h"
#include "ui/toolkit/work_aside.h"

namespace zarnik::ui {
namespace {

// Set by EndProgram; also read when the program ends before its event loop
// has started.
std::optional<int> g_exit_status;

}  // namespace

int Toolkit::Run(Window& main_window) {
  g_exit_status.reset();
  RunHandler([&] { main_window.Show(); });
  const int exit_status = g_exit_status ? *g_exit_status : detail::RunEventLoop();
  // A pack's rewrite that Exit cut off removes its temporary file first.
  WaitForWorkAside();
  return exit_status;
}

void EndProgram(int exit_status) {
  g_exit_status = exit_status;
  detail::StopWorkAside();
  detail::QuitEventLoop(exit_status);
}

void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowErrorBox(detail::ProgramName(), error.what());
    EndProgram(1);
  } catch (...) {
    ShowErrorBox(detail::ProgramName(), "An unknown error has occurred.");
    EndProgram(1);
  }
}

}  // namespace zarnik::ui
