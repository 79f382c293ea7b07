#include <windows.h>

#include <objidl.h>
// GDI+ expects min and max from windows.h, which NOMINMAX may have removed.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "win32/native.h"
#include "win32/resource_ids.h"

namespace zarnik::ui::detail {
namespace {

int ResourceOf(Asset asset) {
  switch (asset) {
    case Asset::ProgramIcon: return ZARNIK_PROGRAM_ICON;
    case Asset::LinkPointer: return ZARNIK_LINK_POINTER;
    case Asset::Banner: return ZARNIK_BANNER_GIF;
  }
  throw std::logic_error("unknown asset");
}

[[noreturn]] void Missing(Asset asset) {
  throw std::runtime_error("cannot load the built-in picture " + std::to_string(ResourceOf(asset)));
}

struct StreamReleaser {
  void operator()(IStream* stream) const { stream->Release(); }
};

// The banner drawn nearest to the display's scale: at 96, 120, 144 or 192
// dots per inch.
int BannerFor(UINT dpi) {
  struct Drawn {
    UINT dpi;
    int resource;
  };
  static constexpr Drawn kDrawn[] = {{96, ZARNIK_BANNER_GIF},
                                     {120, ZARNIK_BANNER_GIF_125},
                                     {144, ZARNIK_BANNER_GIF_150},
                                     {192, ZARNIK_BANNER_GIF_200}};
  const Drawn* best = &kDrawn[0];
  for (const Drawn& drawn : kDrawn) {
    const auto distance = [dpi](UINT other) { return other > dpi ? other - dpi : dpi - other; };
    if (distance(drawn.dpi) < distance(best->dpi)) best = &drawn;
  }
  return best->resource;
}

// A resource's bytes as a stream that GDI+ can read.
std::unique_ptr<IStream, StreamReleaser> ResourceStream(Asset asset, int resource) {
  const HRSRC found = FindResourceW(Instance(), MAKEINTRESOURCEW(resource), MAKEINTRESOURCEW(10));  // RT_RCDATA
  const HGLOBAL loaded = found != nullptr ? LoadResource(Instance(), found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) Missing(asset);
  const DWORD size = SizeofResource(Instance(), found);
  const HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(GlobalLock(copy), bytes, size);
  GlobalUnlock(copy);
  IStream* stream = nullptr;
  if (FAILED(CreateStreamOnHGlobal(copy, TRUE, &stream))) {
    GlobalFree(copy);
    Missing(asset);
  }
  return std::unique_ptr<IStream, StreamReleaser>(stream);
}

}  // namespace

ULONG_PTR StartPictureDecoder() {
  ULONG_PTR token = 0;
  const Gdiplus::GdiplusStartupInput input;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) {
    throw std::runtime_error("cannot start GDI+, the picture decoder");
  }
  return token;
}

void StopPictureDecoder(ULONG_PTR token) {
  if (token != 0) Gdiplus::GdiplusShutdown(token);
}

IconHandle LoadIconAsset(Asset asset, int size) {
  const HANDLE icon = LoadImageW(Instance(), MAKEINTRESOURCEW(ResourceOf(asset)), IMAGE_ICON, size, size, 0);
  if (icon == nullptr) Missing(asset);
  return IconHandle(static_cast<HICON>(icon));
}

CursorHandle LoadCursorAsset(Asset asset, UINT dpi) {
  // The cursor file holds the pointer drawn at several sizes; Windows
  // takes the one nearest to the size asked for.
  const int size = MulDiv(32, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  const HANDLE cursor = LoadImageW(Instance(), MAKEINTRESOURCEW(ResourceOf(asset)), IMAGE_CURSOR, size, size, 0);
  if (cursor == nullptr) Missing(asset);
  return CursorHandle(static_cast<HCURSOR>(cursor));
}

GdiObject<HBITMAP> LoadBitmapAsset(Asset asset, UINT dpi) {
  if (asset != Asset::Banner) Missing(asset);
  const auto stream = ResourceStream(asset, BannerFor(dpi));
  Gdiplus::Bitmap decoded(stream.get());
  if (decoded.GetLastStatus() != Gdiplus::Ok) Missing(asset);
  // Its own size in pixels at 96 dots per inch, and as large at any other:
  // drawn so where it was drawn for the DPI, else scaled from the nearest.
  constexpr int kWidth = 88;
  constexpr int kHeight = 31;
  const int width = MulDiv(kWidth, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  const int height = MulDiv(kHeight, static_cast<int>(dpi), USER_DEFAULT_SCREEN_DPI);
  Gdiplus::Bitmap scaled(width, height, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics canvas(&scaled);
    canvas.SetInterpolationMode(Gdiplus::InterpolationModeNearestNeighbor);
    canvas.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    canvas.DrawImage(&decoded, 0, 0, width, height);
  }
  HBITMAP bitmap = nullptr;
  if (scaled.GetHBITMAP(Gdiplus::Color(), &bitmap) != Gdiplus::Ok) Missing(asset);
  return GdiObject<HBITMAP>(bitmap);
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  GetObjectW(bitmap, sizeof info, &info);
  return {info.bmWidth, info.bmHeight};
}

}  // namespace zarnik::ui::detail
