#!/usr/bin/env node
// Plays whole games from the start position with the book on and checks, after every game, the
// files the engine keeps in its working directory: the book "quillon.txt" and the game file
// "Chess.pgn". Some games are ended by SIGKILL at a chosen moment (during the search, right
// after a move, during the book's learning, right after "quit"); the files must then be the old
// or the new whole file.
//
// Every directory is the one working directory of one engine instance for all its games, so
// that the learning carries from game to game; directories run in parallel, one game at a time
// each. Some directories hold quillon.txt as a symbolic link to a book elsewhere.
//
//   node tools/book_games.mjs --match /tmp/match --work /tmp/book-games [options]
//
// Options (defaults in brackets):
//   --engine PATH       the engine [build/release/quillon]
//   --book PATH         the shipped book [data/quillon.txt]
//   --match DIR         the match runner's folder, holding match.mjs [/tmp/match]
//   --chessjs DIR       a folder from which require('chess.js') resolves [the --match folder]
//   --work DIR          a new or empty folder for the directories and every game's records
//   --games N           games played to their end [100]
//   --kills N           engines killed with SIGKILL [60]
//   --dirs K            working directories, one game at a time each [4]
//   --links L           of them, those whose quillon.txt is a symbolic link [2]
//   --tc BASE+INC       the clock [3+0.03]
//   --opponent ENGINE   "command|protocol[|Name=Value...]"; repeatable [the installed engines]
//   --modes LIST        the kill moments, taken in turn [all]: search (during the search),
//                       write (right after a move, as the game file is written), learn (right
//                       after the learning's announcement, as the book is rewritten), quit
//                       (right after the runner's quit), random (any moment of the game);
//                       quit-move and quit-learn: in a game of this script's own in which the
//                       other side gives its pieces away, quit right after a move of the engine
//                       or after the learning's announcement, and the kill right after it
//   --ponder            both engines ponder (the runner's --ponder)
//   --seed S            seed of the choices (colours, opponents, kill moments) [the time]
//
// It prints a line per game and the figures, writes WORK/report.json, and exits 1 when a check
// failed. A game's records (runner PGN, JSON, transcript) stay in WORK/jobs/.
import { spawn, spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const BOOK_NAME = 'quillon.txt';
const GAME_NAME = 'Chess.pgn';
const LOG_NAME = 'Error_log.txt';
const TEMP_SUFFIX = '.tmp';
const CHECK_TIMEOUT_MS = 15000;
const RUNNER_CAP_MS = 15 * 60 * 1000;  // a game that has not ended by then is interrupted

const KILL_MODES = ['search', 'write', 'learn', 'quit', 'random', 'quit-move', 'quit-learn'];
const DEFAULT_OPPONENTS = [
  '/usr/games/fairymax|xboard',
  '/usr/games/phalanx|xboard',
  '/usr/games/sjeng|xboard',
  '/usr/games/hoichess -x|xboard',
  '/usr/games/gnuchess --uci|uci',
  '/usr/games/toga2|uci',
  '/usr/games/glaurung|uci',
  '/usr/games/stockfish|uci|Skill Level=5',
];

// ------------------------------------------------------------------------- options

function parseArgs(argv) {
  const o = {
    engine: path.join(ROOT, 'build/release/quillon'), book: path.join(ROOT, 'data/quillon.txt'),
    match: '/tmp/match', chessjs: null, work: null, games: 100, kills: 60, dirs: 4, links: 2,
    tc: '3+0.03', opponent: [], seed: Date.now() % 1000000007, modes: KILL_MODES.join(','), ponder: false,
  };
  for (let i = 0; i < argv.length; i++) {
    const m = /^--([a-z]+)$/.exec(argv[i]);
    if (m && m[1] === 'ponder') {
      o.ponder = true;
      continue;
    }
    if (!m || !(m[1] in o) || i + 1 >= argv.length) throw new Error(`bad argument "${argv[i]}" (see the head of ${path.basename(process.argv[1])})`);
    const value = argv[++i];
    if (m[1] === 'opponent') o.opponent.push(value);
    else if (typeof o[m[1]] === 'number') o[m[1]] = Number(value);
    else o[m[1]] = value;
  }
  if (!o.work) throw new Error('--work DIR is required');
  for (const k of ['games', 'kills', 'dirs', 'links', 'seed']) {
    if (!Number.isInteger(o[k]) || o[k] < 0) throw new Error(`--${k} must be a whole number`);
  }
  for (const m of o.modes.split(',')) if (!KILL_MODES.includes(m)) throw new Error(`--modes: unknown kill mode "${m}"`);
  if (o.dirs < 1 || o.links > o.dirs) throw new Error('--dirs must be at least 1 and at least --links');
  if (!o.opponent.length) o.opponent = DEFAULT_OPPONENTS.filter((s) => fs.existsSync(s.split('|')[0].split(' ')[0]));
  o.opponents = o.opponent.map((s) => {
    const [cmd, proto, ...options] = s.split('|');
    if (proto !== 'uci' && proto !== 'xboard') throw new Error(`opponent "${s}": protocol must be uci or xboard`);
    return { cmd, proto, options, name: path.basename(cmd.split(' ')[0]) };
  });
  for (const k of ['engine', 'book', 'match', 'work']) o[k] = path.resolve(o[k]);
  o.chessjs = path.resolve(o.chessjs || o.match);
  return o;
}

// Small seeded generator (mulberry32), so that a run's choices can be repeated.
function makeRandom(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return { next, int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)) };
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Waits without yielding, for delays finer than a timer's; the other directories' games wait
// too, so only short ones.
const SPIN_LIMIT_US = 2000;
function spinMicroseconds(us) {
  const end = process.hrtime.bigint() + BigInt(us) * 1000n;
  while (process.hrtime.bigint() < end) { /* spin */ }
}
const readLatin1 = (file) => fs.readFileSync(file, 'latin1');

