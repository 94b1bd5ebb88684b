"""Text data JSON of the sample library (see docs/content-format.md)."""
import collections

from PIL import ImageFont

from . import model

FONT_FILE = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"
# The app sets Latin and Vietnamese runs, and the punctuation between them, in this face.
LATIN_FONT_FILE = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"
FONT_SIZE = 23
GAP_LEFT = 6
GAP_TOP = 4
LINE_GAP = 1.3  # line gap in base font sizes, as the text builder lays lines out

# Level-1 story pages show their text in an invisible 5 x 5 holder, so their packs carry
# their own placement instead of following the frame.
LEVEL_ONE_DRIVE = {"x": 640, "y": 700, "width": 1100, "fontSize": 30, "colour": (40, 40, 40)}

# Frame size for wrapping when a page's layout gives no frame yet.
DEFAULT_FRAME = (800, 120)

_fonts = {}

# The app's line breaking (src/platform/render/Fonts.cpp): no line starts with a closing
# mark, none ends with an opening one; ideographs break anywhere, Hangul and Latin at spaces.
CLOSING = set("!%),.:;?]}¢°·’”‰′″℃、。々〉》」』】〕〗〙〛ゝゞヽヾ！％），．：；？］｝～｡｣､･ー…‥")
OPENING = set("([{£¥‘“〈《「『【〔〖〘〚（［｛｢＄￡￥")
SPACES = set(" \t\u3000")
def _breaks_anywhere(c):
    o = ord(c)
    return (0x2E80 <= o <= 0x2FDF or 0x3000 <= o <= 0x30FF or 0x3400 <= o <= 0x4DBF or 0x4E00 <= o <= 0x9FFF
            or 0xF900 <= o <= 0xFAFF or 0xFF00 <= o <= 0xFFEF or 0x20000 <= o <= 0x2FFFF)


def _hangul(c):
    o = ord(c)
    return 0xAC00 <= o <= 0xD7AF or 0x1100 <= o <= 0x11FF or 0x3130 <= o <= 0x318F


def _mark(c):
    o = ord(c)
    return (0x300 <= o <= 0x36F or 0x1AB0 <= o <= 0x1AFF or 0x1DC0 <= o <= 0x1DFF or 0x20D0 <= o <= 0x20FF
            or 0xFE20 <= o <= 0xFE2F)


def _script(c):
    """"cjk", "latin" or None (spaces, digits, punctuation: they follow the letters about them)."""
    o = ord(c)
    if _hangul(c) or 0xA960 <= o <= 0xA97F or 0xD7B0 <= o <= 0xD7FF or _breaks_anywhere(c):
        return "cjk"
    if "A" <= c <= "Z" or "a" <= c <= "z":
        return "latin"
    if ((0xC0 <= o <= 0x52F and o not in (0xD7, 0xF7) and not _mark(c)) or 0x1E00 <= o <= 0x1FFF
            or 0x2C60 <= o <= 0x2C7F or 0xA720 <= o <= 0xA7FF):
        return "latin"
    return None


def runs(text):
    """(stretch, latin) runs of a line as the app sets them: letters choose the face, opening
    punctuation takes the face of the letters after it, all else that of the letters before
    it (at the start, after it); text without letters is Latin."""
    n = len(text)
    after = [None] * (n + 1)
    for i in range(n - 1, -1, -1):
        after[i] = _script(text[i]) or after[i + 1]
    faces, before = [], None
    for i, c in enumerate(text):
        sc = _script(c)
        if sc is None:
            if _mark(c) and i > 0:
                faces.append(faces[-1])
                continue
            sc = (after[i] or before) if c in OPENING else (before or after[i])
            sc = sc or "latin"
        else:
            before = sc
        faces.append(sc == "latin")
    out = []
    for c, latin in zip(text, faces):
        if out and out[-1][1] == latin:
            out[-1][0] += c
        else:
            out.append([c, latin])
    return [(t, latin) for t, latin in out]


def break_opportunities(p):
    """Offsets where a line may break, and the end, as the app finds them."""
    out = []
    for at in range(1, len(p)):
        prev, c = p[at - 1], p[at]
        can = False
        if prev in SPACES and c not in SPACES:
            can = True
        elif ((_breaks_anywhere(prev) or _breaks_anywhere(c)) and c not in SPACES and prev not in SPACES
              and not (_hangul(prev) and _hangul(c))):
            can = True
        if can and (c in CLOSING or prev in OPENING or _mark(c)):
            can = False
        if can:
            out.append(at)
    out.append(len(p))
    return out


