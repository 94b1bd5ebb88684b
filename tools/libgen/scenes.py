"""Story scenes of the sample library: characters, places and weather drawn with simple shapes.

A scene is a small JSON-able description (`describe`) made from a page's sentences; `draw`
paints it at any size. Every book keeps one palette and one line weight, so its pages
look alike while what they show changes from page to page.
"""
import colorsys
import math
import random
import re

from PIL import Image, ImageDraw, ImageFilter, ImageOps

from . import model, texts

SS = 2  # supersampling

# ---- what a page shows ----

# Things drawn smaller than the rest beside a character (a cake or a cookie no bigger than a face).
THING_SIZES = {"cake": 0.7, "cookie": 0.75}
# A big thing is as big as a character; a carrot lies on the ground, as long as one is tall.
BIG_SIZES = {"carrot": 2.3}

THING_WORDS = {"apple": "apple", "cookie": "cookie", "banana": "banana", "carrot": "carrot", "honey": "honey",
               "cake": "cake", "berries": "berries", "pear": "pear"}


def _has(text, *words):
    """Whether any of the words (or phrases) stands in the text as a whole word."""
    return any(re.search(r"\b%s\b" % re.escape(w.strip()), text) for w in words)


# Weather words of the sentences, each drawn when a sentence names it.
WEATHER_WORDS = ("rain", "rainbow", "sun", "wind", "clouds", "night")


def weather_words(text):
    """The weather words a (lower case) text names; "slept" tells of the night."""
    out = [w for w in WEATHER_WORDS if _has(text, w)]
    if _has(text, "slept") and "night" not in out:
        out.append("night")
    return out


def animal_words(text):
    """The animals a (lower case) text names, in the order it names them ("birds" are birds)."""
    found = []
    for m in re.finditer(r"[a-z]+", text):
        word = "bird" if m.group(0) == "birds" else m.group(0)
        if word in SPECIES and word not in found:
            found.append(word)
    return found


# Weather a later sentence ends: rain ends the sun and the rainbow, the rainbow or the sun
# ends the rain, the night ends the sun.
ENDS = {"rain": ("sun", "rainbow"), "rainbow": ("rain", "night"), "sun": ("rain", "night"),
        "night": ("sun", "rainbow")}


def page_weather(sentences):
    """The weather a page's picture shows: what its sentences name, in their order, each
    sentence ending the weather it turns from ("the rain stopped" ends the rain)."""
    shown = []
    for sentence in sentences:
        text = sentence.lower()
        words = weather_words(text)
        if "rain" in words and _has(text, "stopped"):
            words.remove("rain")
            shown = [w for w in shown if w != "rain"]
        for w in words:
            shown = [v for v in shown if v not in ENDS.get(w, ())]
        shown += [w for w in words if w not in shown]
    return shown


# Animals that live in the water: drawn in a pond.
IN_WATER = ("fish",)

# Words that make a thing big ("the big carrot"), and how many times a character's size it is.
BIG_WORDS = ("big", "large", "huge")


def big_things(text):
    """The things a (lower case) text names as big ("a big carrot")."""
    return [word for word in THING_WORDS if re.search(r"\b(%s) %s\b" % ("|".join(BIG_WORDS), word), text)]


def owned_things(text):
    """(owner, thing) of each "the X has a Y" of a (lower case) text whose owner is an animal."""
    out = []
    for m in re.finditer(r"\b([a-z]+) has an? (?:[a-z]+ )?([a-z]+)\b", text):
        if m.group(1) in SPECIES:
            out.append((m.group(1), m.group(2)))
    return out


# Words of two holding hands: they stand hand in hand.
HOLD_HANDS = ("held hands", "hold hands", "holding hands")
# Words of a find under a tree: the tree stands beside the one who found it.
UNDER_TREE = ("under a tree", "under the tree", "under a big tree", "under the big tree")

# Words of sleep: the sleeper lies in its bed at home, at night.
SLEEP_WORDS = ("slept", "sweet dreams", "good night")
# Words of the night and of the sunset: the picture's time.
NIGHT_WORDS = ("night", "moon", "stars")
SUNSET_WORDS = ("go down",)


def night_page(book, k):
    """Whether page k is the book's night page (its last story page: the hero asleep at home)."""
    return book not in model.LEVEL_ONE and k == model.PAGES_PER_BOOK[book - 1] - 2


def describe(book, k, sentences_en, role):
    """What page k of the book shows, from its English sentences (a list of strings)."""
    b = texts.Book(book)
    text = " ".join(sentences_en).lower()
    place = texts.PLACES[(book + k) % len(texts.PLACES)][0]
    scene = {"book": book, "k": k, "role": role, "place": place, "sky": "day", "props": [], "weather": [],
             "others": [], "owners": {}, "tints": {}, "jumps": [], "big_things": []}
    if b.level_one:
        # each sentence tells of one animal: its colour, its hat or its jump are its own
        animals = animal_words(text)
        scene["hero"] = animals[0] if animals else texts.LEVEL_ONE_ANIMALS[(book + k) % 7][0]
        scene["friend"] = animals[1] if len(animals) > 1 else None
        for sentence in sentences_en:
            line = sentence.lower()
            named = animal_words(line)
            if not named:
                continue
            colour = [c[0] for c in texts.COLOURS if _has(line, c[0])]
            if colour:
                scene["tints"][named[0]] = colour[0]
            if _has(line, "jump"):
                scene["jumps"].append(named[0])
        for owner, thing in owned_things(text):
            scene["owners"][thing] = owner
            scene["props"].append(thing)
        return scene
    hero, friend = b.nouns["hero"][0], b.nouns["friend"][0]
    scene["hero"] = hero
    named = animal_words(text)
    together = _has(text, friend, "they", "together", "and")
    scene["friend"] = friend if together or role != "story" else None
    # other animals the sentences name (visitors), the birds drawn flying
    scene["others"] = [a for a in named if a not in (hero, friend, "bird")]
    weather = page_weather(sentences_en)
    scene["weather"] = weather
    if "rain" in weather:
        scene["sky"] = "rain"
    elif "rainbow" in weather:
        scene["sky"] = "rainbow"
    elif _has(text, "rain"):
        scene["sky"] = "after"
    if _has(text, "see you tomorrow", "went home", *SUNSET_WORDS):
        scene["sky"] = "evening"
    if "night" in weather or _has(text, *NIGHT_WORDS):
        scene["sky"] = "night"
    if _has(text, *SLEEP_WORDS) or (role == "story" and night_page(book, k)):
        # at home in bed, asleep at night: the animals the text names, else the hero alone
        sleepers = [a for a in named if a != "bird"] or [hero]
        scene.update(place="bedroom", sky="night", hero=sleepers[0], asleep=sleepers, friend=None, others=sleepers[1:])
        scene["weather"] = [w for w in weather if w not in ("sun", "rainbow", "rain", "wind")]
        return scene
    if _has(text, "early", "morning", "outside"):
        scene["props"].append("house")
    for word, prop in THING_WORDS.items():
        if _has(text, word):
            scene["props"].append(prop)
    scene["big_things"] = big_things(text)
    # what the sentences say the picture shows: two holding hands, a tree over a find, the farm
    # they go to, the clouds a rain came from
    if _has(text, *HOLD_HANDS):
        scene["hands"] = True
    if _has(text, *UNDER_TREE):
        scene["under_tree"] = True
    if _has(text, "farm"):
        scene["place"] = "farm"
    if _has(text, "rain"):
        scene["rained"] = True
    for words, prop in ((("leaf",), "leaf"), (("flowers",), "bouquet"), (("birds", "bird"), "birds"),
                        (("rock",), "rock"), (("song", "danced", "sang"), "notes"),
                        (("hungry",), "thought"), (("smile", "thank", "laughed", "happy", "hello"), "hearts"),
                        (("home",), "house")):
        if _has(text, *words) and prop not in scene["props"]:
            scene["props"].append(prop)
    if role == "back_cover":
        scene["sky"] = "evening"
        scene["props"].append("house")
    return scene


# ---- colours ----

def hsv(h, s, v, a=255):
    """An RGBA colour from hue (degrees), saturation and value (0 to 1, clamped)."""
    r, g, b = colorsys.hsv_to_rgb((h % 360) / 360.0, max(0, min(1, s)), max(0, min(1, v)))
    return (int(r * 255), int(g * 255), int(b * 255), a)


def book_hue(book):
    return (book * 47 + 20) % 360


def _darker(c, k=0.6):
    return tuple(int(v * k) for v in c[:3]) + (255,)


TINTS = {"red": (225, 80, 70), "blue": (80, 140, 230), "yellow": (245, 210, 70), "green": (100, 185, 90),
         "pink": (240, 150, 190)}

# species: kind of body and its colours (body, belly, detail)
SPECIES = {
    "fox": ("quad", (236, 128, 52), (255, 240, 225), "pointy"),
    "rabbit": ("quad", (214, 210, 216), (255, 250, 250), "long"),
    "bear": ("quad", (150, 100, 64), (205, 165, 120), "round"),
    "cat": ("quad", (170, 170, 180), (240, 240, 245), "pointy"),
    "dog": ("quad", (205, 160, 105), (245, 225, 195), "floppy"),
    "duck": ("bird", (250, 215, 70), (255, 240, 150), "duck"),
    "monkey": ("quad", (140, 95, 60), (230, 195, 150), "monkey"),
    "mouse": ("quad", (160, 160, 170), (240, 220, 225), "mouse"),
    "elephant": ("quad", (150, 160, 180), (200, 205, 220), "elephant"),
    "penguin": ("bird", (50, 55, 70), (250, 250, 250), "penguin"),
    "tiger": ("quad", (240, 150, 50), (255, 245, 230), "tiger"),
    "frog": ("frog", (110, 190, 80), (200, 235, 150), ""),
    "turtle": ("turtle", (120, 170, 90), (160, 120, 70), ""),
    "owl": ("bird", (150, 110, 75), (230, 210, 170), "owl"),
    "squirrel": ("quad", (190, 110, 60), (245, 215, 170), "squirrel"),
    "deer": ("quad", (190, 135, 85), (245, 225, 195), "deer"),
    "hedgehog": ("hedgehog", (130, 100, 80), (230, 200, 160), ""),
    "bee": ("bee", (250, 205, 50), (50, 45, 40), ""),
    "goose": ("bird", (245, 245, 245), (255, 255, 255), "goose"),
    "sheep": ("sheep", (250, 250, 245), (70, 65, 70), ""),
    "pig": ("quad", (245, 170, 180), (255, 205, 210), "pig"),
    "lion": ("quad", (230, 180, 80), (250, 225, 160), "lion"),
    "giraffe": ("quad", (240, 195, 90), (160, 100, 50), "giraffe"),
    "hen": ("bird", (250, 250, 245), (230, 60, 50), "hen"),
    "fish": ("fish", (250, 150, 60), (255, 220, 150), ""),
    "bird": ("bird", (110, 170, 230), (230, 240, 250), "small"),
}


# Animals smaller than the rest (a bee is no duck, a mouse no bear).
SIZES = {"bee": 0.6, "mouse": 0.75}


class Pen:
    """Drawing on a supersampled canvas with the book's line weight."""

    def __init__(self, img, line):
        self.d = ImageDraw.Draw(img, "RGBA")
        self.line = max(1, int(line))

    def ellipse(self, cx, cy, rx, ry, fill, outline=True):
        self.d.ellipse([cx - rx, cy - ry, cx + rx, cy + ry], fill=fill,
                       outline=(60, 45, 40, 255) if outline else None, width=self.line if outline else 0)

    def poly(self, pts, fill, outline=True):
        # the outline as a closed line: Pillow's wide polygon outline masks the whole picture
        self.d.polygon(pts, fill=fill)
        if outline:
            self.d.line(list(pts) + [pts[0]], fill=(60, 45, 40, 255), width=self.line, joint="curve")

    def rect(self, box, fill, radius=0, outline=True):
        self.d.rounded_rectangle(box, radius=radius, fill=fill, outline=(60, 45, 40, 255) if outline else None,
                                 width=self.line if outline else 0)

    def lines(self, pts, fill, width):
        self.d.line(pts, fill=fill, width=max(1, int(width)), joint="curve")


