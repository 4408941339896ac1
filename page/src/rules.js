// The game on the page: a start position and the moves played from it, with every
// position, its SAN and the ways a game ends. The rules are chessops'; this file only
// keeps the list and speaks the engine's move notation.
import { Chess, castlingSide, normalizeMove } from 'chessops/chess';
import { makeFen, parseFen, INITIAL_FEN } from 'chessops/fen';
import { makeSan, parseSan } from 'chessops/san';
import { makeUci, parseUci, makeSquare, kingCastlesTo } from 'chessops/util';
import { ChildNode, defaultGame, makePgn, parsePgn, startingPosition } from 'chessops/pgn';

export { INITIAL_FEN };

// The start position numbered n (0 to 959) in the usual Chess960 numbering, where 518 is
// the standard one.
export function chess960Fen(n) {
  if (!Number.isInteger(n) || n < 0 || n > 959) throw new RangeError(`no Chess960 position ${n}`);
  const rank = new Array(8).fill('');
  rank[(n % 4) * 2 + 1] = 'b';
  n = Math.floor(n / 4);
  rank[(n % 4) * 2] = 'b';
  n = Math.floor(n / 4);
  const empty = () => rank.map((p, i) => (p ? -1 : i)).filter(i => i >= 0);
  rank[empty()[n % 6]] = 'q';
  n = Math.floor(n / 6);
  const knights = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]][n];
  const free = empty();
  for (const k of knights) rank[free[k]] = 'n';
  const [a, k, h] = empty();
  rank[a] = 'r';
  rank[k] = 'k';
  rank[h] = 'r';
  const black = rank.join('');
  return `${black}/pppppppp/8/8/8/8/PPPPPPPP/${black.toUpperCase()} w KQkq - 0 1`;
}

// A position whose castling needs Chess960's rules: a right whose rook is not in its
// corner, or whose king is not on the e-file.
export function needsChess960(pos) {
  for (const rook of pos.castles.castlingRights) {
    const color = rook < 8 ? 'white' : 'black';
    const king = pos.board.kingOf(color);
    const home = color === 'white' ? [0, 7, 4] : [56, 63, 60];
    if (!home.slice(0, 2).includes(rook) || king !== home[2]) return true;
  }
  return false;
}

export function positionFromFen(fen) {
  const setup = parseFen(fen.trim());
  if (setup.isErr) return { error: `That FEN cannot be read (${setup.error.message}).` };
  const pos = Chess.fromSetup(setup.value);
  if (pos.isErr) return { error: `That position is not legal (${pos.error.message}).` };
  return { pos: pos.value };
}

const reasons = {
  checkmate: 'checkmate',
  stalemate: 'stalemate',
  insufficient: 'insufficient material',
  threefold: 'threefold repetition',
  fifty: 'fifty moves without a capture or a pawn move',
};

export class Game {
  constructor(fen = INITIAL_FEN, chess960 = false) {
    const { pos, error } = positionFromFen(fen);
    if (error) throw new Error(error);
    this.startFen = makeFen(pos.toSetup());
    this.chess960 = chess960 || needsChess960(pos);
    this.positions = [pos];
    this.moves = []; // { move, san, uci }
  }

  get length() {
    return this.moves.length;
  }

  position(ply = this.moves.length) {
    return this.positions[ply];
  }

  // The move the board or the engine names: from and to squares, the promotion piece's
  // letter; castling as the king's two-square step or as the king taking its rook.
  parse(uci, ply = this.length) {
    const move = parseUci(uci);
    if (!move) return undefined;
    const pos = this.position(ply);
    const legal = normalizeMove(pos, move);
    return pos.isLegal(legal) ? legal : undefined;
  }

  // The engine's notation of a move: the king taking its own rook in Chess960, the
  // king's two-square step in standard chess.
  uci(move, ply = this.length) {
    const side = castlingSide(this.position(ply), move);
    if (side && !this.chess960) return makeSquare(move.from) + makeSquare(kingCastlesTo(this.position(ply).turn, side));
    return makeUci(move);
  }

  // Plays a legal move at the end of the game after cutting it at ply (the moves after it
  // are dropped); returns its SAN.
  play(move, ply = this.length) {
    this.truncate(ply);
    const pos = this.position();
    const san = makeSan(pos, move);
    const uci = this.uci(move);
    const next = pos.clone();
    next.play(move);
    this.positions.push(next);
    this.moves.push({ move, san, uci });
    return san;
  }

