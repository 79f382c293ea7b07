#!/usr/bin/python3
"""The Windows zarnik-cli.exe on map packs, under Wine: archives built by
make_archive.py, checked afterwards by check_archive.py and `unzip -t`, and
one hard-linked archive, which is refused, and one in folders past MAX_PATH.

    wine_archive_test.py ZARNIK_CLI_EXE EMULATOR...

Prints one line per case and "N passed, N failed"; exits 1 on a failure.
"""

import functools
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
PYTHON = "/usr/bin/python3"

# (kind, options, standard output, the exit status, the entries changed)
CASES = [
    ("deflated map", [], "upgraded  pack.pk3:maps/q3dm17.bsp\n", 0, ["maps/q3dm17.bsp"]),
    ("data descriptors", [], "upgraded  pack.pk3:maps/q3dm17.bsp\nupgraded  pack.pk3:maps/stored.bsp\n"
     "2 upgraded, 0 unchanged, 0 failed\n", 0, ["maps/q3dm17.bsp", "maps/stored.bsp"]),
    ("ZIP64 entries", [], "upgraded  pack.pk3:maps/q3dm17.bsp\nupgraded  pack.pk3:maps/stored.bsp\n"
     "2 upgraded, 0 unchanged, 0 failed\n", 0, ["maps/q3dm17.bsp", "maps/stored.bsp"]),
    ("info-zip streamed", [], "upgraded  pack.pk3:maps/q3dm17.bsp\n", 0, ["maps/q3dm17.bsp"]),
    ("two maps, one already 47", ["--revert"], "unchanged pack.pk3:maps/q3dm17.bsp (already version 46)\n"
     "reverted  pack.pk3:maps/q3ctf1.bsp\n1 reverted, 1 unchanged, 0 failed\n", 0, ["maps/q3ctf1.bsp"]),
    ("deflated map", ["--dry-run"], "would upgrade pack.pk3:maps/q3dm17.bsp\n", 0, []),
    ("no maps", [], "unchanged pack.pk3 (no maps inside)\n", 0, []),
    # Both parts of the label quoted for cmd and PowerShell.
    ("names to quote", [], 'upgraded  pack.pk3:"maps/q3 port.bsp"\nupgraded  pack.pk3:"maps/$([char]0x1B)[31m.bsp"\n'
     "2 upgraded, 0 unchanged, 0 failed\n", 0, ["maps/q3 port.bsp", "maps/\x1b[31m.bsp"]),
    ("local name differs", [], "", 1, []),
    ("info-zip encrypted", [], "", 1, []),
    ("truncated", [], "", 1, []),
]


def run_case(cli, emulator, kind, options, out, status, changed):
    with tempfile.TemporaryDirectory() as folder:
        archive = os.path.join(folder, "pack.pk3")
        original = os.path.join(folder, "original.zip")
        subprocess.run([PYTHON, os.path.join(HERE, "make_archive.py"), kind, archive], check=True)
        shutil.copyfile(archive, original)
        result = subprocess.run([*emulator, cli, *options, "pack.pk3"], cwd=folder, capture_output=True,
                                text=True)
        problems = []
        if result.stdout.replace("\r\n", "\n") != out:
            problems.append(f"printed {result.stdout!r}, not {out!r}")
        if result.returncode != status:
            problems.append(f"exit status {result.returncode}: {result.stderr.strip()}")
        if sorted(os.listdir(folder)) != ["original.zip", "pack.pk3"]:
            problems.append(f"left {sorted(os.listdir(folder))}")
        if changed:
            change = "revert" if "--revert" in options else "upgrade"
            check = subprocess.run([PYTHON, os.path.join(HERE, "check_archive.py"), original, archive, change,
                                    *changed], capture_output=True, text=True)
            problems += check.stdout.splitlines()
            unzip = subprocess.run(["unzip", "-tqq", archive], capture_output=True, text=True)
            if unzip.returncode != 0:
                problems.append("unzip -t: " + unzip.stdout + unzip.stderr)
        else:
            with open(archive, "rb") as now, open(original, "rb") as was:
                if now.read() != was.read():
                    problems.append("the archive changed")
        return problems


def run_hard_linked(cli, emulator):
    """An archive with a second name is refused, in the dry run as in the real run."""
    with tempfile.TemporaryDirectory() as folder:
        archive = os.path.join(folder, "pack.pk3")
        subprocess.run([PYTHON, os.path.join(HERE, "make_archive.py"), "deflated map", archive], check=True)
        os.link(archive, os.path.join(folder, "other.pk3"))
        with open(archive, "rb") as was:
            before = was.read()
        refused = ("zarnik-cli: pack.pk3: it has 2 names (hard links), and a rewrite would leave the others with "
                   "the old archive\n")
        problems = []
        for options in ([], ["--dry-run"]):
            result = subprocess.run([*emulator, cli, *options, "pack.pk3"], cwd=folder, capture_output=True,
                                    text=True)
            if result.returncode != 1 or result.stderr.replace("\r\n", "\n") != refused:
                problems.append(f"{options}: exit status {result.returncode}, said {result.stderr!r}")
        with open(archive, "rb") as now:
            if now.read() != before or os.stat(archive).st_nlink != 2:
                problems.append("the archive changed")
        return problems


def run_deep_walk(cli, emulator):
    """-r into folders whose path passes MAX_PATH, down to a map pack there."""
    with tempfile.TemporaryDirectory() as folder:
        deep = os.path.join("top", *["a" * 120] * 3)
        os.makedirs(os.path.join(folder, deep))
        archive = os.path.join(folder, deep, "pack.pk3")
        original = os.path.join(folder, "original.zip")
        subprocess.run([PYTHON, os.path.join(HERE, "make_archive.py"), "deflated map", archive], check=True)
        shutil.copyfile(archive, original)
        result = subprocess.run([*emulator, cli, "-r", "top"], cwd=folder, capture_output=True, text=True)
        expected = "upgraded  " + deep.replace("/", "\\") + "\\pack.pk3:maps/q3dm17.bsp\n"
        problems = []
        if result.stdout.replace("\r\n", "\n") != expected:
            problems.append(f"printed {result.stdout!r}, not {expected!r}: {result.stderr.strip()}")
        check = subprocess.run([PYTHON, os.path.join(HERE, "check_archive.py"), original, archive, "upgrade",
                                "maps/q3dm17.bsp"], capture_output=True, text=True)
        return problems + check.stdout.splitlines()


def main(cli, *emulator):
    passed = failed = 0
    cases = [(f"{case[0]} {' '.join(case[1])}".strip(), functools.partial(run_case, cli, list(emulator), *case))
             for case in CASES]
    cases.append(("hard-linked archive", functools.partial(run_hard_linked, cli, list(emulator))))
    cases.append(("-r past MAX_PATH", functools.partial(run_deep_walk, cli, list(emulator))))
    for name, run in cases:
        problems = run()
        print(("ok   " if not problems else "FAIL ") + name)
        for problem in problems:
            print("     " + problem)
        passed += not problems
        failed += bool(problems)
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
