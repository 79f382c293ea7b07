#!/usr/bin/env python3
"""Draws Zarnik's pictures and writes them beside this script:

  zarnik.ico       program icon: the 32 x 32 picture in 256 colours with a
                   transparency mask, and the design at 16, 20, 24, 40,
                   48, 64 and 256 in full colour, for Windows to choose from
  zarnik-N.png     the icon at N = 16, 24, 32, 48, 64, 128 and 256, for
                   desktops; 32 the same pixels as in zarnik.ico
  banner.gif       the maker's banner, 88 x 31
  banner@S.gif     the banner drawn for displays at S = 1.25x, 1.5x and 2x
  link.cur         the link pointer: a hand pointing to the upper left,
                   black and white, hot spot at the fingertip (1, 2); at
                   32 x 32 and drawn again at 40, 48 and 64

Run it again after changing a design: python3 assets/make_assets.py
With --output FOLDER it writes them there instead of beside this script.
With --preview FOLDER it also writes each picture enlarged as PNG there."""

import math
import os
import sys

import image_formats

HERE = os.path.dirname(os.path.abspath(__file__))

# ---------------------------------------------------------------- drawing --


def coverage(inside, x, y, samples=8):
    """The share of pixel (x, y) that `inside(px, py)` says is covered."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            if inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples):
                hits += 1
    return hits / (samples * samples)


def in_polygon(points, px, py):
    result = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > py) != (y2 > py) and px < x1 + (py - y1) * (x2 - x1) / (y2 - y1):
            result = not result
    return result


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = 0.0 if dx == dy == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def near_polylines(lines, width, px, py):
    return any(segment_distance(px, py, *a, *b) <= width / 2
               for line in lines for a, b in zip(line, line[1:]))


def mix(colour_a, colour_b, share):
    return tuple(round(a + (b - a) * share) for a, b in zip(colour_a, colour_b))


# ------------------------------------------------------------- the icon --
#
# A red hexagon with an upward arrow cut out of it (the upgrade), above the
# word ZARNIK in red capitals. Coordinates are in the 32-pixel grid; the
# large picture scales them.

RED_LIGHT = (236, 40, 32)
RED_DARK = (150, 0, 8)

HEXAGON = [(16 + 11 * math.cos(math.radians(a)), 11 + 11 * math.sin(math.radians(a)))
           for a in (-90, -30, 30, 90, 150, 210)]
ARROW = [(16, 3.5), (22.5, 10), (18.5, 10), (18.5, 17.5), (13.5, 17.5), (13.5, 10), (9.5, 10)]

# Capitals drawn pixel by pixel for the 32-pixel icon...
SMALL_CAPITALS = {
    "Z": ["####", "...#", "..#.", ".#..", "#...", "####"],
    "A": [".##.", "#..#", "#..#", "####", "#..#", "#..#"],
    "R": ["###.", "#..#", "###.", "#.#.", "#..#", "#..#"],
    "N": ["#..#", "##.#", "##.#", "#.##", "#.##", "#..#"],
    "I": ["###", ".#.", ".#.", ".#.", ".#.", "###"],
    "K": ["#..#", "#.#.", "##..", "##..", "#.#.", "#..#"],
}
# ...and as strokes through the same grid for the large one.
STROKE_CAPITALS = {
    "Z": [[(0, 0), (3, 0), (0, 5), (3, 5)]],
    "A": [[(0, 5), (0, 1), (1, 0), (2, 0), (3, 1), (3, 5)], [(0, 3), (3, 3)]],
    "R": [[(0, 5), (0, 0), (2.2, 0), (3, 0.7), (3, 1.8), (2.2, 2.5), (0, 2.5)], [(1.6, 2.5), (3, 5)]],
    "N": [[(0, 5), (0, 0), (3, 5), (3, 0)]],
    "I": [[(0, 0), (2, 0)], [(1, 0), (1, 5)], [(0, 5), (2, 5)]],
    "K": [[(0, 0), (0, 5)], [(3, 0), (0, 3.2)], [(1.1, 2.3), (3, 5)]],
}
WORD, WORD_TOP, WORD_LEFT = "ZARNIK", 25, 2


def icon_inside_emblem(px, py):
    return in_polygon(HEXAGON, px, py) and not in_polygon(ARROW, px, py)


def emblem_colour(py):
    return mix(RED_LIGHT, RED_DARK, max(0.0, min(1.0, py / 22)))


def icon_32():
    """Palette indices and transparency of the 32 x 32 icon."""
    palette = [(0, 0, 0)] + [mix(RED_LIGHT, RED_DARK, i / 254) for i in range(255)]

    def index_of(colour):
        return min(range(1, 256), key=lambda i: sum((a - b) ** 2 for a, b in zip(palette[i], colour)))

    word_pixels = set()
    left = WORD_LEFT
    for letter in WORD:
        rows = SMALL_CAPITALS[letter]
        for y, row in enumerate(rows):
            for x, cell in enumerate(row):
                if cell == "#":
                    word_pixels.add((left + x, WORD_TOP + y))
        left += len(rows[0]) + 1

    indices, transparent = [], []
    for y in range(32):
        index_row, mask_row = [], []
        for x in range(32):
            if (x, y) in word_pixels:
                index_row.append(index_of(RED_LIGHT if y < WORD_TOP + 3 else mix(RED_LIGHT, RED_DARK, 0.5)))
                mask_row.append(False)
            elif coverage(icon_inside_emblem, x, y) >= 0.5:
                index_row.append(index_of(emblem_colour(y + 0.5)))
                mask_row.append(False)
            else:
                index_row.append(0)
                mask_row.append(True)
        indices.append(index_row)
        transparent.append(mask_row)
    return palette, indices, transparent


def icon_emblem(size):
    """The emblem alone, filling the picture: below 32 pixels the word
    cannot be read, so small icons leave it out."""
    # The hexagon spans 0..22 across the 32 grid's y and 16 +- 9.6 across x.
    scale = size / 23
    left = 16 - size / scale / 2
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = coverage(lambda px, py: icon_inside_emblem(left + px / scale, py / scale), x, y, 4)
            row.append(emblem_colour((y + 0.5) / scale) + (round(inside * 255),))
        rows.append(row)
    return rows


def icon_large(size=256):
    scale = size / 32
    strokes = []
    left = WORD_LEFT + 0.5
    for letter in WORD:
        width = len(SMALL_CAPITALS[letter][0])
        strokes += [[(left + x, WORD_TOP + 0.5 + y) for x, y in line] for line in STROKE_CAPITALS[letter]]
        left += width + 1

    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            emblem = coverage(lambda px, py: icon_inside_emblem(px / scale, py / scale), x, y, 4)
            word = coverage(lambda px, py: near_polylines(strokes, 1.15, px / scale, py / scale), x, y, 4)
            alpha = max(emblem, word)
            colour = emblem_colour((y + 0.5) / scale) if emblem >= word else mix(RED_LIGHT, RED_DARK, 0.25)
            row.append(colour + (round(alpha * 255),))
        rows.append(row)
    return rows


# ------------------------------------------------------------ the banner --
#
# The maker's 88 x 31 button: its name in white on the main window's slate,
# a red rule, and what it makes in small grey capitals, in a raised frame.

BANNER_FONT = {  # 5 x 7, two-pixel stems
    "V": ["##.##", "##.##", "##.##", "##.##", ".###.", ".###.", "..#.."],
    "A": [".###.", "##.##", "##.##", "#####", "##.##", "##.##", "##.##"],
    "N": ["##..#", "###.#", "#####", "#####", "##.##", "##.##", "##.##"],
    "T": ["#####", "#####", ".##..", ".##..", ".##..", ".##..", ".##.."],
    "R": ["####.", "##.##", "##.##", "####.", "##.#.", "##.##", "##.##"],
    "E": ["#####", "##...", "##...", "####.", "##...", "##...", "#####"],
    "L": ["##...", "##...", "##...", "##...", "##...", "##...", "#####"],
}
TINY_FONT = {  # 3 x 5
    "M": ["#.#", "###", "###", "#.#", "#.#"],
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "P": ["##.", "#.#", "##.", "#..", "#.."],
    "S": [".##", "#..", ".#.", "..#", "##."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "O": [".#.", "#.#", "#.#", "#.#", ".#."],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "+": ["...", ".#.", "###", ".#.", "..."],
    " ": ["...", "...", "...", "...", "..."],
}
BANNER_COLOURS = [
    (46, 54, 54),     # 0 slate, the main window's colour
    (255, 255, 255),  # 1 name
    (150, 164, 164),  # 2 frame light
    (20, 24, 24),     # 3 frame dark
    (214, 24, 24),    # 4 red rule
    (176, 186, 186),  # 5 small text
    (0, 0, 0),        # 6 shadow
]


def text_width(font, text):
    return sum(len(font[c][0]) + 1 for c in text) - 1


def draw_text(canvas, font, text, left, top, colour, shadow=None):
    for c in text:
        rows = font[c]
        for y, row in enumerate(rows):
            for x, cell in enumerate(row):
                if cell == "#":
                    if shadow is not None and canvas[top + y + 1][left + x + 1] != colour:
                        canvas[top + y + 1][left + x + 1] = shadow
                    canvas[top + y][left + x] = colour
        left += len(rows[0]) + 1


def banner():
    width, height = 88, 31
    canvas = [[0] * width for _ in range(height)]
    for x in range(width):
        canvas[0][x], canvas[height - 1][x] = 2, 3
    for y in range(height):
        canvas[y][0], canvas[y][width - 1] = 2, 3
    name, small = "VANTREL", "MAPS + TOOLS"
    draw_text(canvas, BANNER_FONT, name, (width - text_width(BANNER_FONT, name)) // 2, 5, 1, shadow=6)
    for x in range(14, width - 14):
        canvas[15][x] = 4
    draw_text(canvas, TINY_FONT, small, (width - text_width(TINY_FONT, small)) // 2, 19, 5)
    return BANNER_COLOURS, canvas


# Larger displays get the banner drawn at their scale from the design's
# cells, each pixel the share of every colour over it, instead of pixels
# repeated unevenly, which garbles the small text.
BANNER_SCALES = {"1.25x": 1.25, "1.5x": 1.5, "2x": 2}
SHADES = 8


def banner_scaled(scale):
    colours, canvas = banner()
    # Rounded as Windows rounds sizes for a DPI: half up.
    width, height = int(88 * scale + 0.5), int(31 * scale + 0.5)
    samples = 4
    palette, index_of, rows = [], {}, []
    for y in range(height):
        row = []
        for x in range(width):
            counts = {}
            for i in range(samples):
                for j in range(samples):
                    cx = min(87, int((x + (i + 0.5) / samples) / scale))
                    cy = min(30, int((y + (j + 0.5) / samples) / scale))
                    counts[canvas[cy][cx]] = counts.get(canvas[cy][cx], 0) + 1
            ranked = sorted(counts.items(), key=lambda item: (-item[1], item[0]))
            first = ranked[0][0]
            second, share = (ranked[1][0], ranked[1][1] / (samples * samples)) if len(ranked) > 1 else (first, 0)
            colour = mix(colours[first], colours[second], round(share * SHADES) / SHADES)
            if colour not in index_of:
                index_of[colour] = len(palette)
                palette.append(colour)
            row.append(index_of[colour])
        rows.append(row)
    assert len(palette) <= 256
    return width, height, palette, rows


# ------------------------------------------------------- the link pointer --
#
# A right hand pointing with its index finger, drawn upright in its own
# frame (finger tip at the origin, the finger along +v) and turned so that
# the finger points to the upper left. Outline black, inside white.

TIP = (1.0, 1.9)
ALONG = (math.sqrt(0.5), math.sqrt(0.5))     # from the tip towards the wrist
ACROSS = (math.sqrt(0.5), -math.sqrt(0.5))   # towards the curled fingers


def to_hand(px, py):
    dx, dy = px - TIP[0], py - TIP[1]
    return dx * ACROSS[0] + dy * ACROSS[1], dx * ALONG[0] + dy * ALONG[1]


def capsule(u, v, a, b, radius):
    return segment_distance(u, v, *a, *b) - radius


def rounded_box(u, v, left, top, right, bottom, radius):
    cu = max(left + radius - u, 0, u - (right - radius))
    cv = max(top + radius - v, 0, v - (bottom - radius))
    return math.hypot(cu, cv) - radius


def hand_distance(u, v):
    """Signed distance to the hand's outline: negative inside."""
    return min(
        capsule(u, v, (0, 2.3), (0, 13), 2.3),             # index finger
        capsule(u, v, (4.6, 12.2), (4.6, 13.5), 2.3),      # middle finger, curled
        capsule(u, v, (9.0, 13.0), (9.0, 14.0), 2.2),      # ring finger, curled
        capsule(u, v, (12.9, 14.2), (12.9, 15.0), 1.9),    # little finger, curled
        rounded_box(u, v, -2.3, 12.5, 14.8, 22.5, 3.2),    # palm
        capsule(u, v, (-2.5, 17.5), (-5.8, 12.6), 2.0),    # thumb
        rounded_box(u, v, -1.2, 21.5, 13.5, 26.0, 0.6),    # cuff
    )