def _face_index():
    """The face of the collection the app draws with: the first simplified Chinese one,
    whose punctuation is wider than the Japanese face at index 0."""
    for i in range(16):
        try:
            name = ImageFont.truetype(FONT_FILE, FONT_SIZE, index=i).getname()[0]
        except OSError:
            break
        if name.endswith(" SC"):
            return i
    return 0


def font(size, latin=False):
    """The library's font at this (whole pixel) size, as the app draws it (its Latin face with `latin`)."""
    size = max(1, int(round(size)))
    key = (size, latin)
    if key not in _fonts:
        if latin:
            _fonts[key] = ImageFont.truetype(LATIN_FONT_FILE, size)
        else:
            if "index" not in _fonts:
                _fonts["index"] = _face_index()
            _fonts[key] = ImageFont.truetype(FONT_FILE, size, index=_fonts["index"])
    return _fonts[key]


_widths = {}


def width(text, size=FONT_SIZE):
    """Drawn width of one line, run by run in the faces the app sets them in."""
    key = (text, size)
    if key not in _widths:
        _widths[key] = sum(font(size, latin).getlength(t) for t, latin in runs(text)) if text else 0
    return _widths[key]


def line_skip(size=FONT_SIZE):
    """Height of one drawn line (the font's ascent and descent)."""
    ascent, descent = font(size).getmetrics()
    return ascent + descent


class TooWide(ValueError):
    """A unit between two break opportunities is wider than the line."""


def inside_phrases(text, keep):
    """Offsets of the text inside a phrase of `keep` (case aside): no line breaks there."""
    low = text.lower()
    out = set()
    for phrase in keep:
        at = low.find(phrase.lower())
        while at >= 0:
            out.update(range(at + 1, at + len(phrase)))
            at = low.find(phrase.lower(), at + 1)
    return out


def broken_phrase(lines, keep):
    """The phrase of `keep` that the lines of a sentence break, or None."""
    text, breaks = lines[0] if lines else "", []
    for line in lines[1:]:
        breaks.append(len(join_lines([text, line])) - len(line))
        text = join_lines([text, line])
    low = text.lower()
    for phrase in keep:
        at = low.find(phrase.lower())
        while at >= 0:
            if any(at < b < at + len(phrase) for b in breaks):
                return phrase
            at = low.find(phrase.lower(), at + 1)
    return None


def wrap(text, lang, wrap_width, size=FONT_SIZE, cut=False, keep=(), spare=0):
    """Visual lines of one sentence in a line `wrap_width` px wide, broken as the app breaks
    them: at the last opportunity whose line fits, trailing spaces dropped. A unit wider
    than the line raises TooWide, or with `cut` is cut between characters as the app does.
    With `keep` (phrases), no break falls inside one of them where that takes no more lines
    than `spare` lines more."""
    plain = _wrap(text, wrap_width, size, cut, break_opportunities(text))
    if keep and inside_phrases(text, keep):
        inside = inside_phrases(text, keep)
        try:
            kept = _wrap(text, wrap_width, size, False, [o for o in break_opportunities(text) if o not in inside])
            if len(kept) <= len(plain) + spare:
                return kept
        except TooWide:
            pass
    return plain


def _wrap(text, wrap_width, size, cut, opps):
    lines = []
    start = 0
    while start < len(text) and text[start] in SPACES:
        start += 1
    while start < len(text):
        best = 0
        for o in opps:
            if o <= start:
                continue
            if width(text[start:o].rstrip(" \t\u3000"), size) > wrap_width:
                break
            best = o
        if best == 0:
            if not cut:
                raise TooWide("%r is wider than %d px" % (text[start:], wrap_width))
            best = start + 1
            while best < len(text) and width(text[start:best + 1], size) <= wrap_width:
                best += 1

            # never right before closing punctuation or a mark, nor right after opening
            # punctuation: the character next to them goes along (a lone one takes them)
            def joined(at):
                return at < len(text) and (text[at] in CLOSING or _mark(text[at]) or text[at - 1] in OPENING)
            while best > start + 1 and joined(best):
                best -= 1
            while joined(best):
                best += 1
        lines.append(text[start:best].rstrip(" \t\u3000"))
        start = best
        while start < len(text) and text[start] in SPACES:
            start += 1
    return lines or [""]


