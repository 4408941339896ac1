// Pondering as GUIs and bots drive it: the reply that "bestmove" names with Ponder on,
// "go ponder" waiting for "ponderhit" or "stop", the search its line gives after a
// ponderhit, and a ponder on a move the opponent did not play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

using namespace engine_checks;

namespace {

bool hasBestmove(const std::vector<std::string>& lines) {
    for (const std::string& l : lines)
        if (startsWith(l, "bestmove")) return true;
    return false;
}

// The "bestmove" line's words after "bestmove".
std::vector<std::string> answerOf(const std::vector<std::string>& lines) {
    const std::vector<std::string> w = words(lines.back());
    return std::vector<std::string>(w.begin() + 1, w.end());
}

// With Ponder on, "bestmove" names the second move of the last printed line (checked by
// checkSearch()); not when that line has only one move, nor with Ponder off. The value
// is read without regard to case, and anything but "true" is false.
TEST(Ponder, BestmoveNamesTheExpectedReply) {
    const struct {
        const char* option;
        const char* position;
        bool ponderMove;
    } cases[] = {
        {"setoption name Ponder value true", "position startpos", true},
        {"setoption name ponder value TRUE", "position startpos moves e2e4", true},
        {"setoption name Ponder value false", "position startpos", false},
        {"setoption name Ponder value yes", "position startpos", false},
        {"", "position startpos", false},
        // A mate in one: the line is the mating move alone.
        {"setoption name Ponder value true", "position fen 6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " / " + c.position);
        Session s;
        if (*c.option) s.send(c.option);
        s.send(c.position);
        const std::vector<std::string> lines = s.search("go depth 5", Ms(30000));
        const std::string fen = startsWith(c.position, "position fen ") ? c.position + 13 : "";
        const std::vector<std::string> moves =
            startsWith(c.position, "position startpos moves ") ? words(c.position + 24) : std::vector<std::string>{};
        EXPECT_EQ(checkSearch(lines, positionAfter(fen, moves)), 5);
        EXPECT_EQ(answerOf(lines).size(), c.ponderMove ? 3u : 1u) << lines.back();
    }
}

// "go ponder" searches until "ponderhit" or "stop", whatever the Ponder option says and
// whatever its clock would allow; after "ponderhit" it keeps its nodes and spends the
// budget of its clock from then on; after "stop" it answers at once.
TEST(Ponder, PonderhitStartsTheClockAndStopAnswersAtOnce) {
    const Board position = positionAfter("", {"e2e4", "e7e5"});
    for (const char* end : {"ponderhit", "stop"}) {
        SCOPED_TRACE(end);
        Session s;
        s.send("position startpos moves e2e4 e7e5");
        const size_t from = s.mark();
        // About 50 ms for white's move: it must not answer during the second of pondering.
        s.send("go ponder wtime 2000 btime 2000");
        EXPECT_FALSE(hasBestmove(s.process().readFor(Ms(1000))));
        const auto sent = Clock::now();
        s.send(end);
        s.until("bestmove");
        EXPECT_LE(msSince(sent), 60 + LATE_MARGIN.count());
        const std::vector<std::string> lines = s.searchSince(from);
        // A second of search, which no 50 ms search reaches without it.
        EXPECT_GE(checkSearch(lines, position), 6);
        EXPECT_EQ(s.sync(), std::vector<std::string>{});
    }
}

// A pondering search that ended by itself (its depth, or a mate it found) waits for the
// ponderhit and then answers at once; one whose line is infinite waits on for "stop".
// A bare "go ponder" becomes a depth-1 search, which pondering has long passed: it too
// answers at once, with the deepest iteration it finished.
TEST(Ponder, SearchThatEndedWaitsForThePonderhit) {
    const struct {
        const char* go;
        bool waitsForStop;
        int minDepth, maxDepth;
    } cases[] = {
        {"go ponder depth 3", false, 3, 3},
        {"go ponder wtime 60000 btime 60000 depth 4", false, 4, 4},
        {"go depth 2 ponder infinite", true, 2, 2},
        {"go ponder", false, 4, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        Session s;
        const size_t from = s.mark();
        s.send(c.go);
        EXPECT_FALSE(hasBestmove(s.process().readFor(Ms(500))));
        s.send("ponderhit");
        if (c.waitsForStop) {
            EXPECT_FALSE(hasBestmove(s.process().readFor(Ms(500))));
            s.send("stop");
        }
        const auto sent = Clock::now();
        s.until("bestmove");
        EXPECT_LE(msSince(sent), LATE_MARGIN.count());
        const int depth = checkSearch(s.searchSince(from), startPosition());
        EXPECT_GE(depth, c.minDepth);
        EXPECT_LE(depth, c.maxDepth);
    }
}

// The opponent played another move: the GUI stops the ponder, whose answer it drops,
// and searches the real position, which must answer for that position within its
// clock, the pondering search's table in use.
TEST(Ponder, PonderOnAMoveNotPlayed) {
    Session s;
    s.send("setoption name Ponder value true");
    s.send("position startpos moves e2e4 e7e5");
    s.send("go ponder wtime 5000 btime 5000");
    s.process().readFor(Ms(300));
    s.send("stop");
    s.until("bestmove");
    s.send("position startpos moves e2e4 c7c5");
    const auto t0 = Clock::now();
    const std::vector<std::string> lines = s.search("go wtime 5000 btime 5000", Ms(30000));
    EXPECT_LE(msSince(t0), 300);
    EXPECT_GE(checkSearch(lines, positionAfter("", {"e2e4", "c7c5"})), 1);
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
}

// "ponderhit" with no pondering search: none at all, one that already answered after
// "stop", a search that is not a pondering one, and a second ponderhit. Each is silent
// and leaves the search as it was.
TEST(Ponder, PonderhitWithoutAPonderingSearchDoesNothing) {
    Session s;
    s.send("ponderhit");
    EXPECT_EQ(s.sync(), std::vector<std::string>{});

    s.send("go ponder");
    s.process().readFor(Ms(100));
    s.send("stop");
    s.until("bestmove");
    s.send("ponderhit");
    EXPECT_EQ(s.sync(), std::vector<std::string>{});

    for (const char* go : {"go infinite", "go ponder infinite"}) {
        SCOPED_TRACE(go);
        const size_t from = s.mark();
        s.send(go);
        s.send("ponderhit");
        s.send("ponderhit");
        EXPECT_FALSE(hasBestmove(s.process().readFor(Ms(300))));
        s.send("stop");
        s.until("bestmove");
        checkSearch(s.searchSince(from), startPosition());
    }
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
}

}  // namespace
