#!/usr/bin/python3
"""Writes the raw deflate stream of every map entry of a pack, as the pack
holds it, into a folder: NAME.deflate for the entry maps/NAME.bsp.

    map_streams.py PACK FOLDER
"""

import os
import struct
import sys
import zipfile


def main(pack, folder):
    os.makedirs(folder, exist_ok=True)
    with zipfile.ZipFile(pack) as archive, open(pack, "rb") as raw:
        for info in archive.infolist():
            if not info.filename.lower().endswith(".bsp") or info.compress_type != zipfile.ZIP_DEFLATED:
                continue
            raw.seek(info.header_offset)
            header = raw.read(30)
            name_size, extra_size = struct.unpack("<HH", header[26:30])
            raw.seek(info.header_offset + 30 + name_size + extra_size)
            name = os.path.splitext(os.path.basename(info.filename))[0]
            with open(os.path.join(folder, name + ".deflate"), "wb") as out:
                out.write(raw.read(info.compress_size))


if __name__ == "__main__":
    main(*sys.argv[1:])
