// Making and taking back moves and null moves, and playing moves given as text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/board.h"
#include "test_support.h"

namespace {

// A board with a move made on it, the backup, and a copy from before the move.
struct Played {
    // Members are initialised in declaration order and the constructor relies on it: before copies
    // board while it is still unplayed, and backup already exists when playMove fills it as part
    // of initialising made.
    Board board;
    Board before;
    MoveBackup backup;
    bool made;

    Played(const std::string& fen, const std::string& move)
        : board(boardFromFen(fen)), before(board), made(playMove(board, move, backup)) {}
    // Checks the played position first, then takes the move back in place. Afterwards board holds
    // the old position, so a test must read what the move did before this call and what the undo
    // restored after it.
    void expectUndoRestores() {
        // A move that was not played has no undo, so the backup is left alone.
        if (!made) return;
        EXPECT_TRUE(board.isConsistent());
        board.undoMove(backup);
        EXPECT_TRUE(sameBoard(before, board));
    }
};

TEST(BoardMakeMove, DoubleStepThenReply) {
    // Comes before the board is constructed and before the key tables are read below; keep that
    // order.
    ensureKeys();
    Board board;
    const uint64_t startKey = board.key;
    MoveBackup first;
    ASSERT_TRUE(playMove(board, "e2e4", first));
    EXPECT_EQ(board.squares[sq("e4")], WHITE_PAWN);
    EXPECT_EQ(board.squares[sq("e2")], NO_PIECE);
    // The board stores the square of the pawn that made the double step, e4, whereas a FEN names
    // the square it passed over, e3. It is set even though no black pawn stands ready to capture.
    EXPECT_EQ(board.enPassant, sq("e4"));
    EXPECT_EQ(board.halfMoveClock, 0);
    // The counter starts at 1 and goes up by one for each ply, not for each full move, so one move
    // gives 2.
    EXPECT_EQ(board.moveCounter, 2);
    EXPECT_EQ(board.sideToMove, BLACK);
    // The key is updated step by step as the move is made; computeKey() gives the reference value
    // from the whole position.
    EXPECT_EQ(board.key, board.computeKey());
    // Names each part of the change: the pawn leaves e2, appears on e4, the en-passant file e
    // (index 4) comes in and the side flips. Castling rights are unchanged, so they add no term.
    EXPECT_EQ(board.key, startKey ^ pieceSquareKeys[WHITE_PAWN][sq("e2")] ^ pieceSquareKeys[WHITE_PAWN][sq("e4")] ^
                             enPassantKeys[4] ^ sideKey);
    // The history entry has the index of the new counter but carries the mover's side part, so XOR
    // with sideKey turns the current key into it. The entry at 1 is the start key itself.
    EXPECT_EQ(board.historyAt(2), board.key ^ sideKey);
    EXPECT_EQ(board.historyAt(1), startKey);
    // The backup keeps the state from before the move, which the board no longer has.
    EXPECT_EQ(first.saved.key, startKey);
    EXPECT_EQ(first.movedPiece, WHITE_PAWN);
    // A quiet move must still leave definite values in the capture fields, here "no piece" and "no
    // square".
    EXPECT_FALSE(first.hasCapture);
    EXPECT_EQ(first.capturedPiece, NO_PIECE);
    EXPECT_EQ(first.capturedSquare, NO_SQUARE);
    EXPECT_FALSE(first.castled());

    MoveBackup second;
    ASSERT_TRUE(playMove(board, "g8f6", second));
    // The chance lasts a single ply: any reply clears it, and the e-file part leaves the key with
    // it.
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_EQ(board.key, board.computeKey());
    // A knight move without a capture counts up from the 0 that the pawn move left.
    EXPECT_EQ(board.halfMoveClock, 1);
    EXPECT_EQ(board.moveCounter, 3);
    // The old en-passant square survives just in the backup here, and undo needs it to bring back
    // both the field and the key.
    EXPECT_EQ(second.saved.enPassant, sq("e4"));
    EXPECT_TRUE(board.isConsistent());

    // The FEN of the same position gives the same key.
    EXPECT_EQ(board.key, boardFromFen("rnbqkb1r/pppppppp/5n2/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 1 2").key);
}

TEST(BoardMakeMove, Castling) {
    struct Case {
        const char* fen;
        const char* move;
        const char* rookFrom;
        const char* rookTo;
        Color color;
        // A pointer to member lets each row name the one backup flag its castling must set.
        bool MoveBackup::*flag;
    } cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 1", "e1g1", "h1", "f1", WHITE, &MoveBackup::castledWhiteKingSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 3 1", "e1c1", "a1", "d1", WHITE, &MoveBackup::castledWhiteQueenSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 1", "e8g8", "h8", "f8", BLACK, &MoveBackup::castledBlackKingSide},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 1", "e8c8", "a8", "d8", BLACK, &MoveBackup::castledBlackQueenSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        Played p(c.fen, c.move);
        // Looking the pieces up by colour lets one loop body serve the white and the black rows.
        const Piece king = pieceByColorAndType[c.color][KING], rook = pieceByColorAndType[c.color][ROOK];
        // The text from the third character on is the target square. sq() is also given the whole
        // move below, where "e1g1" counts as e1.
        EXPECT_EQ(p.board.squares[sq(c.move + 2)], king);
        EXPECT_EQ(p.board.squares[sq(c.rookTo)], rook);
        EXPECT_EQ(p.board.squares[sq(c.rookFrom)], NO_PIECE);
        EXPECT_EQ(p.board.squares[sq(c.move)], NO_PIECE);
        // Castling uses up both rights of the mover, although one rook is still on its corner; the
        // opponent keeps both of his.
        EXPECT_EQ(p.board.castleRights[c.color], NO_CASTLE);
        EXPECT_EQ(p.board.castleRights[c.color ^ 1], BOTH_SIDES);
        EXPECT_TRUE(p.board.castled[c.color]);
        EXPECT_FALSE(p.board.castled[c.color ^ 1]);
        EXPECT_TRUE(p.backup.*c.flag);
        EXPECT_TRUE(p.backup.castled());
        // Castling is neither a pawn move nor a capture, so the clock goes from the FEN's 3 to 4.
        EXPECT_EQ(p.board.halfMoveClock, 4);
        p.expectUndoRestores();
        // From here on the board is back before the move: the castled mark must be gone and the
        // rook home again.
        EXPECT_FALSE(p.board.castled[c.color]);
        EXPECT_EQ(p.board.squares[sq(c.rookFrom)], rook);
    }
}