def lone(line):
    """Whether a line holds one word alone (in Chinese, one character and its punctuation):
    nothing in it where the app may break."""
    return bool(line) and len(break_opportunities(line)) == 1


def set_lines(text, lang, wrap_width, size=FONT_SIZE, keep=(), spare=0):
    """The lines the library sets a sentence in: as `wrap` breaks them (cut as the app cuts),
    but where the last line would hold one word alone, broken at the narrowest width that
    keeps their number, so that the lines balance and the last one holds more; no break
    inside a phrase of `keep` where the lines allow (`spare` lines more than otherwise)."""
    lines = wrap(text, lang, wrap_width, size, cut=True, keep=keep, spare=spare)
    if len(lines) < 2 or not lone(lines[-1]):
        return lines

    def count(w):
        try:
            return len(wrap(text, lang, w, size, keep=keep, spare=spare))
        except TooWide:
            return None
    if count(wrap_width) != len(lines):
        return lines  # a word is cut: its lines stay as the app would set them
    lo, hi = 1, int(wrap_width)  # the narrowest width of as many lines lies in (lo, hi]
    while hi - lo > 1:
        mid = (lo + hi) // 2
        n = count(mid)
        if n is not None and n <= len(lines):
            hi = mid
        else:
            lo = mid
    balanced = wrap(text, lang, hi, size, keep=keep, spare=spare)
    # lines set one longer to keep a phrase whole balance only where that keeps it whole
    whole = not spare or not broken_phrase(balanced, keep) or broken_phrase(lines, keep)
    return balanced if len(balanced) == len(lines) and not lone(balanced[-1]) and whole else lines


def join_lines(lines):
    """The sentence a list of its lines sets: joined with a space where the break was one
    (none between ideographs)."""
    text = lines[0] if lines else ""
    for line in lines[1:]:
        between = "" if text and line and (_breaks_anywhere(text[-1]) or _breaks_anywhere(line[0])) else " "
        text += between + line
    return text


def wrap_width(frame_w):
    """The width the library wraps its text to in a frame that wide: inside the frame's left
    gap and a margin on the right, so that the app never wraps a line again."""
    return frame_w - GAP_LEFT - 4


def frame_lines(n, size=FONT_SIZE):
    """Height of n lines as the app stacks a frame's text (and compares it with the frame)."""
    return line_skip(size) + LINE_GAP * size * (n - 1)


def capacity(frame_h, size=FONT_SIZE):
    """Lines a frame holds without scrolling: the app scrolls when the text is as tall as the frame."""
    n = 0
    while frame_lines(n + 1, size) < frame_h:
        n += 1
    return n


def lines_of(sentences, frame_w, size=FONT_SIZE):
    """Most lines over the languages of these sentences in a frame that wide, or None when a
    unit does not fit the width."""
    most = 0
    for lang in model.LANGS:
        try:
            most = max(most, sum(len(wrap(s[lang], lang, wrap_width(frame_w), size)) for s in sentences))
        except TooWide:
            return None
    return most


# Fewest words a wrapped line holds on average, as a printed book sets its lines.
WORDS_A_LINE = 3


def words_a_line(sentences, frame_w, size=FONT_SIZE):
    """Average words of the English lines of these sentences in a frame that wide (their word
    count where they take one line)."""
    lines = [line for s in sentences for line in wrap(s["en"], "en", wrap_width(frame_w), size, cut=True)]
    words = sum(len(line.split()) for line in lines)
    return words if len(lines) <= 1 else words / len(lines)


def fits(sentences, frame, size=FONT_SIZE):
    """Whether the frame holds the sentences without scrolling, its wrapped lines of a few words each."""
    n = lines_of(sentences, frame[0], size)
    return (n is not None and n <= capacity(frame[1], size)
            and (n <= len(sentences) or words_a_line(sentences, frame[0], size) >= WORDS_A_LINE))


def fit_blocks(count, frames, size=FONT_SIZE):
    """Sentences per frame (block sizes, at least one each) for `count` sentences, the default
    split first, then moved from frames that cannot hold them to frames that can."""
    sizes = [len(b) for b in split_sentences(count, len(frames))]
    caps = [max(1, capacity(h, size)) for _w, h in frames]
    for _ in range(count):
        over = [j for j in range(len(sizes)) if sizes[j] > caps[j]]
        room = [i for i in range(len(sizes)) if sizes[i] < caps[i]]
        if not over or not room:
            break
        sizes[over[0]] -= 1
        sizes[room[0]] += 1
    out, n = [], 0
    for count_k in sizes:
        out.append(list(range(n, n + count_k)))
        n += count_k
    return out


