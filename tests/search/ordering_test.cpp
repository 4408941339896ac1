// Move ordering: the scores and rewritten types of the principal-variation and
// quiescence orderings, the killer update and the stable sort of the move list.
#include "search/ordering.h"

#include <gtest/gtest.h>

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
    explicit OrderingFixture(const char* fen) : board(boardFromFen(fen)), list(generateAll(board)) {
        evaluator.setGamePhase(OPENING);
        for (auto& row : history)
            for (int& h : row) h = 0;
        killers[0] = killers[1] = Move(0, 0, 0, 0, 0);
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
    Move killers[2];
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

// The texts of the named moves in the order the sorted list holds them.
std::vector<std::string> orderOf(const MoveIterator& list, const std::vector<std::string>& named) {
    std::vector<std::string> order;
    for (int i = 0; i < list.count(); ++i)
        for (const std::string& n : named)
            if (list[i].toString() == n) order.push_back(n);
    return order;
}

// Away from the root a generated record's -32000 is replaced by the material difference
// of a capture; at the root the difference is added to it, so there a capture of a
// less valuable piece falls below the quiet moves and every other capture comes after
// the quiet promotions. The exact scores are the worked examples of the rules.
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
        f.list.list.index = 5;
        orderPvMoves(f.list, f.board, f.evaluator, o.ply, nullptr, nullptr, f.killers, f.history);
        EXPECT_EQ(f.list.list.index, 0);
        for (int i = 1; i < f.list.count(); ++i) EXPECT_GE(f.list[i - 1].score, f.list[i].score) << "unsorted at " << i;
        EXPECT_EQ(orderOf(f.list, named), o.order);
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
        if (c.killer0) f.killers[0] = f.moveOf(c.killer0);
        if (c.killer1) f.killers[1] = f.moveOf(c.killer1);
        f.history[PAWN][sq("h3")] = c.historyOfH3;
        orderPvMoves(f.list, f.board, f.evaluator, 3, c.iid ? &iid : nullptr, c.hash ? &hash : nullptr, f.killers,
                     f.history);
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
    f.killers[0] = f.moveOf("f3g5");
    orderPvMoves(f.list, f.board, f.evaluator, 3, nullptr, nullptr, f.killers, f.history);
    EXPECT_EQ(f.find("f3g5").type, KILLER_1);
    EXPECT_EQ(orderOf(f.list, {"g7h8q", "e4d5", "f3g5", "g7g8q", "h2h3"}),
              (std::vector<std::string>{"g7h8q", "e4d5", "f3g5", "g7g8q", "h2h3"}));
    EXPECT_LT(f.find("f3g5").score, 50000);  // below where an equal capture sorts
}

// A capture's score is replaced by the material difference, and only the capture types
// get a bonus: an en-passant capture (empty target) keeps its generated score and sorts
// last. The promotions keep their generated order among themselves.
TEST(Ordering, QuiescenceScoresAndOrder) {
    OrderingFixture f(MIXED);
    MoveIterator captures;
    f.board.generateCaptures(captures, f.board.sideToMove);
    captures.list.index = 2;
    orderQuiescenceMoves(captures, f.board, f.evaluator);
    EXPECT_EQ(captures.list.index, 0);
    const struct {
        const char* move;
        int score;
    } cases[] = {{"g7h8q", 70100 - 975}, {"e4d5", 54125}, {"f3g5", 50000}, {"a4a7", -8125}};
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
    };
    for (const auto& c : cases) {
        MoveIterator it;
        for (size_t i = 0; i < c.scores.size(); ++i) it.add(Move(int(i), int(i) + 8, NO_PIECE, QUIET, c.scores[i]));
        it.list.index = int(c.scores.size()) / 2;
        const int index = it.list.index;
        it.sort();
        ASSERT_EQ(it.count(), int(c.scores.size()));
        EXPECT_EQ(it.list.index, index);
        for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(it[int(i)].from, c.order[i]) << "position " << i;
    }
}

}  // namespace
