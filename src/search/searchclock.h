// When a search stops: its depth limit, its deadlines, its node limit, "stop" and
// "ponderhit". The search asks the clock one question at each poll (stopRequested())
// and one at the end of each iteration (iterationCut()); nothing else in the search
// reads the limits' time, the flag or the ponderhit.
#pragma once

#include <atomic>
#include <cstdint>

#include "search/limits.h"

constexpr int FIRST_ITERATION_GRACE_MS = 1000;

class SearchClock {
public:
    // The clock of a search to depth 80 with no other limit, until setLimits().
    SearchClock() = default;
    SearchClock(const SearchClock&) = delete;
    SearchClock& operator=(const SearchClock&) = delete;

    // Environment: the searching flag that "stop" clears, and, while a "go ponder"
    // search runs, when the opponent played the expected move ("ponderhit"), in
    // nowMs() milliseconds, 0 until then (null: no ponderhit comes). The command thread
    // writes it once; the search then turns into the search of its line without
    // "ponder", every deadline counted from that moment.
    std::atomic<bool>* searching = &ownFlag;
    std::atomic<int64_t>* ponderHit = nullptr;

    // The search's time fields, by their names in the search object.
    int depthLimit = 80;      // the depth of the last iteration
    int64_t timeToThink = 0;  // milliseconds; read only by time-limited searches
    int64_t startTime = 0;    // currentTimeMs() when the search began
    bool fixedDepth = true;   // no deadline applies
    bool infinite = false;    // the search waits for "stop" before it answers
    int64_t deadline = 0;     // milliseconds of currentTimeMs()

    // Takes the limits of a "go" line: the depth and deadline they give, the budget of a
    // timed search, and how long the first iteration may run at most.
    void setLimits(const SearchLimits& l, int64_t budgetMs, int64_t firstIterationLimitMs);
    // A weaker player's limits, after setLimits(): at most `nodes` nodes (or the line's
    // own limit when smaller), and an answer no sooner than `paceMs` after the "go" (or
    // the ponderhit), unless "stop" comes first.
    void limitPlay(int64_t nodes, int64_t paceMs);
    // The limits of the "go" line (its ponder word cleared at the ponderhit): the root
    // moves and the mate limit are read from here.
    const SearchLimits& limits() const { return goLimits; }

    // The search's time base: a steady clock in milliseconds and in microseconds.
    static int64_t nowMs();
    static int64_t nowUs();

    // Starts the clock at `now`: every deadline counts from the "go" when it was
    // read, else from now.
    void start(int64_t now);
    // The deepest iteration: the depth limit, or twice a mate limit plus one when less.
    int lastDepth() const;
    // Around each search of the root at depth d: the first iteration ignores "stop"
    // and the deadline until its grace period has passed.
    void enterRoot(int d) {
        iterationDepth = d;
        ignoreStops = d == 1;
    }
    void leaveRoot() { ignoreStops = false; }

    // Whether the search must stop, `nodes` counted so far: once it says so it keeps
    // saying so. The flag on every call, the clock and node limit only every few hundred
    // calls. Inline: the searches ask at every node.
    [[gnu::always_inline]] bool stopRequested(const int64_t& nodes) {
        if (stopped) return true;
#ifdef TESSARYN_SEARCH_NODE_LIMIT
        // Fuzzing builds only: a node budget that ends every search, its first
        // iteration included, so that no input can keep the fuzzer busy for minutes.
        if (nodes > TESSARYN_SEARCH_NODE_LIMIT) return stopped = true;
#endif
        if (ignoreStops && firstIterationRuns()) return false;
        return shouldStop(searching->load(std::memory_order_relaxed), nodes);
    }
    // The stop test given the searching flag, without the first iteration's grace: at
    // once when the flag is clear, and when a node or time limit has passed.
    [[gnu::always_inline]] bool shouldStop(bool searchingFlag, const int64_t& nodes) {
        if (!searchingFlag) return stopped = true;
        if (nothingToPoll) return false;
        if (--pollCountdown > 0) return false;
        return limitReached(nodes);
    }
    // Whether the iteration (or the line of it) just searched was cut by a stop: only
    // far past its grace period for the first one, by the stop test for the others.
    bool iterationCut(const int64_t& nodes) { return iterationDepth == 1 ? stopped : stopRequested(nodes); }
    // Whether a stop cut the search.
    bool stoppedEarly() const { return stopped; }
    // Whether the search still ponders: a "go ponder" whose ponderhit it has not seen.
    bool ponders() const { return pondering; }
    // Waits for the stop of an infinite or pondering search (or, for a pondering one,
    // the ponderhit that ends its wait) and for the pace of a weaker player, then
    // clears the searching flag.
    void waitToAnswer();

private:
    static constexpr int POLL_INTERVAL = 256;

    // Whether the node limit or the deadline has passed (the latter only for a timed
    // search); restarts the poll countdown.
    bool limitReached(int64_t nodes);
    // Whether the first iteration still ignores "stop" (also sent by quit, ucinewgame
    // and a new table) and the deadline: it does until `firstIterationMs` after the "go"
    // (FIRST_ITERATION_GRACE_MS, or less on a short clock), which only a contrived
    // position (dozens of queens) ever reaches.
    bool firstIterationRuns();
    // Whether the opponent played the expected move: the pondering search then becomes
    // the search of its line (its deadline, its depth, whether it waits for "stop").
    bool ponderHitArrived();

    std::atomic<bool> ownFlag{true};
    SearchLimits goLimits;
    // The longest the first iteration may run before a stop or the deadline cuts it.
    int64_t firstIterationMs = FIRST_ITERATION_GRACE_MS;
    // How long an answer takes at least, in milliseconds (0: none).
    int64_t paceMs = 0;
    bool stopped = false;
    // A "go ponder" search before its ponderhit: it runs as an infinite one.
    bool pondering = false;
    // The depth of the iteration under way.
    int iterationDepth = 0;
    // Set by start() when neither a deadline nor a node limit applies: the stop test
    // then reads only the flag.
    bool nothingToPoll = false;
    bool ignoreStops = false;       // inside the first iteration
    int64_t firstIterationEnd = 0;  // milliseconds of currentTimeMs()
    int graceCountdown = 0;
    int pollCountdown = 0;
};
