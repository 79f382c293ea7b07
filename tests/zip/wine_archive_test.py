#!/usr/bin/python3
"""The Windows zarnik-cli.exe on map packs, under Wine: archives built by
make_archive.py, checked afterwards by check_archive.py and `unzip -t`, and
one hard-linked archive, which is refused, and one in folders past MAX_PATH;
what an earlier run may have left under the temporary name, and what only
looks as if it had; and links to files, named or met in a walk, which Wine
shows as the files themselves. What is in the way is made on the Linux
side, as Wine makes no links.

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
     "2 upgraded, 0 unchanged, 0 failed (1 pack rewritten)\n", 0, ["maps/q3dm17.bsp", "maps/stored.bsp"]),
    ("ZIP64 entries", [], "upgraded  pack.pk3:maps/q3dm17.bsp\nupgraded  pack.pk3:maps/stored.bsp\n"
     "2 upgraded, 0 unchanged, 0 failed (1 pack rewritten)\n", 0, ["maps/q3dm17.bsp", "maps/stored.bsp"]),
    ("info-zip streamed", [], "upgraded  pack.pk3:maps/q3dm17.bsp\n", 0, ["maps/q3dm17.bsp"]),
    ("two maps, one already 47", ["--revert"], "unchanged pack.pk3:maps/q3dm17.bsp (already version 46)\n"
     "reverted  pack.pk3:maps/q3ctf1.bsp\n1 reverted, 1 unchanged, 0 failed (1 pack patched in place)\n",
     0, ["maps/q3ctf1.bsp"]),
    ("deflated map", ["--dry-run"], "would upgrade pack.pk3:maps/q3dm17.bsp\n", 0, []),
    ("no maps", [], "unchanged pack.pk3 (no maps inside)\n", 0, []),
    # Both parts of the label quoted for cmd and PowerShell.
    ("names to quote", [], 'upgraded  pack.pk3:"maps/q3 port.bsp"\nupgraded  pack.pk3:"maps/$([char]0x1B)[31m.bsp"\n'
     "2 upgraded, 0 unchanged, 0 failed (1 pack rewritten)\n", 0, ["maps/q3 port.bsp", "maps/\x1b[31m.bsp"]),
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


def temporary_name(archive):
    """The name the new archive is written under beside the old one: by the
    old one's number, which Wine takes from the inode."""
    return ".zarnik-%016x" % os.stat(archive).st_ino


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


def read_or_none(path):
    try:
        with open(path, "rb") as content:
            return content.read()
    except FileNotFoundError:
        return None


def leftover_file(folder, name):
    write(os.path.join(folder, name), b"half of a new archive")


def read_only_leftover_file(folder, name):
    """Which Wine, running as root, shows as read-only by its mode."""
    leftover_file(folder, name)
    os.chmod(os.path.join(folder, name), 0o444)


def folder_with_a_file(folder, name):
    os.mkdir(os.path.join(folder, name))
    write(os.path.join(folder, name, "notes.txt"), b"someone's notes")


def link_to_a_file(folder, name):
    write(os.path.join(folder, "notes.txt"), b"someone's notes")
    os.symlink("notes.txt", os.path.join(folder, name))


def link_to_a_folder(folder, name):
    os.mkdir(os.path.join(folder, "elsewhere"))
    os.symlink("elsewhere", os.path.join(folder, name))


def link_to_nothing(folder, name):
    os.symlink("nowhere", os.path.join(folder, name))


def file_with_a_second_name(folder, name):
    write(os.path.join(folder, "notes.txt"), b"someone's notes")
    os.link(os.path.join(folder, "notes.txt"), os.path.join(folder, name))


def everything_but_the_archive(folder):
    """What the folder holds besides pack.pk3, links not followed: each name
    with what it is and holds."""
    found = {}
    for top, folders, files in os.walk(folder):
        for name in folders + files:
            path = os.path.join(top, name)
            below = os.path.relpath(path, folder)
            if below == "pack.pk3":
                continue
            if os.path.islink(path):
                found[below] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                found[below] = ("folder",)
            else:
                with open(path, "rb") as content:
                    found[below] = ("file", content.read())
    return found


