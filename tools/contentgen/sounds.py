"""Synthesised sound effects and music loops, written as WAV and encoded to MP3 with lame."""
import os
import subprocess
import wave

import numpy as np

RATE = 44100


def _t(seconds):
    return np.arange(int(RATE * seconds)) / RATE


def _env(n, attack=0.005, release=0.1, total=None):
    total = n / RATE if total is None else total
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    r = np.clip((total - t) / max(release, 1e-4), 0, 1)
    return a * r


def _tone(freq, seconds, shape="sine", decay=6.0, attack=0.004):
    t = _t(seconds)
    if np.isscalar(freq):
        phase = 2 * np.pi * freq * t
    else:
        phase = 2 * np.pi * np.cumsum(freq) / RATE
    if shape == "square":
        wave_ = np.sign(np.sin(phase)) * 0.5
    elif shape == "tri":
        wave_ = 2 / np.pi * np.arcsin(np.sin(phase))
    elif shape == "bell":
        wave_ = np.sin(phase) + 0.4 * np.sin(2.76 * phase) + 0.2 * np.sin(5.4 * phase)
        wave_ /= 1.6
    else:
        wave_ = np.sin(phase)
    return wave_ * np.exp(-decay * t) * _env(len(t), attack, min(0.03, seconds / 4))


def _sweep(f0, f1, seconds, **kw):
    n = int(RATE * seconds)
    return _tone(np.geomspace(f0, f1, n), seconds, **kw)


def _noise(seconds, rng, decay=8.0, smooth=1):
    t = _t(seconds)
    x = rng.standard_normal(len(t))
    if smooth > 1:
        x = np.convolve(x, np.ones(smooth) / smooth, mode="same")
    return x * np.exp(-decay * t) * _env(len(t), 0.002, 0.02)


def _seq(parts, gap=0.0):
    out = []
    for p in parts:
        out.append(p)
        if gap:
            out.append(np.zeros(int(RATE * gap)))
    return np.concatenate(out)


def _mix(*tracks):
    n = max(len(t) for t in tracks)
    out = np.zeros(n)
    for t in tracks:
        out[: len(t)] += t
    return out


def _note(n):
    """Frequency of MIDI note n."""
    return 440.0 * 2 ** ((n - 69) / 12)


def effect(kind, name):
    rng = np.random.default_rng(sum(map(ord, name)))
    if kind == "tap":
        return _tone(1400, 0.05, "tri", decay=60) * 0.7
    if kind == "pop":
        return _mix(_sweep(500, 1400, 0.08, decay=30), _noise(0.05, rng, 60, 4) * 0.3)
    if kind == "blip_up":
        return _sweep(700, 1800, 0.12, shape="square", decay=18) * 0.5
    if kind == "ding":
        return _tone(_note(88), 0.3, "bell", decay=10) * 0.6
    if kind == "buzz":
        return _tone(110, 0.3, "square", decay=5) * 0.5
    if kind == "fall":
        return _seq([_tone(_note(67), 0.16, "tri", decay=6), _tone(_note(60), 0.3, "tri", decay=5)]) * 0.7
    if kind == "explosion":
        boom = _sweep(120, 40, 0.6, decay=5) * 0.8
        return _mix(_noise(0.7, rng, 5, 6) * 0.9, boom)
    if kind == "coin":
        return _seq([_tone(_note(83), 0.07, "square", decay=10), _tone(_note(88), 0.25, "square", decay=9)]) * 0.4
    if kind == "heart":
        return _seq([_tone(_note(n), 0.09, "sine", decay=8) for n in (72, 76, 79, 84)]) * 0.6
    if kind == "tick":
        click = _tone(2000, 0.03, "tri", decay=90)
        return _seq([click, np.zeros(int(RATE * 0.22)), click * 0.7, np.zeros(int(RATE * 0.22))]) * 0.8
    if kind == "whoosh":
        x = _noise(0.25, rng, 4, 12)
        return x * np.sin(np.linspace(0, np.pi, len(x))) * 0.8
    if kind == "sweep":
        notes = [_tone(_note(n), 0.12, "bell", decay=12) * 0.5 for n in (84, 88, 91, 96)]
        return _seq([n[: int(RATE * 0.06)] for n in notes[:-1]] + [notes[-1]])
    if kind == "tick_up":
        return _tone(2400, 0.025, "tri", decay=80) * 0.5
    if kind == "chime":
        return _mix(*[np.concatenate([np.zeros(int(RATE * 0.06 * i)), _tone(_note(n), 1.0, "bell", decay=3)]) * 0.35
                      for i, n in enumerate((72, 76, 79, 84, 88))])
    if kind == "clap":
        claps = []
        for i in range(10):
            claps.append(np.concatenate([np.zeros(int(RATE * rng.uniform(0, 0.6))), _noise(0.06, rng, 50, 2) * rng.uniform(0.4, 0.8)]))
        return _mix(*claps)
    if kind == "medal":
        level = int(name.split("_")[-1].split(".")[0])
        base = {1: 76, 2: 79, 3: 84}[level]
        parts = [_tone(_note(base), 0.5, "bell", decay=5) * 0.6]
        if level == 3:
            parts = [_tone(_note(n), 0.08, "bell", decay=10) * 0.5 for n in (79, 84)] + parts
        return _seq(parts)
    if kind == "fanfare":
        return _seq([_tone(_note(n), d, "square", decay=3) * 0.35 for n, d in ((67, 0.1), (72, 0.1), (76, 0.1), (79, 0.35))])
    if kind == "logo":
        return _mix(_tone(_note(60), 1.0, "bell", decay=2.5) * 0.4, _tone(_note(67), 1.0, "bell", decay=2.5) * 0.3,
                    np.concatenate([np.zeros(int(RATE * 0.15)), _tone(_note(72), 0.9, "bell", decay=3) * 0.4]))
    if kind == "silence":
        return np.zeros(RATE)
    raise ValueError("no sound kind %r" % kind)


