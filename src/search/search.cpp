// The principal-variation search, the quiescence search and iterative deepening.
#include "search/search.h"

#include <algorithm>
#include <optional>

#include "board/legality.h"
#include "board/rate.h"
#include "search/wdl.h"

namespace {

inline bool updatesKillers(int type) { return type == QUIET || type == KILLER_1 || type == KILLER_2; }

bool hasMinorOrMajor(const Board& b) {
    return (b.pieces[WHITE_KNIGHT] | b.pieces[WHITE_BISHOP] | b.pieces[WHITE_ROOK] | b.pieces[WHITE_QUEEN] |
            b.pieces[BLACK_KNIGHT] | b.pieces[BLACK_BISHOP] | b.pieces[BLACK_ROOK] | b.pieces[BLACK_QUEEN]) != 0;
}

// No pawns, at most three pieces, both kings and a knight or bishop.
bool insufficientMaterial(const Board& b) {
    if (b.pieces[WHITE_PAWN] | b.pieces[BLACK_PAWN]) return false;
    if (popcount(b.occupancy()) > 3) return false;
    if (!b.pieces[WHITE_KING] || !b.pieces[BLACK_KING]) return false;
    return (b.pieces[WHITE_KNIGHT] | b.pieces[WHITE_BISHOP] | b.pieces[BLACK_KNIGHT] | b.pieces[BLACK_BISHOP]) != 0;
}

// Draws found below the root, in this order: the newest key already stands twice on
// the game and search line, too little material to mate, the fifty-move rule.
inline bool isDrawBelowRoot(const Board& b) {
    // Positions before the last irreversible move cannot come again, so the scan starts
    // there (entry 0 is never compared).
    const int mc = b.moveCounter;
    if (mc > 1) {
        const uint64_t current = b.historyAt(mc);
        int low = b.irreversibleAt > 1 ? b.irreversibleAt : 1;
        if (mc - low >= Board::HISTORY_SIZE) low = mc - Board::HISTORY_SIZE + 1;
        int seen = 0;
        for (int i = mc - 1; i >= low; --i)
            if (b.historyAt(i) == current && ++seen == 2) return true;
    }
    return insufficientMaterial(b) || b.halfMoveClock > 99;
}

// The reduction of the move just made (the board holds the position after it), given
// the previous move's reduction; counts the quiet moves in `quiets`. Pinned by the
// fingerprints: only a QUIET record (the type after ordering: a quiet killer, hash or
// internal-search move is not one) counts and may be reduced. The first two quiet
// moves get R = 1 (the usual ply), and from the third on every quiet move that may be
// reduced gets one ply more than the legal move before it, so the reduction grows
// without limit; a capture, killer, promotion, castling, a pawn push to the last three
// ranks, or a node that may not reduce sets R back to 1.
inline int nextReduction(const Move& m, const MoveBackup& backup, bool mayReduceNode, int& quiets, int reduction) {
    if (m.type != QUIET) return 1;
    const Piece p = backup.movedPiece;
    const bool dangerous = (p == WHITE_PAWN && rankOf(m.to) >= 5) || (p == BLACK_PAWN && rankOf(m.to) <= 2);
    const bool reduce = mayReduceNode && !dangerous && !backup.castled() && quiets >= 2;
    ++quiets;
    return reduce ? reduction + 1 : 1;
}

// Killers and history of a move that cut off or raised alpha, taken back already (the
// history row is the piece on its from square). Only QUIET, KILLER_1 and KILLER_2
// records count: the type after ordering, so a quiet hash or internal-search move does
// not. The history grows by the node's depth, check extension included.
inline void rewardQuietMove(const Board& b, const Move& m, Move killers[2], int history[13][64], int depth) {
    if (!updatesKillers(m.type)) return;
    updateKillers(killers, m);
    history[pieceTypeOf[b.squares[m.from]]][m.to] += depth;
}

// The first move of the list that is legal on b, or null.
const Move* firstLegalMove(Board& b, MoveIterator& list) {
    Move legal;
    for (int i = 0; i < list.count(); ++i)
        if (b.findLegalMove(list[i], legal)) return &list[i];
    return nullptr;
}

int legalMoveCount(Board& b, const MoveIterator& list) {
    int n = 0;
    Move legal;
    for (int i = 0; i < list.count(); ++i) n += b.findLegalMove(list[i], legal);
    return n;
}

// Keeps the moves of the list that `wanted` names, in their order; keeps them all when
// it names none of them.
void restrictTo(MoveIterator& list, const MoveIterator& wanted) {
    MoveIterator kept;
    for (int i = 0; i < list.count(); ++i)
        for (int j = 0; j < wanted.count(); ++j)
            if (list[i].sameAs(wanted[j])) {
                kept.add(list[i]);
                break;
            }
    if (kept.count() > 0) list.copyFrom(kept);
}

}  // namespace

