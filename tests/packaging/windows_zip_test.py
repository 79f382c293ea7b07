"""Checks the Windows zip: the programs as built, README.txt and LICENSE.txt
with Windows line endings, nothing else.

windows_zip_test.py ZIP LICENSE VERSION PROGRAM...
"""

import os
import sys
import unittest
import zipfile

ZIP, LICENSE, VERSION, *PROGRAMS = sys.argv[1:]


class WindowsZip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.archive = zipfile.ZipFile(ZIP)

    def test_holds_the_programs_and_the_two_texts_at_the_top(self):
        expected = {os.path.basename(program) for program in PROGRAMS} | {"README.txt", "LICENSE.txt"}
        self.assertEqual(set(self.archive.namelist()), expected)

    def test_programs_are_the_ones_built(self):
        for program in PROGRAMS:
            with open(program, "rb") as built:
                self.assertEqual(self.archive.read(os.path.basename(program)), built.read(), program)

    def test_texts_have_windows_line_endings_only(self):
        for name in ("README.txt", "LICENSE.txt"):
            text = self.archive.read(name)
            self.assertTrue(text.endswith(b"\r\n"), name)
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name)
            self.assertEqual(text.count(b"\r"), text.count(b"\r\n"), name)

    def test_licence_is_the_repositorys(self):
        with open(LICENSE, "rb") as licence:
            self.assertEqual(self.archive.read("LICENSE.txt").replace(b"\r\n", b"\n"), licence.read())

    def test_readme_names_the_version_and_the_programs(self):
        readme = self.archive.read("README.txt").decode("utf-8")
        self.assertIn(VERSION, readme)
        self.assertNotIn("@ZARNIK_", readme)
        for program in PROGRAMS:
            self.assertIn(os.path.basename(program), readme)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
