// Dropping files onto the windows, through the platform's own drag and
// drop events sent to the native window, as a drag from a file manager
// arrives.

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <QWindow>
#include <QtTest/QTest>
#include <functional>
#include <string>

#include "main_window_controls.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using namespace form1;

const QString kEarlierMap = "/maps/earlier.bsp";

struct DragOutcome {
  bool drag_accepted;  // the pointer shows that the drop would be taken
  bool drop_accepted;
  Qt::DropAction action;
};

// Drags `data` over `window` to `at`, in the window's coordinates, and
// drops it there, as the platform reports a drag from another program.
// The drop is made even when the drag was refused, to show that it changes
// nothing either.
DragOutcome DragAndDrop(QWidget& window, const QMimeData& data, QPoint at, Qt::DropActions actions) {
  QWindow* native = window.windowHandle();
  QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(native, &enter);
  QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(native, &move);
  QDropEvent drop(at, actions, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(native, &drop);
  return {enter.isAccepted() && move.isAccepted(), drop.isAccepted(), drop.dropAction()};
}

// The URL a file manager gives for the file: its name's bytes, percent
// encoded, so that a name that is not UTF-8 stays as it is.
QUrl FileUrl(const fs::path& path) {
  return QUrl::fromEncoded("file://" + QByteArray::fromStdString(path.string()).toPercentEncoding("/"));
}

struct DropCase {
  std::string name;
  // What is dragged, made in the test's folder; "chosen" is the path that
  // a taken drop puts into the path field.
  std::function<void(const TempDir& dir, QMimeData& data, std::string& chosen)> arrange;
  Qt::DropActions offered;
  bool taken;
  Qt::DropAction done;  // what the source is told, when taken
};

std::ostream& operator<<(std::ostream& out, const DropCase& c) { return out << c.name; }

constexpr Qt::DropActions kAnyAction = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;

// One file dragged, made first under `name` in the folder.
std::function<void(const TempDir&, QMimeData&, std::string&)> OneFile(std::string name) {
  return [name](const TempDir& dir, QMimeData& data, std::string& chosen) {
    const fs::path file = dir / name;
    WriteFile(file, "IBSP.body");
    data.setUrls({FileUrl(file)});
    chosen = file.string();
  };
}

class FileDrop : public testing::TestWithParam<DropCase> {
 protected:
  void SetUp() override {
    form_.Show();
    // A state that a wrong drop would visibly change.
    form_.ChooseMap(kEarlierMap.toStdString());
    Label1()->setText(kUpgradedText);
  }

  Form1 form_;
  const TempDir dir_;
};

TEST_P(FileDrop, OneLocalFileIsChosenAndAnythingElseRefused) {
  const DropCase& c = GetParam();
  QMimeData data;
  std::string chosen;
  c.arrange(dir_, data, chosen);

  const DragOutcome outcome = DragAndDrop(*Window(), data, Label1()->geometry().center(), c.offered);

  EXPECT_EQ(outcome.drag_accepted, c.taken);
  EXPECT_EQ(outcome.drop_accepted, c.taken);
  if (c.taken) {
    EXPECT_EQ(outcome.action, c.done);
    EXPECT_EQ(Text1()->text().toStdString(), chosen);
    EXPECT_EQ(Label1()->text(), kAfterBrowseText);
  } else {
    EXPECT_EQ(Text1()->text(), kEarlierMap);
    EXPECT_EQ(Label1()->text(), kUpgradedText);
  }
  EXPECT_TRUE(Command1()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDrop,
    testing::ValuesIn(std::vector<DropCase>{
        {"OneMap", OneFile("map.bsp"), kAnyAction, true, Qt::CopyAction},
        {"NameWithSpacesCyrillicAndCjk", OneFile("карта 地図 #1.bsp"), kAnyAction, true, Qt::CopyAction},
        {"AnyFileNotOnlyMaps", OneFile("README"), kAnyAction, true, Qt::CopyAction},
        {"SourceOffersOnlyALink", OneFile("map.bsp"), Qt::LinkAction, true, Qt::LinkAction},
        {"SourceOffersOnlyAMove", OneFile("map.bsp"), Qt::MoveAction, false, Qt::IgnoreAction},
        {"NameNotUtf8", OneFile("m\xE4p.bsp"), kAnyAction, false, Qt::IgnoreAction},
        {"TwoFiles",
         [](const TempDir& dir, QMimeData& data, std::string&) {
           WriteFile(dir / "a.bsp", "IBSP.a");
           WriteFile(dir / "b.bsp", "IBSP.b");
           data.setUrls({FileUrl(dir / "a.bsp"), FileUrl(dir / "b.bsp")});
         },
         kAnyAction, false, Qt::IgnoreAction},
        {"Folder", [](const TempDir& dir, QMimeData& data, std::string&) { data.setUrls({FileUrl(dir.path())}); },
         kAnyAction, false, Qt::IgnoreAction},
        {"WebAddress",
         [](const TempDir&, QMimeData& data, std::string&) { data.setUrls({QUrl("https://vantrel.example/map.bsp")}); },
         kAnyAction, false, Qt::IgnoreAction},
        {"FileOnAnotherMachine",
         [](const TempDir&, QMimeData& data, std::string&) {
           data.setUrls({QUrl("file://elsewhere.example/maps/map.bsp")});
         },
         kAnyAction, false, Qt::IgnoreAction},
        {"PlainText", [](const TempDir&, QMimeData& data, std::string&) { data.setText("/maps/map.bsp"); }, kAnyAction,
         false, Qt::IgnoreAction},
    }),
    CaseName());

class DropSpot : public testing::TestWithParam<const char*> {};

// The window takes the drop wherever it lands, the locked path field and a
// disabled button included.
TEST_P(DropSpot, AnywhereOnTheMainWindow) {
  Form1 form;
  form.Show();
  const TempDir dir;
  const fs::path map = dir / "map.bsp";
  WriteFile(map, "IBSP.body");
  QMimeData data;
  data.setUrls({FileUrl(map)});
  const QString spot = GetParam();
  const QPoint at = spot == "Form1" ? QPoint(4, 4) : Control<QWidget>("Form1", spot)->geometry().center();

  EXPECT_TRUE(DragAndDrop(*Window(), data, at, kAnyAction).drop_accepted);
  EXPECT_EQ(Text1()->text().toStdString(), map.string());
}

INSTANTIATE_TEST_SUITE_P(Spots, DropSpot,
                         testing::Values("Form1", "Text1", "Command3", "Label1", "Command1", "Command2", "Image1"),
                         [](const testing::TestParamInfo<const char*>& spot) { return std::string(spot.param); });

TEST(AboutBoxDrop, IsRefused) {
  Form1 form;
  form.Show();
  QTest::mouseClick(Image1(), Qt::LeftButton);
  QWidget* about = TopLevel("frmAbout");
  ASSERT_NE(about, nullptr);
  const TempDir dir;
  WriteFile(dir / "map.bsp", "IBSP.body");
  QMimeData data;
  data.setUrls({FileUrl(dir / "map.bsp")});

  EXPECT_FALSE(DragAndDrop(*about, data, QPoint(20, 20), kAnyAction).drag_accepted);
  EXPECT_EQ(Text1()->text(), "");
}

}  // namespace
}  // namespace zarnik::test
