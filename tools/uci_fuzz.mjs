#!/usr/bin/env node
// Timing fuzzer: drives engines with random but plausible GUI traffic at random moments and
// checks what they answer. Each engine run starts the engine in a fresh working directory and
// plays a random script: positions (games from the start position or a FEN, continued with the
// engine's own moves, very long shuffles), every form of go (clocks, movetime, depth, nodes,
// mate, infinite, ponder, a bare go, limits mixed in any order), ponderhit and stop, isready,
// setoption during searches, unknown commands, bursts of lines in one write, lines split across
// writes, CR LF endings, long and binary lines, and quit or the end of input at any moment.
//
// Checks: every go gets exactly one bestmove, in order; each bestmove is legal in the position
// of its go (0000 only when there is none) and its ponder move legal after it; no bestmove
// before stop (or ponderhit, a new go or position) in infinite and ponder searches; a bestmove
// within the clock or movetime of its go, and soon after a stop; isready answered within
// ISREADY_MS; no score mate beyond MAX_MATE_MOVES; nothing on standard output but protocol
// lines; exit status 0 after quit or the end of input; no sanitizer report on standard error.
//
//   node tools/uci_fuzz.mjs --engine build/release/quillon [options]
//
// Options (defaults in brackets):
//   --engine PATH      an engine to drive; repeatable, runs alternate between the engines
//   --sanitizer PATH   the same for a sanitizer build, whose time allowances are multiplied by
//                      SANITIZER_FACTOR (it runs several times slower)
//   --seconds N        runs start until N seconds have passed [60]
//   --runs N           at most N runs [no limit]
//   --jobs K           runs at a time [2]
//   --seed S           seed of the scripts; run K's script comes from S and K alone [the time]
//   --run K            replays run K of the seed only (with --seed)
//   --work DIR         where the transcripts of failing runs go [a new temporary folder]
//   --book PATH        copied into half of the working directories [data/quillon.txt]
//
// It prints the seed first, a line per finding and the figures at the end, and exits 1 when a
// check failed. The transcript of a failing run (every line sent and received, with its time in
// milliseconds) is WORK/run-K.log. The timing of a run differs from one replay to the next, so
// a replay gives the same script, not always the same finding.
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const ROOT = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..');
const requireFromTests = createRequire(path.join(ROOT, 'tests/node/package.json'));
const { Chess } = requireFromTests('chess.js');

// Time allowances, in milliseconds, for a release build; a sanitizer build gets
// SANITIZER_FACTOR times as much.
const ISREADY_MS = 250;         // readyok after isready, also during a search
const STOP_ANSWER_MS = 250;     // bestmove after the stop (or new go, position) that ends a search
const CLOCK_SLACK_MS = 100;     // bestmove past the clock or movetime of its go
const HEAVY_MS = 3000;          // readyok after start-up, a Hash change or a very long position line
const HEAVY_WINDOW_MS = 1000;   // an isready this soon after such a command gets HEAVY_MS
const FINITE_MS = 20000;        // a search of a few plies or nodes that ends by itself
const EXIT_MS = 3000;           // the process gone after quit, or after the end of input once idle
const HANDSHAKE_MS = 15000;     // uciok after the first line
const SANITIZER_FACTOR = 4;

const MAX_MATE_MOVES = 25;      // no search of at most 41 plies sees a longer mate
const LONG_SHUFFLE_PLIES = [600, 2000, 6000];
const PROTOCOL_LINE = /^(id |option |uciok$|readyok$|bestmove |info |$)/;
const SANITIZER_REPORT = /(AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer|runtime error:)/;

// Start positions besides the standard one: castling both ways, promotions, en passant, a mate
// in one, mated and stalemated sides, bare kings.
const FENS = [
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '8/P5k1/8/8/8/8/6Kp/8 w - - 0 1',
  '1n4k1/P7/8/8/8/8/6Kp/8 w - - 0 1',
  'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3',
  '6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1',
  '7k/6Q1/6K1/8/8/8/8/8 b - - 0 1',
  '7k/5Q2/6K1/8/8/8/8/8 b - - 0 1',
  'K7/b7/1b6/1b6/8/8/8/k6B b - - 0 1',
  '8/8/8/8/8/8/6k1/4K2R w K - 0 1',
  'k7/6p1/8/8/8/8/7P/K7 w - - 0 1',
  '8/8/4k3/8/8/4K3/8/8 w - - 0 1',
  'r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 2 3',
];
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
const JUNK_LINES = ['ucinewgame', 'debug on', 'debug off', 'register later', 'uci', 'where', 'what',
  'hello world', 'go_', 'positionstartpos', 'setoption', 'setoption name', 'isready_', 'ponderhit_', 'position',
  'eval_', 'stop_', 'quit_'];