SimplePVSearch::SimplePVSearch(Board* b) : board(b) {
    for (int p = 0; p < KILLER_PLIES; ++p) {
        stack[p].ply = p;
        stack[p].killers[0] = stack[p].killers[1] = EMPTY_MOVE;
    }
}

std::string SimplePVSearch::scoreText(int s) {
    if (s > MATE_DISPLAY) return "mate " + std::to_string((20001 - s) / 2);
    if (s < -MATE_DISPLAY) return "mate " + std::to_string((-20000 - s) / 2);
    return "cp " + std::to_string(s);
}

int SimplePVSearch::mateLineLength(int s) {
    if (s > MATE_DISPLAY) return 2 * ((20001 - s) / 2) - 1;
    if (s < -MATE_DISPLAY) return -2 * ((-20000 - s) / 2);
    return PvLine::MAX_PLY;
}

std::string SimplePVSearch::printedLine(const Board& root, const PvLine& pv, const GameRecord& game, int maxMoves) {
    Board b = root;
    // The positions of the line so far, with those of the game since its last
    // irreversible move: a third occurrence ends the line.
    GameRecord line = game;
    std::string text;
    for (int i = 0; i < pv.count && i < maxMoves; ++i) {
        Move m;
        if (!b.findLegalMove(pv.moves[i], m)) break;
        MoveBackup backup;
        b.doMove(m, backup);
        text += ' ';
        text += m.toString();
        if (b.halfMoveClock >= 100) break;
        line.add(b);
        if (line.occurrences(line.last()) >= 3) break;
    }
    return text;
}

void SimplePVSearch::search() {
    Board local = *board;
    std::fill(&history[0][0], &history[0][0] + 13 * 64, 0);
    for (SearchPly& entry : stack) entry.killers[0] = entry.killers[1] = Move(0, 0, 0, 0, 0);
    clock.start(currentTimeMs());
    score = iterativeDeepening(local);
}

int SimplePVSearch::iterativeDeepening(Board& b) {
    nodes = 0;
    rootMoves = MoveIterator();
    b.generateCaptures(rootMoves, b.sideToMove);
    b.generateNonCaptures(rootMoves, b.sideToMove);
    const MoveIterator& searchMoves = clock.limits().searchMoves;
    if (searchMoves.count() > 0) restrictTo(rootMoves, searchMoves);

    lastLine.clear();
    choiceDepth = 0;
    adoptedLines.clear();
    adoptedWhilePondering = false;
    tbHits = 0;
    rootBoard = &b;
    rootMaterial = wdlMaterial(b);
    searchStartUs = currentTimeUs();

    // A root of the tables is answered from them (a root without a legal move never is),
    // or its moves are narrowed to those that keep its value.
    Move best;
    if (tablebases.pieces > 0 && answerFromTablebase(b, best)) {
        answer(best);
        return best.score;
    }

    // A root without legal moves shows mate 0 when checkmated and cp 0 when stalemated.
    const Move* firstLegalRootMove = firstLegalMove(b, rootMoves);
    const bool rootInCheck = b.isAttacked(b.sideToMove, KING);

    // The game the root belongs to, for the draws that end a printed line.
    const GameRecord rootOnly(b);
    const GameRecord& record = game && game->size() > 0 && game->last() == RulePosition(b) ? *game : rootOnly;

    const int legalRootMoves = multiPv > 1 || strength ? legalMoveCount(b, rootMoves) : 1;
    shownLines = multiPv > 1 ? std::min(multiPv, legalRootMoves) : 1;
    lineCount = strength ? std::min(std::max(shownLines, strength->lines), legalRootMoves) : shownLines;
    if (lineCount > 1) lines.assign(size_t(lineCount), PvLine());

    const RootReport root{b, record, firstLegalRootMove != nullptr, rootInCheck, searchStartUs};
    best = deepen(b, root);

    // A first iteration cut before any root move was searched still answers with a
    // legal move: the first one in generation order.
    if (best.from == NO_SQUARE && root.hasMove && clock.stoppedEarly()) best = *firstLegalRootMove;
    if (strength && choiceDepth > 0) best = pickWeakerMove(root);
    answer(best);
    return best.score;
}

