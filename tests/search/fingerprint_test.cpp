// Fixed-depth searches against recorded outputs of the same rules: score, principal
// variation, node count, table fill and best move of the last iteration. Any change to
// the tree the search walks shows up here.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "search_support.h"

namespace {

struct Fingerprint {
    std::string fen;
    int depth;
    std::string scoreLine;  // without time and nps
    std::string nodesLine;  // without time and nps
    std::string bestmove;
};

std::vector<Fingerprint> readFingerprints() {
    std::ifstream in(std::string(TESSARYN_SOURCE_DIR) + "/tests/data/fingerprints.tsv");
    std::vector<Fingerprint> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cols;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            cols.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (cols.size() != 5) {
            ADD_FAILURE() << "malformed row: " << line;
            continue;
        }
        rows.push_back({cols[0], std::stoi(cols[1]), cols[2], cols[3], cols[4]});
    }
    return rows;
}

// Each row is searched as a fresh engine process would: new search object, new 64 MB
// table. Every printed line of the run must also hold a legal principal variation.
TEST(Fingerprints, FixedDepthSearchesMatch) {
    const std::vector<Fingerprint> rows = readFingerprints();
    ASSERT_GE(rows.size(), 40u);
    for (const Fingerprint& row : rows) {
        SCOPED_TRACE(row.fen + " depth " + std::to_string(row.depth));
        SearchHarness h(row.fen);
        h.search->setLimits(SearchLimits::toDepth(row.depth));
        const std::vector<std::string>& lines = h.run();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(withoutClock(lines[lines.size() - 3]), row.scoreLine);
        EXPECT_EQ(withoutClock(lines[lines.size() - 2]), row.nodesLine);
        EXPECT_EQ(lines.back(), row.bestmove);
        EXPECT_TRUE(pvsAreLegal(h.board, lines));
    }
}

}  // namespace
