// The real zarnik.exe started as Windows starts it: with a map dropped onto
// it or opened with it, and with the options, whose texts a program with
// windows shows in a message box. Its windows are another process's, found
// and driven from here.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/os/path_text.h"
#include "engine/os/wide_text_windows.h"
#include "native_windows.h"
#include "support/case_name.h"
#include "support/files.h"
#include "support/processes.h"
#include "ui/status_line_texts.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;
using win32::ClassOf;
using win32::TextOf;

// Whether `condition` holds within a few seconds.
bool WaitFor(const std::function<bool()>& condition) {
  for (int tries = 0; tries < 200; ++tries) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// A shown top-level window of process `id` of this class and with this
// title; "" for either matches any.
HWND ShownWindow(DWORD id, const std::string& class_name, const std::string& title = "") {
  struct Search {
    DWORD id;
    const std::string& class_name;
    const std::string& title;
    HWND found = nullptr;
  } search{id, class_name, title};
  EnumWindows(
      [](HWND hwnd, LPARAM pointer) {
        auto& wanted = *reinterpret_cast<Search*>(pointer);
        DWORD owner = 0;
        GetWindowThreadProcessId(hwnd, &owner);
        if (owner != wanted.id || !IsWindowVisible(hwnd)) return TRUE;
        if (!wanted.class_name.empty() && ClassOf(hwnd) != wanted.class_name) return TRUE;
        if (!wanted.title.empty() && TextOf(hwnd) != wanted.title) return TRUE;
        wanted.found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The child of `parent` of this class whose text is `text`, or the first
// such child when `text` is not given.
HWND ChildOf(HWND parent, const std::string& class_name, const char* text = nullptr) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (ClassOf(child) == class_name && (text == nullptr || TextOf(child) == text)) return child;
  }
  return nullptr;
}

// The program's process under test, ended at the end of the test if it is
// still running then.
class Zarnik {
 public:
  explicit Zarnik(std::vector<std::wstring> args) : process_(Start(std::move(args))) {}
  ~Zarnik() {
    if (!ended_) {
      TerminateProcess(process_.process, 99);
      WaitForProcess(process_);
    }
  }
  Zarnik(const Zarnik&) = delete;
  Zarnik& operator=(const Zarnik&) = delete;

  DWORD Id() const { return GetProcessId(process_.process); }

  // The exit status, or -1 when the program is still running after a few
  // seconds.
  int Status() {
    if (WaitForSingleObject(process_.process, 5000) != WAIT_OBJECT_0) return -1;
    ended_ = true;
    return WaitForProcess(process_).exit_status;
  }

 private:
  static StartedProcess Start(std::vector<std::wstring> args) {
    args.insert(args.begin(), os::PathFromText(ZARNIK).native());
    return StartProcess(args);
  }

  StartedProcess process_;
  bool ended_ = false;
};

// The pixels of `area` of `source`, each as 0x00RRGGBB, with `draw` done
// over them first when it is given.
std::vector<std::uint32_t> Pixels(HDC source, const RECT& area, const std::function<void(HDC)>& draw = {}) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  BITMAPINFO format{};
  format.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  const HDC dc = CreateCompatibleDC(nullptr);
  const HBITMAP canvas = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ before = SelectObject(dc, canvas);
  BitBlt(dc, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
  if (draw) draw(dc);
  GdiFlush();
  const auto* first = static_cast<const std::uint32_t*>(bits);
  std::vector<std::uint32_t> pixels(first, first + width * height);
  SelectObject(dc, before);
  DeleteObject(canvas);
  DeleteDC(dc);
  return pixels;
}

// Whether the box's picture is the system's `icon`: the icon is drawn here
// over the background the box shows it on, and the two compared.
bool ShowsIcon(HWND box, LPCWSTR icon) {
  const HWND picture = GetDlgItem(box, 0x0440);
  RECT area;
  if (picture == nullptr || !GetWindowRect(picture, &area)) return false;
  const HDC screen = GetDC(nullptr);
  const std::vector<std::uint32_t> shown = Pixels(screen, area);
  const std::vector<std::uint32_t> expected = Pixels(screen, area, [&](HDC dc) {
    const HBRUSH background = CreateSolidBrush(RGB(shown[0] >> 16 & 0xFF, shown[0] >> 8 & 0xFF, shown[0] & 0xFF));
    const RECT all{0, 0, area.right - area.left, area.bottom - area.top};
    FillRect(dc, &all, background);
    DeleteObject(background);
    DrawIconEx(dc, 0, 0, LoadIconW(nullptr, icon), all.right, all.bottom, 0, nullptr, DI_NORMAL);
  });
  ReleaseDC(nullptr, screen);
  return shown == expected;
}

struct StartUpTextCase {
  std::string name;
  std::vector<std::wstring> args;
  int exit_status;
  LPCWSTR icon;
  std::string text_begins;
  std::string text_ends;
};

std::ostream& operator<<(std::ostream& out, const StartUpTextCase& c) { return out << c.name; }

class StartUpText : public testing::TestWithParam<StartUpTextCase> {};

TEST_P(StartUpText, ShowsItsTextInAMessageBoxAndEndsWhenItIsClosed) {
  const StartUpTextCase& c = GetParam();
  Zarnik zarnik(c.args);
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = ShownWindow(zarnik.Id(), "#32770")) != nullptr; })) << "no message box";
  EXPECT_EQ(TextOf(box), "Zarnik");
  const std::string text = TextOf(GetDlgItem(box, 0xFFFF));
  EXPECT_EQ(text.substr(0, c.text_begins.size()), c.text_begins) << text;
  EXPECT_TRUE(text.ends_with(c.text_ends)) << text;
  EXPECT_TRUE(WaitFor([&] { return ShowsIcon(box, c.icon); })) << "not the icon expected, or not drawn";
  EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr) << "OK is the only button";

  PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(zarnik.Status(), c.exit_status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpText,
    testing::ValuesIn(std::vector<StartUpTextCase>{
        {"Version", {L"--version"}, 0, IDI_INFORMATION, "Zarnik, version 1.00.0004.", "Zarnik, version 1.00.0004."},
        {"Help",
         {L"--help"},
         0,
         IDI_INFORMATION,
         "Zarnik upgrades a map file from BSP version 46 to version 47, in place.\n\n",
         "\n\nFor cmd, PowerShell and batch work there is a command-line tool:\nzarnik-cli.exe"},
        {"HelpAsWindowsAsksForIt",
         {L"/?"},
         0,
         IDI_INFORMATION,
         "Zarnik upgrades a map file from BSP version 46 to version 47, in place.\n\n",
         "\n\nFor cmd, PowerShell and batch work there is a command-line tool:\nzarnik-cli.exe"},
        {"UnknownOption",
         {L"--frobnicate"},
         2,
         IDI_ERROR,
         "Zarnik did not start.\n\nThe following argument was not expected: --frobnicate.\n\n",
         "\n\nzarnik.exe --help tells how to start it."},
        {"UnknownOptionInCyrillic",
         {L"--карта"},
         2,
         IDI_ERROR,
         "Zarnik did not start.\n\nThe following argument was not expected: --карта.",
         "zarnik.exe --help tells how to start it."},
        {"MapNameWithHalfASurrogatePair",
         {L"m\xD83Dp.bsp"},
         2,
         IDI_ERROR,
         "Zarnik did not start.\n\nthe map's name is not valid UTF-8: m\\xed\\xa0\\xbdp.bsp.",
         "zarnik.exe --help tells how to start it."},
    }),
    CaseName());

