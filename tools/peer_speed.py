#!/usr/bin/env python3
"""Speed of Quillon and of classical peers on the bench positions, in one run.

Every engine analyses every bench position (the list in src/uci/bench.cpp) for the same
wall-clock time, single-threaded; the last nodes and time it reports together are summed over
the positions, and the speed is their quotient.
The peers are measuring tools only (apt-get install toga2 glaurung hoichess); a missing one is
skipped. Run from the repository root:

    tools/peer_speed.py [--engine build/release/quillon] [--seconds 1.0] [--depths 8,10] [--cap 120]
                        [--against OTHER_QUILLON [--rounds 1]]

With --depths it also gives Quillon's time to reach each depth on the positions (go depth N,
the wall-clock total, each position searched from an empty table); a position that takes more
than the cap is stopped and named instead.

With --against it compares two Quillon builds instead of measuring the peers: both analyse every
position in turn, alternating which goes first, so that the machine's load falls on both alike;
it prints each one's speed and their ratio.
"""
import argparse
import os
import re
import select
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEERS = [
    ("toga2", ["/usr/games/toga2"], "uci", ["Number of Threads=1"]),
    ("glaurung", ["/usr/games/glaurung"], "uci", ["Threads=1"]),
    ("hoichess", ["/usr/games/hoichess", "-x"], "xboard", []),
]


def bench_positions():
    with open(os.path.join(ROOT, "src", "uci", "bench.cpp")) as source:
        text = source.read()
    block = text[text.index("BENCH_POSITIONS[] = {"):text.index("};", text.index("BENCH_POSITIONS[] = {"))]
    return re.findall(r'"([^"]+)"', block)


