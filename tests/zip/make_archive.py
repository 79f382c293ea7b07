#!/usr/bin/python3
"""Builds the test archives with Python's zipfile or Info-ZIP's zip.

    make_archive.py KIND ARCHIVE

The maps hold "IBSP." again further inside, so that a change anywhere but in
the fifth byte would show.
"""

import io
import os
import random
import struct
import subprocess
import sys
import tempfile
import zipfile

DATE = (2003, 7, 14, 12, 30, 8)
# Sizes of the test data; the fuzzing seeds make them small.
MAP_SIZE = 300_000
TEXTURE_SIZE = 40_000
ENTRY_COUNT = 0x10000  # past 65535: zipfile then writes the ZIP64 end records


def map_bytes(signature=b"IBSP.", seed=46):
    """A map of MAP_SIZE bytes: a version 46 (or 47) header with 17 lumps,
    then lumps of noise and repeated structures."""
    size = MAP_SIZE
    directory_end = 8 + 17 * 8
    lump = (size - directory_end) // 17
    body = bytearray(signature + b"\x00\x00\x00")
    for number in range(17):
        # The last lump ends where the map does, as in a real map.
        length = lump if number < 16 else size - directory_end - 16 * lump
        body += struct.pack("<ii", directory_end + number * lump, length)
    rng = random.Random(seed)
    while len(body) < size:
        body += b"IBSP." + bytes(rng.randrange(256) for _ in range(64)) + b"\x10\x20" * 200
    return bytes(body[:size])


def texture_bytes():
    return bytes(random.Random(7).randrange(256) for _ in range(TEXTURE_SIZE))


SHADER = b"textures/base/wall\n{\n\tsurfaceparm nomarks\n}\n" * 50


def entry(name, method, extra=b"", comment=b"", date=DATE):
    info = zipfile.ZipInfo(name, date)
    info.compress_type = method
    info.extra = extra
    info.comment = comment
    info.external_attr = 0o644 << 16
    return info


# An extended timestamp extra field (0x5455), as zip tools write them.
TIMESTAMP_EXTRA = b"\x55\x54\x05\x00\x01\x00\x00\x00\x40"


