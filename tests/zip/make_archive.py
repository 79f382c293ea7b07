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


def write_files(folder, files):
    """Each of `files` (name to bytes) as a file below `folder`."""
    for name, data in files.items():
        os.makedirs(os.path.join(folder, os.path.dirname(name)), exist_ok=True)
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


def pack_with_info_zip(path, files, *options):
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, files)
        command = ["zip", "-q", "-X", *options, os.path.abspath(path), *files]
        subprocess.run(command, cwd=folder, check=True)


def pack_with_seven_zip(path, files, *options):
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, files)
        command = ["7z", "a", "-tzip", "-bd", "-bso0", *options, os.path.abspath(path), *files]
        subprocess.run(command, cwd=folder, check=True)


def pack_info_zip_streamed(path, files):
    """zip writing to a pipe: data descriptors after every entry."""
    with tempfile.TemporaryDirectory() as folder:
        write_files(folder, files)
        with open(path, "wb") as out:
            zipper = subprocess.Popen(["zip", "-q", "-", *files], cwd=folder, stdout=subprocess.PIPE)
            out.write(zipper.stdout.read())
            if zipper.wait() != 0:
                raise RuntimeError("zip failed")


D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED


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


def local_header(path, name):
    with zipfile.ZipFile(path) as archive:
        return archive.getinfo(name)


def differing_data_descriptor(path):
    info = local_header(path, "maps/q3dm17.bsp")
    with open(path, "rb") as archive:
        archive.seek(info.header_offset + 26)
        name_size, extra_size = struct.unpack("<HH", archive.read(4))
    # The descriptor's CRC-32, behind its signature.
    descriptor = info.header_offset + 30 + name_size + extra_size + info.compress_size
    patch(path, descriptor + 4, struct.pack("<I", info.CRC ^ 1))


def shared_local_header(path):
    """The first entry's central header sent to the map's local header, and
    named as the map, so that only the sharing is wrong."""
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


def data_past_the_directory(path):
    """The last entry's data said to be longer than it is, in both headers."""
    size = local_header(path, "maps/q3dm17.bsp").compress_size + 100
    patch(path, local_header(path, "maps/q3dm17.bsp").header_offset + 18, struct.pack("<II", size, size))
    patch(path, central_header_at(path, b"maps/q3dm17.bsp") + 20, struct.pack("<II", size, size))


def map_offset(path):
    return local_header(path, "maps/q3dm17.bsp").header_offset


# Damage done to a good archive's headers, so that they disagree: the kind
# of archive damaged, and the damage.
DAMAGES = {
    "local name differs": ("stored map", lambda path: patch(
        path, map_offset(path) + 30 + len("maps/q3dm17.b"), b"\xff")),
    # Of an entry that is not a map, which is copied as it is.
    "local method differs": ("stored map", lambda path: patch(
        path, local_header(path, "readme.txt").header_offset + 8, struct.pack("<H", S))),
    "local flags differ": ("stored map", lambda path: patch(path, map_offset(path) + 6, struct.pack("<H", 0x800))),
    "local sizes differ": ("stored map", lambda path: patch(
        path, map_offset(path) + 22, struct.pack("<I", local_header(path, "maps/q3dm17.bsp").file_size - 1))),
    "data descriptor differs": ("data descriptors", differing_data_descriptor),
    "two entries share a local header": ("stored map", shared_local_header),
    "data past the central directory": ("stored map", data_past_the_directory),
}


def damaged(kind):
    base, damage = DAMAGES[kind]

    def build_damaged(path):
        build(base, path)
        damage(path)
    return build_damaged


def streamed(entries):
    """Written to a stream that cannot seek: data descriptors after every entry."""
    def build_streamed(path):
        with open(path, "wb") as out:
            python_archive(Unseekable(out), entries())
    return build_streamed


def with_info_zip(*options):
    return lambda path: pack_with_info_zip(path, info_zip_pack(), *options)


def info_zip_pack():
    return {"textures/wall.tga": texture_bytes(), "maps/q3dm17.bsp": map_bytes(), "scripts/q3dm17.shader": SHADER}


def many_entries(path):
    with zipfile.ZipFile(path, "w") as archive:
        # A small map, deflated faster than zlib's default, so that it is
        # deflated again, grows, and every entry behind it moves.
        archive.writestr(entry("maps/q3dm17.bsp", D), map_bytes(size=SMALL_MAP_SIZE), compresslevel=1)
        for number in range(ENTRY_COUNT):
            archive.writestr(entry(f"textures/{number:05}.txt", S), b"%d" % number)
        archive.comment = b"many entries"