struct MapAtStartCase {
  std::string name;
  std::string file_name;  // UTF-8
  // Named from the current drive's root (/maps/x.bsp), as cmd's users may:
  // once taken for an option, as CLI11 takes a leading '/' on Windows. On
  // the build folder's drive, Z:, where Wine's reading of a leading '/' (a
  // Linux path) and Windows' agree.
  bool from_the_drives_root = false;
};

std::ostream& operator<<(std::ostream& out, const MapAtStartCase& c) { return out << c.name; }

class MapAtStart : public testing::TestWithParam<MapAtStartCase> {};

TEST_P(MapAtStart, IsChosenAndUpgraded) {
  const TempDir dir = GetParam().from_the_drives_root ? TempDir(fs::current_path()) : TempDir();
  const fs::path map = dir / os::PathFromText(GetParam().file_name);
  WriteFile(map, "IBSP.map body");
  const fs::path earlier = fs::current_path();
  fs::path named = map;
  if (GetParam().from_the_drives_root) {
    fs::current_path(dir.path());
    named = L"/" + map.relative_path().generic_wstring();
  }
  Zarnik zarnik({named.native()});
  fs::current_path(earlier);
  HWND form = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (form = ShownWindow(zarnik.Id(), "", "Zarnik - Vantrel")) != nullptr; }));
  const HWND path_field = ChildOf(form, "Edit");
  const HWND upgrade = ChildOf(form, "Button", "Upgrade");
  const HWND status = ChildOf(form, "Static", kAfterBrowseText);
  ASSERT_NE(path_field, nullptr);
  ASSERT_NE(upgrade, nullptr);
  EXPECT_EQ(TextOf(path_field), os::PathText(named));
  EXPECT_TRUE(IsWindowEnabled(upgrade));
  ASSERT_NE(status, nullptr) << "no status line with the after-Browse text";

  PostMessageW(upgrade, BM_CLICK, 0, 0);
  EXPECT_TRUE(WaitFor([&] { return TextOf(status) == kUpgradedText; })) << TextOf(status);
  EXPECT_EQ(ReadFile(map), "IBSP/map body");

  PostMessageW(ChildOf(form, "Button", "Exit"), BM_CLICK, 0, 0);
  EXPECT_EQ(zarnik.Status(), 0);
}

