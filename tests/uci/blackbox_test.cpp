// The engine binary driven over its pipes as a GUI drives it: the identification, the
// commands and their answers, every form of "go", positions, options, the commands that
// interrupt a search, and how a session ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "search/tablebase.h"
#include "session.h"

using namespace engine_checks;

namespace {

int processorsShown() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n < 1 ? 1 : n > 8 ? 8 : int(n);
}

// The engine binary is built as this test is: with the tables' library or without.
std::vector<std::string> expectedUciReply() {
    std::vector<std::string> reply = {
        std::string("id name Tessaryn ") + TESSARYN_VERSION,
        "id author Quorvane",
        "option name Hash type spin default 128 min 1 max 4096",
        "option name Threads type spin default " + std::to_string(processorsShown()) + " min 1 max 8",
        "option name Clear Hash type button ",
        "option name Move Overhead type spin default 0 min 0 max 5000",
        "option name Ponder type check default false",
        "option name MultiPV type spin default 1 min 1 max 256",
        "option name UCI_Chess960 type check default false",
    };
    if (tablebase::available()) {
        reply.insert(reply.end(), {"option name SyzygyPath type string default <empty>",
                                   "option name SyzygyProbeDepth type spin default 1 min 1 max 100",
                                   "option name Syzygy50MoveRule type check default true",
                                   "option name SyzygyProbeLimit type spin default 7 min 0 max 7"});
    }
    reply.insert(reply.end(), {"option name UCI_ShowWDL type check default false",
                               "option name UCI_LimitStrength type check default false",
                               "option name UCI_Elo type spin default 1500 min 800 max 1850", "uciok"});
    return reply;
}

TEST(EngineBlackbox, BannerAndIdentification) {
    Session s;
    EXPECT_TRUE(startsWith(s.banner(), "Tessaryn. ")) << s.banner();
    EXPECT_TRUE(s.banner().size() > 12 && s.banner().substr(s.banner().size() - 11) == " Quorvane. ") << s.banner();
    for (const char* uci : {"uci", "uci   ", "uci with words after it", "uci\r"}) {
        SCOPED_TRACE(uci);
        s.send(uci);
        EXPECT_EQ(s.until("uciok"), expectedUciReply());
    }
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
}

// Each raw line and everything the engine answers to it (nothing for most commands
// sent to an idle engine).
TEST(EngineBlackbox, UnknownAndSilentCommands) {
    const struct {
        const char* input;
        std::vector<std::string> reply;
    } cases[] = {
        {"", {"Unknown command(). "}},
        {"UCI", {"Unknown command(UCI). "}},
        {"  uci", {"Unknown command( uci). "}},
        {"unknow", {"Unknown command(unknow). "}},
        {"\r", {"Unknown command(). "}},  // the CR of a CR LF line end is not read
        {"isready\r\r", {"Unknown command(isready\r). "}},
        {"is\rready", {"Unknown command(is\rready). "}},
        {"stop\r", {}},
        {"hello   big  world", {"Unknown command(hello big world). "}},
        {"goo depth 3", {"Unknown command(goo depth 3). "}},
        {"none", {}},
        {"none of this is read", {}},
        {"stop", {}},
        {"ponderhit", {}},
        {"PONDERHIT", {"Unknown command(PONDERHIT). "}},
        {"position", {}},
        {"position nonsense", {}},
        {"ucinewgame", {}},
        {"setoption name Threads value 2", {}},
        {"setoption name NoSuchOption value 3", {}},
        {"setoption name hash value 32", {}},
    };
    Session s;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("input '") + c.input + "'");
        s.send(c.input);
        EXPECT_EQ(s.sync(), c.reply);
    }
}

// How a session can end: "quit" (with words after it), the end of input, a last line
// without a newline; idle or in the middle of a search. A search under way is stopped
// and still writes its "bestmove".
TEST(EngineBlackbox, SessionEnds) {
    const struct {
        const char* name;
        const char* go;    // a search to start first, or none
        bool waitForInfo;  // let the search get going before ending
        const char* last;  // the last raw input; then the input is closed unless it quits
        std::vector<std::string> replyToLast;
    } cases[] = {
        {"quit", nullptr, false, "quit\n", {}},
        {"quit now", nullptr, false, "quit now\n", {}},
        {"end of input", nullptr, false, "", {}},
        {"last line without newline", nullptr, false, "isready", {"readyok"}},
        {"last line without newline, unknown", nullptr, false, "bye", {"Unknown command(bye). "}},
        {"quit during infinite search", "go infinite", true, "quit\n", {}},
        {"quit right after go", "go infinite", false, "quit\n", {}},
        {"quit during clock search", "go wtime 600000 btime 600000", true, "quit\n", {}},
        {"end of input during infinite search", "go infinite", true, "", {}},
        {"end of input right after go", "go movetime 100000", false, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        const size_t from = s.mark();
        if (c.go) {
            s.send(c.go);
            if (c.waitForInfo) s.until("info depth 1");
        }
        const auto t0 = Clock::now();
        ASSERT_TRUE(s.process().sendRaw(c.last));
        s.process().closeInput();
        EXPECT_EQ(s.exitStatus(), 0);
        EXPECT_LT(msSince(t0), PROMPT.count());
        while (s.process().readLine(Ms(0))) {
        }
        if (c.go) {
            const std::vector<std::string> lines = s.searchSince(from);
            ASSERT_FALSE(lines.empty());
            ASSERT_TRUE(startsWith(lines.back(), "bestmove")) << joined(lines);
            // Even when the input ends right after "go", depth 1 completes.
            EXPECT_GE(checkSearch(lines, startPosition(), !c.waitForInfo), 1);
        } else {
            const std::vector<std::string>& all = s.process().transcript();
            EXPECT_EQ(std::vector<std::string>(all.begin() + long(from), all.end()), c.replyToLast);
        }
    }
}

TEST(EngineBlackbox, IsreadyIsAnsweredAtOnceDuringASearch) {
    Session s;
    const size_t from = s.mark();
    s.send("go infinite");
    s.until("info depth 1");
    long long fastest = 1 << 30;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        const std::vector<std::string> before = s.sync(Ms(1000));
        fastest = std::min(fastest, msSince(t0));
        for (const std::string& l : before) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
    }
    EXPECT_LT(fastest, SANITIZED ? 300 : 100);
    s.send("stop");
    s.until("bestmove");
    checkSearch(s.searchSince(from), startPosition());
}

