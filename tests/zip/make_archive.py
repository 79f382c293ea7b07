#!/usr/bin/python3
"""Builds the test archives with Python's zipfile, Info-ZIP's zip or 7-Zip.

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


# Smaller than a deflate window past the version byte: no stream of it can
# be changed in place, and it is deflated again.
SMALL_MAP_SIZE = 20_000


def map_bytes(signature=b"IBSP.", seed=46, size=None):
    """A map of `size` bytes (MAP_SIZE unless told): a version 46 (or 47)
    header with 17 lumps, then lumps of noise and repeated structures."""
    size = size or MAP_SIZE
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


def pack_with_seven_zip(path, files, *options):
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(folder, name), "wb") as out:
                out.write(data)
        command = ["7z", "a", "-tzip", "-bd", "-bso0", *options, os.path.abspath(path), *files]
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


# Damage done to a good archive's headers, so that they disagree.
DAMAGES = ["local name differs", "local method differs", "local flags differ", "local sizes differ",
           "data descriptor differs", "two entries share a local header", "data past the central directory"]


def patch(path, at, data):
    with open(path, "r+b") as archive:
        archive.seek(at)
        archive.write(data)


def central_header_at(path, name):
    """Where the central directory header of the named entry begins."""
    with open(path, "rb") as archive:
        data = archive.read()
    at = data.index(b"PK\x01\x02" + data[data.index(b"PK\x01\x02") + 4:][:0])
    while True:
        if data[at + 46:at + 46 + len(name)] == name:
            return at
        at = data.index(b"PK\x01\x02", at + 4)


def damage(kind, path):
    with zipfile.ZipFile(path) as archive:
        infos = {info.filename: info for info in archive.infolist()}
    local = infos["maps/q3dm17.bsp"].header_offset
    if kind == "local name differs":
        patch(path, local + 30 + len("maps/q3dm17.b"), b"\xff")
    elif kind == "local method differs":
        # Of an entry that is not a map, which is copied as it is.
        patch(path, infos["readme.txt"].header_offset + 8, struct.pack("<H", S))
    elif kind == "local flags differ":
        patch(path, local + 6, struct.pack("<H", 0x800))
    elif kind == "local sizes differ":
        patch(path, local + 22, struct.pack("<I", infos["maps/q3dm17.bsp"].file_size - 1))
    elif kind == "data descriptor differs":
        info = infos["maps/q3dm17.bsp"]
        with open(path, "rb") as archive:
            archive.seek(local + 26)
            name_size, extra_size = struct.unpack("<HH", archive.read(4))
        # The descriptor's CRC-32, behind its signature.
        patch(path, local + 30 + name_size + extra_size + info.compress_size + 4, struct.pack("<I", info.CRC ^ 1))
    elif kind == "two entries share a local header":
        # The first entry's central header sent to the map's local header,
        # and named as the map, so that only the sharing is wrong.
        first = central_header_at(path, b"readme.txt")
        with open(path, "rb") as archive:
            archive.seek(central_header_at(path, b"maps/q3dm17.bsp"))
            map_header = archive.read(46 + len("maps/q3dm17.bsp"))
        with open(path, "rb") as archive:
            data = archive.read()
        end = data.rindex(b"PK\x05\x06")
        directory_size, directory_offset = struct.unpack("<II", data[end + 12:end + 20])
        directory = data[directory_offset:directory_offset + directory_size]
        first_size = 46 + sum(struct.unpack("<HHH", data[first + 28:first + 34]))
        directory = map_header + directory[first - directory_offset + first_size:]
        record = bytearray(data[end:])
        record[12:16] = struct.pack("<I", len(directory))
        with open(path, "wb") as archive:
            archive.write(data[:directory_offset] + directory + bytes(record))
    elif kind == "data past the central directory":
        # The last entry's data said to be longer than it is, in both headers.
        size = infos["maps/q3dm17.bsp"].compress_size + 100
        patch(path, local + 18, struct.pack("<II", size, size))
        at = central_header_at(path, b"maps/q3dm17.bsp")
        patch(path, at + 20, struct.pack("<II", size, size))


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
            # A small map, deflated faster than zlib's default, so that it
            # is deflated again, grows, and every entry behind it moves.
            archive.writestr(entry("maps/q3dm17.bsp", D), map_bytes(size=SMALL_MAP_SIZE), compresslevel=1)
            for number in range(ENTRY_COUNT):
                archive.writestr(entry(f"textures/{number:05}.txt", S), b"%d" % number)
            archive.comment = b"many entries"
    elif kind == "small deflated map":
        python_archive(path, [(entry("maps/q3dm17.bsp", D), map_bytes(size=SMALL_MAP_SIZE)),
                              (entry("textures/wall.tga", D), texture)], level=1)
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
    elif kind == "7-zip":
        pack_with_seven_zip(path, pack)
    elif kind == "7-zip best":
        pack_with_seven_zip(path, pack, "-mx=9")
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
    elif kind == "deflated map data corrupt":
        # Halfway through the stream, in the part a change inside it copies.
        build("deflated map", path)
        with zipfile.ZipFile(path) as archive:
            info = archive.getinfo("maps/q3dm17.bsp")
        with open(path, "r+b") as archive:
            archive.seek(info.header_offset + 26)
            name_size, extra_size = struct.unpack("<HH", archive.read(4))
            archive.seek(info.header_offset + 30 + name_size + extra_size + info.compress_size // 2)
            archive.write(b"\xff\xfe")
    elif kind in DAMAGES:
        build("stored map" if "descriptor" not in kind else "data descriptors", path)
        damage(kind, path)
    elif kind == "symbolic link named as a map":
        link = entry("maps/l.bsp", S)
        link.create_system = 3
        link.external_attr = 0o120777 << 16
        python_archive(path, [(link, b"IBSP.target"), (entry("maps/q3dm17.bsp", D), map_bytes())])
    elif kind == "map inflating past its lump directory":
        # A small pack whose map is followed by 64 MiB of zeros.
        bomb = entry("maps/q3dm17.bsp", D)
        python_archive(path, [(bomb, map_bytes() + bytes(64 << 20))], level=9)
    elif kind == "bzip2 map beside a deflated one":
        python_archive(path, [(entry("maps/q3dm17.bsp", D), map_bytes()),
                              (entry("maps/other.bsp", zipfile.ZIP_BZIP2), map_bytes())])
    elif kind == "not a zip":
        with open(path, "wb") as out:
            out.write(map_bytes())
    else:
        raise SystemExit(f"unknown kind: {kind}")


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2])
