// What only the system's own open-file dialog does: it refuses a missing
// file itself, and the names it may give that UTF-8 cannot hold.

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
#include "ui/shared/windows_under_test.h"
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

// Presses Browse and lets `answer` work the dialog that opens.
void Browse(const std::function<void(HWND)>& answer) {
  WhenModalOpens(answer);
  Click(Of("Command3"));
}

// Types the file's path into the dialog and presses Open, as a user would.
void Choose(HWND dialog, const std::wstring& file) {
  SetWindowTextW(NameField(dialog), file.c_str());
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

void Cancel(HWND dialog) { PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }

TEST_F(MapChooser, AMissingFileIsRefusedByTheDialog) {
  bool refused = false;
  Browse([&](HWND dialog) {
    Choose(dialog, map_.wstring() + L".missing");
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
