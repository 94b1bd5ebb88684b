"""Narration clips (espeak-ng + lame) and control sounds (sox + lame)."""
import os
import subprocess
import tempfile

VOICES = {"en": "en-us", "ko": "ko", "ch": "cmn-latn-pinyin", "vn": "vi"}
SPEED = 140  # words per minute: slow, for children
# Mono MPEG-2 layer III at 16 kHz: small files, clear enough for synthetic speech.
LAME = ["lame", "--quiet", "-m", "m", "-b", "16", "--resample", "16"]
LAME_MUSIC = ["lame", "--quiet", "-m", "m", "-b", "32", "--resample", "22.05"]

# sox effect chains of the control sounds; ":" starts the next piece of a melody
_NOTE = "synth {d} pluck {n} vol 0.6"


def _melody(notes, beat=0.32):
    parts = []
    for n in notes.split():
        name, _, length = n.partition("/")
        parts.append(_NOTE.format(d=beat * float(length or 1), n=name))
    return " : ".join(parts).split(" ")


CONTROL_SOX = {
    "backgroundMusic_main": _melody("C4 E4 G4 E4 F4 A4 C5/2 G4 E4 C4 E4 D4/3 C4 E4 G4 C5 B4 G4 A4/2 F4 E4 D4 C4/3"),
    "backgroundMusic_play": _melody("G4 A4 B4 G4 E5/2 D5 B4 C5 A4 F4/2 G4/3 D4 G4 B4 D5 C5 A4 G4/3", beat=0.28),
    "pageTurn": "synth 0.35 pinknoise fade q 0.04 0.35 0.25 sinc 500-3500 vol 0.5".split(),
    "ui_open": "synth 0.09 sine 880 fade q 0.005 0.09 0.07 vol 0.6".split(),
    "alertShow": "synth 0.15 sine 660 vol 0.5 : synth 0.3 sine 990 fade q 0 0.3 0.25 vol 0.5".split(),
    "slide": "synth 0.4 sine 300-900 fade q 0.03 0.4 0.2 vol 0.4".split(),
    "shelve_block": "synth 0.18 sine 110 fade q 0.005 0.18 0.15 vol 0.8".split(),
    "shelve_click": "synth 0.06 square 1200 fade q 0.002 0.06 0.05 vol 0.25".split(),
    "shelve_sliding": "synth 0.5 pinknoise fade q 0.08 0.5 0.3 sinc 800-2500 vol 0.4".split(),
    # The activities' effect sounds (the card game's and the swipe item's numbers).
    "game_1": "synth 0.15 sine 500-900 fade q 0.01 0.15 0.1 vol 0.5".split(),
    "game_2": "synth 0.08 sine 300 fade q 0.005 0.08 0.06 vol 0.4".split(),
    "game_3": "synth 0.05 square 1000 fade q 0.002 0.05 0.04 vol 0.25".split(),
    "game_4": "synth 0.12 sine 220 fade q 0.005 0.12 0.1 vol 0.5".split(),
    "game_5": "synth 0.1 sine 880 vol 0.5 : synth 0.2 sine 1320 fade q 0 0.2 0.15 vol 0.5".split(),
    "game_6": "synth 0.25 sine 400-250 fade q 0.01 0.25 0.2 vol 0.5".split(),
    "game_7": "synth 0.4 sine 600-1200 fade q 0.02 0.4 0.3 vol 0.4".split(),
    "game_8": "synth 0.06 pinknoise fade q 0.005 0.06 0.05 vol 0.4".split(),
    "game_11": _melody("C5 E5 G5 C6/2", beat=0.18),
}


# espeak-ng opens a sound server's client even when it writes to a file, and that leaves
# folders behind (/tmp/pulse-*, ~/.config/pulse): pointed at no server, it touches none.
SPEECH_ENV = dict(os.environ, PULSE_SERVER="unix:/nonexistent")


def _speech(text, lang):
    return ["espeak-ng", "-v", VOICES[lang], "-s", str(SPEED), "--stdout", text]


def _run(cmd, **kw):
    r = subprocess.run(cmd, stdout=kw.pop("stdout", subprocess.PIPE), stderr=subprocess.PIPE, **kw)
    if r.returncode != 0:
        raise RuntimeError("%s failed: %s" % (cmd[0], r.stderr.decode(errors="replace").strip()[-300:]))
    return r


def speak(text, lang, out_path):
    """Writes the narration of one sentence as an mp3 (atomically)."""
    tmp = out_path + ".tmp"
    espeak = subprocess.Popen(_speech(text, lang), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=SPEECH_ENV)
    lame = subprocess.run(LAME + ["-", tmp], stdin=espeak.stdout, stderr=subprocess.PIPE)
    espeak.stdout.close()
    if espeak.wait() != 0 or lame.returncode != 0 or os.path.getsize(tmp) < 200:
        if os.path.exists(tmp):
            os.remove(tmp)
        raise RuntimeError("no narration for %r (%s)" % (text, lame.stderr.decode(errors="replace").strip()[-200:]))
    os.replace(tmp, out_path)


def control_sound(name, out_path):
    with tempfile.TemporaryDirectory() as d:
        wav = os.path.join(d, "s.wav")
        _run(["sox", "-n", "-r", "22050", "-c", "1", wav] + CONTROL_SOX[name])
        tmp = out_path + ".tmp"
        _run((LAME_MUSIC if name.startswith("backgroundMusic") else LAME) + [wav, tmp])
        os.replace(tmp, out_path)


def page_clip(texts, lang, spans, out_path):
    """Writes one clip of the sentences in a row, each fitted to its span in ms (sped up when it
    is longer, padded with silence when shorter), as an mp3 (atomically)."""
    with tempfile.TemporaryDirectory() as d:
        parts = []
        for i, (text, span) in enumerate(zip(texts, spans)):
            wav, fit = os.path.join(d, "s%d.wav" % i), os.path.join(d, "f%d.wav" % i)
            with open(wav, "wb") as f:
                _run(_speech(text, lang), stdout=f, env=SPEECH_ENV)
            length = float(_run(["soxi", "-D", wav]).stdout.decode().strip() or 0)
            seconds = span / 1000.0
            tempo = ["tempo", "-s", "%.4f" % (length / (seconds * 0.95))] if length > seconds * 0.95 else []
            _run(["sox", wav, fit] + tempo + ["pad", "0", "%.3f" % seconds, "trim", "0", "%.3f" % seconds])
            parts.append(fit)
        whole = os.path.join(d, "page.wav")
        _run(["sox"] + parts + [whole])
        tmp = out_path + ".tmp"
        _run(LAME + [whole, tmp])
        os.replace(tmp, out_path)
