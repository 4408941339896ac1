// The evaluation over whole move trees: it agrees with a plain square-by-square reading
// of the rules, and swapping only the side to move negates it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "../board/test_support.h"
#include "board/movebuffer.h"
#include "eval/evaluator.h"


namespace {

// The rules written out slowly: every square visited, rays walked step by step, the
// blend in double precision. Shares only the material and square tables with the
// engine (their cells are checked on their own).
class ReferenceEvaluator {
public:
    static int phase(const Board& b) {
        int pieces = 0;
        for (Square s = 0; s < 64; ++s) pieces += b.squares[s] != NO_PIECE;
        if (b.moveCounter > 24 && pieces <= 14) return ENDGAME;
        if (b.moveCounter <= 16 && pieces > 27) return OPENING;
        return MIDDLEGAME;
    }

    static int evaluate(const Board& b) {
        const int ph = phase(b);
        const Color s = b.sideToMove;
        return side(b, s, ph) - side(b, s ^ 1, ph);
    }

private:
    static int blendOf(int open, int end, int ph, int n) {
        if (ph == ENDGAME || n > 39) return end;
        return int(std::trunc(double(open) + double(end - open) / double(40 - n)));
    }

    static bool has(const Board& b, int file, int rank, Piece p) {
        return file >= 0 && file < 8 && rank >= 0 && rank < 8 && b.squares[rank * 8 + file] == p;
    }

    static int side(const Board& b, Color c, int ph) {
        const Color o = c ^ 1;
        const Piece ownPawn = c == WHITE ? WHITE_PAWN : BLACK_PAWN;
        const Piece enemyQueen = o == WHITE ? WHITE_QUEEN : BLACK_QUEEN;
        bool enemyHasQueen = false;
        int total = 0, lightBishops = 0, darkBishops = 0;
        for (Square s = 0; s < 64; ++s) {
            const Piece p = b.squares[s];
            enemyHasQueen |= p == enemyQueen;
            if (p == NO_PIECE || pieceColor[p] != c) continue;
            total += blendOf(openingMaterial[p], endgameMaterial[p], ph, b.moveCounter);
            total += blendOf(openingSquareTable[p][s], endgameSquareTable[p][s], ph, b.moveCounter);
            if (pieceTypeOf[p] == BISHOP) ((fileOf(s) + rankOf(s)) % 2 ? lightBishops : darkBishops)++;
        }
        total += mobility(b, c);
        if (ph != ENDGAME) {
            if (b.castled[c])
                total += enemyHasQueen ? 30 : 20;
            else if (b.castleRights[c] == BOTH_SIDES)
                total += 5;
            else if (b.castleRights[c] == NO_CASTLE)
                total += enemyHasQueen ? -30 : -20;
        }
        total += pawns(b, c, ownPawn, ownPawn == WHITE_PAWN ? BLACK_PAWN : WHITE_PAWN);
        if (lightBishops && darkBishops) total += 30;
        return total;
    }

    static int pawns(const Board& b, Color c, Piece own, Piece enemy) {
        int total = 0;
        for (Square s = 0; s < 64; ++s) {
            if (b.squares[s] != own) continue;
            const int f = fileOf(s), r = rankOf(s);
            if (s == 27 || s == 28 || s == 35 || s == 36) total += 15;
            bool doubled = false, neighbourFile = false, around = false, passed = true;
            for (int rank = 0; rank < 8; ++rank) {
                doubled |= rank != r && has(b, f, rank, own);
                neighbourFile |= has(b, f - 1, rank, own) || has(b, f + 1, rank, own);
            }
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) around |= (df || dr) && has(b, f + df, r + dr, own);
            // An enemy pawn on files f-1..f+1 with its index in the pawn's range.
            const int first = c == WHITE ? (r == 0 ? s + 1 : s) : f + 1;
            const int last = c == WHITE ? 56 + f : (r == 0 ? -1 : s);
            for (Square x = first; x <= last; ++x)
                if (std::abs(fileOf(x) - f) <= 1 && b.squares[x] == enemy) passed = false;
            if (doubled) total -= 15;
            if (!neighbourFile || !around) total -= 15;
            if (passed) total += 20;
        }
        return total;
    }

