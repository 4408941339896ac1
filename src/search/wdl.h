// The side to move's chances of winning, drawing and losing, in per mille, from a score
// and the material on the board: a model of the engine's own games.
#pragma once

#include "board/board.h"

struct WdlChances {
    int win;
    int draw;
    int loss;
};

// The material of the pieces other than the kings: pawn 1, knight and bishop 3, rook 5,
// queen 9 (0 to 78 in a game).
int wdlMaterial(const Board& b);
// W = 1000 / (1 + exp((a(m) - s) / b(m))), L the same for -s and D the rest, for a score s
// in centipawns; a mate score gives certainty.
WdlChances wdlChances(int score, int material);
