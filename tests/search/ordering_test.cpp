// Move ordering: the scores and rewritten types of the principal-variation and
// quiescence orderings, the killer update and the stable sort of the move list.
#include "search/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search_support.h"

namespace {

// White to move at move counter 20 with a pawn that can take a queen (e4d5), a queen
// that can take a pawn (a4a7), a knight that can take a knight (f3g5), an en-passant
// capture (b5c6), a pawn that can promote by taking a queen (g7h8) or by stepping
// forward (g7g8), and quiet moves (h2h3).
constexpr const char* MIXED = "2k4q/p5P1/8/1Ppq2n1/Q3P3/5N2/7P/4K3 w - c6 0 20";

struct OrderingFixture {
    explicit OrderingFixture(const char* fen) : board(boardFromFen(fen)) {
        list.copyFrom(generateAll(board));
        evaluator.setGamePhase(OPENING);
        for (auto& row : history)
            for (int& h : row) h = 0;
        node.killers[0] = node.killers[1] = Move(0, 0, 0, 0, 0);
    }
    // The list made and read as the search makes and reads it at a node of this ply:
    // at the root the generated list scored by scorePvMoves(), below it the list that
    // generatePvMoves() fills; the records in the order nextBest() gives them.
    std::vector<Move> searchOrder(int ply, const Move* iid = nullptr, const Move* hash = nullptr) {
        node.ply = ply;
        node.iidMove = iid;
        node.hashMove = hash;
        if (ply == 0) {
            scorePvMoves(list, board, evaluator, node, history);
        } else {
            list = MoveIterator();
            generatePvMoves(list, board, evaluator, node, history);
        }
        return readOrder(list);
    }
    const Move& find(const std::string& text) const {
        for (int i = 0; i < list.count(); ++i)
            if (list[i].toString() == text) return list[i];
        ADD_FAILURE() << "no move " << text;
        return list[0];
    }
    Move moveOf(const std::string& text) const { return findMove(board, text); }

