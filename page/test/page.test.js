// The page in Debian's headless Chromium, used through its own controls as a person
// would: a whole game against the engine, analysis lines against the native engine's,
// the special moves, a game lost on time, offline use and a browser that cannot run it.
// Environment: PAGE_DIR (a built page, default: built here from ../dist/web), TESSARYN (the
// native engine, default ../build/release/tessaryn or ../tessaryn), CHROMIUM (default
// /usr/bin/chromium), SHOTS (the folder for screenshots, default ../build/page-test).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { Chess } from 'chess.js';
import { serve } from '../serve.js';

const here = dirname(fileURLToPath(import.meta.url));
const repo = resolve(here, '..', '..');
const shots = resolve(process.env.SHOTS || join(repo, 'build', 'page-test'));
const native = process.env.TESSARYN || [join(repo, 'build', 'release', 'tessaryn'), join(repo, 'tessaryn')].find(existsSync);
mkdirSync(shots, { recursive: true });

let site;
let server;
let bareServer;
let browser;
const scratch = mkdtempSync(join(tmpdir(), 'tessaryn-page-'));

before(async () => {
  site = process.env.PAGE_DIR;
  if (!site) {
    site = join(scratch, 'site');
    execFileSync(process.execPath, [join(here, '..', 'build.js'), site], { stdio: 'inherit' });
  }
  server = await serve(site, { port: 0 });
  bareServer = await serve(site, { port: 0, isolation: false });
  // Root has no user namespaces for Chromium's sandbox here: only then without it.
  const sandbox = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: [...sandbox, '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  bareServer?.close();
  rmSync(scratch, { recursive: true, force: true });
});

const url = s => `http://127.0.0.1:${s.address().port}/`;

// A fresh browser context (its own storage and service workers) with the page loaded and
// its engine ready; every console error and uncaught exception is kept in page.errors.
// The engine's lines both ways are in the page's sentLines and engineLines.
async function open({ site = server } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  // Every line the page posts to the engine's worker and every line it gets back.
  await context.addInitScript(() => {
    window.sentLines = [];
    window.engineLines = [];
    window.Worker = class extends window.Worker {
      constructor(...args) {
        super(...args);
        this.addEventListener('message', e => window.engineLines.push(String(e.data)));
      }
      postMessage(message, ...rest) {
        window.sentLines.push(String(message));
        return super.postMessage(message, ...rest);
      }
    };
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('console', m => m.type() === 'error' && page.errors.push(m.text()));
  page.on('pageerror', e => page.errors.push(e.message));
  await page.goto(url(site));
  await page.waitForSelector('body.ready', { timeout: 60000 });
  return { context, page };
}

async function close({ context, page }) {
  assert.deepEqual(page.errors, [], 'the browser console shows no error');
  await context.close();
}

const fen = page => page.$eval('#board-wrap', e => e.dataset.fen);

async function squareAt(page, square) {
  const box = await page.locator('#board').boundingBox();
  const white = (await page.$eval('#board-wrap', e => e.dataset.orientation)) === 'white';
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const x = white ? file : 7 - file;
  const y = white ? 7 - rank : rank;
  return { x: box.x + (x + 0.5) * (box.width / 8), y: box.y + (y + 0.5) * (box.height / 8) };
}

// A move made on the board: two clicks, or a drag from the piece to its square; returns
// once the page has taken it (or asks for the promotion piece).
async function move(page, from, to, how = 'click') {
  const before = await fen(page);
  const a = await squareAt(page, from);
  const b = await squareAt(page, to);
  if (how === 'click') {
    await page.mouse.click(a.x, a.y);
    await page.mouse.click(b.x, b.y);
  } else {
    await page.waitForTimeout(250); // as a hand would: after the last move's animation
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 4 });
    await page.mouse.move(b.x, b.y, { steps: 4 });
    await page.mouse.up();
  }
  await page.waitForFunction(f => document.querySelector('#board-wrap').dataset.fen !== f || !document.querySelector('#promotion').hidden, before);
}

async function setFen(page, text) {
  await page.fill('#fen', text);
  await page.click('#fen-set');
  await page.waitForFunction(f => document.querySelector('#board-wrap').dataset.fen === f, text);
}

const sans = page => page.$$eval('#moves .move', b => b.map(e => e.textContent));

// A small seeded random generator: the same game on every run with the same replies.
function random(seed) {
  return () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);
}