REFUSED = ("zarnik-cli: pack.pk3: the name {name} beside it, which its rewrite needs, is taken by {what} that this "
           "program did not leave; move it away and try again\n")
REMOVED = "removed   {name} (left behind by an earlier run that was cut off)\n"
NOT_REMOVED = ("zarnik-cli: pack.pk3: a file an earlier run left beside it, {name}, cannot be removed (Access denied.); "
               "remove it and try again\n")

# (what is under the temporary name, options, exit status, standard output,
# standard error ({name} is the temporary name, {what} what the refusal
# calls it), whether it is removed and the archive rewritten)
TEMPORARY_NAME_CASES = [
    ("leftover file", leftover_file, [], 0, REMOVED + "upgraded  pack.pk3:maps/q3dm17.bsp\n", "", True),
    # A dry run makes the new file as the real run does, and so meets what
    # is in its way the same.
    ("leftover file", leftover_file, ["--dry-run"], 0, REMOVED + "would upgrade pack.pk3:maps/q3dm17.bsp\n", "",
     True),
    ("read-only leftover file", read_only_leftover_file, [], 1, "", NOT_REMOVED, False),
    ("folder", folder_with_a_file, [], 1, "", REFUSED.replace("{what}", "a folder"), False),
    ("folder", folder_with_a_file, ["--dry-run"], 1, "", REFUSED.replace("{what}", "a folder"), False),
    ("link to a file", link_to_a_file, [], 1, "", REFUSED.replace("{what}", "a symbolic link"), False),
    ("link to a folder", link_to_a_folder, [], 1, "", REFUSED.replace("{what}", "a symbolic link"), False),
    ("link to nothing", link_to_nothing, [], 1, "", REFUSED.replace("{what}", "a symbolic link"), False),
    ("file with a second name", file_with_a_second_name, [], 1, "",
     REFUSED.replace("{what}", "a file with other names (hard links)"), False),
]


def run_temporary_name_case(cli, emulator, make, options, status, out, err, removed):
    with tempfile.TemporaryDirectory() as folder:
        archive = os.path.join(folder, "pack.pk3")
        original = os.path.join(folder, "original.zip")
        subprocess.run([PYTHON, os.path.join(HERE, "make_archive.py"), "deflated map", archive], check=True)
        shutil.copyfile(archive, original)
        name = temporary_name(archive)
        make(folder, name)
        before = everything_but_the_archive(folder)
        result = subprocess.run([*emulator, cli, *options, "pack.pk3"], cwd=folder, capture_output=True, text=True)
        problems = []
        if result.stdout.replace("\r\n", "\n") != out.format(name=name):
            problems.append(f"printed {result.stdout!r}")
        if result.stderr.replace("\r\n", "\n") != err.format(name=name):
            problems.append(f"said {result.stderr!r}")
        if result.returncode != status:
            problems.append(f"exit status {result.returncode}")
        if removed:
            del before[name]
        after = everything_but_the_archive(folder)
        for below in sorted(set(before) | set(after)):
            if before.get(below) != after.get(below):
                problems.append(f"{below}: {after.get(below, 'gone')!r:.80}, not {before.get(below, 'nothing')!r:.80}")
        if removed and "--dry-run" not in options:
            check = subprocess.run([PYTHON, os.path.join(HERE, "check_archive.py"), original, archive, "upgrade",
                                    "maps/q3dm17.bsp"], capture_output=True, text=True)
            problems += check.stdout.splitlines()
        else:
            with open(archive, "rb") as now, open(original, "rb") as was:
                if now.read() != was.read():
                    problems.append("the archive changed")
        return problems