// The main search of one node, fail-hard, in the principal-variation form. Its steps,
// in order: mate distance, draws, leaf, node count, table probe, window check, ply
// cap, check extension, null move, internal iterative deepening, ordering, the move
// loop (make, legality, root report, reduction, search, cut-off, new best), no legal
// move, end of node. Each step that takes more than a line is a member of its own,
// named for it and inlined here; the comment of each says what in it is pinned.
//
// Pinned by the fingerprints: every rule marked so in the steps decides node counts,
// scores or stored entries. They are not the textbook's and look like slips, but
// changing one changes the bench signature and the fingerprint rows.
//
// Two couplings with other code that the steps rely on:
// - The ordering rewrites the `score` and `type` of the records of `list`. The loop
//   reads the type back (reductions, killers and history act on QUIET, KILLER_1 and
//   KILLER_2 only, so a quiet hash or internal-search move updates neither) and
//   writes the child's score into `score` before the record is copied into the line:
//   iterative deepening reads the root's score from pv.moves[0].score.
// - Evaluator::pieceValue() reads the game phase of the position the evaluator
//   evaluated last, which is some leaf of an earlier search (often the internal or
//   null-move search of this very node), not this position. The ordering's capture
//   scores therefore depend on what was searched before them.
//
// The node's ply, kind (whether it may try a null move and an internal search) and the
// line it writes come with `node`; every search of a child sets up node + 1 first.
int SimplePVSearch::pvSearch(Board& b, int alpha, int beta, int depth, SearchPly* node) {
    const int ply = node->ply;
    // 1. Mate distance: no score here can beat a mate already found nearer the root.
    if (alpha > MATE_SCORE - 1 - ply) return alpha;

    // 2. Draws, below the root only: the root is searched whatever its history.
    if (ply > 0 && isDrawBelowRoot(b)) return 0;

    // Tables: below the root, right after a capture or a pawn move (see tablebases).
    int value;
    if (tablebases.pieces > 0 && ply > 0 && b.halfMoveClock == 0 && probeTablebase(b, depth, ply, value)) return value;

    // 3. The line shared by every child of this node. Pinned by the fingerprints: all
    // children, the null-move search and the leaf's quiescence search write into this
    // one line, and a child writes it only when it raises its own alpha. It can
    // therefore still hold moves of an earlier sibling's search when a later move
    // raises alpha here, and the caller's shared line can hold one when no move
    // raises alpha here, so the move stored at the end of a node that fails low may
    // come from a sibling's line and need not even be a move of this position. The
    // printed line is cut to its legal moves instead (printedLine()).
    PvLine childLine;

    // 4. Leaf.
    if (depth <= 0) return leafValue(b, alpha, beta, depth, ply, childLine);

    // 5. Node count.
    ++nodes;

    // 6. Table probe.
    Move hashMove = EMPTY_MOVE;
    if (tableCut(b, alpha, beta, depth, ply, hashMove, value)) return value;
    const bool haveHashMove = hashMove.from != NO_SQUARE;

    // 7. A closed window (alpha at or above beta) ends the node.
    if (alpha >= beta) return alpha;

    // 8. Ply cap: the evaluation as it is, with an empty line.
    if (ply > MAX_SEARCH_PLY) {
        node->pv->count = 0;
        return evaluator.evaluate(b);
    }

    // 9. Check extension, before anything reads the depth: the null move, reductions,
    // stores and the history all see the extended depth.
    const bool inCheck = b.isAttacked(b.sideToMove, KING);
    if (inCheck) ++depth;

    // 10. Null move.
    if (!inCheck && beta < MATE_SCORE && node->allowNullMove() && ply > 0 && hasMinorOrMajor(b) &&
        nullMoveCut(b, beta, depth, node, childLine, value))
        return value;

    // 11. Internal iterative deepening.
    PvLine iidLine;
    if (node->allowIid() && depth > 1 && !haveHashMove) internalSearch(b, alpha, beta, depth, node, iidLine);

    // 12. The move list, scored and read in sorted order.
    MoveIterator list;
    orderMoves(b, list, node, haveHashMove ? &hashMove : nullptr, iidLine);

    // 13. to 15. The move loop and the end of the node.
    return searchMoves(b, alpha, beta, depth, node, list, inCheck, childLine);
}

