// A game worker thread: plays the games the main thread sends it, one at a
// time, on its own event loop. The engines' output is read and timed here,
// so no other game's work (checking info lines, writing a PGN, garbage
// collection) can hold a clock up.

import { parentPort, workerData } from 'node:worker_threads';
import { playGame } from './game.js';
import { processHooks } from './engine.js';
import { makeRng } from './rng.js';

const { cfg } = workerData;
processHooks.started = (pid) => parentPort.postMessage({ type: 'started', pid });
processHooks.ended = (pid) => parentPort.postMessage({ type: 'ended', pid });

parentPort.on('message', async ({ index, opening, aIsWhite, seed }) => {
  try {
    const game = await playGame({ index, opening, aIsWhite, cfg, rng: makeRng(seed) });
    parentPort.postMessage({ type: 'result', game });
  } catch (e) {
    parentPort.postMessage({ type: 'error', stack: e.stack || String(e) });
  }
});
