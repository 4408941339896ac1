// Helpers of the evaluation tests: key tables, boards from FEN, square names.
#pragma once

#include <string>
#include <vector>

#include "../board/test_support.h"

namespace evaltest {

inline void drawKeys() { ensureKeys(); }
inline Board fromFen(const std::string& fen) { return boardFromFen(fen); }
constexpr Square at(const char* name) { return sq(name); }

}  // namespace evaltest