// ------------------------------------------------------------------------- the book

// The book as games of weighted moves: for each weight its game, the ply of its move in the
// game, the move's text and the weight. Header lines are kept whole to compare.
function parseBook(text) {
  const lines = text.split('\n');
  const weights = [];
  const games = [];
  let game = null;
  for (let n = 0; n < lines.length; n++) {
    const line = lines[n];
    if (line.startsWith('[')) {
      game = { header: line, moves: [] };
      games.push(game);
      continue;
    }
    const tokens = line.replace(/\r$/, '').split(' ').filter(Boolean);
    for (let t = 0; t < tokens.length; t++) {
      const w = /^\((\d\d)\)$/.exec(tokens[t]);
      if (!w) {
        if (game) game.moves.push(tokens[t]);
        continue;
      }
      if (game) weights.push({ game: games.length - 1, ply: game.moves.length, move: game.moves.at(-1), weight: Number(w[1]) });
    }
  }
  return { lines, games, weights };
}

// How `now` differs from `was`: null when only weights differ (the whole file otherwise the
// same, byte for byte), else what differs first. `changes` lists the weights that moved.
function compareBooks(was, now) {
  if (was.length !== now.length) return { fault: `length ${now.length}, was ${was.length}` };
  const a = was.split('\n');
  const b = now.split('\n');
  if (a.length !== b.length) return { fault: `${b.length} lines, was ${a.length}` };
  const masked = (line) => line.replace(/\((\d\d)\)/g, '(##)');
  for (let n = 0; n < a.length; n++) {
    if (a[n] === b[n]) continue;
    if (a[n].startsWith('[') || masked(a[n]) !== masked(b[n])) {
      return { fault: `line ${n + 1} differs beyond its weights: ${JSON.stringify(b[n].slice(0, 80))} for ${JSON.stringify(a[n].slice(0, 80))}` };
    }
  }
  return { fault: null };
}

function changedWeights(was, now) {
  const a = parseBook(was).weights;
  const b = parseBook(now);
  const changes = [];
  for (let i = 0; i < a.length; i++) {
    if (a[i].weight !== b.weights[i].weight) changes.push({ ...b.weights[i], from: a[i].weight, to: b.weights[i].weight });
  }
  return { changes, games: b.games };
}

// The engine's tolerant comparison of two move texts (blanks, x, X and + dropped, castling in
// lower case, a two-character pawn text matching the capture it names, a disambiguated piece
// move matching the plain one).
function normalizeMoveText(text) {
  let out = '';
  for (const c of text.slice(0, 7)) {
    if (c === ' ' || c === '+' || c === 'x' || c === 'X') continue;
    out += c === 'O' ? 'o' : 'knqr'.includes(c) ? c.toUpperCase() : c;
  }
  return out;
}

function sameMoveText(a, b) {
  let x = normalizeMoveText(a);
  let y = normalizeMoveText(b);
  const la = x.length;
  const lb = y.length;
  if (la === 2) y = y.slice(0, 2);
  if (lb === 2) x = x.slice(0, 2);
  if (la === 3 && lb === 4 && /[a-h]/.test(y[2])) y = y[0] + y.slice(2);
  if (la === 4 && lb === 3 && /[a-h]/.test(x[2])) x = x[0] + x.slice(2);
  return x === y;
}

// The learning moves the weights after the book moves of every book game the game followed,
// the better side's toward 99 and the other's toward 0: each moved weight must stand after a
// move of a book game whose moves up to it are the game's, and all must move one way for white
// and the other for black. Returns the faults found.
function learningFaults(changes, games, sans) {
  const faults = [];
  const played = sans.map((s) => s.replace(/[+#]/g, ''));
  const signs = new Set();
  learningFaults.sign = 0;
  for (const c of changes) {
    const moves = games[c.game].moves.slice(0, c.ply).map((m) => m.replace(/@/g, ''));
    const followed = moves.every((m, i) => i < played.length && sameMoveText(m, played[i]));
    if (!followed) faults.push(`weight of ${c.move} (ply ${c.ply}) in ${games[c.game].header.trim()} moved, but that game is not the one played`);
    const up = c.to > c.from ? 1 : -1;
    signs.add(c.ply % 2 === 1 ? up : -up);
  }
  if (signs.size > 1) faults.push('weights moved both ways for the same side');
  if (signs.size === 1) learningFaults.sign = [...signs][0];
  return faults;
}

// ------------------------------------------------------------------------- the game file

// The standard texts of the moves of a game given in UCI form.
function sansOf(Chess, moves) {
  const chess = new Chess();
  return moves.map((m) => chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] }).san);
}