// 4. Leaf: the quiescence search, its value stored with this node's depth (0 or
// below). Pinned by the fingerprints: always as a LOWER_BOUND with no move, even when
// the value is exact or an upper bound. Leaves are not counted here (the quiescence
// search counts itself) and never write the node's line.
inline int SimplePVSearch::leafValue(Board& b, int alpha, int beta, int depth, int ply, PvLine& childLine) {
    const int v = quiescence(b, alpha, beta, MAX_QUIESCENCE, childLine);
    if (table) table->store(b.key, v, depth, ply, LOWER_BOUND, EMPTY_MOVE);
    return v;
}

// 6. Table probe, below the root: an entry deep enough ends the node when its bound
// decides (true, its score in `value`); otherwise its move is tried first (there is
// never one at the root) and `hashMove` holds it, else the empty move.
inline bool SimplePVSearch::tableCut(Board& b, int alpha, int beta, int depth, int ply, Move& hashMove, int& value) {
    if (ply > 0 && table) {
        HashData h;
        if (table->probe(b.key, ply, h) && h.depth >= depth) {
            value = h.score;
            if (h.flag == UPPER_BOUND && h.score <= alpha) return true;
            if (h.flag == LOWER_BOUND && h.score >= beta) return true;
            if (h.flag == EXACT) return true;
            hashMove = h.move;
        }
    }
    // The hash move is most often searched first: its child's slot is asked for now, so
    // that the move list's generation hides the wait.
    if (hashMove.from != NO_SQUARE && table && (hashMove.from | hashMove.to) < 64)
        table->prefetch(b.keyAfter(hashMove));
    return false;
}

// 10. Null move: pass, and cut (true, the node's value in `value`) when a reduced
// null-window search still fails high; a stop ends the node with 0. Pinned by the
// fingerprints: the null-move search is always a NULL_MOVE_SEARCH node (no null move,
// an internal search allowed), whatever this node's kind, and writes into the shared
// childLine. A cut stores the search's own score s but returns beta.
inline bool SimplePVSearch::nullMoveCut(Board& b, int beta, int depth, SearchPly* node, PvLine& childLine, int& value) {
    const int r0 = depth > 2 ? 3 : 2;
    SearchPly* const child = node + 1;
    MoveBackup backup;
    b.doNullMove(backup);
    if (table) table->prefetch(b.key);
    child->kind = NodeKind::NULL_MOVE_SEARCH;
    child->pv = &childLine;
    const int s = -pvSearch(b, -beta, -beta + 1, depth - r0, child);
    b.undoNullMove(backup);
    if (stopRequested()) {
        value = 0;
        return true;
    }
    if (s < beta) return false;
    if (table) table->store(b.key, s, depth, node->ply, LOWER_BOUND, EMPTY_MOVE);
    value = beta;
    return true;
}

// 11. Internal iterative deepening, when the table gives no move: a shallower search of
// this same position (no move is made), called one ply deeper with the window
// flipped. Only the first move of its line is used, for ordering; its score is not.
// Pinned by the fingerprints: the ply + 1, the flipped window, and the kind
// INTERNAL_SEARCH (a null move allowed, no internal search) whatever this node's kind.
// At depth 2 and 3 the call is a leaf, which writes no line, so it yields no move.
inline void SimplePVSearch::internalSearch(Board& b, int alpha, int beta, int depth, SearchPly* node, PvLine& iidLine) {
    SearchPly* const child = node + 1;
    child->kind = NodeKind::INTERNAL_SEARCH;
    child->pv = &iidLine;
    pvSearch(b, -beta, -alpha, depth - 3, child);
}

