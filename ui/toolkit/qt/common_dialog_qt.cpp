#include <QFile>
#include <QFileDialog>
#include <QStringList>
#include <filesystem>
#include <optional>
#include <system_error>

#include "file_filter.h"
#include "qt/native.h"
#include "ui/toolkit/common_dialog.h"
#include "ui/toolkit/window.h"
#include "ui/toolkit/window_file_name.h"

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

// The name of the entry of `folder` that Qt reads as `name`; nullopt when
// none or several are.
std::optional<std::filesystem::path> EntryReadAs(const std::filesystem::path& folder, const QString& name) {
  std::optional<std::filesystem::path> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    std::filesystem::path entry_name = entry->path().filename();
    if (QFile::decodeName(QByteArray::fromStdString(entry_name.native())) != name) continue;
    if (found) return std::nullopt;
    found = std::move(entry_name);
  }
  return error ? std::nullopt : found;
}

// The bytes of the file that `path`, a name the dialog read from the file
// system, names; nullopt when they cannot be told. Qt reads bytes that are
// not UTF-8 as U+FFFD, and QFile::encodeName writes U+FFFD back as UTF-8:
// a part of the path that holds it may name no file or another one, so it
// is looked for among its folder's entries.
std::optional<std::string> FileSystemName(const QString& path) {
  if (!path.contains(QChar::ReplacementCharacter)) return QFile::encodeName(path).toStdString();
  std::filesystem::path found = path.startsWith(QLatin1Char('/')) ? "/" : "";
  for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    if (!part.contains(QChar::ReplacementCharacter)) {
      found /= QFile::encodeName(part).toStdString();
    } else if (const auto entry = EntryReadAs(found.empty() ? "." : found, part)) {
      found /= *entry;
    } else {
      return std::nullopt;
    }
  }
  return found.native();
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

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::optional<std::string> chosen = FileSystemName(dialog.selectedFiles().constFirst());
  if (chosen && WindowTakesFileName(*chosen)) state_->file_name = *chosen;
}

std::string CommonDialog::FileName() const { return state_->file_name; }

}  // namespace zarnik::ui
