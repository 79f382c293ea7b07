// Windows' path rules as the programs apply them to every file call.

#include "engine/os/windows_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/case_name.h"

namespace zarnik::test {
namespace {

namespace fs = std::filesystem;

// One path and the long form expected of it. The name also becomes the test's own name, through
// CaseName.
struct LongFormCase {
  std::string name;
  std::wstring path;
  std::wstring long_form;  // "." stands for the current folder
};

std::ostream& operator<<(std::ostream& out, const LongFormCase& c) { return out << c.name; }

class LongFormTest : public testing::TestWithParam<LongFormCase> {};

TEST_P(LongFormTest, IsTheFullPathBehindTheLongPrefix) {
  std::wstring expected = GetParam().long_form;
  // A relative path's long form depends on the folder the test runs in, so the table writes a dot
  // for that folder and the row is completed here. With C:\work as the current folder,
  // ".\maps\q3dm17.bsp" becomes "\\?\C:\work\maps\q3dm17.bsp". Only the dot is replaced; the
  // backslash after it stays as the separator.
  if (expected.starts_with(L".")) expected.replace(0, 1, L"\\\\?\\" + fs::current_path().native());
  EXPECT_EQ(os::windows_path::LongForm(GetParam().path), expected);
  EXPECT_EQ(os::windows_path::LongFormOrAsGiven(GetParam().path), expected);
}

// Windows passes a path behind the long prefix on without resolving it, so slashes must be turned
// and dots worked out beforehand. A share's two leading backslashes give way to "\\?\UNC\", and a
// path that already has the prefix must not get a second one.
INSTANTIATE_TEST_SUITE_P(Cases, LongFormTest,
                         testing::ValuesIn(std::vector<LongFormCase>{
                             {"Full", L"C:\\maps\\q3dm17.bsp", L"\\\\?\\C:\\maps\\q3dm17.bsp"},
                             {"ForwardSlashes", L"C:/maps/q3dm17.bsp", L"\\\\?\\C:\\maps\\q3dm17.bsp"},
                             {"DotsResolved", L"C:\\maps\\.\\old\\..\\q3dm17.bsp", L"\\\\?\\C:\\maps\\q3dm17.bsp"},
                             {"Share", L"\\\\server\\share\\q3dm17.bsp", L"\\\\?\\UNC\\server\\share\\q3dm17.bsp"},
                             {"AlreadyLong", L"\\\\?\\C:\\maps\\q3dm17.bsp", L"\\\\?\\C:\\maps\\q3dm17.bsp"},
                             {"Relative", L"maps\\q3dm17.bsp", L".\\maps\\q3dm17.bsp"},
                         }),
                         CaseName());

struct DeviceCase {
  std::string name;
  std::wstring path;
  bool device_path;
  bool device_name;
};

std::ostream& operator<<(std::ostream& out, const DeviceCase& c) { return out << c.name; }

class DeviceTest : public testing::TestWithParam<DeviceCase> {};

// Both questions are put to each path, so a row that is true for one also checks that the other
// stays false.
TEST_P(DeviceTest, IsToldByWindowsRules) {
  EXPECT_EQ(os::windows_path::IsDevicePath(GetParam().path), GetParam().device_path);
  EXPECT_EQ(os::windows_path::IsDeviceName(GetParam().path), GetParam().device_name);
}

// Only the last part of a path can be a device name, and its extension does not count: "nul.bsp"
// is one, "C:\nul\q3dm17.bsp" is not. The rest must match as a whole, which leaves "nullmap" and
// "COM10" as files.
INSTANTIATE_TEST_SUITE_P(Cases, DeviceTest,
                         testing::ValuesIn(std::vector<DeviceCase>{
                             {"Map", L"C:\\maps\\q3dm17.bsp", false, false},
                             {"VolumePath", L"\\\\.\\C:", true, false},
                             {"PipeWithForwardSlashes", L"//./pipe/x", true, false},
                             {"LongPrefixIsNoDevicePath", L"\\\\?\\C:\\maps\\q3dm17.bsp", false, false},
                             {"NulWithExtension", L"C:\\maps\\nul.bsp", false, true},
                             {"AuxWithSpaceBeforeTheDot", L"aux .txt", false, true},
                             {"ConInLowerAndUpperCase", L"cOn", false, true},
                             {"Com9", L"COM9.bsp", false, true},
                             {"Com0IsAFile", L"COM0.bsp", false, false},
                             {"Com10IsAFile", L"COM10", false, false},
                             {"NulPrefixIsAFile", L"nullmap.bsp", false, false},
                             {"DeviceOnlyInAFolderName", L"C:\\nul\\q3dm17.bsp", false, false},
                         }),
                         CaseName());

}  // namespace
}  // namespace zarnik::test
