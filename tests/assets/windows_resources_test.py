"""Checks a Windows program file: the DLLs it imports, its icon, version
information and manifest, and for a program with windows its pictures and
the manifest's additions for them.

windows_resources_test.py EXE OBJDUMP ICON VERSION PRODUCT MAKER COMMENT [POINTER BANNER]
"""

import os
import re
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

EXE, OBJDUMP, ICON, VERSION, PRODUCT, MAKER, COMMENT = sys.argv[1:8]
# The pictures of a program with windows, under the numbers of
# ui/toolkit/win32/resource_ids.h.
PICTURES = sys.argv[8:10]
LINK_POINTER = 2
# The banner and, beside it, the banner drawn at 1.25, 1.5 and 2 times.
BANNERS = {3: "banner.gif", 4: "banner@1.25x.gif", 5: "banner@1.5x.gif", 6: "banner@2x.gif"}

# What every Windows 10 and 11 has; a runtime DLL of the compiler
# (libstdc++-6, libgcc_s_seh-1, libwinpthread-1) would have to be shipped.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "gdi32.dll", "shell32.dll", "advapi32.dll",
               "comctl32.dll", "comdlg32.dll", "gdiplus.dll", "ole32.dll", "oleacc.dll", "oleaut32.dll", "shlwapi.dll",
               "uxtheme.dll", "ws2_32.dll"}

ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
SETTINGS_2005 = "{http://schemas.microsoft.com/SMI/2005/WindowsSettings}"
SETTINGS_2016 = "{http://schemas.microsoft.com/SMI/2016/WindowsSettings}"


def version_numbers(version):
    major, minor, build = (int(part) for part in version.split("."))
    return major, minor, 0, build


class WindowsProgramFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(EXE)
        cls.name = re.sub(r"\.exe$", "", EXE.replace("\\", "/").rsplit("/", 1)[-1])

    def resource(self, kind, identifier):
        for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if entry.id != kind:
                continue
            for item in entry.directory.entries:
                if item.id == identifier:
                    data = item.directory.entries[0].data.struct
                    return self.pe.get_data(data.OffsetToData, data.Size)
        self.fail(f"no resource {kind}/{identifier}")

    def test_imports_only_dlls_of_windows(self):
        dump = subprocess.run([OBJDUMP, "-p", EXE], check=True, capture_output=True, text=True).stdout
        imported = {name.lower() for name in re.findall(r"DLL Name: (\S+)", dump)}
        self.assertIn("kernel32.dll", imported)
        self.assertLessEqual(imported, SYSTEM_DLLS)

    def test_version_information(self):
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        numbers = version_numbers(VERSION)
        for most, least in ((fixed.FileVersionMS, fixed.FileVersionLS),
                            (fixed.ProductVersionMS, fixed.ProductVersionLS)):
            self.assertEqual((most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF), numbers)

        strings, translations = {}, []
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    strings[table.LangID.decode()] = {k.decode(): v.decode() for k, v in table.entries.items()}
            elif info.Key == b"VarFileInfo":
                translations += [var.entry[b"Translation"] for var in info.Var]
        self.assertEqual(list(strings), ["040904B0"])
        values = strings["040904B0"]
        self.assertEqual(values["ProductName"], PRODUCT)
        self.assertEqual(values["CompanyName"], MAKER)
        self.assertEqual(values["FileVersion"], VERSION)
        self.assertEqual(values["ProductVersion"], VERSION)
        self.assertEqual(values["Comments"], COMMENT)
        self.assertEqual(values["OriginalFilename"], self.name + ".exe")
        self.assertIn(MAKER, values["LegalCopyright"])
        self.assertTrue(values["FileDescription"])
        self.assertEqual(translations, ["0x0409 0x04b0"])

    def test_first_icon_group_is_the_program_icon(self):
        groups = [entry for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries
                  if entry.id == pefile.RESOURCE_TYPE["RT_GROUP_ICON"]]
        self.assertEqual(len(groups), 1)
        first_group = groups[0].directory.entries[0].id
        group = self.resource(pefile.RESOURCE_TYPE["RT_GROUP_ICON"], first_group)
        with open(ICON, "rb") as icon_file:
            icon = icon_file.read()
        _, _, count = struct.unpack_from("<HHH", icon)
        self.assertEqual(struct.unpack_from("<HHH", group)[2], count)
        for index in range(count):
            # The group's entry is the file's entry with a resource id for the
            # image in place of its offset.
            file_entry = icon[6 + 16 * index:6 + 16 * index + 16]
            group_entry = group[6 + 14 * index:6 + 14 * index + 14]
            self.assertEqual(group_entry[:12], file_entry[:12])
            size, offset = struct.unpack_from("<II", file_entry, 8)
            image_id, = struct.unpack_from("<H", group_entry, 12)
            self.assertEqual(self.resource(pefile.RESOURCE_TYPE["RT_ICON"], image_id), icon[offset:offset + size])

    def test_manifest_is_resource_1_and_asks_for_long_paths_as_invoker(self):
        manifest = ElementTree.fromstring(self.resource(pefile.RESOURCE_TYPE["RT_MANIFEST"], 1))
        level = manifest.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                              f"{ASM_V3}requestedExecutionLevel")
        self.assertEqual(level.get("level"), "asInvoker")
        long_paths = manifest.find(f"{ASM_V3}application/{ASM_V3}windowsSettings/{SETTINGS_2016}longPathAware")
        self.assertEqual(long_paths.text, "true")


    def manifest(self):
        return ElementTree.fromstring(self.resource(pefile.RESOURCE_TYPE["RT_MANIFEST"], 1))

    @unittest.skipUnless(PICTURES, "a program without windows")
    def test_manifest_asks_for_common_controls_6_and_per_monitor_dpi(self):
        # Wine starts the program without them, so only this test sees them missing.
        identities = [(identity.get("name"), identity.get("version"), identity.get("publicKeyToken"))
                      for identity in self.manifest().iter(f"{ASM_V1}assemblyIdentity")]
        self.assertIn(("Microsoft.Windows.Common-Controls", "6.0.0.0", "6595b64144ccf1df"), identities)
        settings = f"{ASM_V3}application/{ASM_V3}windowsSettings/"
        self.assertEqual(self.manifest().find(f"{settings}{SETTINGS_2016}dpiAwareness").text, "PerMonitorV2")
        self.assertEqual(self.manifest().find(f"{settings}{SETTINGS_2005}dpiAware").text, "true/pm")

    @unittest.skipUnless(PICTURES, "a program without windows")
    def test_pictures_of_the_windows(self):
        pointer_file, banner_file = PICTURES
        for resource_id, name in BANNERS.items():
            with open(os.path.join(os.path.dirname(banner_file), name), "rb") as banner:
                self.assertEqual(self.resource(pefile.RESOURCE_TYPE["RT_RCDATA"], resource_id), banner.read(), name)
        with open(pointer_file, "rb") as pointer:
            cursor = pointer.read()
        group = self.resource(pefile.RESOURCE_TYPE["RT_GROUP_CURSOR"], LINK_POINTER)
        _, _, count = struct.unpack_from("<HHH", cursor)
        self.assertEqual(struct.unpack_from("<HHH", group), (0, 2, count))
        for index in range(count):
            image_id, = struct.unpack_from("<H", group, 6 + 14 * index + 12)
            image = self.resource(pefile.RESOURCE_TYPE["RT_CURSOR"], image_id)
            # A cursor resource is the file's bitmap behind its hot spot.
            hot_x, hot_y, size, offset = struct.unpack_from("<HHII", cursor, 6 + 16 * index + 4)
            self.assertEqual(image, struct.pack("<HH", hot_x, hot_y) + cursor[offset:offset + size])
        self.assertEqual(struct.unpack_from("<HH", cursor, 6 + 4), (1, 2))  # the fingertip, at 32 pixels


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
