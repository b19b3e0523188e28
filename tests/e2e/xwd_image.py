"""Reads the X Window Dump files that `xwd` writes into RGB pixel arrays, and writes arrays out as
PNG files for a person to look at. Only the forms a TrueColor or DirectColor screen gives (ZPixmap,
16, 24 or 32 bits a pixel, either byte order) are read; anything else is refused with an error."""

import struct
import zlib

import numpy

HEADER_FIELDS = (
    "header_size", "file_version", "pixmap_format", "pixmap_depth", "pixmap_width",
    "pixmap_height", "xoffset", "byte_order", "bitmap_unit", "bitmap_bit_order", "bitmap_pad",
    "bits_per_pixel", "bytes_per_line", "visual_class", "red_mask", "green_mask", "blue_mask",
    "bits_per_rgb", "colormap_entries", "ncolors", "window_width", "window_height", "window_x",
    "window_y", "window_bdrwidth",
)
HEADER_BYTES = 4 * len(HEADER_FIELDS)
XWD_FILE_VERSION = 7
Z_PIXMAP = 2
TRUE_COLOR, DIRECT_COLOR = 4, 5
COLOR_ENTRY_BYTES = 12
LSB_FIRST = 0


class XwdError(ValueError):
    pass


def _channel(pixels, mask):
    """One colour channel scaled to 0..255, wherever its mask sits in the pixel."""
    if mask == 0:
        raise XwdError("a colour mask is empty")
    shift = (mask & -mask).bit_length() - 1
    maximum = mask >> shift
    values = (pixels & mask) >> shift
    return (values * 255 // maximum).astype(numpy.uint8)


def read_xwd(data):
    """The image of an xwd dump (bytes) as an array of shape (height, width, 3), RGB, uint8."""
    if len(data) < HEADER_BYTES:
        raise XwdError("the dump is shorter than its header")
    header = dict(zip(HEADER_FIELDS, struct.unpack(">25I", data[:HEADER_BYTES])))
    if header["file_version"] != XWD_FILE_VERSION:
        raise XwdError("not an X11 window dump (version %d)" % header["file_version"])
    if header["pixmap_format"] != Z_PIXMAP:
        raise XwdError("only ZPixmap dumps are read")
    if header["visual_class"] not in (TRUE_COLOR, DIRECT_COLOR):
        raise XwdError("only TrueColor and DirectColor screens are read")

    bits = header["bits_per_pixel"]
    if bits not in (16, 24, 32):
        raise XwdError("%d bits a pixel are not read" % bits)

    width, height = header["pixmap_width"], header["pixmap_height"]
    stride = header["bytes_per_line"]
    start = header["header_size"] + header["ncolors"] * COLOR_ENTRY_BYTES
    end = start + stride * height
    if width == 0 or height == 0 or stride < width * bits // 8 or len(data) < end:
        raise XwdError("the dump is cut short or its sizes do not agree")

    rows = numpy.frombuffer(data, dtype=numpy.uint8, count=end - start, offset=start)
    rows = rows.reshape(height, stride)[:, :width * bits // 8].reshape(height, width, bits // 8)
    order = range(bits // 8) if header["byte_order"] == LSB_FIRST else reversed(range(bits // 8))
    pixels = numpy.zeros((height, width), dtype=numpy.uint32)
    for significance, index in enumerate(order):
        pixels |= rows[:, :, index].astype(numpy.uint32) << (8 * significance)

    return numpy.dstack([_channel(pixels, header[mask])
                         for mask in ("red_mask", "green_mask", "blue_mask")])


def read_xwd_file(path):
    with open(path, "rb") as f:
        return read_xwd(f.read())


def write_png(path, image):
    """Writes an RGB uint8 array as an 8-bit truecolour PNG."""
    height, width, _ = image.shape
    raw = b"".join(b"\0" + image[y].tobytes() for y in range(height))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))
