// The page's side of the worker, under node with a scripted worker: one search at a time,
// and no answer taken for a search that was stopped.
import { test } from 'node:test';
import assert from 'node:assert/strict';

// A worker that records each line posted and answers as the test tells it.
class ScriptedWorker {
  constructor() {
    this.posted = [];
    ScriptedWorker.last = this;
  }
  postMessage(line) {
    this.posted.push(line);
    if (line === 'uci') ['id name Scripted 1', 'option name MultiPV type spin default 1 min 1 max 8', 'uciok'].forEach(l => this.say(l));
    if (line === 'isready') this.say('readyok');
    if (line === 'stop') this.say('bestmove a2a3');
  }
  say(line) {
    queueMicrotask(() => this.onmessage({ data: line }));
  }
  terminate() {}
}
globalThis.Worker = ScriptedWorker;
const { Engine } = await import('../src/engine.js');

const tick = () => new Promise(r => setTimeout(r, 0));

test('the uci reply: the name and the declared options, found without regard to case', async () => {
  const engine = new Engine('x.js');
  await engine.start();
  assert.equal(engine.name, 'Scripted 1');
  assert.equal(engine.option('multipv').max, 8);
  assert.equal(engine.setOption('MultiPV', 3), true);
  assert.equal(engine.setOption('UCI_Elo', 1200), false);
  assert.deepEqual(ScriptedWorker.last.posted, ['uci', 'isready', 'setoption name MultiPV value 3']);
});

test('a new search stops the running one first, and the stopped one gets no answer', async () => {
  const engine = new Engine('x.js');
  const worker = ScriptedWorker.last;
  const got = [];
  await engine.go(['position startpos'], 'go infinite', { onInfo: i => got.push(['first info', i.depth]), onBest: b => got.push(['first', b.move]) });
  worker.say('info depth 1 score cp 20 nodes 20 pv e2e4');
  await tick();
  const second = engine.go(['position startpos moves e2e4'], 'go depth 5', { onBest: b => got.push(['second', b.move]) });
  await tick();
  worker.say('info depth 2 score cp 20 nodes 90 pv e2e4 e7e5'); // stale: the first search is stopping
  await second;
  worker.say('bestmove e7e5');
  await tick();
  assert.deepEqual(worker.posted, ['position startpos', 'go infinite', 'stop', 'position startpos moves e2e4', 'go depth 5']);
  assert.deepEqual(got, [['first info', 1], ['second', 'e7e5']]);
});

test('a ponderhit hands the pondering search to the new handlers; a finished search takes none', async () => {
  const engine = new Engine('x.js');
  const worker = ScriptedWorker.last;
  const got = [];
  const search = await engine.go(['position startpos moves e2e4 e7e5'], 'go ponder movetime 100', { onBest: () => got.push('ponder') });
  assert.equal(engine.ponderhit(search, { onInfo: () => {}, onBest: b => got.push(b.move) }), true);
  worker.say('bestmove g1f3 ponder b8c6');
  await tick();
  assert.deepEqual(got, ['g1f3']);
  assert.equal(engine.ponderhit(search, { onInfo: () => {}, onBest: () => got.push('late') }), false);
  assert.deepEqual(worker.posted.slice(-1), ['ponderhit']);
});
