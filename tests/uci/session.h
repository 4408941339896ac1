// A GUI's side of a session with the engine binary: the process with its banner read,
// bounded waits for its answers, and the checks of a search's lines that the black-box
// tests share.
#pragma once

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine_checks.h"
#include "engine_process.h"

namespace engine_checks {

using Clock = EngineProcess::Clock;

// A time check on search answers: the engine measures wall-clock time, so only the
// start of the process and the pipes lie between its clock and ours.
constexpr Ms LATE_MARGIN{SANITIZED ? 400 : 100};
constexpr Ms EARLY_MARGIN{50};

inline long long msSince(Clock::time_point t0) { return std::chrono::duration_cast<Ms>(Clock::now() - t0).count(); }

inline std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

// One engine process with the banner read. Every wait is bounded; a missing answer
// throws, which fails the test with the output read so far.
class Session {
public:
    Session() : engine_(enginePath()) {
        if (!engine_.started()) throw std::runtime_error("cannot start " + enginePath());
        banner_ = line();
    }
    ~Session() { EXPECT_EQ(engine_.errorText(), "") << "standard error of the engine"; }

    EngineProcess& process() { return engine_; }
    const std::string& banner() const { return banner_; }

    void send(const std::string& text) {
        if (!engine_.send(text)) fail("cannot write '" + text + "'");
    }
    std::string line(Ms timeout = PROMPT) {
        const auto l = engine_.readLine(timeout);
        if (!l) fail("no output line");
        return *l;
    }
    // The lines up to and including the first that starts with `prefix`.
    std::vector<std::string> until(const std::string& prefix, Ms timeout = PROMPT) {
        bool found = false;
        std::vector<std::string> lines = engine_.readUntil(prefix, timeout, found);
        if (!found) fail("no line starting with '" + prefix + "'");
        return lines;
    }
    // Sends a "go" line and returns the search's lines up to its "bestmove".
    std::vector<std::string> search(const std::string& go, Ms timeout = PROMPT) {
        send(go);
        return until("bestmove", timeout);
    }
    // "isready" and the lines that come before its "readyok".
    std::vector<std::string> sync(Ms timeout = PROMPT) {
        send("isready");
        std::vector<std::string> lines = until("readyok", timeout);
        lines.pop_back();
        return lines;
    }
    // Marks a point of the output, for searchSince().
    size_t mark() const { return engine_.transcript().size(); }
    // The lines of a search read since `from`: those that start with "info" and the
    // first "bestmove" (the answers of the command thread in between left out).
    std::vector<std::string> searchSince(size_t from) const {
        std::vector<std::string> lines;
        const std::vector<std::string>& all = engine_.transcript();
        for (size_t i = from; i < all.size(); ++i) {
            if (startsWith(all[i], "info")) lines.push_back(all[i]);
            if (startsWith(all[i], "bestmove")) {
                lines.push_back(all[i]);
                break;
            }
        }
        return lines;
    }
    int exitStatus(Ms timeout = PROMPT) {
        const auto status = engine_.waitExit(timeout);
        if (!status) fail("the engine did not exit");
        return *status;
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        throw std::runtime_error(what + " (timeout or end of output); output so far:" + joined(engine_.transcript()) +
                                 "\nstandard error:\n" + engine_.errorText());
    }

    EngineProcess engine_;
    std::string banner_;
};

inline Board startPosition() {
    ensureKeys();
    return Board();
}

// The position of a FEN (empty: the start position) after the moves, read under
// standard or Chess960 rules.
inline Board positionAfter(const std::string& fen, const std::vector<std::string>& moves, bool chess960 = false) {
    Board b = boardFromFen(fen.empty() ? startFen : fen, chess960);
    for (const std::string& m : moves) EXPECT_TRUE(playIfLegal(b, m)) << m;
    return b;
}

// The value after `word` in a line ("info nodes 123 ..." gives 123 for "nodes"), or -1.
inline long long valueAfter(const std::string& line, const std::string& word) {
    const std::vector<std::string> w = words(line);
    for (size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i] == word) return std::atoll(w[i + 1].c_str());
    return -1;
}

