// Checks on the engine's output shared by the black-box tests and the stress run: the
// shapes of the lines a search writes, and legality of moves against an in-process
// board.
#pragma once

#include <chrono>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../board/test_support.h"
#include "../support/sanitized.h"
#include "board/board.h"
#include "search/movelist.h"

namespace engine_checks {

using Ms = std::chrono::milliseconds;

constexpr bool SANITIZED = SANITIZED_BUILD;

// Waits for things the engine should do at once (an answer, the end of a stopped
// search, the exit after "quit"): generous, and more so under a sanitizer.
constexpr Ms PROMPT{SANITIZED ? 10000 : 3000};

// The engine binary under test: the one of the same build as the tests, or the one
// that TESSARYN_ENGINE names.
inline std::string enginePath() {
    const char* other = std::getenv("TESSARYN_ENGINE");
    return other && *other ? other : TESSARYN_ENGINE_PATH;
}

inline bool startsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

inline std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Whether every move of `line` is legal in the position the moves before it lead to.
inline bool isLegalLine(const Board& position, const std::vector<std::string>& line) {
    Board b = position;
    for (const std::string& m : line)
        if (!playIfLegal(b, m)) return false;
    return true;
}

// The moves after "pv" in a second info line.
inline std::vector<std::string> pvOf(const std::string& infoLine) {
    const size_t at = infoLine.find(" pv");
    if (at == std::string::npos) return {};
    return words(infoLine.substr(at + 3));
}

// Whether `line` has the shape of one of the lines a search writes (each written whole:
// a line made of two fragments matches none of them).
// The line with the values of "time" and "nps", which vary from run to run, as "-".
inline std::string withoutClockFields(const std::string& line) {
    std::vector<std::string> w = words(line);
    for (size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i] == "time" || w[i] == "nps") w[i + 1] = "-";
    std::string steady;
    for (const std::string& x : w) steady += x + " ";
    return steady;
}

inline bool isSearchLine(const std::string& line) {
    static const std::regex shapes(
        "info depth \\d+"
        "|info depth \\d+( multipv \\d+)? score (cp|mate) -?\\d+( wdl \\d+ \\d+ \\d+)? time \\d+ nodes \\d+"
        "( tbhits \\d+)? nps \\d+ pv( [a-h][1-8][a-h][1-8][qrbn]?)*"
        // A root the tables answer.
        "|info depth 1( multipv \\d+)? score (cp|mate) -?\\d+( wdl \\d+ \\d+ \\d+)? nodes 0 tbhits 1 pv"
        "( [a-h][1-8][a-h][1-8][qrbn]?){1,2}"
        "|info nodes \\d+( tbhits \\d+)? time \\d+ nps \\d+ hashfull \\d+"
        "|info currmove [a-h][1-8][a-h][1-8][qrbn]? currmovenumber \\d+"
        "|bestmove ([a-h][1-8][a-h][1-8][qrbn]?( ponder [a-h][1-8][a-h][1-8][qrbn]?)?|\\(none\\))");
    return std::regex_match(line, shapes);
}

inline bool isSecondInfoLine(const std::string& line) {
    return startsWith(line, "info depth ") && line.find(" score ") != std::string::npos;
}

// A score line without the figures that change when it is printed again: the text
// before " time" and the text from " pv" on.
inline std::string withoutFigures(const std::string& line) {
    const size_t time = line.find(" time "), pv = line.find(" pv");
    if (time == std::string::npos || pv == std::string::npos) return line;
    return line.substr(0, time) + line.substr(pv);
}

// The lines of a search (without its currmove lines) with the adopted iteration's score
// lines taken out where the search prints them again (after a stop within an iteration,
// before the whole search's count, and after a ponderhit, before "bestmove"); checks
// that they repeat that iteration's lines in the same order.
inline std::vector<std::string> withoutRepeatedLines(std::vector<std::string> shown) {
    for (size_t i = 1; i < shown.size(); ++i) {
        if (!isSecondInfoLine(shown[i]) || !startsWith(shown[i - 1], "info nodes ")) continue;
        // The score lines of the iteration that ended at i - 1.
        size_t first = i - 1;
        while (first > 0 && isSecondInfoLine(shown[first - 1])) --first;
        std::vector<std::string> adopted(shown.begin() + long(first), shown.begin() + long(i) - 1);
        size_t end = i;
        while (end < shown.size() && isSecondInfoLine(shown[end])) ++end;
        EXPECT_EQ(end - i, adopted.size()) << "the repeated lines from '" << shown[i] << "'";
        for (size_t k = 0; k < adopted.size() && i + k < end; ++k) {
            EXPECT_EQ(withoutFigures(shown[i + k]), withoutFigures(adopted[k]));
        }
        shown.erase(shown.begin() + long(i), shown.begin() + long(end));
        break;
    }
    return shown;
}

// The depth of an "info depth N" line, or -1.
inline int depthOf(const std::string& line) {
    if (!startsWith(line, "info depth ")) return -1;
    return std::atoi(line.c_str() + 11);
}

}  // namespace engine_checks
