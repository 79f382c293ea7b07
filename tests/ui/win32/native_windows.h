#pragma once

// Finding the program's Win32 windows and controls by their designer names,
// reading what they show, and answering the modal boxes they open.

#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zarnik::test::win32 {

// The designer's name of a window or control of this program, or "".
std::string NameOf(HWND hwnd);

// The top-level window of that name, or nullptr.
HWND TopLevel(const std::string& name);
int CountTopLevels(const std::string& name);
HWND Control(const std::string& window, const std::string& name);

// Windows of another process too.
std::string TextOf(HWND hwnd);
std::string ClassOf(HWND hwnd);
bool HasStyle(HWND hwnd, LONG_PTR style);
bool HasExStyle(HWND hwnd, LONG_PTR style);

// A control's place in its window's client area, in pixels.
struct Place {
  int left;
  int top;
  int width;
  int height;
  friend bool operator==(const Place&, const Place&) = default;
};
std::ostream& operator<<(std::ostream& out, const Place& place);
Place PlaceOf(HWND control);
SIZE ClientSizeOf(HWND window);

// What a control paints with: the colours its window gives it through
// WM_CTLCOLORSTATIC, and its font.
struct Paint {
  COLORREF text;
  COLORREF back;
  COLORREF brush;
};
Paint PaintOf(HWND control);
// The colour the window fills its own client area with.
COLORREF BackgroundOf(HWND window);
LOGFONTW FontOf(HWND control);
std::string FaceOf(const LOGFONTW& font);

// How high `text` stands, wrapped at spaces within the control's client
// width in its own font, and how many lines that takes.
struct Wrapped {
  int height;
  int lines;
};
Wrapped WrapIn(HWND control, const std::string& text);
int TextWidthIn(HWND control, const std::string& text);
// The control's tooltip text, or "" when it has none.
std::string ToolTipOf(HWND control);
// The control's pixels as it is drawn on the screen now.
std::vector<DWORD> PixelsOf(HWND control);

// Clicks a button or picture as the mouse would, and waits until what the
// click started aside has shown what came of it.
void Click(HWND control);
// The same click, returning while what it started still runs.
void ClickAndGoOn(HWND control);
// A key pressed and released on `target`, as the keyboard would send it;
// an extended key is one of those that the keypad or the arrows have twice,
// such as the keypad's Enter.
void PressKey(HWND target, WPARAM key, bool extended = false);
// The names of the controls that Tab visits, from `first` on.
std::vector<std::string> TabOrderFrom(HWND window, HWND first);

// Hands every waiting message to its window, as the event loop does.
void LetEventsRun();
// Runs the event loop, doing `act` in it, until the program ends; returns
// the exit status, or -1 when it did not end within a few seconds.
int RunUntilProgramEnds(std::function<void()> act);
// Calls `answer` with the next modal box of this program (a message box,
// the open-file dialog) as soon as it is shown; the caller then does what
// opens it.
void WhenModalOpens(std::function<void(HWND box)> answer);
// Gives up the watch of WhenModalOpens when no box has opened.
void StopWaitingForModal();
// Handles messages until `done` holds, for ten seconds at most; whether it
// came to hold.
bool WaitUntil(const std::function<bool()>& done);

}  // namespace zarnik::test::win32
