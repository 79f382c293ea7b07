#pragma once

#include <cstdint>

namespace zarnik::ui {

// Positions and sizes: 1/1440 inch, so 15 twips to a pixel at 96 dots per
// inch. Each backend turns them into its own pixels, by the display's DPI.
using Twips = int;

struct Placement {
  Twips left;
  Twips top;
  Twips width;
  Twips height;
};

// 0xBBGGRR: red in the low byte.
using Colour = std::uint32_t;

inline constexpr int RedOf(Colour colour) { return static_cast<int>(colour & 0xFF); }
inline constexpr int GreenOf(Colour colour) { return static_cast<int>((colour >> 8) & 0xFF); }
inline constexpr int BlueOf(Colour colour) { return static_cast<int>((colour >> 16) & 0xFF); }

// The pictures the windows show, built into the program.
enum class Asset { ProgramIcon, Banner, LinkPointer };

// A window's handle as the platform knows it (an X11 or Wayland surface id,
// a Win32 HWND).
using NativeHandle = std::uintptr_t;

}  // namespace zarnik::ui