// The person of the game test: a mate when there is one, else the most valuable
// capture, else any move.
function choose(chess, rand) {
  const moves = chess.moves({ verbose: true });
  const mate = moves.find(m => m.san.endsWith('#'));
  if (mate) return mate;
  const value = { p: 1, n: 3, b: 3, r: 5, q: 9 };
  const captures = moves.filter(m => m.captured).sort((x, y) => value[y.captured] - value[x.captured]);
  if (captures.length && rand() < 0.8) return captures[0];
  return moves[Math.floor(rand() * moves.length)];
}

// The native engine's output for the commands, up to its bestmove.
function search(engine, commands) {
  return new Promise((done, fail) => {
    const child = spawn(engine, [], { stdio: ['pipe', 'pipe', 'inherit'] });
    let out = '';
    child.on('error', fail);
    child.stdout.on('data', d => {
      out += d;
      if (/^bestmove/m.test(out)) child.stdin.end('quit\n');
    });
    child.on('close', () => done(out));
    child.stdin.write(commands.map(c => c + '\n').join(''));
  });
}

async function startGame(page, { side = 'white', clock = 'none', minutes, increment, movetime, level, variant, number }) {
  await page.click('.tabs button[data-tab="play"]');
  await page.selectOption('#new-game select[name="side"]', side);
  await page.selectOption('#new-game select[name="clock"]', clock);
  if (minutes !== undefined) await page.fill('#new-game input[name="minutes"]', String(minutes));
  if (increment !== undefined) await page.fill('#new-game input[name="increment"]', String(increment));
  if (movetime) await page.selectOption('#new-game select[name="movetime"]', String(movetime));
  if (level && (await page.isVisible('#level-field'))) await page.selectOption('#level', level);
  if (variant) await page.selectOption('#new-game select[name="variant"]', variant);
  if (number !== undefined) await page.fill('#new-game input[name="number"]', String(number));
  await page.click('#start');
}

