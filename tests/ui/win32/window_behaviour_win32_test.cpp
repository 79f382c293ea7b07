// What the Win32 windows do beyond their buttons: files dropped by the
// shell, the frame's buttons and system menu, and what a screen reader
// hears over Active Accessibility.

#include <windows.h>

#include <ole2.h>
#include <oleacc.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "build_info.h"
#include "engine/os/path_text.h"
#include "engine/os/wide_text_windows.h"
#include "native_windows.h"
#include "support/case_name.h"
#include "support/files.h"
#include "ui/form1.h"
#include "ui/status_line_texts.h"

namespace zarnik::test::win32 {
namespace {

namespace fs = std::filesystem;

HWND Form() { return TopLevel("Form1"); }
HWND Of(const char* name) { return Control("Form1", name); }

// Chosen before a drop, so that a refused one can be seen to leave it in place. No file is made
// there.
const std::string kEarlierMap = "C:\\maps\\earlier.bsp";

// The shell's description of files dropped with the mouse, as Explorer
// hands it to a window that accepts dropped files.
HGLOBAL MakeDrop(const std::vector<fs::path>& files) {
  std::wstring list;
  for (const fs::path& file : files) list += file.wstring() + L'\0';
  // Each name ends with a null and one more null ends the list: "a" and "b" give a, null, b, null,
  // null.
  list += L'\0';
  // The names follow the header directly. For a.bsp and b.bsp the list has 6 + 6 + 1 = 13
  // characters, or 26 bytes, after the 20 bytes of DROPFILES.
  const SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  // GHND gives movable memory filled with zeros, so the drop point and the fields not set below
  // are 0. By the rules of WM_DROPFILES the window that receives the handle frees it, with
  // DragFinish; the tests do not.
  const HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  // An offset from the start of the structure, not a pointer.
  drop->pFiles = sizeof(DROPFILES);
  // Without this flag the names would be read as ANSI text, not as UTF-16.
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  return memory;
}

// googletest makes a new object for each test, so every test starts with its own shown form and
// its own folder, and nothing chosen in one reaches the next.
class Window : public testing::Test {
 protected:
  void SetUp() override {
    form_.Show();
    LetEventsRun();
  }