// The move a text of the game file names in the position of `chess`: castling "o-o"/"o-o-o",
// a piece move with an optional disambiguation, a pawn move, a pawn capture in full (exd5) or,
// for a pawn taking a pawn, by its two files (ed). The text must name exactly one legal move.
function gameFileMove(chess, text) {
  const legal = chess.moves({ verbose: true });
  const promo = (p) => (p ? p.toLowerCase() : undefined);
  let m;
  let found = null;
  if (text === 'o-o') found = legal.filter((x) => x.flags.includes('k'));
  else if (text === 'o-o-o') found = legal.filter((x) => x.flags.includes('q'));
  else if ((m = /^([NBRQK])([a-h])?([1-8])?(x)?([a-h][1-8])$/.exec(text))) {
    found = legal.filter((x) => x.piece === m[1].toLowerCase() && x.to === m[5] && (!m[2] || x.from[0] === m[2]) &&
      (!m[3] || x.from[1] === m[3]) && Boolean(m[4]) === Boolean(x.captured));
  } else if ((m = /^([a-h])([a-h])$/.exec(text))) {
    found = legal.filter((x) => x.piece === 'p' && x.captured === 'p' && x.from[0] === m[1] && x.to[0] === m[2]);
  } else if ((m = /^([a-h])x([a-h][1-8])(?:=([NBRQ]))?$/.exec(text))) {
    found = legal.filter((x) => x.piece === 'p' && x.captured && x.from[0] === m[1] && x.to === m[2] && x.promotion === promo(m[3]));
  } else if ((m = /^([a-h][1-8])(?:=([NBRQ]))?$/.exec(text))) {
    found = legal.filter((x) => x.piece === 'p' && !x.captured && x.to === m[1] && x.promotion === promo(m[2]));
  }
  if (!found) return { fault: `"${text}" is no move text` };
  if (found.length !== 1) return { fault: `"${text}" names ${found.length} legal moves in ${chess.fen()}` };
  return { move: found[0] };
}

const TAGS = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result', 'ECO'];

// Reads a game file byte for byte as the engine writes it from the start position and replays
// it: the tags, then a blank line and six moves a line, a blank after every move, a result mark
// after the last move when it mated or stalemated. Returns the moves (UCI) and the mark, or
// the fault. An empty file is the one the engine creates at start-up.
function readGameFile(Chess, text) {
  if (text === '') return { empty: true, moves: [], mark: null };
  let pos = 0;
  const expect = (s) => {
    if (!text.startsWith(s, pos)) throw new Error(`expected ${JSON.stringify(s)} at byte ${pos}, found ${JSON.stringify(text.slice(pos, pos + 20))}`);
    pos += s.length;
  };
  try {
    for (const tag of TAGS) expect(`[${tag} ""]\n`);
    const count = /^\[PlyCount "(\d+)"\]\n/.exec(text.slice(pos));
    if (!count) throw new Error(`no PlyCount tag at byte ${pos}`);
    pos += count[0].length;
    const plies = Number(count[1]);
    const chess = new Chess();
    const moves = [];
    let mark = null;
    for (let ply = 1; ply <= plies; ply++) {
      if (mark) throw new Error(`a move follows the result mark ${mark}`);
      if (ply % 12 === 1) expect('\n');
      if (ply % 2 === 1) expect(`${(ply + 1) / 2}.`);
      const end = text.indexOf(' ', pos);
      if (end < 0) throw new Error(`ply ${ply} is not ended by a blank`);
      let word = text.slice(pos, end);
      pos = end + 1;
      if (word.endsWith('#')) {
        word = word.slice(0, -1);
        mark = text.startsWith('1-0 ', pos) ? '1-0' : text.startsWith('0-1 ', pos) ? '0-1' : null;
        if (!mark) throw new Error(`"#" at ply ${ply} without 1-0 or 0-1`);
        pos += 4;
      } else if (text.startsWith('1/2-1/2 ', pos)) {
        mark = '1/2-1/2';
        pos += 8;
      }
      const found = gameFileMove(chess, word);
      if (found.fault) throw new Error(`ply ${ply}: ${found.fault}`);
      chess.move(found.move);
      moves.push(found.move.from + found.move.to + (found.move.promotion || ''));
    }
    if (pos !== text.length) throw new Error(`${text.length - pos} bytes after the last move`);
    if (mark === '1/2-1/2' && !chess.isStalemate()) throw new Error('stalemate mark without stalemate');
    if ((mark === '1-0' || mark === '0-1') && !(chess.isCheckmate() && (chess.turn() === 'b') === (mark === '1-0'))) {
      throw new Error(`mark ${mark} without that mate`);
    }
    return { empty: false, moves, mark, chess };
  } catch (e) {
    return { fault: e.message };
  }
}

// ------------------------------------------------------------------------- processes

