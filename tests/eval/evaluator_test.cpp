// The evaluation's phase rule, blend, tables and terms, case by case.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "../board/test_support.h"
#include "eval/evaluator.h"


namespace {

// Cases sit on both sides of each limit. With 28 pieces, counter 16 is still OPENING, while 27
// pieces at 16 or 32 pieces at 17 give MIDDLEGAME. ENDGAME needs both few pieces and a late
// counter: 14 pieces at 25 qualify, 15 pieces at 25 or 3 pieces at 24 do not. Negative counters
// behave like early ones.
TEST(GamePhase, ByPieceCountAndMoveCounter) {
    struct Case {
        const char* fen;
        int pieces;
        int phase;
    } cases[] = {
        {startFen, 32, OPENING},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 17", 32, MIDDLEGAME},
        {"rnbqkbnr/pppp4/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 16", 28, OPENING},
        {"rnbqkbnr/ppp5/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 16", 27, MIDDLEGAME},
        {"4k3/pppppp2/8/8/8/8/PPPPPP2/4K3 w - - 0 25", 14, ENDGAME},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 24", 3, MIDDLEGAME},
        {"4k3/ppppppp1/8/8/8/8/PPPPPP2/4K3 w - - 0 25", 15, MIDDLEGAME},
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 -5000", 3, MIDDLEGAME},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 -5000", 32, OPENING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board b = boardFromFen(c.fen);
        // Checks the case itself first, so a miscounted FEN stops the test here instead of showing
        // up as a wrong phase.
        ASSERT_EQ(popcount(b.occupancy()), c.pieces);
        EXPECT_EQ(Evaluator::computeGamePhase(b), c.phase);

        Evaluator e;
        EXPECT_EQ(e.getGamePhase(), OPENING);
        // Overwrites the OPENING default with -1. Otherwise the opening cases would pass even if
        // evaluate() never stored a phase.
        e.setGamePhase(-1);
        e.evaluate(b);
        EXPECT_EQ(e.getGamePhase(), c.phase) << "evaluate() stores the phase";
    }
}

// The board's fixed-piece sum gives the fixed pieces' score and each colour's number of
// pieces (in builds without a bit-count instruction both are packed into the sum), up to
// a FEN's 64 queens.
TEST(FixedPieceSum, ScoreAndPieceCounts) {
    // The full boards push the sum to its extremes, with one colour's count at 64. In the last one
    // the white queens on ranks 1 to 4 mirror the black ones on ranks 5 to 8, so the score cancels
    // to 0 while each count stays at 32.
    const char* fens[] = {
        startFen,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "4k3/8/8/8/8/8/4P3/4K3 w - - 0 24",
        "8/8/8/8/8/8/8/8 w - - 0 1",
        "QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ w - - 0 1",
        "qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq w - - 0 1",
        "qqqqqqqq/qqqqqqqq/qqqqqqqq/qqqqqqqq/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ/QQQQQQQQ w - - 0 1",
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        const Board b = boardFromFen(fen);
        // The expected score is rebuilt from the square array, white added and black subtracted,
        // without using the board's own sum. No piece type is filtered out, so the table's entries
        // for pawns, knights and kings have to agree with that sum too.
        int score = 0;
        for (Square s = 0; s < 64; ++s)
            if (const Piece p = b.squares[s]; p != NO_PIECE)
                score += pieceColor[p] == WHITE ? fixedPieceSquare[p][s] : -fixedPieceSquare[p][s];
        EXPECT_EQ(b.fixedPieceScore(), score);
        EXPECT_EQ(b.pieceCount(WHITE), popcount(b.colorPieces[WHITE]));
        EXPECT_EQ(b.pieceCount(BLACK), popcount(b.colorPieces[BLACK]));
        EXPECT_EQ(b.pieceCount(), popcount(b.occupancy()));
    }
}

// The blend divides the difference by 40 - n and truncates the sum.
TEST(Blend, ValuesByMoveCounter) {
    // clang-format off
    struct Case {
        // Up to counter 39, outside ENDGAME, the result is open + (end - open) / (40 - n), cut
        // toward zero only after the addition. For 318 and 310 at n = 1 that is 318 - 8/39 =
        // 317.79, so 317; cutting the quotient first would give 318. From 40 on, or in ENDGAME,
        // the result is end. With INT_MIN, 40 - n does not fit an int, so the subtraction needs a
        // wider type.
        int open, end, phase, n, expected;
    } cases[] = {
        // pawn material (100, 110): 100 up to 29, 101 for 30-34, 102 for 35-36, 103, 105, 110
        {100, 110, OPENING, 1, 100}, {100, 110, OPENING, 29, 100}, {100, 110, OPENING, 30, 101},
        {100, 110, OPENING, 34, 101}, {100, 110, OPENING, 35, 102}, {100, 110, OPENING, 36, 102},
        {100, 110, OPENING, 37, 103}, {100, 110, OPENING, 38, 105}, {100, 110, OPENING, 39, 110},
        {100, 110, OPENING, 40, 110}, {100, 110, MIDDLEGAME, 39, 110}, {100, 110, ENDGAME, 1, 110},
        // knight material (318, 310): 317 up to 32, 316 for 33-36, 315, 314, 310
        {318, 310, OPENING, 1, 317}, {318, 310, OPENING, 32, 317}, {318, 310, OPENING, 33, 316},
        {318, 310, OPENING, 36, 316}, {318, 310, OPENING, 37, 315}, {318, 310, OPENING, 38, 314},
        {318, 310, MIDDLEGAME, 39, 310}, {318, 310, ENDGAME, -100, 310},
        // truncation of the sum, toward zero on both sides
        {-50, -40, OPENING, 0, -49}, {5, 1, OPENING, 1, 4}, {-20, -2, OPENING, 1, -19},
        {0, 30, OPENING, 1, 0}, {0, -30, OPENING, 1, 0},
        // any int counter
        {100, 110, OPENING, INT_MAX, 110}, {100, 110, OPENING, INT_MIN, 100}, {318, 310, OPENING, INT_MIN, 317},
        {-50, 60, OPENING, INT_MIN, -49}, {-50, -60, OPENING, INT_MIN, -50}, {318, 310, OPENING, -70, 317},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(blend(c.open, c.end, c.phase, c.n), c.expected)
            << c.open << " " << c.end << " phase " << c.phase << " n " << c.n;
}

// The precomputed rows give the exact blend for every cell, phase and counter: each
// cell holds material + square value (+ 15 for a pawn on a centre square).
TEST(Blend, PrecomputedRowsAreExact) {
    // The extremes check that row selection copes with any int; the dense range then covers 4001
    // counters around the values a game reaches.
    std::vector<int> counters = {INT_MIN, INT_MIN + 1, -1000000, INT_MAX, INT_MAX - 1, 1000000};
    for (int n = -2000; n <= 2000; ++n) counters.push_back(n);
    // Material and square value are blended and truncated separately, then added; a single blend
    // of their sums can differ. A white pawn on d2 at n = 1 gives 100 + -19 = 81, while blending
    // 80 to 108 in one step gives 80.72, cut to 80.
    auto cell = [](Piece p, Square s, int phase, int n) {
        return blend(openingMaterial[p], endgameMaterial[p], phase, n) +
               blend(openingSquareTable[p][s], endgameSquareTable[p][s], phase, n);
    };

    ensureKeys();
    Board board;
    Evaluator e;
    int checked = 0;
    for (int phase : {OPENING, MIDDLEGAME, ENDGAME}) {
        e.setGamePhase(phase);
        for (int n : counters) {
            // Plain comparisons in the loop; the first difference is reported.
            auto fail = [&](const char* what, int piece, Square s) {
                // FAIL() returns only from this lambda. Callers therefore write "return fail(...)"
                // to leave the test at the first difference, instead of printing one message for
                // each bad cell.
                FAIL() << what << ": piece " << piece << " square " << s << " phase " << phase << " n " << n;
            };
            // pieceValue() takes the counter from the board and the phase from the evaluator, so
            // both must be set before the comparison.
            board.moveCounter = n;
            for (Piece p = 0; p < 13; ++p)
                if (e.pieceValue(board, p) != blend(openingMaterial[p], endgameMaterial[p], phase, n))
                    return fail("pieceValue", p, NO_SQUARE);
            // The row is chosen by phase and counter alone, and it carries the cells of pawns,
            // knights and kings, whose values can change with them.
            const BlendRow& row = blendRowFor(phase, n);
            for (Color c : {WHITE, BLACK})
                for (Square s = 0; s < 64; ++s) {
                    // Squares 27, 28, 35 and 36 are d4, e4, d5 and e5. The 15 is added after
                    // blending, so it stays the same in each phase and at each counter.
                    const int centre = (s == 27 || s == 28 || s == 35 || s == 36) ? 15 : 0;
                    const Piece pawn = pieceByColorAndType[c][PAWN], knight = pieceByColorAndType[c][KNIGHT],
                                king = pieceByColorAndType[c][KING];
                    if (row.pawn[c][s] != cell(pawn, s, phase, n) + centre) return fail("pawn cell", pawn, s);
                    if (row.knight[c][s] != cell(knight, s, phase, n)) return fail("knight cell", knight, s);
                    if (row.king[c][s] != cell(king, s, phase, n)) return fail("king cell", king, s);
                    // These three types have one table with no phase or counter in its index. That
                    // works only while their opening and endgame values are equal, because the
                    // blend then returns the value unchanged. Giving one of them two different
                    // values fails here.
                    for (PieceType t : {BISHOP, ROOK, QUEEN}) {
                        const Piece p = pieceByColorAndType[c][t];
                        if (fixedPieceSquare[p][s] != cell(p, s, phase, n)) return fail("fixed cell", p, s);
                    }
                    ++checked;
                }
        }
    }
    // 2 colours times 64 squares make 128 cells for each phase and counter. With 4007 counters
    // that is 1538688 checks, so a loop that silently ran short would be noticed.
    EXPECT_EQ(checked, 3 * int(counters.size()) * 128);
}

// The integer blend agrees with the blend in double precision on every table value.
TEST(Blend, MatchesFloatingPoint) {
    // The n > 39 branch also keeps the divisor from reaching zero at 40. With divisors up to 3040,
    // a result that is not whole lies at least 1/3040 from a whole number, far more than the
    // rounding error of a double, so trunc() cannot land on the wrong side.
    auto floating = [](int open, int end, int n) {
        return n > 39 ? end : int(std::trunc(double(open) + double(end - open) / double(40 - n)));
    };
    for (int n = -3000; n <= 100; ++n)
        for (Piece p = 0; p < 13; ++p) {
            ASSERT_EQ(blend(openingMaterial[p], endgameMaterial[p], OPENING, n),
                      floating(openingMaterial[p], endgameMaterial[p], n));
            for (Square s = 0; s < 64; ++s)
                ASSERT_EQ(blend(openingSquareTable[p][s], endgameSquareTable[p][s], OPENING, n),
                          floating(openingSquareTable[p][s], endgameSquareTable[p][s], n));
        }
}

// Opening and endgame values are pinned separately, since a swapped pair would still look
// plausible. The NO_PIECE row must be zero, so that looking up an empty square adds nothing.
TEST(SquareTables, CellsAndMirroring) {
    // clang-format off
    struct Case {
        Piece piece;
        const char* square;
        int open, end;
    } cases[] = {
        {WHITE_PAWN, "a2", 5, 1},      {WHITE_PAWN, "d2", -20, -2},  {WHITE_PAWN, "e4", 20, 10},
        {WHITE_PAWN, "d5", 15, 25},    {WHITE_PAWN, "b4", 0, 5},     {WHITE_PAWN, "h7", 50, 50},
        {BLACK_PAWN, "a7", 5, 1},      {BLACK_PAWN, "d5", 20, 10},   {BLACK_PAWN, "e2", 50, 50},
        {WHITE_KNIGHT, "a1", -50, -50}, {WHITE_KNIGHT, "d2", 5, 5},  {BLACK_KNIGHT, "d7", 5, 5},
        {WHITE_BISHOP, "b2", 5, 5},    {WHITE_BISHOP, "b3", 10, 10}, {BLACK_BISHOP, "b6", 10, 10},
        {WHITE_ROOK, "d8", 5, 5},      {WHITE_ROOK, "b7", 10, 10},   {WHITE_ROOK, "a1", 0, 0},
        {WHITE_ROOK, "a2", -5, -5},    {BLACK_ROOK, "d8", 5, 5},     {BLACK_ROOK, "e8", 5, 5},
        {BLACK_ROOK, "b2", 10, 10},    {BLACK_ROOK, "a1", 0, 0},     {BLACK_ROOK, "d1", 0, 0},
        {BLACK_ROOK, "a7", -5, -5},    {WHITE_QUEEN, "a4", 0, 0},    {WHITE_QUEEN, "h4", -5, -5},
        {WHITE_QUEEN, "g3", 0, 0},     {BLACK_QUEEN, "a5", 0, 0},    {BLACK_QUEEN, "g6", 0, 0},
        {WHITE_KING, "g1", 30, 10},    {WHITE_KING, "e1", 0, 30},    {WHITE_KING, "d5", -50, 60},
        {BLACK_KING, "g8", 30, 10},    {BLACK_KING, "e4", -50, 60},  {NO_PIECE, "e4", 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(openingSquareTable[c.piece][sq(c.square)], c.open) << c.piece << " " << c.square;
        EXPECT_EQ(endgameSquareTable[c.piece][sq(c.square)], c.end) << c.piece << " " << c.square;
    }
    // Black's piece codes are six above white's, and s ^ 56 flips the rank while keeping the file:
    // e2 (12) becomes e7 (52).
    for (Square s = 0; s < 64; ++s)
        for (PieceType t = PAWN; t <= KING; ++t) {
            // The rook's first and last ranks are not mirrored. A white rook has 5 on d8, but a
            // black one has 0 on d1 and its 5 on d8 as well, so comparing these ranks would fail.
            if (t == ROOK && (rankOf(s) == 0 || rankOf(s) == 7)) continue;
            EXPECT_EQ(openingSquareTable[t + 6][s], openingSquareTable[t][s ^ 56]);
            EXPECT_EQ(endgameSquareTable[t + 6][s], endgameSquareTable[t][s ^ 56]);
        }
}

TEST(PieceValue, StoredPhaseAndMoveCounter) {
    ensureKeys();
    Board b;
    Evaluator e;
    // A stored ENDGAME gives the end value even at counter 1, and counter 40 gives it even in
    // OPENING. In between, a knight in MIDDLEGAME at 38 is worth 318 - 8/2 = 314.
    struct Case {
        int phase, n;
        Piece piece;
        int expected;
    } cases[] = {
        {ENDGAME, 1, WHITE_PAWN, 110},   {ENDGAME, 25, WHITE_PAWN, 110},  {ENDGAME, -7, BLACK_PAWN, 110},
        {OPENING, 1, WHITE_PAWN, 100},   {OPENING, 40, WHITE_PAWN, 110},  {OPENING, 500, WHITE_PAWN, 110},
        {OPENING, 1, WHITE_KNIGHT, 317}, {OPENING, 1, BLACK_KNIGHT, 317}, {MIDDLEGAME, 38, BLACK_KNIGHT, 314},
        {OPENING, 1, WHITE_KING, 10000}, {OPENING, 1, BLACK_QUEEN, 975},  {ENDGAME, 1, NO_PIECE, 0},
        {OPENING, 1, NO_PIECE, 0},
    };
    for (const Case& c : cases) {
        e.setGamePhase(c.phase);
        b.moveCounter = c.n;
        EXPECT_EQ(e.pieceValue(b, c.piece), c.expected) << "phase " << c.phase << " n " << c.n << " piece " << c.piece;
    }
    for (int phase : {OPENING, MIDDLEGAME, ENDGAME}) {
        e.setGamePhase(phase);
        for (int n = -100; n <= 100; ++n) {
            b.moveCounter = n;
            for (PieceType t = PAWN; t <= KING; ++t) EXPECT_EQ(e.pieceValue(b, t), e.pieceValue(b, t + 6));
        }
    }

    // pieceValue() reads the phase of the last evaluated board, not of its argument.
    Board ending = boardFromFen("4k3/8/8/8/8/8/4P3/4K3 w - - 0 30");
    // Three pieces at counter 30 store ENDGAME. The other board at counter 1 would give a pawn 100
    // in OPENING, so 110 shows that the phase was carried over. Callers have to evaluate the right
    // position, or set the phase, before asking for values.
    e.evaluate(ending);
    b.moveCounter = 1;
    EXPECT_EQ(e.pieceValue(b, WHITE_PAWN), 110);
}

// The masks follow square numbers, not whole ranks. White's e4 mask starts at e4 itself, so it has
// f4 but not d4, and it ends at e8, so it has d8 but not f8. Black's runs downward from the pawn
// and stops just above its file's rank 1 square: e5 includes f1 but not e1. A rank 1 square is
// missing from its own mask, which leaves black's e1 empty.
TEST(Masks, PassedPawnMaskExamples) {
    struct Case {
        Color color;
        const char* square;
        std::vector<const char*> mask;
    } cases[] = {
        {WHITE, "e4", {"e4", "f4", "d5", "e5", "f5", "d6", "e6", "f6", "d7", "e7", "f7", "d8", "e8"}},
        {WHITE, "a2", {"a2", "b2", "a3", "b3", "a4", "b4", "a5", "b5", "a6", "b6", "a7", "b7", "a8"}},
        {WHITE, "h7", {"h7", "g8", "h8"}},
        {WHITE, "c1", {"d1", "b2", "c2", "d2", "b3", "c3", "d3", "b4", "c4", "d4", "b5",
                       "c5", "d5", "b6", "c6", "d6", "b7", "c7", "d7", "b8", "c8"}},
        {WHITE, "h8", {"h8"}},
        {BLACK, "e5", {"f1", "d2", "e2", "f2", "d3", "e3", "f3", "d4", "e4", "f4", "d5", "e5"}},
        {BLACK, "h7", {"g2", "h2", "g3", "h3", "g4", "h4", "g5", "h5", "g6", "h6", "g7", "h7"}},
        {BLACK, "a2", {"b1", "a2"}},
        {BLACK, "e1", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passedPawnMask[c.color][sq(c.square)], squaresOf(c.mask)) << c.color << " " << c.square;

    // An edge file has one neighbour and must not wrap round to the h-file: a5 gives the b-file
    // only, while e1 gives the d- and f-files.
    EXPECT_EQ(adjacentFiles[sq("a5")], 0x0202020202020202ULL);
    EXPECT_EQ(adjacentFiles[sq("e1")], 0x2828282828282828ULL);
    EXPECT_EQ(centerSquares, squaresOf({"d4", "e4", "d5", "e5"}));
    EXPECT_EQ(lightSquares | darkSquares, ~Bitboard(0));
    EXPECT_TRUE(darkSquares & bit(sq("a1")));
    EXPECT_TRUE(lightSquares & bit(sq("h1")));
}

// Each side's terms in the start position, and the score after e2e4.
TEST(Evaluate, StartPositionAndE2E4) {
    ensureKeys();
    Board start;
    Evaluator e;
    EXPECT_EQ(e.evaluate(start), 0);
    for (Color c : {WHITE, BLACK}) {
        // The total includes the king at 10000; eight pawns at 100, two knights at 317 and the
        // queen at 975 leave 1690 for bishops and rooks.
        EXPECT_EQ(e.material(start, c), 14099);
        EXPECT_EQ(e.squareTableSum(start, c), -99);
        // Squares held by own pieces count as reached: each rook and each bishop has 2 and the
        // queen has 5, which makes 13.
        EXPECT_EQ(e.evalMobility(start, c), 13);
        EXPECT_EQ(e.castlingStatus(start, c), 5);
        EXPECT_EQ(Evaluator::pawnStructure(start, c), 0);
        EXPECT_EQ(Evaluator::bishopPair(start, c), 30);
    }

    Board b;
    b.loadMoves("e2e4");
    ASSERT_EQ(b.moveCounter, 2);
    ASSERT_EQ(b.sideToMove, BLACK);
    // The score is seen from the side to move. White gains 38 in square values and 7 in mobility,
    // and the other terms cancel, so black to move gets -45.
    EXPECT_EQ(e.evaluate(b), -45);
    EXPECT_EQ(e.getGamePhase(), OPENING);
    // Opening the e-file pawn's diagonals gives the f1 bishop 4 more squares and the queen 3 more:
    // 13 + 7 = 20.
    EXPECT_EQ(e.evalMobility(b, WHITE), 20);
    EXPECT_EQ(e.evalMobility(b, BLACK), 13);
    // At counter 2 the e4 square is worth 20 - 10/38, cut to 19, and the pawn left a square worth
    // -19, so the sum rises by 38.
    EXPECT_EQ(e.squareTableSum(b, WHITE), -61);
    EXPECT_EQ(e.squareTableSum(b, BLACK), -99);
    for (Color c : {WHITE, BLACK}) {
        EXPECT_EQ(e.material(b, c), 14099);
        EXPECT_EQ(e.castlingStatus(b, c), 5);
        EXPECT_EQ(Evaluator::bishopPair(b, c), 30);
    }
}

// Move counter 30 with at most 14 pieces: ENDGAME. Values are white's unless marked.
TEST(Evaluate, PawnStructure) {
    // All rows fit these amounts: 20 for a passed pawn, 15 for a centre square, -30 for a doubled
    // pair, and -15 once for a pawn with no own pawn on the neighbouring files or none around it.
    // In the last row that is 60 + 30 - 30 - 15 = 45, the -15 being for d2. The two rows with a
    // black pawn follow the masks: e4 sees f4 but not d4.
    struct Case {
        const char* fen;
        int white, black;
    } cases[] = {
        {"4k3/8/8/8/4P3/8/8/4K3 w - - 0 30", 20, 0},      // centre, isolated, passed
        {"4k3/8/8/8/3PP3/8/8/4K3 w - - 0 30", 70, 0},     // side by side in the centre
        {"4k3/8/8/8/8/4P3/4P3/4K3 w - - 0 30", -20, 0},   // doubled and isolated, both passed
        {"4k3/8/8/8/8/8/P1P5/4K3 w - - 0 30", 10, 0},     // two isolated passed pawns
        {"4k3/8/8/8/8/1P6/P1P5/4K3 w - - 0 30", 60, 0},   // the b3 pawn joins them
        {"4k3/8/8/8/4Pp2/8/8/4K3 w - - 0 30", 0, -15},    // f4 and e4 block each other
        {"4k3/8/8/8/3pP3/8/8/4K3 w - - 0 30", 20, 20},    // d4 and e4 both passed
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 30", 5, 0},        // isolated and passed
        {"4k3/8/8/P7/8/P7/8/4K3 w - - 0 30", -20, 0},     // doubled, not adjacent to anything
        {"4k3/8/8/8/2P5/P7/1P6/4K3 w - - 0 30", 45, 0},   // c4 has b-file company but none around it
        {"4k3/8/8/4P3/4P3/8/3P4/4K3 w - - 0 30", 45, 0},  // e4 and e5 have only each other around them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board b = boardFromFen(c.fen);
        EXPECT_EQ(Evaluator::computeGamePhase(b), ENDGAME);
        EXPECT_EQ(Evaluator::pawnStructure(b, WHITE), c.white);
        EXPECT_EQ(Evaluator::pawnStructure(b, BLACK), c.black);
    }

    Board lone = boardFromFen(cases[0].fen);
    Evaluator e;
    // squareTableSum() uses the stored phase, so evaluate() has to run first. With the OPENING
    // default, counter 30 would give 19 for the pawn and 3 for the king, 22 instead of 40.
    e.evaluate(lone);
    EXPECT_EQ(e.squareTableSum(lone, WHITE), 40);  // pawn e4 10, king e1 30
}

TEST(Evaluate, SlidingPiecesAndBishopPair) {
    // A reached square counts 1, one holding an enemy piece 1 more, and one in the enemy king's
    // zone 10 more. Rook d1 against king e8 has 11 squares plus d7 and d8 in the zone, so 31; a
    // queen on d8 makes it 32. Bishops count a shared square once: a1 and g1 both reach d4, so 7 +
    // 7 - 1 = 13. The pair bonus needs bishops on both square colours, and a third bishop adds
    // nothing.
    struct Case {
        const char* fen;
        int white, black;  // evalMobility()
        int whitePair;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 30", 31, 0, 0},
        {"3qk3/8/8/8/8/8/8/3RK3 w - - 0 30", 32, 39, 0},
        {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 30", 14, 0, 30},
        {"4k3/8/8/8/8/8/8/B3K1B1 w - - 0 30", 13, 0, 0},
        {"4k3/8/8/8/8/8/8/1BB1K3 w - - 0 30", 14, 0, 30},
        {"4k3/8/8/8/8/8/8/B1B1K3 w - - 0 30", 13, 0, 0},
        {"4k3/8/8/8/8/8/8/BBB1K3 w - - 0 30", 20, 0, 30},
        // no black king: the king zone is empty
        {"8/8/8/8/8/8/8/3RK3 w - - 0 30", 11, 0, 0},
        // two black kings: the zone is around the lower one (e4) plus the other king (a8)
        {"k7/8/8/8/4k3/8/8/R3K3 w - - 0 30", 11 + 1 + 10, 0, 0},
        // no kings at all
        {"3q4/8/8/8/8/8/8/3R4 w - - 0 30", 15, 22, 0},
        // two rooks on one rank: b1 and c1 count for each; d7 and d8 lie in the zone
        {"4k3/8/8/8/8/8/8/R2RK3 b - - 0 30", 10 + 11 + 20, 0, 0},
    };
    ensureKeys();
    Evaluator e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board b = boardFromFen(c.fen);
        EXPECT_EQ(e.evalMobility(b, WHITE), c.white);
        EXPECT_EQ(e.evalMobility(b, BLACK), c.black);
        EXPECT_EQ(Evaluator::bishopPair(b, WHITE), c.whitePair);
        e.evaluate(b);  // must not read the square of a missing king
    }
}

TEST(Evaluate, CastlingStatus) {
    // Outside ENDGAME a castled side gets 30, or 20 when the opponent has no queen. Without the
    // flag, both rights give 5, one gives 0 and none gives -30, or -20 without an enemy queen. In
    // ENDGAME the term is 0 whatever the flag says.
    struct Case {
        const char* fen;
        bool castled;  // the white flag
        int expected;  // white's term
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 5},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", false, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Qkq - 0 1", false, 0},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1", false, -30},
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kq - 0 1", false, -20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq - 0 10", true, 30},
        {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w kq - 0 10", true, 20},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1RK1 w KQkq - 0 10", true, 30},  // the flag decides
        {"4k3/8/8/8/8/8/8/4K2R w - - 0 30", false, 0},                            // ENDGAME
        {"4k3/8/8/8/8/8/8/5RK1 w - - 0 30", true, 0},                             // ENDGAME
        {"3qk3/8/8/8/8/8/8/4K3 w - - 0 24", false, -30},                          // MIDDLEGAME
    };
    Evaluator e;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        Board b = boardFromFen(c.fen);
        // The flag is set by hand after reading the FEN, which has no field for whether a side has
        // castled.
        b.castled[WHITE] = c.castled;
        // Stores this position's phase for castlingStatus(). With a phase left over from an
        // earlier case, the ENDGAME rows would be scored as if castling still mattered.
        e.evaluate(b);
        EXPECT_EQ(e.castlingStatus(b, WHITE), c.expected);
    }
}

}  // namespace
