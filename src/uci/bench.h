// Command-line modes outside UCI: the legal move-tree count and the search signature.
#pragma once

#include <string>

// Prints one line per legal root move with its leaf count, then the total. Without a
// FEN it starts from the start position.
int runPerft(const std::string& depth, const std::string& fen);

// Searches a fixed list of positions to a fixed depth, each with a fresh table, and
// ends with "N nodes M nps".
int runBench(const std::string& depth);
