// The levels of a weaker player and the draw of its move.
#include "search/strength.h"

#include <algorithm>
#include <cmath>

namespace {

// The levels the others are drawn between, from the weakest up: the nodes between two
// of them grow geometrically and the error falls linearly. Set by games against
// Stockfish's own levels and the engine's own (bench/STRENGTH.md has them).
struct Anchor {
    int elo;
    int64_t nodes;
    int spreadCp;
};
constexpr Anchor ANCHORS[] = {
    {800, 450, 250},
    {1000, 1500, 150},
    {1200, 4000, 100},
    {1400, 12000, 60},
    {1600, 70000, 40},
    {1800, 450000, 15},
    {STRENGTH_MAX_ELO, 20000000, 5},
};
constexpr int ANCHOR_COUNT = int(sizeof ANCHORS / sizeof ANCHORS[0]);

// The clock the levels were measured at: the budget of an early move at 10 s + 0.1 s.
constexpr double REFERENCE_BUDGET_MS = 350;
// How much the clock moves the budget: nodes grow with the time to the power 0.7,
// within these bounds. Stockfish's levels, the scale's anchors, play markedly better
// at 60 s + 0.6 s than at 10 s + 0.1 s; a level that keeps its nodes loses about 150
// Elo against them over that change of clock.
constexpr double CLOCK_EXPONENT = 0.7;
// Above budgets of 0.7 s a move (slower clocks than 10 s + 0.1 s) they grow with the
// power 0.45 only: with 0.7 all the way a level scored 69 % against Stockfish's at
// 60 s + 0.6 s, with 0.2 above the knee 27 %.
constexpr double CLOCK_KNEE_MS = 700;
constexpr double CLOCK_EXPONENT_SLOW = 0.45;
constexpr double CLOCK_FACTOR_MIN = 0.5;
constexpr double CLOCK_FACTOR_MAX = 8.0;

// A tenth of the budget, at most two seconds.
constexpr int64_t PACE_DIVISOR = 10;
constexpr int64_t PACE_MAX_MS = 2000;

// Scores beyond this are mates.
constexpr int MATE_BOUND = 19000;

}  // namespace

StrengthLevel strengthLevel(int elo) {
    elo = std::clamp(elo, STRENGTH_MIN_ELO, STRENGTH_MAX_ELO);
    int i = 0;
    while (i + 2 < ANCHOR_COUNT && elo > ANCHORS[i + 1].elo) ++i;
    const Anchor& lo = ANCHORS[i];
    const Anchor& hi = ANCHORS[i + 1];
    const double f = double(elo - lo.elo) / double(hi.elo - lo.elo);
    StrengthLevel level;
    level.elo = elo;
    level.nodes = int64_t(std::exp(std::log(double(lo.nodes)) * (1 - f) + std::log(double(hi.nodes)) * f));
    level.spreadCp = int(std::lround(lo.spreadCp * (1 - f) + hi.spreadCp * f));
    level.lines = STRENGTH_LINES;
    return level;
}

int64_t levelNodes(const StrengthLevel& level, int64_t budgetMs) {
    if (budgetMs <= 0) return level.nodes;
    const double ms = double(budgetMs);
    const double factor = ms <= CLOCK_KNEE_MS ? std::pow(ms / REFERENCE_BUDGET_MS, CLOCK_EXPONENT)
                                              : std::pow(CLOCK_KNEE_MS / REFERENCE_BUDGET_MS, CLOCK_EXPONENT) *
                                                    std::pow(ms / CLOCK_KNEE_MS, CLOCK_EXPONENT_SLOW);
    return std::max<int64_t>(1, int64_t(double(level.nodes) * std::clamp(factor, CLOCK_FACTOR_MIN, CLOCK_FACTOR_MAX)));
}

int64_t levelPaceMs(int64_t budgetMs) { return std::clamp<int64_t>(budgetMs / PACE_DIVISOR, 0, PACE_MAX_MS); }

// splitmix64.
uint64_t StrengthRandom::next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int pickLine(const int* scores, int count, const StrengthLevel& level, StrengthRandom& random) {
    if (count <= 1 || level.spreadCp <= 0 || std::abs(scores[0]) > MATE_BOUND) return 0;
    int best = 0;
    int64_t bestValue = INT64_MIN;
    for (int i = 0; i < count; ++i) {
        if (std::abs(scores[i]) > MATE_BOUND) continue;
        const int64_t value = int64_t(scores[i]) + int64_t(random.next() % uint64_t(level.spreadCp));
        if (value > bestValue) {
            bestValue = value;
            best = i;
        }
    }
    return best;
}
