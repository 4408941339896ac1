// Speed of move generation (captures, non-captures, both) and of doMove/undoMove pairs,
// on the start position and Kiwipete, and of the "test" command's inner loop.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "board/board.h"
#include "board/movebuffer.h"
#include "board/random.h"
#include "board/zobrist.h"

namespace {


constexpr const char* START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";


enum Kinds { CAPTURES = 1, NON_CAPTURES = 2, BOTH = 3 };

void fill(const Board& board, MoveBuffer& it, int kinds) {
    if (kinds & CAPTURES) board.generateCaptures(it, board.sideToMove);
    if (kinds & NON_CAPTURES) board.generateNonCaptures(it, board.sideToMove);
}

// One generation into a fresh list per iteration; items are moves generated.
void generate(benchmark::State& state, const char* fen, int kinds) {
    const Board board = boardFrom(fen);
    int moves = 0;
    for (auto _ : state) {
        const Board* b = &board;
        benchmark::DoNotOptimize(b);  // keep the board opaque so each call really runs
        MoveBuffer it;
        fill(*b, it, kinds);
        benchmark::DoNotOptimize(it.moves);
        moves = it.size();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * moves);
    state.counters["moves"] = moves;
}

// Every generated move made and taken back once per iteration; items are pairs.
void makeUnmake(benchmark::State& state, const char* fen) {
    Board board = boardFrom(fen);
    MoveBuffer it;
    fill(board, it, BOTH);
    for (auto _ : state) {
        for (int i = 0; i < it.size(); ++i) {
            MoveBackup backup;
            board.doMove(it[i], backup);
            board.undoMove(backup);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * it.size());
    state.counters["moves"] = it.size();
}

// One iteration of Board::printTestReport()'s loop: a fresh list, both generators, every move
// made and taken back; items are pairs.
void testLoop(benchmark::State& state, const char* fen) {
    Board board = boardFrom(fen);
    int moves = 0;
    for (auto _ : state) {
        MoveBuffer it;
        fill(board, it, BOTH);
        for (int i = 0; i < it.size(); ++i) {
            MoveBackup backup;
            board.doMove(it[i], backup);
            board.undoMove(backup);
        }
        moves = it.size();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * moves);
}

// The leaf counts of a legal move tree; items are leaves.
void perft(benchmark::State& state, const char* fen) {
    Board board = boardFrom(fen);
    const int depth = int(state.range(0));
    uint64_t nodes = 0;
    for (auto _ : state) benchmark::DoNotOptimize(nodes = perftCount(board, depth));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(nodes));
}

}  // namespace

BENCHMARK_CAPTURE(generate, start_captures, START, CAPTURES);
BENCHMARK_CAPTURE(generate, start_non_captures, START, NON_CAPTURES);
BENCHMARK_CAPTURE(generate, start_both, START, BOTH);
BENCHMARK_CAPTURE(generate, kiwipete_captures, KIWIPETE, CAPTURES);
BENCHMARK_CAPTURE(generate, kiwipete_non_captures, KIWIPETE, NON_CAPTURES);
BENCHMARK_CAPTURE(generate, kiwipete_both, KIWIPETE, BOTH);
BENCHMARK_CAPTURE(makeUnmake, start, START);
BENCHMARK_CAPTURE(makeUnmake, kiwipete, KIWIPETE);
BENCHMARK_CAPTURE(testLoop, start, START);
BENCHMARK_CAPTURE(testLoop, kiwipete, KIWIPETE);
BENCHMARK_CAPTURE(perft, start, START)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perft, kiwipete, KIWIPETE)->Arg(3)->Unit(benchmark::kMillisecond);
