// The transposition table: sizing, the slot and replacement rule, the score rule, what
// an entry gives back, the fill estimate, and the fatal allocation failure.
#include "search/tt.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <optional>
#include <string>

#include "../uci/engine_checks.h"
#include "../uci/engine_process.h"

namespace {

constexpr uint64_t KEY = 0x9E3779B97F4A7C15ULL;
const Move NO_MOVE = EMPTY_MOVE;

HashData probeOrFail(const TranspositionTable& t, uint64_t key, int ply) {
    HashData h{};
    EXPECT_TRUE(t.probe(key, ply, h)) << "no entry for key " << key;
    return h;
}

TEST(TranspositionTable, EntryCountIsTheLargestPowerOfTwoThatFits) {
    const struct {
        uint64_t mb;
        uint64_t entries;
    } cases[] = {{0, 1}, {1, 32768}, {3, 65536}, {64, 2097152}, {128, 4194304}};
    for (const auto& c : cases) {
        TranspositionTable t("DefaultHashTable", c.mb);
        EXPECT_EQ(t.entryCount, c.entries) << c.mb << " MB";
        EXPECT_EQ(t.indexMask, c.entries - 1) << c.mb << " MB";
        EXPECT_EQ(t.writeCount, 0u);
        EXPECT_EQ(t.name, "DefaultHashTable");
    }
}

// The largest size the Hash option allows; the whole table is written once by clear().
TEST(TranspositionTable, LargestTableAllocatesAndClears) {
    if (sizeof(void*) == 4) GTEST_SKIP() << "a 4096 MB table does not fit a 32-bit address space";
    TranspositionTable t("DefaultHashTable", 4096);
    EXPECT_EQ(t.entryCount, 134217728u);
    const uint64_t top = KEY | 0x07FFFFFFULL;  // the last slot
    t.store(top, 7, 3, 0, 20000, EXACT, NO_MOVE);
    t.clear();
    HashData h{};
    EXPECT_FALSE(t.probe(top, 0, h));
    t.store(top, 7, 3, 0, 20000, EXACT, NO_MOVE);
    EXPECT_EQ(probeOrFail(t, top, 0).score, 7);
}

TEST(TranspositionTable, NewestStoreAlwaysWins) {
    TranspositionTable t("DefaultHashTable", 1);
    const uint64_t other = KEY ^ (1ULL << 40);  // same low bits, same slot
    t.store(KEY, 300, 12, 0, 20000, EXACT, Move(12, 28, NO_PIECE, QUIET));
    t.store(other, -5, 1, 0, 20000, UPPER_BOUND, NO_MOVE);
    HashData h{};
    EXPECT_FALSE(t.probe(KEY, 0, h)) << "the deeper entry must be gone";
    h = probeOrFail(t, other, 0);
    EXPECT_EQ(h.depth, 1);
    EXPECT_EQ(h.score, -5);

    t.store(other, 40, 9, 0, 20000, EXACT, NO_MOVE);
    t.store(other, 41, 2, 0, 20000, LOWER_BOUND, NO_MOVE);  // same key, shallower
    h = probeOrFail(t, other, 0);
    EXPECT_EQ(h.depth, 2);
    EXPECT_EQ(h.score, 41);
    EXPECT_EQ(h.flag, LOWER_BOUND);
}

// A key is found only under its full 64 bits; the slot comes from its low bits alone.
TEST(TranspositionTable, KeysSharingASlotMiss) {
    const struct {
        uint64_t mb;
        uint64_t stored, probed;
    } cases[] = {
        {1, KEY, KEY ^ (1ULL << 63)},
        {1, KEY, KEY ^ (1ULL << 32)},
        {1, KEY, KEY ^ (1ULL << 15)},  // just above the mask of 32768 entries
        {0, KEY, KEY ^ 1},             // one entry: every key shares it
        {0, 0x1234, 0xFFFF0000FFFF0000ULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mb) + " MB, probed " + std::to_string(c.probed));
        TranspositionTable t("DefaultHashTable", c.mb);
        t.store(c.stored, 11, 4, 0, 20000, EXACT, NO_MOVE);
        HashData h{};
        EXPECT_FALSE(t.probe(c.probed, 0, h));
        t.store(c.probed, 22, 4, 0, 20000, EXACT, NO_MOVE);
        EXPECT_FALSE(t.probe(c.stored, 0, h));
        EXPECT_EQ(probeOrFail(t, c.probed, 0).score, 22);
    }
}

