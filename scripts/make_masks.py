#!/usr/bin/python3
"""Makes the stock density masks shipped in data/Masks (greyscale JPEGs, 400 x 400).

Black keeps the mosaic's characters at full size, white shrinks them. Needs Pillow
(Debian: python3-pil). The pictures are committed; run this only to change them:
    /usr/bin/python3 scripts/make_masks.py [OUTPUT_FOLDER]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SIZE = 400
QUALITY = 85


def field(f):
    """A grey picture from f(u, v) -> 0..1 with u, v in -1..1 (y downwards)."""
    px = bytearray(SIZE * SIZE)
    for y in range(SIZE):
        v = (y + 0.5) / SIZE * 2 - 1
        for x in range(SIZE):
            u = (x + 0.5) / SIZE * 2 - 1
            px[y * SIZE + x] = max(0, min(255, round(255 * f(u, v))))
    return Image.frombytes("L", (SIZE, SIZE), bytes(px))


def smooth(t):
    t = max(0.0, min(1.0, t))
    return t * t * (3 - 2 * t)


def ball(u, v):
    # A lit sphere: dark in the middle, light towards its rim and outside.
    r = math.hypot(u, v) / 0.85
    return 1.0 if r >= 1 else 0.15 + 0.85 * r ** 2


def roll(u, v):
    # A horizontal cylinder: dark along the middle, light at top and bottom.
    return 1 - math.cos(v * math.pi / 2) ** 2


def diamond(u, v):
    return smooth((abs(u) + abs(v)) / 1.2)


def band(u, v):
    return smooth((abs(v) - 0.2) / 0.25)


def cross(u, v):
    d = min(abs(u), abs(v))
    return smooth((d - 0.14) / 0.12)


def wave(u, v):
    return 0.5 + 0.5 * math.sin(3 * math.pi * (v + 0.15 * math.sin(2.5 * math.pi * u)))


def spiral(u, v):
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    return 0.5 + 0.5 * math.cos(a - 7 * math.pi * r)


def drawn(draw_figure, blur=6):
    """White picture with a black figure, its edge softened."""
    img = Image.new("L", (SIZE, SIZE), 255)
    draw_figure(ImageDraw.Draw(img))
    return img.filter(ImageFilter.GaussianBlur(blur))


def eye(d):
    # Almond-shaped eye made of two circle arcs, a dark iris and a black pupil.
    pts = []
    for k in range(0, 181):
        t = math.pi * k / 180
        pts.append((200 - 170 * math.cos(t), 200 - 95 * math.sin(t) ** 1.2))
    for k in range(0, 181):
        t = math.pi * k / 180
        pts.append((200 + 170 * math.cos(t), 200 + 95 * math.sin(t) ** 1.2))
    d.polygon(pts, fill=170)
    d.ellipse((130, 130, 270, 270), fill=60)
    d.ellipse((172, 172, 228, 228), fill=0)
    d.ellipse((208, 160, 228, 180), fill=230)  # highlight


def woman(d):
    d.ellipse((110, 40, 290, 250), fill=40)            # hair
    d.rectangle((110, 140, 290, 330), fill=40)         # hair falling to the shoulders
    d.ellipse((140, 70, 260, 230), fill=0)             # face
    d.rectangle((178, 210, 222, 290), fill=0)          # neck
    d.ellipse((50, 270, 350, 520), fill=0)             # shoulders


def man(d):
    d.ellipse((135, 50, 265, 230), fill=0)             # head
    d.chord((135, 45, 265, 175), 180, 360, fill=40)    # short hair
    d.rectangle((170, 200, 230, 290), fill=0)          # neck
    d.ellipse((20, 260, 380, 560), fill=0)             # broad shoulders


MASKS = [
    ("EyeMask", lambda: drawn(eye, 3)),
    ("WomanMask", lambda: drawn(woman)),
    ("ManMask", lambda: drawn(man)),
    ("SpiralMask", lambda: field(spiral)),
    ("WaveMask", lambda: field(wave)),
    ("DiamondMask", lambda: field(diamond)),
    ("RollMask", lambda: field(roll)),
    ("CrossMask", lambda: field(cross)),
    ("BandMask", lambda: field(band)),
    ("BallMask", lambda: field(ball)),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "data", "Masks")
    os.makedirs(out, exist_ok=True)
    for name, make in MASKS:
        path = os.path.join(out, name + ".jpg")
        make().save(path, "JPEG", quality=QUALITY, optimize=True)
        print(path, os.path.getsize(path))


if __name__ == "__main__":
    main()
