#pragma once

// What the main window's status line says, written out here as the user
// reads it, typos included ("succesfully", "u wish", "its not"): the tests
// compare with these rather than with the program's own constants, so that
// a changed text fails them.

namespace zarnik::test {

inline constexpr char kStartText[] = "Click on the browse button to find the bsp version 46 file!";
inline constexpr char kAfterBrowseText[] =
    "This BSP file will now be upgraded to BSP version 47 to be compatible with RTCW Engine!";
inline constexpr char kNoFileText[] =
    "Click on the browse button to find the BSP file u wish to upgrade to version 47!";
inline constexpr char kUpgradedText[] = "BSP File has been succesfully upgraded to version 47!";
inline constexpr char kUnchangedText[] =
    "BSP File has not been upgraded because its not a BSP file or it has been upgraded already!";
inline constexpr char kFailedText[] = "BSP File has not been upgraded because it could not be opened, read or written!";

}  // namespace zarnik::test