    Board board;
    MoveIterator list;
    Evaluator evaluator;
    SearchPly node;  // the killers; searchOrder() sets the rest
    int history[13][64];
};

TEST(Ordering, GeneratorTypesOfTheCraftedPosition) {
    OrderingFixture f(MIXED);
    const struct {
        const char* move;
        int type;
    } cases[] = {{"e4d5", GOOD_CAPTURE}, {"a4a7", BAD_CAPTURE},        {"f3g5", EQUAL_CAPTURE}, {"b5c6", BAD_CAPTURE},
                 {"h2h3", QUIET},        {"g7h8q", PROMOTION_CAPTURE}, {"g7g8n", PROMOTION}};
    for (const auto& c : cases) EXPECT_EQ(f.find(c.move).type, c.type) << c.move;
}

// The texts of the named moves in the order the records hold them.
std::vector<std::string> orderOf(const std::vector<Move>& records, const std::vector<std::string>& named) {
    std::vector<std::string> order;
    for (const Move& m : records)
        for (const std::string& n : named)
            if (m.toString() == n) order.push_back(n);
    return order;
}

// Away from the root a generated record's -32000 is replaced by the material difference
// of a capture; at the root the difference is added to it, so there a capture of a
// less valuable piece falls below the quiet moves and every other capture comes after
// the quiet promotions. The exact scores are the worked examples of the rules. Every
// record is read once, highest score first.
TEST(Ordering, PvScoresAndOrderAwayFromAndAtTheRoot) {
    const struct {
        const char* move;
        int atPly3;
    } scores[] = {
        {"e4d5", 54125},         // a pawn takes a queen
        {"a4a7", -8125},         // a queen takes a pawn
        {"f3g5", 50000},         // a knight takes a knight
        {"h2h3", -27000},        // quiet, history 0
        {"b5c6", -41000},        // en passant: the target square is empty
        {"g7h8q", 70100 - 975},  // a capture-promotion, by the captured piece's value
        {"g7g8n", 28000},        // quiet promotions
    };
    const std::vector<std::string> named = {"e4d5", "a4a7", "f3g5", "h2h3", "b5c6", "g7h8q", "g7g8q"};
    const struct {
        int ply;
        std::vector<std::string> order;
    } orders[] = {
        {3, {"g7h8q", "e4d5", "f3g5", "g7g8q", "a4a7", "h2h3", "b5c6"}},
        {0, {"g7h8q", "g7g8q", "e4d5", "f3g5", "h2h3", "a4a7", "b5c6"}},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE("ply " + std::to_string(o.ply));
        OrderingFixture f(MIXED);
        for (int i = 0; i < 5; ++i) f.list.next();  // scoring rewinds the list
        ASSERT_EQ(f.list.position(), 5);
        const std::vector<Move> order = f.searchOrder(o.ply);
        ASSERT_EQ(int(order.size()), generateAll(f.board).size());
        for (size_t i = 1; i < order.size(); ++i) EXPECT_GE(order[i - 1].score, order[i].score) << "unsorted at " << i;
        EXPECT_EQ(orderOf(order, named), o.order);
        if (o.ply == 3)
            for (const auto& c : scores) EXPECT_EQ(f.find(c.move).score, c.atPly3) << c.move;
        else
            EXPECT_EQ(f.find("e4d5").score, 22125);  // the root's -32000 stays in the score
    }
}

// The reduced-depth search's move, the table's move and the two killers: the first
// that matches decides the type and the bonus, and those types get no type bonus.
TEST(Ordering, SpecialMoves) {
    const struct {
        const char* what;
        const char* iid;
        const char* hash;
        const char* killer0;
        const char* killer1;
        int historyOfH3;
        const char* move;
        int score, type;
    } cases[] = {
        {"quiet iid move", "h2h3", nullptr, nullptr, nullptr, 0, "h2h3", 58000, NO_MOVE_TYPE},
        {"capturing iid move", "e4d5", nullptr, nullptr, nullptr, 0, "e4d5", 90000 + 100 - 975, NO_MOVE_TYPE},
        {"iid before hash", "h2h3", "h2h3", "h2h3", nullptr, 0, "h2h3", 58000, NO_MOVE_TYPE},
        {"hash move that is a killer", nullptr, "h2h3", "h2h3", nullptr, 300, "h2h3", 48000, HASH_MOVE},
        {"capturing hash move", nullptr, "a4a7", nullptr, nullptr, 0, "a4a7", 80000 + 975 - 100, HASH_MOVE},
        {"hash promotion", nullptr, "g7g8r", nullptr, nullptr, 0, "g7g8r", 48000, HASH_MOVE},
        {"other promotion piece", nullptr, "g7g8r", nullptr, nullptr, 0, "g7g8q", 28000, PROMOTION},
        {"first killer", nullptr, nullptr, "h2h3", "h2h4", 300, "h2h3", 13000, KILLER_1},
        {"second killer", nullptr, nullptr, "h2h4", "h2h3", 300, "h2h3", 8000, KILLER_2},
        {"history", nullptr, nullptr, nullptr, nullptr, 300, "h2h3", -27000 + 300, QUIET},
        {"negative history", nullptr, nullptr, nullptr, nullptr, -20000, "h2h3", -47000, QUIET},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OrderingFixture f(MIXED);
        Move iid, hash;
        if (c.iid) iid = f.moveOf(c.iid);
        if (c.hash) {
            hash = f.moveOf(c.hash);
            hash.type = NO_MOVE_TYPE;  // as the table gives it back: squares and promotion only
            hash.score = 0;
        }
        if (c.killer0) f.node.killers[0] = f.moveOf(c.killer0);
        if (c.killer1) f.node.killers[1] = f.moveOf(c.killer1);
        f.history[PAWN][sq("h3")] = c.historyOfH3;
        f.searchOrder(3, c.iid ? &iid : nullptr, c.hash ? &hash : nullptr);
        const Move& m = f.find(c.move);
        EXPECT_EQ(m.score, c.score);
        EXPECT_EQ(m.type, c.type);
    }
}

// A capture that is the ply's first killer takes the killer's type and place: it loses
// its capture bonus, so it sorts after the winning capture but still before the quiet
// promotions and quiet moves; as a killer it later updates killers and history.
TEST(Ordering, CaptureThatIsAKillerSortsAsAKiller) {
    OrderingFixture f(MIXED);
    f.node.killers[0] = f.moveOf("f3g5");
    const std::vector<Move> order = f.searchOrder(3);
    EXPECT_EQ(f.find("f3g5").type, KILLER_1);
    EXPECT_EQ(orderOf(order, {"g7h8q", "e4d5", "f3g5", "g7g8q", "h2h3"}),
              (std::vector<std::string>{"g7h8q", "e4d5", "f3g5", "g7g8q", "h2h3"}));
    EXPECT_LT(f.find("f3g5").score, 50000);  // below where an equal capture sorts
}

// The quiescence list: every capture scored by its material difference and only the
// capture types given a bonus; an en-passant capture (empty target) keeps the generated
// -32000 and sorts last. The promotions keep their generated order among themselves.
// Sorted, and read from the start.
TEST(Ordering, QuiescenceScoresAndOrder) {
    OrderingFixture f(MIXED);
    MoveIterator captures;
    captures.add(f.moveOf("h2h3"));
    captures.add(f.moveOf("h2h4"));
    captures.next();
    captures.next();
    captures.copyFrom(MoveBuffer());  // empty, read up to record 2
    ASSERT_EQ(captures.position(), 2);
    generateQuiescenceMoves(captures, f.board, f.evaluator);
    EXPECT_EQ(captures.position(), 0);
    const struct {
        const char* move;
        int score;
    } cases[] = {{"g7h8q", 70100 - 975}, {"e4d5", 54125}, {"f3g5", 50000}, {"a4a7", -8125}, {"b5c6", -32000 - 9000}};
    for (const auto& c : cases) {
        bool found = false;
        for (int i = 0; i < captures.count(); ++i)
            if (captures[i].toString() == c.move) {
                EXPECT_EQ(captures[i].score, c.score) << c.move;
                found = true;
            }
        EXPECT_TRUE(found) << c.move;
    }
    for (int i = 1; i < captures.count(); ++i) EXPECT_GE(captures[i - 1].score, captures[i].score);
    const std::vector<std::string> order = moveTexts(captures);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 4),
              (std::vector<std::string>{"g7h8q", "g7h8r", "g7h8b", "g7h8n"}));
    EXPECT_EQ(order.back(), "b5c6");
}