// 12. The move list: the root's list in use (copied, so the scores written below are
// lost with it), or every pseudo-legal move here, scored with the internal search's
// move and the table's move (null: none) put first. The ordering rewrites each
// record's score and type in place (see pvSearch()).
inline void SimplePVSearch::orderMoves(Board& b, MoveIterator& list, SearchPly* node, const Move* hashMove,
                                       const PvLine& iidLine) {
    const bool haveIidMove = iidLine.moves[0].from != NO_SQUARE;
    if (haveIidMove && table) table->prefetch(b.keyAfter(iidLine.moves[0]));
    node->iidMove = haveIidMove ? &iidLine.moves[0] : nullptr;
    node->hashMove = hashMove;
    if (node->ply == 0) {
        list.copyFrom(*rootList);
        scorePvMoves(list, b, evaluator, *node, history);
    } else {
        generatePvMoves(list, b, evaluator, *node, history);
    }
}

// 13. The move loop, then 14. no legal move and the end of the node.
inline int SimplePVSearch::searchMoves(Board& b, int alpha, int beta, int depth, SearchPly* node, MoveIterator& list,
                                       bool inCheck, PvLine& childLine) {
    const int ply = node->ply;
    int a = alpha;
    // Pinned by the fingerprints: every move is searched with the full window (a, beta)
    // until one raises alpha, not only the first move of the list.
    bool first = true;
    int reduction = 1;
    int quiets = 0;
    int legal = 0;
    // Pinned by the fingerprints: reductions happen only at nodes that may not try a
    // null move (inside a null-move search); the main line and every node below it
    // outside such a search never reduce.
    const bool mayReduceNode = !node->allowNullMove() && !inCheck && ply > 0 && depth >= 4;

    // Every child of the loop is of this node's kind and writes the shared line.
    SearchPly* const child = node + 1;
    child->kind = node->kind;
    child->pv = &childLine;

    // Most nodes search one move: the legality shortcut (see Legality) is set up
    // when a second move is read.
    std::optional<Legality> legality;
    const Bitboard ownPawns = b.piecesOf(b.sideToMove, PAWN);
    while (Move* mp = list.nextBest()) {
        Move& m = *mp;
        // From the second move on the list is sorted: the next move's child slot is asked
        // for now, so that this move's search hides the wait.
        const int next = list.position();
        if (table && next > 1 && next < list.count()) table->prefetch(b.keyAfter(list[next]));

        // 13.1 Make the move, when it is legal.
        MoveBackup backup;
        if (!makeLegalMove(b, m, next > 1, legality, ownPawns, backup)) continue;
        ++legal;

        // 13.2 Root report, once the search has run for a while.
        if (ply == 0 && printInfo && currentTimeMs() > clock.startTime + 1500)
            output("info currmove " + m.toString() + " currmovenumber " + std::to_string(legal));

        // 13.3 Reduction, by the type the ordering left in the record (see
        // nextReduction()).
        reduction = nextReduction(m, backup, mayReduceNode, quiets, reduction);

        // 13.4 Search.
        const int s = searchChild(b, a, beta, depth - reduction, first, child);
        // The record keeps the child's score; pv.set() below copies it with the move.
        m.score = s;
        b.undoMove(backup);

        // 13.5 Stop: return at once, storing nothing.
        if (stopRequested()) return 0;

        // 13.6 Cut-off: store the move's own score s (not beta), raise the killers and
        // history of a quiet move (its piece read after the undo), return beta.
        if (s >= beta) {
            if (table && storesHere(ply)) table->store(b.key, s, depth, ply, LOWER_BOUND, m);
            rewardQuietMove(b, m, node->killers, history, depth);
            return beta;
        }

        // 13.7 New best: this move and the child's line as it stands now.
        if (s > a) {
            node->pv->set(m, childLine);
            a = s;
            first = false;
        }
    }

    // 14. No legal move: mate at this distance from the root, or stalemate; not stored.
    if (legal == 0) return inCheck ? ply - MATE_SCORE : 0;
    return endOfNode(b, alpha, a, depth, node);
}

