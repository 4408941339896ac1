// Command-line modes outside UCI: the legal move-tree count and the search signature.
#pragma once

#include <span>
#include <string>

// The positions `bench` searches: openings, middlegames and endgames, with castling,
// en passant, promotions, checks, mates and stalemates among them.
std::span<const char* const> benchPositions();

// Prints one line per legal root move with its leaf count, then the total. Without a
// FEN it starts from the start position.
int runPerft(const std::string& depth, const std::string& fen);

// Searches a fixed list of positions to a fixed depth, each with a fresh table, and
// ends with "N nodes M nps".
int runBench(const std::string& depth);
