// The pawn table: whatever was stored before and whatever shares a slot, a probe gives
// the terms of the placement asked for.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "eval/pawns.h"

namespace {

struct Placement {
    Bitboard white, black;
};

// About eight pawns a side on ranks 2 to 7, with no square taken twice.
Bitboard randomPawns(std::mt19937_64& rng, Bitboard taken) {
    Bitboard pawns = 0;
    for (int i = 0; i < 8; ++i) {
        const Square s = 8 + int(rng() % 48);
        if (!(taken & bit(s))) pawns |= bit(s);
    }
    return pawns;
}

TEST(PawnTable, ProbesGiveTheTermsOfThePlacementAskedFor) {
    std::mt19937_64 rng(14);
    std::vector<Placement> placements;
    // Many more placements than slots, and many that share one colour's pawns, so that
    // slots are taken over by placements that differ in one colour only.
    for (int i = 0; i < 3000; ++i) {
        const Bitboard white = randomPawns(rng, 0);
        for (int j = 0; j < 4; ++j) placements.push_back({white, randomPawns(rng, white)});
    }
    placements.push_back({0, 0});

    const BlendRow& steady = blendRows[0];
    const BlendRow& endgame = blendRows[ENDGAME_ROW];
    auto table = std::make_unique<PawnTable>();
    for (int pass = 0; pass < 2; ++pass)
        for (const Placement& p : placements) {
            const PawnEntry& e = table->probe(p.white, p.black);
            ASSERT_EQ(e.pawns[WHITE], p.white);
            ASSERT_EQ(e.pawns[BLACK], p.black);
            ASSERT_EQ(e.shape, pawnShapeOf(WHITE, p.white, p.black) - pawnShapeOf(BLACK, p.black, p.white));
            ASSERT_EQ(e.steadyCells, pawnCellsOf(steady, WHITE, p.white) - pawnCellsOf(steady, BLACK, p.black));
            ASSERT_EQ(e.endgameCells, pawnCellsOf(endgame, WHITE, p.white) - pawnCellsOf(endgame, BLACK, p.black));
        }
}

}  // namespace
