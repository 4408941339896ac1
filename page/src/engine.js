// The engine as the page sees it: the package's Web Worker, one UCI line per message
// each way. One search at a time: a new one first stops the one running and waits for
// its "bestmove", so that no answer is taken for the wrong position.
import { parseBestmove, parseInfo, parseOption } from './uci.js';

export class Engine {
  constructor(url, { log = () => {}, fail = () => {} } = {}) {
    this.worker = new Worker(url);
    this.log = log;
    this.options = new Map(); // lower-case name -> parsed option
    this.name = 'Tessaryn';
    this.waiters = []; // { test(line), resolve }
    this.search = undefined; // { onInfo, onBest, done }
    this.queue = Promise.resolve();
    this.worker.onmessage = e => this.receive(String(e.data));
    this.worker.onerror = e => {
      this.log(`engine error: ${e.message || e}`, 'error');
      fail(e.message || String(e));
    };
  }

  send(line) {
    this.log(line, 'in');
    this.worker.postMessage(line);
  }

  // Resolves with the first line that passes test.
  expect(test) {
    return new Promise(resolve => this.waiters.push({ test, resolve }));
  }

  receive(line) {
    this.log(line, 'out');
    if (line.startsWith('option ')) {
      const option = parseOption(line);
      if (option) this.options.set(option.name.toLowerCase(), option);
    } else if (line.startsWith('id name ')) {
      this.name = line.slice(8);
    }
    const search = this.search;
    if (search && line.startsWith('info ')) {
      const info = parseInfo(line);
      if (info) search.onInfo(info);
    } else if (search && line.startsWith('bestmove')) {
      this.search = undefined;
      search.done(parseBestmove(line));
    }
    this.waiters = this.waiters.filter(w => !(w.test(line) && (w.resolve(line), true)));
  }

  async start() {
    const ok = this.expect(l => l === 'uciok');
    this.send('uci');
    await ok;
    await this.ready();
  }

  ready() {
    const ok = this.expect(l => l === 'readyok');
    this.send('isready');
    return ok;
  }

  option(name) {
    return this.options.get(name.toLowerCase());
  }

  // Sets an option the engine declared; the others are left alone.
  setOption(name, value) {
    const option = this.option(name);
    if (!option) return false;
    this.send(option.type === 'button' ? `setoption name ${option.name}` : `setoption name ${option.name} value ${value}`);
    return true;
  }

  // Runs fn (which may send commands) once no search is running: each call waits its turn.
  exclusive(fn) {
    const run = this.queue.then(async () => {
      await this.stop();
      return fn();
    });
    this.queue = run.catch(() => {});
    return run;
  }

  // Stops the running search, if any, and waits for its bestmove, which nobody gets.
  async stop() {
    const search = this.search;
    if (!search) return;
    search.onInfo = () => {};
    search.onBest = () => {};
    const finished = search.finished;
    this.send('stop');
    await finished;
  }

  // Starts a search after the commands before (position and setoption lines); calls
  // onInfo(info) for every scored line and onBest({ move, ponder }) at its end.
  go(commands, goLine, { onInfo = () => {}, onBest = () => {} } = {}) {
    return this.exclusive(() => {
      for (const c of commands) this.send(c);
      let done;
      const search = { onInfo, onBest, finished: new Promise(r => (done = r)) };
      search.done = best => {
        done();
        search.onBest(best);
      };
      this.search = search;
      this.send(goLine);
      return search;
    });
  }

  // A pondering search turns into the real one: its handlers are replaced.
  ponderhit(search, { onInfo, onBest }) {
    if (this.search !== search) return false;
    search.onInfo = onInfo;
    search.onBest = onBest;
    this.send('ponderhit');
    return true;
  }

  terminate() {
    this.worker.terminate();
  }
}
