// What the tests of the WebAssembly package share: where the package is, the fixed-depth
// fingerprints and the bench signature of the repository, and a UCI session over lines.
'use strict';
const fs = require('fs');
const path = require('path');

const root = path.resolve(__dirname, '../..');
// The built package: `make wasm` writes it into dist/web.
const packageDir = process.env.TESSARYN_WEB ? path.resolve(process.env.TESSARYN_WEB) : path.join(root, 'dist/web');
const signature = fs.readFileSync(path.join(root, 'bench/signature'), 'utf8').trim();

// Rows: fen, depth, the last iteration's score line and nodes line (without time and
// nps), the bestmove line; each the output of a fresh engine with the default table.
function readFingerprints() {
  return fs.readFileSync(path.join(root, 'tests/data/fingerprints.tsv'), 'utf8')
    .split('\n')
    .filter((line) => line && !line.startsWith('#'))
    .map((line) => {
      const [fen, depth, scoreLine, nodesLine, bestmove] = line.split('\t');
      return { fen, depth: Number(depth), scoreLine, nodesLine, bestmove };
    });
}

function withoutClock(line) {
  return line.replace(/ time \d+/, '').replace(/ nps \d+/, '');
}

// A session over an engine whose lines arrive one at a time: `send(line)` writes one
// command, and `next(pattern)` resolves with the lines that came after the last call,
// up to and including the first that matches (it rejects after `ms` milliseconds).
class Session {
  constructor(send) {
    this.send = send;
    this.lines = [];
    this.waiting = null;
  }

  // Called with each line the engine writes.
  receive(line) {
    this.lines.push(line);
    if (this.waiting) this.waiting();
  }

  next(pattern, ms = 30000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.waiting = null;
        reject(new Error(`no line matching ${pattern} within ${ms} ms; last lines: ${this.lines.slice(-5).join(' | ')}`));
      }, ms);
      this.waiting = () => {
        const i = this.lines.findIndex((line) => pattern.test(line));
        if (i < 0) return;
        clearTimeout(timer);
        this.waiting = null;
        resolve(this.lines.splice(0, i + 1));
      };
      this.waiting();
    });
  }
}

// Every fingerprint row searched in one session, each after "ucinewgame" (which clears
// the table, as a fresh engine has it); returns the rows whose output differs, with it.
async function fingerprintMismatches(session, rows) {
  const wrong = [];
  for (const row of rows) {
    session.send('ucinewgame');
    session.send(`position fen ${row.fen}`);
    session.send(`go depth ${row.depth}`);
    const lines = await session.next(/^bestmove/);
    const got = [lines[lines.length - 3], lines[lines.length - 2]].map(withoutClock).concat(lines[lines.length - 1]);
    const want = [row.scoreLine, row.nodesLine, row.bestmove];
    if (got.join('\n') !== want.join('\n')) wrong.push({ fen: row.fen, depth: row.depth, got, want });
  }
  return wrong;
}

module.exports = { root, packageDir, signature, readFingerprints, withoutClock, Session, fingerprintMismatches };
