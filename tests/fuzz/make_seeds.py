#!/usr/bin/python3
"""Writes the fuzzing seeds: small archives of every kind the tests build,
the records cut out of them, map headers, and inputs of the splice's
target, into corpus/.

    make_seeds.py
"""

import os
import struct
import sys
import struct
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "zip"))
import make_archive  # noqa: E402

KINDS = [
    "deflated map", "stored map", "two maps, one already 47", "map names in capitals", "look-alikes",
    "folder entries", "data descriptors", "ZIP64 entries with data descriptors", "ZIP64 entries",
    "ZIP64 end records", "no maps", "empty archive", "bzip2 map", "info-zip", "info-zip stored",
    "info-zip streamed", "info-zip encrypted", "truncated", "map data corrupt",
]


def seed_name(kind):
    return kind.replace(" ", "-").replace(",", "").lower()


def records(data):
    """The end records, and each central and local header with what follows."""
    cut = {}
    end = data.rfind(b"PK\x05\x06")
    if end >= 0:
        cut["end"] = data[max(0, end - 76):]
    for name, signature in (("central", b"PK\x01\x02"), ("local", b"PK\x03\x04"), ("zip64-end", b"PK\x06\x06"),
                            ("descriptor", b"PK\x07\x08")):
        at = data.find(signature)
        if at >= 0:
            cut[name] = data[at:at + 200]
    return cut


def layout(signature, data_start, lumps=17, lump_size=16, behind=b"", last=None):
    """A map whose lumps lie end to end from data_start, with `behind`
    written behind the 17-entry directory and `last` (offset, length) as an
    18th entry."""
    body = bytearray(signature + b"\x00\x00\x00")
    for number in range(lumps):
        body += struct.pack("<ii", data_start + number * lump_size, lump_size)
    body += bytes(data_start - len(body))
    body[144:144 + len(behind)] = behind
    if last is not None:
        body[144:152] = struct.pack("<ii", *last)
    return bytes(body) + b"\x07" * (lumps * lump_size)


def layouts():
    """The directory layouts that tell 17 lumps from 18, or cannot."""
    boast = b"I LOVE MY Q3MAP2 2.5.17 on Wed Oct 22 11:05:21 2008\n)\x00"
    end = 220 + 17 * 16
    late_boast = bytearray(layout(b"IBSP/", 220, last=(end, 0)))
    late_boast[152:152 + len(boast)] = boast
    return {
        "compiler-text-46": layout(b"IBSP.", 200, behind=boast),
        "compiler-text-47": layout(b"IBSP/", 200, behind=boast),
        "empty-18th-lump-47": bytes(late_boast),
        "quake-live": layout(b"IBSP/", 152, lumps=18, lump_size=128),
        "padded-to-160-47": layout(b"IBSP/", 160),
        "every-lump-empty-47": b"IBSP/\x00\x00\x00" + struct.pack("<ii", 144, 0) * 17 + bytes(16),
        "unknown-version-behind-old-signature": b"IBSP.xyz" + bytes(40),
        "six-bytes": b"IBSP.x",
    }


# Inputs of splice_fuzz (see its comment): zlib settings and content...
SPLICE_SETTINGS = {
    "level-9": (9, zlib.Z_DEFAULT_STRATEGY, 8, 15, 0),
    "level-1": (1, zlib.Z_DEFAULT_STRATEGY, 8, 15, 0),
    "stored": (0, zlib.Z_DEFAULT_STRATEGY, 8, 15, 0xff),
    "filtered-noisy": (6, zlib.Z_FILTERED, 9, 15, 0x0f),
    "huffman-only": (9, zlib.Z_HUFFMAN_ONLY, 8, 15, 0x03),
    "rle": (6, zlib.Z_RLE, 8, 12, 0x01),
    "fixed-small-window": (9, zlib.Z_FIXED, 1, 9, 0x07),
}
SPLICE_PATTERN = b"IBSP." + b"".join(b"lump %d face %d brush plane " % (i, i * 7) for i in range(40))


def splice_seeds(folder):
    for name, (level, strategy, memory, window, noise) in SPLICE_SETTINGS.items():
        ends = (20_000, 40_000)
        seed = struct.pack(">BBBBBHBBB", 0, level, strategy, memory - 1, window - 9, 30_000, 4, ord("/"), len(ends))
        seed += b"".join(end.to_bytes(3, "big") for end in ends) + bytes([noise]) + SPLICE_PATTERN
        with open(os.path.join(folder, "zlib-" + name), "wb") as out:
            out.write(seed)
    # ...and a raw stream of blocks ended past the window, and one cut short.
    content = (SPLICE_PATTERN * 60)[:100_000]
    deflater = zlib.compressobj(9, zlib.DEFLATED, -15)
    stream = deflater.compress(content[:50_000]) + deflater.flush(zlib.Z_BLOCK)
    stream += deflater.compress(content[50_000:]) + deflater.flush()
    for name, raw in (("raw-stream", stream), ("raw-stream-cut", stream[:len(stream) // 2])):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(bytes([1]) + len(content).to_bytes(3, "big") + bytes([4, ord("/")]) + raw)


def main():
    make_archive.MAP_SIZE = 600
    make_archive.TEXTURE_SIZE = 300
    archives = os.path.join(HERE, "corpus", "zip_archive")
    pieces = os.path.join(HERE, "corpus", "zip_records")
    headers = os.path.join(HERE, "corpus", "map_header")
    os.makedirs(archives, exist_ok=True)
    os.makedirs(pieces, exist_ok=True)
    os.makedirs(headers, exist_ok=True)
    splice = os.path.join(HERE, "corpus", "splice")
    os.makedirs(splice, exist_ok=True)
    splice_seeds(splice)
    for name, head in (("version-46", make_archive.map_bytes()), ("version-47", make_archive.map_bytes(b"IBSP/")),
                       ("quake2", b"IBSP&" + make_archive.map_bytes()[5:]), ("raven", b"RBSP\x01" + make_archive.map_bytes()[5:]),
                       ("cut-in-directory", make_archive.map_bytes()[:50]), ("signature-only", b"IBSP.")):
        with open(os.path.join(headers, name), "wb") as out:
            out.write(head[:300])
    for name, head in layouts().items():
        with open(os.path.join(headers, name), "wb") as out:
            out.write(head)
    with tempfile.TemporaryDirectory() as folder:
        for kind in KINDS:
            path = os.path.join(folder, "seed.zip")
            make_archive.build(kind, path)
            with open(path, "rb") as built:
                data = built.read()
            for name, piece in records(data).items():
                with open(os.path.join(pieces, f"{seed_name(kind)}-{name}"), "wb") as out:
                    out.write(piece)
            if len(data) < 100_000:
                with open(os.path.join(archives, seed_name(kind) + ".zip"), "wb") as out:
                    out.write(data)


if __name__ == "__main__":
    main()
