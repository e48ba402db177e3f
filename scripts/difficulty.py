#!/usr/bin/env python3
"""Measures how hard every level is: plays each level many times per autoplayer skill,
headless and on all cores, and writes the clear rates with their 95 % Wilson intervals as
CSV and as a PNG plot, and prints the table.

Every game has its own seed, derived from the level, the skill and the game's number, so a
run with the same binary and the same counts gives the same table.

Standard library only (the PNG is written with zlib).
"""

import argparse
import math
import os
import re
import struct
import subprocess
import sys
import time
import zlib

PRESETS = ["beginner", "casual", "expert"]
LINE = re.compile(r"^autoplay level (\d+) (\w+) (cleared|failed) shots (\d+) lives-left (\d+)$")


def level_lives(source_root):
    """The lives each level starts with, from the level map's table."""
    path = os.path.join(source_root, "src", "frontend", "InitMenuScript.h")
    try:
        text = open(path, encoding="utf-8").read()
    except OSError:
        return None
    m = re.search(r"levelLives\{([^}]*)\}", text)
    return [int(v) for v in re.findall(r"-?\d+", m.group(1))] if m else None


def wilson(successes, n, z=1.96):
    if n == 0:
        return 0.0, 0.0
    p = successes / n
    centre = (p + z * z / (2 * n)) / (1 + z * z / n)
    half = z * math.sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / (1 + z * z / n)
    return max(0.0, centre - half), min(1.0, centre + half)


def progress(done, total, started):
    width = 40
    filled = int(width * done / total) if total else width
    elapsed = time.time() - started
    eta = elapsed / done * (total - done) if done else 0
    sys.stderr.write("\r[%s%s] %d/%d games, %s elapsed, %s left " % (
        "#" * filled, "." * (width - filled), done, total, clock(elapsed), clock(eta)))
    sys.stderr.flush()