// The process running `exe` with `dir` as its working directory, found through /proc.
function findEngine(dir, exe) {
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/cwd`) === dir && fs.readlinkSync(`/proc/${entry}/exe`) === exe) return Number(entry);
    } catch { /* gone, or not ours to read */ }
  }
  return null;
}

function killEngine(pid, dir, exe) {
  try {
    if (fs.readlinkSync(`/proc/${pid}/cwd`) !== dir || fs.readlinkSync(`/proc/${pid}/exe`) !== exe) return false;
    process.kill(pid, 'SIGKILL');
    return true;
  } catch {
    return false;
  }
}

// Reads the lines a file gains while `running` holds, calling onLine for each.
function tailFile(file, onLine) {
  let offset = 0;
  let rest = '';
  let stopped = false;
  const poll = () => {
    if (stopped) return;
    try {
      const fd = fs.openSync(file, 'r');
      const size = fs.fstatSync(fd).size;
      if (size > offset) {
        const buffer = Buffer.alloc(size - offset);
        fs.readSync(fd, buffer, 0, buffer.length, offset);
        offset = size;
        const lines = (rest + buffer.toString('utf8')).split('\n');
        rest = lines.pop();
        for (const line of lines) onLine(line);
      }
      fs.closeSync(fd);
    } catch { /* not there yet */ }
    setTimeout(poll, 1);
  };
  poll();
  return () => { stopped = true; };
}

// The engine run by this script in `dir`, spoken to as a GUI would; its output is read as
// Windows-1252 bytes and kept, line by line, in `lines`.
class Session {
  constructor(exe, dir) {
    this.child = spawn(exe, [], { cwd: dir, stdio: ['pipe', 'pipe', 'ignore'] });
    this.lines = [];
    this.waiters = [];
    let rest = '';
    this.child.stdout.on('data', (d) => {
      const parts = (rest + d.toString('latin1')).split('\n');
      rest = parts.pop();
      for (const line of parts) {
        this.lines.push(line);
        for (const w of this.waiters.slice()) w(line);
      }
    });
    this.child.stdin.on('error', () => {});
    this.exited = new Promise((r) => this.child.on('exit', () => { r(); for (const w of this.waiters.slice()) w(null); }));
  }

  send(text) { this.child.stdin.write(text + '\n'); }

  // The first line from now on that pred accepts, or null at the timeout or the process's end.
  next(pred, ms = CHECK_TIMEOUT_MS) {
    if (this.child.exitCode !== null || this.child.signalCode !== null) return Promise.resolve(null);
    return new Promise((resolve) => {
      const done = (line) => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        clearTimeout(timer);
        resolve(line);
      };
      const waiter = (line) => { if (line === null || pred(line)) done(line); };
      const timer = setTimeout(() => done(null), ms);
      this.waiters.push(waiter);
    });
  }

  // Sends quit and waits for the end; a process that stays is killed and reported.
  async quit() {
    this.send('quit');
    const status = await Promise.race([this.exited, sleep(CHECK_TIMEOUT_MS).then(() => 'timeout')]);
    if (status !== 'timeout') return true;
    this.child.kill('SIGKILL');
    return false;
  }

  errorLines() { return this.lines.filter((l) => /^info string|Err/.test(l)); }
}

// Starts the engine in `dir` and asks it for a book reply to a first move: the book must load
// without any message and the probe must find a move.
async function checkStart(o, Chess, dir, firstMove) {
  const engine = new Session(o.engine, dir);
  const faults = [];
  engine.send('uci');
  engine.send('isready');
  if (!(await engine.next((l) => l === 'readyok'))) faults.push('no readyok');
  engine.send(`position startpos moves ${firstMove}`);
  engine.send('go wtime 10000 btime 10000');
  const best = await engine.next((l) => l.startsWith('bestmove'));
  if (!best) faults.push('no bestmove');
  if (!(await engine.quit())) faults.push('no exit after quit');
  for (const l of engine.lines) {
    if (/^info string|Err|Pas de biblioth|Sortie de la biblioth/.test(l)) faults.push(`says ${JSON.stringify(l)}`);
  }
  if (!engine.lines.includes('info Move found')) faults.push('the book probe found no move');
  if (best) {
    const chess = new Chess();
    chess.move({ from: firstMove.slice(0, 2), to: firstMove.slice(2, 4) });
    const uci = best.split(' ')[1] || '';
    try {
      chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    } catch {
      faults.push(`illegal book reply ${uci}`);
    }
  }
  return faults;
}

// ------------------------------------------------------------------------- one game

// When a kill job kills. Through the runner, the trigger is a line of its transcript: the
// n-th go (then during the search), the n-th bestmove (then while the game file is written),
// the learning's announcement (while the book is rewritten), the runner's quit, or a random
// moment. In a session of this script, quit goes out right after the n-th move of the engine
// or right after the learning's announcement, and the kill `delayUs` microseconds after it.
function killPlan(random, mode) {
  switch (mode) {
    case 'search': return { mode, nth: random.int(1, 30), delay: random.int(0, 40) };
    case 'write': return { mode, nth: random.int(1, 30), delay: random.int(0, 2) };
    case 'learn': return { mode, nth: 1, delay: random.int(0, 8) };
    case 'quit': return { mode, nth: 1, delay: random.int(0, 2) };
    case 'quit-move': return { mode, nth: random.int(1, 25), delayUs: random.int(0, 2000) };
    case 'quit-learn': return { mode, nth: 1, delayUs: random.int(0, 8000) };
    default: return { mode: 'random', delayMs: random.int(100, 12000) };
  }
}

const SESSION_MODES = new Set(['quit-move', 'quit-learn']);

// The trigger of a kill plan among our engine's transcript lines (label, direction, text).
function triggers(plan, dirn, text) {
  if (text === 'quit' && dirn === '>') return 'quit';
  if (plan.mode === 'search') return dirn === '>' && text.startsWith('go ') ? 'hit' : null;
  if (plan.mode === 'write') return dirn === '<' && text.startsWith('bestmove') ? 'hit' : null;
  if (plan.mode === 'learn') return dirn === '<' && isLearningStart(text) ? 'hit' : null;
  return null;
}

const isLearningStart = (text) => text.startsWith('info Mise ') && !text.includes('termin');

// What the engine said about its learning and its errors, line by line.
function noteLine(seen, text) {
  if (/^info string|Err/.test(text)) seen.errorLines.push(text);
  if (text.startsWith('info Mise ')) {
    if (text.includes('termin')) seen.learnDone = true;
    else seen.learnStarted = true;
  }
  if (text.startsWith('info Echec')) seen.learnFailed = true;
}

const newSeen = () => ({ learnStarted: false, learnDone: false, learnFailed: false, errorLines: [], count: 0 });

// One game through the match runner, with the engine in its directory; a kill job kills it at
// the moment its plan names. Returns the game as the runner saw it, what the engine said, and
// the kill.
async function playThroughRunner(o, job, dirInfo, jobDir) {
  const us = job.white ? 1 : 2;
  const them = 3 - us;
  const opp = job.opponent;
  const args = [path.join(o.match, 'match.mjs'), `--engine${us}`, o.engine, `--cwd${us}`, dirInfo.dir, `--name${us}`, 'Quillon',
    `--engine${them}`, opp.cmd, `--proto${them}`, opp.proto, '--games', '1', '--tc', o.tc,
    '--pgn', path.join(jobDir, 'game.pgn'), '--json', path.join(jobDir, 'game.json'), '--log', path.join(jobDir, 'io.log')];
  for (const opt of opp.options) args.push(`--option${them}`, opt);
  if (o.ponder) args.push('--ponder');

  const label = `g1.e${us}`;
  const kill = { planned: job.plan ?? null, done: false, at: null, pid: null, fallback: false };
  const seen = newSeen();
  let pid = null;
  const doKill = (why) => {
    if (kill.done) return;
    kill.done = true;
    pid = pid || findEngine(dirInfo.dir, o.engine);
    kill.pid = pid;
    kill.at = why;
    kill.learnDoneBefore = seen.learnDone;
    kill.landed = pid != null && killEngine(pid, dirInfo.dir, o.engine);
  };
  const stopTail = tailFile(path.join(jobDir, 'io.log'), (line) => {
    const m = /^[\d.]+ (\S+) ([<>!]) ?(.*)$/.exec(line);
    if (!m || m[1] !== label) return;
    const [, , dirn, text] = m;
    if (pid == null) pid = findEngine(dirInfo.dir, o.engine);
    if (dirn === '<') noteLine(seen, text);
    const plan = kill.planned;
    if (!plan || kill.done || plan.mode === 'random') return;
    const t = triggers(plan, dirn, text);
    if (t === 'hit' && ++seen.count >= plan.nth) setTimeout(() => doKill(plan.mode), plan.delay);
    else if (t === 'quit') {
      kill.fallback = plan.mode !== 'quit';
      setTimeout(() => doKill('quit'), plan.delay ?? 0);
    }
  });
  if (kill.planned?.mode === 'random') setTimeout(() => doKill('random'), kill.planned.delayMs);

  const runnerOut = fs.openSync(path.join(jobDir, 'runner.txt'), 'w');
  const runner = spawn('node', args, { cwd: o.match, stdio: ['ignore', runnerOut, runnerOut] });
  const timer = setTimeout(() => runner.kill('SIGINT'), RUNNER_CAP_MS);
  await new Promise((r) => runner.on('exit', r));
  clearTimeout(timer);
  fs.closeSync(runnerOut);
  kill.done = true;  // a kill not yet made is not made now
  await sleep(5);
  stopTail();
  const game = JSON.parse(fs.readFileSync(path.join(jobDir, 'game.json'), 'utf8')).games[0];
  const ours = game.fault && game.fault.engine === us;
  return { game, seen, kill: kill.planned ? kill : null, fault: ours ? `${game.reason}: ${game.reasonText}` : null };
}

// The move that gives the most away: after it the engine can take the most valuable piece.
function giveawayMove(chess, random) {
  const VALUE = { p: 1, n: 3, b: 3, r: 5, q: 9 };
  let best = [];
  let bestValue = -1;
  for (const m of chess.moves({ verbose: true })) {
    chess.move(m);
    const value = chess.isCheckmate() ? -2 : Math.max(0, ...chess.moves({ verbose: true }).map((r) => VALUE[r.captured] || 0));
    chess.undo();
    if (value > bestValue) [best, bestValue] = [[m], value];
    else if (value === bestValue) best.push(m);
  }
  return best[random.int(0, best.length - 1)];
}

// A game of this script's own against the engine in its directory: the other side gives its
// pieces away, so that the engine soon leaves the book clearly better and learns. Quit goes
// out as the plan says and the engine is killed right after it.
async function playSession(o, Chess, job, dirInfo, jobDir) {
  const random = makeRandom(job.seed);
  const plan = job.plan;
  const engine = new Session(o.engine, dirInfo.dir);
  const seen = newSeen();
  const kill = { planned: plan, done: true, at: null, fallback: false };
  const chess = new Chess();
  const moves = [];
  const engineColour = job.white ? 'w' : 'b';
  let fault = null;
  engine.send('uci');
  engine.send('isready');
  if (!(await engine.next((l) => l === 'readyok'))) fault = 'no readyok';
  let enginesMoves = 0;
  let trigger = null;
  let searching = null;  // where the output of a search that quit interrupted starts
  while (!fault && !trigger && !chess.isGameOver() && moves.length < 200) {
    if (chess.turn() !== engineColour) {
      const m = giveawayMove(chess, random);
      chess.move(m);
      moves.push(m.from + m.to + (m.promotion || ''));
      continue;
    }
    const from = engine.lines.length;
    engine.send(`position startpos${moves.length ? ' moves ' + moves.join(' ') : ''}`);
    engine.send('go wtime 3000 btime 3000 winc 30 binc 30');
    // The learning may come before the search, as the go arrives, or right after the move.
    const watchLearning = plan.mode === 'quit-learn';
    const first = await engine.next((l) => l.startsWith('bestmove') || (watchLearning && isLearningStart(l)));
    if (first && !first.startsWith('bestmove')) {
      trigger = 'quit-learn';
      searching = from;
      break;
    }
    const best = first;
    if (!best) { fault = 'no bestmove'; break; }
    const uci = best.split(' ')[1];
    try {
      chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    } catch {
      fault = `illegal move ${uci}`;
      break;
    }
    moves.push(uci);
    enginesMoves++;
    if (plan.mode === 'quit-move' && enginesMoves >= plan.nth) trigger = 'quit-move';
    // The learning follows the move at once: its announcement comes within a moment if at all.
    if (plan.mode === 'quit-learn' && (engine.lines.slice(from).some(isLearningStart) || (await engine.next(isLearningStart, 30)))) {
      trigger = 'quit-learn';
    }
  }
  // Quit, and the kill right after it; the end of the game stands in for a trigger not met.
  kill.at = trigger || 'quit';
  kill.fallback = !trigger;
  kill.learnDoneBefore = engine.lines.some((l) => l.startsWith('info Mise ') && l.includes('termin'));
  engine.send('quit');
  if (plan.delayUs < SPIN_LIMIT_US) spinMicroseconds(plan.delayUs);
  else await sleep(plan.delayUs / 1000);
  engine.child.kill('SIGKILL');
  await engine.exited;
  // A search under way when quit went out may have ended with a move, which the engine plays.
  const last = searching === null ? null : engine.lines.slice(searching).find((l) => l.startsWith('bestmove'));
  if (last) {
    const uci = last.split(' ')[1];
    chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
    moves.push(uci);
  }
  kill.signal = engine.child.signalCode;
  kill.landed = engine.child.signalCode === 'SIGKILL';
  for (const l of engine.lines) noteLine(seen, l);
  seen.errorLines = [...new Set(seen.errorLines)];
  fs.writeFileSync(path.join(jobDir, 'session.txt'), engine.lines.join('\n') + '\n', 'latin1');
  const over = chess.isCheckmate() ? 'checkmate' : chess.isStalemate() ? 'stalemate' : chess.isGameOver() ? 'draw' : 'stopped';
  const result = over === 'checkmate' ? (chess.turn() === 'w' ? '0-1' : '1-0') : over === 'stopped' ? '*' : '1/2-1/2';
  return { game: { moves, plies: moves.length, result, reason: over }, seen, kill, fault };
}

async function runGame(o, Chess, job, dirInfo) {
  const jobDir = path.join(o.work, 'jobs', `${String(job.n).padStart(3, '0')}-${dirInfo.name}-${job.kind}`);
  fs.mkdirSync(jobDir, { recursive: true });
  const bookBefore = readLatin1(dirInfo.bookPath);
  const session = job.plan && SESSION_MODES.has(job.plan.mode);
  const played = session ? await playSession(o, Chess, job, dirInfo, jobDir) : await playThroughRunner(o, job, dirInfo, jobDir);
  const { game, seen, kill } = played;
  const result = { n: job.n, dir: dirInfo.name, link: dirInfo.link, kind: job.kind, opponent: session ? 'giveaway' : job.opponent.name,
    white: job.white, plies: game.plies, result: game.result, reason: game.reason, kill, learnt: seen.learnDone, checks: {}, notes: [] };
  const check = (name, faults) => { result.checks[name] = faults.length ? faults : 'ok'; };
  const killed = Boolean(kill && kill.landed);

  // The game itself: played to its end without a fault of ours (a kill's is ours to expect).
  check('game', played.fault && !killed ? [played.fault] : []);
  check('messages', seen.errorLines.concat(newLogErrors(dirInfo)));

  // The book: the whole file, as shipped but for its weights, and as before the game but for
  // the weights the learning moved.
  const linkFaults = [];
  if (dirInfo.link) {
    const st = fs.lstatSync(path.join(dirInfo.dir, BOOK_NAME), { throwIfNoEntry: false });
    if (!st?.isSymbolicLink()) linkFaults.push('quillon.txt is no longer a symbolic link');
    else if (fs.readlinkSync(path.join(dirInfo.dir, BOOK_NAME)) !== dirInfo.linkText) linkFaults.push('the link points elsewhere');
  }
  const bookNow = readLatin1(dirInfo.bookPath);
  const shipped = compareBooks(dirInfo.shipped, bookNow).fault;
  const fromBefore = compareBooks(bookBefore, bookNow).fault;
  const bookFaults = [shipped && `against the shipped book: ${shipped}`, fromBefore && `against the book before the game: ${fromBefore}`].filter(Boolean);
  const { changes, games } = fromBefore ? { changes: [], games: [] } : changedWeights(bookBefore, bookNow);
  result.weightsMoved = changes.length;
  if (changes.length) {
    bookFaults.push(...learningFaults(changes, games, sansOf(Chess, game.moves)));
    result.learntFor = learningFaults.sign > 0 ? 'white' : learningFaults.sign < 0 ? 'black' : '?';
  }
  if (changes.length && !seen.learnStarted) bookFaults.push('weights moved without the learning being announced');
  if (!killed && seen.learnDone && !changes.length) result.notes.push('learning announced, no weight moved (all at their limits?)');
  if (!killed && seen.learnStarted && !seen.learnDone) bookFaults.push('learning started but did not end');
  if (seen.learnFailed) bookFaults.push('the learning said "Echec mise a jour"');
  if (dirInfo.link && seen.learnDone && !killed) {
    if (fs.statSync(dirInfo.bookPath).mtimeMs <= dirInfo.lastTargetTime) linkFaults.push('the link target was not rewritten by the learning');
  }
  dirInfo.lastTargetTime = fs.statSync(dirInfo.bookPath).mtimeMs;
  check('book', bookFaults);
  if (dirInfo.link) check('link', linkFaults);

  // The game file: the game as played, up to the engine's last move, with the result mark when
  // that move ended the game by mate or stalemate. After a kill, any earlier whole file.
  const gameText = readLatin1(path.join(dirInfo.dir, GAME_NAME));
  const read = readGameFile(Chess, gameText);
  const pgnFaults = [];
  if (read.fault) pgnFaults.push(read.fault);
  else {
    const ourLast = game.moves.length - (((game.moves.length % 2 === 1) === job.white) ? 0 : 1);
    const prefix = read.moves.every((mv, i) => mv === game.moves[i]);
    if (!prefix) pgnFaults.push(`moves differ from the game played from ply ${read.moves.findIndex((mv, i) => mv !== game.moves[i]) + 1}`);
    if (read.moves.length > game.moves.length) pgnFaults.push('more moves than played');
    if (!killed && read.moves.length !== Math.max(0, ourLast)) pgnFaults.push(`${read.moves.length} plies, the engine's last move was ply ${ourLast}`);
    const endedByUs = !killed && ourLast === game.moves.length && (game.reason === 'checkmate' || game.reason === 'stalemate');
    const wanted = endedByUs ? (game.reason === 'stalemate' ? '1/2-1/2' : game.result) : null;
    if (!killed && read.mark !== wanted) pgnFaults.push(`result mark ${read.mark}, the game ended ${game.result} by ${game.reason}`);
    result.pgnPlies = read.empty ? 'empty' : read.moves.length;
    result.pgnLatest = killed ? read.moves.length === Math.max(0, ourLast) : undefined;
  }
  check('game file', pgnFaults);

  // Temporary files left beside the files; the next start must not mind them.
  const temps = [path.join(dirInfo.dir, GAME_NAME + TEMP_SUFFIX), dirInfo.bookPath + TEMP_SUFFIX].filter((f) => fs.existsSync(f));
  result.tempsLeft = temps.map((f) => path.basename(f));
  if (!killed && temps.length) check('temporary files', [`left: ${result.tempsLeft.join(', ')}`]);

  // The next start in the same directory.
  check('start', await checkStart(o, Chess, dirInfo.dir, ['e2e4', 'd2d4', 'c2c4', 'g1f3'][job.n % 4]));
  newLogErrors(dirInfo);  // the check's own start is judged by its output

  const failed = Object.values(result.checks).some((v) => v !== 'ok');
  if (failed) {
    fs.copyFileSync(dirInfo.bookPath, path.join(jobDir, 'quillon.after.txt'));
    fs.writeFileSync(path.join(jobDir, 'quillon.before.txt'), bookBefore, 'latin1');
    fs.writeFileSync(path.join(jobDir, 'Chess.after.pgn'), gameText, 'latin1');
  }
  result.failed = failed;
  return result;
}

