// The quiescence search: stand pat, the window, the depth bound, legality of captures,
// the line it writes and the stop flag.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "search_support.h"

namespace {

constexpr const char* NO_CAPTURES = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
// The rook on e1 checks the king on e8 along the open file.
constexpr const char* IN_CHECK = "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1";
// A back-rank mate: the rook on a8 gives check and black's own pawns block f7, g7 and h7.
constexpr const char* CHECKMATED = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
constexpr const char* ONLY_CAPTURE_PINNED = "4k3/4n3/8/3P4/8/8/8/4RK2 b - - 0 1";  // Nxd5 exposes the king
constexpr const char* HANGING_ROOK = "4k3/8/8/3r4/8/8/3Q4/4K3 w - - 0 1";

enum Expect { STAND_PAT, ALPHA, BETA };

// Pairs one search with the static evaluation of its position, so that a case can place its window
// around that value instead of fixing evaluation numbers.
struct QuiescenceRun {
    explicit QuiescenceRun(const char* fen) : h(fen, 0) { standPat = Evaluator().evaluate(h.board); }
    int run(int alpha, int beta, int depthLeft) {
        // The node counter runs on across calls, so the difference is taken: 1 means that only the
        // entry call was counted and no capture was followed.
        const int64_t before = h.search->nodes;
        value = h.search->quiescence(h.board, alpha, beta, depthLeft, pv);
        calls = h.search->nodes - before;
        return value;
    }
    SearchHarness h;
    int standPat;
    int value = 0;
    int64_t calls = 0;
    PvLine pv;
};

// Windows are given relative to the position's static evaluation.
TEST(Quiescence, StandPatAndWindow) {
    const struct {
        const char* what;
        const char* fen;
        // Offsets from the stand-pat value. A betaRel of 0 tests that equality already cuts; with
        // no plies left, the window of 5000 either side shows that beta comes back even when the
        // evaluation is far below it.
        int alphaRel, betaRel, depthLeft;
        Expect expect;
    } cases[] = {
        {"no capture, inside the window", NO_CAPTURES, -100, 100, 30, STAND_PAT},
        {"no capture, below alpha", NO_CAPTURES, 10, 100, 30, ALPHA},
        {"no capture, at beta", NO_CAPTURES, -100, 0, 30, BETA},
        {"no capture, above beta", NO_CAPTURES, -100, -50, 30, BETA},
        {"in check, checks are not answered", IN_CHECK, -100, 100, 30, STAND_PAT},
        {"in check, above beta", IN_CHECK, -100, -1, 30, BETA},
        {"checkmated, not detected here", CHECKMATED, -100, 100, 30, STAND_PAT},
        {"only capture is illegal", ONLY_CAPTURE_PINNED, -100, 100, 30, STAND_PAT},
        {"only capture is illegal, below alpha", ONLY_CAPTURE_PINNED, 5, 100, 30, ALPHA},
        {"stand pat cut before any capture", HANGING_ROOK, -150, -50, 30, BETA},
        {"no capture plies left", HANGING_ROOK, -5000, 5000, 0, BETA},
        {"no capture plies left, quiet", NO_CAPTURES, -5000, 5000, 0, BETA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QuiescenceRun q(c.fen);
        const int alpha = q.standPat + c.alphaRel, beta = q.standPat + c.betaRel;
        // A stale length, so the last check can tell a line that was emptied from one that was
        // never touched.
        q.pv.count = 3;
        const int v = q.run(alpha, beta, c.depthLeft);
        // Results stay within the window: a score outside it comes back as the bound itself.
        EXPECT_EQ(v, c.expect == STAND_PAT ? q.standPat : c.expect == ALPHA ? alpha : beta);
        EXPECT_EQ(q.calls, 1) << "no capture may be searched";
        // The line is emptied by the stand-pat cut and the depth bound, left alone otherwise.
        EXPECT_EQ(q.pv.count, c.expect == BETA ? 0 : 3);
    }
}

TEST(Quiescence, FixedWindowAboveEvaluationReturnsBeta) {
    QuiescenceRun q("4k3/8/8/8/8/8/3NN3/4K3 w - - 0 1");
    // Below 200 the stand pat would not reach beta, and the test would no longer exercise the cut.
    ASSERT_GE(q.standPat, 200) << "the case needs an evaluation of at least 200";
    EXPECT_EQ(q.run(100, 200, 30), 200);
    EXPECT_EQ(q.calls, 1);
}

TEST(Quiescence, WinningCaptureRaisesTheScoreAndWritesTheLine) {
    QuiescenceRun q(HANGING_ROOK);
    const int v = q.run(-MATE_SCORE, MATE_SCORE, 30);
    // The rook on d5 is undefended, so the queen wins it for nothing; the margin avoids fixing an
    // exact evaluation.
    EXPECT_GT(v, q.standPat + 300);
    ASSERT_GE(q.pv.count, 1);
    EXPECT_EQ(q.pv.moves[0].toString(), "d2d5");
    EXPECT_GT(q.calls, 1);
    // The same capture fails high against a window it exceeds.
    QuiescenceRun cut(HANGING_ROOK);
    // Alpha equals the stand pat, which is 100 short of beta, so only the capture can cause this
    // cut.
    EXPECT_EQ(cut.run(q.standPat, q.standPat + 100, 30), q.standPat + 100);
}

TEST(Quiescence, ClearedFlagReturnsZero) {
    for (const char* fen : {HANGING_ROOK, NO_CAPTURES}) {
        QuiescenceRun q(fen);
        std::atomic<bool> flag{false};
        q.h.search->clock.searching = &flag;
        // The stand pat lies 400 above beta and would return beta, so 0 shows that the flag takes
        // precedence. The node is still counted.
        EXPECT_EQ(q.run(q.standPat - 500, q.standPat - 400, 30), 0) << fen;
        EXPECT_EQ(q.calls, 1);
    }
}

}  // namespace
