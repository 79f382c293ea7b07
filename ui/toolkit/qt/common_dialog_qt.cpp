#include <QFileDialog>
#include <QStringList>

#include "file_filter.h"
#include "qt/native.h"
#include "ui/toolkit/common_dialog.h"
#include "ui/toolkit/window.h"

namespace zarnik::ui {
namespace {

// Qt takes an entry's patterns from the last parentheses of its text, and
// "*.*" there would hide files without a dot in their names. So every entry
// gets Qt's patterns appended, "All Files (*.*) (*)", and the dialog is told
// to show the texts without them: "All Files (*.*)".
QStringList ToQtNameFilters(const std::vector<FileFilterEntry>& entries) {
  QStringList filters;
  for (const FileFilterEntry& entry : entries) {
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) {
      patterns << (pattern == "*.*" ? QStringLiteral("*") : detail::ToQString(pattern));
    }
    filters << detail::ToQString(entry.description) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')');
  }
  return filters;
}

}  // namespace

struct CommonDialog::State {
  Window& owner;
  QString name;
  int flags;
  std::vector<FileFilterEntry> filter;
  int filter_index;
  std::string file_name;
};

CommonDialog::CommonDialog(Window& owner, std::string_view name)
    : state_(std::make_unique<State>(State{owner, detail::ToQString(name), 0, {}, 1, {}})) {}

CommonDialog::~CommonDialog() = default;

void CommonDialog::SetFlags(int flags) { state_->flags = flags; }
void CommonDialog::SetFilter(std::string_view filter) { state_->filter = ParseFileFilter(filter); }
void CommonDialog::SetFilterIndex(int index) { state_->filter_index = index; }

void CommonDialog::ShowOpen() {
  // Qt's dialogs have no read-only check box, so kOFN_HIDEREADONLY needs
  // nothing here.
  QFileDialog dialog(state_->owner.native().widget.get());
  dialog.setObjectName(state_->name);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((state_->flags & kOFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = ToQtNameFilters(state_->filter);
  dialog.setNameFilters(filters);
  if (state_->filter_index >= 1 && state_->filter_index <= filters.size()) {
    dialog.selectNameFilter(filters[state_->filter_index - 1]);
  }
  if (!state_->file_name.empty()) dialog.selectFile(detail::ToQString(state_->file_name));

  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
    state_->file_name = dialog.selectedFiles().constFirst().toStdString();
  }
}

std::string CommonDialog::FileName() const { return state_->file_name; }

}  // namespace zarnik::ui
