#!/usr/bin/python3
"""Makes the textures shipped in data/Textures (t_*.jpg, 512 x 512, seamless when tiled).

Needs Pillow (Debian: python3-pil). The pictures are committed; run this only to change them:
    /usr/bin/python3 scripts/make_textures.py [OUTPUT_FOLDER]
Every texture comes from a fixed seed, so a run gives the same pictures again.
"""
import math
import os
import random
import sys

from PIL import Image, ImageFilter

SIZE = 512
QUALITY = 85


def noise(rng, size=SIZE):
    """White noise, one grey byte per pixel."""
    return Image.frombytes("L", (size, size), bytes(rng.randrange(256) for _ in range(size * size)))


def wrap_blur(img, radius):
    """Gaussian blur that wraps around the edges, so the picture tiles without seams."""
    w, h = img.size
    big = Image.new(img.mode, (3 * w, 3 * h))
    for i in range(3):
        for j in range(3):
            big.paste(img, (i * w, j * h))
    big = big.filter(ImageFilter.GaussianBlur(radius))
    return big.crop((w, h, 2 * w, 2 * h))


def value_noise(rng, cells):
    """Smooth noise with `cells` features across the picture, seamless."""
    small = noise(rng, cells)
    big = Image.new("L", (3 * cells, 3 * cells))
    for i in range(3):
        for j in range(3):
            big.paste(small, (i * cells, j * cells))
    big = big.resize((3 * SIZE, 3 * SIZE), Image.BICUBIC)
    return big.crop((SIZE, SIZE, 2 * SIZE, 2 * SIZE))


def stretch(img):
    """Levels stretched to the full range."""
    lo, hi = img.getextrema()
    if hi <= lo:
        return img
    return img.point(lambda v: (v - lo) * 255 // (hi - lo))


def octaves(rng, layers):
    """Sum of value noise layers [(cells, weight), ...], stretched to 0..255."""
    acc = [0.0] * (SIZE * SIZE)
    for cells, weight in layers:
        data = value_noise(rng, cells).getdata()
        for k, v in enumerate(data):
            acc[k] += weight * v
    lo, hi = min(acc), max(acc)
    return Image.frombytes("L", (SIZE, SIZE), bytes(int((v - lo) * 255 / (hi - lo)) for v in acc))


def colourise(grey, dark, light):
    """Maps grey 0..255 linearly between two RGB colours."""
    lut = []
    for c in range(3):
        lut += [round(dark[c] + (light[c] - dark[c]) * v / 255) for v in range(256)]
    return Image.merge("RGB", (grey, grey, grey)).point(lut)


def paper(rng):
    fibres = stretch(wrap_blur(noise(rng), 0.8))
    cloud = octaves(rng, [(8, 1.0), (32, 0.5)])
    grey = Image.blend(cloud, fibres, 0.45).point(lambda v: 200 + v * 55 // 255)
    return colourise(grey, (150, 145, 135), (255, 252, 244))


def canvas(rng):
    grain = stretch(wrap_blur(noise(rng), 1.0)).getdata()
    period = 8  # divides SIZE, so the weave tiles
    px = []
    for y in range(SIZE):
        for x in range(SIZE):
            warp = 0.5 + 0.5 * math.cos(2 * math.pi * x / period)
            weft = 0.5 + 0.5 * math.cos(2 * math.pi * y / period)
            over = warp if ((x // period + y // period) % 2) else weft
            v = 150 + 70 * over + 0.25 * (grain[y * SIZE + x] - 128)
            px.append(max(0, min(255, int(v))))
    return colourise(Image.frombytes("L", (SIZE, SIZE), bytes(px)), (90, 78, 60), (245, 232, 205))


def linen(rng):
    # Threads of varying thickness: one random profile per row and per column.
    rows = [rng.uniform(0.6, 1.0) for _ in range(SIZE)]
    cols = [rng.uniform(0.6, 1.0) for _ in range(SIZE)]
    slub = value_noise(rng, 64).getdata()
    grain = noise(rng).getdata()
    px = []
    for y in range(SIZE):
        for x in range(SIZE):
            t = 0.5 * (rows[y] * (0.6 + 0.4 * math.sin(math.pi * y / 2)) +
                       cols[x] * (0.6 + 0.4 * math.sin(math.pi * x / 2)))
            v = 120 + 120 * t + 0.15 * (slub[y * SIZE + x] - 128) + 0.06 * (grain[y * SIZE + x] - 128)
            px.append(max(0, min(255, int(v))))
    img = wrap_blur(Image.frombytes("L", (SIZE, SIZE), bytes(px)), 0.6)
    return colourise(img, (95, 92, 84), (236, 230, 214))


def stone(rng):
    body = octaves(rng, [(4, 1.0), (16, 0.6), (64, 0.35), (128, 0.2)])
    speck = noise(rng).point(lambda v: 0 if v < 10 else (255 if v > 250 else 128))
    grey = Image.blend(body, speck, 0.12)
    return colourise(grey, (70, 70, 72), (215, 212, 205))


def wood(rng):
    turb = octaves(rng, [(4, 1.0), (16, 0.35)]).getdata()
    fine = wrap_blur(noise(rng), 0.7).getdata()
    rings = 14  # whole rings over the height, so the grain tiles
    px = []
    for y in range(SIZE):
        for x in range(SIZE):
            phase = rings * y / SIZE + 1.6 * turb[y * SIZE + x] / 255
            ring = 0.5 + 0.5 * math.sin(2 * math.pi * phase)
            v = 60 + 150 * ring ** 1.8 + 0.25 * (fine[y * SIZE + x] - 128)
            px.append(max(0, min(255, int(v))))
    # The grain runs along the board: stretch it sideways by blurring along x only.
    img = Image.frombytes("L", (SIZE, SIZE), bytes(px))
    return colourise(img, (92, 52, 24), (222, 172, 112))


def parchment(rng):
    blotch = octaves(rng, [(4, 1.0), (8, 0.8), (32, 0.3)])
    fibre = stretch(wrap_blur(noise(rng), 1.2))
    grey = Image.blend(blotch, fibre, 0.2).point(lambda v: 120 + v * 135 // 255)
    return colourise(grey, (150, 110, 55), (250, 235, 195))


def marble(rng):
    turb = octaves(rng, [(4, 1.0), (8, 0.5), (32, 0.25)]).getdata()
    px = []
    for y in range(SIZE):
        for x in range(SIZE):
            phase = 3 * (x + y) / SIZE + 2.2 * turb[y * SIZE + x] / 255
            vein = abs(math.sin(math.pi * phase)) ** 0.35
            px.append(int(70 + 180 * vein))
    return colourise(Image.frombytes("L", (SIZE, SIZE), bytes(px)), (60, 62, 70), (246, 244, 240))


TEXTURES = [
    ("t_paper", paper, 11),
    ("t_canvas", canvas, 12),
    ("t_linen", linen, 13),
    ("t_stone", stone, 14),
    ("t_wood", wood, 15),
    ("t_parchment", parchment, 16),
    ("t_marble", marble, 17),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "Textures")
    os.makedirs(out, exist_ok=True)
    for name, make, seed in TEXTURES:
        path = os.path.join(out, name + ".jpg")
        make(random.Random(seed)).save(path, "JPEG", quality=QUALITY, optimize=True)
        print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