// A message box wraps its text at spaces and hyphens, so every word must
// fit its width, and the other program's name stands alone on its line.
TEST(StartUpTextLines, BreakNoWord) {
  Zarnik zarnik({L"--help"});
  HWND box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = ShownWindow(zarnik.Id(), "#32770")) != nullptr; })) << "no message box";
  const HWND text = GetDlgItem(box, 0xFFFF);
  const std::string shown = TextOf(text);
  EXPECT_NE(shown.find("\nzarnik-cli.exe"), std::string::npos) << shown;
  RECT room;
  GetClientRect(text, &room);
  const HDC dc = GetDC(text);
  const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(text, WM_GETFONT, 0, 0)));
  for (std::size_t start = 0; start < shown.size();) {
    const std::size_t end = std::min(shown.find_first_of(" \n", start), shown.size());
    const std::wstring word = os::Widen(shown.substr(start, end - start));
    SIZE size{};
    GetTextExtentPoint32W(dc, word.c_str(), static_cast<int>(word.size()), &size);
    EXPECT_LE(size.cx, room.right - room.left) << shown.substr(start, end - start);
    start = end + 1;
  }
  SelectObject(dc, before);
  ReleaseDC(text, dc);
  PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  EXPECT_EQ(zarnik.Status(), 0);
}

// Several maps dropped onto zarnik.exe's icon: a window for each.
TEST(MapsAtStart, EachOpensInAWindowOfItsOwn) {
  const TempDir dir;
  const fs::path first = dir / os::PathFromText("первая.bsp");
  const fs::path second = dir / os::PathFromText("-second map.bsp");
  WriteFile(first, "IBSP.map body");
  WriteFile(second, "IBSP.map body");
  Zarnik zarnik({first.native(), second.native()});
  HWND form = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (form = ShownWindow(zarnik.Id(), "", "Zarnik - Vantrel")) != nullptr; }));
  EXPECT_EQ(TextOf(ChildOf(form, "Edit")), os::PathText(first));

  // The other window is another program's, found by the map it shows.
  struct Search {
    std::string path;
    HWND found = nullptr;
  } search{os::PathText(second)};
  ASSERT_TRUE(WaitFor([&] {
    EnumWindows(
        [](HWND hwnd, LPARAM pointer) {
          auto& wanted = *reinterpret_cast<Search*>(pointer);
          if (IsWindowVisible(hwnd) && TextOf(hwnd) == "Zarnik - Vantrel" &&
              TextOf(ChildOf(hwnd, "Edit")) == wanted.path) {
            wanted.found = hwnd;
          }
          return wanted.found == nullptr ? TRUE : FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found != nullptr;
  })) << "no window with the second map";
  EXPECT_NE(search.found, form);
  DWORD other = 0;
  GetWindowThreadProcessId(search.found, &other);
  EXPECT_NE(other, zarnik.Id());

  PostMessageW(ChildOf(search.found, "Button", "Exit"), BM_CLICK, 0, 0);
  PostMessageW(ChildOf(form, "Button", "Exit"), BM_CLICK, 0, 0);
  EXPECT_EQ(zarnik.Status(), 0);
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(search.found); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, MapAtStart,
                         testing::ValuesIn(std::vector<MapAtStartCase>{
                             {"Cyrillic", "карта.bsp"},
                             {"ChineseAndJapaneseWithSpaces", "地図 マップ.bsp"},
                             {"OutsideTheBasicPlane", "map \U0001F5FA.bsp"},
                             {"FromTheDrivesRoot", "map.bsp", true},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
