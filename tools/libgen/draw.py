"""Pictures of the sample library, drawn with Pillow.

Page pictures are story scenes (libgen/scenes.py) with light grounds under their text
frames; items are small scenes or shapes; controls are simple icons. No picture carries
lettering, except the title picture (the book's title as art), a cover's English title on
its ribbon and on the shelf's cover pictures, the card game's digits, the language
marks of the controls and the app's name on the book-opening cover; `LABELS` (make-library --labels) adds debugging labels
naming each picture's page and entry. Every PNG records the text drawn on it in its
"drawn-text" chunk (a JSON list), which tools/check-library reads.
"""
import json
import math
import random

from PIL import Image, ImageDraw, ImageFont, ImageOps, PngImagePlugin

from . import model, scenes, texts

FONT_BOLD = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc"
FONT_REGULAR = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
SS = 2  # supersampling of shapes

_fonts = {}
LABELS = False  # debugging labels on the pictures
_drawn = []  # text drawn on the picture being made


def font(size, bold=True):
    size = max(6, int(size))
    key = (size, bold)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_BOLD if bold else FONT_REGULAR, size)
    return _fonts[key]


hsv = scenes.hsv
book_hue = scenes.book_hue


def save(img, path):
    """PNG, palette-reduced when that keeps the picture (small files, fast to write), with the
    text drawn on it since the last save in its "drawn-text" chunk, and what the last story
    scene drawn for it shows in its "drawn-scene" chunk (tools/check-library compares it
    with the page's sentences)."""
    if img.mode == "RGB":
        img = img.quantize(192, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
    info = PngImagePlugin.PngInfo()
    info.add_text("drawn-text", json.dumps(_drawn, ensure_ascii=False))
    del _drawn[:]
    if scenes.last_drawn is not None:
        info.add_text("drawn-scene", json.dumps(scenes.last_drawn, sort_keys=True))
        scenes.last_drawn = None
    img.save(path, "PNG", compress_level=6, pnginfo=info)


def write(draw, xy, text, **kw):
    """Draws text and records it for the picture's "drawn-text" chunk."""
    _drawn.append(text)
    draw.text(xy, text, **kw)


def fit_text(draw, text, max_w, max_h, bold=True, start=None):
    size = start or max_h
    while size > 6:
        f = font(size, bold)
        box = draw.textbbox((0, 0), text, font=f)
        if box[2] - box[0] <= max_w and box[3] - box[1] <= max_h:
            return f
        size = int(size * 0.85)
    return font(6, bold)


def centred_text(draw, xy, text, f, fill, stroke=None):
    x, y = xy
    kw = {}
    if stroke:
        kw = {"stroke_width": max(1, f.size // 14), "stroke_fill": stroke}
    write(draw, (x, y), text, font=f, fill=fill, anchor="mm", **kw)


def label(draw, w, h, lines, colour=(60, 60, 70, 255), plate=True):
    """Page number and entry name centred on a picture, on a soft plate when it fits (debugging only)."""
    if not LABELS or w < 24 or h < 14:
        return
    n = len(lines)
    line_h = min(h / (n + 0.6), w / 4.5, 44)
    fonts = [fit_text(draw, t, w * 0.86, line_h * (0.95 if i == 0 else 0.7)) for i, t in enumerate(lines)]
    heights = [f.size * 1.2 for f in fonts]
    total = sum(heights)
    widths = [draw.textlength(t, font=f) for t, f in zip(lines, fonts)]
    if plate and h >= 40:
        pw, ph = max(widths) + line_h * 0.6, total + line_h * 0.3
        draw.rounded_rectangle([w / 2 - pw / 2, h / 2 - ph / 2, w / 2 + pw / 2, h / 2 + ph / 2],
                               radius=min(ph / 3, 20), fill=(255, 255, 255, 190))
    y = h / 2 - total / 2
    for t, f, lh in zip(lines, fonts, heights):
        centred_text(draw, (w / 2, y + lh / 2), t, f, colour)
        y += lh


# ---- page pictures ----

def landscape(w, h, hue, rnd, evening=False):
    """A soft scene: sky, sun or moon, clouds, hills, trees and flowers (RGB)."""
    sw, sh = w * SS, h * SS
    top = hsv(hue + 190, 0.35 if not evening else 0.45, 0.98 if not evening else 0.75)
    bottom = hsv(hue + 30, 0.18, 1.0) if not evening else hsv(hue + 10, 0.35, 0.95)
    sky = ImageOps.colorize(Image.linear_gradient("L").resize((sw, sh)), top[:3], bottom[:3])
    d = ImageDraw.Draw(sky)
    # sun or moon
    r = sh * 0.09
    cx, cy = sw * rnd.uniform(0.6, 0.9), sh * rnd.uniform(0.12, 0.25)
    d.ellipse([cx - r * 1.5, cy - r * 1.5, cx + r * 1.5, cy + r * 1.5], fill=hsv(50, 0.2, 1.0)[:3])
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=hsv(45, 0.55, 1.0)[:3] if not evening else (250, 240, 200))
    # clouds
    for _ in range(rnd.randint(2, 4)):
        x, y, s = sw * rnd.uniform(0, 1), sh * rnd.uniform(0.08, 0.35), sh * rnd.uniform(0.04, 0.07)
        for dx, dy, k in ((-1.2, 0.2, 0.8), (0, 0, 1.1), (1.2, 0.25, 0.85), (0.5, 0.4, 0.9), (-0.5, 0.4, 0.9)):
            d.ellipse([x + dx * s - k * s, y + dy * s - k * s, x + dx * s + k * s, y + dy * s + k * s],
                      fill=(255, 255, 255))
    # hills, back to front
    ground_hue = hue + rnd.choice([70, 90, 110])
    for i, level in enumerate((0.55, 0.66, 0.78)):
        c = hsv(ground_hue + i * 8, 0.35 + i * 0.08, 0.85 - i * 0.1)
        x0 = sw * rnd.uniform(-0.5, 0.1)
        d.ellipse([x0, sh * level, x0 + sw * rnd.uniform(1.0, 1.5), sh * (level + 0.9)], fill=c[:3])
        x1 = sw * rnd.uniform(0.4, 0.8)
        d.ellipse([x1, sh * (level + 0.04), x1 + sw * rnd.uniform(0.8, 1.2), sh * (level + 0.9)], fill=c[:3])
    # trees
    for _ in range(rnd.randint(2, 5)):
        x, base = sw * rnd.uniform(0.03, 0.97), sh * rnd.uniform(0.66, 0.86)
        th, tw = sh * rnd.uniform(0.08, 0.14), sw * 0.012
        d.rectangle([x - tw, base - th, x + tw, base], fill=(130, 95, 70))
        cr = th * rnd.uniform(0.55, 0.8)
        d.ellipse([x - cr, base - th - cr * 1.3, x + cr, base - th + cr * 0.7],
                  fill=hsv(ground_hue + rnd.uniform(-15, 15), 0.5, 0.6)[:3])
    # flowers
    for _ in range(rnd.randint(8, 18)):
        x, y, s = sw * rnd.uniform(0, 1), sh * rnd.uniform(0.8, 0.98), sh * 0.008
        petal = hsv(rnd.choice([0, 40, 300, 200, 55]), 0.5, 1.0)[:3]
        for a in range(5):
            ang = a * 2 * math.pi / 5
            px, py = x + math.cos(ang) * s * 1.4, y + math.sin(ang) * s * 1.4
            d.ellipse([px - s, py - s, px + s, py + s], fill=petal)
        d.ellipse([x - s * 0.8, y - s * 0.8, x + s * 0.8, y + s * 0.8], fill=(250, 220, 90))
    return sky.reduce(SS)


def debug_caption(img, page, caption):
    """The page number and caption across a page picture (debugging only)."""
    if not LABELS:
        return img
    w, h = img.size
    d = ImageDraw.Draw(img, "RGBA")
    big = fit_text(d, "p%d" % page, w * 0.3, h * 0.16)
    cx, cy = w * 0.5, h * 0.44
    centred_text(d, (cx, cy), "p%d" % page, big, (255, 255, 255, 200), stroke=(90, 90, 110, 160))
    small = fit_text(d, caption, w * 0.6, h * 0.045, bold=False)
    centred_text(d, (cx, cy + big.size * 0.7 + small.size * 0.65 - 2), caption, small, (70, 70, 90))
    return img


def two_lines(text):
    """A title broken in two: before "and", else at the middle space."""
    words = text.split(" ")
    cut = words.index("and") if "and" in words[1:] else (len(words) + 1) // 2
    return [" ".join(words[:cut]), " ".join(words[cut:])]


def title_lines(d, text, w, h, smallest, size=None):
    """(font, lines) of a title set in a box w x h: one line, or two broken at "and" or the
    middle space where one would be small; None where even two lines would be below `smallest` px.
    With `size`, set at that size: one line where it fits the width, else two."""
    if size:
        f = font(size)
        return (f, [text] if d.textlength(text, font=f) <= w or " " not in text else two_lines(text))
    one = fit_text(d, text, w, h * 0.62)
    if one.size >= h * 0.42 or " " not in text:
        return (one, [text]) if one.size >= smallest else None
    lines = two_lines(text)
    two = min((fit_text(d, line, w, h * 0.4) for line in lines), key=lambda f: f.size)
    best = max((one, [text]), (two, lines), key=lambda c: c[0].size)
    return best if best[0].size >= smallest else None


def letter_title(img, book, box, colour, smallest=10, size=None):
    """The book's English title on the ribbon `box` ([left, top, right, bottom]) of a cover picture,
    at `size` px where given, else as large as the ribbon allows."""
    title = texts.Book(book).titles["en"]
    d = ImageDraw.Draw(img, "RGBA")
    left, top, right, bottom = box
    w, h = right - left, bottom - top
    set_ = title_lines(d, title, w * 0.9, h, smallest, size)
    if set_ is None:
        return img
    f, lines = set_
    for i, line in enumerate(lines):
        y = top + h * (0.5 if len(lines) == 1 else 0.3 + 0.4 * i)
        centred_text(d, ((left + right) / 2, y), line, f, colour, stroke=(255, 255, 255, 230))
    return img


def page_picture(page, w, h, scene, panels=None, view=None):
    """A page's own picture: its story scene (a cover's title art on covers), grounds under its text.
    `view` ([left, top, w, h]): the part the screen shows of a picture larger than the screen,
    where the scene is drawn again at that size."""
    paint = scenes.cover if scene["role"] in ("front_cover", "back_cover", "opening") else scenes.draw
    if scene["role"] in ("front_cover", "back_cover", "opening"):
        # a cover's title on its ribbon, in English whatever the text language
        def paint(scene, w, h, panels=None, plain=paint):
            img = plain(scene, w, h, panels)
            return letter_title(img, scene["book"], scenes.ribbon_box(w, h), hsv(book_hue(scene["book"]), 0.7, 0.35))
    if not view:
        return paint(scene, w, h, panels)
    img = paint(scene, w, h)
    left, top, vw, vh = view
    # the part on the screen drawn at its size, with the text frames' grounds in it
    clear_of = [[l - left, t - top, r - left, b - top] for l, t, r, b in scene.get("clear_of", [])]
    shown = [[l - left, t - top, pw, ph] for l, t, pw, ph in panels or []]
    img.paste(paint(dict(scene, clear_of=clear_of), vw, vh, shown or None), (left, top))
    for e in [e for kind in ("animals", "things", "sky", "scenery", "water") for e in scenes.last_drawn.get(kind, [])]:
        e["box"] = [e["box"][0] + left, e["box"][1] + top, e["box"][2] + left, e["box"][3] + top]
    scenes.last_drawn["grounds"] = [[l + left, t + top, r + left, b + top] for l, t, r, b in scenes.last_drawn["grounds"]]
    return img


def card(w, h, fill, outline, lines, radius=None):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = radius if radius is not None else min(w, h) * 0.18
    bw = max(1, min(w, h) // 30)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=r, fill=fill, outline=outline, width=bw)
    label(d, w, h, lines)
    return img


def arrow(w, h, colour, lines=None, towards=None):
    """An arrow pointing right (or down when the picture is taller than wide), or `towards`
    "left", "right", "up" or "down" along its long side."""
    sw, sh = w * SS, h * SS
    img = Image.new("RGBA", (sw, sh), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if w >= h:
        shaft = [(0, sh * 0.32), (sw * 0.6, sh * 0.32), (sw * 0.6, 0), (sw, sh / 2), (sw * 0.6, sh),
                 (sw * 0.6, sh * 0.68), (0, sh * 0.68)]
    else:
        shaft = [(sw * 0.32, 0), (sw * 0.32, sh * 0.6), (0, sh * 0.6), (sw / 2, sh), (sw, sh * 0.6),
                 (sw * 0.68, sh * 0.6), (sw * 0.68, 0)]
    d.polygon(shaft, fill=colour)
    img = img.reduce(SS)
    if towards in ("left", "up"):
        img = img.transpose(Image.Transpose.FLIP_LEFT_RIGHT if w >= h else Image.Transpose.FLIP_TOP_BOTTOM)
    if lines:
        label(ImageDraw.Draw(img), w, h, lines, plate=False)
    return img


def item_shape(w, h, hue, seed):
    """A page item without a scene of its own: a flower, a star, a heart or a butterfly."""
    sw, sh = w * SS, h * SS
    img = Image.new("RGBA", (sw, sh), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy, r = sw / 2, sh / 2, min(sw, sh) * 0.42
    kind = seed % 4
    colour = hsv(hue + seed * 37, 0.55, 0.95)
    line = (60, 45, 40, 255)
    lw = max(1, int(r / 14))
    if kind == 0:
        for a in range(6):
            ang = a * math.pi / 3
            x, y = cx + math.cos(ang) * r * 0.55, cy + math.sin(ang) * r * 0.55
            d.ellipse([x - r * 0.4, y - r * 0.4, x + r * 0.4, y + r * 0.4], fill=colour, outline=line, width=lw)
        d.ellipse([cx - r * 0.35, cy - r * 0.35, cx + r * 0.35, cy + r * 0.35], fill=(250, 220, 90), outline=line,
                  width=lw)
    elif kind == 1:
        pts = [(cx + (r if i % 2 == 0 else r * 0.45) * math.cos(-math.pi / 2 + math.pi * i / 5),
                cy + (r if i % 2 == 0 else r * 0.45) * math.sin(-math.pi / 2 + math.pi * i / 5)) for i in range(10)]
        d.polygon(pts, fill=(255, 215, 80), outline=line, width=lw)
    elif kind == 2:
        d.ellipse([cx - r, cy - r * 0.8, cx, cy + r * 0.2], fill=colour)
        d.ellipse([cx, cy - r * 0.8, cx + r, cy + r * 0.2], fill=colour)
        d.polygon([(cx - r * 0.97, cy - r * 0.1), (cx + r * 0.97, cy - r * 0.1), (cx, cy + r)], fill=colour)
    else:
        for side in (-1, 1):
            d.ellipse([cx + min(0, side * r), cy - r * 0.8, cx + max(0, side * r), cy + r * 0.1], fill=colour,
                      outline=line, width=lw)
            d.ellipse([cx + min(0, side * r * 0.7), cy, cx + max(0, side * r * 0.7), cy + r * 0.7],
                      fill=hsv(hue + seed * 37 + 40, 0.5, 0.95), outline=line, width=lw)
        d.ellipse([cx - r * 0.12, cy - r * 0.7, cx + r * 0.12, cy + r * 0.7], fill=(70, 55, 50))
    return img.reduce(SS)


def entry_picture(page, e, scene, towards=None, panels=None, caption="", view=None):
    """Picture of one layout entry of a book page or the reload page. `scene`: what the page
    (for a retell picture: its story page) shows; `towards` turns a retell arrow; `panels`
    ([left, top, w, h] on the page picture) are the text frames that get light grounds."""
    book = model.book_of_page(page) or 0
    hue = book_hue(book)
    name = e.name
    lines = ["p%d" % page, name]
    if name == "pageIn":
        return debug_caption(page_picture(page, e.w, e.h, scene, panels, view), page, caption)
    own = activity_picture(page, e)
    if own is not None:
        return own
    if name.startswith("frame_"):
        return card(e.w, e.h, (255, 255, 255, 235), (120, 120, 140, 255), lines, radius=min(e.w, e.h) * 0.25)
    if name.startswith("items_02_"):
        return arrow(e.w, e.h, hsv(hue + 20, 0.7, 0.95), lines if e.w * e.h > 2500 else None, towards)
    if name.startswith("items_01_") and scene:
        img = scenes.draw(scene, e.w, e.h).convert("RGBA")
        d = ImageDraw.Draw(img)
        d.rounded_rectangle([0, 0, e.w - 1, e.h - 1], radius=12, outline=(255, 255, 255, 255),
                            width=max(2, e.w // 40))
        label(d, e.w, e.h, lines)
        return _round_corners(img, 12)
    if name == "title":
        b = texts.Book(book) if book else None
        title = b.titles["en"] if b else "Title"
        img = Image.new("RGBA", (e.w, e.h), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle([0, 0, e.w - 1, e.h - 1], radius=min(e.w, e.h) * 0.3, fill=hsv(hue, 0.3, 1.0),
                            outline=hsv(hue, 0.6, 0.7), width=max(2, min(e.w, e.h) // 20))
        # the title picture shows the book's title as its art, in one line or two, as large as the box allows
        f, rows = title_lines(d, title, e.w * 0.86, e.h * 0.8, 6)
        for i, row in enumerate(rows):
            y = e.h / 2 + (i - (len(rows) - 1) / 2) * f.size * 1.25
            centred_text(d, (e.w / 2, y), row, f, hsv(hue, 0.7, 0.45))
        return img
    if name in ACTIVITY_PICTURES:
        return ACTIVITY_PICTURES[name](e.w, e.h, hue)
    if e.w >= 1000 and e.h >= 600:
        # a full-screen layer above the page picture: foreground grass, mostly clear
        img = Image.new("RGBA", (e.w, e.h), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        for i in range(0, e.w, 18):
            gh = 30 + (i * 37) % 50
            d.polygon([(i, e.h), (i + 9, e.h - gh), (i + 18, e.h)], fill=hsv(hue + 100, 0.6, 0.55))
        label(d, e.w, e.h, lines, plate=False)
        return img
    img = item_shape(e.w, e.h, hue, sum(ord(c) for c in name) + page)
    label(ImageDraw.Draw(img), e.w, e.h, lines, plate=False)
    return img


# ---- activity pictures ----

PUZZLE_SIDE = 3


def puzzle_piece(n, w, h):
    """Piece n (1 top left, row by row) of a landscape cut into a 3 x 3 grid, a tile with a bevel."""
    # a bright scene a child knows again piece by piece: two friends, a house, the sun and a rainbow
    scene = {"book": 26, "k": 0, "role": "story", "place": "garden", "sky": "rainbow", "props": ["house"],
             "weather": ["sun", "rainbow"], "hero": "fox", "friend": "duck", "others": []}
    whole = scenes.draw(scene, w * PUZZLE_SIDE, h * PUZZLE_SIDE).convert("RGBA")
    scenes.last_drawn = None
    d = ImageDraw.Draw(whole)
    cx, cy = w * PUZZLE_SIDE / 2, h * PUZZLE_SIDE / 2
    r = min(w, h) * 0.9
    d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(255, 255, 255, 230), width=max(4, w // 14))
    col, row = (n - 1) % PUZZLE_SIDE, (n - 1) // PUZZLE_SIDE
    img = whole.crop((col * w, row * h, col * w + w, row * h + h))
    d = ImageDraw.Draw(img)
    # a tile's bevel: light along its top and left, shade along its bottom and right
    d.line([(1, h - 2), (1, 1), (w - 2, 1)], fill=(255, 255, 255, 230), width=3)
    d.line([(w - 2, 2), (w - 2, h - 2), (2, h - 2)], fill=(60, 60, 80, 150), width=3)
    return img


def pips(d, cx, cy, r, n, fill):
    """n dots in a ring (one in the middle) inside radius r: a count without digits."""
    dot = r * (0.3 if n <= 4 else 0.2)
    if n == 1:
        d.ellipse([cx - dot, cy - dot, cx + dot, cy + dot], fill=fill)
        return
    for i in range(n):
        a = -math.pi / 2 + 2 * math.pi * i / n
        x, y = cx + math.cos(a) * (r - dot), cy + math.sin(a) * (r - dot)
        d.ellipse([x - dot, y - dot, x + dot, y + dot], fill=fill)


def hanoi_towers(w, h, hue):
    """The towers game's board: a light wooden board where the three tower buttons lie (their
    faint tint lies on it), a base and three posts."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([6, 10, w - 7, h - 2], radius=22, fill=(250, 236, 205, 255), outline=hsv(hue + 30, 0.5, 0.55),
                        width=5)
    for y in range(40, h - 40, 46):
        d.line([(24, y), (w - 25, y)], fill=(238, 220, 185, 255), width=3)
    d.rounded_rectangle([0, h - 34, w - 1, h - 1], radius=12, fill=hsv(hue + 30, 0.5, 0.55))
    for i in range(3):
        x = w / 6 + i * w / 3
        d.rounded_rectangle([x - 9, 20, x + 9, h - 30], radius=9, fill=hsv(hue + 30, 0.45, 0.45))
    return img


def hanoi_piece(w, h, hue, weight):
    """A towers piece: a rounded wooden ring seen from the side, a shine along its top."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle([0, 0, w - 1, h - 1], radius=h * 0.4, fill=hsv(hue + 60 * weight, 0.65, 0.95),
                                          outline=(255, 255, 255, 255), width=3)
    # shine and shade laid over the ring, which stays opaque: the post passes behind it
    light = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(light)
    d.rounded_rectangle([h * 0.35, h * 0.2, w - h * 0.35, h * 0.36], radius=h * 0.08, fill=(255, 255, 255, 110))
    d.rounded_rectangle([3, h * 0.62, w - 4, h - 4], radius=h * 0.3, fill=hsv(hue + 60 * weight, 0.7, 0.75, 140))
    shape = img.getchannel("A")
    img.alpha_composite(light)
    img.putalpha(shape)
    return img


def close_pill(w, h, hue):
    """The door's close button: a pill with a little door shutting, arrows towards it."""
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    sw, sh = w * SS, h * SS
    d.rounded_rectangle([0, 0, sw - 1, sh - 1], radius=sh / 2, fill=hsv(hue + 180, 0.5, 0.9),
                        outline=(255, 255, 255, 255), width=3 * SS)
    cx, cy = sw / 2, sh / 2
    dw, dh = sh * 0.32, sh * 0.62
    d.rounded_rectangle([cx - dw / 2, cy - dh / 2, cx + dw / 2, cy + dh / 2], radius=SS * 3, fill=(170, 115, 70),
                        outline=(255, 255, 255), width=2 * SS)
    d.ellipse([cx + dw * 0.15, cy - SS * 3, cx + dw * 0.15 + SS * 6, cy + SS * 3], fill=(250, 215, 90))
    for side in (-1, 1):  # arrows pointing in at the door
        tip = cx + side * (dw / 2 + sh * 0.12)
        tail = cx + side * (dw / 2 + sh * 0.55)
        d.line([(tail, cy), (tip, cy)], fill=(255, 255, 255), width=int(sh * 0.1))
        d.polygon([(tip - side * sh * 0.02, cy), (tip + side * sh * 0.16, cy - sh * 0.14), (tip + side * sh * 0.16, cy + sh * 0.14)],
                  fill=(255, 255, 255))
    return img.reduce(SS)


def map_picture(w, h, hue):
    """The pinch-zoom picture: a landscape with a village and a winding road to look at closely."""
    rnd = random.Random(742)
    img = landscape(w, h, hue + 90, rnd).convert("RGBA")
    sw, sh = w * SS, h * SS
    big_img = img.resize((sw, sh))
    d = ImageDraw.Draw(big_img, "RGBA")
    road = [(sw * (0.1 + 0.8 * t), sh * (0.98 - 0.3 * t) + math.sin(t * 9) * sh * 0.04) for t in (i / 30 for i in range(31))]
    d.line(road, fill=(235, 215, 170, 255), width=int(sh * 0.03), joint="curve")
    for i in range(5):  # little houses along the road
        x, base = road[4 + i * 5]
        s = sh * 0.035
        d.rectangle([x - s, base - s * 2.4, x + s, base - s * 1.1], fill=hsv(hue + i * 50, 0.25, 0.98), outline=(90, 70, 60),
                    width=SS * 2)
        d.polygon([(x - s * 1.3, base - s * 2.3), (x, base - s * 3.3), (x + s * 1.3, base - s * 2.3)],
                  fill=hsv(hue + i * 50, 0.6, 0.8), outline=(90, 70, 60))
    img = big_img.reduce(SS)
    # zoomed, the map's sky lies under the page's text: a light ground over it, as under all text
    scenes._soft(img, (0, 0, w, h * MAP_TEXT_GROUND), alpha=215)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=16, outline=(255, 255, 255, 255), width=6)
    return _round_corners(img, 16)


MAP_TEXT_GROUND = 0.3  # of the map's height from its top: where the text lies on it zoomed


ACTIVITY_PICTURES = {
    "hanoi_towers": hanoi_towers,
    "hanoi_1": lambda w, h, hue: hanoi_piece(w, h, hue, 1),
    "hanoi_2": lambda w, h, hue: hanoi_piece(w, h, hue, 2),
    "hanoi_3": lambda w, h, hue: hanoi_piece(w, h, hue, 3),
    "hanoi_4": lambda w, h, hue: hanoi_piece(w, h, hue, 4),
    "door_close": lambda w, h, hue: close_pill(w, h, hue),
    "map": map_picture,
}


def _round_corners(img, r):
    mask = Image.new("L", img.size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, img.size[0] - 1, img.size[1] - 1], radius=r, fill=255)
    out = Image.new("RGBA", img.size, (0, 0, 0, 0))
    out.paste(img, (0, 0), mask)
    return out


# ---- the home page ----

def home_background(w, h):
    sw, sh = w * SS, h * SS
    img = ImageOps.colorize(Image.linear_gradient("L").resize((sw, sh)), (255, 236, 210), (245, 214, 180))
    d = ImageDraw.Draw(img)
    # wallpaper dots
    for y in range(0, sh, 80 * SS):
        for x in range((y // (80 * SS)) % 2 * 40 * SS, sw, 80 * SS):
            d.ellipse([x - 6 * SS, y - 6 * SS, x + 6 * SS, y + 6 * SS], fill=(250, 225, 195))
    # window
    d.rounded_rectangle([60 * SS, 26 * SS, 230 * SS, 166 * SS], radius=16 * SS, fill=(190, 225, 250),
                        outline=(170, 120, 80), width=8 * SS)
    d.line([145 * SS, 26 * SS, 145 * SS, 166 * SS], fill=(170, 120, 80), width=6 * SS)
    # the shelf board under the covers and the floor
    d.rectangle([0, 585 * SS, sw, 610 * SS], fill=(160, 105, 65))
    d.rectangle([0, 610 * SS, sw, 625 * SS], fill=(120, 78, 48))
    d.rectangle([0, 660 * SS, sw, sh], fill=(205, 160, 115))
    img = img.reduce(SS)
    label(ImageDraw.Draw(img), w, h, ["p1 pageIn"])
    return img


# The shelf's read mark over a cover (the app's "imgAdd/done.png", 35 x 105 px, its centre 92 px
# left of the cover's and 57 above): the title keeps right of it.
READ_MARK_W, READ_MARK_H, READ_MARK_LEFT_OF_CENTRE, READ_MARK_ABOVE_CENTRE = 35, 105, 92, 57


def shelf_band(w, h):
    """[left, top, right, bottom] of the title band across the top of a shelf cover w x h,
    clear of the read mark at its left."""
    m = max(6, w // 14)
    mark_right = w / 2 - READ_MARK_LEFT_OF_CENTRE + READ_MARK_W / 2
    return [max(m + 4, mark_right + 4), m + 4, w - m - 4, m + 4 + (h - 2 * m) * 0.3]


def shelf_title_size(w, h):
    """The one size every shelf title is set at: the largest at which each, in one line or two,
    fits its band."""
    left, top, right, bottom = shelf_band(w, h)
    d = ImageDraw.Draw(Image.new("RGBA", (1, 1)))
    titles = [texts.Book(b).titles["en"] for b in range(1, model.BOOK_COUNT + 1)]
    size = int((bottom - top) * 0.4)  # two lines 0.4 of the band apart
    while size > 6:
        f = font(size)
        if all(max(d.textlength(line, font=f) for line in title_lines(d, t, (right - left) * 0.9, 0, 0, size)[1])
                   <= (right - left) * 0.9
               for t in titles):
            return size
        size -= 1
    return size


def home_cover(kk, w, h, scene=None):
    """A book on the shelf: its board in the book's colour round a window on its cover scene
    (`scene`: what the book's cover page shows), the title across the top, all titles at one size."""
    book = model.book_of_cover(kk)
    hue = book_hue(book)
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=18, fill=hsv(hue, 0.45, 0.95), outline=hsv(hue, 0.6, 0.6),
                        width=3)
    m = max(6, w // 14)
    scene = scene or scenes.describe(book, 2, [], "front_cover")
    # the title band and the read mark's corner: nothing of the scene under them
    band = shelf_band(w, h)
    mark = [0, 0, w / 2 - READ_MARK_LEFT_OF_CENTRE + READ_MARK_W / 2, h / 2 - READ_MARK_ABOVE_CENTRE + READ_MARK_H / 2]
    quiet = [[band[0] - m, band[1] - m, band[2] - m, band[3] - m], [-m, -m, mark[2] - m, mark[3] - m]]
    scene = dict(scene, big=True, quiet=scene.get("quiet", []) + quiet, clear_of=scene.get("clear_of", []) + quiet)
    inner = scenes.draw(scenes.clear_of_edges(scene, w - 2 * m, h - 2 * m, m * 0.6), w - 2 * m, h - 2 * m)
    for e in scenes.last_drawn["animals"] + scenes.last_drawn["things"]:
        e["box"] = [v + m for v in e["box"]]
    img.paste(_round_corners(inner.convert("RGBA"), 10), (m, m), _round_corners(inner.convert("RGBA"), 10))
    d.rounded_rectangle(band, radius=8, fill=hsv(hue, 0.35, 0.98, 235), outline=hsv(hue, 0.6, 0.6), width=2)
    letter_title(img, book, band, hsv(hue, 0.7, 0.35), size=shelf_title_size(w, h))
    if book in model.LEVEL_ONE:
        # the level's star, in the corner below the band (the read mark takes the other)
        scenes.star(d, w - m - 18, band[3] + 20, 16, (255, 215, 70, 255))
    label(d, w, h, ["p1 items_01_%02d" % kk])
    return img


def home_entry(e, scene=None):
    """A picture of the home page; `scene`: what a shelf cover's book shows on its cover page."""
    name, w, h = e.name, e.w, e.h
    if name == "pageIn":
        return home_background(w, h)
    if name.startswith("items_01_"):
        return home_cover(int(name[-2:]), w, h, scene)
    if name.startswith("item_06_"):
        shelf = int(name[-2:]) + 1
        img = card(w, h, (255, 250, 235, 255), (160, 105, 65, 255), [name], radius=h / 2)
        d = ImageDraw.Draw(img)
        step = min(h * 0.5, (w - h) / max(1, shelf))
        for i in range(shelf):
            x = w / 2 + (i - (shelf - 1) / 2) * step
            d.ellipse([x - step * 0.3, h / 2 - step * 0.3, x + step * 0.3, h / 2 + step * 0.3], fill=hsv(shelf * 36, 0.6, 0.8))
        return img
    if name.startswith("item_05_"):
        shelf = int(name[-2:]) + 1
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse([w * SS / 2 - h * SS / 2, 0, w * SS / 2 + h * SS / 2 - 1, h * SS - 1],
                  fill=hsv(shelf * 36, 0.55, 0.95), outline=(255, 255, 255), width=3 * SS)
        img = img.reduce(SS)
        pips(ImageDraw.Draw(img), w / 2, h / 2, h * 0.32, shelf, (255, 255, 255))
        return img
    if name == "item_03_03":
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse([0, 0, w * SS - 1, h * SS - 1], fill=(255, 245, 220), outline=(200, 150, 90), width=4 * SS)
        img = img.reduce(SS)
        d = ImageDraw.Draw(img)
        for i in range(3):  # three books standing on a board
            x = w * (0.3 + 0.2 * i)
            d.rounded_rectangle([x - w * 0.07, h * 0.3, x + w * 0.07, h * 0.7], radius=3, fill=hsv(i * 120, 0.5, 0.85))
        d.rectangle([w * 0.18, h * 0.7, w * 0.82, h * 0.76], fill=(150, 100, 60))
        return img
    if name in ("item_04_03", "item_04_04"):
        img = arrow(w, h, (230, 130, 70, 255))
        return img.transpose(Image.Transpose.FLIP_LEFT_RIGHT) if name == "item_04_03" else img
    return card(w, h, (255, 200, 120, 255), (150, 90, 40, 255), [name])


# ---- control images under imgAdd/ ----

def _icon_base(w, h, fill, outline=(255, 255, 255, 255)):
    img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = min(w, h) * SS / 2 - 2 * SS
    cx, cy = w * SS / 2, h * SS / 2
    d.ellipse([cx - r, cy - r, cx + r, cy + r], fill=fill, outline=outline, width=max(1, SS * min(w, h) // 24))
    return img, d, cx, cy, r


def _finish(img, text=None, colour=(255, 255, 255), size=0.45):
    img = img.reduce(SS)
    if text:
        w, h = img.size
        centred_text(ImageDraw.Draw(img), (w / 2, h / 2), text, font(min(w, h) * size), colour)
    return img


def _mask(w, h, window):
    """A greyscale mask: white shows, black hides; `window` is (x0, y0, x1, y1) inside."""
    img = Image.new("L", (w, h), 0)
    ImageDraw.Draw(img).rectangle(window, fill=255)
    return img


APP_NAME = "Fablorin"


def opening_cover(img, w, h):
    """The closed book every book opens through (supersampled `img`, w x h): a hardback with its
    spine on the left, the pages' edges on the right, on its board a picture of friends of the
    library's books under a ribbon with the app's name, and stars in the corners."""
    d = ImageDraw.Draw(img)
    sw, sh = w * SS, h * SS
    d.rounded_rectangle([sw * 0.06, sh * 0.03, sw - 1, sh - 1], radius=14 * SS, fill=(250, 245, 232),
                        outline=(190, 170, 140), width=3 * SS)  # the pages, behind the board
    for i in range(1, 5):
        x = sw - i * 3 * SS
        d.line([x, sh * 0.06, x, sh - 8 * SS], fill=(215, 200, 175), width=SS)
    board = [0, 0, sw - 14 * SS, sh - 10 * SS]
    d.rounded_rectangle(board, radius=18 * SS, fill=(90, 140, 200), outline=(50, 90, 150), width=6 * SS)
    d.rounded_rectangle([0, 0, sw * 0.09, board[3]], radius=18 * SS, fill=(60, 105, 170))  # the spine
    for y in (0.12, 0.88):
        d.line([sw * 0.015, sh * y, sw * 0.075, sh * y], fill=(250, 215, 120), width=3 * SS)
    window = [int(sw * 0.2), int(sh * 0.3), int(sw * 0.86), int(sh * 0.86)]
    picture = scenes.draw({"book": 26, "k": 0, "role": "story", "place": "meadow", "sky": "day", "props": ["hearts"],
                           "hero": "fox", "friend": "rabbit", "weather": [], "others": ["bear", "duck"]},
                          (window[2] - window[0]) // SS, (window[3] - window[1]) // SS)
    scenes.last_drawn = None
    picture = _round_corners(picture.convert("RGBA"), 12).resize((window[2] - window[0], window[3] - window[1]))
    img.alpha_composite(picture, (window[0], window[1]))
    d.rounded_rectangle(window, radius=12 * SS, outline=(250, 235, 200), width=5 * SS)
    # the ribbon with the app's name (no book's title: every book opens through it)
    left, top, right, bottom = sw * 0.28, sh * 0.09, sw * 0.78, sh * 0.22
    for side, x in ((-1, left), (1, right)):
        d.polygon([(x, top + sh * 0.02), (x + side * sw * 0.07, top), (x + side * sw * 0.04, (top + bottom) / 2),
                   (x + side * sw * 0.07, bottom + sh * 0.02), (x, bottom)], fill=(200, 80, 90))
    d.rounded_rectangle([left, top, right, bottom], radius=8 * SS, fill=(240, 120, 130), outline=(255, 255, 255),
                        width=3 * SS)
    name = fit_text(d, APP_NAME, (right - left) * 0.8, (bottom - top) * 0.62)
    centred_text(d, ((left + right) / 2, (top + bottom) / 2), APP_NAME, name, (255, 255, 255),
                 stroke=(170, 60, 75))
    for x, y in ((0.2, 0.15), (0.87, 0.15), (0.14, 0.92), (0.9, 0.93)):
        scenes.star(d, sw * x, sh * y, sh * 0.035, (255, 225, 110, 255))
    return img


LANG_MARK = {"ch": "中", "en": "EN", "ko": "한", "vn": "VN"}
LANG_HUE = {"ch": 0, "en": 210, "ko": 130, "vn": 45}


# Where the page curl shows a sheet on the screen (src/combine/pageCurl.cpp): the corners (top
# left, bottom left, bottom right, top right) of its copies at their first cut, where a sheet
# lies still, squeezed into the screen's top 739 rows (its centre 31 px above the page's); the
# swing, the peel and the play-off bend it from there.
CURL_CUT_1 = (0, 0, 0, 739, 1280, 739, 1282, 0)


def sheet_picture(page, quad, margin=4):
    """A curl sheet's picture: the page's picture `page` drawn so that, shown in the screen's
    `quad`, each of its pixels meets the page's under it (its right edge drawn on past it)."""
    w, h = page.size
    padded = Image.new(page.mode, (w + margin, h))
    padded.paste(page.crop((w - 1, 0, w, h)).resize((margin, h)), (w, 0))
    padded.paste(page, (0, 0))
    return padded.transform((w, h), Image.Transform.QUAD, quad, Image.Resampling.BICUBIC)


def control_image(name, w, h, scene=None, panels=None):
    """A control picture; `scene` and `panels`: what the page curl's sheets show (their page's scene)."""
    base = name.split("/")[-1][:-4]
    if base.startswith("lan_"):
        lang = base[4:]
        img, d, cx, cy, r = _icon_base(w, h, hsv(LANG_HUE[lang], 0.6, 0.9))
        return _finish(img, LANG_MARK[lang], size=0.36)
    if base.startswith("push_") and base[5:] in LANG_MARK:
        lang = base[5:]
        img, d, cx, cy, r = _icon_base(w, h, hsv(LANG_HUE[lang], 0.7, 0.8))
        return _finish(img, LANG_MARK[lang], size=0.38)
    if base in ("push_play", "push_rec", "push_stop", "push_trash"):
        img, d, cx, cy, r = _icon_base(w, h, (70, 70, 80, 255))
        k = r * 0.45
        if base == "push_play":
            d.polygon([(cx - k * 0.7, cy - k), (cx + k, cy), (cx - k * 0.7, cy + k)], fill=(255, 255, 255))
        elif base == "push_rec":
            d.ellipse([cx - k, cy - k, cx + k, cy + k], fill=(235, 60, 60))
        elif base == "push_stop":
            d.rectangle([cx - k * 0.8, cy - k * 0.8, cx + k * 0.8, cy + k * 0.8], fill=(255, 255, 255))
        else:
            d.rectangle([cx - k * 0.7, cy - k * 0.6, cx + k * 0.7, cy + k], fill=(255, 255, 255))
            d.rectangle([cx - k, cy - k, cx + k, cy - k * 0.75], fill=(255, 255, 255))
        return _finish(img)
    if base.startswith("readStyle_"):
        i = int(base[-1])
        img, d, cx, cy, r = _icon_base(w, h, hsv([30, 200, 290][i - 1], 0.55, 0.95))
        k = r * 0.5
        if i == 1:  # an open book
            d.polygon([(cx - k * 1.2, cy - k * 0.6), (cx, cy - k * 0.4), (cx, cy + k * 0.8), (cx - k * 1.2, cy + k * 0.6)],
                      fill=(255, 255, 255))
            d.polygon([(cx + k * 1.2, cy - k * 0.6), (cx, cy - k * 0.4), (cx, cy + k * 0.8), (cx + k * 1.2, cy + k * 0.6)],
                      fill=(235, 235, 245))
        elif i == 2:  # a speaker
            d.rectangle([cx - k, cy - k * 0.4, cx - k * 0.4, cy + k * 0.4], fill=(255, 255, 255))
            d.polygon([(cx - k * 0.4, cy - k * 0.4), (cx + k * 0.3, cy - k), (cx + k * 0.3, cy + k), (cx - k * 0.4, cy + k * 0.4)],
                      fill=(255, 255, 255))
            d.arc([cx, cy - k * 0.8, cx + k * 1.2, cy + k * 0.8], -50, 50, fill=(255, 255, 255), width=int(k * 0.18))
        else:  # play
            d.polygon([(cx - k * 0.6, cy - k), (cx + k, cy), (cx - k * 0.6, cy + k)], fill=(255, 255, 255))
        return _finish(img)
    if base == "btn_effect":
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        for i in range(6):
            inset = i * 2 * SS
            d.ellipse([inset, inset, w * SS - inset - 1, h * SS - inset - 1], outline=(255, 230, 120, 60 + i * 30),
                      width=2 * SS)
        return _finish(img)
    if base in ("btn_exit", "btn_init", "btn_list", "btn_rec", "btn_text", "btn_voice", "btn_code"):
        if base == "btn_code":
            img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
            d = ImageDraw.Draw(img)
            d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=h * SS / 2, fill=(255, 255, 255, 235),
                                outline=(200, 150, 90), width=3 * SS)
            for i in (-1, 0, 1):
                y = h * SS / 2 + i * h * SS * 0.18
                d.rounded_rectangle([w * SS * 0.3, y - 3 * SS, w * SS * 0.7, y + 3 * SS], radius=3 * SS,
                                    fill=(150, 100, 60))
            return _finish(img)
        colours = {"btn_exit": 0, "btn_init": 120, "btn_list": 30, "btn_rec": 350, "btn_text": 210, "btn_voice": 270}
        img, d, cx, cy, r = _icon_base(w, h, hsv(colours[base], 0.55, 0.9))
        k = r * 0.5
        white = (255, 255, 255)
        if base == "btn_exit":
            d.line([cx - k, cy - k, cx + k, cy + k], fill=white, width=int(k * 0.35))
            d.line([cx - k, cy + k, cx + k, cy - k], fill=white, width=int(k * 0.35))
        elif base == "btn_init":
            d.arc([cx - k, cy - k, cx + k, cy + k], 40, 330, fill=white, width=int(k * 0.3))
            d.polygon([(cx + k * 0.7, cy - k * 1.1), (cx + k * 1.3, cy - k * 0.2), (cx + k * 0.3, cy - k * 0.2)], fill=white)
        elif base == "btn_list":
            for dx in (-1, 1):
                for dy in (-1, 1):
                    x, y = cx + dx * k * 0.5, cy + dy * k * 0.5
                    d.rectangle([x - k * 0.35, y - k * 0.35, x + k * 0.35, y + k * 0.35], fill=white)
        elif base == "btn_rec":
            d.rounded_rectangle([cx - k * 0.4, cy - k, cx + k * 0.4, cy + k * 0.3], radius=k * 0.4, fill=white)
            d.arc([cx - k * 0.7, cy - k * 0.5, cx + k * 0.7, cy + k * 0.7], 0, 180, fill=white, width=int(k * 0.15))
        elif base == "btn_text":
            return _finish(img, "Aa", size=0.34)
        else:
            d.rectangle([cx - k, cy - k * 0.4, cx - k * 0.4, cy + k * 0.4], fill=white)
            d.polygon([(cx - k * 0.4, cy - k * 0.4), (cx + k * 0.3, cy - k), (cx + k * 0.3, cy + k), (cx - k * 0.4, cy + k * 0.4)],
                      fill=white)
        return _finish(img)
    if base == "bar":
        img = ImageOps.colorize(Image.linear_gradient("L").resize((w, h)), (255, 250, 240), (235, 220, 200)).convert("RGBA")
        d = ImageDraw.Draw(img)
        d.line([0, 1, w, 1], fill=(200, 160, 120), width=3)
        return img
    if base == "recIn_box":
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        ImageDraw.Draw(img).rounded_rectangle([2 * SS, 2 * SS, w * SS - 2 * SS, h * SS - 2 * SS], radius=14 * SS,
                                              fill=(255, 255, 255, 200), outline=(120, 120, 140), width=3 * SS)
        return _finish(img)
    if base == "pop_back":
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        ImageDraw.Draw(img).rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=30 * SS, fill=(255, 252, 245),
                                              outline=(210, 160, 100), width=6 * SS)
        return _finish(img)
    if base in ("pop_ok", "pop_cancel"):
        ok = base == "pop_ok"
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=h * SS / 2,
                            fill=(90, 190, 110) if ok else (235, 110, 100))
        cx, cy, k = w * SS / 2, h * SS / 2, h * SS * 0.22
        if ok:
            d.line([(cx - k, cy), (cx - k * 0.2, cy + k * 0.8), (cx + k * 1.1, cy - k * 0.8)], fill=(255, 255, 255),
                   width=int(k * 0.35), joint="curve")
        else:
            d.line([cx - k, cy - k, cx + k, cy + k], fill=(255, 255, 255), width=int(k * 0.35))
            d.line([cx - k, cy + k, cx + k, cy - k], fill=(255, 255, 255), width=int(k * 0.35))
        return _finish(img)
    if base == "scroll_line_ball":
        img, d, cx, cy, r = _icon_base(w, h, (60, 60, 60, 255), outline=(60, 60, 60, 255))
        return _finish(img)
    if base in ("dot", "dot_2"):
        img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        if base == "dot":
            d.ellipse([0, 0, w - 1, h - 1], fill=(50, 50, 50))
        else:
            d.ellipse([0, 0, w - 1, h - 1], outline=(50, 50, 50))
        return img
    if base.startswith("tale_transition_"):
        i = int(base[-1])
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        if i == 3:  # soft light behind the book
            for k in range(12):
                inset = k * min(w, h) * SS / 26
                d.ellipse([inset, inset, w * SS - inset, h * SS - inset], fill=(255, 240, 200, 14 + k * 6))
            return _finish(img)
        if i == 2:  # the open pages, one clean sheet under the board
            d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=20 * SS, fill=(255, 253, 245),
                                outline=(200, 180, 150), width=4 * SS)
            return _finish(img)
        return _finish(opening_cover(img, w, h))
    if base == "covers_mask":
        return _mask(w, h, (4, 4, w - 5, h - 5))
    if base == "mask":
        return _mask(w, h, (4, 4, w - 5, h - 5))
    if base in ("shadow", "shadow_reverse"):
        grad = Image.linear_gradient("L").rotate(90 if base == "shadow_reverse" else -90).resize((w, h))
        alpha = grad.point(lambda v: v * 110 // 255)
        img = Image.new("RGBA", (w, h), (20, 20, 30, 0))
        img.putalpha(alpha)
        return img
    if base == "background":
        return ImageOps.colorize(Image.linear_gradient("L").resize((w, h)), (250, 246, 236), (236, 228, 210))
    if base.startswith("curl_"):
        # a sheet over a curl page (book 26, page 5 or 6): the picture of the page it lies over,
        # drawn as the page draws it (its scene and the grounds under its text), so that nothing
        # moves or changes when the sheet is peeled off
        k = int(base[5:])
        scene = scene or scenes.describe(26, 5, [], "story")
        img = sheet_picture(page_picture(model.CURL_SHEETS.get(k, 0), w, h, scene, panels), CURL_CUT_1)
        label(ImageDraw.Draw(img, "RGBA"), w, h, ["curl %d" % k])
        return img
    if base == "door_back":
        img = Image.new("RGB", (w, h), (170, 115, 70))
        d = ImageDraw.Draw(img)
        for x in range(0, w, 80):
            d.line([x, 0, x, h], fill=(150, 100, 60), width=4)
        d.rectangle([40, 40, w - 41, h - 41], outline=(120, 80, 50), width=10)
        for box in ([90, 90, w / 2 - 30, h / 2 - 40], [w / 2 + 30, 90, w - 91, h / 2 - 40],
                    [90, h / 2 + 40, w / 2 - 30, h - 91], [w / 2 + 30, h / 2 + 40, w - 91, h - 91]):
            d.rounded_rectangle(box, radius=18, fill=(180, 125, 78), outline=(130, 86, 52), width=6)
        for dy in (-1, 1):  # hinges
            d.rounded_rectangle([44, h / 2 + dy * 220 - 30, 84, h / 2 + dy * 220 + 30], radius=8, fill=(110, 100, 95))
        d.ellipse([w - 150, h / 2 - 26, w - 98, h / 2 + 26], fill=(235, 195, 90), outline=(150, 110, 40), width=5)
        return img
    if base == "door_nip":
        # the door's plaque: a framed picture of a house with a heart over it
        img = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle([0, 0, w * SS - 1, h * SS - 1], radius=40 * SS, fill=(230, 190, 90, 255),
                            outline=(150, 110, 40, 255), width=6 * SS)
        d.rounded_rectangle([24 * SS, 24 * SS, (w - 24) * SS, (h - 24) * SS], radius=28 * SS, fill=(255, 244, 215, 255),
                            outline=(200, 150, 60, 255), width=3 * SS)
        cx, base_y, s = w * SS / 2, h * SS * 0.78, h * SS * 0.16
        d.rectangle([cx - s, base_y - s * 1.4, cx + s, base_y], fill=(250, 250, 245), outline=(120, 80, 50), width=3 * SS)
        d.polygon([(cx - s * 1.35, base_y - s * 1.35), (cx, base_y - s * 2.4), (cx + s * 1.35, base_y - s * 1.35)],
                  fill=(220, 90, 80), outline=(120, 80, 50))
        d.rectangle([cx - s * 0.3, base_y - s * 0.8, cx + s * 0.3, base_y], fill=(170, 115, 70))
        for side in (-1, 1):
            x = cx + side * s * 2.6
            d.ellipse([x - s * 0.45, base_y - s * 2.2, x + s * 0.45, base_y - s * 1.3], fill=(240, 120, 150))
        return img.reduce(SS)
    if base.startswith("puzzle_"):
        return puzzle_piece(int(base[7:]), w, h)
    return card(w, h, (240, 240, 240, 255), (120, 120, 120, 255), [base])


# ---- activity pictures (the host pages' own rows) ----

def _shape(d, kind, box, fill, outline):
    x0, y0, x1, y1 = box
    cx, cy, r = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2
    if kind == 0:
        d.ellipse(box, fill=fill, outline=outline, width=4)
    elif kind == 1:
        d.rounded_rectangle(box, radius=r * 0.2, fill=fill, outline=outline, width=4)
    else:
        n = {2: 3, 3: 4, 4: 10, 5: 6, 6: 12, 7: 5}[kind]
        pts = []
        for i in range(n):
            a = -math.pi / 2 + 2 * math.pi * i / n
            rr = r if kind not in (4, 6) or i % 2 == 0 else r * (0.45 if kind == 4 else 0.7)
            pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
        d.polygon(pts, fill=fill, outline=outline, width=4)


def _card_face(w, h, picture):
    """Frame of the card sheet: 0 the back, 1..8 a picture."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    if picture == 0:
        d.rounded_rectangle([0, 0, w - 1, h - 1], radius=18, fill=hsv(220, 0.55, 0.75), outline=(255, 255, 255, 255),
                            width=6)
        for i in range(-h, w, 22):
            d.line([(i, 0), (i + h, h)], fill=hsv(220, 0.45, 0.85), width=6)
        d.rounded_rectangle([14, 14, w - 15, h - 15], radius=12, outline=(255, 255, 255, 200), width=3)
        scenes.star(d, w / 2, h / 2, h * 0.18, (255, 255, 255, 255))
        return img
    hue = (picture - 1) * 45
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=18, fill=(255, 252, 240, 255), outline=hsv(hue, 0.6, 0.7),
                        width=6)
    m = w * 0.18
    _shape(d, picture - 1, [m, h / 2 - (w / 2 - m) - 14, w - m, h / 2 + (w / 2 - m) - 14], hsv(hue, 0.65, 0.95),
           hsv(hue, 0.7, 0.6))
    return img


def _sheet(frames, w, h, columns=None):
    columns = columns or len(frames)
    rows = (len(frames) + columns - 1) // columns
    img = Image.new("RGBA", (w * columns, h * rows), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        img.alpha_composite(f, ((i % columns) * w, (i // columns) * h))
    return img


def _digit(w, h, text):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, w - 2, h - 2], radius=6, fill=(50, 54, 70, 255), outline=(255, 255, 255, 255), width=2)
    if text:
        d.line([(3, h / 2), (w - 4, h / 2)], fill=(20, 20, 30, 255), width=1)
        centred_text(d, (w / 2, h / 2 - 2), text, font(h * 0.62), (255, 255, 255))
    else:  # no score yet: a dash
        d.rounded_rectangle([w * 0.28, h / 2 - 3, w * 0.72, h / 2 + 3], radius=3, fill=(200, 205, 220, 255))
    return img


def _counter_box(w, h, caption, lit):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([0, 0, w - 1, h - 1], radius=16, fill=hsv(45, 0.5 if lit else 0.25, 1.0),
                        outline=hsv(30, 0.8, 0.7), width=4)
    cx, cy, r = w * 0.17, h / 2, h * 0.25
    if caption == "best":  # a star for the best game
        scenes.star(d, cx, cy, r, (230, 150, 40, 255))
    else:  # a looped arrow for the moves
        d.arc([cx - r, cy - r, cx + r, cy + r], 30, 330, fill=(120, 80, 40), width=max(2, int(r * 0.3)))
        d.polygon([(cx + r * 0.6, cy - r * 0.9), (cx + r * 1.3, cy - r * 0.3), (cx + r * 0.4, cy - r * 0.1)],
                  fill=(120, 80, 40))
    return img


def _ball(w, h, hue):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([2, 2, w - 3, h - 3], fill=hsv(hue, 0.7, 0.95), outline=(255, 255, 255, 255), width=3)
    d.ellipse([w * 0.22, h * 0.18, w * 0.45, h * 0.4], fill=(255, 255, 255, 170))
    return img


def _swipe_box(w, h):
    """The swipe box: a round launch pad, its four ways marked by soft chevrons round a star."""
    sw, sh = w * SS, h * SS
    img = Image.new("RGBA", (sw, sh), (0, 0, 0, 0))
    d = ImageDraw.Draw(img, "RGBA")
    c, r = sw / 2, min(sw, sh) / 2 - 3 * SS
    d.ellipse([c - r, c - r + 4 * SS, c + r, c + r], fill=hsv(215, 0.6, 0.55))  # its rim, seen below
    d.ellipse([c - r, c - r, c + r, c + r - 4 * SS], fill=hsv(205, 0.55, 0.92), outline=(255, 255, 255, 255),
              width=4 * SS)
    d.ellipse([c - r * 0.62, c - r * 0.62, c + r * 0.62, c + r * 0.62], fill=hsv(200, 0.35, 0.98))
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        wing = r * 0.2
        for back in (0.2, 0.0):
            base = (c + dx * r * (0.66 - back), c + dy * r * (0.66 - back))
            t = (c + dx * r * (0.86 - back), c + dy * r * (0.86 - back))
            d.line([(base[0] + dy * wing, base[1] + dx * wing), t, (base[0] - dy * wing, base[1] - dx * wing)],
                   fill=(255, 255, 255, 255 if back == 0 else 150), width=int(r * 0.09), joint="curve")
    scenes.star(d, c, c, r * 0.36, (255, 215, 80, 255))
    d.ellipse([c - r * 0.55, c - r * 0.8, c - r * 0.1, c - r * 0.55], fill=(255, 255, 255, 110))  # shine
    return img.reduce(SS)


def _ring(w, h, hue):
    """A swipe box's ring a ball lands in: a hoop with a soft light inside."""
    sw, sh = w * SS, h * SS
    img = Image.new("RGBA", (sw, sh), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    m = 4 * SS
    d.ellipse([m, m, sw - m, sh - m], fill=hsv(hue, 0.2, 1.0, 120), outline=hsv(hue, 0.6, 0.9), width=7 * SS)
    d.ellipse([m + 7 * SS, m + 7 * SS, sw - m - 7 * SS, sh - m - 7 * SS], outline=(255, 255, 255, 220), width=2 * SS)
    return img.reduce(SS)


def _cloud(w, h, hue):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    for fx, fy, fr in ((0.3, 0.6, 0.28), (0.5, 0.42, 0.36), (0.72, 0.6, 0.26)):
        r = fr * h * 1.1
        d.ellipse([fx * w - r, fy * h - r, fx * w + r, fy * h + r], fill=hsv(hue, 0.08, 1.0, 235))
    return img


def _drag_knob(w, h, hue):
    """A ball with arrows to its sides: a thing to drag."""
    img = _ball(w, h, hue)
    d = ImageDraw.Draw(img)
    for dx in (-1, 1):
        x = w / 2 + dx * w * 0.22
        d.polygon([(x + dx * w * 0.12, h / 2), (x, h / 2 - h * 0.1), (x, h / 2 + h * 0.1)], fill=(255, 255, 255))
    return img


def _boat(w, h):
    """A sailing boat on a wave: what the scrubber moves, drawn unlike its knob."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    ink = (60, 45, 40, 255)
    line = max(2, w // 60)
    d.polygon([(w * 0.08, h * 0.66), (w * 0.92, h * 0.66), (w * 0.76, h * 0.88), (w * 0.24, h * 0.88)],
              fill=(185, 110, 60, 255), outline=ink)
    d.line([(w * 0.5, h * 0.66), (w * 0.5, h * 0.06)], fill=ink, width=line)
    d.polygon([(w * 0.53, h * 0.1), (w * 0.53, h * 0.6), (w * 0.88, h * 0.6)], fill=(255, 255, 255, 255), outline=ink)
    d.polygon([(w * 0.47, h * 0.2), (w * 0.47, h * 0.6), (w * 0.2, h * 0.6)], fill=(240, 90, 80, 255), outline=ink)
    d.polygon([(w * 0.5, h * 0.04), (w * 0.64, h * 0.08), (w * 0.5, h * 0.12)], fill=(250, 210, 60, 255))
    for i in range(4):
        x = w * (0.04 + i * 0.24)
        d.arc([x, h * 0.84, x + w * 0.24, h * 0.98], 180, 360, fill=(70, 140, 220, 255), width=line * 2)
    return img


def activity_picture(page, e):
    """Pictures of the activities on their host pages (docs/host-pages.md), or None."""
    name, w, h = e.name, e.w, e.h
    if name == "cards_sheet":
        return _sheet([_card_face(180, 240, p) for p in range(9)], 180, 240, columns=5)
    if name == "cards_digits":
        return _sheet([_digit(40, 56, str(i)) for i in range(10)] + [_digit(40, 56, "")], 40, 56)
    if name == "cards_boxes":
        return _sheet([_counter_box(210, 90, c, lit) for c in ("best", "moves") for lit in (False, True)], 210, 90)
    if name == "cards_light":
        img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.ellipse([1, 1, w - 2, h - 2], fill=(255, 230, 90, 255), outline=(255, 255, 255, 255), width=3)
        return img
    if name.startswith("swipeBox_"):
        k = int(name[-2:])
        if k == 1:
            return _swipe_box(w, h)
        if k >= 6:
            return _ring(w, h, {6: 0, 7: 120, 8: 210, 9: 290}.get(k, 50))
        return _ball(w, h, {2: 0, 3: 120, 4: 210, 5: 290}.get(k, 50))
    if name == "itemSwipe_drag":
        return _drag_knob(w, h, 10)
    if name == "scrub_knob":
        return _drag_knob(w, h, 200)
    if name == "scrub_boat":
        return _boat(w, h)
    if name.startswith("itemSwipe_follow_"):
        return _cloud(w, h, 200)
    if name == "itemSwipe_target":
        img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.polygon([(0, h * 0.3), (w - 1, h * 0.3), (w * 0.85, h - 1), (w * 0.15, h - 1)], fill=hsv(35, 0.6, 0.7),
                  outline=hsv(30, 0.7, 0.4))
        for i in range(1, 5):
            d.line([(w * i / 5, h * 0.3), (w * (0.15 + 0.7 * i / 5), h - 1)], fill=hsv(30, 0.7, 0.45), width=3)
        # the handle a whole arch inside the picture, its ends on the rim
        d.arc([w * 0.2, h * 0.03, w * 0.8, h * 0.57], 180, 360, fill=hsv(30, 0.7, 0.45), width=6)
        return img
    if name == "itemSwipe_glow":
        img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        for i in range(12):
            r = w / 2 * (1 - i / 14)
            d.ellipse([w / 2 - r, h / 2 - r, w / 2 + r, h / 2 + r], fill=(255, 235, 100, 40 + i * 14))
        return img
    return None
