// What only Qt's open-file dialog shows: its mode and name, the whole path
// it offers again, the files it lists under each type, and the names that Qt
// reads alike.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <set>
#include <string>
#include <vector>

#include "main_window_controls.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/shared/windows_under_test.h"
#include "ui/status_line_texts.h"
#include "ui/toolkit/utf8_text.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace form1;

// Presses Browse and lets `answer` work the dialog that opens.
void Browse(const std::function<void(QFileDialog&)>& answer) {
  WhenModalOpens([answer](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    answer(*dialog);
  });
  QTest::mouseClick(Command3(), Qt::LeftButton);
}

// Types the file's path into the dialog and presses Enter, as a user would.
void Choose(QFileDialog& dialog, const fs::path& file) {
  auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(QString::fromStdString(file.string()));
  QTest::keyClick(name, Qt::Key_Return);
}

TEST_F(MapChooser, DialogOpensForOneExistingFileUnderItsDesignName) {
  QFileDialog::FileMode mode{};
  QString name;
  Browse([&](QFileDialog& dialog) {
    mode = dialog.fileMode();
    name = dialog.objectName();
    dialog.reject();
  });
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(name, "CommonDialog1");
}

TEST_F(MapChooser, CancelAfterAChoiceOffersTheWholePath) {
  Browse([&](QFileDialog& dialog) { Choose(dialog, map_); });
  QStringList preselected;
  Browse([&](QFileDialog& dialog) {
    preselected = dialog.selectedFiles();
    dialog.reject();
  });
  EXPECT_EQ(preselected, QStringList{QString::fromStdString(map_.string())});
}

// The names the dialog lists in its folder, once it has read the folder.
std::set<QString> ListedNames(QFileDialog& dialog, std::size_t expected) {
  auto* view = dialog.findChild<QAbstractItemView*>("listView");
  auto* model = dialog.findChild<QFileSystemModel*>();
  std::set<QString> names;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    names.clear();
    const QModelIndex root = view->rootIndex();
    for (int row = 0; row < model->rowCount(root); ++row) names.insert(model->index(row, 0, root).data().toString());
    if (names.size() == expected) break;
  }
  return names;
}

TEST_F(MapChooser, AllFilesListsNamesWithoutADotAndMapsListsMaps) {
  WriteFile(dir_ / "README", "text");
  WriteFile(dir_ / "notes.txt", "text");
  std::set<QString> maps_only, all_files;
  Browse([&](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(dir_.path().string()));
    maps_only = ListedNames(dialog, 1);
    dialog.selectNameFilter(dialog.nameFilters()[0]);
    all_files = ListedNames(dialog, 3);
    dialog.reject();
  });
  EXPECT_EQ(maps_only, (std::set<QString>{"carte é.bsp"}));
  EXPECT_EQ(all_files, (std::set<QString>{"README", "carte é.bsp", "notes.txt"}));
}

// Qt reads a name's bytes that are not UTF-8 as U+FFFD, so the dialog lists
// such a name and one that really holds U+FFFD alike; written back, the
// name it gives names the second file.
struct LookalikeCase {
  std::string name;
  std::vector<std::string> files;  // the names' bytes, in the test's folder
  QString folder;                  // where the dialog is opened, as it reads the name
  QString listed;                  // the name clicked in the dialog's list
  bool taken;
  std::string chosen;  // the file that a taken choice puts into the path field
};

std::ostream& operator<<(std::ostream& out, const LookalikeCase& c) { return out << c.name; }

const std::string kMap46 = std::string("IBSP.\0\0\0body", 12);
const std::string kNotUtf8 = "\xff";
const std::string kReplacementCharacter = "\xef\xbf\xbd";

class MapChooserLookalike : public MapChooser, public testing::WithParamInterface<LookalikeCase> {
 protected:
  // Opens the dialog on `folder`, clicks `listed` in its list and presses
  // Enter, as a user would.
  static void ChooseListed(QFileDialog& dialog, const QString& folder, const QString& listed) {
    dialog.setDirectory(folder);
    auto* view = dialog.findChild<QAbstractItemView*>("listView");
    auto* model = dialog.findChild<QFileSystemModel*>();
    QModelIndex item;
    QElapsedTimer waited;
    waited.start();
    while (!item.isValid() && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      const QModelIndex root = view->rootIndex();
      for (int row = 0; row < model->rowCount(root); ++row) {
        if (model->index(row, 0, root).data().toString() == listed) item = model->index(row, 0, root);
      }
    }
    ASSERT_TRUE(item.isValid()) << ui::PrintableText(listed.toStdString());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(item).center());
    QTest::keyClick(dialog.findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
  }
};

TEST_P(MapChooserLookalike, NameIsTakenOnlyWhenItNamesTheOneFileListed) {
  const LookalikeCase& c = GetParam();
  for (const std::string& file : c.files) {
    fs::create_directories((dir_ / file).parent_path());
    WriteFile(dir_ / file, kMap46);
  }
  Browse([&](QFileDialog& dialog) { Choose(dialog, map_); });
  const QString folder = QString::fromStdString(dir_.path().string()) + c.folder;
  Browse([&](QFileDialog& dialog) { ChooseListed(dialog, folder, c.listed); });

  // A refused choice is as a cancel: the file chosen before stays.
  const std::string chosen = c.taken ? (dir_ / c.chosen).string() : map_.string();
  EXPECT_EQ(ui::PrintableText(Text1()->text().toStdString()), ui::PrintableText(chosen));
  EXPECT_EQ(Label1()->text(), kAfterBrowseText);
  ASSERT_TRUE(Command1()->isEnabled());
  PressUpgrade();
  for (const std::string& file : c.files) {
    EXPECT_EQ(ReadFile(dir_ / file) == kMap46, !c.taken || file != c.chosen) << ui::PrintableText(file);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapChooserLookalike,
    testing::ValuesIn(std::vector<LookalikeCase>{
        {"NotUtf8BesideItsLookalike", {kNotUtf8 + ".bsp", kReplacementCharacter + ".bsp"}, "", "\uFFFD.bsp", false, ""},
        {"FolderNotUtf8BesideItsLookalike",
         {kNotUtf8 + "/map.bsp", kReplacementCharacter + "/map.bsp"},
         "/\uFFFD",
         "map.bsp",
         false,
         ""},
        {"ReallyHoldsTheReplacementCharacter",
         {kReplacementCharacter + ".bsp"},
         "",
         "\uFFFD.bsp",
         true,
         kReplacementCharacter + ".bsp"},
        {"Cyrillic", {"карта.bsp"}, "", "карта.bsp", true, "карта.bsp"},
    }),
    CaseName());

}  // namespace
}  // namespace zarnik::test
