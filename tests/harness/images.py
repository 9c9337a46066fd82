"""RGB pictures for screenshot tests: the screenshot type, BMP loading, the
16-bit display's colours as either of Wine's back ends widens them, and pixel
comparison outside masked rectangles.

Every picture is an Image: width, height and packed 8-bit RGB rows, top row
first. Screenshots (WineBox.screenshot) and BMP files (load_bmp) give the same
type, so a test compares them pixel by pixel.
"""

import struct
import zlib


class Image:
    """A picture of width x height pixels, 3 bytes (R, G, B) each, rows top first."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 3:
            raise ValueError(f"{width}x{height} RGB needs {width * height * 3} bytes, got {len(data)}")
        self.width = width
        self.height = height
        self.data = bytes(data)

    def pixel(self, x, y):
        """(r, g, b) at column x, row y (0, 0 is the top left)."""
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x}, {y}) outside {self.width}x{self.height}")
        i = (y * self.width + x) * 3
        return self.data[i], self.data[i + 1], self.data[i + 2]

    def crop(self, x, y, width, height):
        """The rectangle at (x, y) of width x height, which must lie inside."""
        if x < 0 or y < 0 or x + width > self.width or y + height > self.height:
            raise ValueError(f"crop {width}x{height}+{x}+{y} outside {self.width}x{self.height}")
        rows = []
        for row in range(y, y + height):
            start = (row * self.width + x) * 3
            rows.append(self.data[start:start + width * 3])
        return Image(width, height, b"".join(rows))

    def map(self, colour_function):
        """A new picture with colour_function((r, g, b)) -> (r, g, b) applied to every pixel."""
        cache = {}
        out = bytearray(len(self.data))
        for i in range(0, len(self.data), 3):
            key = self.data[i:i + 3]
            mapped = cache.get(key)
            if mapped is None:
                mapped = bytes(colour_function(tuple(key)))
                cache[key] = mapped
            out[i:i + 3] = mapped
        return Image(self.width, self.height, out)

    def colours(self):
        """The set of distinct (r, g, b) colours in the picture."""
        return {self.data[i:i + 3] for i in range(0, len(self.data), 3)}

    def save(self, path):
        """Writes the picture as PNG (a name ending in .png) or binary PPM (any other name)."""
        path = str(path)
        if path.lower().endswith(".png"):
            payload = _encode_png(self)
        else:
            payload = b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data
        with open(path, "wb") as file:
            file.write(payload)

    def __repr__(self):
        return f"Image({self.width}x{self.height})"


def _encode_png(image):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    stride = image.width * 3
    raw = b"".join(b"\0" + image.data[row * stride:(row + 1) * stride]
                   for row in range(image.height))
    header = struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def load_bmp(path):
    """Reads an uncompressed Windows BMP of 1, 4, 8 (palette) or 24 bits per pixel,
    bottom-up or top-down, into an Image. Raises ValueError for anything else."""
    with open(path, "rb") as file:
        blob = file.read()
    if len(blob) < 54 or blob[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP file")
    pixel_offset = struct.unpack_from("<I", blob, 10)[0]
    header_size, width, height, planes, bits, compression, _, _, _, used = struct.unpack_from(
        "<IiiHHIIiiI", blob, 14)
    if header_size < 40 or planes != 1 or compression != 0 or width <= 0 or height == 0:
        raise ValueError(f"{path}: unsupported BMP header")
    if bits not in (1, 4, 8, 24):
        raise ValueError(f"{path}: {bits} bits per pixel not supported")
    top_down = height < 0
    height = abs(height)
    palette = []
    if bits <= 8:
        count = used or (1 << bits)
        base = 14 + header_size
        if base + 4 * count > pixel_offset:
            raise ValueError(f"{path}: palette overlaps the pixels")
        for i in range(count):
            b, g, r = blob[base + 4 * i:base + 4 * i + 3]
            palette.append(bytes((r, g, b)))
    stride = ((width * bits + 31) // 32) * 4
    if pixel_offset + stride * height > len(blob):
        raise ValueError(f"{path}: pixel data cut short")
    out = bytearray()
    for row in range(height):
        source_row = row if top_down else height - 1 - row
        line = blob[pixel_offset + source_row * stride:pixel_offset + (source_row + 1) * stride]
        if bits == 24:
            for x in range(width):
                b, g, r = line[3 * x:3 * x + 3]
                out += bytes((r, g, b))
            continue
        per_byte = 8 // bits
        mask = (1 << bits) - 1
        for x in range(width):
            byte = line[x // per_byte]
            shift = 8 - bits * (x % per_byte + 1)
            index = (byte >> shift) & mask
            if index >= len(palette):
                raise ValueError(f"{path}: pixel ({x}, {row}) uses colour {index} beyond the palette")
            out += palette[index]
    return Image(width, height, out)


def expand_565(value):
    """The (r, g, b) that Wine's GDI path shows on an X server of 24-bit depth for
    the 16-bit 565 pixel value: each field is widened by repeating its top bits
    below it (5 bits: v << 3 | v >> 2; 6 bits: v << 2 | v >> 4), so 0 stays 0
    and the largest field becomes 255."""
    r5 = (value >> 11) & 0x1F
    g6 = (value >> 5) & 0x3F
    b5 = value & 0x1F
    return (r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2)


def expand_565_rounded(value):
    """The (r, g, b) that Wine's OpenGL path shows for the 565 pixel value: each
    field scaled to 0-255 and rounded (5 bits: round(v * 255 / 31))."""
    r5 = (value >> 11) & 0x1F
    g6 = (value >> 5) & 0x3F
    b5 = value & 0x1F
    return _widen(r5, 31), _widen(g6, 63), _widen(b5, 31)


def _widen(field, top):
    return (field * 510 + top) // (2 * top)


def _repeat_bits(field, bits):
    return (field << (8 - bits)) | (field >> (2 * bits - 8))


def _narrow(channel, top):
    return (channel * 2 * top + 255) // 510


def decode_565(rgb):
    """The 565 pixel value a screenshot colour shows: each channel scaled back
    to 5, 6 and 5 bits and rounded. Exact for both widenings (expand_565 and
    expand_565_rounded) of every pixel value."""
    r, g, b = rgb
    return (_narrow(r, 31) << 11) | (_narrow(g, 63) << 5) | _narrow(b, 31)


def reduce_565(rgb):
    """The 16-bit 565 pixel value GDI stores for a 24-bit colour on a 565 surface:
    the top 5, 6 and 5 bits of red, green and blue (truncation, no rounding)."""
    r, g, b = rgb
    return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)


def to_display_565(rgb):
    """What the 640x480x16 display shows on the screenshot for the 24-bit colour rgb,
    widened the GDI way (the form normalise_565 gives every screenshot)."""
    return expand_565(reduce_565(rgb))


# Per channel (its largest field value and bits), for every 8-bit value: what
# it becomes when decoded to its field and widened again, which is the value
# itself exactly when it is one of that widening's outputs.
_FIELDS = ((31, 5), (63, 6), (31, 5))
_GDI_AGAIN = [bytes(_repeat_bits(_narrow(c, top), bits) for c in range(256))
              for top, bits in _FIELDS]
_ROUNDED_AGAIN = [bytes(_widen(_narrow(c, top), top) for c in range(256)) for top, _ in _FIELDS]
WIDENINGS = {"gdi": _GDI_AGAIN, "gl": _ROUNDED_AGAIN}


def normalise_565(image):
    """The picture in the display's own terms: every pixel decoded to its 565
    value (decode_565) and widened the GDI way (expand_565). Screenshots of the
    16-bit display from either of Wine's paths become byte for byte the same, and
    compare with pictures mapped through to_display_565."""
    out = bytearray(len(image.data))
    for channel, table in enumerate(_GDI_AGAIN):
        out[channel::3] = image.data[channel::3].translate(table)
    return Image(image.width, image.height, out)


def widening(image):
    """Which of Wine's ways of widening 565 pixels to 24 bits the picture shows:
    "gdi" (bit repetition) or "gl" (rounding) when all its channel values are
    outputs of that widening and some are not of the other; None when no value
    tells them apart or the picture is no widened 16-bit picture at all (the
    24-bit desktop before a mode switch, a screen caught mid-change)."""
    fits = []
    for name, tables in WIDENINGS.items():
        if all(image.data[channel::3].translate(table) == image.data[channel::3]
               for channel, table in enumerate(tables)):
            fits.append(name)
    return fits[0] if len(fits) == 1 else None


def differences(actual, expected, masks=(), limit=None):
    """Pixels where the two pictures differ, as a list of (x, y, actual, expected),
    skipping every pixel inside one of masks, each a rectangle (x0, y0, x1, y1) with
    inclusive corners. Stops after limit differences when limit is given.
    The pictures must have the same size."""
    if (actual.width, actual.height) != (expected.width, expected.height):
        raise ValueError(f"size {actual.width}x{actual.height} differs from "
                         f"{expected.width}x{expected.height}")
    found = []
    width = actual.width
    for y in range(actual.height):
        start = y * width * 3
        row_a = actual.data[start:start + width * 3]
        row_e = expected.data[start:start + width * 3]
        if row_a == row_e:
            continue
        for x in range(width):
            i = 3 * x
            if row_a[i:i + 3] == row_e[i:i + 3]:
                continue
            if any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in masks):
                continue
            found.append((x, y, tuple(row_a[i:i + 3]), tuple(row_e[i:i + 3])))
            if limit is not None and len(found) >= limit:
                return found
    return found


def describe_differences(found, shown=5, saved_as=None):
    """A short text for assertion messages: how many pixels differ, the first
    `shown` of them with both colours and the 565 values they show, and where
    the screenshot was saved. Never more than shown + 2 lines."""
    if not found:
        return "no pixel differs"
    lines = [f"{len(found)} pixels differ, the first at:"]
    lines += [f"  ({x}, {y}): got {a} = 565 0x{decode_565(a):04X}, "
              f"want {e} = 565 0x{decode_565(e):04X}" for x, y, a, e in found[:shown]]
    if saved_as:
        lines.append(f"screenshot: {saved_as}")
    return "\n".join(lines)