  playSan(san) {
    const move = parseSan(this.position(), san);
    if (!move) return undefined;
    return this.play(move);
  }

  truncate(ply) {
    this.positions.length = ply + 1;
    this.moves.length = ply;
  }

  // The UCI position command for the position after ply moves.
  positionCommand(ply = this.length, extra = []) {
    const moves = this.moves.slice(0, ply).map(m => m.uci).concat(extra);
    const start = this.startFen === INITIAL_FEN ? 'startpos' : `fen ${this.startFen}`;
    return `position ${start}${moves.length ? ' moves ' + moves.join(' ') : ''}`;
  }

  // How the game stands after ply moves: undefined while it goes on, else
  // { winner: 'white' | 'black' | undefined, reason }.
  outcome(ply = this.length) {
    const pos = this.position(ply);
    if (pos.isCheckmate()) return { winner: pos.turn === 'white' ? 'black' : 'white', reason: reasons.checkmate };
    if (pos.isStalemate()) return { winner: undefined, reason: reasons.stalemate };
    if (pos.isInsufficientMaterial()) return { winner: undefined, reason: reasons.insufficient };
    if (this.repetitions(ply) >= 3) return { winner: undefined, reason: reasons.threefold };
    if (pos.halfmoves >= 100) return { winner: undefined, reason: reasons.fifty };
    return undefined;
  }

  // How often the position after ply moves has stood on the board with the same side to
  // move, the same castling rights and the same en-passant capture.
  repetitions(ply = this.length) {
    const key = p => makeFen(p.toSetup()).split(' ').slice(0, 4).join(' ');
    const target = key(this.position(ply));
    let count = 0;
    for (let i = ply; i >= 0; i--) {
      if (i < ply && this.positions[i + 1].halfmoves === 0) break; // a capture or a pawn move
      if ((ply - i) % 2 === 0 && key(this.positions[i]) === target) count++;
    }
    return count;
  }

  pgn(headers = {}, result = '*') {
    const game = defaultGame();
    game.headers.clear();
    const roster = { Event: 'Casual game', Site: "Tessaryn's board", Date: '????.??.??', Round: '-', White: '?', Black: '?' };
    const all = { ...roster, Result: result, ...headers }; // the seven tags first, in their order
    all.Result = result;
    if (this.chess960) all.Variant = 'Chess960';
    if (this.startFen !== INITIAL_FEN || this.chess960) Object.assign(all, { SetUp: '1', FEN: this.startFen });
    for (const [k, v] of Object.entries(all)) game.headers.set(k, String(v));
    let node = game.moves;
    for (const { san } of this.moves) {
      const child = new ChildNode({ san });
      node.children.push(child);
      node = child;
    }
    return makePgn(game);
  }

  // The first game of a PGN text, its main line played up to the first move that is not
  // legal; { game, error }.
  static fromPgn(text) {
    const games = parsePgn(text);
    if (!games.length) return { error: 'There is no game in that PGN.' };
    const headers = games[0].headers;
    const start = startingPosition(headers);
    if (start.isErr) return { error: `The PGN's start position cannot be used (${start.error.message}).` };
    if (start.value.rules !== 'chess') return { error: 'Only chess and Chess960 games can be read.' };
    const variant = (headers.get('Variant') || '').toLowerCase();
    const game = new Game(makeFen(start.value.toSetup()), variant.includes('960') || variant.includes('fischer'));
    for (const data of games[0].moves.mainline()) {
      if (!game.playSan(data.san)) return { game, error: `The move ${data.san} after ${game.length} moves is not legal; the game stops before it.` };
    }
    return { game, headers };
  }
}

// The engine's line (moves in its notation) from pos as SAN, up to the first move that is
// not legal there: [{ san, move, uci }].
export function sanLine(pos, ucis) {
  const line = [];
  pos = pos.clone();
  for (const uci of ucis) {
    const parsed = parseUci(uci);
    const move = parsed && normalizeMove(pos, parsed);
    if (!move || !pos.isLegal(move)) break;
    line.push({ san: makeSan(pos, move), move, uci });
    pos.play(move);
  }
  return line;
}
