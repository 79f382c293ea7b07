// What controls do the same on every backend.

#include "ui/toolkit/controls.h"

#include "backend.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {

void PushButton::OnClick(std::function<void()> handler) { SetClickHandler(std::move(handler)); }

void PushButton::SetDefaultAndCancel() {
  detail::MarkDefault(native());
  owner_.default_button_ = this;
  owner_.cancel_button_ = this;
}

void LockedTextBox::SetText(std::string_view text) {
  detail::ShowFieldText(native(), text);
  // A text of spaces only has nothing to show.
  detail::SetToolTip(native(), text.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : text);
}

void Label::OnClick(std::function<void()> handler) { SetClickHandler(std::move(handler)); }
void Image::OnClick(std::function<void()> handler) { SetClickHandler(std::move(handler)); }

}  // namespace zarnik::ui