function parseArguments(argv) {
  const o = { engines: [], seconds: 60, runs: Infinity, jobs: 2, seed: null, run: null, work: null,
    book: path.join(ROOT, 'data/quillon.txt') };
  for (let i = 0; i < argv.length; ++i) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--engine') o.engines.push({ path: path.resolve(value()), factor: 1, name: 'release' });
    else if (a === '--sanitizer') o.engines.push({ path: path.resolve(value()), factor: SANITIZER_FACTOR, name: 'sanitizer' });
    else if (a === '--seconds') o.seconds = Number(value());
    else if (a === '--runs') o.runs = Number(value());
    else if (a === '--jobs') o.jobs = Number(value());
    else if (a === '--seed') o.seed = Number(value()) >>> 0;
    else if (a === '--run') o.run = Number(value());
    else if (a === '--work') o.work = path.resolve(value());
    else if (a === '--book') o.book = path.resolve(value());
    else throw new Error(`unknown option ${a}`);
  }
  if (o.engines.length === 0) throw new Error('give at least one --engine or --sanitizer');
  for (const e of o.engines) fs.accessSync(e.path, fs.constants.X_OK);
  if (o.seed === null) o.seed = (Date.now() ^ (process.pid << 16)) >>> 0;
  if (!o.work) o.work = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-fuzz-'));
  fs.mkdirSync(o.work, { recursive: true });
  // The transcripts of an earlier run in the same folder would pass for this one's.
  for (const name of fs.readdirSync(o.work)) if (/^run-\d+\.log$/.test(name)) fs.rmSync(path.join(o.work, name));
  return o;
}

// A small seeded generator (mulberry32): the same seed gives the same script.
function generator(seed) {
  let s = seed >>> 0;
  const next = () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = s;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const rng = {
    next,
    int: (lo, hi) => lo + Math.floor(next() * (hi - lo + 1)),
    chance: (p) => next() < p,
    pick: (list) => list[Math.floor(next() * list.length)],
    // Picks a key of an object of weights.
    weighted: (weights) => {
      const entries = Object.entries(weights).filter(([, w]) => w > 0);
      let r = next() * entries.reduce((sum, [, w]) => sum + w, 0);
      for (const [key, w] of entries) if ((r -= w) < 0) return key;
      return entries[entries.length - 1][0];
    },
  };
  return rng;
}

