#!/usr/bin/env python3
"""Build Quillon's opening book "quillon.txt".

The lines come from the lichess chess-openings tables (every named line, in
file order); the weight of each move comes from how often the master games
(gnuchess book_1.02.pgn) chose that move after the same sequence of moves.

Output, one game per named line:

    [C10 French Defense Rubinstein Variation]
    e4 (45) e6 (12) d4 (87) d5 (93) Nc3 (40) dxe4 (30)

Each move is followed by its weight (01..99, two digits).  A move ending in
"@" is followed when the opponent plays it but is never chosen by the engine.

Usage (from the repository root):
    python3 tools/make_book.py [--data DIR] [--out FILE]
"""

import argparse
import collections
import lzma
import re
import sys
import unicodedata
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
DEFAULT_DATA = REPO.parent / "shared" / "opening-data"
DEFAULT_OUT = REPO / "data" / "quillon.txt"

LICHESS_FILES = ("a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv")
MASTER_FILE = Path("master-games") / "book_1.02.pgn.xz"

# Weight of a move after a sequence no master game reached.
NO_DATA_WEIGHT = 5
# A move is marked "@" when at least MIN_GAMES master games reached the
# sequence before it and fewer than RARE_PERCENT percent of them chose it,
# unless ESTABLISHED_GAMES or more master games chose it (1.d4 f5, 1.e4 d5:
# rare shares of a large total, but established openings).
MIN_GAMES = 20
RARE_PERCENT = 2
ESTABLISHED_GAMES = 100
# First moves the engine may choose itself; every other first move is "@".
SOUND_FIRST_MOVES = ("e4", "d4", "c4", "Nf3", "g3", "b3", "f4")
# The engine follows book games up to this ply.
MAX_PLY = 50

SAN_RE = re.compile(
    r"^(?:O-O(?:-O)?"
    r"|[KQRBN][a-h]?[1-8]?x?[a-h][1-8]"
    r"|[a-h](?:x[a-h])?[1-8](?:=[QRBN])?)$")
MOVE_NUMBER_RE = re.compile(r"^\d+\.+")
RESULTS = {"1-0", "0-1", "1/2-1/2", "*"}


def normalise_san(token):
    """Canonical SAN used both as counting key and as book text.

    Drops check/mate signs and annotations, writes castling as O-O/O-O-O and
    promotions as e8=Q, so the two sources spell the same move the same way.
    """
    san = token.replace("e.p.", "")
    san = san.rstrip("+#!?")
    if san in ("0-0", "o-o", "O-O"):
        return "O-O"
    if san in ("0-0-0", "o-o-o", "O-O-O"):
        return "O-O-O"
    m = re.match(r"^([a-h](?:x[a-h])?[18])=?([QRBNqrbn])$", san)
    if m:
        san = m.group(1) + "=" + m.group(2).upper()
    return san


# Letters that do not decompose into a base letter plus accents.
TRANSLIT = {"ø": "o", "Ø": "O", "ß": "ss", "æ": "ae", "Æ": "AE",
            "œ": "oe", "Œ": "OE", "ł": "l", "Ł": "L", "đ": "d", "Đ": "D"}


def header_text(eco, name):
    """ASCII header text: ECO code and name, without the characters the
    book reader treats specially (. [ ] ( ) @) and without colons,
    check signs and runs of blanks."""
    name = "".join(TRANSLIT.get(ch, ch) for ch in name)
    name = unicodedata.normalize("NFKD", name)
    name = "".join(ch for ch in name if not unicodedata.combining(ch))
    name = name.encode("ascii", "ignore").decode("ascii")
    name = re.sub(r"[.\[\]()@:+#]", " ", name)
    name = " ".join(name.split())
    return eco + " " + name


def read_lichess(data_dir):
    """List of (eco, name, moves) in file order."""
    lines = []
    for fname in LICHESS_FILES:
        path = data_dir / "lichess-chess-openings" / fname
        with open(path, encoding="utf-8", newline="") as f:
            rows = f.read().split("\n")
        for n, row in enumerate(rows):
            if not row or n == 0 and row.startswith("eco\t"):
                continue
            eco, name, pgn = row.rstrip("\r").split("\t")
            moves = []
            for tok in pgn.split():
                tok = MOVE_NUMBER_RE.sub("", tok)
                if not tok:
                    continue
                san = normalise_san(tok)
                if not SAN_RE.match(san):
                    sys.exit("%s:%d: unexpected move %r" % (path, n + 1, tok))
                moves.append(san)
            if not moves or len(moves) > MAX_PLY:
                sys.exit("%s:%d: line of %d plies" % (path, n + 1, len(moves)))
            lines.append((eco, name, moves))
    return lines