// Which castling rights are left after a move.
TEST(BoardMakeMove, CastlingRightsLost) {
    const char* both = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1";
    // The rights expected for each side after the move. A right goes when a rook leaves or is
    // taken on its corner, not merely when something happens there: with a knight on a8, g2a8
    // leaves black both rights, but with a rook there black keeps the king side alone.
    struct Case {
        const char* fen;
        const char* move;
        int white, black;
    } cases[] = {
        {both, "h1h5", QUEEN_SIDE, BOTH_SIDES},
        {both, "a1a5", KING_SIDE, BOTH_SIDES},
        {both, "a1a8", KING_SIDE, KING_SIDE},  // rook takes rook: both lose that side
        {both, "h1h8", QUEEN_SIDE, QUEEN_SIDE},
        {both, "e1e2", NO_CASTLE, BOTH_SIDES},  // any king move drops both
        {both, "e1f1", NO_CASTLE, BOTH_SIDES},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "a8a1", KING_SIDE, KING_SIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h4", BOTH_SIDES, QUEEN_SIDE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8d8", BOTH_SIDES, NO_CASTLE},
        // A rook that is not on its corner, and a capture on a corner by a non-rook.
        {"r3k2r/8/8/8/8/8/8/1R2K2R w KQkq - 0 1", "b1b5", BOTH_SIDES, BOTH_SIDES},
        {"r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2a8", BOTH_SIDES, KING_SIDE},
        {"n3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2a8", BOTH_SIDES, BOTH_SIDES},
        {"r3k2r/8/8/8/8/8/8/N3K2R b KQkq - 0 1", "a8a1", BOTH_SIDES, KING_SIDE},
    };
    for (const Case& c : cases) {
        // The move alone would not identify a row, since g2a8 and a8a1 each occur with more than
        // one position.
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        Played p(c.fen, c.move);
        EXPECT_EQ(p.board.castleRights[WHITE], c.white);
        EXPECT_EQ(p.board.castleRights[BLACK], c.black);
        // King steps such as e1f1 drop rights but must not be recorded as castling, or undo would
        // move a rook as well.
        EXPECT_FALSE(p.backup.castled());
        p.expectUndoRestores();
    }
}