def truncated(path):
    build("deflated map", path)
    with open(path, "r+b") as archive:
        archive.truncate(os.path.getsize(path) - 30)


def map_data_corrupt(path):
    build("stored map", path)
    patch(path, map_offset(path) + 30 + len("maps/q3dm17.bsp") + 1000, b"\xff\xfe")


def map_data_offset(path):
    with open(path, "rb") as archive:
        archive.seek(map_offset(path) + 26)
        name_size, extra_size = struct.unpack("<HH", archive.read(4))
    return map_offset(path) + 30 + name_size + extra_size


def deflated_map_data_corrupt(path):
    """Halfway through the stream, in the part a change inside it copies."""
    build("deflated map", path)
    patch(path, map_data_offset(path) + local_header(path, "maps/q3dm17.bsp").compress_size // 2, b"\xff\xfe")


def deflated_map_head_corrupt(path):
    """The first block of q3dm17's stream of a reserved type, so that not even
    the map's header inflates; a sound map behind it."""
    python_archive(path, [(entry("maps/q3dm17.bsp", D), map_bytes()), (entry("maps/other.bsp", D), map_bytes())])
    patch(path, map_data_offset(path), b"\xff")


def maps_damaged_beside_a_sound_one(path):
    """q3dm17 deflated and damaged halfway through its stream, q3dm1 stored
    and damaged in its data, each caught only as it is read whole; a sound
    map between them."""
    python_archive(path, [(entry("maps/q3dm17.bsp", D), map_bytes()), (entry("maps/other.bsp", D), map_bytes()),
                          (entry("maps/q3dm1.bsp", S), map_bytes(seed=1))])
    patch(path, map_data_offset(path) + local_header(path, "maps/q3dm17.bsp").compress_size // 2, b"\xff\xfe")
    stored = local_header(path, "maps/q3dm1.bsp")
    patch(path, stored.header_offset + 30 + len("maps/q3dm1.bsp") + 1000, b"\xff\xfe")


def encrypted_map_beside_a_sound_one(path):
    """Info-ZIP run twice on one pack: q3dm17 encrypted, other.bsp not."""
    pack_with_info_zip(path, {"maps/q3dm17.bsp": map_bytes()}, "-P", "secret")
    pack_with_info_zip(path, {"maps/other.bsp": map_bytes()})


def prepend(path, data):
    with open(path, "rb") as archive:
        pack = archive.read()
    with open(path, "wb") as archive:
        archive.write(data + pack)


def two_archives_joined(path):
    """Two copies of a pack end to end, as `cat a.pk3 a.pk3` makes."""
    build("deflated map", path)
    with open(path, "rb") as archive:
        pack = archive.read()
    with open(path, "wb") as archive:
        archive.write(pack + pack)


def symbolic_link_named_as_a_map(path):
    link = entry("maps/l.bsp", S)
    link.create_system = 3
    link.external_attr = 0o120777 << 16
    python_archive(path, [(link, b"IBSP.target"), (entry("maps/q3dm17.bsp", D), map_bytes())])


def not_a_zip(path):
    with open(path, "wb") as out:
        out.write(map_bytes())


# Each kind of archive and how it is built; the data is made when it is
# built, at the sizes of that moment.
BUILDERS = {
    "deflated map": lambda path: python_archive(path, [
        (entry("textures/wall.tga", D, TIMESTAMP_EXTRA, b"the wall"), texture_bytes()),
        (entry("maps/q3dm17.bsp", D, TIMESTAMP_EXTRA, b"the map"), map_bytes()),
        (entry("scripts/q3dm17.shader", S), SHADER),
    ], comment=b"a map pack", level=1),
    "stored map": lambda path: python_archive(path, [
        (entry("readme.txt", D), SHADER), (entry("maps/q3dm17.bsp", S), map_bytes())]),
    # A map too small for its stream to be changed inside, deflated again
    # whole: its pack cannot be patched in place and is written anew, beside
    # a picture that makes it as large as the other packs.
    "rewritten map": lambda path: python_archive(path, [
        (entry("textures/noise.tga", S), random.Random(7).randbytes(MAP_SIZE)),
        (entry("maps/q3dm17.bsp", D), map_bytes(size=SMALL_MAP_SIZE))]),
    "two maps, one already 47": lambda path: python_archive(path, [
        (entry("maps/q3dm17.bsp", D), map_bytes()),
        (entry("textures/wall.tga", D), texture_bytes()),
        (entry("maps/q3ctf1.bsp", D), map_bytes(b"IBSP/", seed=1)),
    ]),
    "map names in capitals": lambda path: python_archive(path, [
        (entry("MAPS/Q3DM17.BSP", D), map_bytes()), (entry("maps/x.Bsp", S), map_bytes())]),
    "look-alikes": lambda path: python_archive(path, [
        (entry("textures/fake.dat", D), map_bytes()),
        (entry("maps/notes.bsp", D), b"not a map"),
        (entry("maps/short.bsp", S), b"IBSP"),
        (entry("maps/q3dm17.bsp", D), map_bytes()),
    ]),
    "names to quote": lambda path: python_archive(path, [
        (entry("maps/q3 port.bsp", D), map_bytes()), (entry("maps/\x1b[31m.bsp", S), map_bytes())]),
    "folder entries": lambda path: python_archive(path, [
        (entry("maps/", S), b""),
        (entry("maps/q3dm17.bsp", D), map_bytes()),
        (entry("textures/", S), b""),
    ]),
    "data descriptors": streamed(lambda: [
        (entry("textures/wall.tga", D), texture_bytes()),
        (entry("maps/q3dm17.bsp", D), map_bytes()),
        (entry("maps/stored.bsp", S), map_bytes(seed=2)),
    ]),
    "ZIP64 entries with data descriptors": streamed(lambda: [
        (entry("textures/wall.tga", D), texture_bytes(), "zip64"),
        (entry("maps/q3dm17.bsp", D), map_bytes(), "zip64"),
    ]),
    "ZIP64 entries": lambda path: python_archive(path, [
        (entry("maps/q3dm17.bsp", D), map_bytes(), "zip64"),
        (entry("textures/wall.tga", D), texture_bytes(), "zip64"),
        (entry("maps/stored.bsp", S), map_bytes(seed=2), "zip64"),
    ]),
    "ZIP64 end records": many_entries,
    "small deflated map": lambda path: python_archive(path, [
        (entry("maps/q3dm17.bsp", D), map_bytes(size=SMALL_MAP_SIZE)),
        (entry("textures/wall.tga", D), texture_bytes())], level=1),
    "no maps": lambda path: python_archive(path, [(entry("textures/wall.tga", D), texture_bytes()),
                                                  (entry("maps/", S), b"")]),
    "empty archive": lambda path: python_archive(path, []),
    "bzip2 map": lambda path: python_archive(path, [(entry("textures/wall.tga", D), texture_bytes()),
                                                    (entry("maps/q3dm17.bsp", zipfile.ZIP_BZIP2), map_bytes())]),
    "info-zip": with_info_zip("-9"),
    "info-zip stored": with_info_zip("-0"),
    "info-zip fast": with_info_zip("-1"),
    "info-zip streamed": lambda path: pack_info_zip_streamed(path, info_zip_pack()),
    "7-zip": lambda path: pack_with_seven_zip(path, info_zip_pack()),
    "7-zip best": lambda path: pack_with_seven_zip(path, info_zip_pack(), "-mx=9"),
    "info-zip encrypted": with_info_zip("-P", "secret"),
    "truncated": truncated,
    "map data corrupt": map_data_corrupt,
    "deflated map data corrupt": deflated_map_data_corrupt,
    "deflated map head corrupt beside a sound one": deflated_map_head_corrupt,
    "maps damaged beside a sound one": maps_damaged_beside_a_sound_one,
    "encrypted map beside a sound one": encrypted_map_beside_a_sound_one,
    # The end record of the last part of an archive split over two files.
    "split over disks": lambda path: build("stored map", path) or patch(
        path, os.path.getsize(path) - 22 + 4, struct.pack("<HH", 1, 1)),
    # A self-extracting program in front, its offsets left as the pack's own.
    "1,000 bytes in front": lambda path: build("deflated map", path) or prepend(path, b"MZ" + bytes(998)),
    "zero bytes after the end record": lambda path: build("deflated map", path) or patch(
        path, os.path.getsize(path), bytes(64)),
    "two archives joined": two_archives_joined,
    **{kind: damaged(kind) for kind in DAMAGES},
    "symbolic link named as a map": symbolic_link_named_as_a_map,
    # As real compilers leave some maps: a newline past the last lump.
    "map with a newline past its last lump": lambda path: python_archive(
        path, [(entry("maps/q3dm17.bsp", D), map_bytes() + b"\n")]),
    "bzip2 map beside a deflated one": lambda path: python_archive(path, [
        (entry("maps/q3dm17.bsp", D), map_bytes()), (entry("maps/other.bsp", zipfile.ZIP_BZIP2), map_bytes())]),
    "not a zip": not_a_zip,
}


def build(kind, path):
    if kind not in BUILDERS:
        raise SystemExit(f"unknown kind: {kind}")
    BUILDERS[kind](path)


if __name__ == "__main__":
    build(sys.argv[1], sys.argv[2])
