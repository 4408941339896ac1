// The win/draw/loss model: per mille that always sum to 1000, the same chances for the
// two sides of a score, a win chance that grows with the score, and certainty at a
// mate.
#include <gtest/gtest.h>

#include "../board/test_support.h"
#include "search/search.h"
#include "search/wdl.h"

namespace {

TEST(Wdl, ChancesAreConsistentAtEveryScoreAndMaterial) {
    for (int m = 0; m <= 78; m += 3) {
        SCOPED_TRACE(m);
        WdlChances previous = wdlChances(-MATE_DISPLAY, m);
        for (int s = -MATE_DISPLAY; s <= MATE_DISPLAY; s += 7) {
            const WdlChances c = wdlChances(s, m);
            const WdlChances mirrored = wdlChances(-s, m);
            ASSERT_EQ(c.win + c.draw + c.loss, 1000) << s;
            ASSERT_TRUE(c.win >= 0 && c.draw >= 0 && c.loss >= 0) << s;
            ASSERT_EQ(c.win, mirrored.loss) << s;
            ASSERT_EQ(c.draw, mirrored.draw) << s;
            ASSERT_GE(c.win, previous.win) << s;
            ASSERT_LE(c.loss, previous.loss) << s;
            previous = c;
        }
        // A draw is likeliest at an even score; a table win is certain.
        EXPECT_GT(wdlChances(0, m).draw, wdlChances(300, m).draw);
        EXPECT_EQ(wdlChances(19000, m).win, 1000);
    }
}

TEST(Wdl, MatesAreCertain) {
    for (const int s : {MATE_SCORE - 1, MATE_DISPLAY + 1, MATE_SCORE - 40}) {
        const WdlChances win = wdlChances(s, 30), loss = wdlChances(-s, 30);
        EXPECT_EQ(win.win, 1000);
        EXPECT_EQ(loss.loss, 1000);
    }
}

TEST(Wdl, MaterialCountsThePiecesButTheKings) {
    EXPECT_EQ(wdlMaterial(Board()), 78);
    EXPECT_EQ(wdlMaterial(boardFromFen("4k3/8/8/8/8/8/8/4K3 w - - 0 1")), 0);
    EXPECT_EQ(wdlMaterial(boardFromFen("4k3/pp6/8/8/8/8/8/RNBQK3 w - - 0 1")), 22);
}

}  // namespace