TEST(BoardMakeMove, EnPassantCaptureAndUndo) {
    ensureKeys();
    Board board;
    // Both d7d5 and f7f5 put a pawn beside e5, but only the last double step can be taken, so the
    // target is f6.
    board.loadMoves("e2e4 d7d5 e4e5 f7f5");
    const Board before = board;
    MoveBackup backup;
    ASSERT_TRUE(playMove(board, "e5f6", backup));
    // The captured pawn stands on f5, not on the target f6. Clearing the target alone would leave
    // it on the board.
    EXPECT_EQ(board.squares[sq("f5")], NO_PIECE);
    EXPECT_EQ(board.squares[sq("f6")], WHITE_PAWN);
    EXPECT_EQ(board.squares[sq("e5")], NO_PIECE);
    EXPECT_TRUE(backup.hasCapture);
    EXPECT_EQ(backup.capturedPiece, BLACK_PAWN);
    // Undo puts the pawn back on this square; using the move's target would restore it on f6.
    EXPECT_EQ(backup.capturedSquare, sq("f5"));
    EXPECT_EQ(board.halfMoveClock, 0);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_TRUE(board.isConsistent());
    board.undoMove(backup);
    EXPECT_EQ(board.squares[sq("f5")], BLACK_PAWN);
    EXPECT_EQ(board.squares[sq("f6")], NO_PIECE);
    EXPECT_TRUE(sameBoard(before, board));

    // Black takes en passant too.
    Played black("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1", "d4e3");
    // The FEN names e3, the square the white pawn passed over. Black lands there and the pawn on
    // e4 disappears.
    EXPECT_EQ(black.board.squares[sq("e4")], NO_PIECE);
    EXPECT_EQ(black.board.squares[sq("e3")], BLACK_PAWN);
    EXPECT_EQ(black.backup.capturedSquare, sq("e4"));
    black.expectUndoRestores();
}

TEST(BoardMakeMove, PromotionCapturingARook) {
    Played p("r3k3/1P6/8/8/8/8/8/4K3 w q - 0 1", "b7a8q");
    EXPECT_EQ(p.board.squares[sq("b7")], NO_PIECE);
    EXPECT_EQ(p.board.squares[sq("a8")], WHITE_QUEEN);
    // White had one pawn and black one rook, so both sets must be completely empty: the pawn
    // became a queen and the rook was taken.
    EXPECT_EQ(p.board.pieces[WHITE_PAWN], 0u);
    EXPECT_EQ(p.board.pieces[BLACK_ROOK], 0u);
    // Taking the rook on a8 removes black's single right, the queen side, even though the
    // capturing piece is a promoting pawn.
    EXPECT_EQ(p.board.castleRights[BLACK], NO_CASTLE);
    EXPECT_TRUE(p.backup.hasPromotion);
    EXPECT_TRUE(p.backup.hasCapture);
    EXPECT_EQ(p.backup.capturedPiece, BLACK_ROOK);
    // The backup records the pawn, not the queen it became, because a pawn has to return to b7.
    EXPECT_EQ(p.backup.movedPiece, WHITE_PAWN);
    p.expectUndoRestores();
    EXPECT_EQ(p.board.squares[sq("b7")], WHITE_PAWN);
    EXPECT_EQ(p.board.squares[sq("a8")], BLACK_ROOK);

    // One promotion takes the rook on a1, the other pushes to b1 past it, so the rights must
    // differ between them.
    for (const char* move : {"b2a1n", "b2b1r"}) {
        Played q("4k3/8/8/8/8/8/1p6/R3K3 b Q - 0 1", move);
        // In a text such as "b2a1n", index 2 is the target file and index 4 the promotion letter.
        EXPECT_EQ(q.board.squares[sq(move + 2)], move[4] == 'n' ? BLACK_KNIGHT : BLACK_ROOK) << move;
        EXPECT_EQ(q.board.castleRights[WHITE], move[2] == 'a' ? NO_CASTLE : QUEEN_SIDE) << move;
        q.expectUndoRestores();
    }
}

