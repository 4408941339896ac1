// Speed of the static evaluation on a few positions (one evaluate() per iteration).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "eval/evaluator.h"

namespace {


void evaluatePosition(benchmark::State& state, const char* fen) {
    const Board board = boardFrom(fen);
    Evaluator evaluator;
    for (auto _ : state) {
        const Board* b = &board;
        benchmark::DoNotOptimize(b);  // keep the board opaque so each call really runs
        benchmark::DoNotOptimize(evaluator.evaluate(*b));
    }
}

void pieceValues(benchmark::State& state) {
    Board board = boardFrom("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    Evaluator evaluator;
    int p = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluator.pieceValue(board, p));
        p = p == 12 ? 0 : p + 1;
    }
}

}  // namespace

BENCHMARK_CAPTURE(evaluatePosition, kiwipete, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
BENCHMARK_CAPTURE(evaluatePosition, start, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
BENCHMARK_CAPTURE(evaluatePosition, ending, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 40");
BENCHMARK(pieceValues);