// The scores come from tables made per row of blended material: over phases and move
// counters where pawns and knights change value, the list must be the generated
// captures scored one by one with pieceValue() and sorted stably.
TEST(Ordering, QuiescenceListAgreesWithScoringEachCapture) {
    const char* fens[] = {
        MIXED,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "1n2k3/1P1p4/2N1n3/3P4/8/8/6p1/4K2N b - - 0 40",
    };
    for (const char* fen : fens)
        for (int phase : {OPENING, MIDDLEGAME, ENDGAME})
            for (int counter : {-80, 1, 29, 30, 31, 33, 35, 37, 38, 39, 40, 60}) {
                SCOPED_TRACE(std::string(fen) + " phase " + std::to_string(phase) + " counter " +
                             std::to_string(counter));
                Board b = boardFromFen(fen);
                b.moveCounter = counter;
                Evaluator e;
                e.setGamePhase(phase);
                MoveIterator want;
                b.generateCaptures(want, b.sideToMove);
                for (int i = 0; i < want.count(); ++i) {
                    Move& m = want[i];
                    if (b.squares[m.to] != NO_PIECE)
                        m.score = e.pieceValue(b, b.squares[m.from]) - e.pieceValue(b, b.squares[m.to]);
                    m.score += m.type == PROMOTION_CAPTURE ? 70000
                               : m.type == GOOD_CAPTURE    ? 55000
                               : m.type == EQUAL_CAPTURE   ? 50000
                               : m.type == BAD_CAPTURE     ? -9000
                                                           : 0;
                }
                std::stable_sort(&want[0], &want[0] + want.count(),
                                 [](const Move& x, const Move& y) { return x.score > y.score; });
                MoveIterator got;
                generateQuiescenceMoves(got, b, e);
                ASSERT_EQ(got.count(), want.count());
                ASSERT_GT(got.count(), 2);
                for (int i = 0; i < got.count(); ++i) {
                    EXPECT_TRUE(got[i].sameAs(want[i])) << i << ": " << got[i].toString() << " " << want[i].toString();
                    EXPECT_EQ(got[i].type, want[i].type) << got[i].toString();
                    EXPECT_EQ(got[i].score, want[i].score) << got[i].toString();
                }
            }
}

// Below the root the generators write the scores themselves: the list must hold the
// same records, types and scores as the generated list scored by scorePvMoves(), with
// any history and any marked moves (captures and promotions among them, marks that
// name the same move, marks that name no move of the list), and nextBest() must read
// it in the order of the sorted list.
TEST(Ordering, GeneratedPvListAgreesWithScoringTheGeneratedList) {
    const char* fens[] = {
        MIXED,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
        "1n2k3/1P1p4/2N1n3/3P4/8/8/6p1/4K2N b - - 0 40",
        "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1",
        "8/8/8/3q4/8/3R4/8/r7 w - - 0 1",  // no white king
    };
    int history[13][64];
    uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, int(seed >> 16); };
    for (const char* fen : fens)
        for (int phase : {OPENING, ENDGAME})
            for (int counter : {1, 33, 60})
                for (int marks = 0; marks < 8; ++marks) {
                    SCOPED_TRACE(std::string(fen) + " phase " + std::to_string(phase) + " counter " +
                                 std::to_string(counter) + " marks " + std::to_string(marks));
                    Board b = boardFromFen(fen);
                    b.moveCounter = counter;
                    Evaluator e;
                    e.setGamePhase(phase);
                    // Mostly small histories with ties, some large enough to pass the captures.
                    for (auto& row : history)
                        for (int& h : row) h = marks == 7 ? next() % 120000 : next() % 4;
                    const MoveBuffer all = generateAll(b);
                    ASSERT_GT(all.size(), 3);
                    const Move& some = all[next() % all.size()];
                    const Move& other = all[next() % all.size()];
                    const Move capture = all[0];  // the captures come first
                    const Move absent(0, 63, NO_PIECE, QUIET);
                    const Move* const hash = marks & 1 ? &some : nullptr;
                    const Move* const iid = marks == 2 ? &capture : nullptr;
                    SearchPly node;
                    node.ply = 3;
                    node.iidMove = iid;
                    node.hashMove = hash;
                    node.killers[0] = marks & 4 ? some : other;
                    node.killers[1] = marks & 2 ? other : absent;
                    if (marks == 6) node.killers[1] = node.killers[0];
                    if (marks == 5) node.killers[0] = capture;  // the list's first record loses its bonus
                    MoveIterator want;
                    want.copyFrom(all);
                    scorePvMoves(want, b, e, node, history);
                    MoveIterator got;
                    generatePvMoves(got, b, e, node, history);
                    ASSERT_EQ(got.count(), want.count());
                    for (int i = 0; i < got.count(); ++i) {
                        ASSERT_TRUE(got[i].sameAs(want[i])) << i << ": " << got[i].toString();
                        EXPECT_EQ(got[i].type, want[i].type) << got[i].toString();
                        EXPECT_EQ(got[i].score, want[i].score) << got[i].toString();
                    }
                    MoveIterator sorted;
                    sorted.copyFrom(want);
                    sorted.sort();
                    for (int i = 0; i < sorted.count(); ++i) {
                        const Move* m = got.nextBest();
                        ASSERT_NE(m, nullptr);
                        EXPECT_TRUE(m->sameAs(sorted[i])) << i << ": " << m->toString() << " " << sorted[i].toString();
                    }
                    EXPECT_EQ(got.nextBest(), nullptr);
                }
}

