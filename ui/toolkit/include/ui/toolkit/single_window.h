#pragma once

#include <memory>

namespace zarnik::ui {

// At most one window of a kind: created when first shown, destroyed when it
// unloads, created afresh on the next show.
template <typename W>
class SingleWindow {
 public:
  void Show() {
    if (!window_) {
      window_ = std::make_unique<W>();
      window_->WhenUnloaded([this] { window_.reset(); });
    }
    window_->Show();
  }

 private:
  std::unique_ptr<W> window_;
};

}  // namespace zarnik::ui
