// Time controls and players' clocks: the "--tc" text, what "go" tells the
// engine, and each reply judged against the clock it was given.

// "B", "B+I", "M/B" or "M/B+I": B seconds on the clock, I seconds added after
// every move, and with M a period of M moves, after whose last move B seconds
// are added again.
export function parseTc(text) {
  const m = /^(?:(\d+)\/)?(\d+(?:\.\d+)?)(?:\+(\d+(?:\.\d+)?))?$/.exec(text);
  if (!m) throw new Error(`bad --tc "${text}", expected seconds+increment like 2+0.05 or moves/seconds like 40/20`);
  const moves = m[1] === undefined ? 0 : Number(m[1]);
  const baseMs = Math.round(Number(m[2]) * 1000);
  const incMs = Math.round(Number(m[3] ?? 0) * 1000);
  if (baseMs <= 0) throw new Error('--tc needs a positive clock');
  if (m[1] !== undefined && moves <= 0) throw new Error('--tc needs at least one move per period');
  return { baseMs, incMs, moves, text };
}

// One player's clock. `ms` is the time left, exact to the fraction of a
// millisecond measured; `moves` counts the moves this player has made in
// the game.
export class Clock {
  constructor(tc) {
    this.tc = tc;
    this.ms = tc.baseMs;
    this.moves = 0;
  }

  // Moves left in the current period for this player, the one about to be
  // played included (1 on a period's last move); null without periods.
  movesToGo() {
    const n = this.tc.moves;
    return n ? n - (this.moves % n) : null;
  }

  // What "go" gives as this clock: whole milliseconds, never below 0.
  sent() {
    return Math.max(0, Math.floor(this.ms));
  }

  // Charges a reply that took `elapsedMs`. Returns the time that was left
  // when it arrived (negative when it came after the clock ran out) and
  // whether that loses on time, more than `marginMs` past the clock. The
  // reply is judged against the clock as it was given, before the
  // increment and before a new period's time: a late last move of a period
  // loses. Only a reply in time earns the increment and the new period.
  spend(elapsedMs, marginMs = 0) {
    const left = this.ms - elapsedMs;
    if (left < -marginMs) return { left, late: true };
    this.moves++;
    const newPeriod = this.tc.moves > 0 && this.moves % this.tc.moves === 0;
    this.ms = left + this.tc.incMs + (newPeriod ? this.tc.baseMs : 0);
    return { left, late: false };
  }
}

// The "go" line for the player to move, as tournament managers write it:
// both clocks; the increments only when there is one; "movestogo" only with
// periods, for the side to move.
export function goCommand(white, black, mover) {
  const inc = mover.tc.incMs;
  const mtg = mover.movesToGo();
  return `go wtime ${white.sent()} btime ${black.sent()}` +
    (inc > 0 ? ` winc ${inc} binc ${inc}` : '') +
    (mtg !== null ? ` movestogo ${mtg}` : '');
}