class Engine:
    def __init__(self, command, workdir):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, cwd=workdir)
        self.pending = b""

    def send(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def lines(self, seconds):
        """Lines that arrive within the given seconds (the engines write Windows-1252 too)."""
        end = time.time() + seconds
        while True:
            while b"\n" in self.pending:
                line, self.pending = self.pending.split(b"\n", 1)
                yield line.decode("latin-1").strip()
            left = end - time.time()
            if left <= 0:
                return
            ready, _, _ = select.select([self.process.stdout], [], [], left)
            if not ready:
                return
            chunk = os.read(self.process.stdout.fileno(), 65536)
            if not chunk:
                return
            self.pending += chunk

    def until(self, prefix, seconds=30.0):
        seen = []
        for line in self.lines(seconds):
            seen.append(line)
            if line.startswith(prefix):
                break
        return seen

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except Exception:
            self.process.kill()


def last_count(lines, pattern, seconds_per_unit):
    """Nodes and seconds of the last line that reports both."""
    found = (0, 0.0)
    for line in lines:
        match = re.search(pattern, line)
        if match:
            found = (int(match.group("nodes")), int(match.group("time")) * seconds_per_unit)
    return found


UCI_COUNT = r"\btime (?P<time>\d+)\b.*\bnodes (?P<nodes>\d+)|\bnodes (?P<n2>\d+)\b.*\btime (?P<t2>\d+)"


def uci_nodes(engine, fen, seconds):
    engine.send("position fen " + fen)
    engine.send("go infinite")
    time.sleep(seconds)
    engine.send("stop")
    found = (0, 0.0)
    for line in engine.until("bestmove"):
        match = re.search(UCI_COUNT, line)
        if match:
            nodes = match.group("nodes") or match.group("n2")
            ms = match.group("time") or match.group("t2")
            found = (int(nodes), int(ms) / 1000.0)
    return found


def xboard_nodes(engine, fen, seconds):
    engine.send("force")
    engine.send("setboard " + fen)
    engine.send("post")
    engine.send("analyze")
    seen = list(engine.lines(seconds))
    engine.send("exit")
    seen += list(engine.lines(0.3))
    # Thinking lines: depth, score, time in centiseconds, nodes, principal variation.
    return last_count(seen, r"^\s*\d+\S*\s+-?\d+\s+(?P<time>\d+)\s+(?P<nodes>\d+)\s", 0.01)


def speed(name, command, protocol, options, fens, seconds, workdir):
    engine = Engine(command, workdir)
    if protocol == "uci":
        engine.send("uci")
        engine.until("uciok")
        for option in options:
            option_name, value = option.split("=")
            engine.send("setoption name %s value %s" % (option_name, value))
        engine.send("isready")
        engine.until("readyok")
        measure = uci_nodes
    else:
        engine.send("xboard")
        engine.send("protover 2")
        engine.send("new")
        measure = xboard_nodes
    nodes, elapsed = 0, 0.0
    for fen in fens:
        counted, spent = measure(engine, fen, seconds)
        nodes, elapsed = nodes + counted, elapsed + spent
    engine.close()
    return nodes / elapsed if elapsed > 0 else 0.0


def uci_engine(command, workdir):
    engine = Engine(command, workdir)
    engine.send("uci")
    engine.until("uciok")
    engine.send("setoption name Ownbook value false")
    engine.send("isready")
    engine.until("readyok")
    return engine


def compare(command, other, fens, seconds, rounds, workdir):
    """Speeds of two builds analysing the positions alternately, the first to go swapped each time."""
    engines = [uci_engine(command, workdir), uci_engine(other, workdir)]
    counts = [[0, 0.0], [0, 0.0]]
    turn = 0
    for _ in range(rounds):
        for fen in fens:
            for which in (turn, 1 - turn):
                nodes, spent = uci_nodes(engines[which], fen, seconds)
                counts[which][0] += nodes
                counts[which][1] += spent
            turn = 1 - turn
    for engine in engines:
        engine.close()
    return [nodes / spent if spent > 0 else 0.0 for nodes, spent in counts]


def time_to_depth(command, fens, depth, workdir, cap):
    """Seconds to reach the depth over the positions done within the cap, and the others."""
    engine = uci_engine(command, workdir)
    total, over = 0.0, []
    for number, fen in enumerate(fens, 1):
        engine.send("setoption name Hash value 16")   # a fresh table for each position
        engine.send("position fen " + fen)
        engine.send("isready")
        engine.until("readyok")
        start = time.time()
        engine.send("go depth %d" % depth)
        lines = engine.until("bestmove", cap)
        if lines and lines[-1].startswith("bestmove"):
            total += time.time() - start
        else:
            over.append(number)
            engine.send("stop")
            engine.until("bestmove")
    engine.close()
    return total, over


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "release", "quillon"))
    parser.add_argument("--seconds", type=float, default=1.0)
    parser.add_argument("--depths", default="")
    parser.add_argument("--cap", type=float, default=120.0, help="seconds a position may take to a depth")
    parser.add_argument("--against", help="another Quillon build to compare with, instead of the peers")
    parser.add_argument("--rounds", type=int, default=1, help="passes over the positions with --against")
    args = parser.parse_args()
    fens = bench_positions()
    with tempfile.TemporaryDirectory() as workdir:
        if args.against:
            mine, other = compare([os.path.abspath(args.engine)], [os.path.abspath(args.against)], fens,
                                  args.seconds, args.rounds, workdir)
            print("%d positions, %.1f s each, one thread, alternated" % (len(fens), args.seconds))
            print("%-10s %12.0f nps  %s" % ("engine", mine, args.engine))
            print("%-10s %12.0f nps  %s" % ("against", other, args.against))
            print("engine / against: %.3f" % (mine / other if other > 0 else 0.0))
            return 0
        engines = [("quillon", [os.path.abspath(args.engine)], "uci", ["Ownbook=false"])]
        engines += [peer for peer in PEERS if os.path.exists(peer[1][0])]
        print("%d positions, %.1f s each, one thread" % (len(fens), args.seconds))
        reference = None
        for name, command, protocol, options in engines:
            nps = speed(name, command, protocol, options, fens, args.seconds, workdir)
            reference = reference or nps
            print("%-10s %12.0f nps  %6.2f x quillon" % (name, nps, nps / reference))
        for depth in [int(d) for d in args.depths.split(",") if d]:
            seconds, over = time_to_depth([os.path.abspath(args.engine)], fens, depth, workdir, args.cap)
            print("quillon to depth %d: %.1f s over %d positions; over %.0f s: %s"
                  % (depth, seconds, len(fens) - len(over), args.cap, over or "none"))


if __name__ == "__main__":
    sys.exit(main())
