#!/usr/bin/env python3
"""Ponderhit figures from a match runner transcript (match.mjs --ponder --log FILE).

For every ponderhit: the time until the engine's bestmove, and whether the engine sent search
lines (info ... depth ...) in between. An answer within a few milliseconds is the stored
result of a ponder search that had ended or spent its move's budget before the hit.

    python3 tools/ponder_stats.py io.log
"""
import collections
import sys

AT_ONCE_MS = 5


def main(path):
    pending = {}   # engine -> [time of the ponderhit, search lines since]
    answers = []   # (milliseconds, search lines)
    requests = collections.Counter()
    for raw in open(path, encoding='latin-1'):
        parts = raw.rstrip('\n').split(' ', 3)
        if len(parts) < 4:
            continue
        seconds, engine, direction, text = float(parts[0]), parts[1], parts[2], parts[3]
        if direction == '>':
            if text == 'ponderhit':
                pending[engine] = [seconds, 0]
            if text.startswith('go ponder'):
                requests['go ponder'] += 1
            if text == 'stop':
                requests['stop'] += 1
        elif engine in pending:
            if text.startswith('bestmove'):
                start, lines = pending.pop(engine)
                answers.append(((seconds - start) * 1000, lines))
            elif ' depth ' in text:
                pending[engine][1] += 1
    hits = len(answers)
    at_once = sum(1 for ms, _ in answers if ms <= AT_ONCE_MS)
    quiet = sum(1 for _, lines in answers if lines == 0)
    print(f"go ponder {requests['go ponder']}, ponderhit {hits}, stop {requests['stop']}")
    print(f"answered within {AT_ONCE_MS} ms of the ponderhit: {at_once} ({100 * at_once / max(hits, 1):.1f} %)")
    print(f"answered without a search line after the hit: {quiet} ({100 * quiet / max(hits, 1):.1f} %)")
    if hits:
        print(f"mean time from ponderhit to bestmove: {sum(ms for ms, _ in answers) / hits:.1f} ms, "
              f"longest {max(ms for ms, _ in answers):.1f} ms")


if __name__ == '__main__':
    main(sys.argv[1])