def _closed_eye(p, x, y, r):
    """A closed eye: a lid's curve, as a sleeper's."""
    p.d.arc([x - r, y - r * 0.6, x + r, y + r * 0.9], 20, 160, fill=(40, 30, 30, 255), width=max(1, int(r * 0.45)))


def _eyes(p, cx, cy, s, face, closed=False):
    for dx in (-0.35, 0.35):
        x = cx + (dx + 0.15 * face) * s
        if closed:
            _closed_eye(p, x, cy, s * 0.13)
            continue
        p.ellipse(x, cy, s * 0.11, s * 0.13, (40, 30, 30, 255), outline=False)
        p.ellipse(x + s * 0.03, cy - s * 0.04, s * 0.035, s * 0.035, (255, 255, 255, 255), outline=False)


def _smile(p, cx, cy, s, face):
    x = cx + 0.15 * face * s
    p.d.arc([x - s * 0.22, cy - s * 0.12, x + s * 0.22, cy + s * 0.18], 20, 160, fill=(60, 40, 40, 255),
            width=max(1, int(s * 0.06)))


def _head(p, kind, detail, cx, cy, s, body, belly, face, asleep=False):
    """A round head at (cx, cy) of radius s looking `face` (-1 left, 1 right)."""
    ear = body
    if detail == "tiger":
        for dx in (-0.7, 0.7):  # round ears, dark behind
            p.ellipse(cx + dx * s, cy - s * 0.75, s * 0.3, s * 0.3, ear)
            p.ellipse(cx + dx * s, cy - s * 0.75, s * 0.15, s * 0.15, (60, 40, 30, 255), outline=False)
    if detail == "pointy":
        for dx in (-0.6, 0.6):
            x = cx + dx * s
            p.poly([(x - s * 0.35, cy - s * 0.55), (x + dx * 0.2 * s, cy - s * 1.35), (x + s * 0.35, cy - s * 0.55)], ear)
    elif detail == "long":
        for dx in (-0.35, 0.35):
            p.ellipse(cx + dx * s, cy - s * 1.25, s * 0.22, s * 0.7, ear)
            p.ellipse(cx + dx * s, cy - s * 1.25, s * 0.1, s * 0.5, (245, 190, 200, 255), outline=False)
    elif detail == "monkey":
        # big round ears at the sides of the head, pink inside
        for dx in (-1.0, 1.0):
            p.ellipse(cx + dx * s, cy + s * 0.05, s * 0.34, s * 0.38, ear)
            p.ellipse(cx + dx * s, cy + s * 0.05, s * 0.2, s * 0.24, (240, 185, 165, 255), outline=False)
    elif detail == "round":
        for dx in (-0.75, 0.75):
            p.ellipse(cx + dx * s, cy - s * 0.65, s * 0.32, s * 0.32, ear)
            p.ellipse(cx + dx * s, cy - s * 0.65, s * 0.32 * 0.55, s * 0.32 * 0.55, belly, outline=False)
    elif detail == "mouse":
        for dx in (-0.85, 0.85):  # big thin ears, pink inside
            p.ellipse(cx + dx * s, cy - s * 0.7, s * 0.62, s * 0.62, ear)
            p.ellipse(cx + dx * s, cy - s * 0.7, s * 0.42, s * 0.42, (245, 180, 195, 255), outline=False)
    elif detail == "elephant":
        for dx in (-1, 1):
            p.ellipse(cx + dx * s * 0.85, cy, s * 0.6, s * 0.75, ear)
    elif detail == "lion":
        for i in range(14):
            a = 2 * math.pi * i / 14
            p.ellipse(cx + math.cos(a) * s * 0.95, cy + math.sin(a) * s * 0.95, s * 0.38, s * 0.38,
                      (200, 120, 50, 255))
    elif detail == "deer":
        for dx in (-0.4, 0.4):
            x = cx + dx * s
            p.lines([(x, cy - s * 0.7), (x + dx * s * 0.6, cy - s * 1.5)], (120, 80, 50, 255), s * 0.12)
            p.lines([(x + dx * s * 0.3, cy - s * 1.1), (x + dx * s * 0.9, cy - s * 1.2)], (120, 80, 50, 255), s * 0.1)
        for dx in (-0.8, 0.8):
            p.ellipse(cx + dx * s, cy - s * 0.45, s * 0.3, s * 0.15, ear)
    elif detail == "giraffe":
        for dx in (-0.3, 0.3):
            p.lines([(cx + dx * s, cy - s * 0.6), (cx + dx * s, cy - s * 1.2)], (160, 100, 50, 255), s * 0.12)
            p.ellipse(cx + dx * s, cy - s * 1.25, s * 0.13, s * 0.13, (160, 100, 50, 255), outline=False)
    elif detail == "floppy":
        for dx in (-1, 1):
            p.ellipse(cx + dx * s * 0.85, cy + s * 0.05, s * 0.28, s * 0.6, _darker(body, 0.75))
    elif detail == "squirrel":
        for dx in (-0.55, 0.55):
            x = cx + dx * s
            p.poly([(x - s * 0.25, cy - s * 0.6), (x, cy - s * 1.15), (x + s * 0.25, cy - s * 0.6)], ear)
    p.ellipse(cx, cy, s, s, body)
    if detail == "tiger":
        stripe = (50, 35, 30, 255)
        for dx in (-0.3, 0, 0.3):  # stripes on the forehead, and on the cheeks
            p.lines([(cx + dx * s, cy - s * 0.97), (cx + dx * s * 0.7, cy - s * 0.55)], stripe, s * 0.09)
        for side in (-1, 1):
            for dy in (0.05, 0.3):
                p.lines([(cx + side * s * 0.98, cy + dy * s), (cx + side * s * 0.62, cy + dy * s + s * 0.06)], stripe, s * 0.08)
    if detail == "giraffe":
        p.ellipse(cx - s * 0.5, cy + s * 0.3, s * 0.15, s * 0.12, (160, 100, 50, 255), outline=False)
    mx = cx + 0.25 * face * s
    if detail == "monkey":
        # the light heart-shaped face of a monkey: round patches round the eyes over a wide muzzle
        for dx in (-0.3, 0.3):
            p.ellipse(cx + (dx + 0.15 * face) * s, cy - s * 0.12, s * 0.36, s * 0.4, belly, outline=False)
        p.ellipse(cx + 0.15 * face * s, cy + s * 0.35, s * 0.55, s * 0.4, belly, outline=False)
        for dx in (-0.07, 0.07):
            p.ellipse(cx + (dx + 0.15 * face) * s, cy + s * 0.2, s * 0.04, s * 0.03, (60, 40, 35, 255), outline=False)
    if detail == "mouse":
        # a pointed snout, a pink nose and whiskers
        tip = mx + face * s * 0.75
        p.poly([(mx - face * s * 0.1, cy + s * 0.05), (tip, cy + s * 0.3), (mx - face * s * 0.1, cy + s * 0.55)], body)
        p.ellipse(tip, cy + s * 0.3, s * 0.1, s * 0.09, (235, 120, 150, 255), outline=False)
        for dy in (-0.08, 0.08):
            p.lines([(tip - face * s * 0.2, cy + s * 0.3), (tip + face * s * 0.25, cy + s * (0.3 + dy * 2))],
                    (70, 60, 60, 255), s * 0.025)
    if detail == "deer":
        p.ellipse(mx, cy + s * 0.45, s * 0.33, s * 0.42, belly, outline=False)
        p.ellipse(mx + 0.05 * face * s, cy + s * 0.22, s * 0.13, s * 0.1, (50, 35, 35, 255), outline=False)
    if detail in ("pointy", "tiger", "fox", "dog", "lion", "squirrel", "round"):
        p.ellipse(mx, cy + s * 0.38, s * 0.45, s * 0.32, belly, outline=False)
        p.ellipse(mx + 0.05 * face * s, cy + s * 0.25, s * 0.12, s * 0.09, (50, 35, 35, 255), outline=False)
    if detail == "pig":
        p.ellipse(mx, cy + s * 0.3, s * 0.32, s * 0.22, belly)
        for dx in (-0.1, 0.1):
            p.ellipse(mx + dx * s, cy + s * 0.3, s * 0.05, s * 0.07, (180, 100, 110, 255), outline=False)
        for dx in (-0.65, 0.65):
            p.poly([(cx + dx * s - s * 0.2, cy - s * 0.7), (cx + dx * s, cy - s * 1.1), (cx + dx * s + s * 0.2, cy - s * 0.7)],
                   body)
    if detail == "elephant":
        p.lines([(mx, cy + s * 0.2), (mx + face * s * 0.2, cy + s * 0.9), (mx + face * s * 0.55, cy + s * 1.15)],
                _darker(body, 0.8), s * 0.3)
    _eyes(p, cx, cy - s * 0.1, s, face, asleep)
    if detail != "elephant":
        _smile(p, cx, cy + s * 0.38, s, face)
    # cheeks
    for dx in (-0.6, 0.6):
        p.ellipse(cx + (dx + 0.15 * face) * s, cy + s * 0.3, s * 0.13, s * 0.08, (250, 150, 150, 150), outline=False)