def clock(seconds):
    seconds = int(seconds)
    return "%dm%02ds" % (seconds // 60, seconds % 60)


def play_all(binary, games, jobs, started):
    """Runs every (level, preset, seed) game, at most `jobs` at a time. Returns the results
    with each game's CPU time (its roll-out copies included)."""
    pending = list(games)
    running = {}
    results = []
    while pending or running:
        while pending and len(running) < jobs:
            level, preset, seed = pending.pop(0)
            proc = subprocess.Popen(
                [binary, "--headless", "--level", str(level), "--autoplay", preset,
                 "--seed", str(seed)],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            running[proc.pid] = (proc, level, preset, seed)
        pid, status, usage = os.wait4(-1, 0)
        if pid not in running:
            continue
        proc, level, preset, seed = running.pop(pid)
        out = proc.stdout.read().strip()
        proc.stdout.close()
        proc.returncode = os.waitstatus_to_exitcode(status)
        m = LINE.match(out)
        if not m:
            sys.stderr.write("\nlevel %d %s seed %d: no result (exit %d): %r\n" % (
                level, preset, seed, proc.returncode, out))
        results.append({
            "level": level, "preset": preset, "seed": seed,
            "cleared": bool(m) and m.group(3) == "cleared",
            "shots": int(m.group(4)) if m else 0,
            "lives_left": int(m.group(5)) if m else 0,
            "cpu": usage.ru_utime + usage.ru_stime,
            "ok": bool(m),
        })
        progress(len(results), len(games), started)
    sys.stderr.write("\n")
    return results


def summarise(results, lives):
    rows = []
    for preset in PRESETS:
        for level in sorted({r["level"] for r in results}):
            games = [r for r in results if r["preset"] == preset and r["level"] == level]
            if not games:
                continue
            n = len(games)
            cleared = sum(r["cleared"] for r in games)
            lo, hi = wilson(cleared, n)
            start = lives[level] if lives and level < len(lives) else None
            rows.append({
                "preset": preset, "level": level, "games": n, "cleared": cleared,
                "clear_rate": cleared / n, "ci_low": lo, "ci_high": hi,
                "mean_shots": sum(r["shots"] for r in games) / n,
                "mean_lives_used": (sum(start - r["lives_left"] for r in games) / n
                                    if start is not None else float("nan")),
                "mean_lives_left": sum(r["lives_left"] for r in games) / n,
                "mean_cpu_s": sum(r["cpu"] for r in games) / n,
                "failed_runs": sum(not r["ok"] for r in games),
            })
    return rows


COLUMNS = ["preset", "level", "games", "cleared", "clear_rate", "ci_low", "ci_high",
           "mean_shots", "mean_lives_used", "mean_lives_left", "mean_cpu_s", "failed_runs"]


def write_csv(rows, path):
    with open(path, "w", encoding="utf-8") as f:
        f.write(",".join(COLUMNS) + "\n")
        for r in rows:
            f.write(",".join(("%.4f" % r[c]) if isinstance(r[c], float) else str(r[c])
                             for c in COLUMNS) + "\n")


def print_table(rows):
    print("%-8s %5s %5s %7s %15s %6s %6s %6s" % (
        "skill", "level", "games", "clear%", "95% interval", "shots", "lives", "cpu s"))
    for r in rows:
        print("%-8s %5d %5d %6.1f%% %6.1f%% - %5.1f%% %6.1f %6.1f %6.2f" % (
            r["preset"], r["level"], r["games"], 100 * r["clear_rate"], 100 * r["ci_low"],
            100 * r["ci_high"], r["mean_shots"], r["mean_lives_used"], r["mean_cpu_s"]))


# The curve a player enjoys: "casual" clears the first level nearly always and the last
# one seldom, with no level easier than the one before it by more than RISE_ALLOWED beyond
# what the measurement can tell apart (a level's clear rate may lie at most that far above
# the upper end of the previous level's 95 % interval), and "expert" clears every level
# often.
FIRST_LEVEL, LAST_LEVEL = 1, 19
CASUAL_FIRST_AT_LEAST = 0.90
CASUAL_LAST_AT_MOST = 0.40
RISE_ALLOWED = 0.05
EXPERT_AT_LEAST = 0.60


def curve_faults(rows):
    """What keeps the measured curve from the one a player enjoys, one line each; None
    when the run did not measure enough of it to judge."""
    casual = {r["level"]: r for r in rows if r["preset"] == "casual"}
    expert = {r["level"]: r for r in rows if r["preset"] == "expert"}
    if FIRST_LEVEL not in casual or LAST_LEVEL not in casual:
        return None
    faults = []
    first, last = casual[FIRST_LEVEL], casual[LAST_LEVEL]
    if first["clear_rate"] < CASUAL_FIRST_AT_LEAST:
        faults.append("casual clears level %d %.1f %% of the time, below %.0f %%" % (
            FIRST_LEVEL, 100 * first["clear_rate"], 100 * CASUAL_FIRST_AT_LEAST))
    if last["clear_rate"] > CASUAL_LAST_AT_MOST:
        faults.append("casual clears level %d %.1f %% of the time, above %.0f %%" % (
            LAST_LEVEL, 100 * last["clear_rate"], 100 * CASUAL_LAST_AT_MOST))
    for level in sorted(casual):
        before = casual.get(level - 1)
        if before and casual[level]["clear_rate"] > before["ci_high"] + RISE_ALLOWED:
            faults.append("casual level %d (%.1f %%) is easier than level %d "
                          "(%.1f %%, interval up to %.1f %%) by more than %.0f points" % (
                              level, 100 * casual[level]["clear_rate"], level - 1,
                              100 * before["clear_rate"], 100 * before["ci_high"],
                              100 * RISE_ALLOWED))
    for level in sorted(expert):
        if expert[level]["clear_rate"] < EXPERT_AT_LEAST:
            faults.append("expert clears level %d %.1f %% of the time, below %.0f %%" % (
                level, 100 * expert[level]["clear_rate"], 100 * EXPERT_AT_LEAST))
    return faults


def print_verdict(faults):
    if faults is None:
        print("curve: not judged (it needs casual games of levels %d and %d)" % (
            FIRST_LEVEL, LAST_LEVEL))
    elif not faults:
        print("curve: passes")
    else:
        print("curve: fails")
        for fault in faults:
            print("  " + fault)


# A 3x5 pixel font for the plot's labels: each glyph is five rows of three bits.
FONT = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111",
    "3": "111001111001111", "4": "101101111001001", "5": "111100111001111",
    "6": "111100111101111", "7": "111001010010010", "8": "111101111101111",
    "9": "111101111001111", "%": "101001010100101", " ": "000000000000000",
    "a": "110001111101111", "b": "100111101101111", "c": "000111100100111",
    "e": "111101111100111", "g": "111101111001111", "i": "010000010010010",
    "l": "100100100100111", "n": "000111101101101", "p": "111101111100100",
    "r": "000111100100100", "s": "111100111001111", "t": "010111010010011",
    "u": "000101101101111", "v": "000101101101010", "x": "000101010101101",
    "k": "100101110101101", "h": "100111101101101", "o": "000111101101111",
    "d": "001111101101111", "y": "101101111001111", "f": "011010111010010",
    "-": "000000111000000", "/": "001001010100100",
}

COLOURS = {"beginner": (214, 96, 77), "casual": (67, 147, 195), "expert": (90, 174, 97)}


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = bytearray([255] * (w * h * 3))

    def dot(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            i = (y * self.w + x) * 3
            self.px[i:i + 3] = bytes(c)

    def rect(self, x0, y0, x1, y1, c):
        for y in range(min(y0, y1), max(y0, y1) + 1):
            for x in range(min(x0, x1), max(x0, x1) + 1):
                self.dot(x, y, c)

    def line(self, x0, y0, x1, y1, c, width=1):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1)
        for s in range(steps + 1):
            x = round(x0 + (x1 - x0) * s / steps)
            y = round(y0 + (y1 - y0) * s / steps)
            self.rect(x - width // 2, y - width // 2, x + width // 2, y + width // 2, c)

    def text(self, x, y, s, c, scale=2):
        for ch in s:
            glyph = FONT.get(ch.lower(), FONT[" "])
            for row in range(5):
                for col in range(3):
                    if glyph[row * 3 + col] == "1":
                        self.rect(x + col * scale, y + row * scale,
                                  x + col * scale + scale - 1, y + row * scale + scale - 1, c)
            x += 4 * scale

    def png(self, path):
        raw = b"".join(b"\x00" + bytes(self.px[y * self.w * 3:(y + 1) * self.w * 3])
                       for y in range(self.h))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data +
                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
            f.write(chunk(b"IEND", b""))


def plot(rows, path):
    """Clear rate against level, one line per skill, its 95 % interval as a bar."""
    w, h = 900, 520
    left, right, top, bottom = 70, 30, 60, 60
    c = Canvas(w, h)
    grey, dark = (220, 220, 220), (60, 60, 60)
    levels = sorted({r["level"] for r in rows}) or [1]
    lo_level, hi_level = min(levels), max(max(levels), min(levels) + 1)

    def xy(level, rate):
        x = left + (level - lo_level) * (w - left - right) / (hi_level - lo_level)
        y = h - bottom - rate * (h - top - bottom)
        return round(x), round(y)

    for pct in range(0, 101, 20):
        x0, y = xy(lo_level, pct / 100)
        x1, _ = xy(hi_level, pct / 100)
        c.line(x0, y, x1, y, grey)
        c.text(left - 40, y - 5, "%d%%" % pct, dark)
    for level in levels:
        x, y = xy(level, 0)
        c.line(x, y, x, y + 5, dark)
        label = str(level)
        c.text(x - len(label) * 4 + 1, y + 10, label, dark)
    c.line(left, h - bottom, w - right, h - bottom, dark)
    c.line(left, top, left, h - bottom, dark)
    c.text(w // 2 - 20, h - 25, "level", dark)
    c.text(left, 15, "clear rate by level, 95% interval", dark)

    for i, preset in enumerate(PRESETS):
        mine = sorted((r for r in rows if r["preset"] == preset), key=lambda r: r["level"])
        colour = COLOURS[preset]
        c.rect(w - 200, 15 + i * 14, w - 190, 25 + i * 14, colour)
        c.text(w - 180, 15 + i * 14, preset, dark)
        points = [xy(r["level"], r["clear_rate"]) for r in mine]
        for a, b in zip(points, points[1:]):
            c.line(a[0], a[1], b[0], b[1], colour, width=3)
        for r, (x, y) in zip(mine, points):
            _, ylo = xy(r["level"], r["ci_low"])
            _, yhi = xy(r["level"], r["ci_high"])
            c.line(x + 4 * (i - 1), ylo, x + 4 * (i - 1), yhi, colour, width=2)
            c.rect(x - 3, y - 3, x + 3, y + 3, colour)
    c.png(path)


def parse_levels(text):
    levels = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            levels.extend(range(int(a), int(b) + 1))
        else:
            levels.append(int(part))
    return levels


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--binary", default=os.path.join(root, "build", "release", "cushion"))
    ap.add_argument("--games", type=int, default=200, help="casual games per level")
    ap.add_argument("--other-games", type=int, default=40,
                    help="beginner and expert games per level")
    ap.add_argument("--levels", default="1-19", help="e.g. 1-19 or 1,5,9")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    ap.add_argument("--out", default=os.path.join(root, "build", "difficulty"))
    args = ap.parse_args()
    if not os.access(args.binary, os.X_OK):
        sys.exit("difficulty: no game binary at %s (make build)" % args.binary)

    levels = parse_levels(args.levels)
    counts = {"beginner": args.other_games, "casual": args.games, "expert": args.other_games}
    games = [(level, preset, level * 100000 + p * 10000 + i)
             for level in levels for p, preset in enumerate(PRESETS)
             for i in range(counts[preset])]
    # The costly games first, so the last minutes are not one long game on one core.
    games.sort(key=lambda g: g[1] != "expert")
    os.makedirs(args.out, exist_ok=True)

    started = time.time()
    results = play_all(args.binary, games, max(1, args.jobs), started)
    wall = time.time() - started
    rows = summarise(results, level_lives(root))
    csv_path = os.path.join(args.out, "difficulty.csv")
    png_path = os.path.join(args.out, "difficulty.png")
    write_csv(rows, csv_path)
    plot(rows, png_path)
    print_table(rows)
    print_verdict(curve_faults(rows))
    cpu = sum(r["cpu"] for r in results)
    print("%d games in %s on %d jobs; %.2f CPU s a game; %.0f CPU s in all" % (
        len(results), clock(wall), args.jobs, cpu / max(len(results), 1), cpu))
    for cores in (15, 2):
        print("  on %d cores: about %s" % (cores, clock(cpu / cores)))
    print("wrote %s and %s" % (csv_path, png_path))


if __name__ == "__main__":
    main()