# Music: a melody over a bass line, short enough to loop without boring in a short round.
_SONGS = {
    "sbgm_title.mp3": dict(bpm=100, melody=[72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 71],
                           bass=[48, 48, 53, 53, 48, 48, 55, 55], shape="tri"),
    "sbgm_play1.mp3": dict(bpm=112, melody=[69, 72, 76, 72, 74, 77, 81, 77, 76, 72, 69, 72, 71, 74, 76, 0],
                           bass=[45, 45, 50, 50, 45, 45, 52, 52], shape="tri"),
    "sbgm_play2.mp3": dict(bpm=128, melody=[74, 77, 81, 77, 79, 83, 86, 83, 81, 77, 74, 77, 76, 79, 81, 0],
                           bass=[50, 50, 55, 55, 50, 50, 57, 57], shape="square"),
    "sbgm_play3.mp3": dict(bpm=146, melody=[76, 79, 83, 79, 81, 84, 88, 84, 83, 79, 76, 79, 78, 81, 83, 0] * 2,
                           bass=[52, 52, 57, 57, 52, 52, 59, 59] * 2, shape="square"),
}


def music(name):
    song = _SONGS[name]
    beat = 60.0 / song["bpm"] / 2  # eighth notes
    mel = []
    for n in song["melody"] * 2:
        mel.append(_tone(_note(n), beat, song["shape"], decay=3) * 0.22 if n else np.zeros(int(RATE * beat)))
    bass = []
    for n in song["bass"] * 2:
        bass.append(_tone(_note(n), beat * 2, "sine", decay=1.5) * 0.35)
    drums = []
    rng = np.random.default_rng(len(name))
    total = len(np.concatenate(mel)) / RATE
    steps = int(round(total / beat))
    for i in range(steps):
        hit = _noise(beat, rng, 40, 2) * (0.12 if i % 2 else 0.2)
        if i % 4 == 0:
            hit = _mix(hit, _sweep(150, 50, beat, decay=12) * 0.5)
        drums.append(hit[: int(RATE * beat)])
    return _mix(np.concatenate(mel), np.concatenate(bass), np.concatenate(drums))


def write_wav(samples, path):
    peak = np.max(np.abs(samples)) if len(samples) else 0
    if peak > 0.95:
        samples = samples * (0.95 / peak)
    data = (np.clip(samples, -1, 1) * 32767).astype("<i2").tobytes()
    with wave.open(path, "wb") as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(data)


def write_sound(name, kind, path, tmpdir):
    samples = music(name) if kind == "music" else effect(kind, name)
    if name.endswith(".wav"):
        write_wav(samples, path)
        return
    wav = os.path.join(tmpdir, name + ".wav")
    write_wav(samples, wav)
    bitrate = "128" if kind == "music" else "96"
    subprocess.run(["lame", "--quiet", "-m", "m", "-b", bitrate, "--noreplaygain", wav, path], check=True)
    os.remove(wav)