// The quiescence search's make and undo must agree with the general ones on every
// generated move of the position, and each undo must take back what either make did.
void expectCapturePathsAgree(const Board& board) {
    // The list also has quiet moves, castlings and moves that leave the king attacked; doCapture()
    // has to handle each of them just as doMove() does.
    MoveBuffer it = generateAll(board);
    for (int i = 0; i < it.size(); ++i) {
        const Move m = it[i];
        SCOPED_TRACE(m.toString());
        const Board before = board;
        // Two separate copies, so that each make starts from the same untouched position.
        Board general = board, inlined = board;
        MoveBackup generalBackup, inlinedBackup;
        general.doMove(m, generalBackup);
        inlined.doCapture(m, inlinedBackup);
        EXPECT_TRUE(sameBoard(general, inlined));
        EXPECT_TRUE(inlined.isConsistent());
        // Undoing on a copy keeps the made positions intact for later checks. Each backup goes to
        // the other path's undo, so both makes must fill it in a compatible way.
        Board crossed = general;
        crossed.undoCapture(generalBackup);
        EXPECT_TRUE(sameBoard(before, crossed));
        crossed = inlined;
        crossed.undoMove(inlinedBackup);
        EXPECT_TRUE(sameBoard(before, crossed));
        inlined.undoCapture(inlinedBackup);
        EXPECT_TRUE(sameBoard(before, inlined));
    }
}

// Two plies of every move from positions with castling rights, rook corners under
// attack, en passant and promotions with and without a capture.
TEST(BoardMakeMove, CapturePathMatchesGeneralPath) {
    for (const char* fen : {
             "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
             "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
             "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
             "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
             "r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R b KQkq - 0 1",
         }) {
        SCOPED_TRACE(fen);
        Board board = boardFromFen(fen);
        // Depth 1 visits the root and each position one legal move later. The check then makes
        // every move at each of those, which gives the second ply.
        forEachLegalPosition(board, 1, [](Board& node, const std::vector<Move>& line, int) {
            SCOPED_TRACE(line.empty() ? std::string("at the root") : "after " + lineText(line));
            expectCapturePathsAgree(node);
        });
    }
}

TEST(BoardMakeMove, NullMove) {
    ensureKeys();
    Board board;
    MoveBackup first;
    ASSERT_TRUE(playMove(board, "e2e4", first));
    // Set by hand because e2e4 left it at 0: with 7 it shows if a null move resets the clock or
    // counts it up. The copy below must come after this.
    board.halfMoveClock = 7;
    const Board before = board;
    MoveBackup backup;
    board.doNullMove(backup);
    EXPECT_EQ(board.enPassant, NO_SQUARE);
    EXPECT_EQ(board.halfMoveClock, 7);
    EXPECT_EQ(board.moveCounter, 3);
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.key, board.computeKey());
    // No piece moves, so the key changes just by losing the e-file en-passant part and by the side
    // flip.
    EXPECT_EQ(board.key, before.key ^ enPassantKeys[4] ^ sideKey);
    EXPECT_EQ(board.historyAt(3), board.key ^ sideKey);
    EXPECT_FALSE(backup.castled());
    board.undoNullMove(backup);
    EXPECT_TRUE(sameBoard(before, board));
}

