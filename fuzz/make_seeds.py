#!/usr/bin/env python3
"""Writes the binary seed inputs of the fuzz targets (archives, zlib streams, pictures,
blobs, key and signature texts, ill-formed UTF-8) into OUT/<reader>/, next to which
`make fuzz` copies the seeds of fuzz/corpus/ and the repository's example files. Small by design: the fuzzer grows the corpus itself. A few seeds
are small files that stand for large contents (megabytes of zeros, a header that claims
more than it holds), so that the readers' size limits are reached from the first run."""

import base64
import io
import os
import struct
import sys
import zipfile
import zlib
from pathlib import Path


def png(width, height, color_type, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def archive(entries, method=zipfile.ZIP_DEFLATED):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", method) as z:
        for name, data in entries:
            z.writestr(name, data)
    return buffer.getvalue()


def lying_sizes(data, claimed):
    """The archive with every entry's uncompressed size in its headers replaced by `claimed`."""
    data = bytearray(data)
    for signature, offset in ((b"PK\x03\x04", 22), (b"PK\x01\x02", 24)):
        at = data.find(signature)
        while at >= 0:
            data[at + offset:at + offset + 4] = struct.pack("<I", claimed)
            at = data.find(signature, at + 4)
    return bytes(data)


LARGE = 1024 * 1024


def ints(*values):
    return b"".join(struct.pack(">i", v) for v in values)


def character(descriptor, image, compressed=False):
    data = b"HalvernCharacter" + struct.pack(">II", len(descriptor), len(image)) + descriptor + image
    return zlib.compress(data, 9) if compressed else data


def wav(rate, channels, frames, fmt=1, bits=16):
    """A WAV file of a rising ramp; fmt 1 is PCM, 3 floating point."""
    width = bits // 8
    if fmt == 3:
        data = b"".join(struct.pack("<f", (i % 200) / 100.0 - 1.0) for i in range(frames * channels))
    else:
        data = b"".join(struct.pack("<h", (i * 37) % 20000 - 10000) for i in range(frames * channels))
    header = struct.pack("<HHIIHH", fmt, channels, rate, rate * channels * width, channels * width, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(header)) + header + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def silent_mp3(frames):
    """MPEG-2.5 layer III frames of silence, 8 kHz mono at 8 kb/s: 72 bytes for 72 ms."""
    return (b"\xff\xe3\x18\xc4" + bytes(68)) * frames


def seeds():
    sheet = png(4, 2, 6, [b"\xff\x00\x00\xff" * 4, b"\x00\xff\x00\x80" * 4])
    role = (b"<c Frame='2' Direction='5' FrameWidth='2' FrameHeight='1' Time='100' MirrorDir='1,2'>"
            b"<uv offX='1' offY='-1' width='2' height='1' x='0' y='0'/></c>")
    yield "character", "plain.hxc", character(role, sheet)
    yield "character", "packed.hxc", character(role, sheet, True)
    yield "character", "eight.hxc", character(b"<c Frame='1' Direction='8' FrameWidth='1' FrameHeight='1'/>", sheet)
    yield "movie", "uv.json", b'{"FrameWidth":16,"FrameHeight":16,"Frame":4,"Time":100,"uv":[{"width":8,"height":9},{}]}'
    yield "movie", "plain.json", b'{"FrameWidth":16,"FrameHeight":16,"Frame":4,"Time":100,"Direction":1}'
    yield "zip", "client.zip", archive([("VEMO.wexa", b"module"), ("music/", b""), ("conf/main.conf", b"<config/>")])
    yield "zip", "stored.zip", archive([("a.txt", b"hello")], zipfile.ZIP_STORED)
    yield "zip", "unsafe.zip", archive([("../evil", b"x"), ("/abs", b"y"), ("dir\\name", b"z")])
    yield "zip", "large.zip", archive([("VEMO/big.bin", bytes(LARGE)), ("small.txt", b"after the big one")])
    yield "zip", "lying.zip", lying_sizes(archive([("a.txt", b"hello hello")]), 0xFFFFFFF0)
    yield "zlib", "text.z", zlib.compress(b"hello hello hello hello", 9)
    yield "zlib", "large.z", zlib.compress(bytes(LARGE), 9)
    yield "zlib", "stored.z", zlib.compress(b"\x00\x01\x02", 0)
    yield "image", "rgba.png", png(2, 2, 6, [b"\xff\x00\x00\x80\x00\xff\x00\xff", b"\x00\x00\xff\xff\xff\xff\xff\x00"])
    yield "image", "gray.png", png(3, 1, 0, [b"\x00\x80\xff"])
    # A picture that claims 30000 x 30000 pixels and holds one row of them.
    yield "image", "claims.png", png(30000, 30000, 0, [bytes(30000)])
    yield "blob", "records.bin", ints(2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)
    yield "blob", "negative.bin", ints(-1, 5)
    yield "protractor_update", "two.bin", ints(2, 100, 100, 300, 100, 200, 250, 100, 100, 300, 100, 150, 300)
    yield "protractor_update", "extreme.bin", ints(1, -2**31, 2**31 - 1, 0, 0, 2**31 - 1, -2**31)
    yield "protractor_update", "groups.bin", ints(1, 0, 0, 10, 0, 0, 10) + ints(0)
    yield "convex_lens_update", "drag.bin", ints(300, 310, 325, 345)
    yield "convex_lens_update", "extreme.bin", ints(-2**31, 2**31 - 1, 0, -1)
    yield "convex_lens_update", "cut.bin", ints(300, 400)[:-1]
    # Key and signature texts of the right forms; the bytes are random, so none of them holds.
    yield "signature", "public.key", base64.b64encode(os.urandom(32)) + b"\n"
    yield "signature", "private.key", base64.b64encode(os.urandom(64)) + b"\n"
    yield "signature", "bare.sig", base64.b64encode(os.urandom(64)) + b"\n"
    yield "signature", "module.sig", (b"vemo module signature\nname Piano\nversion 26\nsignature " +
                                      base64.b64encode(os.urandom(64)) + b"\n")
    yield "sound", "mono8k.wav", wav(8000, 1, 400)
    yield "sound", "stereo.wav", wav(44100, 2, 300)
    yield "sound", "four.wav", wav(22050, 4, 100)
    yield "sound", "float.wav", wav(48000, 1, 200, fmt=3, bits=32)
    yield "sound", "silence.mp3", silent_mp3(12)
    # A WAV whose header claims far more samples than it holds.
    yield "sound", "claims.wav", wav(44100, 1, 50)[:40] + struct.pack("<I", 0x7FFFFFF0) + wav(44100, 1, 50)[44:]
    yield "utf8", "mixed.txt", "ascii 中文 😀 ".encode() + b"\xed\xa0\x80 \xc0\xaf \xf4\x90\x80\x80 \xe2\x82"


def main():
    out = Path(sys.argv[1])
    for reader, name, data in seeds():
        folder = out / reader
        folder.mkdir(parents=True, exist_ok=True)
        (folder / name).write_bytes(data)


if __name__ == "__main__":
    main()