TEST(Ordering, KillerUpdate) {
    const Move a(12, 28, NO_PIECE, QUIET, 111), b(6, 21, NO_PIECE, KILLER_2, 222);
    const Move c(52, 60, 4, PROMOTION, 333), cUnder(52, 60, 1, PROMOTION, 444);
    const struct {
        const char* what;
        Move played;
        Move slot0, slot1;
    } cases[] = {
        {"new move", c, c, a},
        {"same squares as slot 0, other score and type", Move(12, 28, NO_PIECE, KILLER_1, 999), a, b},
        {"the second killer", b, b, a},
        {"other promotion piece", cUnder, cUnder, a},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        Move killers[2] = {a, b};
        updateKillers(killers, t.played);
        for (int s = 0; s < 2; ++s) {
            const Move& want = s == 0 ? t.slot0 : t.slot1;
            EXPECT_TRUE(killers[s].sameAs(want)) << "slot " << s << ": " << killers[s].toString();
            EXPECT_EQ(killers[s].score, want.score) << "slot " << s;
            EXPECT_EQ(killers[s].type, want.type) << "slot " << s;
        }
    }
    // After a search has cleared the killers to all-zero records no real move matches.
    Move cleared[2] = {Move(0, 0, 0, 0, 0), Move(0, 0, 0, 0, 0)};
    updateKillers(cleared, a);
    EXPECT_TRUE(cleared[0].sameAs(a));
}

TEST(MoveList, SortIsStableAndDescendingAndKeepsTheReadIndex) {
    const struct {
        std::vector<int> scores;
        std::vector<int> order;  // indices of the records after sorting
    } cases[] = {
        {{5, 9, 9, 1}, {1, 2, 0, 3}},
        {{}, {}},
        {{7}, {0}},
        {{-32000, -32000, -31999}, {2, 0, 1}},
        {{1, 2, 3, 4, 5}, {4, 3, 2, 1, 0}},
        {{3, 3, 3}, {0, 1, 2}},
        {{1, 4, 2, 4, 3, 2}, {1, 3, 4, 2, 5, 0}},
    };
    for (const auto& c : cases) {
        MoveIterator it;
        for (size_t i = 0; i < c.scores.size(); ++i) it.add(Move(int(i), int(i) + 8, NO_PIECE, QUIET, c.scores[i]));
        for (size_t i = 0; i < c.scores.size() / 2; ++i) it.next();
        const int index = it.position();
        ASSERT_EQ(index, int(c.scores.size()) / 2);
        MoveIterator picked;
        picked.copyFrom(it);
        picked.toFront(picked.firstBest());
        it.sort();
        ASSERT_EQ(it.count(), int(c.scores.size()));
        EXPECT_EQ(it.position(), index);
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(it[int(i)].from, c.order[i]) << "position " << i;
        // Reading the unsorted list by nextBest(), its first highest record moved to the
        // front, gives the same order.
        for (size_t i = 0; i < c.order.size(); ++i) {
            const Move* m = picked.nextBest();
            ASSERT_NE(m, nullptr);
            EXPECT_EQ(m->from, c.order[i]) << "pick " << i;
        }
        EXPECT_EQ(picked.nextBest(), nullptr);
    }
}

}  // namespace
