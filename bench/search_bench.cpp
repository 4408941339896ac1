// Speed of move ordering on typical lists (the quiescence list generated as well) and of a table store/probe pair.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "board/board.h"
#include "board/movebuffer.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "eval/evaluator.h"
#include "search/movelist.h"
#include "search/ordering.h"
#include "search/tt.h"

namespace {

const char* const KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";


// Generating and scoring the 48 moves of a middlegame node below the root, with a hash
// move and killers, and reading every one of them in order (as a node that does not cut
// off reads them).
void orderMainSearchList(benchmark::State& state) {
    const Board board = boardFrom(KIWIPETE);
    Evaluator evaluator;
    evaluator.evaluate(board);
    MoveBuffer generated;
    board.generateCaptures(generated, board.sideToMove);
    board.generateNonCaptures(generated, board.sideToMove);
    const Move hashMove = generated[20];
    SearchPly node;
    node.killers[0] = generated[30];
    node.killers[1] = generated[35];
    node.hashMove = &hashMove;
    static int history[13][64];
    for (int i = 0; i < 64; ++i) history[PAWN][i] = history[KNIGHT][i] = i;
    for (auto _ : state) {
        MoveIterator list;
        generatePvMoves(list, board, evaluator, node, history);
        while (Move* m = list.nextBest()) benchmark::DoNotOptimize(m);
    }
}

// Generating, scoring and sorting the captures of a quiescence node.
void orderQuiescenceList(benchmark::State& state) {
    const Board board = boardFrom(KIWIPETE);
    Evaluator evaluator;
    evaluator.evaluate(board);
    for (auto _ : state) {
        MoveIterator list;
        generateQuiescenceMoves(list, board, evaluator);
        benchmark::DoNotOptimize(list[0]);
    }
}

// One store and one probe of the same key in the default 64 MB table, over keys spread
// across the whole table (mostly cache misses, as in a search).
void storeAndProbe(benchmark::State& state) {
    static TranspositionTable table("DefaultHashTable", 64);
    uint64_t key = 0x9E3779B97F4A7C15ULL;
    const Move move(12, 28, NO_PIECE, QUIET);
    HashData data;
    for (auto _ : state) {
        key = key * 6364136223846793005ULL + 1442695040888963407ULL;
        table.store(key, 35, 6, 4, EXACT, move);
        benchmark::DoNotOptimize(table.probe(key, 4, data));
    }
}

}  // namespace

BENCHMARK(orderMainSearchList);
BENCHMARK(orderQuiescenceList);
BENCHMARK(storeAndProbe);
