#include <windows.h>

#include <commdlg.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/os/wide_text_windows.h"
#include "file_filter.h"
#include "ui/toolkit/common_dialog.h"
#include "ui/toolkit/window.h"
#include "ui/toolkit/window_file_name.h"

namespace zarnik::ui {
namespace {

// Room for the longest path Windows knows, in UTF-16 units.
constexpr DWORD kLongestPath = 32768;

// "Description\0pattern;pattern\0...\0\0", as the dialog takes it.
std::wstring ToWin32Filter(const std::vector<FileFilterEntry>& entries) {
  std::wstring filter;
  for (const FileFilterEntry& entry : entries) {
    filter += os::Widen(entry.description);
    filter += L'\0';
    for (std::size_t i = 0; i < entry.patterns.size(); ++i) {
      if (i > 0) filter += L';';
      filter += os::Widen(entry.patterns[i]);
    }
    filter += L'\0';
  }
  filter += L'\0';
  return filter;
}

}  // namespace

struct CommonDialog::State {
  Window& owner;
  int flags;
  std::wstring filter;
  int filter_index;
  std::string file_name;
};

CommonDialog::CommonDialog(Window& owner, std::string_view)
    : state_(std::make_unique<State>(State{owner, 0, {}, 1, {}})) {}

CommonDialog::~CommonDialog() = default;

void CommonDialog::SetFlags(int flags) { state_->flags = flags; }
void CommonDialog::SetFilter(std::string_view filter) { state_->filter = ToWin32Filter(ParseFileFilter(filter)); }
void CommonDialog::SetFilterIndex(int index) { state_->filter_index = index; }

void CommonDialog::ShowOpen() {
  // The dialog opens on the file chosen last, as it shows the name it holds.
  std::wstring file = os::Widen(state_->file_name);
  file.resize(kLongestPath, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = reinterpret_cast<HWND>(state_->owner.Handle());
  dialog.lpstrFilter = state_->filter.empty() ? nullptr : state_->filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(state_->filter_index);
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = kLongestPath;
  dialog.Flags = static_cast<DWORD>(state_->flags);
  if (GetOpenFileNameW(&dialog)) {
    // A name the windows do not take is no choice, as a cancel is.
    if (std::string chosen = os::NameText(file.c_str()); WindowTakesFileName(chosen))
      state_->file_name = std::move(chosen);
    return;
  }
  // No error: the user cancelled, and the name stays as it was.
  if (const DWORD error = CommDlgExtendedError(); error != 0) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%04lX", static_cast<unsigned long>(error));
    throw std::runtime_error(std::string("the open-file dialog failed with error ") + code);
  }
}

std::string CommonDialog::FileName() const { return state_->file_name; }

}  // namespace zarnik::ui
