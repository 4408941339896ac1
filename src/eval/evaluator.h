#pragma once
#include "board/board.h"
constexpr int OPENING = 0, MIDDLEGAME = 1, ENDGAME = 2;
constexpr int PHASE_MOVES = 40;
class Evaluator {
public:
    int gamePhase = OPENING;
    int getGamePhase() const { return gamePhase; }
    void setGamePhase(int p) { gamePhase = p; }
    static int computeGamePhase(const Board&);
    int pieceValue(const Board&, Piece) const;
    int evaluate(const Board&);
    int evalMobility(const Board&, Color) const;
    int blendv(int o, int e, int n) const;
};