// "stop" ends a search of any kind at once with a legal move, also when it comes right
// after "go" (the first iteration always completes).
TEST(EngineBlackbox, StopEndsTheSearchWithALegalMove) {
    const struct {
        const char* go;
        bool waitForInfo;
    } cases[] = {
        {"go infinite", true},
        {"go infinite", false},
        {"go movetime 100000", true},
        {"go movetime 100000", false},
        {"go wtime 900000 btime 900000", false},
        {"go depth 60", true},
    };
    Session s;
    s.send("position startpos moves d2d4 g8f6");
    const Board position = positionAfter("", {"d2d4", "g8f6"});
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.go) + (c.waitForInfo ? ", stop after depth 1" : ", stop at once"));
        const size_t from = s.mark();
        s.send(c.go);
        if (c.waitForInfo) s.until("info depth 1");
        const auto t0 = Clock::now();
        s.send("stop");
        s.until("bestmove");
        EXPECT_LT(msSince(t0), SANITIZED ? 2000 : 500);
        EXPECT_GE(checkSearch(s.searchSince(from), position), 1);
        // Nothing more from that search.
        EXPECT_EQ(s.sync(), std::vector<std::string>{});
    }
}

// "go infinite" answers only after "stop", also when the search has ended by itself: at
// a checkmated root every iteration has the same value, so it ends after depth 11.
TEST(EngineBlackbox, InfiniteSearchWaitsForStop) {
    Session s;
    s.send("position startpos moves f2f3 e7e5 g2g4 d8h4");
    s.send("go infinite");
    s.until("info depth 10 ");
    const std::vector<std::string> idle = s.process().readFor(Ms(500));
    for (const std::string& l : idle) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
    s.send("stop");
    EXPECT_EQ(s.line(), "bestmove (none)");
}

// A "go" sent the moment "bestmove" is read always starts a new search.
TEST(EngineBlackbox, GoRightAfterBestmoveAlwaysSearches) {
    Session s;
    const Board start = startPosition();
    for (int i = 0; i < 200; ++i) {
        const std::vector<std::string> lines = s.search(i % 4 == 3 ? "go movetime 1" : "go depth 1");
        for (const std::string& l : lines) ASSERT_NE(l, "Search in progress...") << "search " << i;
        ASSERT_TRUE(isLegalMove(start, lines.back().substr(9))) << lines.back();
    }
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
}

TEST(EngineBlackbox, SecondGoDuringASearchIsRefused) {
    Session s;
    const size_t from = s.mark();
    s.send("go infinite");
    s.until("info depth 1");
    s.send("go depth 1");
    const std::vector<std::string> lines = s.until("Search in progress...");
    for (const std::string& l : lines) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
    s.send("stop");
    s.until("bestmove");
    checkSearch(s.searchSince(from), startPosition());
    // No second search was started.
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
    EXPECT_EQ(s.process().readFor(Ms(200)), std::vector<std::string>{});
}

// Every form of "go" that ends by itself, and the depths it reaches.
TEST(EngineBlackbox, GoForms) {
    const struct {
        const char* position;
        std::vector<std::string> moves;
        const char* go;
        int minDepth, maxDepth;
    } cases[] = {
        {"position startpos", {}, "go depth 3", 3, 3},
        {"position startpos", {}, "go  depth   4", 4, 4},
        {"position startpos", {}, "go", 1, 1},
        // Only the side to move's clock makes a clock search.
        {"position startpos", {}, "go btime 1000 binc 10", 1, 1},
        {"position startpos moves e2e4", {"e2e4"}, "go btime 1000 binc 10", 2, 80},
        {"position startpos moves e2e4", {"e2e4"}, "go wtime 1000 winc 10", 1, 1},
        {"position startpos", {}, "go movestogo 30", 5, 5},
        {"position startpos", {}, "go searchmoves e2e4 d2d4", 5, 5},
        // Every limit of the line applies: the depth ends a clock search and a
        // movetime search that have time left.
        {"position startpos", {}, "go depth 2 wtime 100000 btime 100000", 2, 2},
        {"position startpos", {}, "go wtime 866320 btime 852039 winc 14000 binc 14000 depth 5 movetime 2000", 5, 5},
        {"position startpos", {}, "go movetime 300000 depth 4", 4, 4},
        {"position startpos", {}, "go depth 3 movestogo 30", 3, 3},
        // A depth of 0 beside another limit is ignored; a word without its number reads
        // 0 and the next token is read as a word.
        {"position startpos", {}, "go depth 0 movetime 30", 1, 80},
        {"position startpos", {}, "go depth movetime 30", 1, 80},
        {"position startpos", {}, "go movetime depth 3", 1, 3},
        {"position startpos", {}, "go depth 3 depth 2", 2, 2},
        {"position startpos", {}, "go wtime 300 btime 300", 1, 80},
        {"position startpos moves e2e4", {"e2e4"}, "go wtime 1000 btime 2000 winc 10 binc 10 movestogo 5", 1, 80},
        {"position startpos", {}, "go movetime 30", 1, 80},
        {"position startpos", {}, "go depth 0", 0, 0},
        {"position startpos", {}, "go depth", 0, 0},
        {"position startpos", {}, "go depth -3", 0, 0},
    };
    Session s;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go);
        s.send(c.position);
        const int depth = checkSearch(s.search(c.go), positionAfter("", c.moves));
        EXPECT_GE(depth, c.minDepth);
        EXPECT_LE(depth, c.maxDepth);
    }
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
}

