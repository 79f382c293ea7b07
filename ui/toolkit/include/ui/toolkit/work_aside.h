#pragma once

#include <functional>
#include <stop_token>

namespace zarnik::ui {

// Work that may take long, done on a thread of its own so that the windows
// go on painting and answering; it touches no window. What it returns runs
// afterwards on the windows' thread, as an event handler does, and shows
// what came of it; an exception that leaves the work goes from there to the
// top-level handler.
using AsideWork = std::function<std::function<void()>(std::stop_token ending)>;

// Starts `work` and shows the wait cursor over the program's windows until
// what it returns has run. One at a time: the caller waits for Busy() to
// end before it starts more. Once EndProgram is called, `ending` asks the
// work to stop, what it returns never runs, and the program waits for it at
// its end.
void RunAside(AsideWork work);

// Whether work started by RunAside has yet to show what came of it.
bool Busy();

// Waits for the work started by RunAside to end, without running what it
// returns; the program does so after its event loop.
void WaitForWorkAside();

namespace detail {
// Asks the work aside to stop; EndProgram does.
void StopWorkAside();
}  // namespace detail

}  // namespace zarnik::ui