# Smaller font sizes a page of a given layout may take when its frames cannot hold the
# sentences it must have (a retell row reads them) at the library's size.
SMALLER_SIZES = (22, 21, 20)


def page_size(sentences, frames, shorter, taken=None, keep=None):
    """(font size, blocks, sentences) of a given page's text: the library's size where the
    fitted sentences fit their frames, else the first smaller size where they do."""
    fitted = fit_frames(sentences, frames, shorter, FONT_SIZE, taken, keep)
    for size in (FONT_SIZE,) + SMALLER_SIZES:
        blocks, got = fitted if size == FONT_SIZE else fit_frames(sentences, frames, shorter, size, taken, keep)
        if all(fits([got[n] for n in block], frame, size) for frame, block in zip(frames, blocks)):
            return size, blocks, got
    return (FONT_SIZE,) + fitted


# How often a short sentence may stand in a book.
MOST_USES = 2


def lonely(sentence, frame, size=FONT_SIZE):
    """Whether a sentence of one English word ("Wow!") alone in the frame would stand in a frame
    far bigger than its text: one that holds two lines or more, or over twice as wide as the word."""
    text = sentence["en"].strip()
    return (" " not in text and
            (capacity(frame[1], size) >= 2 or wrap_width(frame[0]) > 2 * width(text, size)))


def breaks_phrase(sentences, block, n, frame, size, keep):
    """Whether sentence n of a frame's block (sentence numbers) breaks a phrase of `keep`
    ({lang: phrases}) in some language, its lines set as source_data sets them."""
    for lang in model.LANGS:
        phrases = keep.get(lang, ())
        groups = [{"lines": set_lines(sentences[m][lang], lang, wrap_width(frame[0]), size, phrases)} for m in block]
        kept_whole(groups, [sentences[m][lang] for m in block], lang, frame, size, phrases)
        if broken_phrase(groups[block.index(n)]["lines"], phrases):
            return True
    return False


def fit_frames(sentences, frames, shorter, size=FONT_SIZE, taken=None, keep=None):
    """Fits the sentences to the frames: (blocks, sentences) where blocks are the sentence
    numbers per frame and a sentence too long for its frame is replaced by the first of
    `shorter` (a list of sentences) that lets the frame hold its text; unchanged where
    nothing helps (the frame cannot hold even a short sentence). `taken` counts the English
    sentences standing in the book so far: a short one that stands there already is taken
    only when no fresh one fits, and never more than MOST_USES times; a word alone only in a
    frame about its size (`lonely`). With `keep` ({lang: phrases}), a sentence whose lines
    break inside a phrase gives way, too, to a short one that fits without a break."""
    taken = taken or {}
    sentences = list(sentences)
    blocks = fit_blocks(len(sentences), frames, size)
    used = collections.Counter()  # short sentences put on the page, by number
    for frame, block in zip(frames, blocks):
        for _ in range(3 * len(block)):
            if fits([sentences[n] for n in block], frame, size):
                broken = [n for n in block if keep and breaks_phrase(sentences, block, n, frame, size, keep)]
                if not broken:
                    break
                n = broken[0]
                fresh = [i for i in range(len(shorter)) if taken.get(shorter[i]["en"], 0) + used[i] < MOST_USES
                         and not (len(block) == 1 and lonely(shorter[i], frame, size))]
                for i in sorted(fresh, key=lambda i: taken.get(shorter[i]["en"], 0) + used[i] > 0):
                    trial = [shorter[i] if m == n else sentences[m] for m in range(len(sentences))]
                    if fits([trial[m] for m in block], frame, size) and \
                            not breaks_phrase(trial, block, n, frame, size, keep):
                        used[i] += 1
                        sentences[n] = shorter[i]
                        break
                else:
                    break  # no short sentence keeps the frame's phrases whole
                continue
            # the longest sentence of the frame gives way to a short one
            def lines(n):
                got = lines_of([sentences[n]], frame[0], size)
                return 99 if got is None else got
            longest = max(block, key=lines)
            choice = None
            # a short sentence not used in the book yet, else one used less than MOST_USES times
            def uses(i):
                return taken.get(shorter[i]["en"], 0) + used[i]
            allowed = [i for i in range(len(shorter)) if uses(i) < MOST_USES
                       and not (len(block) == 1 and lonely(shorter[i], frame, size))]
            for i in sorted(allowed, key=lambda i: uses(i) > 0):
                alt = shorter[i]
                trial = [alt if n == longest else sentences[n] for n in block]
                got = lines_of([alt], frame[0], size)
                if got is not None and got < lines(longest):
                    if fits(trial, frame, size):
                        choice = (i, alt)
                        break
                    if choice is None or got < lines_of([choice[1]], frame[0], size):
                        choice = (i, alt)  # where none fits, the one of fewest lines
            if choice is None:
                # nothing fits: the short sentence with the fewest lines, cut as the app cuts it
                def cut_lines(alt):
                    return max(len(wrap(alt[lang], lang, wrap_width(frame[0]), size, cut=True)) for lang in model.LANGS)
                if allowed:
                    best = min(allowed, key=lambda i: (cut_lines(shorter[i]), uses(i)))
                    if lines(longest) == 99 or cut_lines(shorter[best]) < lines(longest):
                        sentences[longest] = shorter[best]
                        used[best] += 1
                break
            used[choice[0]] += 1
            sentences[longest] = choice[1]
    return blocks, sentences


