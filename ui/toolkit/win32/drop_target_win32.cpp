// The window as an OLE drop target, so that what it refuses is refused
// while it is still dragged, with the pointer showing so, as the Qt window
// does; the shell's WM_DROPFILES would take any files and refuse them only
// when dropped.

#include <windows.h>

#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "backend.h"
#include "engine/os/wide_text_windows.h"
#include "win32/native.h"

namespace zarnik::ui::detail {
namespace {

// The items of a drag: the files of an Explorer drag, or for anything else
// (text, a web address) one item that is no file.
std::vector<DraggedItem> DraggedItems(IDataObject* data) {
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (data == nullptr || FAILED(data->GetData(&format, &medium))) return {std::nullopt};
  std::vector<DraggedItem> items = DroppedItems(static_cast<HDROP>(medium.hGlobal));
  ReleaseStgMedium(&medium);
  return items;
}

// One for each window that takes drops; OLE holds references to it while
// it is registered and while a drag is over the window.
class DropTarget final : public IDropTarget {
 public:
  explicit DropTarget(NativeWindow& window) : window_(window) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (id == IID_IUnknown || id == IID_IDropTarget) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The layer judges the items once, when they enter; the answer holds
  // until they leave or are dropped.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL at, DWORD* effect) override {
    taken_ = !ProgramEnding() && Events::DragEntered(window_.owner, DraggedItems(data));
    return DragOver(keys, at, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = Answer(*effect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    taken_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL, DWORD* effect) override {
    *effect = Answer(*effect);
    taken_ = false;
    if (*effect != DROPEFFECT_NONE && !ProgramEnding()) Events::Dropped(window_.owner, DraggedItems(data));
    return S_OK;
  }

 private:
  // A taken file is copied, in the source's terms: nothing is moved.
  DWORD Answer(DWORD allowed) const {
    return taken_ && (allowed & DROPEFFECT_COPY) != 0 ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }

  NativeWindow& window_;
  ULONG references_ = 1;
  bool taken_ = false;
};

constexpr UINT_PTR kRevokeSubclass = 0x5A44;  // any number unique among the window's subclasses

// OLE must let go of the target before the window is gone.
LRESULT CALLBACK RevokeWhenDestroyed(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_DESTROY) {
    RevokeDragDrop(hwnd);
    RemoveWindowSubclass(hwnd, RevokeWhenDestroyed, kRevokeSubclass);
    OleUninitialize();
  }
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

}  // namespace

std::vector<DraggedItem> DroppedItems(HDROP drop) {
  std::vector<DraggedItem> items;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    items.emplace_back(os::NameText(path));
  }
  return items;
}

bool RegisterDropTarget(NativeWindow& window) {
  // Drag and drop needs OLE, beyond the COM that the program starts; each
  // registration holds it until the window is destroyed.
  if (FAILED(OleInitialize(nullptr))) return false;
  auto* target = new DropTarget(window);
  const bool registered = SUCCEEDED(RegisterDragDrop(window.hwnd, target)) &&
                          SetWindowSubclass(window.hwnd, RevokeWhenDestroyed, kRevokeSubclass, 0);
  target->Release();  // OLE holds its own reference while registered
  if (!registered) {
    RevokeDragDrop(window.hwnd);
    OleUninitialize();
  }
  return registered;
}

}  // namespace zarnik::ui::detail