function runSeed(seed, index) {
  let h = (seed ^ Math.imul(index + 1, 0x9e3779b1)) >>> 0;
  h = Math.imul(h ^ (h >>> 16), 0x85ebca6b) >>> 0;
  return (h ^ (h >>> 13)) >>> 0;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Milliseconds the process's main thread has waited, ready to run, for a processor (Linux
// schedstat; 0 where there is none). On a loaded machine an answer is late by the time the
// engine, or the fuzzer reading it, waited for a processor: that time is taken off before a
// lateness counts.
function runQueueWaitMs(pid) {
  try {
    return Number(fs.readFileSync(`/proc/${pid}/schedstat`, 'latin1').split(' ')[1]) / 1e6;
  } catch {
    return 0;
  }
}
const now = () => performance.now();

// The legal moves in coordinates. chess.js's own list of move objects costs twenty times its
// internal one, whose squares are 0x88 numbers, and the fuzzer's own time must not delay the
// answers it times.
const FILES = 'abcdefgh';
const square = (n) => FILES[n & 15] + String(8 - (n >> 4));
function legalOf(chess) {
  if (typeof chess._moves !== 'function') return chess.moves({ verbose: true }).map((m) => m.lan);
  return chess._moves().map((m) => square(m.from) + square(m.to) + (m.promotion || ''));
}
function play(chess, move) {
  chess.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
}

// A position as the GUI sends it and as chess.js sees it.
class Position {
  constructor(fen, moves, finalFen = null) {
    this.fen = fen;          // null for the start position
    this.moves = moves;      // coordinate moves played from it
    this.final = finalFen;   // FEN after the moves, computed on demand
  }
  command() {
    const base = this.fen ? `position fen ${this.fen}` : 'position startpos';
    return this.moves.length ? `${base} moves ${this.moves.join(' ')}` : base;
  }
  board() {
    if (this.final) return new Chess(this.final);
    const chess = new Chess(this.fen || START_FEN);
    for (const m of this.moves) play(chess, m);
    this.final = chess.fen();
    return chess;
  }
  legalMoves() { return legalOf(this.board()); }
  sideToMove() { return (this.final ? this.final : this.board().fen()).split(' ')[1]; }
  plus(move) {
    const chess = this.board();
    play(chess, move);
    return new Position(this.fen, [...this.moves, move], chess.fen());
  }
}

// Plays random legal moves on, stopping at the end of a game.
function randomGame(rng, start, plies) {
  const chess = start.board();
  const moves = [...start.moves];
  for (let i = 0; i < plies; ++i) {
    const legal = legalOf(chess);
    if (!legal.length) break;
    const m = rng.pick(legal);
    play(chess, m);
    moves.push(m);
  }
  return new Position(start.fen, moves, chess.fen());
}

// Knights out and back: a legal game as long as wanted, ending in the start position.
function shuffle(plies) {
  const cycle = ['g1f3', 'g8f6', 'f3g1', 'f6g8'];
  const moves = Array.from({ length: plies - (plies % 4) }, (_, i) => cycle[i % 4]);
  return new Position(null, moves, START_FEN);
}

// The go lines. Each form says how the search ends: 'finite' by itself within its limits,
// 'long' (depth 60, a billion nodes) only by stop in practice, 'infinite' by stop only.
function limitsForm(rng, pos) {
  const white = pos.sideToMove() === 'w';
  const form = rng.weighted({ clock: 30, movetime: 15, depth: 12, nodes: 10, mate: 5, infinite: 10, long: 6, mixed: 8 });
  if (form === 'clock') {
    const own = rng.chance(0.3) ? rng.int(20, 400) : rng.int(1000, 30000);
    const other = rng.int(20, 30000);
    const words = [`wtime ${white ? own : other}`, `btime ${white ? other : own}`];
    if (rng.chance(0.3)) words.push(`winc ${rng.int(0, 500)}`, `binc ${rng.int(0, 500)}`);
    if (rng.chance(0.2)) words.push(`movestogo ${rng.int(1, 40)}`);
    // Both clocks are kept: a bare go repeats them for whichever side is then to move.
    return { words, kind: 'finite', timeMs: own, clocks: { w: white ? own : other, b: white ? other : own } };
  }
  if (form === 'movetime') {
    const ms = rng.chance(0.8) ? rng.int(1, 300) : rng.int(300, 1500);
    return { words: [`movetime ${ms}`], kind: 'finite', timeMs: ms };
  }
  if (form === 'depth') return { words: [`depth ${rng.int(1, 6)}`], kind: 'finite', timeMs: null };
  if (form === 'nodes') return { words: [`nodes ${rng.int(1, 200000)}`], kind: 'finite', timeMs: null };
  if (form === 'mate') return { words: [`mate ${rng.int(1, 3)}`], kind: 'finite', timeMs: null };
  if (form === 'infinite') return { words: ['infinite'], kind: 'infinite', timeMs: null };
  if (form === 'long') {
    const words = [rng.pick([`depth ${rng.int(30, 60)}`, `nodes ${rng.int(100000000, 2000000000)}`, 'movetime 600000',
      `mate ${rng.int(20, 300)}`])];
    return { words, kind: 'long', timeMs: null };
  }
  // Every limit given applies, whatever the order of the words; the first reached ends the search.
  const ms = rng.int(5, 400);
  const time = rng.chance(0.5) ? [`movetime ${ms}`] : [`wtime ${ms}`, `btime ${ms}`];
  const other = rng.pick([`depth ${rng.int(20, 60)}`, `nodes ${rng.int(10000000, 2000000000)}`]);
  const words = rng.chance(0.5) ? [...time, other] : [other, ...time];
  return { words, kind: 'finite', timeMs: ms };
}

// One engine run: its script, its checks and its figures.
class EngineRun {
  constructor(engine, index, seed, options) {
    this.engine = engine;
    this.index = index;
    this.seed = seed;
    this.options = options;
    this.rng = generator(seed);
    this.f = engine.factor;
    this.findings = [];
    this.transcript = [];
    this.started = now();
    this.lines = 0;
    this.gos = 0;
    this.bestmoves = 0;
    this.readies = 0;
    this.slowestReady = 0;
    this.outstanding = [];      // gos not yet answered, oldest first
    this.readyQueue = [];       // isready lines not yet answered: { sentAt, limit }
    this.heavyUntil = 0;        // isready sent before this gets HEAVY_MS
    this.uciok = false;
    this.firstReady = false;
    this.exited = null;
    this.inputClosed = false;
    this.quitSent = false;
    this.position = new Position(null, []);
    this.lastGo = null;         // the limits a bare go repeats
    this.stderr = '';
  }

  // Processor waits of the engine and of the fuzzer so far.
  waited() {
    return runQueueWaitMs(this.child.pid) + runQueueWaitMs(process.pid);
  }

  // Sets the time by which the go must be answered, and the processor waits up to then.
  owe(go, by, why) {
    go.answerBy = by;
    go.waitedAt = this.waited();
    go.why = why;
  }

  log(direction, text) {
    this.transcript.push(`${(now() - this.started).toFixed(1).padStart(9)} ${direction} ${text}`);
  }

  find(text) {
    if (this.findings.length < 20) this.findings.push(text);
    this.log('!!', text);
  }

  start() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillon-fuzz-run-'));
    if (this.rng.chance(0.5) && fs.existsSync(this.options.book)) {
      fs.copyFileSync(this.options.book, path.join(this.dir, 'quillon.txt'));
    }
    this.child = spawn(this.engine.path, [], { cwd: this.dir, stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stdin.on('error', () => {});
    let pending = '';
    this.child.stdout.setEncoding('latin1');
    this.child.stdout.on('data', (chunk) => {
      pending += chunk;
      let at;
      while ((at = pending.indexOf('\n')) >= 0) {
        this.received(pending.slice(0, at));
        pending = pending.slice(at + 1);
      }
    });
    this.child.stderr.setEncoding('latin1');
    this.child.stderr.on('data', (chunk) => { this.stderr += chunk; });
    this.exitPromise = new Promise((resolve) => {
      this.child.on('exit', (code, signal) => {
        this.exited = { code, signal, at: now() };
        resolve();
      });
    });
  }

  // --- What the engine says ---

  received(line) {
    const t = now();
    this.log('<<', line);
    if (!PROTOCOL_LINE.test(line)) this.find(`stray output line: ${JSON.stringify(line.slice(0, 120))}`);
    if (line === 'uciok') this.uciok = true;
    else if (line === 'readyok') this.readyok(t);
    else if (line.startsWith('bestmove')) this.bestmove(line, t);
    else if (line.startsWith('info ')) this.infoLine(line);
  }

  readyok(t) {
    const ready = this.readyQueue.shift();
    if (!ready) {
      this.find('readyok without isready');
      return;
    }
    if (!this.firstReady) this.heavyUntil = Math.max(this.heavyUntil, t + HEAVY_WINDOW_MS);
    this.firstReady = true;
    ++this.readies;
    const latency = t - ready.sentAt;
    this.slowestReady = Math.max(this.slowestReady, latency);
    const waited = this.waited() - ready.waitedAt;
    if (latency - waited > ready.limit) {
      this.find(`readyok ${latency.toFixed(0)} ms after isready (allowed ${ready.limit} ms, ${waited.toFixed(0)} ms waiting for a processor)`);
    }
  }

  // The lines of a search belong to the oldest go not yet answered: its pv starts with a move
  // of that go's position (of its searchmoves, when it gave some).
  infoLine(line) {
    const mate = / score mate (-?\d+)/.exec(line);
    if (mate && Math.abs(Number(mate[1])) > MAX_MATE_MOVES) this.find(`mate score out of range: ${line}`);
    const pv = / pv (\S+)/.exec(line);
    const go = this.outstanding[0];
    if (pv && go && !go.allowed.includes(pv[1])) this.find(`pv starts with ${pv[1]}, no move of ${go.text}: ${line.slice(0, 160)}`);
  }

  bestmove(line, t) {
    ++this.bestmoves;
    const go = this.outstanding.shift();
    if (!go) {
      this.find(`bestmove without a go: ${line}`);
      return;
    }
    const words = line.split(/\s+/);
    const move = words[1];
    const reply = words[2] === 'ponder' ? words[3] : null;
    if (!go.released) this.find(`bestmove before stop in a ${go.kind} search (${go.text})`);
    if (go.answerBy !== null && t > go.answerBy) {
      const waited = this.waited() - go.waitedAt;
      if (t - waited > go.answerBy) {
        this.find(`bestmove ${(t - go.answerBy).toFixed(0)} ms late (${go.text}, ${go.why}; ${waited.toFixed(0)} ms waiting for a processor)`);
      }
    }
    const legal = go.legal;
    if (move === '0000') {
      if (legal.length) this.find(`bestmove 0000 with ${legal.length} legal moves (${go.text})`);
      return;
    }
    if (!legal.includes(move)) {
      this.find(`illegal bestmove ${move} (${go.text}, position ${go.position.command().slice(0, 200)})`);
      return;
    }
    if (!go.allowed.includes(move)) this.find(`bestmove ${move} is none of the searchmoves (${go.text})`);
    if (reply !== null && !go.position.plus(move).legalMoves().includes(reply)) {
      this.find(`illegal ponder move ${reply} after ${move} (${go.text})`);
    }
    this.lastAnswer = { position: go.position, move };
  }

  // --- What the GUI says ---

  write(text) {
    if (this.inputClosed || this.exited) return;
    this.child.stdin.write(Buffer.from(text, 'latin1'));
  }

  // Sends the lines in one write, each with LF or CR LF; `between` runs after the first group
  // has been noted and before the second is.
  writeLines(first, second = [], between = () => {}) {
    const ending = () => (this.rng.chance(0.15) ? '\r\n' : '\n');
    let text = '';
    for (const line of first) {
      this.sent(line);
      text += line + ending();
    }
    between();
    for (const line of second) {
      this.sent(line);
      text += line + ending();
    }
    this.write(text);
  }

  // Sends the lines, in one write or one by one, some split across two writes.
  async sendLines(lines, { burst = false } = {}) {
    if (burst) {
      this.writeLines(lines);
      return;
    }
    for (const line of lines) {
      this.sent(line);
      const text = line + (this.rng.chance(0.15) ? '\r\n' : '\n');
      if (this.rng.chance(0.08) && text.length > 2) {
        const cut = this.rng.int(1, text.length - 1);
        this.write(text.slice(0, cut));
        await sleep(this.rng.int(0, 20));
        this.write(text.slice(cut));
      } else {
        this.write(text);
      }
    }
  }

  sent(line) {
    ++this.lines;
    this.log('>>', line.length > 300 ? `${line.slice(0, 300)}... (${line.length} bytes)` : line);
    const t = now();
    // The engine takes the first word of a line as its command, whatever its case.
    const words = line.split(/[ \t]+/);
    const word = words[0].toLowerCase();
    if (word === 'isready') {
      this.readyQueue.push({ sentAt: t, waitedAt: this.waited(), limit: ISREADY_MS * this.f + this.allowance(t) });
    }
    if (word === 'stop') this.ends(t, 'stop');
    if (word === 'ponderhit') this.ponderhit(t);
    if (word === 'position' && (words[1] === 'startpos' || words[1] === 'fen')) this.ends(t, 'position');
    if (word === 'quit') this.quitSent = true;
  }

  // What a line sent at t may wait for besides its own answer: start-up, a Hash change or a
  // very long position line just before it.
  allowance(t) {
    return t < this.heavyUntil || !this.firstReady ? HEAVY_MS * this.f : 0;
  }

  // A stop, a new go, a position or the end of input ends every search, which answers soon (a
  // go ponder dropped by a position too).
  ends(t, why) {
    for (const go of this.outstanding) {
      go.released = true;
      const by = t + STOP_ANSWER_MS * this.f + this.allowance(t);
      if (go.answerBy === null || by < go.answerBy) this.owe(go, by, why);
    }
  }

  // The end of input ends every search, with its bestmove, as a stop does.
  inputEnded(t) {
    this.ends(t, 'end of input');
  }

  ponderhit(t) {
    const go = this.outstanding.find((g) => g.kind === 'ponder' && !g.hit && !g.released);
    if (!go) return;
    go.hit = true;
    if (go.after === 'infinite') return;
    go.released = true;
    if (go.after === 'long') return;
    // The clock of the go ponder runs from the ponderhit on.
    this.owe(go, t + (go.timeMs !== null ? go.timeMs + CLOCK_SLACK_MS : FINITE_MS) * this.f + this.allowance(t), 'ponderhit');
  }

  // A go, after the position it searches: the engine plays its own moves on its board, so a
  // GUI sends the position before every go. A go ponder's position mostly ends with the move
  // pondered on.
  async go(ponder) {
    const rng = this.rng;
    let pos = this.position;
    if (ponder && rng.chance(0.85)) {
      const moves = pos.legalMoves();
      if (moves.length) pos = pos.plus(rng.pick(moves));
    }
    this.position = pos;
    let limits;
    let text;
    if (this.lastGo && rng.chance(0.05)) {
      limits = this.lastGo;   // a bare go keeps the last limits
      if (limits.clocks) limits = { ...limits, timeMs: limits.clocks[pos.sideToMove()] };
      text = ponder ? 'go ponder' : 'go';
    } else {
      limits = limitsForm(rng, pos);
      this.lastGo = limits;
      text = ['go', ...(ponder ? ['ponder'] : []), ...limits.words].join(' ');
    }
    // searchmoves, for this go alone: the answer is one of them.
    const legal = pos.legalMoves();
    let allowed = legal;
    if (legal.length && rng.chance(0.08)) {
      allowed = Array.from({ length: rng.int(1, 3) }, () => rng.pick(legal));
      text += ' searchmoves ' + allowed.join(' ');
    }
    const released = !ponder && limits.kind !== 'infinite';
    const timed = !ponder && limits.timeMs !== null;
    const record = {
      text, position: pos, legal, allowed, kind: ponder ? 'ponder' : limits.kind, after: limits.kind,
      timeMs: limits.timeMs, hit: false, released, answerBy: null, why: timed ? 'its time' : 'its limits',
    };
    // The position line ends the searches that wait for it; the go is then outstanding. Sent
    // in one write with its position or after it.
    const burst = rng.chance(0.5);
    const push = () => {
      const t = now();
      this.ends(t, 'go');
      if (released && limits.kind !== 'long') {
        this.owe(record, t + (timed ? limits.timeMs + CLOCK_SLACK_MS : FINITE_MS) * this.f + this.allowance(t), record.why);
      }
      this.outstanding.push(record);
      ++this.gos;
    };
    if (burst) {
      this.writeLines([pos.command()], [text], push);
      return;
    }
    await this.sendLines([pos.command()]);
    push();
    await this.sendLines([text]);
  }

  // A command that takes the engine a while (a new table's memory, a very long position line):
  // the isready and go lines soon after it, and the searches it interrupts, get HEAVY_MS more.
  heavy() {
    this.heavyUntil = now() + HEAVY_WINDOW_MS;
    for (const go of this.outstanding) if (go.answerBy !== null) go.answerBy += HEAVY_MS * this.f;
  }

  // A new position: the game goes on with the engine's answer and a reply, or a new game starts.
  newPosition() {
    const rng = this.rng;
    const kind = rng.weighted({ continue: 40, game: 30, fen: 25, shuffle: 2, same: 3 });
    if (kind === 'continue' && this.lastAnswer) {
      let pos = this.lastAnswer.position.plus(this.lastAnswer.move);
      const replies = pos.legalMoves();
      if (replies.length) pos = pos.plus(rng.pick(replies));
      this.lastAnswer = null;
      return pos;
    }
    if (kind === 'shuffle') {
      this.heavy();
      return shuffle(rng.pick(LONG_SHUFFLE_PLIES));
    }
    if (kind === 'same') return this.position;
    const start = kind === 'fen' ? new Position(rng.pick(FENS), []) : new Position(null, []);
    return randomGame(rng, start, rng.chance(0.2) ? rng.int(60, 200) : rng.int(0, 30));
  }

  setoptionLine() {
    const rng = this.rng;
    const option = rng.weighted({ hash: 3, ponder: 3, ownbook: 2, reserve: 1, multipv: 1, other: 2 });
    if (option === 'multipv') return `setoption name MultiPV value ${rng.pick([1, 1, 2, 3])}`;
    if (option === 'hash') {
      this.heavy();
      return `setoption name Hash value ${rng.pick([1, 2, 8, 16, 32, 64, 128])}`;
    }
    if (option === 'ponder') return `setoption name Ponder value ${rng.pick(['true', 'false'])}`;
    if (option === 'ownbook') return `setoption name Ownbook value ${rng.pick(['true', 'false'])}`;
    if (option === 'reserve') return `setoption name Reserve_five_seconds_for_input value ${rng.pick(['true', 'false'])}`;
    return rng.pick(['setoption name Foo value 3', 'setoption name Hash', 'setoption name Hash value x',
      'setoption name Ponder', 'setoption name Clear Hash', 'setoption name MultiPV value 1']);
  }

  // A line no command word begins: unknown words, very long text, bytes of every value.
  junkLine() {
    const rng = this.rng;
    const kind = rng.weighted({ words: 5, long: 2, binary: 2 });
    if (kind === 'words') return rng.pick(JUNK_LINES);
    if (kind === 'long') {
      const length = rng.pick([2500, 20000, 70000]);
      // No letter of a command word: any token of a line without one may be a command.
      return '#' + Array.from({ length }, () => rng.pick('abcefgh12345678 ')).join('');
    }
    const length = rng.int(1, 3000);
    let text = '\x01';
    for (let i = 0; i < length; ++i) {
      let c = rng.int(0, 255);
      if (c === 10 || c === 32 || c === 9) c = 11;   // one token, no line feed
      text += String.fromCharCode(c);
    }
    return text;
  }

  // Waits until the predicate holds, the engine has gone or the timeout has passed.
  async until(predicate, timeoutMs) {
    const end = now() + timeoutMs;
    while (!predicate() && !this.exited && now() < end) await sleep(2);
    return predicate();
  }

  // A bestmove that is owed and late: the engine hangs; the run ends.
  overdue() {
    const t = now();
    for (const go of this.outstanding) {
      if (go.answerBy !== null && t - (this.waited() - go.waitedAt) > go.answerBy + 2000 * this.f) {
        this.find(`no bestmove for ${go.text} (owed since ${go.why})`);
        return true;
      }
    }
    const ready = this.readyQueue[0];
    if (ready && t - (this.waited() - ready.waitedAt) > ready.sentAt + ready.limit + 2000 * this.f) {
      this.find('no readyok');
      return true;
    }
    return false;
  }

  async step() {
    const rng = this.rng;
    const running = this.outstanding.length > 0;
    const waiting = this.outstanding.some((g) => !g.released);
    const ponderOpen = this.outstanding.some((g) => g.kind === 'ponder' && !g.hit && !g.released);
    const longOpen = this.outstanding.some((g) => g.kind === 'long' || (g.kind === 'ponder' && g.after === 'long'));
    const action = rng.weighted({
      position: running ? 2 : 20, go: running ? 2 : 25, ponder: running ? 1 : 10, isready: 10,
      stop: waiting || longOpen ? 25 : running ? 4 : 1, ponderhit: ponderOpen ? 20 : 1, setoption: 5, junk: 5,
      burst: 4, wait: running ? 15 : 2, sleep: 8,
    });
    if (action === 'position') {
      this.position = this.newPosition();
      await this.sendLines([this.position.command()]);
    } else if (action === 'go' || action === 'ponder') {
      await this.go(action === 'ponder');
    } else if (action === 'isready') {
      await this.sendLines(['isready']);
    } else if (action === 'stop') {
      await this.sendLines(['stop']);
    } else if (action === 'ponderhit') {
      await this.sendLines(['ponderhit']);
    } else if (action === 'setoption') {
      await this.sendLines([this.setoptionLine()]);
    } else if (action === 'junk') {
      await this.sendLines([this.junkLine()]);
    } else if (action === 'burst') {
      const count = rng.int(2, 40);
      const line = rng.pick(['isready', 'where', 'setoption name Ponder value true', 'ucinewgame', 'junk']);
      const lines = Array.from({ length: count }, () => (line === 'junk' ? rng.pick(JUNK_LINES) : line));
      if (rng.chance(0.5)) lines.push('isready');
      await this.sendLines(lines, { burst: true });
    } else if (action === 'wait') {
      const released = this.outstanding.filter((g) => g.released && g.answerBy !== null);
      const count = this.outstanding.length;
      if (released.length) await this.until(() => this.outstanding.length < count, Math.max(0, released[0].answerBy - now()) + 50);
      else await sleep(rng.int(0, 300));
    } else {
      await sleep(rng.chance(0.7) ? rng.int(0, 30) : rng.int(30, 400));
    }
  }

  async script() {
    const rng = this.rng;
    // Lines before uci are dropped by the first-line wait.
    if (rng.chance(0.2)) await this.sendLines([rng.pick(['where', 'hello', 'ucinewgame'])]);
    if (rng.chance(0.2)) await sleep(rng.int(0, 300));
    this.write(rng.chance(0.1) ? 'UCI\n' : 'uci\n');
    ++this.lines;
    this.log('>>', 'uci');
    if (rng.chance(0.5) && !(await this.until(() => this.uciok, HANDSHAKE_MS * this.f))) {
      this.find('no uciok');
      return;
    }
    if (rng.chance(0.3)) await this.sendLines([this.setoptionLine()]);
    await this.sendLines(['isready']);
    const steps = rng.int(3, 60);
    for (let i = 0; i < steps && !this.exited && !this.overdue(); ++i) {
      await this.step();
      if (this.findings.length) return;
      if (rng.chance(0.01)) break;   // quit or the end of input at any moment
    }
  }

  // Quit, or the end of input; then the engine must answer what it owes and end with status 0.
  async finish() {
    if (this.exited) return;
    const rng = this.rng;
    const quit = rng.chance(0.5);
    if (quit) {
      await this.sendLines(['quit']);
      if (rng.chance(0.3)) await this.sendLines(['isready', 'go depth 3']);
    }
    this.child.stdin.end();
    this.inputClosed = true;
    const t = now();
    let allowed = EXIT_MS * this.f;
    if (!quit) {
      this.inputEnded(t);
      for (const go of this.outstanding) {
        if (go.answerBy !== null) allowed = Math.max(allowed, go.answerBy - t + EXIT_MS * this.f);
      }
    }
    // The time the engine waited for a processor meanwhile is granted on top, a few times over.
    let waitedAt = this.waited();
    await Promise.race([this.exitPromise, sleep(allowed)]);
    for (let round = 0; round < 5 && !this.exited; ++round) {
      const waited = this.waited() - waitedAt;
      if (waited < 1) break;
      waitedAt += waited;
      await Promise.race([this.exitPromise, sleep(Math.min(waited, EXIT_MS * this.f))]);
    }
    if (!this.exited) {
      this.find(`still running ${allowed.toFixed(0)} ms after ${quit ? 'quit' : 'the end of input'}`);
      this.child.kill('SIGKILL');
      await this.exitPromise;
      return;
    }
    await sleep(20);   // the last output
    if (this.exited.code !== 0) this.find(`exit ${this.exited.code ?? 'by signal ' + this.exited.signal}`);
    if (!quit && this.outstanding.length) this.find(`end of input left ${this.outstanding.length} go unanswered`);
  }

  async run() {
    this.start();
    try {
      await this.script();
      await this.finish();
    } finally {
      if (!this.exited) {
        this.child.kill('SIGKILL');
        await this.exitPromise;
      }
    }
    if (SANITIZER_REPORT.test(this.stderr)) this.find(`sanitizer report: ${this.stderr.slice(0, 400)}`);
    if (this.findings.length) {
      const file = path.join(this.options.work, `run-${this.index}.log`);
      const head = `engine ${this.engine.path}\nseed ${this.options.seed} run ${this.index} (script seed ${this.seed})\n`;
      fs.writeFileSync(file, head + this.findings.map((f) => `finding: ${f}\n`).join('') + this.transcript.join('\n') +
        `\n--- stderr\n${this.stderr}`, 'latin1');
      this.transcriptFile = file;
    }
    fs.rmSync(this.dir, { recursive: true, force: true });
  }
}

async function main() {
  const o = parseArguments(process.argv.slice(2));
  console.log(`uci_fuzz: seed ${o.seed} (replay a run with --seed ${o.seed} --run K), work ${o.work}`);
  const totals = { runs: 0, lines: 0, gos: 0, bestmoves: 0, readies: 0, slowestReady: 0, findings: 0, perEngine: {} };
  const end = now() + o.seconds * 1000;
  let nextIndex = o.run ?? 0;
  const last = o.run !== null ? o.run : o.runs === Infinity ? Infinity : o.runs - 1;
  const worker = async () => {
    while (nextIndex <= last && (o.run !== null || now() < end)) {
      const index = nextIndex++;
      const engine = o.engines[index % o.engines.length];
      const run = new EngineRun(engine, index, runSeed(o.seed, index), o);
      await run.run();
      totals.runs += 1;
      totals.perEngine[engine.name] = (totals.perEngine[engine.name] || 0) + 1;
      totals.lines += run.lines;
      totals.gos += run.gos;
      totals.bestmoves += run.bestmoves;
      totals.readies += run.readies;
      totals.slowestReady = Math.max(totals.slowestReady, run.slowestReady);
      for (const f of run.findings) {
        ++totals.findings;
        console.log(`FINDING run ${index} (${engine.name}): ${f}`);
      }
      if (run.transcriptFile) console.log(`  transcript ${run.transcriptFile}`);
    }
  };
  await Promise.all(Array.from({ length: o.run !== null ? 1 : o.jobs }, worker));
  const engines = Object.entries(totals.perEngine).map(([name, n]) => `${name} ${n}`).join(', ');
  console.log(`uci_fuzz: seed ${o.seed}: ${totals.runs} engine runs (${engines}), ${totals.lines} lines, ` +
    `${totals.gos} go, ${totals.bestmoves} bestmove checked, ${totals.readies} isready ` +
    `(slowest ${totals.slowestReady.toFixed(0)} ms), ${totals.findings} findings`);
  process.exit(totals.findings ? 1 : 0);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(2);
});
