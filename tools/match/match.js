#!/usr/bin/env node
// Tessaryn match harness: plays the engine against stockfish or itself and
// checks its UCI conduct. `node tools/match/match.js --help` lists options.

import { existsSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
if (!existsSync(join(here, 'node_modules', 'chess.js', 'package.json'))) {
  // npm's own chatter goes to stderr so stdout stays the match report.
  execFileSync('npm', ['ci', '--no-audit', '--no-fund', '--loglevel=error'], { cwd: here, stdio: ['ignore', 2, 2] });
}
const { main } = await import('./lib/main.js');
process.exitCode = await main(process.argv.slice(2));