def master_games(path):
    """Yield the move list (normalised SAN) of every master game with moves.

    A game's tags start with "["; everything else is move text, split on all
    white space because a move number may end one line and its move start the
    next.  Tag values may hold braces, so tag lines are never scanned.
    """
    moves = []
    with lzma.open(path, "rt", encoding="latin-1", newline="") as f:
        for line in f:
            if line.startswith("["):
                if moves:
                    yield moves
                    moves = []
                continue
            for tok in line.split():
                tok = MOVE_NUMBER_RE.sub("", tok)
                if not tok or tok in RESULTS:
                    continue
                moves.append(normalise_san(tok))
    if moves:
        yield moves


def count_master_moves(path, prefixes):
    """counts[prefix][move]: how many master games played `move` right after
    the move sequence `prefix` (a tuple), for every prefix of a book line.
    Also returns the number of games read."""
    counts = {p: collections.Counter() for p in prefixes}
    games = 0
    for moves in master_games(path):
        games += 1
        prefix = ()
        for san in moves:
            counts[prefix][san] += 1
            prefix = prefix + (san,)
            if prefix not in counts:
                break
    return counts, games


def weight(counter, move):
    """Share of the master games at this prefix that chose `move`, as 01..99
    (rounded half up); NO_DATA_WEIGHT when no master game reached it."""
    total = sum(counter.values())
    if total == 0:
        return NO_DATA_WEIGHT
    w = (198 * counter[move] + total) // (2 * total)
    return min(99, max(1, w))


def never_proposed(prefix, counter, move):
    """True for a move the engine should only follow, never choose."""
    if not prefix:
        return move not in SOUND_FIRST_MOVES
    total = sum(counter.values())
    n = counter[move]
    return (total >= MIN_GAMES and 100 * n < RARE_PERCENT * total
            and n < ESTABLISHED_GAMES)


def build(data_dir):
    lines = read_lichess(data_dir)
    prefixes = {}
    for _, _, moves in lines:
        for i in range(len(moves)):
            prefixes[tuple(moves[:i])] = None
    counts, games = count_master_moves(data_dir / MASTER_FILE, prefixes)

    # Lines end with CR LF, as the engine's loader writes them: the book learning writes back the
    # loaded text, which then differs from this file only in its weights.
    out = []
    marked = set()
    for eco, name, moves in lines:
        out.append("[" + header_text(eco, name) + "]\r\n")
        toks = []
        for i, san in enumerate(moves):
            prefix = tuple(moves[:i])
            counter = counts[prefix]
            text = san
            if never_proposed(prefix, counter, san):
                text += "@"
                marked.add(prefix + (san,))
            toks.append("%s (%02d)" % (text, weight(counter, san)))
        out.append(" ".join(toks) + "\r\n")
    book = "".join(out).encode("ascii")

    distinct = {tuple(m[:i]) for _, _, m in lines for i in range(1, len(m) + 1)}
    stats = {
        "master games": games,
        "book games": len(lines),
        "distinct prefixes": len(distinct),
        "moves marked @ (distinct prefix+move)": len(marked),
        "move tokens marked @": book.count(b"@"),
        "bytes": len(book),
    }
    return book, stats, counts


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--data", type=Path, default=DEFAULT_DATA,
                    help="opening-data directory (default: %(default)s)")
    ap.add_argument("--out", type=Path, default=DEFAULT_OUT,
                    help="book file to write (default: %(default)s)")
    ap.add_argument("-v", "--verbose", action="store_true",
                    help="print size figures and the first-move weights")
    args = ap.parse_args()

    book, stats, counts = build(args.data)
    if len(book) >= 7_000_000:
        sys.exit("book too large: %d bytes" % len(book))
    args.out.parent.mkdir(parents=True, exist_ok=True)
    with open(args.out, "wb") as f:
        f.write(book)
    if args.verbose:
        for key, value in stats.items():
            print("%s: %d" % (key, value))
        first = counts[()]
        for move, n in first.most_common(12):
            print("  1.%-4s %6d games  weight %02d" % (move, n, weight(first, move)))


if __name__ == "__main__":
    main()
