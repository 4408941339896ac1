// The one reader of "go": its words as tokens, each limit into its field.
#include "uci/goline.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "uci/stringutil.h"

namespace {

const char* const GO_WORDS[] = {"wtime", "btime", "winc",     "binc",     "movestogo", "depth",
                                "nodes", "mate",  "movetime", "infinite", "ponder",    "searchmoves"};

bool isGoWord(const std::string& token) {
    for (const char* w : GO_WORDS)
        if (token == w) return true;
    return false;
}

// A token that starts with a digit, or with a sign and a digit.
bool isNumber(const std::string& token) {
    const size_t digit = !token.empty() && (token[0] == '-' || token[0] == '+') ? 1 : 0;
    return digit < token.size() && std::isdigit(static_cast<unsigned char>(token[digit]));
}

std::vector<std::string> tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

SearchLimits readGoLine(const std::string& line, const Board& root, const SearchLimits& stored) {
    SearchLimits l = stored;
    l.named = {};
    l.nodes = 0;
    l.mate = 0;
    l.searchMoves = MoveIterator();
    l.infinite = l.ponder = false;
    l.goTime = 0;

    // The clock words count only when the side to move's clock is among them.
    struct {
        bool seen[4] = {false, false, false, false};
        int value[4] = {0, 0, 0, 0};  // wtime, btime, winc, binc
    } clock;

    const std::vector<std::string> words = tokens(line);
    Board board = root;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w == "infinite") {
            l.infinite = true;
        } else if (w == "ponder") {
            l.ponder = true;
        } else if (w == "searchmoves") {
            // A set of moves: those that are no legal move of the root are skipped.
            l.named.searchMoves = true;
            l.searchMoves = MoveIterator();
            for (; i + 1 < words.size() && !isGoWord(words[i + 1]); ++i) {
                Move m, legal;
                if (board.parseMove(words[i + 1], m) && board.findLegalMove(m, legal)) l.searchMoves.add(legal);
            }
        } else if (isGoWord(w)) {
            // Read as 64 bits (the node count) and as an int saturated at its range.
            std::string number = "0";
            if (i + 1 < words.size() && isNumber(words[i + 1])) number = words[++i];
            const int64_t value = std::strtoll(number.c_str(), nullptr, 10);
            const int n = StringUtil::toInt(number);
            if (w == "wtime" || w == "btime" || w == "winc" || w == "binc") {
                const int k = w == "wtime" ? 0 : w == "btime" ? 1 : w == "winc" ? 2 : 3;
                clock.seen[k] = true;
                clock.value[k] = n;
            } else if (w == "movestogo") {
                l.named.movesToGo = true;
                l.movesToGo = n;
            } else if (w == "depth") {
                l.named.depth = true;
                l.depth = n;
            } else if (w == "movetime") {
                l.named.moveTime = true;
                l.moveTime = n;
            } else if (w == "nodes") {
                l.nodes = value > 0 ? value : 0;
            } else if (w == "mate") {
                l.mate = n > 0 ? n : 0;
            }
        }
    }
    if (clock.seen[root.sideToMove == WHITE ? 0 : 1]) {
        l.named.clock = true;
        l.whiteTime = clock.value[0];
        l.blackTime = clock.value[1];
        l.whiteIncrement = clock.value[2];
        l.blackIncrement = clock.value[3];
    }
    return l;
}
