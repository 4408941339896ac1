// The FEN reader, the board diagram, and hostile FEN text.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "test_support.h"

namespace {

// Checks how FEN text becomes a board, how print() draws that board, and that malformed text still
// gives a board that can be played on. The tests read a position with boardFromFen() or setFen()
// and then check the fields, the key, the key history and isConsistent(). Hostile positions also
// go through exerciseBoard(), which makes and takes back moves and compares the board with a copy
// taken before. The tests that construct a Board directly call ensureKeys() first.
TEST(Fen, StartPosition) {
    ensureKeys();
    Board board;
    EXPECT_EQ(popcount(board.occupancy()), 32);
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.castleRights[WHITE], BOTH_SIDES);
    EXPECT_EQ(board.castleRights[BLACK], BOTH_SIDES);
    EXPECT_FALSE(board.castled[WHITE] || board.castled[BLACK]);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_EQ(board.halfMoveClock, 0);
    EXPECT_EQ(board.moveCounter, 1);
    EXPECT_EQ(board.historyAt(1), board.key);
    EXPECT_EQ(board.squares[sq("e1")], WHITE_KING);
    EXPECT_EQ(board.squares[sq("d8")], BLACK_QUEEN);
    EXPECT_EQ(board.squares[sq("a1")], WHITE_ROOK);
    EXPECT_EQ(board.squares[sq("h8")], BLACK_ROOK);
    // Bit number is rank * 8 + file with a1 as bit 0, so White's pawns on rank 2 fill bits 8 to 15
    // and Black's on rank 7 fill bits 48 to 55.
    EXPECT_EQ(board.pieces[WHITE_PAWN], 0xFF00u);
    EXPECT_EQ(board.pieces[BLACK_PAWN], 0x00FF000000000000u);
    EXPECT_TRUE(board.isConsistent());
    EXPECT_TRUE(sameBoard(board, boardFromFen(startFen)));
}

