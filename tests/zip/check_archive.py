#!/usr/bin/python3
"""Checks a rewritten archive against the original with Python's zipfile.

    check_archive.py BEFORE AFTER CHANGE [ENTRY...]

CHANGE is "upgrade" or "revert"; the ENTRYs are the map entries that were
to change. Every entry must read back with a good CRC-32 (testzip), in the
same order with the same name, date, comment, extra fields (the ZIP64 one
aside, whose offset moves with the entry), method, flags and attributes; the named entries with their fifth byte changed and all else
equal; every other entry with its local header and compressed data byte for
byte as they were. Prints what differs and exits 1, or prints nothing.
"""

import sys
import zipfile


def without_zip64(extra):
    """The extra fields less the ZIP64 one, whose offset moves with the entry."""
    kept, at = b"", 0
    while at + 4 <= len(extra):
        tag = int.from_bytes(extra[at:at + 2], "little")
        size = int.from_bytes(extra[at + 2:at + 4], "little")
        if tag != 1:
            kept += extra[at:at + 4 + size]
        at += 4 + size
    return kept + extra[at:]


def raw_record(path, info):
    """An entry's local header and compressed data as stored."""
    with open(path, "rb") as archive:
        archive.seek(info.header_offset)
        fixed = archive.read(30)
        name_size = int.from_bytes(fixed[26:28], "little")
        extra_size = int.from_bytes(fixed[28:30], "little")
        return fixed + archive.read(name_size + extra_size + info.compress_size)


def main(before_path, after_path, change, *changed):
    old_byte, new_byte = (b".", b"/") if change == "upgrade" else (b"/", b".")
    problems = []
    with zipfile.ZipFile(before_path) as before, zipfile.ZipFile(after_path) as after:
        bad = after.testzip()
        if bad is not None:
            problems.append(f"testzip: bad CRC-32 in {bad}")
        if before.comment != after.comment:
            problems.append("archive comment differs")
        old, new = before.infolist(), after.infolist()
        if [i.filename for i in old] != [i.filename for i in new]:
            problems.append("names or order differ")
        for was, now in zip(old, new):
            for field in ("date_time", "comment", "compress_type", "flag_bits", "external_attr",
                          "create_version", "extract_version", "file_size"):
                if getattr(was, field) != getattr(now, field):
                    problems.append(f"{was.filename}: {field} differs")
            if without_zip64(was.extra) != without_zip64(now.extra):
                problems.append(f"{was.filename}: extra fields differ")
            content = before.read(was)
            if was.filename in changed:
                if content[4:5] != old_byte:
                    problems.append(f"{was.filename}: was not to change")
                content = content[:4] + new_byte + content[5:]
            elif raw_record(before_path, was) != raw_record(after_path, now):
                problems.append(f"{was.filename}: stored bytes differ")
            if after.read(now) != content:
                problems.append(f"{was.filename}: content differs")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