// The lines the engine's diagnostic log gained since the last look, other than its start lines.
function newLogErrors(dirInfo) {
  const file = path.join(dirInfo.dir, LOG_NAME);
  if (!fs.existsSync(file)) return [];
  const text = readLatin1(file);
  if (text.length < dirInfo.logOffset) dirInfo.logOffset = 0;  // emptied at its size limit
  const added = text.slice(dirInfo.logOffset);
  dirInfo.logOffset = text.length;
  return added.split('\n').filter((l) => l.trim() !== '' && l.trim() !== 'Nouvelle Partie').map((l) => `log: ${l}`);
}

// ------------------------------------------------------------------------- the run

function prepareWork(o) {
  if (fs.existsSync(o.work) && fs.readdirSync(o.work).length) throw new Error(`${o.work} is not empty`);
  fs.mkdirSync(path.join(o.work, 'books'), { recursive: true });
  const shipped = readLatin1(o.book);
  const dirs = [];
  for (let i = 0; i < o.dirs; i++) {
    const name = `d${i + 1}`;
    const dir = path.join(o.work, name);
    fs.mkdirSync(dir);
    const link = i >= o.dirs - o.links;
    let bookPath = path.join(dir, BOOK_NAME);
    let linkText = null;
    if (link) {
      bookPath = path.join(o.work, 'books', `${name}-book.txt`);
      fs.copyFileSync(o.book, bookPath);
      // One absolute link, one relative to the link's own folder, and so on.
      linkText = i % 2 === 0 ? bookPath : path.join('..', 'books', `${name}-book.txt`);
      fs.symlinkSync(linkText, path.join(dir, BOOK_NAME));
    } else {
      fs.copyFileSync(o.book, bookPath);
    }
    dirs.push({ name, dir, link, bookPath, linkText, shipped, logOffset: 0, lastTargetTime: fs.statSync(bookPath).mtimeMs });
  }
  return dirs;
}

