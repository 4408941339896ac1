// The principal-variation search, the quiescence search and iterative deepening.
#include "search/search.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "uci/output.h"
#include "uci/stringutil.h"

namespace {

constexpr int CLOCK_POLL_INTERVAL = 256;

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

// The first move of the list that is legal on b, or null.
const Move* firstLegalMove(Board& b, MoveIterator& list) {
    Move legal;
    for (int i = 0; i < list.count(); ++i)
        if (b.findLegalMove(list[i], legal)) return &list[i];
    return nullptr;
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

SimplePVSearch::SimplePVSearch(Board* b) : output(sendLine), board(b) {
    for (auto& ply : killers) ply[0] = ply[1] = EMPTY_MOVE;
}

int64_t SimplePVSearch::currentTimeMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SimplePVSearch::firstIterationRuns() {
    if (--graceCountdown > 0) return true;
    graceCountdown = CLOCK_POLL_INTERVAL;
    if (currentTimeMs() - startTime < FIRST_ITERATION_GRACE_MS) return true;
    ignoreStops = false;
    return false;
}

bool SimplePVSearch::shouldStop(bool searchingFlag) {
    if (!searchingFlag) return stopped = true;
    if (nothingToPoll) return false;
    // The node count is tested with the clock, every few hundred calls.
    if (--pollCountdown > 0) return false;
    pollCountdown = CLOCK_POLL_INTERVAL;
    const bool timed = !fixedDepth && !infinite;
    return stopped = (nodeLimit > 0 && nodes >= nodeLimit) || (timed && currentTimeMs() >= deadline);
}

std::string SimplePVSearch::scoreText(int s) {
    if (s > MATE_DISPLAY) return "mate " + StringUtil::toString((20001 - s) / 2);
    if (s < -MATE_DISPLAY) return "mate " + StringUtil::toString((-20000 - s) / 2);
    return "cp " + StringUtil::toString(s);
}

int64_t SimplePVSearch::nodesPerSecond(int64_t n, int64_t ms) { return ms > 1000 ? n / (ms / 1000) : n; }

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
    for (auto& ply : killers) ply[0] = ply[1] = Move(0, 0, 0, 0, 0);
    startTime = currentTimeMs();
    deadline = (goTime > 0 ? goTime : startTime) + timeToThink;
    pollCountdown = graceCountdown = CLOCK_POLL_INTERVAL;
    nothingToPoll = (fixedDepth || infinite) && nodeLimit <= 0;
    stopped = false;
    score = iterativeDeepening(local);
}

int SimplePVSearch::iterativeDeepening(Board& b) {
    Move best(NO_SQUARE, NO_SQUARE, NO_PIECE, NO_MOVE_TYPE, -20000);
    nodes = 0;
    rootMoves = MoveIterator();
    b.generateCaptures(rootMoves, b.sideToMove);
    b.generateNonCaptures(rootMoves, b.sideToMove);
    if (searchMoves.count() > 0) restrictTo(rootMoves, searchMoves);

    // A root without legal moves shows mate 0 when checkmated and cp 0 when stalemated.
    const Move* firstLegalRootMove = firstLegalMove(b, rootMoves);
    const bool rootHasMove = firstLegalRootMove != nullptr;
    const bool rootInCheck = b.isAttacked(b.sideToMove, KING);

    // The game the root belongs to, for the draws that end a printed line.
    const GameRecord rootOnly(b);
    const GameRecord& record = game && game->size() > 0 && game->last() == RulePosition(b) ? *game : rootOnly;

    // A mate in N shows at depth 2N at the latest.
    const int lastDepth = mateLimit > 0 ? std::min(depthLimit, 2 * std::min(mateLimit, 40) + 1) : depthLimit;

    int64_t total = 0;
    int rootValues[128];
    for (int d = 1; d <= lastDepth; ++d) {
        PvLine pv;
        const int64_t t0 = currentTimeMs();
        ignoreStops = d == 1;
        const int v = -pvSearch(b, -MATE_SCORE, MATE_SCORE, d, 0, pv, true, true);
        ignoreStops = false;
        rootValues[(d - 1) & 127] = v;
        if (d >= 11) {
            bool stable = true;
            for (int k = 1; k <= 10 && stable; ++k) stable = rootValues[(d - 1 - k) & 127] == v;
            if (stable) break;
        }
        // The first iteration is cut only far past its grace period; its best root
        // move so far, when it has one, is then the answer.
        if (d == 1 ? stopped : stopRequested()) {
            Move legal;
            if (d == 1 && b.findLegalMove(pv.moves[0], legal)) best = pv.moves[0];
            break;
        }
        best = pv.moves[0];
        total += currentTimeMs() - t0;
        if (printInfo) {
            const std::string n = StringUtil::toString(nodes), t = StringUtil::toString(total);
            const std::string nps = StringUtil::toString(nodesPerSecond(nodes, total));
            const std::string ds = StringUtil::toString(d);
            const std::string s = rootHasMove ? scoreText(best.score) : rootInCheck ? "mate 0" : "cp 0";
            output("info depth " + ds);
            output("info depth " + ds + " score " + s + " time " + t + " nodes " + n + " nps " + nps + " pv" +
                   printedLine(b, pv, record, mateLineLength(best.score)));
            output("info nodes " + n + " time " + t + " nps " + nps + " hashfull " +
                   StringUtil::toString(table ? table->hashFull() : 1));
        }
        if (mateLimit > 0 && best.score > MATE_DISPLAY && (20001 - best.score) / 2 <= mateLimit) break;
    }

    // A first iteration cut before any root move was searched still answers with a
    // legal move: the first one in generation order.
    if (best.from == NO_SQUARE && rootHasMove && stopped) best = *firstLegalRootMove;

    // An infinite search answers only once it has been told to stop.
    if (infinite)
        while (searching->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    searching->store(false);
    if (best.from == NO_SQUARE)
        output("bestmove (none)");
    else if (printInfo)
        output("bestmove " + best.toString());
    return best.score;
}

int SimplePVSearch::pvSearch(Board& b, int alpha, int beta, int depth, int ply, PvLine& pv, bool allowNullMove,
                             bool allowIid) {
    if (alpha > MATE_SCORE - 1 - ply) return alpha;

    if (ply > 0) {
        // Repetition: the newest key already stands twice on the game and search line.
        // Positions before the last irreversible move cannot come again, so the scan
        // starts there.
        const int mc = b.moveCounter;
        if (mc > 1) {
            const uint64_t current = b.historyAt(mc);
            int low = b.irreversibleAt > 1 ? b.irreversibleAt : 1;
            if (mc - low >= Board::HISTORY_SIZE) low = mc - Board::HISTORY_SIZE + 1;
            int seen = 0;
            for (int i = mc - 1; i >= low; --i)
                if (b.historyAt(i) == current && ++seen == 2) return 0;
        }
        if (insufficientMaterial(b)) return 0;
        if (b.halfMoveClock > 99) return 0;
    }

    PvLine childLine;

    if (depth <= 0) {
        const int v = quiescence(b, alpha, beta, MAX_QUIESCENCE, childLine);
        if (table) table->store(b.key, v, depth, ply, MATE_SCORE, LOWER_BOUND, EMPTY_MOVE);
        return v;
    }

    ++nodes;

    Move hashMove;
    bool haveHashMove = false;
    if (ply > 0 && table) {
        HashData h;
        if (table->probe(b.key, ply, h) && h.depth >= depth) {
            if (h.flag == UPPER_BOUND && h.score <= alpha) return h.score;
            if (h.flag == LOWER_BOUND && h.score >= beta) return h.score;
            if (h.flag == EXACT) return h.score;
            hashMove = h.move;
            haveHashMove = hashMove.from != NO_SQUARE;
        }
    }

    if (alpha >= beta) return alpha;

    if (ply > MAX_SEARCH_PLY) {
        pv.count = 0;
        return evaluator.evaluate(b);
    }

    const bool inCheck = b.isAttacked(b.sideToMove, KING);
    if (inCheck) ++depth;

    if (!inCheck && beta < MATE_SCORE && allowNullMove && ply > 0 && hasMinorOrMajor(b)) {
        const int r0 = depth > 2 ? 3 : 2;
        MoveBackup backup;
        b.doNullMove(backup);
        const int s = -pvSearch(b, -beta, -beta + 1, depth - r0, ply + 1, childLine, false, true);
        b.undoNullMove(backup);
        if (stopRequested()) return 0;
        if (s >= beta) {
            if (table) table->store(b.key, s, depth, ply, MATE_SCORE, LOWER_BOUND, EMPTY_MOVE);
            return beta;
        }
    }

    // Internal iterative deepening runs on this same position, one ply deeper.
    PvLine iidLine;
    if (allowIid && depth > 1 && !haveHashMove)
        pvSearch(b, -beta, -alpha, depth - 3, ply + 1, iidLine, true, false);
    const bool haveIidMove = iidLine.moves[0].from != NO_SQUARE;

    MoveIterator list;
    if (ply == 0) {
        list.copyFrom(rootMoves);
    } else {
        b.generateCaptures(list, b.sideToMove);
        b.generateNonCaptures(list, b.sideToMove);
    }
    orderPvMoves(list, b, evaluator, ply, haveIidMove ? &iidLine.moves[0] : nullptr,
                 haveHashMove ? &hashMove : nullptr, killers[ply], history);

    int a = alpha;
    bool first = true;
    int reduction = 1;
    int quiets = 0;
    int legal = 0;
    const bool mayReduceNode = !allowNullMove && !inCheck && ply > 0 && depth >= 4;

    while (Move* mp = list.next()) {
        Move& m = *mp;
        MoveBackup backup;
        b.doMove(m, backup);
        if (b.isAttacked(b.sideToMove ^ 1, KING)) {
            b.undoMove(backup);
            continue;
        }
        if (table) table->prefetch(b.key);  // the child probes or stores this slot first
        ++legal;

        if (ply == 0 && printInfo && currentTimeMs() > startTime + 1500)
            output("info currmove " + m.toString() + " currmovenumber " + StringUtil::toString(legal));

        if (m.type == QUIET) {
            const Piece p = backup.movedPiece;
            const bool dangerous = (p == WHITE_PAWN && rankOf(m.to) >= 5) || (p == BLACK_PAWN && rankOf(m.to) <= 2);
            if (mayReduceNode && !dangerous && !backup.castled() && quiets >= 2)
                ++reduction;
            else
                reduction = 1;
            ++quiets;
        } else {
            reduction = 1;
        }

        int s;
        if (first) {
            s = -pvSearch(b, -beta, -a, depth - reduction, ply + 1, childLine, allowNullMove, allowIid);
        } else {
            s = -pvSearch(b, -a - 1, -a, depth - reduction, ply + 1, childLine, allowNullMove, allowIid);
            if (a < s && s < beta && !stopRequested())
                s = -pvSearch(b, -beta, -a, depth - reduction, ply + 1, childLine, allowNullMove, allowIid);
        }
        m.score = s;
        b.undoMove(backup);

        if (stopRequested()) return 0;

        if (s >= beta) {
            if (table) table->store(b.key, s, depth, ply, MATE_SCORE, LOWER_BOUND, m);
            if (updatesKillers(m.type)) {
                updateKillers(killers[ply], m);
                history[pieceTypeOf[b.squares[m.from]]][m.to] += depth;
            }
            return beta;
        }
        if (s > a) {
            pv.set(m, childLine);
            a = s;
            first = false;
        }
    }

    if (legal == 0) return inCheck ? ply - MATE_SCORE : 0;

    const Move& best = pv.moves[0];
    if (a > alpha && updatesKillers(best.type)) {
        updateKillers(killers[ply], best);
        history[pieceTypeOf[b.squares[best.from]]][best.to] += depth;
    }
    if (table) table->store(b.key, a, depth, ply, MATE_SCORE, a > alpha ? EXACT : UPPER_BOUND, best);
    return a;
}

int SimplePVSearch::quiescence(Board& b, int alpha, int beta, int depthLeft, PvLine& pv) {
    ++nodes;
    if (stopRequested()) return 0;

    const int standPat = evaluator.evaluate(b);
    if (standPat >= beta || depthLeft == 0) {
        pv.count = 0;
        return beta;
    }

    PvLine childLine;
    MoveIterator list;
    b.generateCaptures(list, b.sideToMove);
    orderQuiescenceMoves(list, b, evaluator);

    int a = alpha > standPat ? alpha : standPat;
    while (Move* mp = list.next()) {
        const Move& m = *mp;
        MoveBackup backup;
        b.doMove(m, backup);
        if (b.isAttacked(b.sideToMove ^ 1, KING)) {
            b.undoMove(backup);
            continue;
        }
        const int s = -quiescence(b, -beta, -a, depthLeft - 1, childLine);
        b.undoMove(backup);
        if (stopRequested()) return 0;
        if (s >= beta) return beta;
        if (s > a) {
            pv.set(m, childLine);
            a = s;
        }
    }
    return a;
}