// Searches whose length is the point: the answer comes when the budget is spent, from
// the clock of the side to move with its increment, less the move overhead, or the
// movetime when that comes first.
TEST(EngineBlackbox, TimedSearchesSpendTheirBudget) {
    const struct {
        const char* position;
        std::vector<std::string> moves;
        const char* go;
        int overheadMs;
        int budgetMs;
    } cases[] = {
        {"position startpos", {}, "go movetime 500", 0, 500},
        {"position startpos", {}, "go wtime 1010 btime 60000 movestogo 2", 0, 500},
        {"position startpos moves e2e4", {"e2e4"}, "go wtime 60000 btime 1010 movestogo 2", 0, 500},
        {"position startpos", {}, "go wtime 19510 btime 19510", 0, 500},                  // 19500 / (40 - 1)
        {"position startpos", {}, "go wtime 7810 btime 7810 winc 303 binc 303", 0, 500},  // 7800 / 39 + 303 - 3
        {"position startpos", {}, "go winc 303 wtime 7810", 0, 500},
        {"position startpos", {}, "go wtime 23410 btime 23410", 100, 500},  // 23400 / 39 - 100
        {"position startpos", {}, "go depth 40 movetime 500", 0, 500},
        {"position startpos", {}, "go wtime 60010 btime 60010 movetime 500", 0, 500},
        {"position startpos", {}, "go movetime 500 wtime 100000 btime 100000", 0, 500},
        {"position startpos", {}, "go wtime 35110 btime 35110 movetime 3000", 0, 900},  // 35100 / 39
    };
    Session s;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.go + " / overhead " + std::to_string(c.overheadMs));
        s.send("setoption name Move Overhead value " + std::to_string(c.overheadMs));
        s.send(c.position);
        EXPECT_EQ(s.sync(), std::vector<std::string>{});
        const auto t0 = Clock::now();
        const std::vector<std::string> lines = s.search(c.go);
        const long long ms = msSince(t0);
        EXPECT_GE(ms, c.budgetMs - EARLY_MARGIN.count());
        EXPECT_LE(ms, c.budgetMs + LATE_MARGIN.count());
        EXPECT_GE(checkSearch(lines, positionAfter("", c.moves)), 1);
    }
}

// The position each form of "position" sets, seen through a search from it: its lines
// and its move must be legal there. The cases are chosen so that a wrong reading leaves
// the other side to move.
TEST(EngineBlackbox, PositionCommands) {
    const char* italian = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
    const struct {
        std::vector<std::string> commands;
        std::string fen;  // empty: the start position
        std::vector<std::string> moves;
    } cases[] = {
        {{"position startpos moves e2e4 e7e5"}, "", {"e2e4", "e7e5"}},
        {{"position startpos moves e2e4 e7e5\r"}, "", {"e2e4", "e7e5"}},
        {{"position startpos moves e2e4", "position startpos"}, "", {}},
        {{"position startpos moves e2e4", "position startpos moves "}, "", {}},
        {{"position startpos moves e2e4", "ucinewgame"}, "", {}},
        {{"position  startpos   moves  e2e4    d7d5"}, "", {"e2e4", "d7d5"}},
        {{"position startpos moves e2e4 a7a6 e4e5 d7d5"}, "", {"e2e4", "a7a6", "e4e5", "d7d5"}},
        {{std::string("position fen ") + italian}, italian, {}},
        {{std::string("position fen ") + italian + " moves f1b5"}, italian, {"f1b5"}},
        {{std::string("position fen ") + italian + " moves f1b5 a7a6 b5a4 g8f6 e1g1"},
         italian,
         {"f1b5", "a7a6", "b5a4", "g8f6", "e1g1"}},
        {{"position startpos moves e2e4", "position fen 8/P7/8/8/8/8/8/k6K w - - 0 1 moves a7a8q"},
         "8/P7/8/8/8/8/8/k6K w - - 0 1",
         {"a7a8q"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands.back());
        Session s;
        for (const std::string& command : c.commands) s.send(command);
        EXPECT_EQ(checkSearch(s.search("go depth 3"), positionAfter(c.fen, c.moves)), 3);
    }
}

// Roots without a legal move show "mate 0" (checkmated) or "cp 0" (stalemated) with an
// empty line and answer "bestmove (none)" under every limit; the value never changes,
// so a deep search ends after its eleventh iteration. Mates in one show as mate 1 and
// mate -1.
TEST(EngineBlackbox, MatesAndStalemates) {
    const struct {
        std::string fen;
        std::vector<std::string> moves;
        const char* go;
        const char* score;
        const char* best;
        int depth;
    } cases[] = {
        {"", {"f2f3", "e7e5", "g2g4", "d8h4"}, "go depth 3", "mate 0", "(none)", 3},
        {"", {"f2f3", "e7e5", "g2g4", "d8h4"}, "go depth 30", "mate 0", "(none)", 10},
        {"", {"f2f3", "e7e5", "g2g4", "d8h4"}, "go movetime 50", "mate 0", "(none)", -1},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, "go depth 3", "cp 0", "(none)", 3},
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, "go wtime 1000 btime 1000", "cp 0", "(none)", -1},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", {}, "go depth 3", "mate 1", "a1a8", 3},
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", {}, "go depth 4", "mate -1", "h8g8", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.fen.empty() ? "startpos" : c.fen) + " / " + c.go);
        Session s;
        std::string position = c.fen.empty() ? "position startpos" : "position fen " + c.fen;
        if (!c.moves.empty()) position += " moves";
        for (const std::string& m : c.moves) position += " " + m;
        s.send(position);
        const std::vector<std::string> lines = s.search(c.go);
        const Board root = positionAfter(c.fen, c.moves);
        const int depth = checkSearch(lines, root);
        if (c.depth >= 0) {
            EXPECT_EQ(depth, c.depth);
        }
        EXPECT_EQ(lines.back(), std::string("bestmove ") + c.best);
        std::string lastScore;
        for (const std::string& l : lines) {
            if (!isSecondInfoLine(l)) continue;
            lastScore = l.substr(l.find(" score ") + 7);
            lastScore = lastScore.substr(0, lastScore.find(" time"));
            if (legalMoves(root).empty()) {
                EXPECT_EQ(lastScore, c.score) << l;
                EXPECT_TRUE(l.size() >= 3 && l.substr(l.size() - 3) == " pv") << l;
            }
        }
        EXPECT_EQ(lastScore, c.score);
    }
}

