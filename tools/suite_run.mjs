#!/usr/bin/env node
// Runs test positions (EPD with "bm") through a UCI engine at a fixed "go movetime" and tells
// how many best moves it found and how long it took to answer, position by position.
//
//   node tools/suite_run.mjs --engine PATH --chess /tmp/match/node_modules/chess.js \
//        [--movetime 1000] SUITE.epd...
//
// The engine runs in a scratch folder of its own; chess.js (from the match runner's
// node_modules, or any install) converts the SAN best moves to coordinates.
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  if (at < 0) return fallback;
  const [value] = args.splice(at, 2).slice(1);
  return value;
};
const engine = resolve(option('--engine', 'build/release/quillon'));
const chessPath = option('--chess', '/tmp/match/node_modules/chess.js');
const movetime = Number(option('--movetime', '1000'));
const suites = args;
if (suites.length === 0) {
  console.error('usage: suite_run.mjs --engine PATH [--chess DIR] [--movetime MS] SUITE.epd...');
  process.exit(2);
}
const chessEntry = JSON.parse(readFileSync(join(chessPath, 'package.json'), 'utf8'));
const chessMain = chessEntry.exports?.['.']?.import ?? chessEntry.module ?? chessEntry.main;
const { Chess } = await import(pathToFileURL(join(chessPath, chessMain)).href);

// One position of an EPD line: its FEN (with counters added where missing) and its best moves.
function parseEpd(line) {
  const fields = line.trim().split(/\s+/);
  const fen = fields.slice(0, 4).join(' ');
  const rest = line.trim().split(/\s+/).slice(4).join(' ');
  const bm = /(?:^|[;\s])bm\s+([^;]+)/.exec(rest);
  const id = /id\s+"([^"]*)"/.exec(rest);
  const counters = /^(\d+) (\d+)/.exec(rest);
  const moves = bm ? bm[1].trim().split(/\s+/).filter((san) => !/^[+#]$/.test(san)) : [];
  return { fen: `${fen} ${counters ? `${counters[1]} ${counters[2]}` : '0 1'}`, bm: moves, id: id?.[1] };
}

// chess.js refuses an en passant square no pawn can take on; the move's text does not need it.
function coordinates(fen, san) {
  const fields = fen.split(' ');
  fields[3] = '-';
  try {
    const chess = new Chess(fields.join(' '));
    const move = chess.move(san.replace(/[+#!?]+$/, ''), { strict: false });
    return move.from + move.to + (move.promotion ?? '');
  } catch {
    return null;
  }
}

const proc = spawn(engine, [], { cwd: mkdtempSync(join(tmpdir(), 'suite-')) });
let pending = '';
let waiter = null;
proc.stdout.on('data', (chunk) => {
  pending += chunk.toString('latin1');
  let nl;
  while ((nl = pending.indexOf('\n')) >= 0) {
    const line = pending.slice(0, nl).replace(/\r$/, '');
    pending = pending.slice(nl + 1);
    if (waiter && waiter.test(line)) {
      const w = waiter;
      waiter = null;
      w.resolve(line);
    }
  }
});
const send = (text) => proc.stdin.write(`${text}\n`);
const waitFor = (pattern) => new Promise((res) => { waiter = { test: (l) => pattern.test(l), resolve: res }; });

send('uci');
await waitFor(/^uciok/);
send('setoption name Ownbook value false');
send('isready');
await waitFor(/^readyok/);

let found = 0;
let total = 0;
let totalMs = 0;
for (const suite of suites) {
  let suiteFound = 0;
  let suiteCount = 0;
  // Some published suites carry stray control bytes (a NUL before the line break).
  for (const line of readFileSync(suite, 'utf8').replace(/[\0\r]/g, '').split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const { fen, bm, id } = parseEpd(line);
    if (bm.length === 0) continue;
    const wanted = bm.map((san) => coordinates(fen, san));
    if (wanted.includes(null)) {
      console.log(`${id ?? suiteCount + 1}\tskipped: best move ${bm.join(' ')} is not a move there`);
      continue;
    }
    send(`position fen ${fen}`);
    send('isready');
    await waitFor(/^readyok/);
    const start = performance.now();
    send(`go movetime ${movetime}`);
    const answer = await waitFor(/^bestmove /);
    const ms = performance.now() - start;
    const move = answer.split(/\s+/)[1];
    const hit = wanted.includes(move);
    suiteFound += hit;
    suiteCount += 1;
    totalMs += ms;
    console.log(`${id ?? suiteCount}\t${hit ? 'found' : 'missed'}\t${move}\t(${bm.join(' ')})\t${ms.toFixed(0)} ms`);
  }
  console.log(`${suite}: ${suiteFound} of ${suiteCount}`);
  found += suiteFound;
  total += suiteCount;
}
console.log(`all: ${found} of ${total} found, mean time to bestmove ${(totalMs / total).toFixed(0)} ms at movetime ${movetime}`);
send('quit');
