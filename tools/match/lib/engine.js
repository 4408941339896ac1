// A UCI engine process behind pipes: line framing, a timestamped dialogue,
// waiting for lines, isready/readyok pairing, and optionally a lag on
// everything the engine sends.

import { spawn } from 'node:child_process';

// Monotonic milliseconds, fractional.
export function nowMs() {
  return Number(process.hrtime.bigint()) / 1e6;
}

export class EngineExit extends Error {
  constructor(engine) {
    super(`${engine.label} exited (${engine.exitText()})`);
    this.engine = engine;
  }
}

export class Timeout extends Error {
  constructor(what, ms) {
    super(`no ${what} within ${Math.round(ms)} ms`);
    this.what = what;
  }
}

// Every process started here, so an interrupted run can kill them all.
export const liveEngines = new Set();

// Called with the pid of each process started and ended here; a game
// worker thread tells the main thread, which kills them on an interrupt.
export const processHooks = { started: null, ended: null };

export class Engine {
  // label names the engine in the dialogue ("A" or "B"); t0 is the
  // nowMs() that dialogue times count from. With delayMs, all the engine's
  // output, and its exit, reach the rest of the harness that much later
  // than they came out of the pipe, in order: a slow link between the
  // engine and the referee, on which every deadline and clock is measured.
  constructor({ path, args = [], label, t0 = nowMs(), delayMs = 0 }) {
    this.path = path;
    this.args = args;
    this.label = label;
    this.t0 = t0;
    this.delayMs = delayMs;
    this.lag = []; // { due, fn }: output held back by delayMs, oldest first
    this.lagTimer = null;
    this.dialogue = []; // { t, dir: '>' | '<' | '!', text }
    this.waiters = [];
    this.readyQueue = [];
    this.onLine = null; // (line, t) for every line except readyok
    this.exit = null; // { code, signal, t } once exited
    this.quitSent = false;
    this.id = { name: null, author: null };
    this.options = new Map(); // advertised option name -> its line
  }