function makeJobs(o, random) {
  const modes = o.modes.split(',');
  const jobs = [];
  for (let i = 0; i < o.games; i++) jobs.push({ kind: 'game' });
  for (let i = 0; i < o.kills; i++) jobs.push({ kind: 'kill', mode: modes[i % modes.length] });
  for (let i = jobs.length - 1; i > 0; i--) {
    const j = random.int(0, i);
    [jobs[i], jobs[j]] = [jobs[j], jobs[i]];
  }
  jobs.forEach((job, i) => {
    job.n = i + 1;
    job.white = random.next() < 0.5;
    job.opponent = o.opponents[i % o.opponents.length];
    job.seed = random.int(1, 1 << 30);
    if (job.kind === 'kill') job.plan = killPlan(random, job.mode);
  });
  return jobs;
}

function describe(r) {
  const bad = Object.entries(r.checks).filter(([, v]) => v !== 'ok');
  const kill = r.kill ? ` kill ${r.kill.planned.mode}${r.kill.fallback ? '->quit' : ''}:${r.kill.landed ? 'landed' : 'missed'}` : '';
  const learnt = r.weightsMoved ? ` learnt(${r.weightsMoved} weights)` : '';
  const temps = r.tempsLeft.length ? ` temp:${r.tempsLeft.join(',')}` : '';
  return `${String(r.n).padStart(3)} ${r.dir}${r.link ? '(link)' : ''} ${r.white ? 'W' : 'B'} vs ${r.opponent.padEnd(9)} ${r.result.padEnd(7)} ${String(r.reason).padEnd(16)} ${String(r.plies).padStart(3)} plies, pgn ${r.pgnPlies ?? '-'}${learnt}${kill}${temps} ${bad.length ? 'FAIL ' + JSON.stringify(Object.fromEntries(bad)) : 'ok'}`;
}

