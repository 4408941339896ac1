// Helpers of the search tests: a search of one position with its own table and its
// output captured, the lines without their clock fields, and a legal replay of moves.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../board/test_support.h"
#include "search/search.h"

// The lines a search writes go here while SearchHarness::run() is under way.
inline std::vector<std::string>* capturedLines = nullptr;
inline void captureLine(const std::string& line) {
    if (capturedLines) capturedLines->push_back(line);
}

// One position, one table, one search object with the state a search starts from
// (history and killers cleared), as the search thread of a fresh engine builds it.
struct SearchHarness {
    explicit SearchHarness(const Board& position, uint64_t hashMb = 64)
        : board(position),
          table(std::make_unique<TranspositionTable>("DefaultHashTable", hashMb)),
          search(std::make_unique<SimplePVSearch>(&board)) {
        search->table = table.get();
        search->output = captureLine;
        std::fill(&search->history[0][0], &search->history[0][0] + 13 * 64, 0);
        for (SearchPly& entry : search->stack) entry.killers[0] = entry.killers[1] = Move(0, 0, 0, 0, 0);
    }
    explicit SearchHarness(const std::string& fen, uint64_t hashMb = 64) : SearchHarness(boardFromFen(fen), hashMb) {}

    // One node of the main search at this ply and of this kind, writing `line`, as its
    // parent would call it.
    int searchNode(int alpha, int beta, int depth, int ply, PvLine& line, NodeKind kind = NodeKind::MAIN) {
        SearchPly* const node = &search->stack[ply];
        node->kind = kind;
        node->pv = &line;
        return search->pvSearch(board, alpha, beta, depth, node);
    }

    const std::vector<std::string>& run() {
        lines.clear();
        capturedLines = &lines;
        search->search();
        capturedLines = nullptr;
        return lines;
    }

    Board board;
    std::unique_ptr<TranspositionTable> table;
    std::unique_ptr<SimplePVSearch> search;
    std::vector<std::string> lines;
};

// The records of a scored list in the order the search reads them (nextBest()).
inline std::vector<Move> readOrder(MoveIterator& list) {
    std::vector<Move> order;
    while (const Move* m = list.nextBest()) order.push_back(*m);
    return order;
}

inline std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

inline bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The line without its "time N" and "nps N" fields, which depend on the clock.
inline std::string withoutClock(const std::string& line) {
    const std::vector<std::string> words = splitWords(line);
    std::string out;
    for (size_t i = 0; i < words.size(); ++i) {
        if ((words[i] == "time" || words[i] == "nps") && i + 1 < words.size()) {
            ++i;
            continue;
        }
        if (!out.empty()) out += ' ';
        out += words[i];
    }
    return out;
}

// The second line of every adopted iteration ("info depth d score ..."), in order.
inline std::vector<std::string> scoreLines(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    // Score lines right after a count line are the adopted ones printed again before
    // the answer: not an iteration's.
    bool repeated = false;
    for (const std::string& l : lines) {
        const bool score = startsWith(l, "info depth ") && l.find(" score ") != std::string::npos;
        if (!score) repeated = startsWith(l, "info nodes ");
        if (score && !repeated) found.push_back(l);
    }
    return found;
}

// The moves after " pv" of a second info line.
inline std::vector<std::string> pvMoves(const std::string& scoreLine) {
    const size_t at = scoreLine.find(" pv");
    return at == std::string::npos ? std::vector<std::string>{} : splitWords(scoreLine.substr(at + 3));
}

// Every printed principal variation can be played move by move from the root.
inline testing::AssertionResult pvsAreLegal(const Board& root, const std::vector<std::string>& lines) {
    for (const std::string& line : scoreLines(lines)) {
        Board b = root;
        for (const std::string& m : pvMoves(line))
            if (!playIfLegal(b, m)) return testing::AssertionFailure() << "illegal " << m << " in: " << line;
    }
    return testing::AssertionSuccess();
}