def split_sentences(count, frames):
    """Sentence numbers (0-based) per frame: contiguous blocks, earlier frames take extras."""
    base, extra = divmod(count, frames)
    out, n = [], 0
    for k in range(frames):
        size = base + (1 if k < extra else 0)
        out.append(list(range(n, n + size)))
        n += size
    return out


def centring_room(lines, scale=1):
    """A room that centres a frame's lines vertically (lists long enough for every language),
    its text `scale` times the page's size."""
    return [["gap_top_add", ["autoMiddle"] + [0] * (lines - 1)]] + scaling_room(lines, scale)


def scaling_room(lines, scale):
    """The room that sets a frame's text (lines and their gaps) `scale` times the page's size."""
    return [["fontSize_add", [scale] * lines],
            ["gapY_add", [0] + [scale] * (lines - 1)]]


# Sizes a frame's text takes, the first whose every word fits the frame's width (a word is
# never cut from the punctuation after it; the text shrinks instead).
FRAME_SIZES = (22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12)


def frame_size(texts, frame_w, size=FONT_SIZE):
    """The size a frame that wide sets these texts at: `size`, or the first smaller one at which
    no unit is wider than the line; the smallest when none is."""
    for s in (size,) + tuple(v for v in FRAME_SIZES if v < size):
        try:
            for text in texts:
                wrap(text, None, wrap_width(frame_w), s)
            return s
        except TooWide:
            continue
    return min((size,) + FRAME_SIZES)


def few_words(groups, lang):
    """Whether a frame's English lines (its groups' lines) hold fewer than WORDS_A_LINE words
    on average where its sentences wrap over more lines than they are."""
    lines = [line for g in groups for line in g["lines"]]
    return (lang == "en" and len(lines) > len(groups)
            and sum(len(line.split()) for line in lines) < WORDS_A_LINE * len(lines))


def kept_whole(groups, texts, lang, frame, size, keep):
    """Sets again, one more line each, the sentences of a frame's groups whose lines break
    inside a phrase of `keep`, as long as the frame holds the lines without scrolling, the
    last holds more than a word and they keep a few words each."""
    room = capacity(frame[1], size) - sum(len(g["lines"]) for g in groups)
    for n, (g, text) in enumerate(zip(groups, texts)):
        if room <= 0:
            break
        if broken_phrase(g["lines"], keep):
            whole = set_lines(text, lang, wrap_width(frame[0]), size, keep, spare=1)
            trial = groups[:n] + [{"lines": whole}] + groups[n + 1:]
            if not broken_phrase(whole, keep) and len(whole) - len(g["lines"]) <= room \
                    and not lone(whole[-1]) and not few_words(trial, lang):
                room -= len(whole) - len(g["lines"])
                g["lines"] = whole


def _first_line(box, pitch):
    """y of the first line of a frame's lines centred in it (box: top, h, lines, size)."""
    top, h, n, _size = box
    return top + h / 2 - (n - 1) * pitch / 2


