#!/usr/bin/python3
"""Builds the benchmark's map packs with Python's zipfile: one 40 MiB
version-46 map and 160 MiB of other entries, as a pk3 holds them (images
stored or barely deflatable, scripts and shaders well deflatable); with a
count, that many small stored version-46 maps; or, with --pad, a copy of
a real pack grown past 2 GiB by one stored entry behind its maps.

    make_bench_pk3.py ARCHIVE [MAPS]
    make_bench_pk3.py --pad PACK ARCHIVE
"""

import random
import shutil
import struct
import sys
import zipfile

MIB = 1024 * 1024


def map_content(rng):
    """Lumps of noise and of repeated structures, about 2:1 deflatable."""
    body = bytearray(b"IBSP.\x00\x00\x00")
    while len(body) < 40 * MIB:
        body += rng.randbytes(2048) + bytes(range(256)) * 8
    return bytes(body[:40 * MIB])


def small_map(number):
    """A map of 1 KiB whose last lump ends where it does."""
    size, directory_end = 1024, 8 + 17 * 8
    lumps = b"".join(struct.pack("<ii", directory_end, 0) for _ in range(16))
    lumps += struct.pack("<ii", directory_end, size - directory_end)
    body = b"IBSP.\x00\x00\x00" + lumps + b"%d" % number
    return body + bytes(size - len(body))


def many_maps(path, count):
    with zipfile.ZipFile(path, "w") as archive:
        for number in range(count):
            archive.writestr(zipfile.ZipInfo(f"maps/m{number:05}.bsp", (2003, 7, 14, 12, 0, 0)), small_map(number),
                             zipfile.ZIP_STORED)


def padded(pack, path):
    """The pack with 2 GiB of stored data appended, which makes it ZIP64."""
    shutil.copyfile(pack, path)
    piece = random.Random(47).randbytes(MIB)
    with zipfile.ZipFile(path, "a") as archive:
        info = zipfile.ZipInfo("textures/padding.dat", (2003, 7, 14, 12, 0, 0))
        with archive.open(info, "w", force_zip64=True) as entry:
            for _ in range(2048):
                entry.write(piece)


def main(path):
    rng = random.Random(46)
    with zipfile.ZipFile(path, "w") as archive:
        archive.writestr(zipfile.ZipInfo("maps/bench.bsp", (2003, 7, 14, 12, 0, 0)), map_content(rng),
                         zipfile.ZIP_DEFLATED)
        for number in range(76):
            image = rng.randbytes(2 * MIB)
            method = zipfile.ZIP_STORED if number % 2 else zipfile.ZIP_DEFLATED
            archive.writestr(zipfile.ZipInfo(f"textures/bench/{number:02}.jpg", (2003, 7, 14, 12, 0, 0)), image,
                             method)
        script = b"textures/bench/wall\n{\n\tsurfaceparm nomarks\n\tmap $lightmap\n}\n" * (8 * MIB // 60)
        archive.writestr(zipfile.ZipInfo("scripts/bench.shader", (2003, 7, 14, 12, 0, 0)), script[:8 * MIB],
                         zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    if sys.argv[1] == "--pad":
        padded(sys.argv[2], sys.argv[3])
    elif len(sys.argv) > 2:
        many_maps(sys.argv[1], int(sys.argv[2]))
    else:
        main(sys.argv[1])
