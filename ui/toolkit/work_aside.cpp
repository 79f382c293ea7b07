// Work beside the event loop, on every backend: a thread of its own, and
// what it returns handed back through the event loop.

#include "ui/toolkit/work_aside.h"

#include <cstdint>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include "backend.h"
#include "ui/toolkit/program.h"
#include "ui/toolkit/wait_cursor.h"

namespace zarnik::ui {
namespace {

// Touched on the windows' thread only. Each start has a number of its own,
// so that what a stopped run handed back, arriving in a later event loop,
// is told apart from the run of the moment.
struct Aside {
  std::jthread thread;
  std::optional<WaitCursor> cursor;
  std::uint64_t run = 0;
};

Aside g_aside;

void EndRun() {
  if (g_aside.thread.joinable()) g_aside.thread.join();
  g_aside.cursor.reset();
}

}  // namespace

void RunAside(AsideWork work) {
  const std::uint64_t run = ++g_aside.run;
  g_aside.cursor.emplace();
  g_aside.thread = std::jthread([run, work = std::move(work)](std::stop_token ending) {
    std::function<void()> done;
    try {
      done = work(ending);
    } catch (...) {
      done = [error = std::current_exception()] { std::rethrow_exception(error); };
    }
    detail::Defer([run, ending, done = std::move(done)] {
      if (run != g_aside.run || !g_aside.cursor) return;
      EndRun();
      if (!ending.stop_requested()) RunHandler(done);
    });
  });
}

bool Busy() { return g_aside.cursor.has_value(); }

void WaitForWorkAside() { EndRun(); }

namespace detail {

void StopWorkAside() { g_aside.thread.request_stop(); }

}  // namespace detail
}  // namespace zarnik::ui
