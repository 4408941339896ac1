// Sliding attacks, the attack test and the castling test.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>

#include "board/board.h"
#include "test_support.h"

namespace {

TEST(BoardAttacks, SlidingAttacks) {
    EXPECT_EQ(Board::rookAttacks(sq("a1"), 0), rankRays[0] | fileRays[0]);
    EXPECT_EQ(popcount(Board::rookAttacks(sq("a1"), 0)), 14);
    EXPECT_EQ(Board::bishopAttacks(sq("a1"), 0), squaresOf({"b2", "c3", "d4", "e5", "f6", "g7", "h8"}));
    EXPECT_EQ(Board::rookAttacks(sq("d4"), squaresOf({"d6", "f4", "b4"})),
              squaresOf({"d5", "d6", "e4", "f4", "c4", "b4", "d3", "d2", "d1"}));
    EXPECT_EQ(Board::bishopAttacks(sq("h8"), squaresOf({"e5"})), squaresOf({"g7", "f6", "e5"}));
    // Blockers next to the square, on the edge squares and on the square itself.
    EXPECT_EQ(Board::rookAttacks(sq("h8"), squaresOf({"g8", "h7"})), squaresOf({"g8", "h7"}));
    EXPECT_EQ(Board::rookAttacks(sq("a1"), squaresOf({"a8", "h1", "a1"})), rankRays[0] | fileRays[0]);
    EXPECT_EQ(Board::bishopAttacks(sq("e4"), ~Bitboard(0)), squaresOf({"d3", "f3", "d5", "f5"}));
}

// Every occupancy of the squares that can block a slider, plus pseudo-random bits on
// the squares that cannot, against a plain ray walk; and the sizes of the sets where
// the tables keep them.
TEST(BoardAttacks, SlidingAttacksMatchRayWalk) {
    auto walk = [](Square s, Bitboard occ, const int(*dirs)[2]) {
        Bitboard b = 0;
        for (int d = 0; d < 4; ++d) {
            int f = fileOf(s) + dirs[d][0], r = rankOf(s) + dirs[d][1];
            while (f >= 0 && f < 8 && r >= 0 && r < 8) {
                b |= bit(r * 8 + f);
                if (occ & bit(r * 8 + f)) break;
                f += dirs[d][0];
                r += dirs[d][1];
            }
        }
        return b;
    };
    const int rookDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    const int bishopDirs[4][2] = {{1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    const Bitboard edgeRanks = 0xFF000000000000FFu, edgeFiles = 0x8181818181818181u;
    uint64_t noise = 0x9E3779B97F4A7C15u;
    for (Square s = 0; s < 64; ++s) {
        const Bitboard rookMask = (fileRays[s] & ~edgeRanks) | (rankRays[s] & ~edgeFiles);
        const Bitboard bishopMask = (diagonalRays[s] | antiDiagonalRays[s]) & ~(edgeRanks | edgeFiles);
        for (int rook = 0; rook < 2; ++rook) {
            const Bitboard mask = rook ? rookMask : bishopMask;
            Bitboard subset = 0;
            do {
                noise ^= noise << 13, noise ^= noise >> 7, noise ^= noise << 17;
                const Bitboard occ = subset | (noise & ~mask);
                if (rook)
                    ASSERT_EQ(Board::rookAttacks(s, occ), walk(s, occ, rookDirs)) << s << " " << occ;
                else
                    ASSERT_EQ(Board::bishopAttacks(s, occ), walk(s, occ, bishopDirs)) << s << " " << occ;
#ifdef TESSARYN_SOFT_POPCOUNT
                // The set's size that comes with it in a build without a bit-count instruction.
                int size = -1;
                const Bitboard a = (rook ? rookMagics : bishopMagics)[s].lookup(occ, size);
                ASSERT_EQ(size, std::popcount(a)) << s << " " << occ;
#endif
                subset = (subset - mask) & mask;
            } while (subset);
        }
    }
}

TEST(BoardAttacks, IsAttacked) {
    struct Case {
        const char* fen;
        Color color;
        PieceType type;
        bool attacked;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", WHITE, QUEEN, false},  // no such piece
        {"8/8/8/8/8/8/8/8 w - - 0 1", WHITE, KING, false},       // no king
        {"4k3/4r3/8/8/8/8/8/4K3 w - - 0 1", WHITE, KING, true},
        {"4k3/4r3/8/8/8/8/4P3/4K3 w - - 0 1", WHITE, KING, false},
        {"4k3/8/8/8/8/8/3p4/4K3 w - - 0 1", WHITE, KING, true},   // black pawn d2
        {"4k3/8/8/8/8/8/4p3/4K3 w - - 0 1", WHITE, KING, false},  // straight ahead: no attack
        {"4k3/8/8/8/8/8/3P4/4K3 w - - 0 1", WHITE, KING, false},  // own pawn
        {"4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", BLACK, KING, true},   // white pawn d7
        {"4k3/5N2/8/8/8/8/8/4K3 b - - 0 1", BLACK, KING, false},  // knight f7 misses e8
        {"4k3/8/5N2/8/8/8/8/4K3 b - - 0 1", BLACK, KING, true},   // knight f6
        {"4k3/8/8/8/8/8/8/B3K2b w - - 0 1", WHITE, KING, false},
        {"4k3/8/8/8/1b6/8/8/4K3 w - - 0 1", WHITE, KING, true},  // bishop b4
        {"4k3/8/8/8/1b6/8/3N4/4K3 w - - 0 1", WHITE, KING, false},
        {"8/8/8/8/8/8/3k4/4K3 w - - 0 1", WHITE, KING, true},   // adjacent king
        {"4k3/8/8/q7/8/8/8/4K3 w - - 0 1", WHITE, KING, true},  // queen a5 on the diagonal
        // Two white rooks: only the lower-numbered one (a1) is tested.
        {"4k3/8/8/8/8/8/7r/R6R w - - 0 1", WHITE, ROOK, false},
        {"4k3/8/8/8/8/8/r7/R6R w - - 0 1", WHITE, ROOK, true},
    };
    for (const Case& c : cases) {
        const Board board = boardFromFen(c.fen);
        EXPECT_EQ(board.isAttacked(c.color, c.type), c.attacked) << c.fen;
    }
}

// The castling test, and the castling moves the generator adds, which must agree with it.
TEST(BoardCastling, Rules) {
    struct Case {
        const char* fen;
        Color color;
        int side;
        bool allowed;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE, KING_SIDE, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", WHITE, QUEEN_SIDE, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, KING_SIDE, true},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, QUEEN_SIDE, true},
        // Rights missing.
        {"r3k2r/8/8/8/8/8/8/R3K2R w kq - 0 1", WHITE, KING_SIDE, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kkq - 0 1", WHITE, QUEEN_SIDE, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", WHITE, KING_SIDE, false},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQq - 0 1", BLACK, KING_SIDE, false},
        // Path blocked, by either colour; b1 and b8 must be empty.
        {"4k3/8/8/8/8/8/8/4KB1R w K - 0 1", WHITE, KING_SIDE, false},
        {"4k3/8/8/8/8/8/8/4K1nR w K - 0 1", WHITE, KING_SIDE, false},
        {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", WHITE, QUEEN_SIDE, false},
        {"4k3/8/8/8/8/8/8/Rn2K3 w Q - 0 1", WHITE, QUEEN_SIDE, false},
        {"rN2k3/8/8/8/8/8/8/4K3 b q - 0 1", BLACK, QUEEN_SIDE, false},
        {"r2bk3/8/8/8/8/8/8/4K3 b q - 0 1", BLACK, QUEEN_SIDE, false},
        // A black knight on e3 attacks f1: refused; black pawns on g2 (f1) and h2 (g1) too.
        {"4k3/8/8/8/8/4n3/8/4K2R w K - 0 1", WHITE, KING_SIDE, false},
        {"4k3/8/8/8/8/8/6p1/4K2R w K - 0 1", WHITE, KING_SIDE, false},
        {"4k3/8/8/8/8/8/7p/4K2R w K - 0 1", WHITE, KING_SIDE, false},
        // Attacks on the squares the king crosses and lands on, queen side.
        {"4k3/8/8/7b/8/8/8/R3K3 w Q - 0 1", WHITE, QUEEN_SIDE, false},  // d1
        {"4k3/8/8/8/8/b7/8/R3K3 w Q - 0 1", WHITE, QUEEN_SIDE, false},  // c1
        {"4k3/8/8/8/8/8/8/R3K3 w Q - 0 1", WHITE, QUEEN_SIDE, true},
        // A bishop attacking only b1 (b8) allows queen-side castling.
        {"4k3/8/8/8/8/8/b7/R3K3 w Q - 0 1", WHITE, QUEEN_SIDE, true},
        {"r3k3/B7/8/8/8/8/8/4K3 b q - 0 1", BLACK, QUEEN_SIDE, true},
        // An attacked rook does not matter either.
        {"4k2r/8/8/8/8/8/8/4K2R w K - 0 1", WHITE, KING_SIDE, true},
        {"r3k3/8/8/8/8/8/8/R3K3 w Q - 0 1", WHITE, QUEEN_SIDE, true},
        {"r3k3/8/8/8/8/8/8/R3K3 b q - 0 1", BLACK, QUEEN_SIDE, true},
        // In check: neither side.
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", WHITE, KING_SIDE, false},
        {"4r1k1/8/8/8/8/8/8/R3K2R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        {"r3k2r/8/8/8/8/8/8/4R1K1 b kq - 0 1", BLACK, KING_SIDE, false},
        {"r3k2r/8/8/8/8/8/8/4R1K1 b kq - 0 1", BLACK, QUEEN_SIDE, false},
        // Attacked g8, f8 for black.
        {"r3k2r/8/8/8/8/8/8/4K1R1 b kq - 0 1", BLACK, KING_SIDE, false},
        {"r3k2r/8/8/8/8/8/8/4KR2 b kq - 0 1", BLACK, KING_SIDE, false},
        // Rights read from a FEN without the king (or any king) on its home square.
        {"4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1", WHITE, KING_SIDE, false},
        {"4k3/8/8/8/8/8/8/R2K3R w KQ - 0 1", WHITE, QUEEN_SIDE, false},
        {"r6r/8/8/8/8/8/8/R6R w KQkq - 0 1", WHITE, KING_SIDE, false},
        {"r6r/8/8/8/8/8/8/R6R b KQkq - 0 1", BLACK, QUEEN_SIDE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board board = boardFromFen(c.fen);
        EXPECT_EQ(board.canCastle(c.color, c.side), c.allowed) << (c.side == KING_SIDE ? "king side" : "queen side");
        MoveBuffer it;
        board.generateNonCaptures(it, c.color);
        const std::string text =
            c.color == WHITE ? (c.side == KING_SIDE ? "e1g1" : "e1c1") : (c.side == KING_SIDE ? "e8g8" : "e8c8");
        const auto texts = moveTexts(it);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), text), c.allowed ? 1 : 0);
    }
}

// Each square between king and rook must be empty, whoever stands there (an own knight
// attacks none of them, so only the path decides).
TEST(BoardCastling, EveryPathSquareMustBeEmpty) {
    const struct {
        const char* fen;
        Color color;
        int side;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3KN1R w KQkq - 0 1", WHITE, KING_SIDE},
        {"r3k2r/8/8/8/8/8/8/R3K1NR w KQkq - 0 1", WHITE, KING_SIDE},
        {"r3k2r/8/8/8/8/8/8/R2NK2R w KQkq - 0 1", WHITE, QUEEN_SIDE},
        {"r3k2r/8/8/8/8/8/8/R1N1K2R w KQkq - 0 1", WHITE, QUEEN_SIDE},
        {"r3k2r/8/8/8/8/8/8/RN2K2R w KQkq - 0 1", WHITE, QUEEN_SIDE},
        {"r3kn1r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, KING_SIDE},
        {"r3k1nr/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, KING_SIDE},
        {"r2nk2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, QUEEN_SIDE},
        {"r1n1k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, QUEEN_SIDE},
        {"rn2k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", BLACK, QUEEN_SIDE},
    };
    for (const auto& c : cases) {
        const Board board = boardFromFen(c.fen);
        EXPECT_FALSE(board.canCastle(c.color, c.side)) << c.fen;
        EXPECT_TRUE(board.canCastle(c.color, c.side == KING_SIDE ? QUEEN_SIDE : KING_SIDE)) << c.fen;
        const std::string home = c.color == WHITE ? "e1" : "e8";
        const std::string blocked = home + (c.side == KING_SIDE ? "g" : "c") + home[1];
        const auto texts = moveTexts(generateAll(board));
        EXPECT_EQ(std::count(texts.begin(), texts.end(), blocked), 0) << c.fen;
    }
}

// Rights read from a FEN whose rook is missing from its corner (or replaced by another
// piece): whatever the generator offers must be playable and reversible.
TEST(BoardCastling, RightsWithoutTheRookOnItsCorner) {
    const char* fens[] = {
        "4k3/8/8/8/8/8/8/4K3 w KQ - 0 1", "4k3/8/8/8/8/8/8/4K3 b kq - 0 1", "4k2N/8/8/8/8/8/8/4K3 b k - 0 1",
        "B3k3/8/8/8/8/8/8/4K3 b q - 0 1", "4k3/8/8/8/8/8/8/4K2b w K - 0 1", "4k3/8/8/8/8/8/8/R3K2B w KQ - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        Board board = boardFromFen(fen);
        const Board before = board;
        MoveBuffer it = generateAll(board);
        for (int i = 0; i < it.size(); ++i) {
            MoveBackup backup;
            board.doMove(it[i], backup);
            EXPECT_TRUE(board.isConsistent()) << it[i].toString();
            board.undoMove(backup);
            EXPECT_TRUE(sameBoard(before, board)) << it[i].toString();
            board = before;
        }
    }
}

}  // namespace