// 15. End of node, whose best value is `a`: the best move's killers and history when
// it raised alpha, and the store. When nothing raised alpha, the line's first move is
// whatever the caller's shared line holds (see step 3), and that is what is stored
// with the upper bound.
inline int SimplePVSearch::endOfNode(Board& b, int alpha, int a, int depth, SearchPly* node) {
    const Move& best = node->pv->moves[0];
    if (a > alpha) rewardQuietMove(b, best, node->killers, history, depth);
    if (table && storesHere(node->ply)) table->store(b.key, a, depth, node->ply, a > alpha ? EXACT : UPPER_BOUND, best);
    return a;
}

// 13.1 Make the move; legality is the attack test on the mover's king after it (a side
// without a king passes), or known before the move is made from the second move on
// (`sorted`). False, with the board as it was, when the move is not legal.
inline bool SimplePVSearch::makeLegalMove(Board& b, const Move& m, bool sorted, std::optional<Legality>& legality,
                                          Bitboard ownPawns, MoveBackup& backup) {
    Legality::Verdict verdict = Legality::MAKE_AND_TEST;
    if (sorted) {
        if (!legality) legality.emplace(b);
        verdict = legality->ofAny(m, ownPawns);
        if (verdict == Legality::ILLEGAL) return false;
    }
    b.doMove(m, backup);
    // The child probes or stores this slot first; asked before the legality test, so
    // that the test's time hides part of the wait.
    if (table) table->prefetch(b.key);
    if (verdict == Legality::MAKE_AND_TEST && b.isAttacked(b.sideToMove ^ 1, KING)) {
        b.undoMove(backup);
        return false;
    }
    return true;
}

// 13.4 Search: the full window until a move has raised alpha (`first`), then a null
// window with a re-search when the move lands inside (a, beta). Pinned by the
// fingerprints: the re-search keeps the reduced depth; a reduced move is never
// searched again at full depth.
inline int SimplePVSearch::searchChild(Board& b, int a, int beta, int depth, bool first, SearchPly* child) {
    if (first) return -pvSearch(b, -beta, -a, depth, child);
    int s = -pvSearch(b, -a - 1, -a, depth, child);
    if (a < s && s < beta && !stopRequested()) s = -pvSearch(b, -beta, -a, depth, child);
    return s;
}

int SimplePVSearch::quiescence(Board& b, int alpha, int beta, int depthLeft, PvLine& pv) {
    ++nodes;
    if (stopRequested()) return 0;

    // Only the side of the window the stand-pat score lies on decides anything below
    // unless it lies inside: then it is exact.
    const int standPat = evaluator.evaluateWithin(b, alpha, beta);
    if (standPat >= beta || depthLeft == 0) {
        pv.count = 0;
        return beta;
    }

    PvLine childLine;
    MoveIterator list;
    generateQuiescenceMoves(list, b, evaluator);

    int a = alpha > standPat ? alpha : standPat;
    if (list.count() == 0) return a;
    // Most captures are known legal or illegal before they are made (see
    // Legality); only the others are made and the king tested.
    const Legality legality(b);
    while (Move* mp = list.next()) {
        const Move& m = *mp;
        const Legality::Verdict verdict = legality.ofCapture(m);
        if (verdict == Legality::ILLEGAL) continue;
        MoveBackup backup;
        b.doCapture(m, backup);
        if (verdict == Legality::MAKE_AND_TEST && b.isAttacked(b.sideToMove ^ 1, KING)) {
            b.undoCapture(backup);
            continue;
        }
        const int s = -quiescence(b, -beta, -a, depthLeft - 1, childLine);
        b.undoCapture(backup);
        if (stopRequested()) return 0;
        if (s >= beta) return beta;
        if (s > a) {
            pv.set(m, childLine);
            a = s;
        }
    }
    return a;
}