def column_pitch(boxes, belows):
    """The line pitch of a column of frames stacked one under another (boxes: (top, h, lines,
    size) by frame; belows: by frame the number of the frame right under it, or None): the
    closest lines of two frames of one line each, one under the other, at least the text's
    own (that without such frames); None without a stack."""
    if all(b is None for b in belows):
        return None
    gaps = [boxes[b][0] + boxes[b][1] / 2 - boxes[j][0] - boxes[j][1] / 2 for j, b in enumerate(belows)
            if b is not None and boxes[j][2] == 1 and boxes[b][2] == 1]
    return max(min(gaps or [0]), max(LINE_GAP * box[3] for box in boxes))


def column_places(boxes, belows):
    """(first line's y, line pitch) by frame of a column of stacked frames read as one, its lines
    evenly spaced: a frame's lines at the column's pitch where it holds them so (else at their
    own), its last line a pitch above the first of the frame under it, as far as the frame
    allows; None for a frame of no stack (its lines stay centred)."""
    pitch = column_pitch(boxes, belows)
    places = [None] * len(boxes)
    if pitch is None:
        return places
    stacked = {j for j, b in enumerate(belows) if b is not None} | {b for b in belows if b is not None}
    for j in sorted(stacked, key=lambda j: -boxes[j][0]):  # from the bottom up
        top, h, n, size = boxes[j]
        own = pitch if line_skip(size) + pitch * (n - 1) < boxes[j][1] else LINE_GAP * size
        first = _first_line(boxes[j], own)
        if belows[j] is not None:
            under = places[belows[j]][0]
            lo, hi = top + size / 2, top + h - size / 2 - (n - 1) * own
            first = max(lo, min(hi, under - pitch - (n - 1) * own)) if lo <= hi else first
        places[j] = (first, own)
    return places


def column_room(boxes, belows, j):
    """Lines frame j of a column holds evenly spaced with the column's (at its pitch, the last a
    pitch above the first line of the frame under it), the other frames' lines as `boxes` gives
    them; 0 for a frame of no stack."""
    n = 0
    while n < 16:
        trial = [(b[0], b[1], n + 1 if i == j else b[2], b[3]) for i, b in enumerate(boxes)]
        places, pitch = column_places(trial, belows), column_pitch(trial, belows)
        if places[j] is None:
            return 0
        (first, own), (top, h, _n, size) = places[j], trial[j]
        last = first + n * own
        under = places[belows[j]][0] if belows[j] is not None else None
        if (n and own != pitch) or first < top + size / 2 - 0.5 or last > top + h - size / 2 + 0.5 or \
                (under is not None and abs(under - pitch - last) > 0.5):
            return n
        n += 1
    return n


def source_data(frames, sentences, title=None, size=FONT_SIZE, keep=None, shifts=None, columns=None):
    """Text data in the source form at font size `size`: frames are (w, h); sentences a list of {lang: text}.

    With `title` (the page's title picture: w, h, x, y), sentence 1 is the book's title,
    alone in frame 1 and shown as that picture ("haveImg"). `keep`: {lang: phrases} no line
    breaks inside; `shifts`: px by frame its lines start left of its own left gap (frames
    stacked one under another start their lines in one column); `columns`: by frame (top on
    the screen, the number of the frame right under it in such a stack, or None): the lines
    of a stack are evenly spaced (`column_places`).
    """
    keep = keep or {}
    shifts = list(shifts or [0] * len(frames))
    columns = list(columns or [(0, None)] * len(frames))
    source, rooms = {lang: [] for lang in model.LANGS}, []
    if title:
        w, h, x, y = title
        marker = {"name": "haveImg", "img_w": w, "img_h": h, "img_x": x, "img_y": y}
        for lang in model.LANGS:
            source[lang].append([{"lines": [sentences[0][lang]]}])
        rooms.append([["dot", [marker]], ["positions", ["center"]]])
        frames, offset, shifts = frames[1:], 1, shifts[1:]
        columns = [(top, None if below is None or below < 1 else below - 1) for top, below in columns[1:]]
    else:
        offset = 0
    blocks = [[n + offset for n in b] for b in fit_blocks(len(sentences) - offset, frames, size)]
    boxes = []
    for (w, h), block, (top, _below) in zip(frames, blocks, columns + [(0, None)] * len(frames)):
        most = 0
        fsize = frame_size([sentences[n][lang] for n in block for lang in model.LANGS], w, size)
        for lang in model.LANGS:
            phrases = keep.get(lang, ())
            groups = [{"lines": set_lines(sentences[n][lang], lang, wrap_width(w), fsize, phrases)}
                      for n in block]
            kept_whole(groups, [sentences[n][lang] for n in block], lang, (w, h), fsize, phrases)
            source[lang].append(groups)
            most = max(most, sum(len(g["lines"]) for g in groups))
        boxes.append((top, h, most, fsize))
    places = column_places(boxes, [below for _top, below in columns[:len(frames)]])
    for (w, h), (top, _h, most, fsize), shift, place in zip(frames, boxes, shifts + [0] * len(frames), places):
        held = most * LINE_GAP * fsize <= h
        scale = 1 if fsize == size else round(fsize / size, 4)
        room = centring_room(most, scale) if held else scaling_room(most, scale) if scale != 1 else None
        centred = _first_line((top, h, most, fsize), LINE_GAP * fsize)
        if held and place and (abs(place[0] - centred) >= 0.5 or most > 1 and abs(place[1] - LINE_GAP * fsize) >= 0.01):
            # the app sets a first line (its y) the top gap and half a size below the frame's
            # top, less the size's line gap; a later one its gap below the one before
            at = place[0] - (top + size / 2 + GAP_TOP + fsize - LINE_GAP * FONT_SIZE)
            room = [["gap_top_add", [round(at, 2)] + [0] * (most - 1)], ["fontSize_add", [scale] * most],
                    ["gapY_add", [0] + [round(place[1] / (LINE_GAP * size), 4)] * (most - 1)]]
        if shift:
            room = (room or []) + [["gapX_add", [round(1 - shift / GAP_LEFT, 3)] * most]]
        rooms.append(room)
    if any(rooms):
        source["rooms"] = rooms
    return {"fontSize": size, "gapLeft": GAP_LEFT, "gapTop": GAP_TOP, "textSource": source}