def run_walk_past_file_links(cli, emulator):
    """-r over a tree holding links to a map and a pack outside it. Wine
    lists a link to a file as the file, so the walk finds them; opening them
    is refused, and what they lead to stays as it is."""
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, "top", "sub"))
        os.mkdir(os.path.join(folder, "outside"))
        map46 = b"IBSP.\x00\x00\x00\x11\xff\r\n\x1a\n"
        write(os.path.join(folder, "top", "sub", "inside.bsp"), map46)
        write(os.path.join(folder, "outside", "map.bsp"), map46)
        outside_pack = os.path.join(folder, "outside", "pack.pk3")
        subprocess.run([PYTHON, os.path.join(HERE, "make_archive.py"), "deflated map", outside_pack], check=True)
        with open(outside_pack, "rb") as was:
            pack_before = was.read()
        os.symlink("../outside/map.bsp", os.path.join(folder, "top", "linked.bsp"))
        os.symlink("../../outside/pack.pk3", os.path.join(folder, "top", "sub", "linked.pk3"))
        result = subprocess.run([*emulator, cli, "-r", "top"], cwd=folder, capture_output=True, text=True)
        expected_out = "upgraded  top\\sub\\inside.bsp\n1 upgraded, 0 unchanged, 2 failed\n"
        expected_err = ("zarnik-cli: top\\linked.bsp: The filename cannot be resolved.\n"
                        "zarnik-cli: top\\sub\\linked.pk3: The filename cannot be resolved.\n")
        problems = []
        if result.stdout.replace("\r\n", "\n") != expected_out:
            problems.append(f"printed {result.stdout!r}")
        if result.stderr.replace("\r\n", "\n") != expected_err:
            problems.append(f"said {result.stderr!r}")
        if result.returncode != 1:
            problems.append(f"exit status {result.returncode}")
        if read_or_none(os.path.join(folder, "outside", "map.bsp")) != map46:
            problems.append("the map outside the tree changed")
        if read_or_none(outside_pack) != pack_before:
            problems.append("the pack outside the tree changed")
        return problems


def run_named_through_a_link(cli, emulator):
    """A pack named through a link to it: the link stays a link, and the
    pack it leads to is rewritten where it lies."""
    with tempfile.TemporaryDirectory() as folder:
        os.mkdir(os.path.join(folder, "packs"))
        archive = os.path.join(folder, "packs", "pack.pk3")
        original = os.path.join(folder, "original.zip")
        subprocess.run([PYTHON, os.path.join(HERE, "make_archive.py"), "deflated map", archive], check=True)
        shutil.copyfile(archive, original)
        os.symlink("packs/pack.pk3", os.path.join(folder, "link.pk3"))
        result = subprocess.run([*emulator, cli, "link.pk3"], cwd=folder, capture_output=True, text=True)
        problems = []
        if result.stdout.replace("\r\n", "\n") != "upgraded  link.pk3:maps/q3dm17.bsp\n":
            problems.append(f"printed {result.stdout!r}: {result.stderr.strip()}")
        if not os.path.islink(os.path.join(folder, "link.pk3")):
            problems.append("link.pk3 is no longer a link")
        if sorted(os.listdir(os.path.join(folder, "packs"))) != ["pack.pk3"]:
            problems.append(f"packs holds {sorted(os.listdir(os.path.join(folder, 'packs')))}")
        elif not os.path.islink(archive):
            check = subprocess.run([PYTHON, os.path.join(HERE, "check_archive.py"), original, archive, "upgrade",
                                    "maps/q3dm17.bsp"], capture_output=True, text=True)
            problems += check.stdout.splitlines()
        return problems


def main(cli, *emulator):
    passed = failed = 0
    cases = [(f"{case[0]} {' '.join(case[1])}".strip(), functools.partial(run_case, cli, list(emulator), *case))
             for case in CASES]
    cases.append(("hard-linked archive", functools.partial(run_hard_linked, cli, list(emulator))))
    cases.append(("-r past MAX_PATH", functools.partial(run_deep_walk, cli, list(emulator))))
    cases += [(f"temporary name taken by a {case[0]} {' '.join(case[2])}".strip(),
               functools.partial(run_temporary_name_case, cli, list(emulator), *case[1:]))
              for case in TEMPORARY_NAME_CASES]
    cases.append(("-r past links to files", functools.partial(run_walk_past_file_links, cli, list(emulator))))
    cases.append(("named through a link", functools.partial(run_named_through_a_link, cli, list(emulator))))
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