// Checks the lines of one search from `position` up to its "bestmove": every line has
// one of the search's shapes; iterations 1, 2, ... each print their three lines; every
// printed principal variation is legal; the best move is legal and is the first move of
// the last iteration's line, or "(none)" when no iteration was adopted or the root has
// no move; the adopted lines printed again before the answer repeat the last
// iteration's (see withoutRepeatedLines()). A search that `mayBeAbandoned` ("quit" or a new game right after "go") may
// also answer some legal move, or "(none)", without any iteration. Returns the depth of
// the last adopted iteration.
inline int checkSearch(const std::vector<std::string>& lines, const Board& position, bool mayBeAbandoned = false) {
    EXPECT_FALSE(lines.empty());
    if (lines.empty()) return 0;
    std::vector<std::string> iterationLines;
    for (const std::string& l : lines) {
        EXPECT_TRUE(isSearchLine(l)) << "malformed line '" << l << "'";
        if (!startsWith(l, "info currmove ")) iterationLines.push_back(l);
    }
    iterationLines = withoutRepeatedLines(iterationLines);
    iterationLines.pop_back();  // the bestmove line
    // A search that a limit or "stop" ended within an iteration adds the count of the
    // whole search, which no completed iteration's count exceeds.
    if (iterationLines.size() % 3 == 1 && startsWith(iterationLines.back(), "info nodes ")) {
        const long long whole = valueAfter(iterationLines.back(), "nodes");
        for (const std::string& l : iterationLines)
            if (startsWith(l, "info nodes ")) {
                EXPECT_LE(valueAfter(l, "nodes"), whole) << l;
            }
        iterationLines.pop_back();
    }
    EXPECT_EQ(iterationLines.size() % 3, 0u) << joined(lines);
    int depth = 0;
    std::vector<std::string> lastPv;
    for (size_t i = 0; i + 2 < iterationLines.size(); i += 3) {
        ++depth;
        const std::string d = std::to_string(depth);
        EXPECT_EQ(iterationLines[i], "info depth " + d);
        EXPECT_TRUE(startsWith(iterationLines[i + 1], "info depth " + d + " score ")) << iterationLines[i + 1];
        EXPECT_TRUE(startsWith(iterationLines[i + 2], "info nodes ")) << iterationLines[i + 2];
        lastPv = pvOf(iterationLines[i + 1]);
        EXPECT_TRUE(isLegalLine(position, lastPv)) << iterationLines[i + 1];
    }
    // "bestmove <move>", with " ponder <move>" the reply that the last line expects, or
    // a legal reply when the line is the best move alone.
    const std::vector<std::string> answer = words(lines.back());
    const std::string best = answer.size() > 1 ? answer[1] : "";
    if (answer.size() > 2) {
        const bool expected = lastPv.size() >= 2 && lastPv[1] == answer[3];
        const bool legalReply = lastPv.size() == 1 && isLegalLine(position, {best, answer[3]});
        EXPECT_TRUE(answer.size() == 4 && !lastPv.empty() && lastPv[0] == best && (expected || legalReply))
            << lines.back() << ", the last line's moves:" << joined(lastPv);
    }
    const bool rootHasMove = !legalMoves(position).empty();
    if (depth == 0 && rootHasMove && mayBeAbandoned) {
        if (best != "(none)") {
            EXPECT_TRUE(isLegalMove(position, best)) << best;
        }
    } else if (depth == 0 || !rootHasMove) {
        EXPECT_EQ(best, "(none)");
    } else {
        EXPECT_TRUE(isLegalMove(position, best)) << best;
        if (!lastPv.empty()) {
            EXPECT_EQ(best, lastPv.front());
        }
    }
    return depth;
}

}  // namespace engine_checks