  Form1 form_;
  const TempDir dir_;
};

struct DropCase {
  std::string name;
  std::vector<std::string> files;  // made in the test's folder; "" is the folder itself
  bool taken;
};

std::ostream& operator<<(std::ostream& out, const DropCase& c) { return out << c.name; }

class FileDrop : public Window, public testing::WithParamInterface<DropCase> {};

TEST_P(FileDrop, OneFileIsChosenAndAnythingElseRefused) {
  // A state that a wrong drop would visibly change.
  form_.ChooseMap(kEarlierMap);
  // A drop that is taken writes kAfterBrowseText here. Another text has to stand there first, or a
  // wrongly taken drop could not be told from a refused one.
  SetWindowTextW(Of("Label1"), os::Widen(kUpgradedText).c_str());
  std::vector<fs::path> files;
  for (const std::string& name : GetParam().files) {
    if (name.empty()) {
      files.push_back(dir_.path());
    } else {
      files.push_back(dir_ / os::PathFromText(name));
      WriteFile(files.back(), "IBSP.body");
    }
  }

  // The message is only queued here; the form handles it in LetEventsRun, so the checks must come
  // after that.
  ASSERT_NE(PostMessageW(Form(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(files)), 0), 0);
  LetEventsRun();

  if (GetParam().taken) {
    EXPECT_EQ(TextOf(Of("Text1")), os::PathText(files.front()));
    EXPECT_EQ(TextOf(Of("Label1")), kAfterBrowseText);
  } else {
    EXPECT_EQ(TextOf(Of("Text1")), kEarlierMap);
    EXPECT_EQ(TextOf(Of("Label1")), kUpgradedText);
  }
  // Holds in both branches: either the dropped file or the earlier map is chosen, and both can be
  // upgraded from the button.
  EXPECT_TRUE(IsWindowEnabled(Of("Command1")));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileDrop,
                         testing::ValuesIn(std::vector<DropCase>{
                             {"OneMap", {"map.bsp"}, true},
                             {"NameWithSpacesCyrillicAndCjk", {"карта 地図 #1.bsp"}, true},
                             {"AnyFileNotOnlyMaps", {"README"}, true},
                             {"TwoFiles", {"a.bsp", "b.bsp"}, false},
                             {"Folder", {""}, false},
                         }),
                         CaseName());

// UTF-8 cannot hold it, and U+FFFD in its place would name another file.
TEST_F(Window, ANameWithHalfASurrogatePairIsRefused) {
  form_.ChooseMap(kEarlierMap);
  // The escape ends at the p, which is no hexadecimal digit, so the name holds the single unit
  // D800, a high surrogate with no low one after it. The file is not created; only its name is
  // dropped.
  const fs::path file = dir_.path() / std::wstring(L"m\xD800p.bsp");
  ASSERT_NE(PostMessageW(Form(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({file})), 0), 0);
  LetEventsRun();
  EXPECT_EQ(TextOf(Of("Text1")), kEarlierMap);
}

// A target that takes nothing, only to ask OLE whether a window has one.
class NoDropTarget final : public IDropTarget {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    *object = id == IID_IUnknown || id == IID_IDropTarget ? this : nullptr;
    return *object != nullptr ? S_OK : E_NOINTERFACE;
  }
  // The object lives on the stack of IsDropTarget, so the counts are constants and Release deletes
  // nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
};

// Whether the window is registered as an OLE drop target: a second
// registration is refused as such.
bool IsDropTarget(HWND window) {
  NoDropTarget probe;
  const HRESULT result = RegisterDragDrop(window, &probe);
  // When the registration succeeds, OLE holds on to the probe, so it must be given up before the
  // probe goes out of scope.
  if (SUCCEEDED(result)) RevokeDragDrop(window);
  // Other failures count as "no target" too, a null window among them, so a caller expecting false
  // must first make sure that the window exists.
  return result == DRAGDROP_E_ALREADYREGISTERED;
}

// An OLE drop target, which judges the items while they are dragged; the
// shell's WM_DROPFILES is not asked for.
TEST_F(Window, IsADropTarget) {
  EXPECT_TRUE(IsDropTarget(Form()));
  EXPECT_FALSE(HasExStyle(Form(), WS_EX_ACCEPTFILES));
}

TEST_F(Window, AboutBoxTakesNoDroppedFiles) {
  Click(Of("Image1"));
  ASSERT_NE(TopLevel("frmAbout"), nullptr);
  EXPECT_FALSE(IsDropTarget(TopLevel("frmAbout")));
  EXPECT_FALSE(HasExStyle(TopLevel("frmAbout"), WS_EX_ACCEPTFILES));
}

// What the window's frame answers to the mouse, over every point of it
// outside the client area, as the system finds it from the window's style.
std::set<LRESULT> FrameHits(HWND window) {
  RECT frame, client;
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  // GetWindowRect gives screen coordinates and GetClientRect the window's own. The RECT is mapped
  // to the screen as two points so that both can be compared.
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  std::set<LRESULT> hits;
  for (LONG y = frame.top; y < frame.bottom; ++y) {
    for (LONG x = frame.left; x < frame.right; ++x) {
      // Points of the client area are left out, so that what is collected comes from the frame
      // alone.
      if (PtInRect(&client, POINT{x, y})) continue;
      hits.insert(SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)));
    }
  }
  return hits;
}

// The window's system menu as it is shown, opened from the keyboard
// (Alt+Space): the state of each command, or -1 for one it does not hold.
// It is read once the menu's own loop runs, and then closed.
std::map<UINT, UINT> g_menu_states;
// Both are global because the timer's callback below cannot capture; SystemMenuAsShown sets them
// anew on each call.
HWND g_menu_window = nullptr;

std::map<UINT, UINT> SystemMenuAsShown(HWND window) {
  g_menu_states.clear();
  g_menu_window = window;
  // Set before the menu opens, because the SendMessageW below does not return while the menu is
  // up. The menu's own loop dispatches the timer, which is how the callback gets to run inside it.
  const UINT_PTR look = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    // FALSE asks for the window's present menu; TRUE would reset it to the system's default and
    // lose what is to be read.
    const HMENU menu = GetSystemMenu(g_menu_window, FALSE);
    for (const UINT command : {SC_CLOSE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE}) {
      // A command missing from the menu gives -1, stored as 0xFFFFFFFF in the unsigned map.
      g_menu_states[command] = GetMenuState(menu, command, MF_BYCOMMAND);
    }
    // Ends the menu's loop, so that SendMessageW returns; otherwise the test would wait for a user
    // to close the menu.
    EndMenu();
  });
  SendMessageW(window, WM_SYSCOMMAND, SC_KEYMENU, ' ');
  // Takes back a timer that has not fired, as when no menu opened, so that it cannot write to the
  // globals later. After a normal run the timer is gone already and the call does nothing.
  KillTimer(nullptr, look);
  return g_menu_states;
}

