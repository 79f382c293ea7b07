#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/toolkit/units.h"

namespace zarnik::ui {

class Window;
namespace detail {
struct NativeControl;
struct Events;
}  // namespace detail

struct ControlSpec {
  std::string_view name;  // the designer's name, also the native object's name
  Placement at;
  // What a screen reader calls the control when its own text does not say
  // it; for a label, its caption is then read as the description.
  std::string_view accessible_name = {};
};

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  void SetEnabled(bool enabled);
  bool Enabled() const;

  detail::NativeControl& native() const { return *native_; }

 protected:
  explicit Control(std::unique_ptr<detail::NativeControl> native);
  void SetClickHandler(std::function<void()> handler) { on_click_ = std::move(handler); }

 private:
  friend struct detail::Events;

  std::unique_ptr<detail::NativeControl> native_;
  std::function<void()> on_click_;
};

class PushButton final : public Control {
 public:
  PushButton(Window& owner, const ControlSpec& spec, std::string_view caption);
  void OnClick(std::function<void()> handler);
  // Makes Enter and Escape in the owner window press this button.
  void SetDefaultAndCancel();

 private:
  Window& owner_;
};

// A single-line text field that the user cannot edit but the program can.
// It shows the beginning of a long text, and all of it in its tooltip.
class LockedTextBox final : public Control {
 public:
  LockedTextBox(Window& owner, const ControlSpec& spec);
  std::string Text() const;  // UTF-8
  void SetText(std::string_view text);
};

struct Font {
  Font(std::string_view typeface, double size, bool is_bold = false) : face(typeface), points(size), bold(is_bold) {}
  std::string_view face;
  double points;
  bool bold;
};

enum class LabelRole { Text, Link, Status };

// How a label looks, starting from plain text in the system's colours:
// LabelStyle("text").Bordered().Centred()
struct LabelStyle {
  explicit LabelStyle(std::string_view text) : caption(text) {}

  LabelStyle& Bordered() {
    border = true;
    return *this;
  }
  LabelStyle& Centred() {
    centred = true;
    return *this;
  }
  LabelStyle& ForeColor(Colour colour) {
    fore_color = colour;
    return *this;
  }
  LabelStyle& WithFont(const Font& chosen) {
    font = chosen;
    return *this;
  }
  LabelStyle& MousePointer(Asset pointer) {
    mouse_pointer = pointer;
    return *this;
  }
  // A link: a screen reader calls it one and offers its click as its action.
  LabelStyle& Link() {
    role = LabelRole::Link;
    return *this;
  }
  // The window's status line: a screen reader calls it a status bar, reads
  // its text as its name and announces every new text.
  LabelStyle& StatusRegion() {
    role = LabelRole::Status;
    return *this;
  }

  std::string_view caption;
  bool border = false;                 // a single-line frame
  bool centred = false;                // each line centred
  std::optional<Colour> fore_color;    // the system's button text otherwise
  std::optional<Font> font;            // the program's default font otherwise
  std::optional<Asset> mouse_pointer;  // shown while the mouse is over the label
  LabelRole role = LabelRole::Text;
};

// Text wrapped at spaces within a fixed size, on an opaque ground of the
// system's button face. Never takes the keyboard focus.
class Label final : public Control {
 public:
  Label(Window& owner, const ControlSpec& spec, const LabelStyle& style);
  std::string Caption() const;
  void SetCaption(std::string_view caption);
  void OnClick(std::function<void()> handler);
};

// A still picture at its own size, with the ordinary arrow pointer. A
// screen reader is offered its click as its action.
class Image final : public Control {
 public:
  Image(Window& owner, const ControlSpec& spec, Asset picture);
  void OnClick(std::function<void()> handler);
};

// A picture in a sunken frame that sizes itself to the picture.
class PictureBox final : public Control {
 public:
  PictureBox(Window& owner, const ControlSpec& spec, Asset picture);
};

}  // namespace zarnik::ui
