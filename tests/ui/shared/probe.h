#pragma once

// What the window tests that both backends share see of the program's
// windows and do with them. Each test program links the implementation of
// its own backend: probe_qt.cpp over Qt's widgets, win32/probe_win32.cpp
// over the real Win32 controls. The tests find windows and controls by
// their designer names and read them in pixels, as a user would see them.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace zarnik::test::probe {

// A window or control of the program, or none. It stands for the
// backend's own object (a widget, a window handle), which lives as long as
// the program's window does.
class Control {
 public:
  Control() = default;
  explicit Control(void* native) : native_(native) {}
  void* native() const { return native_; }
  explicit operator bool() const { return native_ != nullptr; }
  friend bool operator==(const Control&, const Control&) = default;

 private:
  void* native_ = nullptr;
};

// The top-level window of that name, the control of that name in it, or
// none.
Control Window(std::string_view name);
Control Find(std::string_view window, std::string_view control);
int CountWindows(std::string_view name);
// Whether it is still there: not destroyed since it was found.
bool Exists(Control control);
std::string NameOf(Control control);
inline std::ostream& operator<<(std::ostream& out, const Control& control) {
  return out << (control ? NameOf(control) : "no control");
}

// A window's title, a control's text or caption.
std::string TextOf(Control control);
std::string ToolTipOf(Control control);
bool IsEnabled(Control control);
bool IsVisible(Control control);
bool IsReadOnly(Control control);
bool IsDefaultButton(Control control);
// Whether the keyboard's focus can come to it.
bool TakesFocus(Control control);

struct Rect {
  int left;
  int top;
  int width;
  int height;
  friend bool operator==(const Rect&, const Rect&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& rect);

// A control's place in its window's client area, in pixels.
Rect PlaceOf(Control control);
// The size of the room inside a window's frame or a control's border.
struct Size {
  int width;
  int height;
  friend bool operator==(const Size&, const Size&) = default;
};
std::ostream& operator<<(std::ostream& out, const Size& size);
Size ClientSizeOf(Control control);
// A window's frame, and the part of its screen that windows may take, on
// the desktop.
Rect FrameOf(Control window);
Rect WorkAreaOf(Control window);

// The buttons and border that the window's frame offers.
struct Frame {
  bool close_box;
  bool minimize_box;
  bool maximize_box;
  bool resizable;
};
Frame FrameButtonsOf(Control window);

// How wide `text` is in the control's font; how high it stands and how
// many lines it takes, wrapped at spaces within the control's client width.
int TextWidthIn(Control control, const std::string& text);
struct Wrapped {
  int height;
  int lines;
};
Wrapped WrapIn(Control control, const std::string& text);

// The control's pixels as it is drawn now.
std::vector<std::uint32_t> PixelsOf(Control control);

// The control in the window that has the keyboard's focus, or none.
Control FocusIn(Control window);
void Focus(Control control);
// The names of the controls that Tab visits, from `first` on.
std::vector<std::string> TabOrderFrom(Control first);

// Clicks a button or picture as the mouse would, and waits until what the
// click started aside has shown what came of it.
void Click(Control control);
// The same click, returning while what it started still runs.
void ClickAndGoOn(Control control);

enum class Key { Return, KeypadEnter, Escape, Space, Tab, F1 };
std::ostream& operator<<(std::ostream& out, Key key);
// A key pressed and released on the control, its window made the active one.
void PressKey(Control control, Key key);
// What the window's close box asks of it.
void AskToClose(Control window);

// Hands every waiting event to its window.
void LetEventsRun();
// Handles events until the work that a handler started aside has shown what
// came of it, for ten seconds at most.
void LetWorkAsideEnd();
// Handles events until `done` holds, for ten seconds at most; whether it
// came to hold.
bool WaitUntil(const std::function<bool()>& done);
// Whether a timer set now goes off while the program waits: the event loop
// is not held up.
bool TimersRun();
bool ShowsTheWaitCursor();
// Runs the event loop, doing `act` in it, until the program ends; returns
// the exit status, or -1 when it did not end within a few seconds.
int RunUntilProgramEnds(const std::function<void()>& act);

// A modal box of the program (a message box, the open-file dialog), as it
// is shown.
struct Box {
  Control window;
  std::string title;
  std::string text;  // a message box's message
  Control owner;
  bool error_icon;
};
// Calls `answer` with the next modal box as soon as it is shown; the caller
// then does what opens it.
void WhenModalOpens(std::function<void(const Box& box)> answer);
// Gives up the watch of WhenModalOpens when no box has opened.
void StopWaitingForModal();
// Answers a message box with OK, or cancels the open-file dialog.
void Dismiss(const Box& box);
// Clicks `control` as Click does and returns the modal box that the click
// opened, dismissed; none when no box opened.
std::optional<Box> ClickAndDismissBox(Control control);

// The open-file dialog: the types of file it offers and the one chosen;
// the file it offers to open; the file typed into it and taken, as a user
// would.
struct FileTypes {
  std::vector<std::string> offered;
  int selected;  // from 0
};
FileTypes FileTypesOf(const Box& dialog);
std::string OfferedFileOf(const Box& dialog);
void Choose(const Box& dialog, const std::filesystem::path& file);

// Another program that holds the file for as long as this lives, so that an
// upgrade of it waits.
class HeldFile {
 public:
  explicit HeldFile(const std::filesystem::path& file);
  ~HeldFile();
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

 private:
  struct Holder;
  std::unique_ptr<Holder> holder_;
};

// Sets the program's environment variable; "" removes it.
void SetEnvironment(const std::string& name, const std::string& value);

}  // namespace zarnik::test::probe
