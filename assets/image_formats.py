"""Writers for the picture formats the assets come in: PNG (RGBA), ICO and
CUR (bitmaps with a transparency mask, several sizes in one file) and GIF
(one still frame). Standard library only."""

import struct
import zlib


def png(width, height, rgba_rows):
    """rgba_rows: `height` rows of `width` (r, g, b, a) tuples."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rgba_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def _dib(width, height, bits, palette, index_rows, transparent_rows):
    """A bitmap as icons and cursors hold it: header, palette, colour bits
    and the AND mask (1 = transparent), both bottom-up, doubled height."""
    def packed_rows(rows, bits_per_pixel):
        out = b""
        for row in reversed(rows):
            value, count, line = 0, 0, bytearray()
            for item in row:
                value = (value << bits_per_pixel) | item
                count += bits_per_pixel
                if count == 8:
                    line.append(value)
                    value, count = 0, 0
            line.extend(b"\0" * (-len(line) % 4))
            out += bytes(line)
        return out

    colours = packed_rows(index_rows, bits)
    mask = packed_rows([[1 if t else 0 for t in row] for row in transparent_rows], 1)
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, bits, 0,
                         len(colours) + len(mask), 0, 0, len(palette), 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + table + colours + mask


def _icon_file(kind, width, height, colour_count, field_a, field_b, image):
    directory = struct.pack("<HHH", 0, kind, 1)
    entry = struct.pack("<BBBBHHII", width % 256, height % 256, colour_count % 256, 0,
                        field_a, field_b, len(image), 6 + 16)
    return directory + entry + image


def ico(width, height, palette, index_rows, transparent_rows):
    """An icon with a 256-entry palette and a transparency mask."""
    assert len(palette) == 256
    image = _dib(width, height, 8, palette, index_rows, transparent_rows)
    return _icon_file(1, width, height, 0, 1, 8, image)


def ico_palette_image(width, height, palette, index_rows, transparent_rows):
    """One image of an icon group: 256 colours with a transparency mask."""
    assert len(palette) == 256
    return (width, height, 0, 8, _dib(width, height, 8, palette, index_rows, transparent_rows))


def ico_rgba_image(size, rgba_rows):
    """One image of an icon group in full colour with alpha: as PNG at 256
    pixels, as Windows wants it there, else as a 32-bit bitmap."""
    if size == 256:
        return (size, size, 0, 32, png(size, size, rgba_rows))
    colours = b"".join(bytes((b, g, r, a)) for row in reversed(rgba_rows) for (r, g, b, a) in row)
    mask_rows = [[a == 0 for (_, _, _, a) in row] for row in rgba_rows]
    mask = b""
    for row in reversed(mask_rows):
        line = bytearray((len(row) + 7) // 8)
        for x, clear in enumerate(row):
            if clear:
                line[x // 8] |= 0x80 >> (x % 8)
        line.extend(b"\0" * (-len(line) % 4))
        mask += bytes(line)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(colours) + len(mask), 0, 0, 0, 0)
    return (size, size, 0, 32, header + colours + mask)


def ico_group(images):
    """An icon file holding several images, each as made above."""
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for width, height, colour_count, bits, image in images:
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, colour_count, 0, 1, bits, len(image),
                               offset + len(data))
        data += image
    return directory + entries + data


def cur_group(images):
    """A black-and-white cursor file holding several sizes: each image
    (size, hot_x, hot_y, white_rows, transparent_rows)."""
    palette = [(0, 0, 0), (255, 255, 255)]
    directory = struct.pack("<HHH", 0, 2, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, hot_x, hot_y, white_rows, transparent_rows in images:
        index_rows = [[1 if white else 0 for white in row] for row in white_rows]
        image = _dib(size, size, 1, palette, index_rows, transparent_rows)
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 2, 0, hot_x, hot_y, len(image),
                               offset + len(data))
        data += image
    return directory + entries + data


def _lzw(indices, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bit_buffer, bit_count = bytearray(), 0, 0
    code_size = min_code_size + 1

    def emit(code):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += code_size
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    current = ()
    for index in indices:
        extended = current + (index,)
        if extended in table:
            current = extended
            continue
        emit(table[current])
        if next_code < 4096:
            table[extended] = next_code
            next_code += 1
            if next_code > (1 << code_size) and code_size < 12:
                code_size += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code, code_size = end + 1, min_code_size + 1
        current = (index,)
    if current:
        emit(table[current])
    emit(end)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def gif(width, height, palette, index_rows):
    """One still frame with a global palette of up to 256 colours."""
    size_bits = max(1, (len(palette) - 1).bit_length())
    table = list(palette) + [(0, 0, 0)] * ((1 << size_bits) - len(palette))
    min_code_size = max(2, size_bits)
    data = _lzw([i for row in index_rows for i in row], min_code_size)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255))
    return (b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | 0x70 | (size_bits - 1), 0, 0)
            + b"".join(bytes(c) for c in table)
            + b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0)
            + bytes([min_code_size]) + blocks + b"\0" + b"\x3b")