// Scores at or beyond the bound move by the ply, on store and again on probe, in the
// same direction; mate scores of the search stay as they are. The store without a
// bound argument uses 20000.
TEST(TranspositionTable, ScoreRule) {
    const struct {
        int score, storePly, probePly, inSlot, probed;
    } cases[] = {
        {20005, 3, 3, 20002, 19999},    {-20005, 3, 3, -20002, -19999}, {19990, 5, 9, 19990, 19990},
        {-19990, 5, 9, -19990, -19990}, {20000, 5, 5, 19995, 19995},    {-20000, 5, 5, -19995, -19995},
        {19999, 7, 7, 19999, 19999},    {20010, 0, 4, 20010, 20006},    {0, 12, 12, 0, 0},
        {20003, 3, 1, 20000, 19999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("score " + std::to_string(c.score) + " stored at ply " + std::to_string(c.storePly));
        TranspositionTable t("DefaultHashTable", 1);
        t.store(KEY, c.score, 5, c.storePly, 20000, EXACT, NO_MOVE);
        // A probe at ply 0 leaves what the slot holds unchanged unless it is at the bound.
        if (c.inSlot < 20000 && c.inSlot > -20000) {
            EXPECT_EQ(probeOrFail(t, KEY, 0).score, c.inSlot);
        }
        EXPECT_EQ(probeOrFail(t, KEY, c.probePly).score, c.probed);
        // The search's store, which takes no bound, stores by the same one.
        TranspositionTable u("DefaultHashTable", 1);
        u.store(KEY, c.score, 5, c.storePly, EXACT, NO_MOVE);
        EXPECT_EQ(probeOrFail(u, KEY, 0).score, probeOrFail(t, KEY, 0).score);
        EXPECT_EQ(probeOrFail(u, KEY, c.probePly).score, c.probed);
    }
}

TEST(TranspositionTable, EntryFieldsRoundTrip) {
    const struct {
        int depth, flag;
        Move move;
    } cases[] = {
        {1, EXACT, Move(12, 28, NO_PIECE, QUIET)},
        {0, LOWER_BOUND, EMPTY_MOVE},
        {-1, LOWER_BOUND, EMPTY_MOVE},
        {-30, LOWER_BOUND, EMPTY_MOVE},
        {12, UPPER_BOUND, Move(52, 60, 4, PROMOTION)},   // e7e8 with a white queen
        {80, EXACT, Move(9, 0, 10, PROMOTION_CAPTURE)},  // b2xa1 with a black queen
        {2047, LOWER_BOUND, Move(63, 0, NO_PIECE, QUIET)},
        {-2048, UPPER_BOUND, Move(0, 63, NO_PIECE, QUIET)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        TranspositionTable t("DefaultHashTable", 1);
        t.store(KEY, -1234, c.depth, 0, 20000, c.flag, c.move);
        const HashData h = probeOrFail(t, KEY, 0);
        EXPECT_EQ(h.score, -1234);
        EXPECT_EQ(h.depth, c.depth);
        EXPECT_EQ(h.flag, c.flag);
        EXPECT_EQ(h.move.from, c.move.from);
        EXPECT_EQ(h.move.to, c.move.to);
        EXPECT_EQ(h.move.promotion, c.move.promotion);
        EXPECT_EQ(h.move.isEmpty(), c.move.from == NO_SQUARE);
    }
}

// Depths beyond what an entry holds still compare the same way against every depth a
// search node asks for.
TEST(TranspositionTable, ExtremeDepthsKeepTheirComparisons) {
    const struct {
        int stored;
        int probeDepth;
        bool deepEnough;
    } cases[] = {
        {5000, 2047, true}, {5000, 80, true},           {1 << 30, 1, true}, {-5000, 1, false},
        {-5000, 0, false},  {-(1 << 30), -2047, false}, {2048, 2047, true}, {-2049, -2048, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("stored " + std::to_string(c.stored) + ", asked " + std::to_string(c.probeDepth));
        TranspositionTable t("DefaultHashTable", 1);
        t.store(KEY, 0, c.stored, 0, 20000, EXACT, NO_MOVE);
        EXPECT_EQ(probeOrFail(t, KEY, 0).depth >= c.probeDepth, c.deepEnough);
        EXPECT_EQ(probeOrFail(t, KEY, 0).depth > 0, c.stored > 0);
    }
}

TEST(TranspositionTable, ClearEmptiesEntriesButKeepsTheWriteCount) {
    TranspositionTable t("DefaultHashTable", 1);
    for (uint64_t k = 1; k <= 3; ++k) t.store(KEY * k, 1, 1, 0, 20000, EXACT, NO_MOVE);
    EXPECT_EQ(t.writeCount, 3u);
    t.clear();
    EXPECT_EQ(t.writeCount, 3u);
    HashData h{};
    for (uint64_t k = 1; k <= 3; ++k) EXPECT_FALSE(t.probe(KEY * k, 0, h));
}

TEST(TranspositionTable, HashFull) {
    constexpr uint64_t N = 2097152;
    const struct {
        uint64_t mb;
        uint64_t entries;  // forced entry count (0: the table's own)
        uint64_t writes;
        int expected;
    } cases[] = {
        {64, 0, 0, 0},    {64, 0, N, 632},  {64, 0, N / 2, 393}, {64, 0, 3 * N, 950},
        {64, 0, 2098, 0}, {64, 0, 2099, 1}, {1, 2, 2, 750},      {1, 2, 0, 0},
        {0, 0, 1, 1000},  {0, 0, 5, 1000},  {0, 0, 0, 0},        {64, 0, 100 * N, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mb) + " MB, " + std::to_string(c.writes) + " writes");
        TranspositionTable t("DefaultHashTable", c.mb);
        if (c.entries) t.entryCount = c.entries;  // only hashFull() reads it below
        t.writeCount = c.writes;
        EXPECT_EQ(t.hashFull(), c.expected);
    }
}

// The engine run as a child process under an address-space limit (set by the shell
// that then becomes the engine): what it wrote and its exit status once the table cannot
// be allocated.
struct ChildResult {
    std::string out, err;
    std::optional<int> status;
};

ChildResult runEngineLimited(rlim_t addressSpaceBytes, const std::string& input) {
    const std::string kilobytes = std::to_string(addressSpaceBytes >> 10);
    EngineProcess engine("/bin/sh", {"-c", "ulimit -v " + kilobytes + " && exec \"$0\"", engine_checks::enginePath()});
    ChildResult r;
    if (!engine.started()) return r;
    // The engine may have ended already (the table of start-up cannot be made): the
    // write can then fail, which is no fault.
    engine.sendRaw(input);
    engine.closeInput();
    r.status = engine.waitExit(engine_checks::PROMPT);
    for (const std::string& line : engine.readFor(EngineProcess::Ms(0))) r.out += line + "\n";
    r.err += engine.errorText();
    return r;
}

TEST(TranspositionTable, AllocationFailureIsFatal) {
    if (engine_checks::SANITIZED) GTEST_SKIP() << "sanitizer runtimes reserve more address space than the limit allows";
    const struct {
        const char* what;
        rlim_t limit;
        const char* input;
    } cases[] = {
        // The default 64 MB table of a fresh process.
        {"start-up", rlim_t(24) << 20, "quit\n"},
        // The largest table of the Hash option; the default one still fits.
        {"Hash option", rlim_t(1) << 30, "setoption name Hash value 4096\nisready\nquit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = runEngineLimited(c.limit, c.input);
        EXPECT_EQ(r.err, "Failed to allocate memory for transposition table.\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out.find("readyok"), std::string::npos);
    }
}

}  // namespace