def python_archive(path, entries, comment=b"", level=None):
    with zipfile.ZipFile(path, "w") as archive:
        archive.comment = comment
        for info, data, *force in entries:
            if force:
                with archive.open(info, "w", force_zip64=True) as stream:
                    stream.write(data)
            else:
                archive.writestr(info, data, compresslevel=level)


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot seek in, so it writes data descriptors."""

    def __init__(self, target):
        self.target = target

    def writable(self):
        return True

    def write(self, data):
        return self.target.write(data)


def pack_with_info_zip(path, files, *options):
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        command = ["zip", "-q", "-X", *options, os.path.abspath(path), *files]
        subprocess.run(command, cwd=folder, check=True)


def pack_info_zip_streamed(path, files):
    """zip writing to a pipe: data descriptors after every entry."""
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        with open(path, "wb") as out:
            zipper = subprocess.Popen(["zip", "-q", "-", *files], cwd=folder, stdout=subprocess.PIPE)
            out.write(zipper.stdout.read())
            if zipper.wait() != 0:
                raise RuntimeError("zip failed")


D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED


def build(kind, path):
    texture = texture_bytes()
    pack = {
        "textures/wall.tga": texture,
        "maps/q3dm17.bsp": map_bytes(),
        "scripts/q3dm17.shader": SHADER,
    }
    if kind == "deflated map":
        python_archive(path, [
            (entry("textures/wall.tga", D, TIMESTAMP_EXTRA, b"the wall"), texture),
            (entry("maps/q3dm17.bsp", D, TIMESTAMP_EXTRA, b"the map"), map_bytes()),
            (entry("scripts/q3dm17.shader", S), SHADER),
        ], comment=b"a map pack", level=1)
    elif kind == "stored map":
        python_archive(path, [(entry("readme.txt", D), SHADER), (entry("maps/q3dm17.bsp", S), map_bytes())])
    elif kind == "two maps, one already 47":
        python_archive(path, [
            (entry("maps/q3dm17.bsp", D), map_bytes()),
            (entry("textures/wall.tga", D), texture),
            (entry("maps/q3ctf1.bsp", D), map_bytes(b"IBSP/", seed=1)),
        ])
    elif kind == "map names in capitals":
        python_archive(path, [(entry("MAPS/Q3DM17.BSP", D), map_bytes()), (entry("maps/x.Bsp", S), map_bytes())])
    elif kind == "look-alikes":
        python_archive(path, [
            (entry("textures/fake.dat", D), map_bytes()),
            (entry("maps/notes.bsp", D), b"not a map"),
            (entry("maps/short.bsp", S), b"IBSP"),
            (entry("maps/q3dm17.bsp", D), map_bytes()),
        ])
    elif kind == "names to quote":
        python_archive(path, [(entry("maps/q3 port.bsp", D), map_bytes()), (entry("maps/\x1b[31m.bsp", S), map_bytes())])
    elif kind == "folder entries":
        python_archive(path, [
            (entry("maps/", S), b""),
            (entry("maps/q3dm17.bsp", D), map_bytes()),
            (entry("textures/", S), b""),
        ])
    elif kind == "data descriptors":
        with open(path, "wb") as out:
            python_archive(Unseekable(out), [
                (entry("textures/wall.tga", D), texture),
                (entry("maps/q3dm17.bsp", D), map_bytes()),
                (entry("maps/stored.bsp", S), map_bytes(seed=2)),
            ])
    elif kind == "ZIP64 entries with data descriptors":
        with open(path, "wb") as out:
            python_archive(Unseekable(out), [
                (entry("textures/wall.tga", D), texture, "zip64"),
                (entry("maps/q3dm17.bsp", D), map_bytes(), "zip64"),
            ])
    elif kind == "ZIP64 entries":
        python_archive(path, [
            (entry("maps/q3dm17.bsp", D), map_bytes(), "zip64"),
            (entry("textures/wall.tga", D), texture, "zip64"),
            (entry("maps/stored.bsp", S), map_bytes(seed=2), "zip64"),
        ])
    elif kind == "ZIP64 end records":
        with zipfile.ZipFile(path, "w") as archive:
            # Deflated faster than zlib's default, so that the map grows
            # when deflated again and every entry behind it moves.
            archive.writestr(entry("maps/q3dm17.bsp", D), map_bytes(), compresslevel=1)
            for number in range(ENTRY_COUNT):
                archive.writestr(entry(f"textures/{number:05}.txt", S), b"%d" % number)
            archive.comment = b"many entries"
    elif kind == "no maps":
        python_archive(path, [(entry("textures/wall.tga", D), texture), (entry("maps/", S), b"")])
    elif kind == "empty archive":
        python_archive(path, [])
    elif kind == "bzip2 map":
        python_archive(path, [(entry("textures/wall.tga", D), texture),
                              (entry("maps/q3dm17.bsp", zipfile.ZIP_BZIP2), map_bytes())])
    elif kind == "info-zip":
        pack_with_info_zip(path, pack, "-9")
    elif kind == "info-zip stored":
        pack_with_info_zip(path, pack, "-0")
    elif kind == "info-zip fast":
        pack_with_info_zip(path, pack, "-1")
    elif kind == "info-zip streamed":
        pack_info_zip_streamed(path, pack)
    elif kind == "info-zip encrypted":
        pack_with_info_zip(path, pack, "-P", "secret")
    elif kind == "truncated":
        build("deflated map", path)
        with open(path, "r+b") as archive:
            archive.truncate(os.path.getsize(path) - 30)
    elif kind == "map data corrupt":
        build("stored map", path)
        with zipfile.ZipFile(path) as archive:
            at = archive.getinfo("maps/q3dm17.bsp").header_offset + 30 + len("maps/q3dm17.bsp") + 1000
        with open(path, "r+b") as archive:
            archive.seek(at)
            archive.write(b"\xff\xfe")
    elif kind == "not a zip":
        with open(path, "wb") as out:
            out.write(map_bytes())
    else:
        raise SystemExit(f"unknown kind: {kind}")


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2])
