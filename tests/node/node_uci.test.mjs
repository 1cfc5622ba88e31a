// A UCI client library that nobody here wrote, node-uci from npm, drives the engine as a user's
// script would: the handshake, options, isready, positions, every kind of go (searchmoves and MultiPV too), an infinite
// search stopped, a ponder search confirmed by ponderhit, and quit. A line the library cannot
// take as the answer it waits for (an empty line after readyok, say) hangs it: the timeouts
// turn that into a failure.
//   node --test tests/node/node_uci.test.mjs   with QUILLON_ENGINE set to the engine binary
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import nodeUci from 'node-uci';

const { Engine } = nodeUci;
const ENGINE = process.env.QUILLON_ENGINE;
const STEP_MS = 60000;   // one step, sanitizer builds on a loaded machine included
const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

// The engine writes its files into the working directory it is started in.
const workDir = mkdtempSync(path.join(tmpdir(), 'quillon-node-uci-'));
const startDir = process.cwd();
let engine;

before(async () => {
  assert.ok(ENGINE, 'QUILLON_ENGINE names the engine binary');
  process.chdir(workDir);
  engine = new Engine(ENGINE);
  await engine.init();
});

after(() => {
  if (engine?.proc) engine.proc.kill('SIGKILL');
  process.chdir(startDir);
  rmSync(workDir, { recursive: true, force: true });
});

test('the handshake gives the name and the options', { timeout: STEP_MS }, async () => {
  assert.equal(engine.id.name, 'Quillon');
  assert.equal(engine.id.author, 'Orvelle');
  for (const name of ['Ponder', 'Hash', 'Ownbook', 'Reserve_five_seconds_for_input', 'MultiPV', 'Clear Hash', 'Book_file']) {
    assert.ok(engine.options.has(name), `option ${name}`);
  }
  assert.equal(engine.options.get('Hash').type, 'spin');
  assert.equal(engine.options.get('Book_file').default, 'quillon.txt');
});

test('options and isready are answered', { timeout: STEP_MS }, async () => {
  await engine.setoption('Hash', 16);
  await engine.setoption('Ownbook', false);
  await engine.setoption('Ponder', true);
  await engine.isready();
  await engine.ucinewgame();
});

test('go movetime answers within its time', { timeout: STEP_MS }, async () => {
  await engine.position('startpos', ['e2e4', 'e7e5']);
  const started = Date.now();
  const result = await engine.go({ movetime: 1000 });
  assert.match(result.bestmove, MOVE);
  assert.ok(Date.now() - started < 5000, `answered after ${Date.now() - started} ms`);
  assert.ok(result.info.some((info) => info.pv), 'pv lines are parsed');
});

test('go depth reaches its depth', { timeout: STEP_MS }, async () => {
  await engine.position('startpos', ['d2d4']);
  const result = await engine.go({ depth: 5 });
  assert.match(result.bestmove, MOVE);
  const deepest = Math.max(...result.info.filter((info) => info.pv).map((info) => info.depth));
  assert.equal(deepest, 5);
});

test('go searchmoves holds the root to the listed moves', { timeout: STEP_MS }, async () => {
  await engine.position('startpos', ['e2e4', 'e7e5']);
  const result = await engine.go({ searchmoves: ['a2a3', 'h2h4'], depth: 4 });
  assert.ok(['a2a3', 'h2h4'].includes(result.bestmove), result.bestmove);
});

test('MultiPV lines are parsed with their numbers', { timeout: STEP_MS }, async () => {
  await engine.setoption('MultiPV', 3);
  await engine.position('startpos', ['e2e4', 'e7e5']);
  const result = await engine.go({ depth: 4 });
  await engine.setoption('MultiPV', 1);
  const lastDepth = result.info.filter((info) => info.pv && info.depth === 4);
  const numbers = new Set(lastDepth.map((info) => info.multipv));
  assert.deepEqual([...numbers].sort(), [1, 2, 3]);
  const best = lastDepth.filter((info) => info.multipv === 1).at(-1);
  assert.equal(best.pv.split(' ')[0], result.bestmove);
});

test('go on the clock answers with a move and its expected reply', { timeout: STEP_MS }, async () => {
  await engine.position('startpos', ['e2e4', 'c7c5', 'g1f3']);
  const result = await engine.go({ wtime: 20000, btime: 20000, winc: 100, binc: 100 });
  assert.match(result.bestmove, MOVE);
  assert.match(result.ponder, MOVE);
});

test('an infinite search runs until stop', { timeout: STEP_MS }, async () => {
  await engine.position('startpos', ['g1f3']);
  const seen = [];
  const search = engine.goInfinite({});
  search.on('data', (data) => seen.push(data));
  await new Promise((resolve) => setTimeout(resolve, 1000));
  assert.ok(!seen.some((data) => data.bestmove), 'no bestmove before stop');
  const result = await engine.stop();
  assert.match(result.bestmove, MOVE);
  assert.ok(seen.some((data) => data.depth), 'progress lines came during the search');
});

test('a ponder search answers after ponderhit', { timeout: STEP_MS }, async () => {
  await engine.position('startpos', ['e2e4', 'e7e5']);
  const first = await engine.go({ wtime: 10000, btime: 10000 });
  await engine.position('startpos', ['e2e4', 'e7e5', first.bestmove, first.ponder]);
  // node-uci's ponderhit() follows the word with an isready and takes readyok only as the last
  // line of a read; the search's info lines after the hit can share that read and hang it. So
  // the word goes out through the library's plain write, as a GUI sends it.
  const pondering = engine.go({ ponder: true, wtime: 120000, btime: 120000 });
  await new Promise((resolve) => setTimeout(resolve, 300));
  engine.write('ponderhit');
  const result = await pondering;
  assert.match(result.bestmove, MOVE);
});

test('quit ends the engine', { timeout: STEP_MS }, async () => {
  const proc = engine.proc;
  await engine.quit();
  assert.equal(proc.exitCode, 0);
});