HAND_CREASES = [  # drawn black inside the white
    [(2.3, 11.8), (2.3, 16.6)],
    [(6.8, 12.2), (6.8, 16.6)],
    [(11.0, 13.2), (11.0, 16.6)],
    [(-1.2, 22.3), (13.5, 22.3)],
]


POINTER_SIZES = (32, 40, 48, 64)


def pointer(size=32):
    """The hand drawn at `size` pixels, the design's 32 grid scaled."""
    scale = size / 32
    white, transparent = [], []
    for y in range(size):
        white_row, mask_row = [], []
        for x in range(size):
            u, v = to_hand((x + 0.5) / scale, (y + 0.5) / scale)
            distance = hand_distance(u, v)
            crease = near_polylines(HAND_CREASES, 1.0, u, v)
            mask_row.append(distance > 0.45 / scale)
            white_row.append(distance < -0.55 / scale and not crease)
        white.append(white_row)
        transparent.append(mask_row)
    return white, transparent


# ------------------------------------------------------------------ main --


def preview(folder, name, rows, zoom):
    rows = [[pixel for pixel in row for _ in range(zoom)] for row in rows for _ in range(zoom)]
    with open(os.path.join(folder, name), "wb") as out:
        out.write(image_formats.png(len(rows[0]), len(rows), rows))