// A menu that was never read leaves the map empty, and then nothing is offered. Checks that a
// command is absent therefore mean something only beside one that finds a command present.
bool Offered(const std::map<UINT, UINT>& menu, UINT command) {
  const auto state = menu.find(command);
  return state != menu.end() && state->second != static_cast<UINT>(-1) &&
         (state->second & (MF_GRAYED | MF_DISABLED)) == 0;
}

class Frame : public Window, public testing::WithParamInterface<std::string> {};

TEST_P(Frame, HasACloseBoxAndNeitherMinimizeMaximizeNorResize) {
  if (GetParam() == "frmAbout") Click(Of("Image1"));
  const HWND window = TopLevel(GetParam());
  const std::set<LRESULT> hits = FrameHits(window);
  // These two also show that the scan reached the frame; with no hits at all, the checks for
  // absent codes below would pass unnoticed.
  EXPECT_TRUE(hits.contains(HTCLOSE));
  EXPECT_TRUE(hits.contains(HTCAPTION));
  for (const LRESULT absent : {HTMINBUTTON, HTMAXBUTTON, HTLEFT, HTRIGHT, HTTOP, HTBOTTOM, HTTOPLEFT, HTTOPRIGHT,
                               HTBOTTOMLEFT, HTBOTTOMRIGHT}) {
    EXPECT_FALSE(hits.contains(absent)) << "hit code " << absent;
  }
  const std::map<UINT, UINT> menu = SystemMenuAsShown(window);
  EXPECT_TRUE(Offered(menu, SC_CLOSE));
  EXPECT_TRUE(Offered(menu, SC_MOVE));
  for (const UINT absent : {SC_MINIMIZE, SC_MAXIMIZE, SC_SIZE}) {
    EXPECT_FALSE(Offered(menu, absent)) << "system command " << absent;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Frame, testing::Values("Form1", "frmAbout"),
                         [](const testing::TestParamInfo<std::string>& window) { return window.param; });

// What a screen reader asks the control for, as it asks.
std::string Ask(HWND control, HRESULT (STDMETHODCALLTYPE IAccessible::*question)(VARIANT, BSTR*)) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&accessible)))) {
    return "(no accessible object)";
  }
  VARIANT self{};
  // An accessible object may answer for its children as well; this number asks about the control
  // itself.
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR answer = nullptr;
  const HRESULT result = (accessible->*question)(self, &answer);
  accessible->Release();
  // An object without such a text may return S_FALSE, which counts as success, so the null answer
  // has to be checked too.
  if (FAILED(result) || answer == nullptr) return "(no answer)";
  const std::string text = os::Narrow(answer);
  // The text belongs to the caller, who must free it once it is copied.
  SysFreeString(answer);
  return text;
}

struct NameCase {
  std::string name;
  std::string window;
  std::string control;
  std::string accessible_name;
  std::string description;  // "" when none is looked for
};

std::ostream& operator<<(std::ostream& out, const NameCase& c) { return out << c.name; }

class AccessibleName : public Window, public testing::WithParamInterface<NameCase> {};

TEST_P(AccessibleName, TellsAReaderWhatTheControlIs) {
  const NameCase& c = GetParam();
  if (c.window == "frmAbout") Click(Of("Image1"));
  const HWND control = Control(c.window, c.control);
  EXPECT_EQ(Ask(control, &IAccessible::get_accName), c.accessible_name);
  // An empty description skips the check; it does not claim that the control has none.
  if (!c.description.empty()) {
    EXPECT_EQ(Ask(control, &IAccessible::get_accDescription), c.description);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AccessibleName,
                         testing::ValuesIn(std::vector<NameCase>{
                             {"PathField", "Form1", "Text1", "Map file", ""},
                             {"StatusLine", "Form1", "Label1", kStartText, ""},
                             {"Banner", "Form1", "Image1", "About Zarnik", ""},
                             {"Link", "frmAbout", "Label1", "The maker's web page", kMakerUrl},
                         }),
                         CaseName());

// The control's own accessible object, as a reader gets it.
IAccessible* AccessibleOf(HWND control) {
  IAccessible* accessible = nullptr;
  if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&accessible)))) {
    return nullptr;
  }
  // The caller gets a reference of its own and must release it, as RoleOf does.
  return accessible;
}

VARIANT Self() {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}