  start() {
    this.proc = spawn(this.path, this.args, { stdio: ['pipe', 'pipe', 'pipe'] });
    liveEngines.add(this);
    if (this.proc.pid && processHooks.started) processHooks.started(this.proc.pid);
    this.exited = new Promise((resolve) => {
      let seen = false;
      const done = (code, signal) => {
        if (seen) return;
        seen = true;
        // Like the end of a slow link, the exit is seen after the last line.
        this.receive(() => {
          this.exit = { code, signal, t: nowMs() };
          liveEngines.delete(this);
          if (this.proc.pid && processHooks.ended) processHooks.ended(this.proc.pid);
          this.note(`process ended: ${this.exitText()}`);
          const err = new EngineExit(this);
          for (const w of this.waiters.splice(0)) w.reject(err);
          for (const r of this.readyQueue.splice(0)) r.fail(err);
          resolve(this.exit);
        });
      };
      this.proc.on('exit', done);
      this.proc.on('error', (e) => {
        this.note(`process error: ${e.message}`);
        done(null, null);
      });
    });
    this.proc.stdin.on('error', () => {}); // EPIPE after a crash; the exit handler reports it
    let buf = '';
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      // Every line of a chunk is stamped with the chunk's arrival (with a
      // lag, its delivery), so time spent on earlier lines is never charged
      // to the engine.
      const t = nowMs();
      buf += chunk;
      const lines = [];
      let nl;
      while ((nl = buf.indexOf('\n')) >= 0) {
        lines.push(buf.slice(0, nl).replace(/\r$/, ''));
        buf = buf.slice(nl + 1);
      }
      if (lines.length) this.receive((at) => { for (const line of lines) this.handle(line, at); }, t);
    });
    this.proc.stdout.on('end', () => {
      const rest = buf.replace(/\r$/, '');
      buf = '';
      if (rest) this.receive((t) => this.handle(rest, t));
    });
    let ebuf = '';
    this.proc.stderr.setEncoding('utf8');
    this.proc.stderr.on('data', (chunk) => {
      ebuf += chunk;
      let nl;
      while ((nl = ebuf.indexOf('\n')) >= 0) {
        this.log('!', ebuf.slice(0, nl));
        ebuf = ebuf.slice(nl + 1);
      }
    });
    this.proc.stderr.on('end', () => {
      if (ebuf) this.log('!', ebuf);
      ebuf = '';
    });
  }

  // Passes what came from the engine at `arrival` on to fn(t), t being the
  // time the harness receives it: at once, or delayMs later and after
  // everything the engine sent before.
  receive(fn, arrival = nowMs()) {
    if (this.delayMs <= 0) {
      fn(arrival);
      return;
    }
    this.lag.push({ due: arrival + this.delayMs, fn });
    if (this.lagTimer === null && this.lag.length === 1) this.lagWake();
  }

  lagWake() {
    const wait = this.lag[0].due - nowMs();
    // A timer may fire a fraction of a millisecond early; what is not due
    // then waits for the next one.
    if (wait > 0) this.lagTimer = setTimeout(() => this.lagFlush(), Math.ceil(wait));
    else this.lagFlush();
  }

  lagFlush() {
    this.lagTimer = null;
    const t = nowMs();
    while (this.lag.length && this.lag[0].due <= t) this.lag.shift().fn(t);
    if (this.lag.length && this.lagTimer === null) this.lagWake();
  }

  exitText() {
    if (!this.exit) return 'running';
    if (this.exit.code === null && this.exit.signal === null) return 'could not be started';
    return this.exit.signal ? `signal ${this.exit.signal}` : `status ${this.exit.code}`;
  }

  log(dir, text, t = nowMs()) {
    this.dialogue.push({ t: t - this.t0, dir, text });
  }

  // A harness remark in the dialogue.
  note(text) {
    this.log('#', text);
  }

  send(line) {
    this.log('>', line);
    if (!this.exit && this.proc.stdin.writable) this.proc.stdin.write(line + '\n');
  }

  handle(line, t = nowMs()) {
    this.log('<', line, t);
    if (line.trim() === 'readyok') {
      const r = this.readyQueue.shift();
      if (r) r.done(t);
      else if (this.onLine) this.onLine(line, t);
      return;
    }
    const k = this.waiters.findIndex((w) => w.test(line));
    if (k >= 0) {
      const [w] = this.waiters.splice(k, 1);
      w.resolve({ line, t });
      return;
    }
    if (this.onLine) this.onLine(line, t);
  }

  // Resolves with { line, t } for the first line that `test` accepts;
  // rejects with Timeout after timeoutMs, or EngineExit.
  waitLine(test, timeoutMs, what) {
    if (this.exit) return Promise.reject(new EngineExit(this));
    return new Promise((resolve, reject) => {
      const w = { test };
      const timer = setTimeout(() => {
        this.waiters.splice(this.waiters.indexOf(w), 1);
        this.note(`timeout: ${what}`);
        reject(new Timeout(what, timeoutMs));
      }, timeoutMs);
      w.resolve = (v) => { clearTimeout(timer); resolve(v); };
      w.reject = (e) => { clearTimeout(timer); reject(e); };
      this.waiters.push(w);
    });
  }

  // Sends "isready". Resolves with the reply time in ms. Calls onSlow(ms)
  // once when slowMs passes without "readyok"; rejects with Timeout after
  // hardMs, or EngineExit.
  isready({ slowMs, hardMs, onSlow }) {
    const sent = nowMs();
    this.send('isready');
    if (this.exit) return Promise.reject(new EngineExit(this));
    return new Promise((resolve, reject) => {
      const slow = setTimeout(() => onSlow && onSlow(slowMs), slowMs);
      const hard = setTimeout(() => {
        const k = this.readyQueue.indexOf(entry);
        if (k >= 0) this.readyQueue.splice(k, 1);
        clearTimeout(slow);
        this.note('timeout: readyok');
        reject(new Timeout('readyok', hardMs));
      }, hardMs);
      const entry = {
        done: (t) => { clearTimeout(slow); clearTimeout(hard); resolve(t - sent); },
        fail: (e) => { clearTimeout(slow); clearTimeout(hard); reject(e); },
      };
      this.readyQueue.push(entry);
    });
  }

  // "uci" up to "uciok", collecting id and option lines.
  async handshake(timeoutMs) {
    const prev = this.onLine;
    this.onLine = (line) => {
      const m = /^id\s+(name|author)\s+(.*)$/.exec(line);
      if (m) this.id[m[1]] = m[2];
      const o = /^option\s+name\s+(.*?)\s+type\s/.exec(line);
      if (o) this.options.set(o[1], line);
    };
    this.send('uci');
    try {
      await this.waitLine((l) => l.trim() === 'uciok', timeoutMs, 'uciok');
    } finally {
      this.onLine = prev;
    }
  }

  // Sends "quit"; resolves with { ok, text } once the process has ended
  // or after timeoutMs (then the process is killed).
  async quit(timeoutMs) {
    if (this.exit) return { ok: false, text: `already ended (${this.exitText()})` };
    this.quitSent = true;
    this.send('quit');
    let timer;
    const late = new Promise((r) => { timer = setTimeout(() => r(null), timeoutMs); });
    const ended = await Promise.race([this.exited, late]);
    clearTimeout(timer);
    if (!ended) {
      this.kill();
      await this.exited;
      return { ok: false, text: `still running ${timeoutMs} ms after quit` };
    }
    const ok = ended.code === 0 && !ended.signal;
    return { ok, text: ok ? 'exited with status 0' : `ended with ${this.exitText()} after quit` };
  }

  kill() {
    this.killed = true;
    if (!this.exit) {
      this.note('killed by the harness');
      this.proc.kill('SIGKILL');
    }
  }
}
