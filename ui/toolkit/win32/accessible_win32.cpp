// What a screen reader hears of a control beyond the system's own account
// of it: its accessible name, its role, its click as its default action.

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <utility>

#include "backend.h"
#include "win32/native.h"

namespace zarnik::ui::detail {
namespace {

// UI Automation's LiveSetting property, which makes a control a live
// region, and the service that sets it. Written out here: MinGW's import
// libraries define some of them twice, and some not at all.
constexpr GUID kLiveSettingProperty{0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr GUID kAccPropServicesClass{0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
constexpr GUID kAccPropServicesInterface{0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
constexpr long kLivePolite = 1;
constexpr wchar_t kClickAction[] = L"Click";

bool Clickable(const NativeControl& control) {
  return control.control != nullptr && (control.kind == ControlKind::Label || control.kind == ControlKind::Image) &&
         Events::Clickable(*control.control);
}

// The system's accessible object of a control, with the name, and for a
// label with a name its text as the description, the role and the default
// action answered here. Everything else goes to the system's object where
// there is one.
class ControlAccessible final : public IAccessible {
 public:
  explicit ControlAccessible(const NativeControl& control)
      : hwnd_(control.hwnd),
        parent_(control.window.hwnd),
        id_(control.id),
        name_(control.accessible_name),
        is_label_(control.kind == ControlKind::Label),
        text_describes_(is_label_ && !control.accessible_name.empty()),
        role_(control.accessible_role),
        clickable_(Clickable(control)) {
    if (FAILED(CreateStdAccessibleObject(hwnd_, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&inner_)))) {
      inner_ = nullptr;
    }
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return left;
  }

  // IDispatch: readers use IAccessible itself.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible: what is answered here.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!IsSelf(child) || (name_.empty() && !is_label_)) return Inner(&IAccessible::get_accName, child, name);
    // A label without a name of its own is called by its text.
    *name = SysAllocString(name_.empty() ? WindowText(hwnd_).c_str() : name_.c_str());
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override {
    if (!IsSelf(child) || !text_describes_) return Inner(&IAccessible::get_accDescription, child, description);
    *description = SysAllocString(WindowText(hwnd_).c_str());
    return *description != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // IAccessible: the system's answers.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    return Inner(&IAccessible::get_accParent, parent);
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
    return Inner(&IAccessible::get_accChildCount, count);
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** found) override {
    return Inner(&IAccessible::get_accChild, child, found);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    return Inner(&IAccessible::get_accValue, child, value);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!IsSelf(child) || role_ == 0) return Inner(&IAccessible::get_accRole, child, role);
    role->vt = VT_I4;
    role->lVal = role_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return Inner(&IAccessible::get_accState, child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return Inner(&IAccessible::get_accHelp, child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
    return Inner(&IAccessible::get_accHelpTopic, file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return Inner(&IAccessible::get_accKeyboardShortcut, child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override {
    return Inner(&IAccessible::get_accFocus, focused);
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override {
    return Inner(&IAccessible::get_accSelection, selected);
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!IsSelf(child) || !clickable_) return Inner(&IAccessible::get_accDefaultAction, child, action);
    *action = SysAllocString(kClickAction);
    return *action != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
    return Inner(&IAccessible::accSelect, flags, child);
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override {
    return Inner(&IAccessible::accLocation, left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override {
    return Inner(&IAccessible::accNavigate, direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
    return Inner(&IAccessible::accHitTest, x, y, child);
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    if (!IsSelf(child) || !clickable_) return Inner(&IAccessible::accDoDefaultAction, child);
    // Clicked once the reader's call has returned, as a mouse click is
    // reported: the click may open a box.
    PostMessageW(parent_, WM_COMMAND, MAKEWPARAM(id_, STN_CLICKED), reinterpret_cast<LPARAM>(hwnd_));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  ~ControlAccessible() {
    if (inner_ != nullptr) inner_->Release();
  }

  static bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

  template <typename Method, typename... Args>
  HRESULT Inner(Method method, Args... args) {
    return inner_ != nullptr ? (inner_->*method)(args...) : E_NOTIMPL;
  }

  const HWND hwnd_;
  const HWND parent_;
  const int id_;
  const std::wstring name_;
  const bool is_label_;
  const bool text_describes_;
  const LONG role_;
  const bool clickable_;
  IAccessible* inner_ = nullptr;
  LONG references_ = 1;
};

}  // namespace

bool TellsMoreThanTheSystem(const NativeControl& control) {
  return !control.accessible_name.empty() || control.accessible_role != 0 || Clickable(control);
}

LRESULT AnswerAccessibleObject(const NativeControl& control, WPARAM wparam) {
  auto* accessible = new ControlAccessible(control);
  // Handed over as IUnknown, which every system can marshal; the reader
  // asks it for IAccessible. (Wine has no marshaller for IAccessible.)
  const LRESULT result = LresultFromObject(IID_IUnknown, wparam, static_cast<IAccessible*>(accessible));
  accessible->Release();
  return result;
}

void MakeLiveRegion(const NativeControl& label) {
  // For UI Automation's readers; where the service is missing the name
  // change below is all they get.
  IAccPropServices* services = nullptr;
  if (FAILED(CoCreateInstance(kAccPropServicesClass, nullptr, CLSCTX_INPROC_SERVER, kAccPropServicesInterface,
                              reinterpret_cast<void**>(&services)))) {
    return;
  }
  VARIANT polite{};
  polite.vt = VT_I4;
  polite.lVal = kLivePolite;
  services->SetHwndProp(label.hwnd, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, kLiveSettingProperty, polite);
  services->Release();
}

void AnnounceChange(const NativeControl& label) {
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, label.hwnd, OBJID_CLIENT, CHILDID_SELF);
  NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, label.hwnd, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace zarnik::ui::detail