// Options, each followed by a search; none of them writes anything, and the "uci"
// reply keeps showing the defaults.
TEST(EngineBlackbox, SetOptionThenSearch) {
    const char* cases[] = {
        "setoption name Hash value 1",
        "setoption name Hash value 32",
        "setoption name Hash value 64 ",
        "setoption name Hash value 0",
        "setoption name Hash value -5",
        "setoption name Hash",
        // Above the maximum applies as 4096 MB; a 32-bit process cannot hold that
        // table (it ends with the allocation failure), so it is asked for less there.
        sizeof(void*) == 8 ? "setoption name Hash value 5000" : "setoption name Hash value 1024",
        "setoption name Clear Hash",
        "setoption name Threads value 4",
        "setoption name Move Overhead value 100",
        "setoption name Move Overhead value 99999",
        "setoption name Move Overhead value -7",
        "setoption name Move Overhead value fast",
        "setoption name hash value 32",
        "setoption name NoSuchOption value 3",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        Session s;
        ASSERT_EQ(checkSearch(s.search("go depth 4"), startPosition()), 4);
        s.send(c);
        EXPECT_EQ(s.sync(), std::vector<std::string>{});
        s.send("position startpos moves g1f3");
        EXPECT_EQ(checkSearch(s.search("go depth 5"), positionAfter("", {"g1f3"})), 5);
        s.send("uci");
        EXPECT_EQ(s.until("uciok"), expectedUciReply());
    }
}

// Commands that arrive while a search runs. Those that change the table or the game
// first end the search, whose "bestmove" comes before anything that follows; the others
// leave it running.
TEST(EngineBlackbox, CommandsDuringASearch) {
    const struct {
        const char* command;
        bool endsSearch;
    } cases[] = {
        {"ucinewgame", true},
        {"setoption name Hash value 16", true},
        {"setoption name Clear Hash", true},
        {"setoption name Threads value 3", false},
        {"position startpos", false},
        {"position fen 8/8/8/4k3/8/8/8/4K3 w - - 0 1", false},
        {"isready", false},
        {"uci", false},
    };
    const Board afterE4 = positionAfter("", {"e2e4"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Session s;
        const size_t from = s.mark();
        s.send("position startpos moves e2e4");
        s.send("go infinite");
        s.until("info depth 1");
        s.send(c.command);
        const std::vector<std::string> beforeReady = s.sync();
        const bool ended = std::any_of(beforeReady.begin(), beforeReady.end(),
                                       [](const std::string& l) { return startsWith(l, "bestmove"); });
        EXPECT_EQ(ended, c.endsSearch) << joined(beforeReady);
        if (!ended) {
            for (const std::string& l : s.process().readFor(Ms(200))) EXPECT_FALSE(startsWith(l, "bestmove")) << l;
            s.send("stop");
            s.until("bestmove");
        }
        // The search went on from its own copy of the position.
        EXPECT_GE(checkSearch(s.searchSince(from), afterE4), 1);
        // And the engine goes on: after "ucinewgame" from the start position.
        const bool newGame = std::string(c.command) == "ucinewgame";
        const Board next = newGame                                 ? startPosition()
                           : startsWith(c.command, "position fen") ? boardFromFen("8/8/8/4k3/8/8/8/4K3 w - - 0 1")
                           : startsWith(c.command, "position")     ? startPosition()
                                                                   : afterE4;
        EXPECT_EQ(checkSearch(s.search("go depth 3"), next), 3);
    }
}

// The two threads' lines never interleave: every line comes out whole while the search
// prints its iterations and the command thread answers a stream of "isready".
TEST(EngineBlackbox, LinesStayWholeUnderConcurrentOutput) {
    Session s;
    s.send("go infinite");
    int sent = 0;
    std::vector<std::string> lines;
    for (int round = 0; round < 300; ++round) {
        std::string batch;
        for (int i = 0; i < 10; ++i) batch += "isready\n";
        ASSERT_TRUE(s.process().sendRaw(batch));
        sent += 10;
        while (auto l = s.process().readLine(Ms(0))) lines.push_back(*l);
        std::this_thread::sleep_for(Ms(1));
    }
    s.send("stop");
    const auto answered = [&] {
        return std::count(lines.begin(), lines.end(), "readyok") == sent &&
               std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return startsWith(l, "bestmove"); });
    };
    while (!answered()) {
        const auto l = s.process().readLine(PROMPT);
        ASSERT_TRUE(l) << "readyok " << std::count(lines.begin(), lines.end(), "readyok") << " of " << sent;
        lines.push_back(*l);
    }
    std::vector<std::string> searchLines;
    for (const std::string& l : lines)
        if (l != "readyok") searchLines.push_back(l);
    EXPECT_GE(checkSearch(searchLines, startPosition()), 1);
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
}

