#!/usr/bin/python3
"""The engine's libraries depend on one another one way only: the upgrade on
the map format, deflate, the zip container and the operating system; the zip
container on the operating system; deflate and the map format on none of
them. Checked twice, in the sources (what each file includes, which
namespace it opens) and in the build (what each library links, as
engine/CMakeLists.txt wrote it down).

Usage: layering_test.py ENGINE_FOLDER BUILD_FOLDER
"""

import pathlib
import re
import sys

BELOW = {
    "bsp": set(),
    "deflate": set(),
    "os": set(),
    "zip": {"os"},
    "upgrade": {"bsp", "deflate", "zip", "os"},
}
# Libraries from elsewhere, and the one library of the engine that may use
# each; the others reach them only through it.
OUTSIDE = {
    "zlib.h": {"deflate", "zip", "os"},
    "acl/libacl.h": {"os"},
}
# Linked for the build's own settings, by every target.
SETTINGS = {"zarnik_compiler_config"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
NAMESPACE = re.compile(r"^\s*namespace\s+(zarnik(?:::\w+)*)\s*\{", re.MULTILINE)


def source_faults(engine):
    faults = []
    for library in BELOW:
        folder = engine / library
        for path in sorted(folder.rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            shown = path.relative_to(engine)
            text = path.read_text(encoding="utf-8")
            for kind, name in INCLUDE.findall(text):
                if kind == "<":
                    users = OUTSIDE.get(name)
                    if users is not None and library not in users:
                        faults.append(f"{shown}: includes <{name}>, which only {', '.join(sorted(users))} may use")
                    continue
                parts = name.split("/")
                if parts[0] == "engine" and len(parts) > 2:
                    used = parts[1]
                    if used != library and used not in BELOW[library]:
                        faults.append(f"{shown}: includes {name}, of {used}, which {library} is not above")
                    if used == library and not (folder / "include" / name).is_file():
                        faults.append(f"{shown}: includes {name}, which is not a public header of {library}")
                elif len(parts) == 1:
                    if not (path.parent / name).is_file():
                        faults.append(f"{shown}: includes {name}, which is not a header of {library}")
                else:
                    faults.append(f"{shown}: includes {name}, which is no header of the engine")
            for namespace in NAMESPACE.findall(text):
                if namespace != f"zarnik::{library}" and not namespace.startswith(f"zarnik::{library}::"):
                    faults.append(f"{shown}: opens namespace {namespace}, not zarnik::{library}")
    return faults


def link_faults(links):
    faults = []
    seen = set()
    for line in links.read_text(encoding="utf-8").splitlines():
        library, _, linked = line.partition(": ")
        seen.add(library)
        for target in filter(None, linked.split(";")):
            target = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", target)
            if target in SETTINGS or not target.startswith("zarnik_"):
                continue
            used = target[len("zarnik_"):]
            if used not in BELOW or (used != library and used not in BELOW[library]):
                faults.append(f"zarnik_{library} links {target}, which it is not above")
    for library in sorted(set(BELOW) - seen):
        faults.append(f"{links}: zarnik_{library} is not listed")
    return faults


def main():
    engine = pathlib.Path(sys.argv[1])
    links = pathlib.Path(sys.argv[2]) / "engine_links.txt"
    faults = source_faults(engine) + link_faults(links)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
