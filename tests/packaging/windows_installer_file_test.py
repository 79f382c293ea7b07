"""Checks the installer file as Windows and Explorer see it: a 64-bit
program (this Wine and 64-bit Windows start it without a 32-bit layer),
its version information, the program's icon, and a manifest that asks for
the highest rights the user has, so that an administrator installs for all
users and anyone else for themselves.

windows_installer_file_test.py INSTALLER ICON VERSION PRODUCT MAKER
"""

import struct
import sys
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

INSTALLER, ICON, VERSION, PRODUCT, MAKER = sys.argv[1:6]
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"


class WindowsInstallerFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.pe = pefile.PE(INSTALLER)

    def resources(self, kind):
        for entry in self.pe.DIRECTORY_ENTRY_RESOURCE.entries:
            if entry.id == kind:
                return {item.id: self.pe.get_data(item.directory.entries[0].data.struct.OffsetToData,
                                                  item.directory.entries[0].data.struct.Size)
                        for item in entry.directory.entries}
        self.fail(f"no resources of type {kind}")

    def test_is_a_64_bit_program(self):
        self.assertEqual(self.pe.FILE_HEADER.Machine, pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"])

    def test_version_information(self):
        major, minor, build = (int(part) for part in VERSION.split("."))
        fixed = self.pe.VS_FIXEDFILEINFO[0]
        for most, least in ((fixed.FileVersionMS, fixed.FileVersionLS),
                            (fixed.ProductVersionMS, fixed.ProductVersionLS)):
            self.assertEqual((most >> 16, most & 0xFFFF, least >> 16, least & 0xFFFF), (major, minor, 0, build))
        strings = {}
        for info in self.pe.FileInfo[0]:
            if info.Key == b"StringFileInfo":
                for table in info.StringTable:
                    strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
        self.assertEqual(strings["ProductName"], PRODUCT)
        self.assertEqual(strings["CompanyName"], MAKER)
        self.assertEqual(strings["ProductVersion"], VERSION)
        self.assertEqual(strings["FileVersion"], VERSION)
        self.assertIn(MAKER, strings["LegalCopyright"])
        self.assertIn(PRODUCT, strings["FileDescription"])

    def test_icon_is_the_program_icon(self):
        with open(ICON, "rb") as icon_file:
            icon = icon_file.read()
        _, _, count = struct.unpack_from("<HHH", icon)
        wanted = sorted(icon[offset:offset + size] for size, offset in
                        (struct.unpack_from("<II", icon, 6 + 16 * index + 8) for index in range(count)))
        groups = self.resources(pefile.RESOURCE_TYPE["RT_GROUP_ICON"])
        self.assertEqual(len(groups), 1)
        group = next(iter(groups.values()))
        images = self.resources(pefile.RESOURCE_TYPE["RT_ICON"])
        ids = [struct.unpack_from("<H", group, 6 + 14 * index + 12)[0]
               for index in range(struct.unpack_from("<HHH", group)[2])]
        self.assertEqual(sorted(images[image_id] for image_id in ids), wanted)

    def test_manifest_asks_for_the_highest_rights_available(self):
        manifest = ElementTree.fromstring(self.resources(pefile.RESOURCE_TYPE["RT_MANIFEST"])[1])
        level = manifest.find(f"{ASM_V3}trustInfo/{ASM_V3}security/{ASM_V3}requestedPrivileges/"
                              f"{ASM_V3}requestedExecutionLevel")
        self.assertEqual(level.get("level"), "highestAvailable")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
