// Parsing and checking of UCI "info" lines.
//
// parseInfo() looks at the text only; checkInfoMoves() then plays the pv and
// currmove of a parsed line on the position the engine was searching.

// What the engine under test may print after "info".
export const STRICT_TOKENS = Object.freeze([
  'depth', 'seldepth', 'score', 'time', 'nodes', 'nps', 'pv', 'hashfull',
  'currmove', 'currmovenumber', 'string',
]);

// The full UCI vocabulary, for engines that print more (stockfish as the
// engine under test prints multipv, tbhits and score bounds).
export const UCI_TOKENS = Object.freeze([
  ...STRICT_TOKENS, 'multipv', 'tbhits', 'sbhits', 'cpuload', 'refutation', 'currline', 'wdl',
  'lowerbound', 'upperbound',
]);

const MOVE_RE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const INT_RE = /^-?\d+$/;

// Integer-valued tokens and their allowed range.
const INT_FIELDS = {
  depth: [0, Infinity],
  seldepth: [0, Infinity],
  time: [0, Infinity],
  nodes: [0, Infinity],
  nps: [0, Infinity],
  hashfull: [0, 1000],
  currmovenumber: [1, Infinity],
  multipv: [1, Infinity],
  tbhits: [0, Infinity],
  sbhits: [0, Infinity],
  cpuload: [0, 1000],
};

export function isMoveToken(tok) {
  return MOVE_RE.test(tok);
}

// Parses one line. Returns { fields, errors }: fields holds what was read
// (score as { kind: 'cp'|'mate', value, bound? }, pv/refutation/currline as
// arrays of move strings, string as the rest of the line); errors lists every
// problem found, empty when the line is good. `allowed` is a list of tokens.
export function parseInfo(line, allowed = STRICT_TOKENS) {
  const allow = new Set(allowed);
  const fields = {};
  const errors = [];
  const toks = line.trim().split(/\s+/);
  if (toks[0] !== 'info') return { fields, errors: ['not an info line'] };
  if (toks.length === 1) return { fields, errors: ['empty info line'] };

  const readInt = (name, i) => {
    const v = toks[i];
    if (v === undefined || !INT_RE.test(v)) {
      errors.push(`${name}: expected an integer, got ${v === undefined ? 'nothing' : `"${v}"`}`);
      return null;
    }
    return Number(v);
  };
  const readMoves = (i) => {
    const moves = [];
    while (i < toks.length && isMoveToken(toks[i])) moves.push(toks[i++]);
    return [moves, i];
  };

  let i = 1;
  while (i < toks.length) {
    const tok = toks[i++];
    if (!allow.has(tok)) {
      errors.push(`unknown token "${tok}"`);
      continue;
    }
    if (tok in fields) errors.push(`${tok} given twice`);

    if (tok in INT_FIELDS) {
      const v = readInt(tok, i);
      if (v !== null) {
        i++;
        const [lo, hi] = INT_FIELDS[tok];
        if (v < lo || v > hi) errors.push(`${tok} ${v} out of range`);
        fields[tok] = v;
      }
    } else if (tok === 'score') {
      const kind = toks[i];
      if (kind !== 'cp' && kind !== 'mate') {
        errors.push(`score: expected cp or mate, got ${kind === undefined ? 'nothing' : `"${kind}"`}`);
        continue;
      }
      i++;
      const v = readInt(`score ${kind}`, i);
      if (v === null) continue;
      i++;
      const score = { kind, value: v };
      if ((toks[i] === 'lowerbound' || toks[i] === 'upperbound') && allow.has(toks[i])) {
        score.bound = toks[i++];
      }
      fields.score = score;
    } else if (tok === 'pv' || tok === 'refutation') {
      const [moves, next] = readMoves(i);
      if (tok === 'refutation' && moves.length === 0) errors.push('refutation without moves');
      fields[tok] = moves;
      i = next;
    } else if (tok === 'currline') {
      if (toks[i] !== undefined && INT_RE.test(toks[i])) i++; // optional cpu number
      const [moves, next] = readMoves(i);
      fields.currline = moves;
      i = next;
    } else if (tok === 'currmove') {
      if (toks[i] === undefined || !isMoveToken(toks[i])) {
        errors.push(`currmove: expected a move, got ${toks[i] === undefined ? 'nothing' : `"${toks[i]}"`}`);
        continue;
      }
      fields.currmove = toks[i++];
    } else if (tok === 'wdl') {
      const w = [readInt('wdl', i), readInt('wdl', i + 1), readInt('wdl', i + 2)];
      if (w.includes(null)) continue;
      fields.wdl = w;
      i += 3;
    } else if (tok === 'lowerbound' || tok === 'upperbound') {
      errors.push(`${tok} not right after a score`);
    } else if (tok === 'string') {
      fields.string = toks.slice(i).join(' ');
      i = toks.length;
    }
  }
  return { fields, errors };
}

// Plays one move in UCI notation on a chess.js board when it is legal there;
// returns whether it was. The notation must be exact: a promotion needs its
// piece letter and any other move must not have one.
export function playUci(board, lan) {
  if (!isMoveToken(lan)) return false;
  let m;
  try {
    m = board.move({ from: lan.slice(0, 2), to: lan.slice(2, 4), promotion: lan[4] });
  } catch {
    return false;
  }
  if (m.lan !== lan) {
    board.undo();
    return false;
  }
  return true;
}

// Plays the pv (and the refutation, and checks currmove) of parsed fields
// from the position `fen`. Returns a list of problems, empty when every move
// is legal where it is played. `cache` (one Map per search) remembers the
// positions after pv prefixes already played, since successive lines of a
// search mostly share their first moves.
export function checkInfoMoves(fields, fen, ChessClass, cache = new Map()) {
  const errors = [];
  if (fields.currmove !== undefined && !playUci(new ChessClass(fen), fields.currmove)) {
    errors.push(`currmove ${fields.currmove} is not legal`);
  }
  for (const key of ['pv', 'refutation']) {
    const moves = fields[key];
    if (!moves || moves.length === 0) continue;
    let k = moves.length;
    while (k > 0 && !cache.has(moves.slice(0, k).join(' '))) k--;
    const board = new ChessClass(k > 0 ? cache.get(moves.slice(0, k).join(' ')) : fen);
    for (; k < moves.length; k++) {
      if (!playUci(board, moves[k])) {
        errors.push(`${key} move ${k + 1} (${moves[k]}) is not legal`);
        break;
      }
      cache.set(moves.slice(0, k + 1).join(' '), board.fen());
    }
  }
  return errors;
}