describe('the page in Chromium', () => {
  test('a whole game against the engine at its lowest level, to its end, and its PGN', { timeout: 600000 }, async () => {
    const session = await open();
    const { page } = session;
    // The lowest level where the engine declares UCI_LimitStrength and UCI_Elo.
    const levels = await page.$$eval('#level option', o => o.map(e => e.value));
    await startGame(page, { side: 'white', movetime: 200, level: levels[1] });
    if (levels.length > 1) {
      assert.deepEqual(levels.slice(0, 2), ['full', '800']);
      const sent = await page.evaluate(() => window.sentLines);
      assert.ok(sent.includes('setoption name UCI_LimitStrength value true') && sent.includes('setoption name UCI_Elo value 800'), sent.join(' | '));
      assert.equal(await page.textContent('#player-top .name'), 'Tessaryn (800)');
    }
    const rand = random(7);
    let made = 0;
    for (;;) {
      await page.waitForFunction(
        () => document.querySelector('#status').dataset.over === 'true' || document.querySelector('#board-wrap').dataset.movable === 'white',
        null,
        { timeout: 60000 },
      );
      if ((await page.$eval('#status', e => e.dataset.over)) === 'true') break;
      const chess = new Chess(await fen(page));
      const m = choose(chess, rand);
      await move(page, m.from, m.to, made % 2 ? 'drag' : 'click');
      if (m.promotion) await page.click(`#promotion button[data-role="${{ q: 'queen', r: 'rook', b: 'bishop', n: 'knight' }[m.promotion]}"]`);
      made++;
      if (made === 6) await page.screenshot({ path: join(shots, 'play.png') });
    }
    const status = await page.textContent('#status');
    const pgn = await page.inputValue('#pgn');
    const check = new Chess();
    check.loadPgn(pgn); // throws on an illegal move
    const result = /\[Result "([^"]+)"\]/.exec(pgn)[1];
    assert.ok(check.isGameOver(), `the game is over on the board: ${status}`);
    const expected = check.isCheckmate() ? (check.turn() === 'w' ? '0-1' : '1-0') : '1/2-1/2';
    assert.equal(result, expected, status);
    const reason = check.isCheckmate() ? 'Checkmate' : check.isStalemate() ? 'Stalemate' : check.isInsufficientMaterial() ? 'Insufficient material' : check.isThreefoldRepetition() ? 'Threefold repetition' : 'Fifty moves';
    assert.ok(status.startsWith(reason), `"${status}" says ${reason}`);
    assert.equal((await sans(page)).length, check.history().length);
    await page.waitForTimeout(400); // the last move's animation
    await page.screenshot({ path: join(shots, 'play-end.png') });
    await close(session);
  });

  test('analysis with three lines on a fresh engine shows, for an iteration, the native engine\'s lines', { timeout: 300000 }, async t => {
    if (!native) return t.skip('no native engine built (TESSARYN)');
    const position = 'r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R1BQKB1R w KQ - 0 8';
    const depth = 9;
    const session = await open();
    const { page } = session;
    await page.click('.tabs button[data-tab="analyse"]');
    await setFen(page, position);
    await page.selectOption('#multipv', '3');
    // Every line the page shows, as it shows it.
    await page.evaluate(() => {
      window.shownLines = [];
      new MutationObserver(() => {
        for (const row of document.querySelectorAll('#lines .line[data-pv]')) {
          const seen = { multipv: row.dataset.multipv, depth: Number(row.dataset.depth), pv: row.dataset.pv, san: [...row.querySelectorAll('.pv-move')].map(b => b.textContent).join(' ') };
          const last = window.shownLines.findLast(l => l.multipv === seen.multipv);
          if (!last || last.depth !== seen.depth || last.pv !== seen.pv) window.shownLines.push(seen);
        }
      }).observe(document.querySelector('#lines'), { subtree: true, childList: true, attributes: true });
    });
    await page.click('#analyse-toggle');
    await page.waitForFunction(d => window.shownLines.filter(l => l.depth > d).length >= 3, depth, { timeout: 240000 });
    if (await page.evaluate(() => window.engineLines.some(l => l.startsWith('option name UCI_ShowWDL ')))) {
      // Win, draw and loss in per cent for each line, where the engine has them.
      for (const text of await page.$$eval('#lines .line .wdl', l => l.map(e => e.textContent))) {
        const figures = /^W (\d+\.\d)% · D (\d+\.\d)% · L (\d+\.\d)%$/.exec(text).slice(1).map(Number);
        assert.ok(Math.abs(figures.reduce((a, b) => a + b) - 100) < 0.2, text);
      }
      assert.equal(await page.$$eval('#lines .line .wdl', l => l.length), 3);
    }
    await page.screenshot({ path: join(shots, 'analysis.png') });
    await page.click('#analyse-toggle');
    const shown = await page.evaluate(d => window.shownLines.filter(l => l.depth === d), depth);
    const out = await search(native, ['setoption name MultiPV value 3', `position fen ${position}`, `go depth ${depth}`]);
    const lines = out.split('\n').filter(l => new RegExp(`^info depth ${depth} multipv \\d`).test(l));
    const want = lines.map(l => ({ multipv: /multipv (\d+)/.exec(l)[1], pv: / pv (.*)$/.exec(l)[1].trim() }));
    assert.equal(want.length, 3, out);
    for (const w of want) {
      const got = shown.filter(l => l.multipv === w.multipv).at(-1);
      assert.ok(got, `line ${w.multipv} at depth ${depth} was shown`);
      assert.equal(got.pv, w.pv, `line ${w.multipv}`);
      const chess = new Chess(position);
      assert.equal(got.san, w.pv.split(' ').map(m => chess.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] }).san).join(' '));
    }
    // A move of a line played on the board by a click.
    const second = await page.$eval('#lines .line[data-multipv="1"]', row => row.dataset.pv.split(' ').slice(0, 2).join(' '));
    await page.click('#lines .line[data-multipv="1"] .pv-move[data-index="1"]');
    const after = new Chess(position);
    for (const m of second.split(' ')) after.move({ from: m.slice(0, 2), to: m.slice(2, 4), promotion: m[4] });
    assert.equal(await fen(page), after.fen());
    await close(session);
  });

  test('promotion, castling both ways, en passant, threefold repetition, a PGN stepped through', { timeout: 180000 }, async () => {
    const session = await open();
    const { page } = session;
    await page.click('.tabs button[data-tab="analyse"]');
    await setFen(page, '4k3/P7/8/8/8/8/8/4K3 w - - 0 1');
    await page.fill('#fen', '4k3/8/8/8/8/8/8/4K2K w - - 0 1');
    await page.click('#fen-set');
    assert.match(await page.textContent('#message'), /not legal/);
    assert.equal(await fen(page), '4k3/P7/8/8/8/8/8/4K3 w - - 0 1');
    await move(page, 'a7', 'a8', 'drag');
    await page.keyboard.press('Escape'); // changed its mind: the pawn goes back
    assert.equal(await page.isVisible('#promotion'), false);
    assert.equal(await fen(page), '4k3/P7/8/8/8/8/8/4K3 w - - 0 1');
    await move(page, 'a7', 'a8', 'drag');
    await page.click('#promotion button[data-role="knight"]');
    assert.equal(await fen(page), 'N3k3/8/8/8/8/8/8/4K3 b - - 0 1');
    await setFen(page, 'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1');
    await move(page, 'e1', 'g1');
    await move(page, 'e8', 'a8', 'drag'); // the king onto its rook
    assert.equal(await fen(page), '2kr3r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 w - - 2 2');
    assert.deepEqual(await sans(page), ['O-O', 'O-O-O']);
    await setFen(page, '4k3/8/8/8/3p4/8/4P3/4K3 w - - 0 1');
    await move(page, 'e2', 'e4');
    await move(page, 'd4', 'e3');
    assert.equal(await fen(page), '4k3/8/8/8/8/4p3/8/4K3 w - - 0 2');
    assert.deepEqual(await sans(page), ['e4', 'dxe3']);
    await setFen(page, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1');
    for (const [from, to] of [['g1', 'f3'], ['g8', 'f6'], ['f3', 'g1'], ['f6', 'g8'], ['g1', 'f3'], ['g8', 'f6'], ['f3', 'g1']]) await move(page, from, to);
    assert.equal(await page.isVisible('#analysis-status'), false);
    await move(page, 'f6', 'g8');
    assert.equal(await page.textContent('#analysis-status'), 'Threefold repetition. Draw.');
    assert.equal(await page.$eval('#board-wrap', e => e.dataset.movable), '', 'no move after the draw');
    // A PGN stepped through with the buttons and the arrow keys.
    await page.fill('#pgn-input', '[Event "x"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *');
    await page.click('#pgn-load');
    assert.equal(await fen(page), 'r1bqkbnr/1ppp1ppp/p1n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 4');
    await page.click('#first');
    await page.click('#next');
    assert.equal(await fen(page), 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowLeft');
    assert.equal(await fen(page), 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2');
    await page.keyboard.press('End');
    assert.equal(await page.textContent('#moves .move.current'), 'a6');
    // A longer game analysed at its end: the picture of the analysis view.
    await page.fill('#pgn-input', '[White "Breyer"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8 13. Nf1 Bf8 14. Ng3 g6 *');
    await page.click('#pgn-load');
    assert.equal((await sans(page)).length, 28);
    await page.click('#analyse-toggle');
    await page.waitForFunction(() => document.querySelectorAll('#lines .line[data-depth]').length === 3 && Number(document.querySelector('#lines .line').dataset.depth) >= 8, null, { timeout: 120000 });
    await page.screenshot({ path: join(shots, 'analysis-game.png') });
    await page.click('#analyse-toggle');
    await close(session);
  });

  test('a Chess960 game by number, castled, and the engine answers', { timeout: 120000 }, async () => {
    const session = await open();
    const { page } = session;
    await startGame(page, { side: 'white', movetime: 200, variant: 'chess960', number: 11 });
    assert.equal(await fen(page), 'qnnrbkrb/pppppppp/8/8/8/8/PPPPPPPP/QNNRBKRB w KQkq - 0 1');
    await move(page, 'f1', 'g1'); // the king onto its rook: they swap
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 2, null, { timeout: 30000 });
    assert.equal((await sans(page))[0], 'O-O');
    assert.match(await fen(page), /\/QNNRBRKB b kq - 1 1$|\/QNNRBRKB w kq - \d+ 2$/);
    assert.match(await page.inputValue('#pgn'), /\[Variant "Chess960"\][\s\S]*1\. O-O /);
    await close(session);
  });

  test('pondering on the person\'s time, a take-back, the board flipped, resigning, the PGN downloaded', { timeout: 180000 }, async () => {
    const session = await open();
    const { page } = session;
    const sent = () => page.evaluate(() => window.sentLines);
    // The first time the engine ponders after the from-th line sent: that line's index
    // and the ponder move (the last move of the position before it).
    const pondering = async (from = 0) => {
      await page.waitForFunction(n => window.sentLines.slice(n).some(l => l.startsWith('go ponder')), from, { timeout: 60000 });
      const lines = await sent();
      const index = lines.findIndex((l, i) => i >= from && l.startsWith('go ponder'));
      return { index, move: lines[index - 1].split(' ').at(-1) };
    };
    const moves = n => page.waitForFunction(k => document.querySelectorAll('#moves .move').length === k, n, { timeout: 60000 });
    await page.check('#new-game input[name="ponder"]');
    // Without a clock the pondering search has the game's time a move.
    await startGame(page, { side: 'black', movetime: 200 });
    const untimed = await pondering();
    assert.equal((await sent())[untimed.index], 'go ponder movetime 200');
    await move(page, untimed.move.slice(0, 2), untimed.move.slice(2, 4));
    await moves(3);
    const start = (await sent()).length;
    await startGame(page, { side: 'black', clock: '1+0' });
    assert.ok((await sent()).includes('setoption name Ponder value true'));
    // The move it expects: a ponderhit, and its answer.
    const expected = await pondering(start);
    await move(page, expected.move.slice(0, 2), expected.move.slice(2, 4));
    await moves(3);
    assert.equal((await sent())[expected.index + 1], 'ponderhit');
    // Another move: the pondering stops and a new search answers.
    const { index: second, move: ponder } = await pondering(expected.index + 1);
    const before = await fen(page);
    const other = new Chess(before).moves({ verbose: true }).find(m => m.from + m.to !== ponder.slice(0, 4));
    await move(page, other.from, other.to);
    await moves(5);
    const lines = await sent();
    assert.deepEqual(lines.slice(second + 1, second + 4).map(l => l.split(' ')[0]), ['stop', 'position', 'go'], lines.slice(second).join(' | '));
    assert.match(lines[second + 3], /^go wtime \d+ btime \d+ winc 0 binc 0$/);
    await page.click('#takeback');
    assert.equal(await fen(page), before);
    assert.equal((await sans(page)).length, 3);
    await page.click('#flip');
    assert.equal(await page.$eval('#board-wrap', e => e.dataset.orientation), 'white');
    await page.click('#resign');
    assert.equal(await page.textContent('#status'), 'Black resigned. White wins (Tessaryn).');
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    const saved = await readFile(await download.path(), 'utf8');
    assert.equal(saved, await page.inputValue('#pgn'));
    assert.match(saved, /\[Black "You"\]\n\[Result "1-0"\][\s\S]*\[TimeControl "60\+0"\][\s\S]*\[Termination "normal"\]/);
    const check = new Chess();
    check.loadPgn(saved);
    assert.equal(check.history().length, 3);
    await close(session);
  });

  test('a timed game: the person\'s clock runs out and the game is lost on time', { timeout: 60000 }, async () => {
    const session = await open();
    const { page } = session;
    await startGame(page, { side: 'white', clock: 'custom', minutes: 0.05, increment: 0 });
    assert.match(await page.textContent('#player-bottom .clock'), /^0:0[23]\.\d$/);
    await page.waitForFunction(() => document.querySelector('#status').dataset.over === 'true', null, { timeout: 20000 });
    assert.equal(await page.textContent('#status'), 'White lost on time. Black wins (Tessaryn).');
    assert.equal(await page.textContent('#player-bottom .clock'), '0:00.0');
    assert.match(await page.inputValue('#pgn'), /\[Result "0-1"\][\s\S]*\[Termination "time forfeit"\]/);
    await close(session);
  });

  test('once loaded it works offline', { timeout: 120000 }, async () => {
    const session = await open();
    const { context, page } = session;
    await page.evaluate(() => navigator.serviceWorker.ready);
    await context.setOffline(true);
    await page.reload();
    await page.waitForSelector('body.ready', { timeout: 60000 });
    await startGame(page, { side: 'black', movetime: 200 });
    await page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1, null, { timeout: 30000 });
    await context.setOffline(false);
    await close(session);
  });

  test('a host without the isolation headers: the service worker adds them; without it the page says why it cannot run', { timeout: 120000 }, async () => {
    const session = await open({ site: bareServer });
    assert.equal(await session.page.evaluate(() => crossOriginIsolated), true);
    await startGame(session.page, { side: 'black', movetime: 200 });
    await session.page.waitForFunction(() => document.querySelectorAll('#moves .move').length === 1, null, { timeout: 30000 });
    await close(session);
    const context = await browser.newContext({ serviceWorkers: 'block' });
    const page = await context.newPage();
    await page.goto(url(bareServer));
    await page.waitForSelector('#problem:not([hidden])');
    assert.match(await page.textContent('#problem'), /not cross-origin isolated/);
    await context.close();
  });
});
