// What the probe prints of its own values, alike on both backends.

#include "ui/shared/probe.h"

#include <ostream>

namespace zarnik::test::probe {

// Builds a click-and-answer helper from the backend's primitives, and prints probe values as
// readable text. The box is copied and dismissed inside the callback, while it is open; the watch
// is then dropped so that, if no box came, it cannot answer a later one.
std::optional<Box> ClickAndDismissBox(Control control) {
  std::optional<Box> shown;
  WhenModalOpens([&](const Box& box) {
    shown = box;
    Dismiss(box);
  });
  Click(control);
  StopWaitingForModal();
  return shown;
}

std::ostream& operator<<(std::ostream& out, const Rect& rect) {
  return out << '(' << rect.left << ", " << rect.top << ", " << rect.width << " x " << rect.height << ')';
}

std::ostream& operator<<(std::ostream& out, const Size& size) { return out << size.width << " x " << size.height; }

std::ostream& operator<<(std::ostream& out, Key key) {
  switch (key) {
    case Key::Return: return out << "Return";
    case Key::KeypadEnter: return out << "KeypadEnter";
    case Key::Escape: return out << "Escape";
    case Key::Space: return out << "Space";
    case Key::Tab: return out << "Tab";
    case Key::F1: return out << "F1";
  }
  // Reached only by a value outside the named keys, since each case returns.
  return out << "a key";
}

}  // namespace zarnik::test::probe