Move SimplePVSearch::deepen(Board& b, const RootReport& root) {
    Move best(NO_SQUARE, NO_SQUARE, NO_PIECE, NO_MOVE_TYPE, -20000);
    // Microseconds spent in adopted iterations; "time" shows them in milliseconds.
    int64_t total = 0;
    int rootValues[128];
    for (int d = 1; d <= clock.lastDepth(); ++d) {
        PvLine pv;
        const int64_t t0 = currentTimeUs();
        rootValues[(d - 1) & 127] = searchRoot(b, d, pv);
        if (rootValueSettled(rootValues, d)) break;
        if (clock.iterationCut(nodes)) {
            // The first iteration's best root move so far, when it has one, is the answer.
            Move legal;
            if (d == 1 && b.findLegalMove(pv.moves[0], legal)) best = pv.moves[0];
            reportStop(root);
            break;
        }
        best = pv.moves[0];
        int complete = 1;
        if (lineCount > 1) {
            lines[0] = pv;
            complete = searchMoreLines(b, d, lineCount);
        }
        total += currentTimeUs() - t0;
        reportIteration(root, d, lineCount > 1 ? lines.data() : &pv, complete, total);
        if (strength && lineCount > 1 && complete == lineCount) {
            choiceLines.assign(lines.begin(), lines.end());
            choiceDepth = d;
        }
        if (complete < lineCount) {
            reportStop(root);
            break;
        }
        if (mateLimitReached(best.score)) break;
    }
    return best;
}

int SimplePVSearch::searchRoot(Board& b, int d, PvLine& pv) {
    SearchPly* const node = &stack[0];
    node->kind = NodeKind::MAIN;
    node->pv = &pv;
    clock.enterRoot(d);
    const int v = -pvSearch(b, -MATE_SCORE, MATE_SCORE, d, node);
    clock.leaveRoot();
    return v;
}

int SimplePVSearch::searchMoreLines(Board& b, int d, int count) {
    rootList = &lineMoves;
    int complete = 1;
    for (int i = 1; i < count; ++i) {
        lineMoves = MoveIterator();
        for (int j = 0; j < rootMoves.count(); ++j) {
            bool taken = false;
            for (int k = 0; k < i; ++k) taken = taken || rootMoves[j].sameAs(lines[size_t(k)].moves[0]);
            if (!taken) lineMoves.add(rootMoves[j]);
        }
        lines[size_t(i)] = PvLine();
        searchRoot(b, d, lines[size_t(i)]);
        if (clock.iterationCut(nodes)) break;
        ++complete;
    }
    rootList = &rootMoves;
    return complete;
}


bool SimplePVSearch::rootValueSettled(const int values[128], int d) {
    if (d < 11) return false;
    const int v = values[(d - 1) & 127];
    for (int k = 1; k <= 10; ++k)
        if (values[(d - 1 - k) & 127] != v) return false;
    return true;
}


bool SimplePVSearch::mateLimitReached(int bestScore) const {
    const int mate = clock.limits().mate;
    return mate > 0 && bestScore > MATE_DISPLAY && (20001 - bestScore) / 2 <= mate;
}

std::string SimplePVSearch::hashFullText() const { return std::to_string(table ? table->hashFull() : 1); }

void SimplePVSearch::reportIteration(const RootReport& root, int d, const PvLine* pvs, int count,
                                     int64_t iterationsUs) {
    if (!printInfo) return;
    const std::string n = std::to_string(nodes) + tbHitsText(), t = std::to_string(iterationsUs / 1000);
    const std::string nps = std::to_string(perSecond(nodes, iterationsUs, 1000));
    const std::string ds = std::to_string(d);
    output("info depth " + ds);
    adoptedLines.clear();
    adoptedWhilePondering = clock.ponders();
    for (int i = 0; i < std::min(count, shownLines); ++i) {
        const int lineScore = pvs[i].moves[0].score;
        // A root without moves: mated or stalemated, and certain of it.
        const std::string s = root.hasMove   ? scoreText(lineScore) + wdlText(lineScore)
                              : root.inCheck ? "mate 0" + wdlText(-MATE_SCORE)
                                             : "cp 0" + std::string(showWdl ? " wdl 0 1000 0" : "");
        const std::string line = printedLine(root.board, pvs[i], root.game, mateLineLength(lineScore));
        if (i == 0) lastLine = line;
        const std::string which = shownLines > 1 ? " multipv " + std::to_string(i + 1) : "";
        adoptedLines.push_back({"info depth " + ds + which + " score " + s, " pv" + line});
        output(adoptedLines.back().head + " time " + t + " nodes " + n + " nps " + nps + adoptedLines.back().pv);
    }
    output("info nodes " + n + " time " + t + " nps " + nps + " hashfull " + hashFullText());
}