TEST(BoardMakeMove, LoadMoves) {
    ensureKeys();
    Board board;
    board.loadMoves("e2e4 e7e5");
    EXPECT_EQ(board.sideToMove, WHITE);
    EXPECT_EQ(board.squares[sq("e4")], WHITE_PAWN);
    EXPECT_EQ(board.squares[sq("e5")], BLACK_PAWN);
    EXPECT_EQ(board.moveCounter, 3);
    EXPECT_EQ(board.enPassant, sq("e5"));
    EXPECT_TRUE(board.isConsistent());

    // loadMoves starts from the start position whatever the board held.
    board.setFen("4k3/8/8/8/8/8/8/4K3 w - - 0 9");
    // Repeated spaces between moves and trailing ones are skipped and do not count as a bad token.
    board.loadMoves("e2e4   e7e5  ");
    EXPECT_EQ(board.squares[sq("e5")], BLACK_PAWN);
    EXPECT_EQ(board.moveCounter, 3);

    // The promotion letter is read in either case; a pawn reaching the last rank without
    // one is no legal move and ends the list.
    const char* toPromotion = "a2a4 b7b5 a4b5 a7a6 b5a6 c8b7 a6a7 e7e6 ";
    // Eight plies lead up to the last token, so the counter is 9 before it and 10 once the
    // promotion is played. When it is refused, black's knight is still on b8.
    struct Case {
        const char* last;
        Piece onB8;
        int moveCounter;
    } cases[] = {{"a7b8q", WHITE_QUEEN, 10},  {"a7b8r", WHITE_ROOK, 10},  {"a7b8b", WHITE_BISHOP, 10},
                 {"a7b8n", WHITE_KNIGHT, 10}, {"a7b8Q", WHITE_QUEEN, 10}, {"a7b8N", WHITE_KNIGHT, 10},
                 {"a7b8x", BLACK_KNIGHT, 9},  {"a7b8", BLACK_KNIGHT, 9}};
    for (const Case& c : cases) {
        // The same board serves for every row, since loadMoves() begins again each time.
        const std::string rejected = board.loadMoves(std::string(toPromotion) + c.last);
        EXPECT_EQ(board.squares[sq("b8")], c.onB8) << c.last;
        EXPECT_EQ(board.moveCounter, c.moveCounter) << c.last;
        // The refused token comes back exactly as written; an empty string means the whole list
        // was played.
        EXPECT_EQ(rejected, c.moveCounter == 10 ? "" : c.last);
        EXPECT_TRUE(board.isConsistent()) << c.last;
    }
    // The pawn went to e5, so e7 is empty. The token is returned with its capital letter
    // unchanged, and the two moves before it still count.
    EXPECT_EQ(board.loadMoves("e2e4 e7e5 e7e8Q"), "e7e8Q");  // no piece of white's on e7
    EXPECT_EQ(board.moveCounter, 3);
}

// A token that is not a move of the side to move ends the list; earlier moves stay.
TEST(BoardMakeMove, BadMoveTokens) {
    ensureKeys();
    Board afterE4;
    afterE4.loadMoves("e2e4");
    // Too short, off the board, in capitals, reversed, from an empty square, or a white move when
    // black is to play.
    const char* tokens[] = {"e2", "e", "i9i9", "a0a1", "e9e8", "E7E5", "7e5e", "e3e4", "d2d4"};
    for (const char* token : tokens) {
        SCOPED_TRACE(token);
        Board board;
        // The d7d5 at the end is a good reply to e2e4, so a reader that skipped the bad token
        // instead of stopping would play it and end on a different board.
        board.loadMoves(std::string("e2e4 ") + token + " d7d5");
        EXPECT_TRUE(sameBoard(board, afterE4));
    }
    // Empty and blank lists leave the start position.
    for (const char* text : {"", " ", "   "}) {
        Board board;
        board.loadMoves(text);
        EXPECT_TRUE(sameBoard(board, Board())) << '"' << text << '"';
    }
}

