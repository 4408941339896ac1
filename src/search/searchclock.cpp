// The stop policy of one search: its deadlines, node limit, "stop" and "ponderhit".
#include "search/searchclock.h"

#include <algorithm>
#include <chrono>
#include <thread>

int64_t SearchClock::nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t SearchClock::nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void SearchClock::setLimits(const SearchLimits& l, int64_t budgetMs, int64_t firstIterationLimitMs) {
    goLimits = l;
    // Until its ponderhit a pondering search runs as the infinite search of its line.
    pondering = l.ponder;
    SearchLimits whilePondering = l;
    whilePondering.infinite = true;
    depthLimit = pondering ? whilePondering.depthLimit() : l.depthLimit();
    fixedDepth = !l.timed();
    infinite = l.infinite || pondering;
    timeToThink = budgetMs;
    firstIterationMs = firstIterationLimitMs;
}

void SearchClock::limitPlay(int64_t nodes, int64_t pace) {
    goLimits.nodes = goLimits.nodes > 0 ? std::min(goLimits.nodes, nodes) : nodes;
    paceMs = pace;
}

void SearchClock::start(int64_t now) {
    startTime = now;
    // Both count from the "go", so the time to start the search thread is spent from them.
    const int64_t origin = goLimits.goTime > 0 ? goLimits.goTime : startTime;
    deadline = origin + timeToThink;
    firstIterationEnd = origin + firstIterationMs;
    pollCountdown = graceCountdown = POLL_INTERVAL;
    // A pondering search polls for its ponderhit.
    nothingToPoll = (fixedDepth || infinite) && goLimits.nodes <= 0 && !pondering;
    stopped = false;
}

// A mate in N shows at depth 2N at the latest.
int SearchClock::lastDepth() const {
    return goLimits.mate > 0 ? std::min(depthLimit, 2 * std::min(goLimits.mate, 40) + 1) : depthLimit;
}

bool SearchClock::firstIterationRuns() {
    if (--graceCountdown > 0) return true;
    graceCountdown = POLL_INTERVAL;
    if (nowMs() < firstIterationEnd) return true;
    ignoreStops = false;
    return false;
}

// The node count is tested with the clock.
bool SearchClock::limitReached(int64_t nodes) {
    pollCountdown = POLL_INTERVAL;
    // A ponderhit whose line asks for less depth than the iteration under way has
    // already been searched: it ends that iteration at once.
    if (pondering && ponderHitArrived() && iterationDepth > lastDepth()) return stopped = true;
    const bool timed = !fixedDepth && !infinite;
    return stopped = (goLimits.nodes > 0 && nodes >= goLimits.nodes) || (timed && nowMs() >= deadline);
}

bool SearchClock::ponderHitArrived() {
    const int64_t at = pondering && ponderHit ? ponderHit->load() : 0;
    if (at == 0) return false;
    pondering = false;
    goLimits.ponder = false;
    infinite = goLimits.infinite;
    depthLimit = goLimits.depthLimit();
    deadline = at + timeToThink;
    firstIterationEnd = at + firstIterationMs;
    nothingToPoll = (fixedDepth || infinite) && goLimits.nodes <= 0;
    return true;
}

void SearchClock::waitToAnswer() {
    // An infinite or pondering search answers only once it has been told to stop, a
    // pondering one also at its ponderhit unless its line is infinite.
    if (infinite)
        while (searching->load()) {
            if (ponderHitArrived() && !infinite) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    // The pace counts from where the deadline counts: the "go", or the ponderhit.
    const int64_t paceEnd = deadline - timeToThink + paceMs;
    while (paceMs > 0 && searching->load() && nowMs() < paceEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    searching->store(false);
}