// The adopted lines again and the whole search's count, so that a client that set a
// node limit sees it spent.
void SimplePVSearch::reportStop(const RootReport& root) {
    if (!printInfo) return;
    repeatAdoptedLines();
    const int64_t us = currentTimeUs() - root.startUs;
    output("info nodes " + std::to_string(nodes) + tbHitsText() + " time " + std::to_string(us / 1000) + " nps " +
           std::to_string(perSecond(nodes, us, 1000)) + " hashfull " + hashFullText());
}

void SimplePVSearch::repeatAdoptedLines() {
    adoptedWhilePondering = false;
    if (!printInfo) return;
    const int64_t us = currentTimeUs() - searchStartUs;
    const std::string figures = " time " + std::to_string(us / 1000) + " nodes " + std::to_string(nodes) +
                                tbHitsText() + " nps " + std::to_string(perSecond(nodes, us, 1000));
    for (const ScoreLine& l : adoptedLines) output(l.head + figures + l.pv);
}

std::string SimplePVSearch::wdlText(int s) const {
    if (!showWdl) return "";
    const WdlChances c = wdlChances(s, rootMaterial);
    return " wdl " + std::to_string(c.win) + " " + std::to_string(c.draw) + " " + std::to_string(c.loss);
}

std::string SimplePVSearch::tbHitsText() const {
    return tablebases.showHits ? " tbhits " + std::to_string(tbHits) : "";
}

void SimplePVSearch::limitStrength(const StrengthLevel& level, uint64_t seed, int64_t clockBudgetMs) {
    strength = level;
    random.state = seed;
    tablebases.pieces = 0;
    const int64_t budget = clock.fixedDepth ? 0 : clock.timeToThink;
    const int64_t levelBudget = levelNodes(level, budget > 0 && clockBudgetMs > 0 ? clockBudgetMs : budget);
    clock.limitPlay(levelBudget, budget > 0 ? levelPaceMs(budget) : 0);
}

Move SimplePVSearch::pickWeakerMove(const RootReport& root) {
    // Among the level's lines only, however many more the interface asked to see.
    int scores[STRENGTH_LINES];
    const int count = std::min({int(choiceLines.size()), strength->lines, STRENGTH_LINES});
    for (int i = 0; i < count; ++i) scores[i] = choiceLines[size_t(i)].moves[0].score;
    const int chosen = pickLine(scores, count, *strength, random);
    const PvLine& pv = choiceLines[size_t(chosen)];
    const int lineScore = pv.moves[0].score;
    lastLine = printedLine(root.board, pv, root.game, mateLineLength(lineScore));
    // The move's line is the adopted one now: written with the whole search's figures,
    // and again after a ponderhit that comes later.
    const std::string which = shownLines > 1 ? " multipv " + std::to_string(chosen + 1) : "";
    adoptedLines.assign(
        1, {"info depth " + std::to_string(choiceDepth) + which + " score " + scoreText(lineScore) + wdlText(lineScore),
            " pv" + lastLine});
    const bool pondering = clock.ponders();
    repeatAdoptedLines();
    adoptedWhilePondering = pondering;
    return pv.moves[0];
}

void SimplePVSearch::answer(const Move& best) {
    clock.waitToAnswer();
    // Lines printed before a ponderhit: the client reads the move's score after it.
    if (adoptedWhilePondering && !clock.ponders()) repeatAdoptedLines();
    if (best.from == NO_SQUARE)
        output("bestmove (none)");
    else if (printInfo)
        output("bestmove " + best.toString() + ponderText(best));
}

std::string SimplePVSearch::ponderText(const Move& best) const {
    if (!showPonderMove) return "";
    // The printed line of the last adopted iteration: " <best> <reply> ...".
    const std::string first = " " + best.toString() + " ";
    if (lastLine.compare(0, first.size(), first) == 0) {
        const size_t end = lastLine.find(' ', first.size());
        return " ponder " + lastLine.substr(first.size(), end - first.size());
    }
    // A line of the best move alone: the table's move after it, when it is legal there.
    if (lastLine != " " + best.toString() || !table || !rootBoard) return "";
    Board after = *rootBoard;
    Move played, reply;
    if (!after.findLegalMove(best, played)) return "";
    MoveBackup backup;
    after.doMove(played, backup);
    HashData h;
    if (!table->probe(after.key, 1, h) || !after.findLegalMove(h.move, reply)) return "";
    return " ponder " + reply.toString();
}