function figures(results) {
  const f = { jobs: results.length, games: 0, kills: 0, killsMissed: 0, killModes: {}, checks: {}, failedJobs: 0, learnt: 0, tempsAfterKill: 0,
    gameFileAfterKill: { empty: 0, partOfGame: 0, latest: 0, earlier: 0 }, bookAfterKill: { old: 0, new: 0, learntBeforeKill: 0 } };
  for (const r of results) {
    if (r.kind === 'game' || !r.kill?.landed) f.games++;
    if (r.kind === 'kill') {
      if (r.kill.landed) {
        f.kills++;
        const m = r.kill.planned.mode + (r.kill.fallback ? '->quit' : '');
        f.killModes[m] = (f.killModes[m] || 0) + 1;
        if (r.tempsLeft.length) f.tempsAfterKill++;
        if (r.pgnPlies === 'empty') f.gameFileAfterKill.empty++;
        else if (r.pgnPlies != null) f.gameFileAfterKill.partOfGame++;
        if (r.kill.learnDoneBefore) f.bookAfterKill.learntBeforeKill++;
        else if (r.weightsMoved) f.bookAfterKill.new++;
        else f.bookAfterKill.old++;
        if (r.pgnLatest === true) f.gameFileAfterKill.latest++;
        else if (r.pgnLatest === false) f.gameFileAfterKill.earlier++;
      } else f.killsMissed++;
    }
    if (r.weightsMoved) f.learnt++;
    if (r.failed) f.failedJobs++;
    for (const [k, v] of Object.entries(r.checks)) {
      f.checks[k] ??= { passed: 0, failed: 0 };
      f.checks[k][v === 'ok' ? 'passed' : 'failed']++;
    }
  }
  return f;
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  const { Chess } = createRequire(path.join(o.chessjs, 'noop.js'))('chess.js');
  if (!fs.existsSync(path.join(o.match, 'match.mjs'))) throw new Error(`no match.mjs in ${o.match}`);
  const random = makeRandom(o.seed);
  const dirs = prepareWork(o);
  fs.mkdirSync(path.join(o.work, 'bench'));
  const build = spawnSync(o.engine, ['bench'], { cwd: path.join(o.work, 'bench'), encoding: 'latin1', timeout: 300000 });
  const jobs = makeJobs(o, random);
  console.log(`engine ${o.engine} (${(build.stdout || '').trim().split('\n').pop()}), ${o.games} games and ${o.kills} kill games at ${o.tc}${o.ponder ? ' with pondering' : ''}, ` +
    `${o.dirs} directories (${o.links} with a linked book), seed ${o.seed}`);
  console.log(`opponents: ${o.opponents.map((p) => p.name).join(', ')}`);
  const results = [];
  let next = 0;
  await Promise.all(dirs.map(async (dirInfo) => {
    while (next < jobs.length) {
      const job = jobs[next++];
      const r = await runGame(o, Chess, job, dirInfo);
      results.push(r);
      console.log(describe(r));
    }
  }));
  results.sort((a, b) => a.n - b.n);
  const f = figures(results);
  fs.writeFileSync(path.join(o.work, 'report.json'), JSON.stringify({ options: { ...o, opponents: undefined }, figures: f, results }, null, 1));
  console.log('\nfigures:', JSON.stringify(f, null, 1));
  return f.failedJobs ? 1 : 0;
}

main().then((code) => process.exit(code), (e) => { console.error(e.stack || String(e)); process.exit(2); });
