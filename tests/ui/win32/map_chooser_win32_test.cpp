// Browse through the system's own open-file dialog.

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/os/wide_text_windows.h"
#include "native_windows.h"
#include "support/case_name.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"
#include "ui/toolkit/window_file_name.h"

namespace zarnik::test::win32 {
namespace {

HWND Of(const char* name) { return Control("Form1", name); }

// The dialog's field for the file name: a combo box or, in older layouts, an edit.
HWND NameField(HWND dialog) {
  const HWND combo = GetDlgItem(dialog, cmb13);
  return combo != nullptr ? combo : GetDlgItem(dialog, edt1);
}

class MapChooser : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    LetEventsRun();
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    map_ = std::wstring(folder) + L"zarnik chooser \u00e9.bsp";
    const HANDLE file = CreateFileW(map_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  void TearDown() override { DeleteFileW(map_.c_str()); }

  // Presses Browse and lets `answer` work the dialog that opens.
  static void Browse(const std::function<void(HWND)>& answer) {
    WhenModalOpens(answer);
    Click(Of("Command3"));
  }

  // Types the file's path into the dialog and presses Open, as a user would.
  static void Choose(HWND dialog, const std::wstring& file) {
    SetWindowTextW(NameField(dialog), file.c_str());
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  }

  static void Cancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

  std::string Map() const { return os::Narrow(map_); }

  Form1 form_;
  std::wstring map_;
};

TEST_F(MapChooser, DialogOffersMapsThenPacksAndOpensOnMaps) {
  std::string caption;
  std::vector<std::string> types;
  LRESULT selected = -1;
  HWND owner = nullptr;
  Browse([&](HWND dialog) {
    caption = TextOf(dialog);
    owner = GetWindow(dialog, GW_OWNER);
    const HWND combo = GetDlgItem(dialog, cmb1);
    for (LRESULT i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
      std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
      SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
      types.push_back(os::Narrow(text.c_str()));
    }
    selected = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    Cancel(dialog);
  });
  EXPECT_EQ(caption, "Open");
  EXPECT_EQ(owner, TopLevel("Form1"));
  EXPECT_EQ(types, (std::vector<std::string>{"All Files (*.*)", "BSP Map Files (*.bsp)", "PK3 Map Packs (*.pk3)"}));
  EXPECT_EQ(selected, 1);
}

TEST_F(MapChooser, ChoosingAFileFillsThePathAndEnablesUpgrade) {
  Browse([&](HWND dialog) { Choose(dialog, map_); });
  EXPECT_EQ(TextOf(Of("Text1")), Map());
  EXPECT_TRUE(IsWindowEnabled(Of("Command1")));
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);
}

TEST_F(MapChooser, CancelBeforeAnyChoiceLeavesNoFileForUpgrade) {
  Browse(Cancel);
  EXPECT_EQ(TextOf(Of("Text1")), "");
  EXPECT_TRUE(IsWindowEnabled(Of("Command1")));
  EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);

  Click(Of("Command1"));
  EXPECT_EQ(TextOf(Of("Label1")), kNoFileText);
  EXPECT_FALSE(IsWindowEnabled(Of("Command1")));
}

TEST_F(MapChooser, CancelAfterAChoiceKeepsTheFileChosenBefore) {
  Browse([&](HWND dialog) { Choose(dialog, map_); });
  std::string offered;
  Browse([&](HWND dialog) {
    offered = TextOf(NameField(dialog));
    Cancel(dialog);
  });
  EXPECT_NE(Map().find(offered), std::string::npos) << offered;
  EXPECT_FALSE(offered.empty());
  EXPECT_EQ(TextOf(Of("Text1")), Map());
}

TEST_F(MapChooser, AMissingFileIsRefusedByTheDialog) {
  bool refused = false;
  Browse([&](HWND dialog) {
    Choose(dialog, map_ + L".missing");
    // The dialog says so in a box of its own and stays open.
    WhenModalOpens([&refused, dialog](HWND box) {
      refused = box != dialog;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
      Cancel(dialog);
    });
  });
  EXPECT_TRUE(refused);
  EXPECT_EQ(TextOf(Of("Text1")), "");
}

struct ChosenNameCase {
  std::string name;
  std::wstring chosen;  // as the dialog gives it
  bool taken;
};

std::ostream& operator<<(std::ostream& out, const ChosenNameCase& c) { return out << c.name; }

class ChosenName : public testing::TestWithParam<ChosenNameCase> {};

// A name that holds half of a surrogate pair cannot be shown to the dialog
// here: Wine can make no such file. What the dialog does with the name it
// gives is judged thus, as a drop's and the command line's names are.
TEST_P(ChosenName, IsTakenOnlyWhenUtf8CanHoldIt) {
  EXPECT_EQ(ui::WindowTakesFileName(os::NameText(GetParam().chosen)), GetParam().taken);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChosenName,
                         testing::ValuesIn(std::vector<ChosenNameCase>{
                             {"Cyrillic", L"C:\\maps\\\u043a\u0430\u0440\u0442\u0430.bsp", true},
                             {"SurrogatePair", L"C:\\maps\\\xD83D\xDDFA.bsp", true},
                             {"HighHalfAlone", L"C:\\maps\\m\xD800p.bsp", false},
                             {"LowHalfAlone", L"C:\\maps\\m\xDC00p.bsp", false},
                             {"HalvesTheWrongWayRound", L"C:\\maps\\m\xDC00\xD800p.bsp", false},
                             {"HighHalfLast", L"C:\\maps\\m.bsp\xD83D", false},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test::win32
