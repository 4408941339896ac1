// "bench [depth]" and "perft <depth> [fen]" as commands write what the command-line
// modes of the same words write (the times and speeds aside), and the engine goes on
// answering after them, also after one that interrupts a search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session.h"

using namespace engine_checks;

namespace {

// The lines that carry no time or speed.
std::vector<std::string> untimed(const std::vector<std::string>& lines) {
    std::vector<std::string> kept;
    for (const std::string& l : lines)
        if (l.find(" time ") == std::string::npos && l.find(" nps") == std::string::npos) kept.push_back(l);
    return kept;
}

std::vector<std::string> commandLineMode(const std::vector<std::string>& args) {
    EngineProcess mode(enginePath(), args);
    std::vector<std::string> lines;
    while (const auto l = mode.readLine(SANITIZED ? Ms(600000) : Ms(60000))) lines.push_back(*l);
    EXPECT_EQ(mode.waitExit(PROMPT), 0);
    return lines;
}

TEST(BenchCommand, WritesWhatTheCommandLineModeWrites) {
    const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
    struct Case {
        std::string command;
        std::vector<std::string> args;
        std::string last;  // the start of the mode's last line
    };
    const Case cases[] = {
        {"bench 3", {"bench", "3"}, " nodes "},
        {"perft 3", {"perft", "3"}, "Nodes searched: "},
        {"perft 2 " + fen,
         {"perft", "2", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", "w", "KQkq", "-", "0", "1"},
         "Nodes searched: "},
        {"perft 0", {"perft", "0"}, "Nodes searched: "},
    };
    EngineProcess engine(enginePath());
    ASSERT_TRUE(engine.readLine(PROMPT));  // the banner
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::vector<std::string> expected = commandLineMode(c.args);
        ASSERT_FALSE(expected.empty());
        engine.send(c.command);
        std::vector<std::string> got;
        while (const auto l = engine.readLine(SANITIZED ? Ms(600000) : Ms(60000))) {
            got.push_back(*l);
            if (got.size() >= expected.size()) break;
        }
        EXPECT_EQ(untimed(got), untimed(expected));
        EXPECT_NE(got.back().find(c.last), std::string::npos) << got.back();
    }
    // During a search: the search ends first (its "bestmove" comes before the bench's
    // lines), and "isready" is answered after the bench.
    engine.send("go infinite");
    engine.send("bench 1");
    engine.send("isready");
    bool found = false;
    const std::vector<std::string> lines = engine.readUntil("readyok", SANITIZED ? Ms(600000) : Ms(60000), found);
    ASSERT_TRUE(found) << joined(lines);
    size_t bestmove = 0, firstBench = 0;
    while (bestmove < lines.size() && !startsWith(lines[bestmove], "bestmove ")) ++bestmove;
    while (firstBench < lines.size() && !startsWith(lines[firstBench], "position fen ")) ++firstBench;
    EXPECT_LT(bestmove, firstBench) << joined(lines);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(" nodes "), std::string::npos) << joined(lines);
    engine.send("quit");
    EXPECT_EQ(engine.waitExit(PROMPT), 0);
}

}  // namespace
