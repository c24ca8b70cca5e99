#!/usr/bin/env python3
"""Stores PNG pictures of windows smaller, without changing a pixel.

A picture of a window has few colours: each 8-bit RGB or RGBA (opaque) file given is written
again with a palette (colour type 3) and the strongest compression, when it has at most 256
colours and the result is smaller. The new file is decoded and compared with the old pixels
before it replaces the old one (atomically); any other picture is left as it is, and said. A
file that cannot be read or is no whole PNG file (signature, chunks with right CRCs, image data
of the rows its header promises) is an error: it is named, and the exit status is 1.

usage: scripts/png-palette.py FILE.png...
"""
import os
import struct
import sys
import tempfile
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


class Broken(Exception):
    """A file that is no whole PNG file."""


def read_chunks(data):
    if not data.startswith(SIGNATURE):
        raise Broken("no PNG signature")
    pos = len(SIGNATURE)
    while pos < len(data):
        if pos + 12 > len(data):
            raise Broken("a chunk is cut off")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if pos + 12 + length > len(data):
            raise Broken(f"chunk {kind!r} is cut off")
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            raise Broken(f"chunk {kind!r} has a wrong CRC")
        yield kind, body
        pos += 12 + length


def unfilter(raw, width, height, bpp):
    """The rows of the image data, each `width * bpp` bytes."""
    stride = width * bpp
    rows, prev, i = [], bytearray(stride), 0
    for _ in range(height):
        kind = raw[i]
        line = bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError(f"filter type {kind}")
        rows.append(bytes(line))
        prev = line
    return rows


def decode(data):
    """(width, height, rows of RGB pixels as bytes)."""
    header, idat, palette = None, b"", None
    for kind, body in read_chunks(data):
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        elif kind == b"PLTE":
            palette = body
    if header is None or len(header) != 13 or not idat:
        raise Broken("no IHDR or no image data")
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or interlace != 0 or colour not in (2, 3, 6):
        raise ValueError(f"colour type {colour}, depth {depth}, interlace {interlace}")
    bpp = {2: 3, 3: 1, 6: 4}[colour]
    try:
        raw = zlib.decompress(idat)
    except zlib.error as e:
        raise Broken(f"image data: {e}") from e
    if width == 0 or height == 0 or len(raw) != height * (1 + width * bpp):
        raise Broken(f"{len(raw)} bytes of image data for {width} x {height}")
    rows = unfilter(raw, width, height, bpp)
    if colour == 3:
        rows = [b"".join(palette[3 * i:3 * i + 3] for i in row) for row in rows]
    elif colour == 6:
        if any(row[x + 3] != 255 for row in rows for x in range(0, len(row), 4)):
            raise ValueError("not opaque")
        rows = [b"".join(row[x:x + 3] for x in range(0, len(row), 4)) for row in rows]
    return width, height, rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def encode_with_palette(width, height, rows):
    palette, index, data = [], {}, bytearray()
    for row in rows:
        data.append(0)
        for x in range(0, len(row), 3):
            pixel = row[x:x + 3]
            if pixel not in index:
                if len(palette) == 256:
                    return None
                index[pixel] = len(palette)
                palette.append(pixel)
            data.append(index[pixel])
    header = struct.pack(">IIBBBBB", width, height, 8, 3, 0, 0, 0)
    return (SIGNATURE + chunk(b"IHDR", header) + chunk(b"PLTE", b"".join(palette)) +
            chunk(b"IDAT", zlib.compress(bytes(data), 9)) + chunk(b"IEND", b""))


def main(paths):
    failed = False
    for path in paths:
        try:
            with open(path, "rb") as f:
                old = f.read()
            picture = decode(old)
        except OSError as e:
            print(f"{path}: cannot be read: {e.strerror}")
            failed = True
            continue
        except Broken as e:
            print(f"{path}: not a whole PNG file: {e}")
            failed = True
            continue
        except (ValueError, KeyError, TypeError) as e:
            print(f"{path}: left as it is ({e})")
            continue
        new = encode_with_palette(*picture)
        if new is None or len(new) >= len(old):
            print(f"{path}: left as it is ({len(old)} bytes)")
            continue
        if decode(new) != picture:
            print(f"{path}: the palette picture differs; left as it is")
            failed = True
            continue
        folder = os.path.dirname(os.path.abspath(path))
        fd, temporary = tempfile.mkstemp(dir=folder, suffix=".png")
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(new)
                f.flush()
                os.fsync(f.fileno())
            os.chmod(temporary, 0o644)
            os.replace(temporary, path)
        except BaseException:
            os.unlink(temporary)
            raise
        print(f"{path}: {len(old)} -> {len(new)} bytes")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