def main(arguments):
    preview_folder = arguments[arguments.index("--preview") + 1] if "--preview" in arguments else None
    output_folder = arguments[arguments.index("--output") + 1] if "--output" in arguments else HERE
    write = lambda name, data: write_file(os.path.join(output_folder, name), data)

    palette, indices, transparent = icon_32()
    icon_32_rgba = [[(0, 0, 0, 0) if transparent[y][x] else palette[indices[y][x]] + (255,) for x in range(32)]
                    for y in range(32)]
    drawn = {size: icon_emblem(size) if size < 32 else icon_large(size) for size in (16, 20, 24, 40, 48, 64, 128, 256)}
    drawn[32] = icon_32_rgba
    # The 32-pixel picture first: it is the one the toolkits load as a picture.
    write("zarnik.ico", image_formats.ico_group(
        [image_formats.ico_palette_image(32, 32, palette, indices, transparent)]
        + [image_formats.ico_rgba_image(size, drawn[size]) for size in (16, 20, 24, 40, 48, 64, 256)]))
    for size in (16, 24, 32, 48, 64, 128, 256):
        write(f"zarnik-{size}.png", image_formats.png(size, size, drawn[size]))
    large = drawn[256]

    colours, canvas = banner()
    write("banner.gif", image_formats.gif(88, 31, colours, canvas))

    for name, scale in BANNER_SCALES.items():
        width, height, scaled_palette, rows = banner_scaled(scale)
        write(f"banner@{name}.gif", image_formats.gif(width, height, scaled_palette, rows))

    white, clear = pointer()
    write("link.cur", image_formats.cur_group(
        [(size, round(1 * size / 32), round(2 * size / 32)) + pointer(size) for size in POINTER_SIZES]))

    if preview_folder:
        checker = lambda x, y: (200, 200, 200, 255) if (x // 4 + y // 4) % 2 else (240, 240, 240, 255)
        preview(preview_folder, "icon-32.png",
                [[checker(x, y) if transparent[y][x] else palette[indices[y][x]] + (255,) for x in range(32)]
                 for y in range(32)], 8)
        preview(preview_folder, "icon-32-actual.png",
                [[(46, 54, 54, 255) if transparent[y][x] else palette[indices[y][x]] + (255,) for x in range(32)]
                 for y in range(32)], 1)
        preview(preview_folder, "banner.png", [[colours[i] + (255,) for i in row] for row in canvas], 6)
        preview(preview_folder, "pointer.png",
                [[checker(x, y) if clear[y][x] else ((255,) * 4 if white[y][x] else (0, 0, 0, 255))
                  for x in range(32)] for y in range(32)], 8)
        preview(preview_folder, "icon-256.png", large, 1)
        for size in (16, 24, 48):
            preview(preview_folder, f"icon-{size}.png", drawn[size], 8)


def write_file(path, data):
    with open(path, "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main(sys.argv[1:])