    static Bitboard walk(const Board& b, Square s, const int (*dirs)[2]) {
        Bitboard seen = 0;
        for (int d = 0; d < 4; ++d) {
            int f = fileOf(s) + dirs[d][0], r = rankOf(s) + dirs[d][1];
            while (f >= 0 && f < 8 && r >= 0 && r < 8) {
                seen |= bit(r * 8 + f);
                if (b.squares[r * 8 + f] != NO_PIECE) break;
                f += dirs[d][0];
                r += dirs[d][1];
            }
        }
        return seen;
    }

    static int mobility(const Board& b, Color c) {
        static constexpr int diagonal[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        static constexpr int straight[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        Bitboard bishopSquares = 0, all = 0;
        int count = 0;
        for (Square s = 0; s < 64; ++s) {
            const Piece p = b.squares[s];
            if (p == NO_PIECE || pieceColor[p] != c) continue;
            if (pieceTypeOf[p] == BISHOP) bishopSquares |= walk(b, s, diagonal);
            Bitboard a = 0;
            if (pieceTypeOf[p] == ROOK) a = walk(b, s, straight);
            if (pieceTypeOf[p] == QUEEN) a = walk(b, s, straight) | walk(b, s, diagonal);
            count += std::popcount(a);
            all |= a;
        }
        count += std::popcount(bishopSquares);
        all |= bishopSquares;

        const Piece enemyKing = c == WHITE ? BLACK_KING : WHITE_KING;
        int kingSeen = 0;
        Bitboard zone = 0;
        for (Square s = 0; s < 64; ++s) {
            if (b.squares[s] != enemyKing) continue;
            if (kingSeen++) {
                zone |= bit(s);
                continue;
            }
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    const int f = fileOf(s) + df, r = rankOf(s) + dr;
                    if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) zone |= bit(r * 8 + f);
                }
        }
        for (Square s = 0; s < 64; ++s) {
            if (!(all & bit(s))) continue;
            if (b.squares[s] != NO_PIECE && pieceColor[b.squares[s]] != c) count += 1;
            if (zone & bit(s)) count += 10;
        }
        return count;
    }
};

struct Tree {
    const char* fen;
    int depth;
};

constexpr Tree trees[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 2},
    {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 2},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 2},
    {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 2},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 3},
    {"4k3/1p4p1/8/2PpP3/8/8/5B2/R3K2R w KQ d6 0 20", 3},
    // Sliders on nearly empty boards, where their attack sets come close to the most
    // they can be.
    {"k7/8/8/8/3Q4/8/8/7K w - - 0 40", 2},
    {"7k/8/8/3b4/4B3/8/8/R6K b - - 0 30", 2},
    // Two bishops on squares of one colour: their attack sets share squares.
    {"4k3/8/8/8/2B1B3/8/8/4K3 w - - 0 30", 2},
    // Boards a GUI may send that no game reaches: no king, two kings, pawns on their
    // own back ranks. The king zone and the bounds of the sliding-piece terms must
    // hold there too.
    {"4k3/8/8/8/3Q4/8/2r5/8 w - - 0 30", 2},
    {"k7/8/8/3q4/8/8/1B6/K3K2R b - - 0 30", 2},
    {"k7/8/8/3q4/8/8/8/KK5R b - - 0 30", 2},
    {"1p2k3/8/8/2b5/8/8/8/3PK2R w - - 0 30", 2},
    // Forty queens: their sum, kept as the queens move, is beyond 16 bits.
    {"k7/8/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/8 w - - 0 30", 1},
};