def animal(p, name, x, ground, s, face=1, tint=None, jump=False, asleep=False):
    """An animal standing on `ground` at x, about 2.6 s tall, looking `face`; returns its head
    (centre x, centre y, radius), where a hat sits."""
    spec = SPECIES.get(name) or SPECIES["cat"]
    kind, body, belly, detail = spec
    s *= SIZES.get(name, 1.0)
    body = tuple(TINTS[tint]) + (255,) if tint else tuple(body) + (255,)
    belly = tuple(belly) + (255,)
    if jump:
        ground -= s * 0.8
    if kind == "fish":
        pass  # a fish swims in its pond or leaps out of it: no shadow
    elif jump:
        p.ellipse(x, ground + s * 0.95, s * 0.9, s * 0.15, (0, 0, 0, 40), outline=False)
    else:
        p.ellipse(x, ground, s * 1.1, s * 0.18, (0, 0, 0, 45), outline=False)
    if kind == "quad":
        if asleep:
            pass  # tail and arms under the blanket: none of them beside the bed
        elif detail == "squirrel":
            p.ellipse(x - face * s * 0.9, ground - s * 1.4, s * 0.55, s * 0.95, _darker(body, 0.9))
        elif detail == "mouse":
            tail = [(x - face * s * (0.7 + 0.9 * t), ground - s * (0.5 + 0.5 * math.sin(t * 3.2))) for t in (i / 10 for i in range(11))]
            p.lines(tail, (230, 170, 180, 255), s * 0.07)
        elif detail in ("pointy", "tiger", "lion", "cat"):
            p.lines([(x - face * s * 0.6, ground - s * 0.7), (x - face * s * 1.3, ground - s * 1.3)], body, s * 0.28)
            if detail == "tiger":
                for t in (0.35, 0.6, 0.85):
                    tx, ty = x - face * s * (0.6 + 0.7 * t), ground - s * (0.7 + 0.6 * t)
                    p.lines([(tx - s * 0.1, ty - s * 0.1), (tx + s * 0.1, ty + s * 0.1)], (50, 35, 30, 255), s * 0.08)
            if name == "fox":
                p.ellipse(x - face * s * 1.3, ground - s * 1.35, s * 0.22, s * 0.22, belly, outline=False)
        elif detail == "pig":
            # a curly tail on the rump
            tx = x - face * s * 0.85
            p.d.arc([tx - s * 0.18, ground - s * 1.05, tx + s * 0.18, ground - s * 0.7], 0, 300,
                    fill=_darker(body, 0.8), width=max(p.line, int(s * 0.07)))
        elif detail == "monkey":
            # a long tail curling up behind, and long arms
            tail = [(x - face * s * (0.6 + 0.9 * t), ground - s * (0.7 + 1.5 * t * t)) for t in (i / 8 for i in range(9))]
            p.lines(tail, _darker(body, 0.8), s * 0.14)
            tx, ty = tail[-1]
            p.d.arc([tx - s * 0.35, ty - s * 0.5, tx + s * 0.35, ty + s * 0.2], 0, 270, fill=_darker(body, 0.8),
                    width=max(1, int(s * 0.14)))
            for dx in (-0.7, 0.7):
                p.lines([(x + dx * s * 0.8, ground - s * 1.05), (x + dx * s * 1.05, ground - s * 0.45)], body, s * 0.2)
                p.ellipse(x + dx * s * 1.05, ground - s * 0.42, s * 0.14, s * 0.12, belly, outline=False)
        neck = 1.6 if detail == "giraffe" else 0
        for dx in (-0.45, 0.45):
            p.rect([x + dx * s - s * 0.17, ground - s * 0.5, x + dx * s + s * 0.17, ground], body, radius=s * 0.1)
        p.ellipse(x, ground - s * 0.75, s * 0.75, s * 0.6, body)
        p.ellipse(x + face * s * 0.1, ground - s * 0.65, s * 0.42, s * 0.38, belly, outline=False)
        if detail == "giraffe":
            p.rect([x + face * s * 0.2 - s * 0.2, ground - s * (1.3 + neck), x + face * s * 0.2 + s * 0.2, ground - s * 1.0],
                   body)
            for i in range(3):
                p.ellipse(x - s * 0.3 + i * s * 0.3, ground - s * 0.85, s * 0.1, s * 0.08, belly, outline=False)
        if detail == "tiger":
            for dx in (-0.55, -0.3, -0.05, 0.2, 0.45):  # stripes across the back and down the sides
                p.lines([(x + dx * s, ground - s * 1.33), (x + dx * s + s * 0.06, ground - s * 0.95)], (50, 35, 30, 255), s * 0.1)
            for dx in (-0.45, 0.45):
                p.lines([(x + dx * s - s * 0.17, ground - s * 0.35), (x + dx * s + s * 0.17, ground - s * 0.3)],
                        (50, 35, 30, 255), s * 0.07)
        if detail == "deer":
            for dx, dy in ((-0.4, 1.05), (-0.1, 1.15), (0.2, 1.05), (-0.25, 0.9), (0.05, 0.92)):  # a fawn's white spots
                p.ellipse(x + dx * s, ground - dy * s, s * 0.07, s * 0.06, (255, 250, 240, 255), outline=False)
        head = (x + face * s * 0.2, ground - s * (1.55 + neck), s * 0.62)
        _head(p, kind, detail, head[0], head[1], head[2], body, belly, face, asleep)
    elif kind == "bird":
        tall = {"penguin": 1.3, "owl": 1.1, "goose": 1.0, "duck": 0.9, "hen": 0.95, "small": 0.8}[detail]
        for dx in (-0.25, 0.25):
            p.lines([(x + dx * s, ground - s * 0.4), (x + dx * s, ground)], (240, 150, 40, 255), s * 0.1)
        p.ellipse(x, ground - s * 0.45 - s * tall * 0.5, s * 0.7, s * tall * 0.6, body)
        p.ellipse(x + face * s * 0.1, ground - s * 0.5 - s * tall * 0.45, s * 0.42, s * tall * 0.42, belly, outline=False)
        p.ellipse(x - face * s * 0.45, ground - s * 0.4 - s * tall * 0.55, s * 0.28, s * tall * 0.38, _darker(body, 0.85))
        hy = ground - s * (0.65 + tall) - (s * 0.5 if detail == "goose" else 0)
        if detail == "goose":
            p.rect([x + face * s * 0.15 - s * 0.14, hy, x + face * s * 0.15 + s * 0.14, ground - s * tall], body)
        hx = x + face * s * 0.15
        hr = s * (0.55 if detail == "owl" else 0.45)
        if detail == "hen":
            for i in range(3):
                p.ellipse(hx - s * 0.15 + i * s * 0.15, hy - hr, s * 0.11, s * 0.15, belly, outline=False)
        if detail == "owl":
            for dx in (-1, 1):
                p.poly([(hx + dx * hr * 0.9, hy - hr * 0.2), (hx + dx * hr * 0.8, hy - hr * 1.2), (hx + dx * hr * 0.3, hy - hr * 0.7)],
                       body)
        p.ellipse(hx, hy, hr, hr, body if detail != "penguin" else (50, 55, 70, 255))
        if detail == "penguin":
            p.ellipse(hx + face * hr * 0.2, hy + hr * 0.1, hr * 0.65, hr * 0.6, belly, outline=False)
        if detail == "owl":
            for dx in (-0.42, 0.42):
                p.ellipse(hx + dx * hr, hy, hr * 0.34, hr * 0.34, (255, 245, 220, 255))
        beak = (240, 150, 40, 255)
        bx = hx + face * hr * 0.85
        if detail == "duck":
            p.ellipse(bx + face * hr * 0.2, hy + hr * 0.25, hr * 0.45, hr * 0.18, beak)
        else:
            p.poly([(bx, hy), (bx + face * hr * 0.5, hy + hr * 0.2), (bx, hy + hr * 0.4)], beak)
        # eyes in the middle of an owl's eye discs, else a little to the side it looks
        for dx in ((-0.42, 0.42) if detail == "owl" else (-0.3 + 0.2 * face, 0.3 + 0.2 * face)):
            if asleep:
                _closed_eye(p, hx + dx * hr, hy - hr * 0.05, hr * 0.14)
            else:
                p.ellipse(hx + dx * hr, hy - hr * 0.05, hr * 0.12, hr * 0.14, (40, 30, 30, 255), outline=False)
        head = (hx, hy, hr)
    elif kind == "frog":
        p.ellipse(x, ground - s * 0.55, s * 0.95, s * 0.6, body)
        p.ellipse(x, ground - s * 0.45, s * 0.6, s * 0.35, belly, outline=False)
        for dx in (-0.45, 0.45):
            p.ellipse(x + dx * s, ground - s * 1.1, s * 0.3, s * 0.3, body)
            if asleep:
                _closed_eye(p, x + dx * s, ground - s * 1.1, s * 0.15)
            else:
                p.ellipse(x + dx * s, ground - s * 1.1, s * 0.15, s * 0.17, (40, 30, 30, 255), outline=False)
        _smile(p, x, ground - s * 0.85, s * 1.2, 0)
        for dx in (-0.8, 0.8):
            p.ellipse(x + dx * s, ground - s * 0.08, s * 0.35, s * 0.12, body)
        head = (x, ground - s * 1.0, s * 0.55)
    elif kind == "turtle":
        # the shell's rim just above the ground, the feet and the head coming out from under it
        rim = ground - s * 0.28
        p.ellipse(x + face * s * 1.0, rim - s * 0.3, s * 0.38, s * 0.34, (150, 200, 110, 255))
        _eyes(p, x + face * s * 1.0, rim - s * 0.35, s * 0.4, face)
        for dx in (-0.6, 0.6):
            p.ellipse(x + dx * s, ground - s * 0.15, s * 0.22, s * 0.18, (150, 200, 110, 255))
        p.d.chord([x - s * 0.95, rim - s * 0.85, x + s * 0.95, rim + s * 0.85], 180, 360, fill=body,
                  outline=(60, 45, 40, 255), width=p.line)
        for dx in (-0.45, 0, 0.45):
            p.ellipse(x + dx * s, rim - s * 0.35, s * 0.2, s * 0.16, _darker(body, 0.8), outline=False)
        head = (x + face * s * 1.0, rim - s * 0.3, s * 0.38)
    elif kind == "hedgehog":
        pts = []
        for i in range(15):
            a = math.pi + math.pi * i / 14
            r = s * (1.05 if i % 2 else 0.75)
            pts.append((x - face * s * 0.1 + math.cos(a) * r, ground - s * 0.3 + math.sin(a) * r * 0.9))
        p.poly(pts, body)
        p.ellipse(x + face * s * 0.65, ground - s * 0.45, s * 0.4, s * 0.32, belly)
        p.ellipse(x + face * s * 1.02, ground - s * 0.45, s * 0.07, s * 0.07, (40, 30, 30, 255), outline=False)
        p.ellipse(x + face * s * 0.7, ground - s * 0.55, s * 0.06, s * 0.07, (40, 30, 30, 255), outline=False)
        head = (x + face * s * 0.65, ground - s * 0.45, s * 0.4)
    elif kind == "bee":
        y = ground - s * 1.6
        for dx in (-0.3, 0.25):
            p.ellipse(x + dx * s, y - s * 0.55, s * 0.35, s * 0.45, (230, 245, 255, 200))
        p.ellipse(x, y, s * 0.7, s * 0.5, body)
        for dx in (-0.25, 0.15):
            p.lines([(x + dx * s, y - s * 0.45), (x + dx * s, y + s * 0.45)], belly, s * 0.14)
        p.ellipse(x + face * s * 0.75, y - s * 0.05, s * 0.35, s * 0.35, body)
        _eyes(p, x + face * s * 0.75, y - s * 0.1, s * 0.35, face)
        head = (x + face * s * 0.75, y - s * 0.05, s * 0.35)
    elif kind == "sheep":
        for dx in (-0.45, 0.45):
            p.rect([x + dx * s - s * 0.12, ground - s * 0.5, x + dx * s + s * 0.12, ground], belly, radius=s * 0.08)
        for i in range(9):
            a = 2 * math.pi * i / 9
            p.ellipse(x + math.cos(a) * s * 0.6, ground - s * 0.85 + math.sin(a) * s * 0.35, s * 0.35, s * 0.35, body)
        p.ellipse(x, ground - s * 0.85, s * 0.65, s * 0.4, body, outline=False)
        hx, hy = x + face * s * 0.8, ground - s * 1.15
        p.ellipse(hx, hy, s * 0.33, s * 0.4, belly)
        for dx in (-0.13, 0.13):
            p.ellipse(hx + dx * s, hy - s * 0.05, s * 0.06, s * 0.07, (255, 255, 255, 255), outline=False)
        head = (hx, hy, s * 0.38)
    elif kind == "fish":
        y = ground - s * 0.9
        p.poly([(x - face * s * 0.7, y), (x - face * s * 1.3, y - s * 0.45), (x - face * s * 1.3, y + s * 0.45)], belly)
        p.ellipse(x, y, s * 0.85, s * 0.55, body)
        p.ellipse(x + face * s * 0.45, y - s * 0.1, s * 0.1, s * 0.12, (40, 30, 30, 255), outline=False)
        head = (x + face * s * 0.3, y, s * 0.5)
    return head


# ---- places and weather ----

# The time of day a sky shows.
TIMES = {"evening": "sunset", "night": "night"}


def window_panes(window, sh):
    """The four panes of a bedroom's window (its night sky's box) between its frame and bars,
    as draw() draws them."""
    x0, y0, x1, y1 = window
    edge, bar = sh * 0.01, sh * 0.006
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    return [(x0 + edge, y0 + edge, cx - bar, cy - bar), (cx + bar, y0 + edge, x1 - edge, cy - bar),
            (x0 + edge, cy + bar, cx - bar, y1 - edge), (cx + bar, cy + bar, x1 - edge, y1 - edge)]


def _snores(p, box, s, face, keep, screen):
    """Three z's rising over a sleeper's head (lines, not letters), clear of the text, of the
    window and inside the screen (`screen`: w, h): towards the side it faces, else the other."""
    def zs(side):
        x = box[2] - s * 0.6 if side > 0 else box[0] + s * 0.6
        return [(x + side * s * 0.4 * i, box[1] - s * (0.1 + 0.42 * i), s * k) for i, k in enumerate((0.13, 0.17, 0.21))]

    def clear(z):
        zx, zy, r = z
        inside = s * 0.1 + r <= zx <= screen[0] - s * 0.1 - r and zy - r >= s * 0.1
        return inside and not _covered(_grow((zx - r, zy - r, zx + r, zy + r), s * 0.08), keep)
    for zx, zy, r in [z for z in max((zs(face), zs(-face)), key=lambda row: sum(map(clear, row))) if clear(z)]:
        p.lines([(zx - r, zy - r), (zx + r, zy - r), (zx - r, zy + r), (zx + r, zy + r)], (250, 250, 255, 255), s * 0.08)

PLACE_GROUND = {"forest": 110, "park": 95, "river": 100, "beach": 45, "garden": 100, "hill": 90, "farm": 80,
                "lake": 105, "meadow": 85}


