#!/usr/bin/env python3
# Reads an 8-bit RGB or RGBA PNG (as Qt saves a screen grab) without any imaging library and
# tells what the right edge of the picture shows: "right-edge game" for a textured picture,
# "right-edge widgets" when one light colour fills most of it (a docked bar's background).
# Given two pictures, it tells whether the frame's bars are the same in both. With --mean it
# prints the mean level of a box of the picture, with --items how many of its pixels show items,
# with --differences how many pixels of a box differ between two pictures, with --dark how many
# pixels of a box are dark (the grid's numbers).
import sys, zlib, struct
def read_png(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
    pos, idat, w = 8, b'', 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and ctype in (2, 6), 'only 8-bit RGB or RGBA'
            bpp = 3 if ctype == 2 else 4
        elif kind == b'IDAT':
            idat += body
    raw, stride, rows, prev = zlib.decompress(idat), w * bpp, [], bytearray(w * bpp)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c; pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line); prev = line
    return w, h, lambda x, y: tuple(rows[y][x * bpp:x * bpp + 3])


def right_edge(path, columns=16):
    w, h, px = read_png(path)
    counts = {}
    for x in range(w - columns, w):
        for y in range(h):
            colour = px(x, y)
            counts[colour] = counts.get(colour, 0) + 1
    colour, n = max(counts.items(), key=lambda item: item[1])
    flat = n * 2 >= columns * h and sum(colour) >= 3 * 160
    return ('widgets' if flat else 'game'), colour, n * 100 // (columns * h)


def frame_differences(path_a, path_b, top=48, bottom=20, right=200):
    """Pixels that differ in the frame's bars (menu and tool bars on top, status bar below,
    docked bar on the right) between two screenshots of it; the views between may differ."""
    wa, ha, a = read_png(path_a)
    wb, hb, b = read_png(path_b)
    if (wa, ha) != (wb, hb):
        return 'size %dx%d then %dx%d' % (wa, ha, wb, hb)
    bars = [(x, y) for y in range(ha) for x in range(wa)
            if y < top or y >= ha - bottom or x >= wa - right]
    n = sum(1 for x, y in bars if a(x, y) != b(x, y))
    return '%d bar pixels differ' % n if n else 'same'


def mean_level(path, box=(0.3, 0.3, 0.7, 0.7)):
    """The mean of red, green and blue (0 to 255) over a box of the picture given in fractions
    of its width and height (left, top, right, bottom)."""
    w, h, px = read_png(path)
    x0, y0, x1, y1 = int(box[0] * w), int(box[1] * h), int(box[2] * w), int(box[3] * h)
    total = sum(sum(px(x, y)) for y in range(y0, y1) for x in range(x0, x1))
    return total / (3.0 * (x1 - x0) * (y1 - y0))


def box_differences(path_a, path_b, box):
    """How many pixels of a box (fractions as for mean_level) differ between two pictures."""
    wa, ha, a = read_png(path_a)
    wb, hb, b = read_png(path_b)
    if (wa, ha) != (wb, hb):
        return wa * ha
    x0, y0, x1, y1 = int(box[0] * wa), int(box[1] * ha), int(box[2] * wa), int(box[3] * ha)
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if a(x, y) != b(x, y))


def item_pixels(path, box):
    """How many pixels of a box (fractions as for mean_level) show something drawn in a flat
    pane: white outlines or the colours of icons, not its grey background, grid or labels."""
    w, h, px = read_png(path)
    x0, y0, x1, y1 = int(box[0] * w), int(box[1] * h), int(box[2] * w), int(box[3] * h)
    n = 0
    for y in range(y0, y1):
        for x in range(x0, x1):
            r, g, b = px(x, y)
            n += (r, g, b) == (255, 255, 255) or max(r, g, b) - min(r, g, b) > 40
    return n


def dark_pixels(path, boxes):
    """How many pixels of each box given in pixels (left, top, right, bottom; right and bottom
    one past the last) are dark: the black of the grid's numbers, not the grey of its lines, the
    panes' background or the white of outlines."""
    w, h, px = read_png(path)
    counts = []
    for box in boxes:
        x0, y0, x1, y1 = (max(0, box[0]), max(0, box[1]), min(w, box[2]), min(h, box[3]))
        counts.append(sum(1 for y in range(y0, y1) for x in range(x0, x1) if max(px(x, y)) < 80))
    return counts


if __name__ == '__main__':
    if len(sys.argv) == 7 and sys.argv[1] == '--items':
        # --items FILE LEFT TOP RIGHT BOTTOM: prints how many pixels of the box show items.
        print(item_pixels(sys.argv[2], tuple(float(v) for v in sys.argv[3:7])))
    elif len(sys.argv) >= 7 and (len(sys.argv) - 3) % 4 == 0 and sys.argv[1] == '--dark':
        # --dark FILE LEFT TOP RIGHT BOTTOM...: prints how many pixels of each box (in pixels)
        # are dark, one line each.
        v = [int(a) for a in sys.argv[3:]]
        print('\n'.join(str(n) for n in dark_pixels(sys.argv[2], [v[i:i + 4] for i in range(0, len(v), 4)])))
    elif len(sys.argv) == 8 and sys.argv[1] == '--differences':
        # --differences FILE FILE LEFT TOP RIGHT BOTTOM: prints how many pixels of the box differ.
        print(box_differences(sys.argv[2], sys.argv[3], tuple(float(v) for v in sys.argv[4:8])))
    elif len(sys.argv) >= 3 and sys.argv[1] == '--mean':
        # --mean FILE [LEFT TOP RIGHT BOTTOM]: prints the mean level of the box.
        box = tuple(float(v) for v in sys.argv[3:7]) if len(sys.argv) == 7 else (0.3, 0.3, 0.7, 0.7)
        print('%.2f' % mean_level(sys.argv[2], box))
    elif len(sys.argv) == 3:
        print('frame ' + frame_differences(sys.argv[1], sys.argv[2]))
    else:
        kind, colour, share = right_edge(sys.argv[1])
        print('right-edge ' + kind)
        print('commonest %02x%02x%02x %d%%' % (colour + (share,)))