LONG RoleOf(HWND control) {
  IAccessible* accessible = AccessibleOf(control);
  if (accessible == nullptr) return -1;
  VARIANT role{};
  const HRESULT result = accessible->get_accRole(Self(), &role);
  accessible->Release();
  // A role may also come as a text in place of a number; that, like a failure, gives -1, which is
  // no role's number.
  return SUCCEEDED(result) && role.vt == VT_I4 ? role.lVal : -1;
}

struct RoleCase {
  std::string name;
  std::string window;
  std::string control;
  LONG role;
};

std::ostream& operator<<(std::ostream& out, const RoleCase& c) { return out << c.name; }

class AccessibleRole : public Window, public testing::WithParamInterface<RoleCase> {};

TEST_P(AccessibleRole, TellsAReaderWhatKindTheControlIs) {
  const RoleCase& c = GetParam();
  if (c.window == "frmAbout") Click(Of("Image1"));
  // The status line is a window of class Static, whose standard role is static text, so the role
  // expected here has to be supplied by the program.
  EXPECT_EQ(RoleOf(Control(c.window, c.control)), c.role);
}

INSTANTIATE_TEST_SUITE_P(Cases, AccessibleRole,
                         testing::ValuesIn(std::vector<RoleCase>{
                             {"StatusLine", "Form1", "Label1", ROLE_SYSTEM_STATUSBAR},
                             {"Link", "frmAbout", "Label1", ROLE_SYSTEM_LINK},
                         }),
                         CaseName());

TEST_F(Window, TheBannerAndTheLinkOfferTheirClickAsTheirDefaultAction) {
  EXPECT_EQ(Ask(Of("Image1"), &IAccessible::get_accDefaultAction), "Click");
  EXPECT_EQ(Ask(Of("Label1"), &IAccessible::get_accDefaultAction), "(no answer)");  // the status line

  IAccessible* banner = AccessibleOf(Of("Image1"));
  ASSERT_NE(banner, nullptr);
  EXPECT_EQ(banner->accDoDefaultAction(Self()), S_OK);
  banner->Release();
  // The About box is looked for only after the waiting messages are handled, so it does not matter
  // whether the action opens it at once or through a posted message.
  LetEventsRun();
  ASSERT_NE(TopLevel("frmAbout"), nullptr);
  EXPECT_TRUE(IsWindowVisible(TopLevel("frmAbout")));
  EXPECT_EQ(Ask(Control("frmAbout", "Label1"), &IAccessible::get_accDefaultAction), "Click");
}

// The events this program sends to readers, as a reader's hook gets them.
std::vector<std::pair<DWORD, HWND>> g_win_events;

// The hook takes a plain function, so the events go to a global list. Only those about a control's
// client object as a whole are kept, not those about its other parts or children.
void CALLBACK RecordWinEvent(HWINEVENTHOOK, DWORD event, HWND hwnd, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT && child == CHILDID_SELF) g_win_events.emplace_back(event, hwnd);
}

TEST_F(Window, EveryNewStatusTextIsAnnouncedAsANameAndALiveRegionChange) {
  const fs::path map = dir_.path() / "map.bsp";
  // The length is given because the text holds a null, at which it would otherwise end: five
  // characters, the null and the 1 make 7 bytes. The '.' is byte 46, the version to upgrade from.
  WriteFile(map, std::string("IBSP.\0\1", 7));
  // The list outlives a test, so events of an earlier one must go first.
  g_win_events.clear();
  // The hook takes every event numbered between the two, from this process only; the count below
  // picks out the wanted ones. Out of context, events are queued and reach RecordWinEvent while
  // this thread handles messages.
  const HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_LIVEREGIONCHANGED, nullptr,
                                             RecordWinEvent, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  ASSERT_NE(hook, nullptr);
  form_.ChooseMap(os::PathText(map));
  Click(Of("Command1"));  // Upgrade
  // Delivers the events still queued; unhooking before this could lose the last ones.
  LetEventsRun();
  UnhookWinEvent(hook);
  const HWND status = Of("Label1");
  const auto count = [status](DWORD event) {
    // Event and window must both match, so name changes of other controls are not counted.
    return std::count(g_win_events.begin(), g_win_events.end(), std::pair{event, status});
  };
  // One for the text after the map is chosen and one for the upgrade's result. More would make a
  // reader repeat itself, fewer would leave a text unspoken.
  EXPECT_EQ(count(EVENT_OBJECT_NAMECHANGE), 2);
  EXPECT_EQ(count(EVENT_OBJECT_LIVEREGIONCHANGED), 2);
  EXPECT_EQ(Ask(status, &IAccessible::get_accName), kUpgradedText);
}

}  // namespace
}  // namespace zarnik::test::win32