def _sky(w, h, sky, hue):
    top, bottom = {
        "day": ((120, 185, 240), (215, 240, 255)),
        "after": ((150, 178, 212), (222, 232, 242)),
        "rainbow": ((130, 190, 240), (225, 242, 255)),
        "rain": ((120, 130, 150), (185, 195, 210)),
        "evening": ((240, 140, 110), (255, 215, 150)),
        "night": ((25, 35, 80), (70, 80, 140)),
    }[sky]
    # coloured small and stretched: the gradient is smooth
    column = ImageOps.colorize(Image.linear_gradient("L").resize((1, h), Image.Resampling.BILINEAR), top, bottom)
    return column.resize((w, h), Image.Resampling.NEAREST)


def _cloud(p, x, y, s, colour):
    for dx, dy, k in ((-1.2, 0.2, 0.8), (0, 0, 1.1), (1.2, 0.25, 0.85), (0.5, 0.4, 0.9), (-0.5, 0.4, 0.9)):
        p.ellipse(x + dx * s, y + dy * s, k * s, k * s, colour, outline=False)


def _tree(p, x, base, s, green, kind):
    p.rect([x - s * 0.12, base - s * 1.2, x + s * 0.12, base], (140, 100, 70, 255), radius=s * 0.05)
    if kind == 0:
        p.ellipse(x, base - s * 1.6, s * 0.7, s * 0.65, green)
        p.ellipse(x - s * 0.2, base - s * 1.75, s * 0.25, s * 0.2, _lighter(green), outline=False)
    else:
        for i in range(3):
            y = base - s * (0.9 + i * 0.45)
            wd = s * (0.8 - i * 0.2)
            p.poly([(x - wd, y), (x, y - s * 0.8), (x + wd, y)], green)


def _lighter(c, k=0.3):
    return tuple(int(v + (255 - v) * k) for v in c[:3]) + (255,)


def _flower(p, x, y, s, colour):
    for a in range(5):
        ang = a * 2 * math.pi / 5
        p.ellipse(x + math.cos(ang) * s * 1.3, y + math.sin(ang) * s * 1.3, s, s, colour, outline=False)
    p.ellipse(x, y, s * 0.8, s * 0.8, (250, 220, 90, 255), outline=False)


def _house(p, x, base, s, hue):
    wall = hsv(hue + 20, 0.25, 0.98)
    p.rect([x - s, base - s * 1.3, x + s, base], wall)
    p.poly([(x - s * 1.25, base - s * 1.25), (x, base - s * 2.2), (x + s * 1.25, base - s * 1.25)], hsv(hue, 0.6, 0.8))
    p.rect([x - s * 0.25, base - s * 0.75, x + s * 0.25, base], hsv(hue + 30, 0.5, 0.6), radius=s * 0.1)
    p.rect([x + s * 0.4, base - s * 1.05, x + s * 0.8, base - s * 0.65], (190, 225, 250, 255))


def _thing(p, name, x, y, s):
    if name in ("apple", "pear"):
        colour = (230, 60, 60, 255) if name == "apple" else (190, 215, 80, 255)
        p.ellipse(x, y, s * (0.5 if name == "apple" else 0.42), s * 0.5, colour)
        p.lines([(x, y - s * 0.45), (x + s * 0.1, y - s * 0.75)], (110, 80, 50, 255), s * 0.08)
        p.ellipse(x + s * 0.25, y - s * 0.62, s * 0.18, s * 0.09, (90, 170, 70, 255), outline=False)
    elif name == "cookie":
        p.ellipse(x, y, s * 0.5, s * 0.5, (215, 165, 100, 255))
        for dx, dy in ((-0.2, -0.1), (0.15, 0.15), (0.1, -0.25), (-0.1, 0.25)):
            p.ellipse(x + dx * s, y + dy * s, s * 0.07, s * 0.07, (100, 60, 40, 255), outline=False)
    elif name == "banana":
        p.d.chord([x - s * 0.7, y - s * 0.9, x + s * 0.7, y + s * 0.4], 20, 160, fill=(250, 220, 70, 255),
                  outline=(60, 45, 40, 255), width=p.line)
    elif name == "carrot":
        # lying on its side, its greens at its left, its lowest edge at y + 0.6 s where things stand
        mid = y + s * 0.43
        p.poly([(x - s * 0.3, mid - s * 0.17), (x - s * 0.3, mid + s * 0.17), (x + s * 0.7, mid)], (245, 140, 40, 255))
        for dy in (-0.1, 0.1):
            p.ellipse(x - s * 0.48, mid + dy * s, s * 0.2, s * 0.08, (90, 170, 70, 255), outline=False)
    elif name == "honey":
        p.rect([x - s * 0.4, y - s * 0.45, x + s * 0.4, y + s * 0.45], (245, 175, 40, 255), radius=s * 0.15)
        p.rect([x - s * 0.45, y - s * 0.6, x + s * 0.45, y - s * 0.4], (200, 100, 60, 255), radius=s * 0.05)
    elif name == "cake":
        p.rect([x - s * 0.5, y - s * 0.25, x + s * 0.5, y + s * 0.4], (250, 220, 200, 255), radius=s * 0.08)
        p.rect([x - s * 0.5, y - s * 0.35, x + s * 0.5, y - s * 0.1], (240, 130, 160, 255), radius=s * 0.08)
        p.ellipse(x, y - s * 0.48, s * 0.1, s * 0.1, (220, 40, 50, 255))
    elif name == "berries":
        p.d.arc([x - s * 0.42, y - s * 0.45, x + s * 0.42, y + s * 0.65], 180, 360, fill=(150, 105, 60, 255),
                width=max(2, int(s * 0.09)))
        p.d.chord([x - s * 0.55, y - s * 0.4, x + s * 0.55, y + s * 0.6], 0, 180, fill=(190, 140, 80, 255),
                  outline=(60, 45, 40, 255), width=p.line)
        for dx in (-0.3, -0.1, 0.1, 0.3):
            p.ellipse(x + dx * s, y + s * 0.05, s * 0.12, s * 0.12, (160, 40, 90, 255), outline=False)


def _soft(img, box, alpha=170, blur=6, cloud=False):
    """A light ground with soft edges over `box` (left, top, right, bottom) of an RGB picture;
    with `cloud`, a white cloud round the box, puffs along its edges, as the sky's clouds."""
    left, top, right, bottom = box
    puff = min(max((bottom - top) * 0.5, 26), 44) if cloud else 0
    if cloud:
        alpha, blur, colour = 235, 2, (255, 255, 255)
    else:
        colour = (255, 253, 246)
    pad = int(blur * 3 + puff)
    w, h = int(right - left + 2 * pad), int(bottom - top + 2 * pad)
    if w <= 0 or h <= 0:
        return
    mask = Image.new("L", (w, h), 0)
    d = ImageDraw.Draw(mask)
    d.rounded_rectangle([pad, pad, w - pad, h - pad], radius=min(18, (h - 2 * pad) / 2), fill=alpha)
    if cloud:
        n = max(2, round((w - 2 * pad) / (puff * 1.9)))
        for i in range(n + 1):
            x, rise = pad + (w - 2 * pad) * i / n, math.sin(math.pi * i / n)  # higher puffs in the middle
            for y, r in ((pad + puff * 0.25, puff * (0.7 + 0.5 * rise - 0.15 * (i % 2))),
                         (h - pad - puff * 0.25, puff * (0.8 - 0.2 * (i % 2)))):
                d.ellipse([x - r, y - r, x + r, y + r], fill=alpha)
    mask = mask.filter(ImageFilter.GaussianBlur(blur))
    img.paste(colour, (int(left - pad), int(top - pad), int(left - pad) + w, int(top - pad) + h), mask)


def stacks(panels, gap=24):
    """The runs of frames (panels [left, top, w, h]) stacked one under another, of about one
    width, their spans across overlapping, little room between them: lists of panel numbers."""
    out = []
    for i in sorted(range(len(panels)), key=lambda i: panels[i][1]):
        left, top, w, h = panels[i]
        last = panels[out[-1][-1]] if out else None
        if last and top - (last[1] + last[3]) < gap and min(left + w, last[0] + last[2]) - max(left, last[0]) > \
                0.75 * max(w, last[2]):
            out[-1].append(i)
        else:
            out.append([i])
    return out


def stacked(panels):
    """The panels with each stack of them made one: one ground, lined up."""
    out = []
    for run in stacks(panels):
        l, t = min(panels[i][0] for i in run), min(panels[i][1] for i in run)
        out.append([l, t, max(panels[i][0] + panels[i][2] for i in run) - l,
                    max(panels[i][1] + panels[i][3] for i in run) - t])
    return out


def grounds(img, panels, cloud=False):
    """Light soft-edged grounds under the text frames ([left, top, w, h] on the picture), clouds
    with `cloud`; frames stacked one under another share one."""
    for left, top, w, h in stacked(panels):
        _soft(img, (left - 8, top - 3, left + w + 8, top + h + 3), alpha=215, cloud=cloud)
    return img


def _spots(panels, w, h):
    return [(l, t, l + pw, t + ph) for l, t, pw, ph in panels]


def on_head(box, animal_box):
    """Whether a thing (its box) stands on the ground just behind an animal, over it and its
    foot about the animal's top, so that it looks set on the animal's head."""
    h = animal_box[3] - animal_box[1]
    over = min(box[2], animal_box[2]) - max(box[0], animal_box[0])
    return over > 0 and animal_box[1] - 0.5 * h <= box[3] <= animal_box[1] + 0.6 * h


def _covered(box, spots):
    x0, y0, x1, y1 = box
    area = 0
    for a, b, c, d in spots:
        ix, iy = min(x1, c) - max(x0, a), min(y1, d) - max(y0, b)
        if ix > 0 and iy > 0:
            area += ix * iy
    return area


def _grow(box, m):
    return (box[0] - m, box[1] - m, box[2] + m, box[3] + m)