def pack_data(sentences):
    """Text data in the pack form, one frame, placed by the pack itself (level-1 pages)."""
    d = LEVEL_ONE_DRIVE
    packs = {}
    for lang in model.LANGS:
        frame = {"lines": [], "drive": [], "with": [], "withG": []}
        ranged = len(sentences) > 1
        if ranged:
            frame["start_end"] = []
        for n, sentence in enumerate(sentences, start=1):
            for line in set_lines(sentence[lang], lang, d["width"], d["fontSize"]):
                first = not frame["lines"]
                gap = 0 if first else round(LINE_GAP * d["fontSize"], 2)
                frame["lines"].append(line)
                frame["drive"].append([0, 0, d["x"], d["y"], d["width"], 0, d["fontSize"], "center",
                                       *d["colour"], gap])
                frame["with"].append("text_%d_%s" % (n, lang))
                frame["withG"].append("ani_1G")
                if ranged:
                    frame["start_end"].append([1, len(sentences)])
        packs[lang] = {"frame_howMany": 1, "frame_1": frame}
    return {"textPacks": packs}


def page_frames(layout, page_role):
    """(w, h) of the text frames a page's text fills, in frame order."""
    frames = sorted((e for e in layout if e.is_frame()), key=lambda e: int(e.name.split("_")[1]))
    if frames:
        return [(e.w, e.h) for e in frames]
    return [DEFAULT_FRAME] * (3 if page_role == "retell" else 1)


# ---- cue-time tables (one clip a page) ----

CUE_LANGS = ("en", "ko", "ch")
# Rows the earlier narration's table fixes: (book, page within the book, language) -> cues.
GIVEN_ROWS = {(4, 3, "en"): [0, 2842, 5872, 9100], (4, 3, "ko"): [0, 1771, 4814, 7933],
              (4, 15, "en"): [0, 3456, 5452, 6400, 7830]}


def row_language(lang):
    """The language whose sentences time a row: the "ch" rows are the "en" rows, number for number."""
    return "en" if lang == "ch" else lang


def cue_row(book, k, lang, sentences):
    """The cues of a page in `lang`: 0, each sentence's start, the last one's end; a given row
    where there is one. `sentences` are the page's sentences ({lang: text})."""
    lang = row_language(lang)
    given = GIVEN_ROWS.get((book, k, lang))
    if given:
        if len(given) != len(sentences) + 1:
            raise ValueError("book %d page %d: %d sentences, the %s row has %d cues" % (book, k, len(sentences), lang, len(given)))
        return list(given)
    row = [0]
    for sentence in sentences:
        letters = len(sentence[lang].replace(" ", ""))
        row.append(row[-1] + (400 + 62 * letters if lang == "en" else 300 + 120 * letters))
    return row
