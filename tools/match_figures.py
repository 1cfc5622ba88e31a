#!/usr/bin/env python3
"""Figures for one engine from match runner transcripts (match.mjs --log FILE).

For the engine that played as engine ENGINE (1 or 2) of each transcript, per file and overall:
- the median time of its moves, from the runner's "go" (or "ponderhit") to its bestmove;
- its clock at its 40th move, the clock the runner sent with that move's go, the median over
  the games that lasted that long;
- the lowest clock it reached: its clock at each "go" less the time until its bestmove;
- every line it wrote that carries an error or consistency code ("Err", "Erreur", "S_471",
  "J2_857", ...), except the missing-book notice of a fresh working directory;
- the number of moves and games seen.

    python3 tools/match_figures.py [--engine 1] io1.log [io2.log ...]
"""
import argparse
import collections
import re
import statistics

CLOCK_MOVE = 40   # the move whose clock is reported
ERROR_TEXT = re.compile(r'\bErr|\b[A-Z][A-Za-z0-9]?_\d{3}\b')
# A working directory without quillon.txt says so at start-up; that is not a fault.
EXPECTED = ('P_456',)


def side_to_move(position_line):
    """'w' or 'b' after the moves of a UCI position command."""
    words = position_line.split()
    side = 'w'
    if len(words) > 2 and words[1] == 'fen':
        side = words[3]
    moves = words[words.index('moves') + 1:] if 'moves' in words else []
    if len(moves) % 2:
        side = 'b' if side == 'w' else 'w'
    return side


def scan(path, engine, figures):
    suffix = f'.e{engine}'
    state = {}  # game label -> [side, clock ms at go, time of go, moves answered]
    for raw in open(path, encoding='latin-1'):
        parts = raw.rstrip('\n').split(' ', 3)
        if len(parts) < 3 or not parts[1].endswith(suffix):
            continue
        seconds, label, direction = float(parts[0]), parts[1], parts[2]
        text = parts[3] if len(parts) > 3 else ''
        game = state.setdefault(label, [None, None, None, 0])
        if direction == '>':
            if text.startswith('position'):
                game[0] = side_to_move(text)
                figures['games'].add((path, label))
            elif text.startswith('go') and 'ponder' not in text.split():
                words = text.split()
                key = 'wtime' if game[0] == 'w' else 'btime'
                game[1] = int(words[words.index(key) + 1]) if key in words else None
                game[2] = seconds
            elif text == 'ponderhit':
                # The clock runs from the hit; the runner sends the clock with the ponder go.
                game[2] = seconds
            elif text.startswith('go ponder'):
                words = text.split()
                key = 'wtime' if game[0] == 'b' else 'btime'  # pondering on the opponent's move
                game[1] = int(words[words.index(key) + 1]) if key in words else None
            continue
        if ERROR_TEXT.search(text) and not any(code in text for code in EXPECTED):
            figures['errors'][text] += 1
        if text.startswith('bestmove') and game[2] is not None:
            figures['moves'] += 1
            figures['times'].append((seconds - game[2]) * 1000)
            game[3] += 1
            if game[3] == CLOCK_MOVE and game[1] is not None:
                figures['clocks40'].append(game[1])
            if game[1] is not None:
                left = game[1] - (seconds - game[2]) * 1000
                if figures['lowest'] is None or left < figures['lowest'][0]:
                    figures['lowest'] = (left, path, label, seconds)
            game[2] = None


def new_figures():
    return {'games': set(), 'moves': 0, 'lowest': None, 'errors': collections.Counter(), 'times': [],
            'clocks40': []}


def merge(total, part):
    total['games'] |= part['games']
    total['moves'] += part['moves']
    total['errors'].update(part['errors'])
    total['times'] += part['times']
    total['clocks40'] += part['clocks40']
    if part['lowest'] and (total['lowest'] is None or part['lowest'][0] < total['lowest'][0]):
        total['lowest'] = part['lowest']


def report(name, figures, errors):
    print(f'{name}: games {len(figures["games"])}  moves {figures["moves"]}')
    if figures['times']:
        print(f'  median move time {statistics.median(figures["times"]):.0f} ms')
    if figures['clocks40']:
        print(f'  clock at move {CLOCK_MOVE} {statistics.median(figures["clocks40"]):.0f} ms'
              f' (median of {len(figures["clocks40"])} games)')
    if figures['lowest']:
        left, path, label, seconds = figures['lowest']
        print(f'  lowest clock {left:.0f} ms  ({path}, {label}, at {seconds:.3f} s)')
    if errors:
        print(f'  error lines {sum(figures["errors"].values())}')
        for text, count in figures['errors'].most_common():
            print(f'  {count:6d}  {text}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--engine', type=int, default=1, choices=(1, 2))
    parser.add_argument('logs', nargs='+')
    args = parser.parse_args()
    total = new_figures()
    for path in args.logs:
        figures = new_figures()
        scan(path, args.engine, figures)
        if len(args.logs) > 1:
            report(path, figures, errors=False)
        merge(total, figures)
    report('all' if len(args.logs) > 1 else args.logs[0], total, errors=True)


if __name__ == '__main__':
    main()