TEST(EvaluatorProperty, AgreesWithReferenceAndNegatesWithTheSideToMove) {
    // Besides each position's own counter: counters that move the phase and the blend.
    const int counters[] = {-100, 16, 22, 23, 25, 30, 37, 38, 39, 40, 100000};

    int positions = 0, byPhase[3] = {0, 0, 0};
    Evaluator e;
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.fen);
        Board root = boardFromFen(t.fen);
        forEachLegalPosition(root, t.depth, [&](const Board& b, const std::vector<Move>&, int) {
            for (int k = -1; k < int(std::size(counters)); ++k) {
                Board at = b;
                if (k >= 0) at.moveCounter = counters[k];
                const int score = e.evaluate(at);
                ++byPhase[e.getGamePhase()];
                ++positions;
                ASSERT_EQ(score, ReferenceEvaluator::evaluate(at)) << "counter " << at.moveCounter;
                Board swapped = at;
                swapped.sideToMove ^= 1;
                ASSERT_EQ(e.evaluate(swapped), -score) << "counter " << at.moveCounter;
            }
        });
    }
    EXPECT_GT(positions, 10000);
    for (int ph : {OPENING, MIDDLEGAME, ENDGAME}) EXPECT_GT(byPhase[ph], 100) << "phase " << ph;
}

// The bound of the sliding-piece term of c from plain bit counts: 13 per bishop, 14 per
// rook, 27 per queen, one per enemy piece and ten per square of the enemy king zone
// (the squares around the lowest king and any further kings); 0 without sliders.
int ceilingByCounts(const Board& b, Color c) {
    const Bitboard bishops = b.piecesOf(c, BISHOP), rooks = b.piecesOf(c, ROOK), queens = b.piecesOf(c, QUEEN);
    if (!(bishops | rooks | queens)) return 0;
    const Bitboard kings = b.piecesOf(c ^ 1, KING);
    const Bitboard zone = kings ? kingAttacks[std::countr_zero(kings)] | (kings & (kings - 1)) : 0;
    return 13 * std::popcount(bishops) + 14 * std::popcount(rooks) + 27 * std::popcount(queens) +
           std::popcount(b.colorPieces[c ^ 1]) + 10 * std::popcount(zone);
}

// The bounded evaluation against the exact one, with windows on both sides of the
// score, touching it and around it: it must land on the same side of every window,
// be exact inside, and leave the same phase behind.
TEST(EvaluatorProperty, BoundedEvaluationKeepsTheSideOfTheWindow) {
    const int offsets[] = {-400, -120, -2, -1, 0, 1, 2, 120, 400};  // alpha = score + offset
    const int widths[] = {1, 2, 50, 1000};
    int positions = 0, bounded = 0;
    Evaluator exact, lazy;
    for (const Tree& t : trees) {
        SCOPED_TRACE(t.fen);
        Board root = boardFromFen(t.fen);
        forEachLegalPosition(root, t.depth, [&](const Board& b, const std::vector<Move>&, int) {
            ++positions;
            const int score = exact.evaluate(b);
            for (Color c : {WHITE, BLACK}) {
                ASSERT_LE(exact.evalMobility(b, c), Evaluator::mobilityCeiling(b, c)) << "colour " << c;
                ASSERT_EQ(Evaluator::mobilityCeiling(b, c), ceilingByCounts(b, c)) << "colour " << c;
            }
            for (int offset : offsets)
                for (int width : widths) {
                    const int alpha = score + offset, beta = alpha + width;
                    lazy.setGamePhase(-1);
                    const int v = lazy.evaluateWithin(b, alpha, beta);
                    ASSERT_EQ(lazy.getGamePhase(), exact.getGamePhase());
                    ASSERT_EQ(v >= beta, score >= beta) << "window " << alpha << " " << beta << " gave " << v;
                    if (score >= beta) continue;
                    ASSERT_EQ(v <= alpha, score <= alpha) << "window " << alpha << " " << beta << " gave " << v;
                    if (score > alpha) {
                        ASSERT_EQ(v, score) << "window " << alpha << " " << beta;
                    }
                    bounded += v != score;
                }
        });
    }
    EXPECT_GT(positions, 1000);
    EXPECT_GT(bounded, 0);  // the bounds did decide some windows
}

}  // namespace
