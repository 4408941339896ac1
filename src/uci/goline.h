// Reading a "go" line into the limits of its search.
#pragma once

#include <string>

#include "board/board.h"
#include "search/limits.h"

// The limits of `line` ("go" and its words, in any order) for a search of `root`,
// starting from the `stored` limits of earlier lines: the words on the line replace
// their fields, the others keep their values but are no longer named. A word that
// takes a number reads 0 when the next token is none; a repeated word counts last.
SearchLimits readGoLine(const std::string& line, const Board& root, const SearchLimits& stored);
