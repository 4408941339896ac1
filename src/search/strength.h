// A weaker player: how a level on the Elo scale (UCI_Elo) plays. The search of such a
// level is cut to a node budget and finds several best root lines; the move played is
// drawn among them, with an error that grows as the level falls.
#pragma once

#include <cstdint>

constexpr int STRENGTH_MIN_ELO = 800;
// The engine's own strength at full power on the scale; the highest level it offers.
constexpr int STRENGTH_MAX_ELO = 1850;
constexpr int STRENGTH_DEFAULT_ELO = 1500;
// The most root lines a level draws its move among.
constexpr int STRENGTH_LINES = 4;

struct StrengthLevel {
    int elo = STRENGTH_MAX_ELO;
    // Nodes one move may search at the reference clock (see levelNodes()).
    int64_t nodes = 0;
    // How many best root lines the move is drawn among (at most STRENGTH_LINES).
    int lines = 1;
    // The largest error in centipawns: a line scored this much below the best is never
    // played, and one scored less below it is played the more often the larger this is.
    int spreadCp = 0;
};

// The level of `elo`, kept within STRENGTH_MIN_ELO..STRENGTH_MAX_ELO.
StrengthLevel strengthLevel(int elo);

// The node budget of one move: the level's nodes, more on a slow clock and fewer on a
// fast one (a player thinks better with more time). `budgetMs` is the move budget that
// the game's clock gives (the agent passes the largest of the game so far, so that the
// level follows the time control rather than each move's share of the clock), 0 for an
// untimed search, which gets the level's nodes as they are.
int64_t levelNodes(const StrengthLevel& level, int64_t budgetMs);

// How long a move takes at least on the clock, in milliseconds: a person plays against
// a level, and an answer within a millisecond at every move is no opponent.
int64_t levelPaceMs(int64_t budgetMs);

// The generator of the draws: a 64-bit state that each draw advances.
struct StrengthRandom {
    uint64_t state;
    uint64_t next();
};

// Which of `count` root lines to play, given their scores (best first, from the side to
// move's point of view): the index of the line whose score plus a random error in
// [0, spreadCp) is highest; mate scores are never traded for an error.
int pickLine(const int* scores, int count, const StrengthLevel& level, StrengthRandom& random);
