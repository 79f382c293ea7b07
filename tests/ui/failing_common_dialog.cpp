// Stands in for the open-file dialog in the tests of a dialog that fails:
// ShowOpen chooses `g_next_choice`, or throws while `g_dialog_fails`.

#include <stdexcept>

#include "ui/toolkit/common_dialog.h"

namespace zarnik::test {
bool g_dialog_fails = false;
std::string g_next_choice;
}  // namespace zarnik::test

namespace zarnik::ui {

struct CommonDialog::State {
  std::string file_name;
};

CommonDialog::CommonDialog(Window&, std::string_view) : state_(std::make_unique<State>()) {}
CommonDialog::~CommonDialog() = default;
void CommonDialog::SetFlags(int) {}
void CommonDialog::SetFilter(std::string_view) {}
void CommonDialog::SetFilterIndex(int) {}

void CommonDialog::ShowOpen() {
  if (test::g_dialog_fails) throw std::runtime_error("the dialog could not be shown");
  state_->file_name = test::g_next_choice;
}

std::string CommonDialog::FileName() const { return state_->file_name; }

}  // namespace zarnik::ui