// A move from text is played only when it is legal where it is played: the first one
// that is not ends the list (and is returned), the moves before it stay played.
TEST(BoardMakeMove, IllegalTextMovesEndTheList) {
    ensureKeys();
    const std::string start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const struct {
        const char* what;
        std::string fen;
        const char* moves;
        // The first token refused, or empty when the list is played to its end.
        const char* rejected;
        const char* played;  // the moves that stay played
    } cases[] = {
        {"castling through pieces", start, "e1g1 e8c8 a1a8 h8h1", "e1g1", ""},
        {"a rook jumping", start, "e2e4 e7e5 a1a8", "a1a8", "e2e4 e7e5"},
        {"a check ignored, then the king taken", start, "e2e4 f7f6 d1h5 g7g5 h5e8", "g7g5", "e2e4 f7f6 d1h5"},
        {"a pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", "e2c3", ""},
        {"a pawn going backwards", start, "e2e4 d7d5 e4d3", "e4d3", "e2e4 d7d5"},
        {"a queen jumping over a pawn", start, "e2e4 d7d5 e4d5 d8d5 d5d1", "d5d1", "e2e4 d7d5 e4d5 d8d5"},
        {"a piece onto its own piece", start, "e2e4 e7e5 d1e1 e8e7", "d1e1", "e2e4 e7e5"},
        {"a piece to its own square", start, "e2e4 e7e5 e4e4", "e4e4", "e2e4 e7e5"},
        {"castling through the bishop", start, "g1f3 g8f6 f3g1 f6g8 e1g1", "e1g1", "g1f3 g8f6 f3g1 f6g8"},
        {"castling after the king has moved", start, "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8 e1c1", "e1c1",
         "e2e4 e7e5 e1e2 e8e7 e2e1 e7e8"},
        {"a pawn capturing straight ahead", start, "e2e4 e7e5 e4e5", "e4e5", "e2e4 e7e5"},
        {"the king stepping two squares", start, "e2e4 e7e5 e1e3", "e1e3", "e2e4 e7e5"},
        {"a king moving into check", "4k3/8/8/8/8/8/r7/4K3 w - - 0 1", "e1d2", "e1d2", ""},
        {"en passant", start, "e2e4 a7a6 e4e5 d7d5 e5d6", "", "e2e4 a7a6 e4e5 d7d5 e5d6"},
        {"en passant once the chance has gone", start, "e2e4 a7a6 e4e5 d7d5 a2a3 a6a5 e5d6", "e5d6",
         "e2e4 a7a6 e4e5 d7d5 a2a3 a6a5"},
        {"without a king every generated move is legal", "8/8/8/8/8/8/4P3/8 w - - 0 1", "e2e4", "", "e2e4"},
        {"a token that is no move", start, "e2e4 e7", "e7", "e2e4"},
        {"spaces after the last move", start, "e2e4   ", "", "e2e4"},
        {"an empty list", start, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board board;
        board.setFen(c.fen);
        // Unlike loadMoves(), this goes on from the position already on the board, which lets rows
        // use their own FEN.
        EXPECT_EQ(board.playMoves(c.moves), c.rejected);
        Board expected;
        expected.setFen(c.fen);
        // The expected board is built by playing the accepted moves one at a time. With an empty
        // text the loop does not run and the FEN position itself is expected.
        std::istringstream played(c.played);
        for (std::string m; played >> m;) {
            MoveBackup backup;
            // Stops the test if a move listed as played is itself refused, since the comparison
            // below would then mean nothing.
            ASSERT_TRUE(playMove(expected, m, backup)) << m;
        }
        EXPECT_TRUE(sameBoard(board, expected));
        EXPECT_TRUE(board.isConsistent());
    }
}

}  // namespace

// The check that debug builds run after every move must see each kind of fault that a
// wrong make or unmake leaves behind.
TEST(BoardConsistency, FindsEachKindOfFault) {
    const Board start = boardFromFen("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    // Must hold first: if the intact board already failed the check, every fault below would seem
    // to be found.
    ASSERT_TRUE(start.isConsistent());
    // Each fault changes one field and leaves the data that duplicates it alone, such as a
    // castling right without its key part. The position has kings and rooks on their home squares
    // and d4 empty, which the faults rely on.
    const struct {
        const char* what;
        void (*corrupt)(Board&);
    } faults[] = {
        {"a piece in two sets", [](Board& b) { b.pieces[WHITE_QUEEN] |= bit(sq("a1")); }},
        {"a set bit on an empty square", [](Board& b) { b.pieces[BLACK_KNIGHT] |= bit(sq("d4")); }},
        {"a square naming the wrong piece", [](Board& b) { b.squares[sq("h8")] = BLACK_QUEEN; }},
        {"a piece missing from the square array", [](Board& b) { b.squares[sq("a8")] = NO_PIECE; }},
        {"a square naming a piece no set holds", [](Board& b) { b.squares[sq("d4")] = WHITE_KNIGHT; }},
        {"an out-of-range square value", [](Board& b) { b.squares[sq("d4")] = 13; }},
        {"a colour set missing a piece", [](Board& b) { b.colorPieces[WHITE] &= ~bit(sq("e1")); }},
        {"a colour set holding an empty square", [](Board& b) { b.colorPieces[BLACK] |= bit(sq("d4")); }},
        {"a key without the side part", [](Board& b) { b.key ^= sideKey; }},
        {"a key with the old castling rights", [](Board& b) { b.castleRights[WHITE] = KING_SIDE; }},
        {"a fixed-piece sum that missed a rook's move",
         [](Board& b) { b.fixedPieceSum -= fixedPieceBalance[WHITE_ROOK][sq("h1")]; }},
    };
    for (const auto& f : faults) {
        // A fresh copy for each fault, so that one left over from an earlier row cannot cause the
        // failure.
        Board b = start;
        f.corrupt(b);
        EXPECT_FALSE(b.isConsistent()) << f.what;
    }
}