TEST(Fen, Fields) {
    struct Case {
        const char* fen;
        Color side;
        // The order of the letters counts: KQkq gives both sides to each colour, while QK is
        // expected to leave White with KING_SIDE alone, and qk does the same for Black.
        int white, black;  // castling rights
        // The board keeps the square of the pawn that can be captured, not the target square the
        // FEN names: "e3" becomes 28, which is 3 * 8 + 4 or e4, and "d6" becomes d5.
        Square enPassant;
        int halfMoveClock, moveCounter;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", BLACK, BOTH_SIDES, BOTH_SIDES, 28, 0, 1},
        {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", WHITE, BOTH_SIDES, BOTH_SIDES, sq("d5"), 0, 2},
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq - 7 30", WHITE, KING_SIDE, QUEEN_SIDE, NO_SQUARE, 7, 30},
        {"r3k2r/8/8/8/8/8/8/R3K2R w QK - 0 1", WHITE, KING_SIDE, NO_CASTLE, NO_SQUARE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w qk - 0 1", WHITE, NO_CASTLE, KING_SIDE, NO_SQUARE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Qk - 0 1", BLACK, QUEEN_SIDE, KING_SIDE, NO_SQUARE, 0, 1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1", WHITE, NO_CASTLE, NO_CASTLE, NO_SQUARE, 0, 1},
        // Ending after the en-passant field: the counters stay 0.
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", WHITE, BOTH_SIDES, BOTH_SIDES, NO_SQUARE, 0, 0},
        // Ending after the side: no rights, no en passant; no side at all reads as black.
        {"4k3/8/8/8/8/8/8/4K3 w", WHITE, NO_CASTLE, NO_CASTLE, NO_SQUARE, 0, 0},
        {"4k3/8/8/8/8/8/8/4K3", BLACK, NO_CASTLE, NO_CASTLE, NO_SQUARE, 0, 0},
        // Text after the full-move number is ignored.
        {"4k3/8/8/8/8/8/8/4K3 w - - 12 34 moves e1e2", WHITE, NO_CASTLE, NO_CASTLE, NO_SQUARE, 12, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        const Board board = boardFromFen(c.fen);
        EXPECT_EQ(board.sideToMove, c.side);
        EXPECT_EQ(board.castleRights[WHITE], c.white);
        EXPECT_EQ(board.castleRights[BLACK], c.black);
        EXPECT_EQ(board.enPassant, c.enPassant);
        EXPECT_EQ(board.halfMoveClock, c.halfMoveClock);
        EXPECT_EQ(board.moveCounter, c.moveCounter);
        // The current position's key is stored under the move counter itself, also when a
        // shortened FEN leaves that counter at 0.
        EXPECT_EQ(board.historyAt(board.moveCounter), board.key);
        EXPECT_TRUE(board.isConsistent());
    }
}

TEST(Fen, SetFenReplacesTheWholePosition) {
    Board board = boardFromFen("r3k2r/8/8/8/3pP3/8/8/R3K2R b KQkq e3 5 40");
    MoveBackup backup;
    // Castling sets castled[BLACK], which no FEN field describes, so setFen() has to clear it
    // itself rather than overwrite it from the text.
    ASSERT_TRUE(playMove(board, "e8g8", backup));
    ASSERT_TRUE(board.castled[BLACK]);
    board.setFen(startFen);
    EXPECT_TRUE(sameBoard(board, boardFromFen(startFen)));
    EXPECT_FALSE(board.castled[BLACK]);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // getline() adds no empty entry after a final newline, so the line count is the same whether
    // or not the text ends with one.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Fen, PrintDrawsTheDiagram) {
    const std::string rule(34, '_');
    const std::string files = "    a   b   c   d   e   f   g   h ";
    struct Case {
        const char* fen;
        const char* rank8;
        const char* rank1;
    } cases[] = {
        {startFen, "8| r | n | b | q | k | b | n | r |", "1| R | N | B | Q | K | B | N | R |"},
        {"8/8/8/8/8/8/8/8 w - - 0 1", "8|   |   |   |   |   |   |   |   |", "1|   |   |   |   |   |   |   |   |"},
    };
    for (const Case& c : cases) {
        const Board board = boardFromFen(c.fen);
        std::ostringstream text;
        board.print(text);
        const auto out = lines(text.str());
        // One rule, eight ranks each followed by a rule, and the file letters make 1 + 16 + 1 = 18
        // lines. The test must stop here on a mismatch, because the fixed indices below would run
        // past the end.
        ASSERT_EQ(out.size(), 18u);
        EXPECT_EQ(out[0], rule);
        EXPECT_EQ(out[1], c.rank8);
        EXPECT_EQ(out[15], c.rank1);
        // Here rank counts rows from the top: 0 is the line starting with '8' at out[1], and 7 is
        // the one starting with '1' at out[15].
        for (int rank = 0; rank < 8; ++rank) {
            EXPECT_EQ(out[1 + 2 * rank][0], char('8' - rank));
            EXPECT_EQ(out[2 + 2 * rank], rule);
        }
        EXPECT_EQ(out[17], files);
    }
}

// Makes and takes back every generated move of both colours and a null move, then
// walks two plies: the board must stay consistent and come back unchanged.
void exerciseBoard(Board& board) {
    ASSERT_TRUE(board.isConsistent());
    const Board before = board;
    for (Color side = WHITE; side <= BLACK; ++side) {
        MoveBuffer it;
        board.generateCaptures(it, side);
        board.generateNonCaptures(it, side);
        ASSERT_LE(it.size(), MAX_MOVES);
        if (side != board.sideToMove) continue;  // the other colour's list is only generated
        for (int i = 0; i < it.size(); ++i) {
            MoveBackup backup;
            // The moves are not tested for legality first, so doMove() and undoMove() must also
            // cope with moves that leave the mover's king attacked.
            board.doMove(it[i], backup);
            EXPECT_TRUE(board.isConsistent()) << it[i].toString();
            // The entry written by a move differs from board.key by sideKey, whereas right after
            // setFen() the two are equal.
            EXPECT_EQ(board.historyAt(board.moveCounter), board.key ^ sideKey) << it[i].toString();
            board.undoMove(backup);
            // Stops at the first difference, since the remaining moves were generated for the
            // original position.
            ASSERT_TRUE(sameBoard(before, board)) << it[i].toString();
        }
    }
    MoveBackup backup;
    board.doNullMove(backup);
    EXPECT_TRUE(board.isConsistent());
    board.undoNullMove(backup);
    ASSERT_TRUE(sameBoard(before, board));
    // The count is not needed; the walk only has to leave the board as it found it.
    perftCount(board, 2);
    EXPECT_TRUE(sameBoard(before, board));
}

TEST(FenHostile, BoardStaysUsable) {
    const std::string longField = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/pppppppp/8";  // 80 squares
    // Stops after the castling field so that each text can add its own en-passant square and
    // counters. With a black pawn on d5 and a white one on e5, "d6" is the target that fits.
    const std::string body = "r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq ";
    const std::string texts[] = {
        longField + " w KQkq - 0 1",
        "99999999999999999999/KQkq/ppppppppppppppppppppppppppppppppppppp w KQkq - 0 1",
        "kkkkkkkk/KKKKKKKK/xyzXYZ12/8/8/8/8/8 w KQkq - 0 1",
        body + "d6 0 -5",
        body + "d6 0 5000",
        body + "d6 0 -2147483648",
        body + "d6 -7 1",
        body + "z9 0 1",
        body + "e4 0 1",
        body + "e 0 1",
        body + "- 0 1",
        // Named squares of the wrong side's rank: no pawn stands behind them.
        body + "e6 0 1",
        "r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R b KQkq e3 0 1",
        "r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq h3 0 1",
        "r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R b KQkq a6 0 1",
        // A capture target with no pawn behind it.
        "4k3/8/8/3P4/8/8/8/4K3 w - e6 0 1",
        // Rights without king or rooks on their squares, no kings at all.
        "8/8/8/8/8/8/8/8 w KQkq - 0 1",
        "r6r/8/8/8/8/8/8/R6R b KQkq - 0 1",
        "4k3/8/8/8/8/8/8/3K4 w KQkq - 0 1",
        "garbage text here",
        "",
        " ",
        "//////// w",
        "pppppppp/pppppppp/pppppppp/pppppppp/PPPPPPPP/PPPPPPPP/PPPPPPPP/PPPPPPPP b KQkq a3 0 1",
        "\xff\x80\x01 \xfe",
    };
    ensureKeys();
    for (const std::string& fen : texts) {
        SCOPED_TRACE(fen);
        Board board;
        board.setFen(fen);
        EXPECT_EQ(board.historyAt(board.moveCounter), board.key);
        exerciseBoard(board);
    }
}

// Full-move numbers at the top of the int range (larger ones read as 2147483647): moves
// made from there must not overflow the move counter.
TEST(FenHostile, FullMoveNumberAtTheTopOfTheRange) {
    // The counter rises by one each ply, so 2147483646 reaches the top of the range on the first
    // ply of the two-ply walk and would pass it on the second.
    for (const char* number : {"2147483647", "99999999999", "2147483646"}) {
        SCOPED_TRACE(number);
        Board board = boardFromFen(std::string("r3k2r/ppp2ppp/8/3pP3/8/8/PPP2PPP/R3K2R w KQkq d6 0 ") + number);
        EXPECT_EQ(board.historyAt(board.moveCounter), board.key);
        exerciseBoard(board);
    }
}

TEST(FenHostile, SquaresBeyondA1AreIgnored) {
    // The first 64 squares fill the board. The other 16, a row of black pawns and an empty row,
    // must be dropped without disturbing the fields that follow.
    const Board board = boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/pppppppp/8 w KQkq - 0 1");
    EXPECT_TRUE(sameBoard(board, boardFromFen(startFen)));
}

TEST(FenHostile, BadEnPassantFieldsReadAsNone) {
    for (const char* ep : {"z9", "e4", "e", "-", "i3", "3e", "E6", ""}) {
        const Board board = boardFromFen(std::string("4k3/8/8/3pP3/8/8/8/4K3 w - ") + ep + " 0 1");
        EXPECT_EQ(board.enPassant, NO_SQUARE) << ep;
        // An equal key shows that the rejected field left no trace in the hash either; otherwise
        // the same position would have two keys.
        EXPECT_EQ(board.key, boardFromFen("4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1").key) << ep;
    }
}

// Games far longer than the key history, from any full-move number: knights going back
// and forth. The history entries of the last plies stay readable and right.
TEST(FenHostile, LongGamesFromAnyMoveNumber) {
    // Four plies bring both knights home with White to move, so the position repeats every four
    // plies.
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    for (int fullMove : {0, 1, 1000, 1023, 5000, -5}) {
        SCOPED_TRACE(fullMove);
        Board board =
            boardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 " + std::to_string(fullMove));
        const Board start = board;
        // More than twice the history size, so entries have to be reused. The key comparison below
        // also needs a multiple of 4, which holds as long as HISTORY_SIZE is even.
        const int plies = 2 * Board::HISTORY_SIZE + 12;
        for (int ply = 0; ply < plies; ++ply) {
            MoveBackup backup;
            ASSERT_TRUE(playMove(board, shuffle[ply % 4], backup));
        }
        // The counter starts at the FEN's full-move number but advances once per ply, so from -5
        // it ends at plies - 5.
        EXPECT_EQ(board.moveCounter, fullMove + plies);
        EXPECT_EQ(board.key, start.key);
        EXPECT_TRUE(board.isConsistent());
        // The entries 0 and 4 plies back both belong to the starting position, stored with sideKey
        // toggled because moves wrote them.
        for (int back = 0; back < 8; back += 4)
            EXPECT_EQ(board.historyAt(board.moveCounter - back), start.key ^ sideKey);
        // At 2 and 6 plies back both knights are out, so these two entries are compared with each
        // other instead of with the start key.
        EXPECT_EQ(board.historyAt(board.moveCounter - 2), board.historyAt(board.moveCounter - 6));
    }
}

}  // namespace
