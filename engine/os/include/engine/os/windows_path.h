#pragma once

// What a Windows path names, by Windows' own rules, for every file call of
// the programs: the engine's open, the archive's replacement, the folder walk.

#include <filesystem>
#include <string>
#include <string_view>

namespace zarnik::os::windows_path {

// \\.\NAME opens a device (a volume, a pipe, a serial port), not a file.
bool IsDevicePath(std::wstring_view path);

// Windows keeps CON, PRN, AUX, NUL, COM1-9 and LPT1-9 for devices in every
// folder, whatever follows them from the first dot or colon on and with
// trailing spaces ignored: "C:\maps\nul.bsp" and "aux .txt" are devices.
bool IsDeviceName(const std::filesystem::path& path);

// The \\?\ form of the full path, which reaches past MAX_PATH without the
// system-wide long-path setting. Empty when the path cannot be made full.
std::wstring LongForm(const std::filesystem::path& path);

// LongForm, or the path as given when it cannot be made full, for a look-up
// whose own call then tells why the path does not do.
std::wstring LongFormOrAsGiven(const std::filesystem::path& path);

}  // namespace zarnik::os::windows_path