def arch_boxes(cx, cy, r, width, n=12):
    """Boxes along a rainbow's arch (centre, outer radius, band width), each a slice of it."""
    out = []
    for i in range(n):
        a0, a1 = math.pi * (1 + i / n), math.pi * (1 + (i + 1) / n)
        xs = [cx + math.cos(a) * rr for a in (a0, a1) for rr in (r, r - width)]
        ys = [cy + math.sin(a) * rr for a in (a0, a1) for rr in (r, r - width)]
        if i in (n // 2 - 1, n // 2):
            ys.append(cy - r)
        out.append((min(xs), min(ys), max(xs), max(ys)))
    return out


def pond_box(x, ground, s):
    """The pond of a fish standing (swimming) at x on `ground`, at size s."""
    fish_y = ground - s * 0.9
    return (x - s * 2.3, fish_y - s * 0.3, x + s * 2.3, fish_y + s * 0.8)


def in_water(box, water):
    """Whether a thing standing in `box` has its foot in the water `water` (boxes)."""
    return water[1] < box[3] < water[3] and min(box[2], water[2]) - max(box[0], water[0]) > 0


# ---- outlines ----

_EXTENTS = {}


def _extent(key, paint):
    """(left, top, right, bottom) of what paint(pen, x, y, s) draws around (x, y), in units of s
    (measured once at s = 100; a shadow fainter than the shapes is left out)."""
    if key not in _EXTENTS:
        img = Image.new("RGBA", (1600, 1600), (0, 0, 0, 0))
        paint(Pen(img, 3), 800, 1100, 100)
        box = img.getchannel("A").point(lambda v: 255 if v > 60 else 0).getbbox() or (800, 1100, 801, 1101)
        _EXTENTS[key] = tuple((v - o) / 100.0 for v, o in zip(box, (800, 1100, 800, 1100)))
    return _EXTENTS[key]


def _scaled(ext, x, y, s, pad=0.04):
    return (x + (ext[0] - pad) * s, y + (ext[1] - pad) * s, x + (ext[2] + pad) * s, y + (ext[3] + pad) * s)


def hat(p, head):
    """A top hat sitting on a head (centre x, centre y, radius)."""
    hx, hy, hr = head
    y = hy - hr * 0.78
    p.rect([hx - hr * 0.62, y - hr * 1.0, hx + hr * 0.62, y], (60, 60, 120, 255), radius=hr * 0.1)
    p.rect([hx - hr * 0.62, y - hr * 0.38, hx + hr * 0.62, y - hr * 0.2], (220, 80, 90, 255), outline=False)
    p.rect([hx - hr * 1.0, y - hr * 0.1, hx + hr * 1.0, y + hr * 0.12], (60, 60, 120, 255), radius=hr * 0.06)
    return (hx - hr * 1.0, y - hr * 1.0, hx + hr * 1.0, y + hr * 0.12)


def character(p, name, x, ground, s, face, tint=None, jump=False, with_hat=False, asleep=False):
    """An animal (with its hat; asleep: in its bed under a blanket); returns the hat's box or None."""
    if asleep:
        bed = bed_box(character_box(name, x, ground, s, face), s)
        _bed(p, bed, s, face)
    head = animal(p, name, x, ground, s, face, tint, jump, asleep)
    if asleep:
        _blanket(p, bed, head, s)
    return hat(p, head) if with_hat else None


def bed_box(box, s):
    """The bed round a sleeper whose outline standing is `box`."""
    return (box[0] - s * 0.35, box[1] + s * 0.2, box[2] + s * 0.35, box[3] + s * 0.25)


def _bed(p, bed, s, face):
    """A bed's headboard, legs and pillow (the sleeper lies in it, the blanket over it comes after)."""
    x0, y0, x1, y1 = bed
    wood = (150, 100, 65, 255)
    head_x = x1 if face > 0 else x0
    p.rect([head_x - s * 0.2, y0 - s * 0.3, head_x + s * 0.2, y1], wood, radius=s * 0.12)
    for lx in (x0 + s * 0.15, x1 - s * 0.15):
        p.rect([lx - s * 0.12, y1 - s * 0.4, lx + s * 0.12, y1], wood)
    p.ellipse((x0 + x1) / 2 + face * (x1 - x0) * 0.22, y0 + s * 0.55, s * 0.9, s * 0.35, (250, 250, 245, 255))


def _blanket(p, bed, head, s):
    """The blanket up to the sleeper's chin."""
    x0, y0, x1, y1 = bed
    top = max(y0 + s * 0.5, head[1] + head[2] * 0.7)
    p.rect([x0 + s * 0.1, top, x1 - s * 0.1, y1 - s * 0.3], (120, 150, 220, 255), radius=s * 0.2)
    for i in range(1, 4):
        x = x0 + (x1 - x0) * i / 4
        p.lines([(x, top + s * 0.1), (x, y1 - s * 0.4)], (100, 125, 195, 255), s * 0.05)


def character_box(name, x, ground, s, face, jump=False, with_hat=False):
    """The box round an animal's outline (and its hat) as character() draws it."""
    ext = _extent(("animal", name, face, jump, with_hat),
                  lambda p, x0, y0, s0: character(p, name, x0, y0, s0, face, None, jump, with_hat))
    return _scaled(ext, x, ground, s)


SEEN = 44  # px: the longer side of a thing, at the least


def _size(box):
    return (box[2] - box[0], box[3] - box[1])


def thing_box(name, x, y, s):
    return _scaled(_extent(("thing", name), lambda p, x0, y0, s0: _thing(p, name, x0, y0, s0)), x, y, s)


def _flying_bird(p, x, y, r, face):
    """A little bird flying: body, a raised wing, beak and eye (r: its body's half length)."""
    body, wing = (110, 170, 230, 255), (80, 135, 200, 255)
    p.poly([(x - face * r * 0.8, y), (x - face * r * 1.45, y - r * 0.35), (x - face * r * 1.4, y + r * 0.3)], wing)
    p.ellipse(x, y, r, r * 0.55, body)
    p.poly([(x - face * r * 0.1, y - r * 0.2), (x - face * r * 0.55, y - r * 1.25), (x + face * r * 0.35, y - r * 0.25)],
           wing)
    p.ellipse(x + face * r * 0.8, y - r * 0.3, r * 0.45, r * 0.45, body)
    p.poly([(x + face * r * 1.2, y - r * 0.4), (x + face * r * 1.65, y - r * 0.25), (x + face * r * 1.2, y - r * 0.1)],
           (240, 150, 40, 255))
    p.ellipse(x + face * r * 0.95, y - r * 0.4, r * 0.09, r * 0.1, (40, 30, 30, 255), outline=False)


def _clear(box, spots, boxes=(), room=0):
    """Whether a box keeps clear of the spots and boxes (by `room`)."""
    grown = _grow(box, room)
    return _covered(grown, spots) == 0 and _covered(grown, boxes) == 0


def tree_beside(box, h, ground, s, sw):
    """Boxes of a tree taller than a character h tall (at size s, standing on `ground`) right
    beside a box, at its right and at its left, larger first, inside the picture's width sw."""
    sizes = [h / 2.3 * k for k in (1.5, 1.3, 1.1)]
    base = ground - s * 0.25
    return [(x - ts * 0.8, base - ts * 2.3, x + ts * 0.8, base) for ts in sizes
            for x in (box[2] + s * 0.25 + ts * 0.8, box[0] - s * 0.25 - ts * 0.8) if ts * 0.8 < x < sw - ts * 0.8]


def _place_cast(cast, scene, sw, sh, ground_top, s0, keep, rnd):
    """(size, [(x, ground)], faces, tree) of the characters: near the front and beside each
    other, every one clear of the keep spots (text frames, an activity's area) and of each
    other; smaller where there is no room at their size. Where no size finds room, the least
    covered row. `tree`: the box kept for a tree beside the first one where the text finds
    something under a tree, else None."""
    jumps, hats = scene.get("jumps", []), {o for t, o in scene.get("owners", {}).items() if t == "hat"}
    faces = [1 if i == 0 and len(cast) > 1 else -1 for i in range(len(cast))]
    hands = bool(scene.get("hands")) and len(cast) > 1  # the first two hand in hand
    base = sh * rnd.uniform(0.8, 0.9)
    first_x = sw * rnd.uniform(0.15, 0.85) if len(cast) == 1 else sw * rnd.uniform(0.1, 0.5)

    def box(i, x, b, s):
        bx = character_box(cast[i], x, b, s, faces[i], cast[i] in jumps, cast[i] in hats)
        if cast[i] in scene.get("asleep", []):
            bx = bed_box(bx, s)
        if cast[i] in IN_WATER:  # its pond and the ripples round it, as draw() makes them
            bx = (min(bx[0], x - s * 2.3), bx[1], max(bx[2], x + s * 2.3), max(bx[3], b - s * 0.1))
        return bx

    for k in (1.0, 0.86, 0.74, 0.64, 0.55, 0.47, 0.4):
        s = s0 * k
        gap = s * 3.4
        xs = [sw * i / 60 for i in range(1, 60)]
        bs = sorted({min(sh * 0.96, max(ground_top + s * 0.35, base + sh * d)) for d in (0, -0.04, 0.04, 0.08, 0.11, -0.08, -0.13, -0.18, -0.24, -0.3)})
        placed, boxes, tree = [], [], None
        for i in range(len(cast)):
            best = None
            for x in xs:
                for b in bs:
                    bx = box(i, x, b, s)
                    if bx[0] < sw * 0.02 or bx[2] > sw * 0.98 or bx[3] > sh or not _clear(bx, keep, boxes, s * 0.12):
                        continue
                    if any(min(bx[2], o[2]) - max(bx[0], o[0]) > (-s * 0.6 if abs(b - pb) > s * 0.3 else 0)
                           for o, (_px, pb) in zip(boxes, placed)):
                        continue  # never one above another, as if standing on its head; one further back well aside
                    if i == 0 and hands:
                        # room at its right for the one it holds hands with
                        partner = box(1, bx[2] + s * 0.3 - box(1, 0, b, s)[0], b, s)
                        if partner[2] > sw * 0.98 or not _clear(partner, keep, [], s * 0.12):
                            continue
                    at_tree = None
                    if i == 0 and scene.get("under_tree"):
                        # room beside it for the tree it finds something under
                        # (at its left where the one it holds hands with stands at its right)
                        at_tree = next((t for t in tree_beside(bx, bx[3] - bx[1], b, s, sw)
                                        if _clear(t, keep, [], sh * 0.02) and not (hands and t[0] > bx[2])), None)
                        if at_tree is None:
                            continue
                    elif tree and not _clear(bx, [tree], [], s * 0.12):
                        continue
                    if i == 0:
                        cost = abs(x - first_x) / sw + abs(b - base) / sh * 3
                    elif i == 1 and hands:
                        # hand in hand: right beside the first, on its line, facing it
                        cost = abs(bx[0] - boxes[0][2] - s * 0.2) / sw * 10 + abs(b - placed[0][1]) / sh * 30
                    else:
                        px, pb = placed[-1]
                        cost = abs(abs(x - px) - gap) / sw + abs(b - pb) / sh * 3 + (0.5 if x < px else 0)
                    if best is None or cost < best[0]:
                        best = (cost, x, b, bx, at_tree)
            if best is None:
                break
            placed.append((best[1], best[2]))
            boxes.append(best[3])
            tree = tree or best[4]
        if len(placed) == len(cast):
            return s, placed, faces, tree
    s = s0 * 0.4
    gap = min(s * 3.4, sw * 0.8 / max(1, len(cast) - 1))
    left = sw * 0.5 - gap * (len(cast) - 1) / 2
    return s, [(left + i * gap, base) for i in range(len(cast))], faces, None


def _sky_spot(boxes_of, keep, rnd, tries=40):
    """The first of `tries` random spots (boxes_of(rnd) -> (spot, box)) whose box keeps clear
    of `keep`, else the least covered one."""
    best = None
    for _ in range(tries):
        spot, box = boxes_of(rnd)
        cost = _covered(box, keep)
        if cost == 0:
            return spot, box
        if best is None or cost < best[0]:
            best = (cost, spot, box)
    return best[1], best[2]


def draw(scene, w, h, panels=None):
    """The scene as an RGB picture w x h; panels: text frames ([left, top, w, h]) to keep the
    characters, the sun and the clouds clear of; scene["clear_of"]: boxes ([left, top, right,
    bottom]) of an activity's area the characters keep clear of."""
    book, k = scene["book"], scene["k"]
    rnd = random.Random(book * 1009 + k * 7919 + w * 3 + h)
    hue = book_hue(book)
    sw, sh = w * SS, h * SS
    sky, place = scene["sky"], scene["place"]
    weather = scene.get("weather", [])
    drawn = {"page": k, "place": scene["place"], "time": TIMES.get(scene["sky"], "day"),
             "weather": [], "animals": [], "things": [], "sky": [], "scenery": [], "water": [],
             "grounds": [[round(v) for v in (l, t, l + pw, t + ph)] for l, t, pw, ph in stacked(panels or [])]}
    img = _sky(sw, sh, sky, hue)
    p = Pen(img, max(2, min(sw, sh) / 220))
    horizon = sh * rnd.uniform(0.52, 0.62)
    frames = [(a * SS, b * SS, c * SS, d * SS) for a, b, c, d in _spots(panels or [], w, h)] + \
        [tuple(v * SS for v in box) for box in scene.get("quiet", [])]  # places to keep as quiet as the text's
    # a frame across the front (the page's bottom third): the ground rises to leave the
    # characters room to stand above it, at their size, rather than squeezed beside it
    front = [f[1] for f in frames if f[2] - f[0] > sw * 0.6 and f[1] > sh * 0.55 and f[3] > sh * 0.9]
    if front:
        horizon = max(sh * 0.36, min(horizon, min(front) - sh * 0.3))
    ground_top = horizon + sh * 0.08
    areas = [tuple(v * SS for v in box) for box in scene.get("clear_of", [])]
    controls = [tuple(v * SS for v in box) for box in scene.get("controls", [])]  # the overlay's, over the picture
    keep = frames + areas
    # the characters' places first: the scenery keeps clear of them
    cast = [c for c in [scene.get("hero"), scene.get("friend")] + scene.get("others", []) if c]
    props = scene["props"]
    owners = scene.get("owners", {})
    if cast:
        s0 = sh * rnd.uniform(0.085, 0.11) * {1: 1.25, 2: 1.0, 3: 0.85, 4: 0.72, 5: 0.62, 6: 0.55}.get(
            len(cast), 3.4 / len(cast)) * (1.5 if scene.get("big") is True else 1.0)
        s, spots, faces, tree_kept = _place_cast(cast, scene, sw, sh, ground_top, s0, keep, rnd)
        hats = {o for t, o in owners.items() if t == "hat"}
        boxes = [character_box(c, x, b, s, f, c in scene.get("jumps", []), c in hats)
                 for c, (x, b), f in zip(cast, spots, faces)]
        boxes = [bed_box(bx, s) if c in scene.get("asleep", []) else bx for c, bx in zip(cast, boxes)]
    else:
        s, spots, faces, boxes, tree_kept = sh * 0.1, [], [], [], None
    # the things the sentences name beside the characters, at a size a child sees (a big one
    # as tall as a character), clear of the text frames and the characters' faces
    things = []
    taken = list(boxes)
    if spots:
        xs = [x for x, _b in spots]
        b = spots[0][1]
        for thing in [t for t in props if t in THING_WORDS]:
            # smaller where no place at its size is clear of the text, the characters and their heads
            best = None
            for shrink in (1.0, 0.85, 0.75):
                big = thing in scene.get("big_things", [])
                ts = s * (BIG_SIZES.get(thing, 2.6) if big else 1.1 * THING_SIZES.get(thing, 1.0)) * shrink
                ts = max(ts, SEEN * SS / max(_size(thing_box(thing, 0, 0, 1))))  # never too small to see
                places = []
                for (x, bb), bx in zip(spots, boxes):
                    for side in (1, -1):
                        places.append((x + side * (bx[2] - bx[0]) * 0.5 + side * ts * 0.7, bb - ts * 0.6))
                beside = set(places)
                # else elsewhere on the ground, never in the air
                feet = [b, b + sh * 0.05, b - sh * 0.05, b + sh * 0.1] + \
                    [ground_top + sh * 0.01 * j for j in range(1, 40)]
                places += [(sw * i / 20, foot - ts * 0.6) for foot in feet
                           if ground_top < foot < sh * 0.99 for i in range(1, 40)]
                places = [(x, y) for x, y in places if thing_box(thing, x, y, ts)[0] > 0
                          and thing_box(thing, x, y, ts)[2] < sw] or places[:1]

                def cost(at, ts=ts):
                    box = thing_box(thing, at[0], at[1], ts)
                    covered = _covered(box, keep + taken + ([_grow(tree_kept, s * 0.3)] if tree_kept else []))
                    faults = (covered > 0) + any(on_head(box, bx) for bx in boxes)
                    return (faults, covered, at not in beside, abs(at[0] - xs[0]) + abs(at[1] - b))
                at = min(places, key=cost)
                if best is None or cost(at)[:3] < best[0][:3]:
                    best = (cost(at), at, ts)
                if best[0][0] == 0:
                    break
            _cost, (x, y), ts = best
            things.append((thing, x, y, ts))
            taken.append(thing_box(thing, x, y, ts))
    # sun or moon, clouds: clear of the text frames
    sky_taken = []
    # high in the sky (low in the evening); where the text frames leave no room there, anywhere
    # above the hills, smaller
    hills = horizon - sh * (0.22 if scene["place"] == "hill" else 0.08)
    for r, low in ((sh * 0.08, False), (sh * 0.065, True), (sh * 0.05, True)):
        def sun_at(rnd, r=r, low=low):
            cx = sw * rnd.uniform(0.1, 0.9)
            if sky == "evening":  # the sun going down: low, half behind the hills
                cy = hills + r * 0.1
            else:
                cy = rnd.uniform(r * 1.2, max(r * 1.2, hills - r * 1.2)) if low else sh * rnd.uniform(0.1, 0.3)
            return (cx, cy), (cx - r * 1.5, cy - r * 1.5, cx + r * 1.5, cy + r * 1.5)
        (cx, cy), box = _sky_spot(sun_at, frames, rnd, 60)
        if not _covered(box, frames):
            break
    # the sun of a fine day where the sky has room for it beside the text; a sun the text names in any case
    if place == "bedroom":
        pass  # no sun indoors at night
    elif (sky in ("day", "after", "rainbow", "evening") and not _covered(box, frames)) or "sun" in weather:
        drawn["weather"].append("sun")
        p.ellipse(cx, cy, r * 1.5, r * 1.5, (255, 250, 220, 110), outline=False)
        p.ellipse(cx, cy, r, r, (255, 215, 90, 255) if sky != "evening" else (255, 150, 80, 255), outline=False)
        _record(drawn, "sky", "sun", box)
        sky_taken.append(box)
    night_sky = (0, 0, sw, hills)  # where the night's moon and stars shine: the sky, or a bedroom's window
    if place == "bedroom":
        # a room at night: the wall, and a window onto the night clear of the text and the bed
        p.rect([0, 0, sw, sh], hsv(hue + 20, 0.3, 0.5), outline=False)
        for k_ in (1.0, 0.8, 0.6):
            ww, wh = sh * 0.34 * k_, sh * 0.28 * k_

            def window_at(rnd, ww=ww, wh=wh):
                wx, wy = rnd.uniform(sw * 0.03, sw * 0.97 - ww), rnd.uniform(sh * 0.06, max(sh * 0.06, horizon - wh - sh * 0.04))
                return (wx, wy), (wx - sh * 0.02, wy - sh * 0.02, wx + ww + sh * 0.02, wy + wh + sh * 0.02)
            (wx, wy), box = _sky_spot(window_at, frames + boxes + controls, rnd, 60)
            if not _covered(_grow(box, sh * 0.02), frames + boxes + controls):
                break
        if not _covered(box, frames + boxes):
            night_sky = (wx, wy, wx + ww, wy + wh)
            p.rect(list(night_sky), (40, 50, 100, 255))
            _record(drawn, "scenery", "window", box)
            drawn["scenery"][-1]["panes"] = window_panes(night_sky, sh)
        else:
            night_sky = None
    if sky == "night" or "night" in weather:
        drawn["weather"].append("night")
    if (sky == "night" or "night" in weather) and night_sky:
        # the moon and the stars in the open sky, or each inside one of the window's panes
        panes = window_panes(night_sky, sh) if place == "bedroom" else [night_sky]
        sr = sh * 0.005
        for _ in range(40 if place != "bedroom" else 8):
            nx0, ny0, nx1, ny1 = rnd.choice(panes)
            x, y = rnd.uniform(nx0 + sr * 3, nx1 - sr * 3), rnd.uniform(ny0 + sr * 3, ny0 + (ny1 - ny0) * 0.9)
            star_box = (x - sr * 3, y - sr * 3, x + sr * 3, y + sr * 3)
            if _covered(_grow(star_box, sh * 0.02), frames) or star_box[3] > ny1:
                continue  # no star over the text's ground
            star(p.d, x, y, sr * 2.2, (255, 250, 210, 255))
            _record(drawn, "sky", "star", star_box)
        mr = sh * 0.07 if place != "bedroom" else min(min(b[2] - b[0], b[3] - b[1]) for b in panes) * 0.36

        def moon_at(rnd):
            nx0, ny0, nx1, ny1 = rnd.choice(panes)
            room = 1.3 if place != "bedroom" else 1.05
            mx = rnd.uniform(nx0 + mr * room, max(nx0 + mr * room, nx1 - mr * room))
            my = rnd.uniform(ny0 + mr * room, max(ny0 + mr * room, ny1 - mr * room))
            return (mx, my), (mx - mr, my - mr, mx + mr, my + mr)
        (mx, my), box = _sky_spot(moon_at, frames, rnd)
        if not _covered(box, frames):
            p.ellipse(mx, my, mr, mr, (250, 240, 200, 255), outline=False)
            p.ellipse(mx + mr * 0.45, my - mr * 0.2, mr * 0.85, mr * 0.85, (40, 50, 100, 255), outline=False)
            _record(drawn, "sky", "moon", box)
            sky_taken.append(box)
    if place == "bedroom":
        wx0, wy0, wx1, wy1 = night_sky or (0, 0, 0, 0)
        if night_sky:  # the window's frame over the night
            frame = (250, 245, 235, 255)
            p.rect([wx0 - sh * 0.015, wy0 - sh * 0.015, wx1 + sh * 0.015, wy1 + sh * 0.015], None)
            p.lines([((wx0 + wx1) / 2, wy0), ((wx0 + wx1) / 2, wy1)], frame, sh * 0.012)
            p.lines([(wx0, (wy0 + wy1) / 2), (wx1, (wy0 + wy1) / 2)], frame, sh * 0.012)
            for side in (wx0, wx1):
                p.lines([(side, wy0 - sh * 0.01), (side, wy1 + sh * 0.01)], frame, sh * 0.02)
            for y_ in (wy0, wy1):
                p.lines([(wx0 - sh * 0.01, y_), (wx1 + sh * 0.01, y_)], frame, sh * 0.02)
    if sky == "rainbow" or "rainbow" in weather:
        drawn["weather"].append("rainbow")
        # an arch whose bands keep off the text's ground (narrower or off centre where they must)
        room = [_grow(f, sh * 0.02) for f in frames]
        arches = [(sw * rnd.uniform(0.2, 0.8), horizon + sh * 0.05, sw * k) for k in (0.36, 0.3, 0.24, 0.18, 0.13)
                  for _ in range(10)]
        # and off the sun: an arch never passes over it
        cx, cy, r = min(arches, key=lambda a: sum(_covered(b, room) * 10 + _covered(b, sky_taken) * 20
                                                  for b in arch_boxes(*a, sh * 0.13)) - a[2])
        for b in arch_boxes(cx, cy, r, sh * 0.13):
            _record(drawn, "sky", "rainbow", b)
        for i, c in enumerate(((235, 80, 80), (245, 160, 60), (245, 225, 80), (110, 200, 100), (90, 150, 230),
                               (150, 110, 210))):
            rr = r - i * sh * 0.022
            p.d.arc([cx - rr, cy - rr, cx + rr, cy + rr], 180, 360, fill=c + (210,), width=int(sh * 0.022))
    # a rain the text tells of comes from grey clouds, still in the sky after it stopped
    rained = sky == "rain" or scene.get("rained", False)
    clouds = (0 if sky == "night" else rnd.randint(2, 4)) + (3 if rained or "clouds" in weather else 0)
    grey = (150, 155, 170, 255) if sky == "rain" else ((172, 178, 194, 255) if rained else (255, 255, 255, 235))
    for n in range(clouds):
        cs = sh * rnd.uniform(0.035, 0.06)

        for low in (False, True):  # high in the sky, else anywhere above the hills
            def cloud_at(rnd, low=low):
                x = sw * rnd.random()
                y = rnd.uniform(cs * 1.2, max(cs * 1.2, hills - cs * 1.4)) if low else sh * rnd.uniform(0.07, 0.34)
                return (x, y), (x - cs * 2.1, y - cs * 1.1, x + cs * 2.1, y + cs * 1.35)
            (x, y), box = _sky_spot(cloud_at, frames + sky_taken, rnd)
            if not _covered(box, frames):
                break
        if _covered(box, frames) and (not ("clouds" in weather or rained) or any(e["name"] == "cloud" for e in drawn["sky"])):
            continue  # no room in the sky: fewer clouds
        _cloud(p, x, y, cs, grey)
        _record(drawn, "sky", "cloud", box)
        if rained:
            drawn["sky"][-1]["kind"] = "rain"
        sky_taken.append(box)
    if any(e["name"] == "cloud" for e in drawn["sky"]):
        drawn["weather"].append("clouds")
    flock = []
    if "birds" in props:
        # three birds flying, large enough to count, clear of the text frames and the sun
        # (smaller where the sky has no room for them)
        for r in (max(s * 0.42, sh * 0.03) * k for k in (1, 0.8, 0.65)):
            def flock_at(rnd, r=r):
                bx, by = sw * rnd.uniform(0.03, 0.8), sh * rnd.uniform(0.06, 0.45)
                return (bx, by), (bx - r * 1.6, by - r * 1.4, bx + r * 7.8, by + r * 1.3)
            (bx, by), box = _sky_spot(flock_at, keep + sky_taken + taken, rnd, 60)
            if not _covered(box, keep + taken):
                break
        flock = [(bx + i * r * 3.1, by + r * 0.8 * (i % 2), r) for i in range(3)]
        taken += [(x - r * 1.5, y - r * 1.3, x + r * 1.7, y + r * 0.6) for x, y, r in flock]
    scenery_clear = [_grow(bx, s * 0.15) for bx in taken]
    # the place
    place = scene["place"]
    gh = PLACE_GROUND.get(place, 100) + hue * 0.05
    dim = 0.55 if sky == "night" else (0.85 if sky in ("rain", "evening") else 1.0)
    green = hsv(gh, 0.5, 0.72 * dim)
    far = hsv(gh + 10, 0.3, 0.85 * dim)
    if place == "bedroom":
        # the floor, boards along it
        p.rect([0, horizon, sw, sh], hsv(30, 0.45, 0.55), outline=False)
        p.lines([(0, horizon), (sw, horizon)], hsv(30, 0.5, 0.35), sh * 0.008)
        for i in range(1, 5):
            y_ = horizon + (sh - horizon) * i / 5
            p.lines([(0, y_), (sw, y_)], hsv(30, 0.45, 0.48), sh * 0.004)
    elif place == "beach":
        # the sea a band along the horizon, the sand from its shore to the bottom, edge to edge
        sand = hsv(42, 0.35, 0.97 * dim)
        p.rect([0, horizon - sh * 0.02, sw, horizon + sh * 0.1], hsv(200, 0.55, 0.9 * dim), outline=False)
        p.rect([0, horizon + sh * 0.08, sw, sh], sand, outline=False)
        p.d.ellipse([-sw * 0.2, horizon + sh * 0.05, sw * 1.2, horizon + sh * 0.2], fill=sand)
    elif place == "hill":
        p.d.ellipse([-sw * 0.3, horizon, sw * 1.3, sh * 1.7], fill=far)
        hx = sw * rnd.uniform(0.3, 0.7)
        p.d.ellipse([hx - sw * 0.45, horizon - sh * 0.22, hx + sw * 0.45, sh * 1.1], fill=green)
        p.lines([(hx, horizon - sh * 0.2), (hx - sw * 0.05, horizon), (hx + sw * 0.08, sh)], hsv(35, 0.3, 0.9 * dim),
                sh * 0.03)
    else:
        p.d.ellipse([-sw * 0.4, horizon - sh * 0.08, sw * 0.7, sh * 1.4], fill=far)
        p.d.ellipse([sw * 0.3, horizon - sh * 0.04, sw * 1.5, sh * 1.4], fill=far)
        p.rect([0, horizon + sh * 0.06, sw, sh], green, outline=False)
        p.d.ellipse([-sw * 0.3, horizon + sh * 0.02, sw * 1.3, horizon + sh * 0.2], fill=green)
    if scene.get("rained") and sky != "rain":
        # puddles the rain left on the ground, off the text's ground
        for _ in range(4):
            px_, py_, pw_ = sw * rnd.uniform(0.05, 0.95), sh * rnd.uniform(0.8, 0.96), sh * rnd.uniform(0.04, 0.07)
            puddle = (px_ - pw_, py_ - pw_ * 0.22, px_ + pw_, py_ + pw_ * 0.22)
            if not _covered(_grow(puddle, sh * 0.02), frames):
                p.d.ellipse(puddle, fill=hsv(205, 0.35, 0.95 * dim, 200))
    # a river or a lake behind the characters: none of them stands in it (a fish has its pond)
    feet = [(x, b) for c, (x, b) in zip(cast, spots) if c not in IN_WATER]
    if place == "river":
        lift = min([0] + [b - s * 0.3 - (ground_top + sh * (0.18 - 0.08 * x / sw)) for x, b in feet])
        lift = max(lift, horizon - sh * 0.02 - (ground_top + sh * 0.08))  # no higher than the hills
        p.d.polygon([(0, ground_top + sh * 0.08 + lift), (sw, ground_top + sh * 0.02 + lift),
                     (sw, ground_top + sh * 0.1 + lift), (0, ground_top + sh * 0.18 + lift)], fill=hsv(205, 0.5, 0.92 * dim))
        for i in range(8):  # the slanting band as slices
            x0_, x1_ = sw * i / 8, sw * (i + 1) / 8
            _record(drawn, "water", "river", (x0_, ground_top + sh * (0.08 - 0.06 * (i + 1) / 8) + lift, x1_,
                                              ground_top + sh * (0.18 - 0.08 * i / 8) + lift))
    if place == "lake":
        on_land = [bx for c, bx in zip(cast, boxes) if c not in IN_WATER]
        for lw, lx, ly in [(sw * k, sw * rnd.uniform(0.15, 0.85), ground_top + sh * dy) for k in (0.3, 0.22, 0.15, 0.1)
                           for dy in (0, -0.03, 0.03) for _ in range(6)]:
            lake = (lx - lw, ly - sh * 0.02, lx + lw, ly + sh * (0.12 if k > 0.1 else 0.09))
            # behind the characters: each one's feet in front of it
            if not any(min(lake[2], bx[2]) > max(lake[0], bx[0]) and lake[3] > bx[3] - s * 0.3 for bx in on_land):
                p.d.ellipse(lake, fill=hsv(205, 0.45, 0.93 * dim))
                _record(drawn, "water", "lake", lake)
                break
    if place == "beach":
        _record(drawn, "water", "sea", (0, horizon - sh * 0.02, sw, horizon + sh * 0.08))
    # scenery, each piece clear of the characters and what they hold
    # scenery stands on dry land, off the text's ground; buildings, benches and rocks stand
    # apart from everything, trees only from them
    waters = [tuple(e["box"]) for e in drawn["water"]] + [pond_box(x, b, s) for c, (x, b) in zip(cast, spots)
                                                          if c in IN_WATER]
    text_room = [_grow(f, sh * 0.02) for f in frames]
    trees_at = [tree_kept] if tree_kept else []  # the buildings keep off the tree kept for a find

    def scenery(name, box):
        if _covered(box, scenery_clear + text_room) or (name != "tree" and _covered(box, trees_at)):
            return False
        if any(in_water(box, w) for w in waters):
            return False
        _record(drawn, "scenery", name, box)
        (trees_at if name == "tree" else scenery_clear).append(box)
        return True

    if "house" in props:  # the house the text names first: in sight
        hs, base = sh * 0.09, ground_top + sh * 0.04
        for hx in [sw * v for v in (0.12, 0.88)] + [sw * rnd.uniform(0.08, 0.92) for _ in range(12)]:
            box = (hx - hs * 1.3, base - hs * 2.25, hx + hs * 1.3, base)
            if not _covered(box, frames) and scenery("house", box):  # the house the text names: in sight
                _house(p, hx, base, hs, hue)
                break
    if place == "farm":
        # the barn: where the text leaves room for it, smaller where it must (a farm has one)
        tries = [(sw * v, ground_top + sh * 0.02, sh * 0.1) for v in rnd.sample((0.15, 0.85, 0.3, 0.7), 4)] + \
            [(sw * i / 24, ground_top + sh * dy, sh * k) for k in (0.1, 0.08, 0.065) for dy in (0.02, 0, 0.05, -0.04, -0.07)
             for i in range(2, 23)]
        for bx, base, bs in tries:
            if scenery("barn", (bx - bs * 1.2, base - bs * 1.85, bx + bs * 1.2, base)):
                p.rect([bx - bs, base - bs * 1.1, bx + bs, base], (200, 70, 60, 255))
                p.poly([(bx - bs * 1.15, base - bs * 1.05), (bx, base - bs * 1.8), (bx + bs * 1.15, base - bs * 1.05)],
                       (150, 60, 50, 255))
                p.rect([bx - bs * 0.35, base - bs * 0.7, bx + bs * 0.35, base], (250, 240, 220, 255))
                break
    if place == "park":
        for _try in range(12):
            bx, by = sw * rnd.uniform(0.1, 0.9), ground_top + sh * 0.06
            if scenery("bench", (bx - sh * 0.08, by - sh * 0.09, bx + sh * 0.08, by)):
                wood, dark = (170, 110, 70, 255), (120, 80, 50, 255)
                for lx in (bx - sh * 0.065, bx + sh * 0.05):  # legs to the ground, posts up to the back
                    p.rect([lx, by - sh * 0.09, lx + sh * 0.015, by], dark)
                p.rect([bx - sh * 0.08, by - sh * 0.05, bx + sh * 0.08, by - sh * 0.03], wood)
                p.rect([bx - sh * 0.08, by - sh * 0.09, bx + sh * 0.08, by - sh * 0.07], wood)
                break
    if "rock" in props:  # the rock the text names, before the trees: smaller where it must
        spots_ = [(x + side * s * 2.2, b) for x, b in spots for side in (1, -1)] + \
            [(sw * rnd.uniform(0.08, 0.92), rnd.uniform(ground_top + sh * 0.05, sh * 0.95)) for _ in range(60)]
        for rs, (rx, ry) in [(sh * k, at) for k in (0.12, 0.09, 0.07) for at in spots_]:
            box = (rx - rs, ry - rs * 0.7, rx + rs, ry + rs * 0.1)
            if rs < rx < sw - rs and scenery("rock", box):
                p.d.ellipse(box, fill=(150, 145, 140, 255), outline=(60, 45, 40, 255), width=p.line)
                break
    if spots and scene.get("under_tree"):
        # the tree the first character found something under: where it was kept, else beside
        # the character or what it found, else beside the ones with it
        near = [boxes[0]] + [thing_box(t, x, y, ts) for t, x, y, ts in things] + boxes[1:]  # the others last
        height = boxes[0][3] - boxes[0][1]
        for box in ([tree_kept] if tree_kept else []) + [t for bx in near for t in tree_beside(bx, height, spots[0][1], s, sw)]:
            if scenery("tree", box):
                _tree(p, (box[0] + box[2]) / 2, box[3], (box[2] - box[0]) / 1.6,
                      hsv(gh + rnd.uniform(-15, 15), 0.55, 0.55 * dim), 0)
                break
    trees = {"forest": 9, "park": 3, "garden": 1, "farm": 2, "river": 2, "lake": 2, "hill": 2, "meadow": 1,
             "beach": 0}.get(place, 0)
    for _ in range(trees):
        for _try in range(12):
            x, ts = sw * rnd.random(), sh * rnd.uniform(0.09, 0.15)
            base = ground_top + sh * rnd.uniform(-0.02, 0.06)
            kind = 1 if place == "forest" and rnd.random() < 0.6 else 0
            box = (x - ts * 0.8, base - ts * (2.65 if kind else 2.3), x + ts * 0.8, base)
            if scenery("tree", box):
                _tree(p, x, base, ts, hsv(gh + rnd.uniform(-15, 15), 0.55, 0.55 * dim), kind)
                break
    if place in ("garden", "farm"):
        # a fence along the back of the garden, whole behind the characters (its foot above
        # their feet), open only at the buildings and at a character standing too far back
        y = max(horizon + sh * 0.07, min([ground_top + sh * 0.09] + [bx[3] - s * 0.15 for bx in boxes]))
        step = int(sh * 0.05)
        gaps = scenery_clear[len(taken):] + [_grow(bx, s * 0.15) for bx in boxes if bx[3] - s * 0.1 < y] + \
            text_room + [_grow(w, sh * 0.01) for w in waters]
        posts = [x for x in range(0, sw, step) if not _covered((x - step * 0.5, y - sh * 0.06, x + step * 0.5 + sh * 0.02, y),
                                                               gaps)]
        runs = []
        for x in posts:
            if runs and x - runs[-1][-1] == step:
                runs[-1].append(x)
            else:
                runs.append([x])
        for run in [run for run in runs if len(run) > 1]:  # no plank standing alone
            for x in run:
                p.rect([x, y - sh * 0.06, x + sh * 0.02, y], (250, 245, 230, 255), outline=False)
            p.rect([run[0], y - sh * 0.045, run[-1] + sh * 0.02, y - sh * 0.035], (250, 245, 230, 255), outline=False)
            _record(drawn, "scenery", "fence", (run[0], y - sh * 0.06, run[-1] + sh * 0.02, y))
    flowers = {"garden": 30, "meadow": 25, "park": 10, "bedroom": 0}.get(place, 6)
    for _ in range(flowers):
        fx, fy = sw * rnd.random(), sh * rnd.uniform(0.78, 0.98)
        if _covered((fx - sh * 0.03, fy - sh * 0.03, fx + sh * 0.03, fy + sh * 0.03), text_room):
            continue  # no flower through the text's ground
        _flower(p, fx, fy, sh * 0.008,
                hsv(rnd.choice([0, 40, 300, 200, 55]) + hue * 0.2, 0.5, dim))
    for x, y, r in flock:
        _flying_bird(p, x, y, r, 1)
        _record(drawn, "animals", "bird", (x - r * 1.5, y - r * 1.3, x + r * 1.7, y + r * 0.6))
    # the characters: a fish in a pond of its own
    for i in sorted(range(len(cast)), key=lambda i: spots[i][0]):
        name, (x, b), face = cast[i], spots[i], faces[i]
        pond = None
        if name in IN_WATER:
            fish_y = b - s * 0.9  # the fish swims half in its pond
            pond = pond_box(x, b, s)
            p.d.ellipse(pond, fill=hsv(205, 0.5, 0.9 * dim), outline=(60, 45, 40, 255), width=p.line)
            _record(drawn, "water", "pond", pond)
        with_hat = owners.get("hat") == name
        asleep = name in scene.get("asleep", [])
        hat_box = character(p, name, x, b, s, face, scene.get("tints", {}).get(name), name in scene.get("jumps", []),
                            with_hat, asleep)
        if asleep:
            window = [e["box"] for e in drawn["scenery"] if e["name"] == "window"]
            _snores(p, boxes[i], s, face, keep + window, (sw, sh))
        if pond:
            # the water in front of the fish's belly, ripples round it
            p.d.chord(pond, 0, 180, fill=hsv(205, 0.5, 0.9 * dim, 215))
            for dx in (-1.3, 1.3):
                p.d.arc([x + dx * s - s * 0.3, fish_y, x + dx * s + s * 0.3, fish_y + s * 0.25], 200, 340,
                        fill=(255, 255, 255, 220), width=p.line)
        _record(drawn, "animals", name, boxes[i])
        if asleep:
            drawn["animals"][-1]["pose"] = "asleep"
        if hat_box:
            drawn["things"].append({"name": "hat", "box": [round(v) for v in hat_box], "owner": name})
    if scene.get("hands") and len(cast) > 1 and boxes[1][0] - boxes[0][2] < s * 0.8:
        # the first two hand in hand: an arm from each to the hands between them
        hx, hy = (boxes[0][2] + boxes[1][0]) / 2, (spots[0][1] + spots[1][1]) / 2 - s * 0.85
        for i in (0, 1):
            spec = SPECIES.get(cast[i]) or SPECIES["cat"]
            colour = tuple(TINTS[scene["tints"][cast[i]]]) if cast[i] in scene.get("tints", {}) else spec[1]
            p.lines([(spots[i][0] + faces[i] * s * 0.45, spots[i][1] - s * 0.9), (hx, hy)], tuple(colour) + (255,), s * 0.2)
        p.ellipse(hx, hy, s * 0.16, s * 0.14, (250, 235, 215, 255))
    for thing, x, y, ts in things:
        _thing(p, thing, x, y, ts)
        _record(drawn, "things", thing, thing_box(thing, x, y, ts))
    if spots:
        xs = [x for x, _b in spots]
        mid, b = sum(xs) / len(xs), spots[0][1]
        x0 = min(xs)
    if spots and "bouquet" in props:
        for i in range(3):
            _flower(p, x0 + s * (0.9 + i * 0.25), b - s * (1.2 + 0.2 * (i % 2)), s * 0.09, hsv(i * 90, 0.5, 1.0))
    if spots and "leaf" in props:
        top = min(bx[1] for bx in boxes)
        half = max(s * 2.8, (max(bx[2] for bx in boxes) - min(bx[0] for bx in boxes)) / 2 + s * 0.4)
        lx, ly = (min(bx[0] for bx in boxes) + max(bx[2] for bx in boxes)) / 2, top - s * 0.95  # its edge above their heads
        p.d.pieslice([lx - half, ly - s * 0.8, lx + half, ly + s * 2.5], 180, 360, fill=(90, 170, 80, 255),
                     outline=(60, 45, 40, 255), width=p.line)
        p.lines([(lx, ly + s * 0.85), (lx, max(bx[3] for bx in boxes) - s * 0.2)], (90, 120, 60, 255), s * 0.18)
    if spots:
        above = min(bx[1] for bx in boxes)  # over the tallest character's head
    # notes, hearts and the thought over the characters, none under a text frame or the activity
    if spots and "notes" in props:
        for i in range(3):
            nx, ny = mid + s * (i - 1) * 1.1, above - s * (0.2 + 0.4 * (i % 2))
            if _covered((nx - s * 0.16, ny - s * 0.6, nx + s * 0.2, ny + s * 0.12), keep):
                continue
            p.ellipse(nx, ny, s * 0.16, s * 0.12, (80, 60, 140, 255), outline=False)
            p.lines([(nx + s * 0.14, ny), (nx + s * 0.14, ny - s * 0.6)], (80, 60, 140, 255), s * 0.06)
    if spots and "hearts" in props:
        for i in range(2):
            hx, hy, r = mid + s * (i * 1.4 - 0.7), above - s * (0.5 + 0.3 * i), s * 0.15
            if _covered((hx - r * 1.6, hy - r, hx + r * 1.6, hy + r * 2), keep):
                continue
            p.ellipse(hx - r * 0.6, hy, r, r, (240, 90, 120, 255), outline=False)
            p.ellipse(hx + r * 0.6, hy, r, r, (240, 90, 120, 255), outline=False)
            p.poly([(hx - r * 1.55, hy + r * 0.3), (hx + r * 1.55, hy + r * 0.3), (hx, hy + r * 2.0)],
                   (240, 90, 120, 255), outline=False)
    if spots and "thought" in props:
        # over the first character's right, else its left, else as far right as the picture allows
        ty = b - s * 3.8
        sides = [tx for tx in (x0 + s * 1.3, x0 - s * 1.3, sw - s * 0.85) if s * 0.8 <= tx <= sw - s * 0.8]
        tx = next((tx for tx in sides if not _covered((tx - s * 0.8, ty - s * 0.55, tx + s * 0.8, ty + s * 0.55), keep)),
                  None)
        if tx is not None:
            p.ellipse(tx, ty, s * 0.8, s * 0.55, (255, 255, 255, 240))
            _thing(p, "apple", tx, ty, s * 0.55)
    if "wind" in weather:
        drawn["weather"].append("wind")
        for i in range(3):
            y = sh * (0.35 + i * 0.05)
            x = sw * rnd.uniform(0.1, 0.6)
            if _covered((x, y - sh * 0.03, x + sw * 0.2, y + sh * 0.03), text_room):
                continue
            p.d.arc([x, y - sh * 0.03, x + sw * 0.2, y + sh * 0.03], 200, 340, fill=(255, 255, 255, 200),
                    width=p.line * 2)
    if "rain" in weather or sky == "rain":
        drawn["weather"].append("rain")
        for _ in range(160):
            x, y = sw * rnd.random(), sh * rnd.random()
            if _covered((x - sh * 0.01, y, x, y + sh * 0.035), text_room):
                continue  # no rain over the text's ground
            p.lines([(x, y), (x - sh * 0.01, y + sh * 0.035)], (200, 215, 240, 200), max(1, sh * 0.003))
    out = img.reduce(SS)
    drawn["ground"] = horizon
    _finish_record(drawn, SS)
    if panels:
        grounds(out, panels, scene.get("cloud_grounds", False))
    return out


# What the last scene drew (drawn()): its page within the book, weather, and the animals
# and things with their boxes [left, top, right, bottom] in the picture's pixels.
last_drawn = None


def _record(drawn, kind, name, box):
    drawn[kind].append({"name": name, "box": [round(v) for v in box]})


def _finish_record(drawn, scale):
    global last_drawn
    if "ground" in drawn:
        drawn["ground"] = round(drawn["ground"] / scale)
    for kind in ("animals", "things", "sky", "scenery", "water"):
        for e in drawn[kind]:
            e["box"] = [round(v / scale) for v in e["box"]]
            if "panes" in e:
                e["panes"] = [[round(v / scale) for v in pane] for pane in e["panes"]]
    last_drawn = drawn


def cover(scene, w, h, panels=None):
    """A front or back cover: the book's two characters large in its title art, a ribbon and stars."""
    book = scene["book"]
    hue = book_hue(book)
    border = max(6, int(min(w, h) * 0.025))
    # the title ribbon with its tails and stars, and the cover-text panel's language buttons
    # (right of x 1000 on the screen): the characters, the sun and the scenery keep clear of them
    left, ry, right, bottom = ribbon_box(w, h)
    rw, rh = right - left, bottom - ry
    quiet = [[w / 2 - rw * 0.62, ry - rh * 0.2, w / 2 + rw * 0.62, ry + rh * 1.4],
             [w * 1000 / 1280, h * 20 / 800, w * 1110 / 1280, h * 400 / 800]]
    scene = dict(scene, big=True, quiet=scene.get("quiet", []) + quiet, clear_of=scene.get("clear_of", []) + quiet)
    img = draw(clear_of_edges(scene, w, h, border + min(w, h) * 0.04), w, h, None)
    sw, sh = w, h
    d = ImageDraw.Draw(img, "RGBA")
    d.rectangle([0, 0, sw - 1, sh - 1], outline=hsv(hue, 0.55, 0.75), width=border)
    # ribbon of the title art (draw.page_picture letters the book's title on it)
    left, ry, right, bottom = ribbon_box(sw, sh)
    rw, rh, cx = right - left, bottom - ry, sw / 2
    for side in (-1, 1):
        d.polygon([(cx + side * rw * 0.45, ry), (cx + side * rw * 0.6, ry - rh * 0.1), (cx + side * rw * 0.54, ry + rh * 0.5),
                   (cx + side * rw * 0.6, ry + rh * 1.1), (cx + side * rw * 0.45, ry + rh)],
                  fill=hsv(hue, 0.65, 0.7))
    d.rounded_rectangle([cx - rw / 2, ry, cx + rw / 2, ry + rh], radius=rh * 0.3, fill=hsv(hue, 0.5, 0.92),
                        outline=(255, 255, 255, 255), width=max(2, border // 2))
    for i in range(7):
        a = -math.pi * (0.15 + 0.7 * i / 6)
        x, y = cx + math.cos(a) * rw * 0.6, ry + rh * 1.8 + math.sin(a) * rh * 1.9
        star(d, x, y, sh * 0.018, (255, 230, 120, 255))
    if panels:
        grounds(img, panels)
    return img


def clear_of_edges(scene, w, h, edge):
    """The scene with its characters (a fish's pond too) kept `edge` px clear of the edges of
    its picture w x h, where a cover's border lies."""
    strips = [[0, 0, w, edge], [0, h - edge, w, h], [0, 0, edge, h], [w - edge, 0, w, h]]
    return dict(scene, clear_of=scene.get("clear_of", []) + strips)


def ribbon_box(w, h):
    """[left, top, right, bottom] of a cover's title ribbon in a picture w x h: with its tails
    and stars it keeps left of the cover-text panel's language buttons (x 1019 on the screen)."""
    rw, rh, ry = w * 0.48, h * 0.12, h * 0.14
    return [w / 2 - rw / 2, ry, w / 2 + rw / 2, ry + rh]


def star(d, x, y, r, fill):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + math.pi * i / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append((x + rr * math.cos(a), y + rr * math.sin(a)))
    d.polygon(pts, fill=fill)


def book_scene(book, k, story):
    """The scene of page k of a book whose story sentences are `story` ({k: [sentence]})."""
    role = model.role(book, k)
    lines = [s["en"] for s in story.get(k, [])]
    if role != "story" and not lines:
        first = min(story) if story else None
        lines = [s["en"] for s in story.get(first, [])][:1] if first else []
    return describe(book, k, lines, role)
