// Syzygy endgame tables, probed through Debian's fathom library: which folders hold
// them, and the win/draw/loss and distance-to-zero values of a position.
//
// The library keeps one global set of tables. It is set only while no search runs
// (setPath()), and probed only by the one search thread. A build without the library
// (TESSARYN_SYZYGY undefined) finds no tables and declares no Syzygy option.
#pragma once

#include <string>
#include <vector>

#include "board/board.h"

namespace tablebase {

// A table win at ply p scores WIN_SCORE - p: above every evaluation, below every mate.
constexpr int WIN_SCORE = 19000;
// The five values of the tables, from the side to move's point of view; a cursed win is
// a win that the fifty-move rule turns into a draw, a blessed loss the same loss.
enum Wdl : int { LOSS = 0, BLESSED_LOSS = 1, DRAW = 2, CURSED_WIN = 3, WIN = 4, UNKNOWN = -1 };

// Whether this build has the library.
bool available();

struct Found {
    int files = 0;   // distinct .rtbw and .rtbz files in the folders
    int pieces = 0;  // pieces of the largest table the library loaded
};
// Reads the tables of the folders in `path` (separated by ':', by ';' on Windows),
// replacing those read before; "" or "<empty>" means none. Never during a search.
Found setPath(const std::string& path);
// The pieces of the largest table found, 0 when there is none.
int largest();

// The value of the position for the side to move, or UNKNOWN when the tables cannot
// tell: a castling right, more pieces than the tables hold, a table missing. The
// half-move clock is not read.
Wdl probeWdl(const Board& b);
// The value as the searches score it at `ply`: a win WIN_SCORE - ply, a loss its
// negative, a draw 0; a cursed win +1 and a blessed loss -1 when the fifty-move rule
// counts, else a win and a loss.
int score(Wdl wdl, int ply, bool fiftyMoveRule);
// A cursed win is a win, a blessed loss a loss, when the fifty-move rule does not count.
Wdl counted(Wdl wdl, bool fiftyMoveRule);

// A legal root move with the value of the root after it (from the mover's side) and
// its distance to the next capture or pawn move, in plies (1 for a mate).
struct RootMove {
    Move move;
    Wdl wdl;
    int dtz;
};
// Every legal move of the root with its value, from the distance-to-zero tables, with
// `halfMoveClock` for the fifty-move rule; false (and nothing in `out`) when the tables
// cannot tell.
bool probeRoot(const Board& b, int halfMoveClock, std::vector<RootMove>& out);
// The same from the win/draw/loss tables alone, each move's distance 0.
bool probeRootWdl(const Board& b, std::vector<RootMove>& out);
// Keeps the moves of `moves` that keep the best value there, the best by distance
// first: a win by the fewest plies to the next capture or pawn move, a loss by the most;
// draws in their order. Cursed wins and blessed losses count as `counted()` says.
void keepBest(std::vector<RootMove>& moves, bool fiftyMoveRule);

}  // namespace tablebase