// "test": the headline, then the four board reports (diagram, side, incremental and
// computed key, time, move count of a million generations, move counter, speed) of the
// position after the first move list, the start position, the position after the second
// list and the position after 1. e4.
TEST(EngineBlackbox, TestCommandReports) {
    const Board boards[4] = {
        positionAfter("", words("c2c4 h7h6 g1f3 g7g6 e2e4 f7f6 f3h4 e7e6 h4g6 d7d6 g6h8 c7c6 d2d4 b7b6 b1c3 a7a6 "
                                "d1h5")),
        startPosition(),
        positionAfter("", words("e2e4 h7h6 d2d4 g7g6 b1c3 f7f6 d1g4 e7e6 g4g6")),
        boardFromFen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
    };
    Session s;
    s.send("test with words after it");
    EXPECT_EQ(s.line(), "teste -----------------------------");
    const Ms slow{SANITIZED ? 600000 : 60000};
    for (const Board& b : boards) {
        std::vector<std::string> report = s.until("NPS:", slow);
        ASSERT_EQ(report.size(), 25u) << joined(report);
        EXPECT_EQ(report[0], std::string(34, '_'));
        EXPECT_EQ(report[17], "    a   b   c   d   e   f   g   h ");
        const auto value = [&](int i, const char* label) {
            EXPECT_TRUE(startsWith(report[size_t(i)], label)) << report[size_t(i)];
            return words(report[size_t(i)].substr(std::string(label).size())).at(0);
        };
        EXPECT_EQ(value(18, "sideToMove:"), std::to_string(int(b.sideToMove)));
        EXPECT_EQ(value(19, "Key inc:"), std::to_string(b.getKey()));
        EXPECT_EQ(value(20, "Key gen:"), std::to_string(b.getKey()));
        value(21, "Time:");
        EXPECT_EQ(value(22, "Perft:"), std::to_string(generateAll(b).size() * 1000000LL));
        EXPECT_EQ(value(23, "MoveCounter:"), std::to_string(b.moveCounter));
        value(24, "NPS:");
    }
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
}

// Peak resident size: right after start-up the 64 MB table has not been touched yet;
// after a 1024 MB table and a search only the pages the search wrote count. The figures
// are printed for the record; only the start-up one has a (loose) bound.
TEST(EngineBlackbox, ResidentMemory) {
    Session s;
    EXPECT_EQ(s.sync(), std::vector<std::string>{});
    const long startKb = s.process().statusKb("VmHWM");
    ASSERT_GT(startKb, 0);
    std::printf("[ memory   ] peak RSS after start-up: %ld kB\n", startKb);
    RecordProperty("startupPeakRssKb", std::to_string(startKb));
    if (!SANITIZED) {
        EXPECT_LT(startKb, (64 + 40) * 1024L);
    }

    if (SANITIZED) return;  // a shadowed gigabyte is not worth it
    s.send("setoption name Hash value 1024");
    EXPECT_EQ(s.sync(Ms(20000)), std::vector<std::string>{});
    const long afterResizeKb = s.process().statusKb("VmHWM");
    EXPECT_GE(checkSearch(s.search("go depth 8", Ms(60000)), startPosition()), 8);
    const long afterSearchKb = s.process().statusKb("VmHWM");
    std::printf("[ memory   ] peak RSS after Hash 1024: %ld kB, after go depth 8: %ld kB\n", afterResizeKb,
                afterSearchKb);
    RecordProperty("hash1024PeakRssKb", std::to_string(afterSearchKb));
}

}  // namespace

