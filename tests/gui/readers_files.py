#!/usr/bin/env python3
"""Writes the table of pictures the console composer's own readers are
checked on against the codec: the same asymmetric picture (every channel
varies, alpha in steps across it) in every layout the readers take, made by
independent writers (PIL, ImageMagick, tiffcp), and a few the readers leave
to the codec.  FOLDER/manifest.txt lists "name expectation" per line:
"ours" (the reader must take it and give the codec's pixels), "codec"
(the reader must leave it to the codec), "beyond" (the codec cannot
read it; the reader must take it), "like:OTHER" (the codec cannot read
it; the reader must give the codec's words for OTHER, the same picture
in another layout) or "declined:REASON" (the reader refuses it as
unsupported, naming REASON, underscores for spaces).

Usage: readers_files.py FOLDER [WIDTH HEIGHT]  (67 x 45 unless given)"""
import os
import shutil
import struct
import subprocess
import sys
import zlib

try:
    from PIL import Image
except ImportError:   # another Python first on the PATH: Debian's has PIL
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

WIDTH, HEIGHT = 67, 45


def rgba(x, y):
    r = (x * 37 + y * 11) & 255
    g = (x * 5 + y * 53 + 17) & 255
    b = (x * x + 3 * y * y + 91) & 255
    a = 255 if y < 9 else (x * 255 // (WIDTH - 1) + y * 97) & 255
    return r, g, b, a


def base(mode="RGBA"):
    im = Image.new("RGBA", (WIDTH, HEIGHT))
    im.putdata([rgba(x, y) for y in range(HEIGHT) for x in range(WIDTH)])
    return im if mode == "RGBA" else im.convert(mode)


def deep(channels):
    """A 16-bit picture (PIL cannot write 16-bit colour): raw samples that
    ImageMagick turns into a file; low bytes differ from the high ones."""
    data = bytearray()
    for y in range(HEIGHT):
        for x in range(WIDTH):
            px = rgba(x, y)[:channels] if channels != 2 else (rgba(x, y)[0], rgba(x, y)[3])
            for v in px:
                data += struct.pack(">H", v * 257 ^ ((x * 7 + y) & 0xFF))
    return bytes(data)


def magick(args, out):
    subprocess.run(["convert"] + args + [out], check=True)


def top_down(src, dst):
    """A bottom-up BMP turned top-down: its height negated, its rows reversed."""
    with open(src, "rb") as f:
        data = bytearray(f.read())
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    stride = (width * bits + 31) // 32 * 4
    rows = [data[offset + i * stride: offset + (i + 1) * stride] for i in range(height)]
    struct.pack_into("<i", data, 22, -height)
    data[offset:offset + stride * height] = b"".join(reversed(rows))
    with open(dst, "wb") as f:
        f.write(data)


def plain_rgb16(src, dst):
    """A 16-bit BMP with 5-5-5 bit fields rewritten with the 40-byte header
    and no bit fields (BI_RGB), which means 5-5-5."""
    with open(src, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    info = bytearray(data[14:54])
    struct.pack_into("<II", info, 0, 40, struct.unpack_from("<I", info, 4)[0])
    struct.pack_into("<I", info, 16, 0)
    pixels = data[offset:]
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    with open(dst, "wb") as f:
        f.write(header + bytes(info) + pixels)


def few_colours_bmp(src, dst):
    """An 8-bit BMP whose colour table is cut to 16 entries: its other
    indices name no colour."""
    with open(src, "rb") as f:
        data = bytearray(f.read())
    struct.pack_into("<I", data, 46, 16)
    with open(dst, "wb") as f:
        f.write(data)


def few_colours_png(src, dst):
    """A palette PNG whose colour table is cut to 16 entries (its check made
    right): its other indices name no colour."""
    with open(src, "rb") as f:
        data = f.read()
    out, at = bytearray(data[:8]), 8
    while at < len(data):
        length = struct.unpack(">I", data[at:at + 4])[0]
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        if kind == b"PLTE":
            body = body[:48]
        out += struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        at += 12 + length
    with open(dst, "wb") as f:
        f.write(out)


def main():
    global WIDTH, HEIGHT
    folder = sys.argv[1]
    if len(sys.argv) == 4:
        WIDTH, HEIGHT = int(sys.argv[2]), int(sys.argv[3])
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    manifest = []

    def path(name):
        return os.path.join(folder, name)

    def ours(name):
        manifest.append(name + " ours")

    def codec(name):
        manifest.append(name + " codec")

    def beyond(name):
        manifest.append(name + " beyond")

    def like(name, other):
        manifest.append(name + " like:" + other)

    def declined(name, reason):
        manifest.append(name + " declined:" + reason.replace(" ", "_"))

    master = path("master.png")
    base().save(master)
    rgb = path("master_rgb.png")
    base("RGB").save(rgb)

    # BMP: PIL and ImageMagick, every depth; top-down made from bottom-up.
    base("1").save(path("pil_1.bmp")); ours("pil_1.bmp")
    base("L").save(path("pil_8grey.bmp")); ours("pil_8grey.bmp")
    base("RGB").quantize(200).save(path("pil_8.bmp")); ours("pil_8.bmp")
    base("RGB").save(path("pil_24.bmp")); ours("pil_24.bmp")
    base().save(path("pil_32.bmp")); ours("pil_32.bmp")
    magick([rgb, "-colors", "16", "-type", "palette", "-compress", "None"], "BMP3:" + path("im_4.bmp")); ours("im_4.bmp")
    magick([rgb, "-type", "palette", "-compress", "None"], "BMP3:" + path("im_8.bmp")); ours("im_8.bmp")
    magick([rgb], "BMP3:" + path("im_24.bmp")); ours("im_24.bmp")
    magick([rgb], "BMP2:" + path("im_os2_24.bmp")); ours("im_os2_24.bmp")
    magick([rgb, "-define", "bmp:subtype=RGB565"], "BMP:" + path("im_565.bmp")); ours("im_565.bmp")
    magick([rgb, "-define", "bmp:subtype=RGB555"], "BMP:" + path("im_555.bmp")); ours("im_555.bmp")
    plain_rgb16(path("im_555.bmp"), path("plain_555.bmp")); ours("plain_555.bmp")
    few_colours_bmp(path("pil_8.bmp"), path("few_colours.bmp")); ours("few_colours.bmp")
    # Layouts the codec cannot read, which the reader takes (alpha unread).
    magick([master, "-define", "bmp:subtype=ARGB1555"], "BMP:" + path("im_1555.bmp")); beyond("im_1555.bmp")
    magick([master, "-define", "bmp:subtype=ARGB4444"], "BMP:" + path("im_4444.bmp")); beyond("im_4444.bmp")
    magick([master], "BMP:" + path("im_32alpha.bmp")); ours("im_32alpha.bmp")
    for name in ["pil_1.bmp", "pil_8.bmp", "pil_24.bmp", "im_565.bmp", "pil_32.bmp"]:
        top_down(path(name), path("topdown_" + name)); ours("topdown_" + name)
    magick([rgb, "-type", "palette", "-compress", "RLE"], "BMP3:" + path("im_rle8.bmp")); codec("im_rle8.bmp")

    # PNG: every colour type and depth, interlaced too.
    base("1").save(path("pil_1.png")); ours("pil_1.png")
    base("L").save(path("pil_grey.png")); ours("pil_grey.png")
    base("LA").save(path("pil_greyalpha.png")); ours("pil_greyalpha.png")
    base("RGB").save(path("pil_rgb.png")); ours("pil_rgb.png")
    base().save(path("pil_rgba.png")); ours("pil_rgba.png")
    base("RGB").quantize(256).save(path("pil_palette.png")); ours("pil_palette.png")
    p = base("RGB").quantize(64)
    p.info["transparency"] = bytes(range(0, 256, 4))
    p.save(path("pil_palette_alpha.png"), transparency=bytes(range(0, 256, 4))); ours("pil_palette_alpha.png")
    for bits in [1, 2, 4]:
        base("RGB").quantize(1 << bits).save(path("pil_palette%d.png" % bits), bits=bits); ours("pil_palette%d.png" % bits)
    base("RGB").save(path("pil_rgb_key.png"), transparency=rgba(3, 4)[:3]); ours("pil_rgb_key.png")
    base("L").save(path("pil_grey_key.png"), transparency=rgba(3, 4)[0]); ours("pil_grey_key.png")
    for depth in [2, 4]:
        magick([rgb, "-colorspace", "gray", "-depth", str(depth), "-define", "png:color-type=0",
                "-define", "png:bit-depth=%d" % depth], "PNG:" + path("im_grey%d.png" % depth)); ours("im_grey%d.png" % depth)
        magick([rgb, "-colors", str(1 << depth), "-define", "png:color-type=3", "-define", "png:bit-depth=%d" % depth],
               "PNG:" + path("im_palette%d.png" % depth)); ours("im_palette%d.png" % depth)
    few_colours_png(path("pil_palette.png"), path("few_colours.png")); ours("few_colours.png")
    magick([rgb, "-interlace", "PNG"], "PNG24:" + path("im_interlaced_rgb.png")); ours("im_interlaced_rgb.png")
    magick([master, "-interlace", "PNG"], "PNG32:" + path("im_interlaced_rgba.png")); ours("im_interlaced_rgba.png")
    magick([rgb, "-colors", "4", "-interlace", "PNG", "-define", "png:bit-depth=2", "-define", "png:color-type=3"],
           "PNG:" + path("im_interlaced_palette2.png")); ours("im_interlaced_palette2.png")
    for channels, kind, ct in [(3, "rgb", 2), (4, "rgba", 6), (1, "gray", 0), (2, "graya", 4)]:
        raw = path("deep_%s.raw" % kind)
        with open(raw, "wb") as f:
            f.write(deep(channels))
        fmt = {3: "rgb", 4: "rgba", 1: "gray", 2: "gray"}[channels]
        if channels == 2:
            # Grey with alpha at 16 bits: ImageMagick reads it as grey-alpha from two planes.
            magick(["-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "16", "-endian", "MSB", "rgba:" + path("deep_rgba.raw"),
                    "-colorspace", "gray", "-define", "png:color-type=4", "-define", "png:bit-depth=16"],
                   "PNG:" + path("im_16_%s.png" % kind))
        else:
            magick(["-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "16", "-endian", "MSB", fmt + ":" + raw,
                    "-define", "png:color-type=%d" % ct, "-define", "png:bit-depth=16"], "PNG:" + path("im_16_%s.png" % kind))
        ours("im_16_%s.png" % kind)
        os.remove(raw) if channels != 4 else None
    magick(["-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "16", "-endian", "MSB", "rgba:" + path("deep_rgba.raw"),
            "-interlace", "PNG", "-define", "png:bit-depth=16"], "PNG64:" + path("im_16_interlaced.png"))
    ours("im_16_interlaced.png")
    os.remove(path("deep_rgba.raw"))

    # TIFF: PIL for each compression and kind of pixel, tiffcp for each
    # compression with and without the predictor, in strips and tiles, and
    # as BigTIFF; ImageMagick for 16 bits, associated alpha, min-is-white.
    kinds = {"rgb": base("RGB"), "rgba": base(), "grey": base("L"), "palette": base("RGB").quantize(200),
             "greyalpha": base("LA")}
    for kind, im in kinds.items():
        for compression in ["raw", "packbits", "tiff_lzw", "tiff_adobe_deflate"]:
            name = "pil_%s_%s.tif" % (kind, compression)
            im.save(path(name), compression=compression); ours(name)
    with open(path("deep16_rgba.raw"), "wb") as f:
        f.write(deep(4))
    magick(["-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "16", "-endian", "MSB", "rgba:" + path("deep16_rgba.raw"),
            "-alpha", "off", "-compress", "None"], "TIFF:" + path("im_16_rgb.tif")); ours("im_16_rgb.tif")
    magick(["-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "16", "-endian", "MSB", "rgba:" + path("deep16_rgba.raw"),
            "-compress", "None"], "TIFF:" + path("im_16_rgba.tif")); ours("im_16_rgba.tif")
    magick(["-size", "%dx%d" % (WIDTH, HEIGHT), "-depth", "16", "-endian", "LSB", "rgba:" + path("deep16_rgba.raw"),
            "-colorspace", "gray", "-alpha", "off", "-endian", "MSB", "-compress", "None"],
           "TIFF:" + path("im_16_grey_msb.tif")); ours("im_16_grey_msb.tif")
    os.remove(path("deep16_rgba.raw"))
    magick([master, "-define", "tiff:alpha=associated", "-compress", "None"], "TIFF:" + path("im_associated.tif")); ours("im_associated.tif")
    magick([master, "-define", "tiff:alpha=unassociated", "-compress", "None"], "TIFF:" + path("im_unassociated.tif")); ours("im_unassociated.tif")
    magick([rgb, "-colorspace", "gray", "-define", "tiff:photometric=min-is-white", "-compress", "None"],
           "TIFF:" + path("im_minwhite.tif")); ours("im_minwhite.tif")
    sources = {"rgb": path("pil_rgb_raw.tif"), "rgba": path("pil_rgba_raw.tif"), "grey": path("pil_grey_raw.tif"),
               "palette": path("pil_palette_raw.tif"), "rgb16": path("im_16_rgb.tif"), "rgba16": path("im_16_rgba.tif")}
    for kind, src in sources.items():
        for compression in ["none", "packbits", "lzw", "lzw:2", "zip", "zip:2"]:
            for layout, args in [("strips", ["-r", "7"]), ("onestrip", ["-r", str(HEIGHT)]), ("tiles", ["-t", "-w", "32", "-l", "16"]),
                                 ("big", ["-8", "-r", "5"])]:
                if kind in ("palette",) and ":2" in compression:
                    continue
                name = "tiffcp_%s_%s_%s.tif" % (kind, compression.replace(":", "p"), layout)
                subprocess.run(["tiffcp", "-c", compression] + args + [src, path(name)], check=True)
                # The codec does not read BigTIFF: it is compared with the classic file.
                if layout == "big":
                    like(name, "tiffcp_%s_%s_strips.tif" % (kind, compression.replace(":", "p")))
                else:
                    ours(name)
    # An extra sample of unspecified meaning; 16-bit min-is-white (tags changed by tiffset).
    shutil.copyfile(path("pil_rgba_raw.tif"), path("tiffset_extra_unspecified.tif"))
    subprocess.run(["tiffset", "-s", "338", "1", "0", path("tiffset_extra_unspecified.tif")], check=True)
    ours("tiffset_extra_unspecified.tif")
    shutil.copyfile(path("im_16_grey_msb.tif"), path("tiffset_minwhite16.tif"))
    subprocess.run(["tiffset", "-s", "262", "0", path("tiffset_minwhite16.tif")], check=True)
    ours("tiffset_minwhite16.tif")
    # Two pages: the first is read.
    subprocess.run(["tiffcp", path("pil_rgb_tiff_lzw.tif"), path("pil_grey_raw.tif"),
                    path("two_pages.tif")], check=True); ours("two_pages.tif")
    subprocess.run(["tiffcp", "-c", "jpeg", "-r", "16", path("pil_rgb_raw.tif"), path("tiffcp_jpeg.tif")], check=True); declined("tiffcp_jpeg.tif", "compression 7")

    with open(path("manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
