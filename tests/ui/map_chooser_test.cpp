/*
 * Works the open-file dialog behind the Browse button and checks what the main window makes of the
 * answer. Browse registers a handler, clicks the button, and the handler then types a path, reads
 * the dialog or cancels it. The MapChooser fixture supplies a shown form and a real map in a
 * temporary folder. Tests read their results as soon as Browse returns, so each handler has to end
 * the dialog by choosing or rejecting.
 */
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

#include "main_window_controls.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace form1;

class MapChooser : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    WriteFile(map_, "IBSP.body");
  }

  // Presses Browse and lets `answer` work the dialog that opens.
  static void Browse(const std::function<void(QFileDialog&)>& answer) {
    // Registered before the click, since the dialog opens as a result of it. The answer is
    // captured by value, so the handler keeps its own copy.
    WhenModalOpens([answer](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      // A failed ASSERT leaves only this handler, not the test that called Browse.
      ASSERT_NE(dialog, nullptr);
      answer(*dialog);
    });
    QTest::mouseClick(Command3(), Qt::LeftButton);
  }

  // Types the file's path into the dialog and presses Enter, as a user would.
  static void Choose(QFileDialog& dialog, const fs::path& file) {
    // This is the object name of the name field in Qt's own dialog; a platform's native dialog has
    // no such child to find.
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(file.string()));
    QTest::keyClick(name, Qt::Key_Return);
  }

  Form1 form_;
  const TempDir dir_;
  // Built from dir_, so it must be declared after it: members are initialised in the order of
  // their declaration.
  const fs::path map_ = dir_ / "map.bsp";
};

TEST_F(MapChooser, DialogOffersTheTwoFileTypesAndOpensOnMaps) {
  QStringList shown;
  QString selected;
  QFileDialog::FileMode mode{};
  QString name;
  Browse([&](QFileDialog& dialog) {
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; i < types->count(); ++i) shown << types->itemText(i);
    selected = types->currentText();
    mode = dialog.fileMode();
    name = dialog.objectName();
    dialog.reject();
  });
  EXPECT_EQ(shown, (QStringList{"All Files (*.*)", "BSP Map Files (*.bsp)"}));
  EXPECT_EQ(selected, "BSP Map Files (*.bsp)");
  EXPECT_EQ(mode, QFileDialog::ExistingFile);
  EXPECT_EQ(name, "CommonDialog1");
}

TEST_F(MapChooser, ChoosingAFileFillsThePathAndEnablesUpgrade) {
  Browse([&](QFileDialog& dialog) { Choose(dialog, map_); });
  EXPECT_EQ(Text1()->text().toStdString(), map_.string());
  EXPECT_TRUE(Command1()->isEnabled());
  EXPECT_EQ(Label1()->text(), kAfterBrowseText);
}

TEST_F(MapChooser, CancelBeforeAnyChoiceLeavesNoFileForUpgrade) {
  Browse([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(Text1()->text(), "");
  // Upgrade is enabled even though nothing was chosen. The press below then gets the no-file
  // answer and turns it off again.
  EXPECT_TRUE(Command1()->isEnabled());
  EXPECT_EQ(Label1()->text(), kAfterBrowseText);

  QTest::mouseClick(Command1(), Qt::LeftButton);
  EXPECT_EQ(Label1()->text(), kNoFileText);
  EXPECT_FALSE(Command1()->isEnabled());
}

TEST_F(MapChooser, CancelAfterAChoiceKeepsTheFileChosenBefore) {
  Browse([&](QFileDialog& dialog) { Choose(dialog, map_); });
  QStringList preselected;
  Browse([&](QFileDialog& dialog) {
    // Read from the reopened dialog before it is rejected, so this is what the dialog offers by
    // itself.
    preselected = dialog.selectedFiles();
    dialog.reject();
  });
  EXPECT_EQ(preselected, QStringList{QString::fromStdString(map_.string())});
  EXPECT_EQ(Text1()->text().toStdString(), map_.string());
}

TEST_F(MapChooser, BrowseAfterAnUpgradeReplacesTheOutcomeText) {
  Browse([&](QFileDialog& dialog) { Choose(dialog, map_); });
  QTest::mouseClick(Command1(), Qt::LeftButton);
  EXPECT_EQ(Label1()->text(), kUpgradedText);
  // The same file is chosen again, so the path does not change, yet the outcome text must still
  // give way.
  Browse([&](QFileDialog& dialog) { Choose(dialog, map_); });
  EXPECT_EQ(Label1()->text(), kAfterBrowseText);
}

// The names the dialog lists in its folder, once it has read the folder.
std::set<QString> ListedNames(QFileDialog& dialog, std::size_t expected) {
  // QFileSystemModel reads folders in the background, so its rows appear only as events are
  // handled. The loop therefore polls for up to 5 seconds and returns the last names seen, right
  // or not, leaving the caller to compare them.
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
    // Only the number of names is compared. After a change of filter the expected number must
    // differ from the one before, as 1 and 3 do below, or the old list could be returned.
    if (names.size() == expected) break;
  }
  return names;
}

TEST_F(MapChooser, AllFilesListsNamesWithoutADotAndMapsListsMaps) {
  // README has no dot, so "*.*" taken literally would leave it out; under All Files it must be
  // listed all the same.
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
  EXPECT_EQ(maps_only, (std::set<QString>{"map.bsp"}));
  EXPECT_EQ(all_files, (std::set<QString>{"README", "map.bsp", "notes.txt"}));
}

}  // namespace
}  // namespace zarnik::test