namespace {


// The score text ("cp 12", "mate 2") of the last second info line.
std::string lastScore(const std::vector<std::string>& lines) {
    std::string score;
    for (const std::string& l : lines)
        if (isSecondInfoLine(l)) score = l.substr(l.find(" score ") + 7, l.find(" time") - l.find(" score ") - 7);
    return score;
}

std::string illegalMoveLine(const std::string& token) {
    return "info string illegal move " + token + ": the moves from it on are not played";
}

// A move list stops at its first token that is not a legal move, which the engine names
// in one info string line; the moves before it stay played and the search goes on from
// there.
TEST(EngineBlackbox, MoveListsEndAtTheirFirstIllegalMove) {
    const char* promotion = "k7/4P3/8/8/8/8/8/7K w - - 0 1";
    const struct {
        std::string command;
        std::vector<std::string> reply;
        std::string fen;
        std::vector<std::string> played;
    } cases[] = {
        {"position startpos moves e1g1 e8c8 a1a8 h8h1", {illegalMoveLine("e1g1")}, "", {}},
        {"position startpos moves e2e4 f7f6 d1h5 g7g5 h5e8", {illegalMoveLine("g7g5")}, "", {"e2e4", "f7f6", "d1h5"}},
        {"position startpos moves e2e4 e7e5 xyz d2d4", {illegalMoveLine("xyz")}, "", {"e2e4", "e7e5"}},
        {"position startpos moves e2e4 e7e5 e7e6", {illegalMoveLine("e7e6")}, "", {"e2e4", "e7e5"}},
        {std::string("position fen ") + promotion + " moves e7e8Q", {}, promotion, {"e7e8q"}},
        {std::string("position fen ") + promotion + " moves e7e8", {illegalMoveLine("e7e8")}, promotion, {}},
        {"position startpos moves e2e4 e7e5   ", {}, "", {"e2e4", "e7e5"}},
        {"position startpos moves ", {}, "", {}},
        {std::string("position fen ") + promotion + " moves", {}, promotion, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        Session s;
        s.send(c.command);
        EXPECT_EQ(s.sync(), c.reply);
        EXPECT_EQ(checkSearch(s.search("go depth 3"), positionAfter(c.fen, c.played)), 3);
    }
}

// Under "UCI_Chess960" the FEN's castling field names the rooks (Shredder-FEN or X-FEN)
// and castling is the king taking its own rook: read so, also as e1g1 where no king
// step can be meant, and written so in the line and "bestmove". "position" reads the
// option; with it off, moves are read and written as before.
TEST(EngineBlackbox, Chess960) {
    const std::string shredder = "2rbqkbr/p1pppppp/1nn5/1p6/7P/P4P2/1PPPP1PB/NNRBQK1R w HChc - 0 1";
    const std::string xfen = "2rbqkbr/p1pppppp/1nn5/1p6/7P/P4P2/1PPPP1PB/NNRBQK1R w KQkq - 0 1";
    const std::string on = "setoption name UCI_Chess960 value true", off = "setoption name UCI_Chess960 value false";
    const std::string italian = "position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6";
    const std::vector<std::string> italianMoves = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"};
    auto then = [](std::vector<std::string> moves, const std::string& m) {
        moves.push_back(m);
        return moves;
    };
    const struct {
        std::vector<std::string> commands;
        std::vector<std::string> reply;  // before "readyok"
        std::string fen;                 // empty: the start position
        bool chess960;
        std::vector<std::string> played;
        std::string go;
        std::string best;  // empty: any legal move
    } cases[] = {
        {{on, "position fen " + shredder + " moves f1h1"}, {}, shredder, true, {"f1h1"}, "go depth 3", ""},
        {{on, "position fen " + xfen + " moves f1h1"}, {}, xfen, true, {"f1h1"}, "go depth 3", ""},
        {{on, "position fen " + shredder}, {}, shredder, true, {}, "go depth 3 searchmoves f1h1", "f1h1"},
        {{on, italian + " e1g1"}, {}, "", true, then(italianMoves, "e1h1"), "go depth 3", ""},
        {{on, italian + " e1h1 f8c5"}, {}, "", true, then(then(italianMoves, "e1h1"), "f8c5"), "go depth 3", ""},
        {{on, italian}, {}, "", true, italianMoves, "go depth 3 searchmoves e1g1", "e1h1"},
        {{on, italian}, {}, "", true, italianMoves, "go depth 3 searchmoves e1h1", "e1h1"},
        {{"setoption name uci_chess960 value TRUE", italian},
         {},
         "",
         true,
         italianMoves,
         "go depth 2 searchmoves e1h1",
         "e1h1"},
        // Off, and every value but "true": as before.
        {{off, italian + " e1h1"}, {illegalMoveLine("e1h1")}, "", false, italianMoves, "go depth 3", ""},
        {{off, italian}, {}, "", false, italianMoves, "go depth 3 searchmoves e1g1", "e1g1"},
        {{on, off, italian + " e1g1"}, {}, "", false, then(italianMoves, "e1g1"), "go depth 3", ""},
        {{"setoption name UCI_Chess960 value yes", italian},
         {},
         "",
         false,
         italianMoves,
         "go depth 2 searchmoves e1g1",
         "e1g1"},
        // A position keeps the rules it was read under until the next "position": file
        // letters read before the option is set give no rights, and a position read with
        // it on still castles so after it is set off.
        {{"position fen " + shredder, on}, {}, shredder, false, {}, "go depth 3 searchmoves f1h1", ""},
        {{on, "position fen " + shredder, off}, {}, shredder, true, {}, "go depth 2 searchmoves f1h1", "f1h1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(joined(c.commands) + "\n  " + c.go);
        Session s;
        for (const std::string& command : c.commands) s.send(command);
        EXPECT_EQ(s.sync(), c.reply);
        const std::vector<std::string> lines = s.search(c.go);
        const Board position = positionAfter(c.fen, c.played, c.chess960);
        EXPECT_EQ(checkSearch(lines, position), valueAfter(c.go, "depth"));
        if (!c.best.empty()) {
            EXPECT_EQ(lines.back(), "bestmove " + c.best);
            for (const std::string& l : lines)
                if (isSecondInfoLine(l)) {
                    EXPECT_EQ(pvOf(l).front(), c.best) << l;
                }
        }
    }
}

// How far a node-limited search runs beyond its count: the count is tested with the
// clock, every few hundred calls of the stop test.
constexpr long long NODE_SLACK = 1024;

// "go nodes N" stops once N nodes are counted: the iteration under way is dropped, so no
// reported count is beyond N by more than the slack, except that depth 1 always
// completes. Alone it is no depth-1 search; 0, a negative or a missing count is ignored.
TEST(EngineBlackbox, GoNodes) {
    const struct {
        const char* go;
        long long limit;  // 0: none
        int minDepth, maxDepth;
    } cases[] = {
        {"go nodes 1", 1, 1, 1},
        {"go nodes 3000", 3000, 2, 80},
        {"go nodes 40000", 40000, 4, 80},
        {"go nodes 250000", 250000, 5, 80},
        {"go depth 3 nodes 100000000", 0, 3, 3},
        {"go nodes 30000 depth 60", 30000, 2, 59},
        {"go nodes 0", 0, 1, 1},
        {"go nodes -5", 0, 1, 1},
        {"go nodes", 0, 1, 1},
    };
    Session s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        s.send("position startpos moves e2e4");
        const std::vector<std::string> lines = s.search(c.go, Ms(60000));
        const int depth = checkSearch(lines, positionAfter("", {"e2e4"}));
        EXPECT_GE(depth, c.minDepth);
        EXPECT_LE(depth, c.maxDepth);
        if (c.limit > 0 && depth > 1) {
            for (const std::string& l : lines)
                if (startsWith(l, "info nodes ")) {
                    EXPECT_LE(valueAfter(l, "nodes"), c.limit + NODE_SLACK) << l;
                }
        }
    }
}

// A node or mate limit combined with a clock or with "infinite": whichever limit comes
// first ends the search, and an infinite one still answers only after "stop".
TEST(EngineBlackbox, NodeAndMateLimitsCombine) {
    Session s;
    const Board start = startPosition();
    auto t0 = Clock::now();
    EXPECT_GE(checkSearch(s.search("go movetime 300 nodes 1000000000"), start), 1);
    EXPECT_GE(msSince(t0), 300 - EARLY_MARGIN.count());
    EXPECT_LE(msSince(t0), 300 + LATE_MARGIN.count());

    for (const char* go : {"go infinite nodes 20000", "go nodes 20000 infinite", "go mate 1 infinite"}) {
        SCOPED_TRACE(go);
        const size_t from = s.mark();
        s.send(go);
        s.until("info depth 2 ");
        for (const std::string& l : s.process().readFor(Ms(SANITIZED ? 3000 : 1000)))
            EXPECT_FALSE(startsWith(l, "bestmove")) << l;
        s.send("stop");
        s.until("bestmove");
        const std::vector<std::string> lines = s.searchSince(from);
        const int depth = checkSearch(lines, start);
        EXPECT_LT(depth, 20);  // the limit ended it long before "stop"
    }
}

// "go mate N" deepens until a mate in N or fewer for the side to move shows, at most to
// depth 2N + 1; being mated does not end it.
TEST(EngineBlackbox, GoMate) {
    const char* mateInTwo = "r5k1/5ppp/8/8/8/8/3R1PPP/3R2K1 w - - 0 1";
    // A mate in two by a quiet king move, which this search sees only from depth 6.
    const char* quietMateInTwo = "7k/8/5K2/8/8/8/8/6R1 w - - 0 1";
    const char* matedInOne = "7k/8/6K1/8/8/8/8/R7 b - - 0 1";
    const struct {
        const char* fen;
        const char* go;
        const char* score;  // of the last iteration; empty: not a mate of the side to move
        int depth;
    } cases[] = {
        {mateInTwo, "go mate 2", "mate 2", 4},   {mateInTwo, "go mate 5", "mate 2", 4},
        {mateInTwo, "go mate 1", "", 3},         {mateInTwo, "go mate 2 depth 2", "", 2},
        {matedInOne, "go mate 1", "mate -1", 3}, {mateInTwo, "go mate 0", "", 1},
        {quietMateInTwo, "go mate 2", "", 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " / " + c.go);
        Session s;  // a fresh table: what the table holds from an earlier search can show a mate sooner
        s.send(std::string("position fen ") + c.fen);
        const std::vector<std::string> lines = s.search(c.go, Ms(30000));
        const Board root = boardFromFen(c.fen);
        EXPECT_EQ(checkSearch(lines, root), c.depth);
        const std::string score = lastScore(lines);
        if (*c.score) {
            EXPECT_EQ(score, c.score);
        } else {
            EXPECT_FALSE(startsWith(score, "mate ") && score[5] != '-') << score;
        }
        if (std::string(c.score) == "mate 2") {
            // The printed line is the mate itself: three moves that end in checkmate.
            std::string second;
            for (const std::string& l : lines)
                if (isSecondInfoLine(l)) second = l;
            const std::vector<std::string> pv = pvOf(second);
            ASSERT_EQ(pv.size(), 3u) << second;
            Board b = root;
            for (const std::string& m : pv) ASSERT_TRUE(playIfLegal(b, m)) << m;
            EXPECT_TRUE(legalMoves(b).empty());
            EXPECT_TRUE(b.isAttacked(b.sideToMove, KING));
        }
    }
}

// "go searchmoves" searches only the named root moves; tokens that are no legal move
// are skipped, a list with none left searches every move; the limits after the list
// apply as if they stood right after "go", and without one the depth is 5.
TEST(EngineBlackbox, GoSearchmoves) {
    const struct {
        const char* go;
        std::vector<std::string> allowed;  // empty: every move
        int minDepth, maxDepth;
    } cases[] = {
        {"go searchmoves a2a3", {"a2a3"}, 5, 5},
        {"go searchmoves a2a3 h2h4 depth 3", {"a2a3", "h2h4"}, 3, 3},
        {"go depth 2 searchmoves b1a3", {"b1a3"}, 2, 2},
        {"go searchmoves e2e5 a2a3 zz9 e1e2", {"a2a3"}, 5, 5},
        {"go searchmoves e2e5 e7e5", {}, 5, 5},
        {"go searchmoves", {}, 5, 5},
        {"go searchmoves g1h3 movetime 100", {"g1h3"}, 1, 80},
        {"go searchmoves b1a3 nodes 20000", {"b1a3"}, 2, 80},
        {"go searchmoves f2f3 mate 1", {"f2f3"}, 3, 3},
    };
    Session s;
    const Board start = startPosition();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.go);
        s.send("position startpos");
        const std::vector<std::string> lines = s.search(c.go, Ms(30000));
        const int depth = checkSearch(lines, start);
        EXPECT_GE(depth, c.minDepth);
        EXPECT_LE(depth, c.maxDepth);
        if (c.allowed.empty()) continue;
        const auto allowed = [&](const std::string& m) {
            return std::find(c.allowed.begin(), c.allowed.end(), m) != c.allowed.end();
        };
        EXPECT_TRUE(allowed(lines.back().substr(9))) << lines.back();
        for (const std::string& l : lines)
            if (isSecondInfoLine(l)) {
                EXPECT_TRUE(!pvOf(l).empty() && allowed(pvOf(l).front())) << l;
            }
    }
    // An infinite search over a restricted root waits for "stop" like any other.
    const size_t from = s.mark();
    s.send("go searchmoves d2d4 infinite");
    s.until("info depth 3 ");
    s.send("stop");
    s.until("bestmove");
    EXPECT_EQ(s.searchSince(from).back(), "bestmove d2d4");
}

}  // namespace

namespace {

// A position as the repetition rule compares it: pieces, side to move, castling rights
// and the en-passant captures the side to move has.
std::string rulePosition(const Board& b) {
    std::string s(reinterpret_cast<const char*>(b.squares), 64);
    s += char('0' + b.sideToMove);
    s += char('0' + b.castleRights[WHITE] * 4 + b.castleRights[BLACK]);
    for (const std::string& m : legalMoveTexts(b)) {
        const int from = (m[0] - 'a') + 8 * (m[1] - '1'), to = (m[2] - 'a') + 8 * (m[3] - '1');
        if (pieceTypeOf[b.squares[from]] == PAWN && m[0] != m[2] && b.squares[to] == NO_PIECE) s += m;
    }
    return s;
}

// Why a printed line runs too long, or empty: more moves than its mate score allows, or
// a move after the one that drew by threefold repetition or the fifty-move rule, judged
// over the game `before` the root (its positions, the root's included).
std::string overlong(std::vector<std::string> game, Board b, const std::string& infoLine) {
    const std::vector<std::string> w = words(infoLine.substr(infoLine.find(" score ")));
    const std::vector<std::string> pv = pvOf(infoLine);
    if (w[1] == "mate") {
        const int k = std::atoi(w[2].c_str());
        if (int(pv.size()) > (k > 0 ? 2 * k - 1 : -2 * k)) return "longer than its mate";
    }
    for (size_t i = 0; i < pv.size(); ++i) {
        if (!playIfLegal(b, pv[i])) return "an illegal move " + pv[i];
        game.push_back(rulePosition(b));
        const bool drawn = b.halfMoveClock >= 100 || std::count(game.begin(), game.end(), game.back()) >= 3;
        if (drawn && i + 1 < pv.size()) return "goes on after the draw at " + pv[i];
    }
    return "";
}

// The end of a game the engine played against itself at depth 5 in one session: the
// table that the searches before leave behind makes the last one show "mate -2" with a
// line of six moves.
const char* const LATE_ENDGAME =
    "d2d4 d7d5 c2c4 b8c6 b1c3 e7e6 c4d5 e6d5 g1f3 g8f6 f3e5 c8d7 e5d7 d8d7 c1g5 f8e7 e2e3 "
    "h7h6 g5f6 e7f6 f1e2 c6e7 d1b3 e8c8 e1g1 c8b8 c3a4 d7d6 a4c5 b7b6 e2a6 d8e8 c5b7 d6e6 "
    "b7c5 e6d6 a1c1 c7c6 c5d3 b8c7 f2f4 c7d8 d3e5 h8f8 g1f2 f6e5 f4e5 d6g6 b3a3 g6f5 f2e1 "
    "f5d7 a6d3 f7f5 e5f6 f8f6 f1f6 g7f6 e1d2 f6f5 g2g3 a7a5 a3b3 d7c7 d3e2 e8g8 e2d3 d8d7 "
    "c1f1 g8g5 f1c1 g5h5 c1h1 h5g5 h1c1 g5h5 c1h1 h5g5 h1f1 c6c5 d4c5 b6c5 b3b5 d7d8 b2b3 "
    "g5h5 f1h1 h5h3 d3e2 e7c8 e2f3 f5f4 e3f4 d5d4 b5e2 c7f7 e2e5 f7g6 e5c5 g6e6 c5f8 d8d7 "
    "f8g7 d7d8 g7h8 d8d7 h8g7 d7d8 g7h8 d8c7 h8d4 c7b8 f3g2 h3h5 g2f3 h5b5 h1e1 e6d6 d4d6 "
    "c8d6 e1e6 d6f5 d2d3 b5c5 g3g4 f5h4 f3e4 h6h5 e6h6 b8c8 f4f5 c5c1 h6h5 c1d1 d3e3 d1e1 "
    "e3d4 e1d1 d4c5 d1c1 c5b6 c1a1 a2a4 a1a3 b6a5 a3b3 h5h4 c8d7 h4h8 d7d6 h2h4 d6e5 h8e8 "
    "e5d4 f5f6 b3c3 f6f7 c3c5 a5b6 c5c3 f7f8q c3b3 b6c6 b3c3 c6d6 d4c4 e8b8 c3h3 e4d5 c4d3 "
    "b8b3 d3d2 f8f2 ";

// Every printed line of a played game stops at the length of its mate and at a draw by
// the rules, judged over the whole game: the searches run in one session, so that each
// starts from the table the one before left.
TEST(EngineBlackbox, PrintedLinesEndWithTheGame) {
    const std::vector<std::string> moves = words(LATE_ENDGAME);
    const struct {
        const char* what;
        std::string fen;  // empty: the start position
        std::vector<std::string> game;
        size_t searches;  // the last ones of the game, one after another
    } cases[] = {
        {"a late endgame", "", moves, 4},
        // The position after g1f3 g8f6 has stood twice: g8f6 brings it a third time.
        {"knights back home twice", "", words("g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8 g1f3"), 3},
        // The FEN's position stands a third time after d8e8, which the search's own key
        // history does not count.
        {"a queen and a knight against a king", "4k3/8/8/8/8/8/8/QN2K3 w - - 88 80",
         words("b1c3 e8d8 c3b1 d8e8 b1c3 e8d8 c3b1 d8e8"), 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        for (size_t n = c.game.size() - c.searches + 1; n <= c.game.size(); ++n) {
            std::string command = c.fen.empty() ? "position startpos" : "position fen " + c.fen;
            Board b = c.fen.empty() ? startPosition() : boardFromFen(c.fen);
            std::vector<std::string> positions{rulePosition(b)};
            if (n > 0) command += " moves";
            for (size_t i = 0; i < n; ++i) {
                command += " " + c.game[i];
                ASSERT_TRUE(playIfLegal(b, c.game[i])) << c.game[i];
                positions.push_back(rulePosition(b));
            }
            s.send(command);
            const std::vector<std::string> lines = s.search("go depth 5", Ms(30000));
            checkSearch(lines, b);
            for (const std::string& l : lines)
                if (isSecondInfoLine(l)) {
                    EXPECT_EQ(overlong(positions, b, l), "") << "after " << n << " moves: " << l;
                }
        }
    }
}

}  // namespace
