// perft and bench modes.
#include "uci/bench.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "board/board.h"
#include "board/rate.h"
#include "search/search.h"
#include "uci/output.h"
#include "uci/stringutil.h"

namespace {

// Used only when the depth text is empty. The node total depends on the depth, so two totals
// compare only when both runs used the same one.
constexpr int BENCH_DEPTH = 6;

// Kept in one place: the search tests replay the printed lines of the same positions.
const char* const BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2",
    "rnbqkbnr/ppp2ppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3",
    "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9",
    "2rq1rk1/pp1bppbp/2np1np1/8/3NP3/1BN1BP2/PPPQ2PP/2KR3R b - - 8 12",
    "r1b2rk1/2q1bppp/p2p1n2/np2p3/3PP3/5N1P/PPBN1PP1/R1BQR1K1 w - - 1 13",
    "r2qr1k1/pp1nbppp/2p2n2/3p2B1/3P4/2NBP3/PPQ2PPP/R4RK1 w - - 5 12",
    "3r1rk1/p4ppp/1pn1pn2/2p5/2PP4/P1N1PN2/5PPP/R3KB1R w KQ - 0 15",
    "r2q1rk1/1b1nbppp/p2ppn2/1p6/3NPP2/1BN1B3/PPPQ2PP/2KR3R w - - 2 12",
    "4rrk1/pp1n3p/3q2pQ/2p1pb2/2PP4/2P3N1/P2B2PP/4RRK1 b - - 7 19",
    "r1bbk1nr/pp3p1p/2n5/1N4p1/2Np1B2/8/PPP2PPP/2KR1B1R w kq - 0 13",
    "r1bq1rk1/ppp1nppp/4n3/3p3Q/3P4/1BP1B3/PP1N2PP/R4RK1 w - - 1 16",
    "3r2k1/p2r1p1p/1p2p1p1/q4n2/3P4/PQ5P/1P1RNPP1/3R2K1 b - - 0 25",
    "6k1/1p3pp1/p1b1p2p/q3r1b1/P7/1P5P/1NQ1RPP1/1B4K1 w - - 5 31",
    "r2q1rk1/ppp2ppp/2n5/3pP3/3Pn1b1/2PB1N2/P4PPP/R1BQR1K1 b - - 0 11",
    "8/8/8/4k3/8/8/3K4/8 w - - 0 60",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 50",
    "8/5pk1/6p1/7p/7P/6P1/5PK1/8 w - - 0 40",
    "8/8/1p3k2/1P6/4K3/8/8/8 w - - 0 55",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 30",
    "8/4kp2/6p1/3K3p/7P/6P1/8/8 b - - 0 45",
    "5k2/8/8/8/8/8/8/4KBN1 w - - 0 70",
    "8/8/8/8/8/6k1/6p1/6K1 w - - 0 80",
    "8/P7/8/8/8/8/k6p/4K3 w - - 0 50",
    "3k4/8/8/8/8/8/2p5/4K3 b - - 0 60",
    "r1b1k2r/ppppqppp/2n2n2/4p3/1bB1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq - 3 6",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 60",
    "k7/8/1Q6/8/8/8/8/6K1 b - - 0 60",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 30",
    "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2PP1N2/PP3PPP/RNBQ1RK1 w - - 0 12",
};

// Microseconds on a clock that never goes back when the system time is changed. Its zero point is
// arbitrary, so only the difference of two readings means anything.
int64_t nowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// The span views a static array, so it stays valid for the whole run, and its length follows the
// array. Adding or removing a position changes the node total of runBench().
std::span<const char* const> benchPositions() { return BENCH_POSITIONS; }

int runPerft(const std::string& depthText, const std::string& fen) {
    Board board;
    // A castling field that names files is read as a Chess960 position.
    if (!fen.empty()) board.setFen(fen, Board::castlingFieldNamesFiles(fen));
    const int depth = StringUtil::toInt(depthText);
    MoveIterator list;
    // Both calls fill the same list, and neither checks that the mover's king is left safe; the
    // loop below does that.
    board.generateCaptures(list, board.sideToMove);
    board.generateNonCaptures(list, board.sideToMove);
    uint64_t total = 0;
    // A depth of 0 or less skips the loop: no move lines, and a total of 0.
    for (int i = 0; i < list.count() && depth > 0; ++i) {
        MoveBackup backup;
        board.doMove(list[i], backup);
        // doMove() has passed the turn, so `sideToMove ^ 1` is the side that just moved. If its
        // king is attacked, the move was illegal and is neither counted nor printed.
        if (!board.isAttacked(board.sideToMove ^ 1, KING)) {
            // The root move has used one ply: at depth 3, perftCount() gets 2.
            const uint64_t n = perftCount(board, depth - 1);
            total += n;
            sendLine(list[i].toString() + ": " + std::to_string(n));
        }
        // Runs for illegal moves too, since every move in the list belongs to the root position.
        board.undoMove(backup);
    }
    sendLine("");
    sendLine("Nodes searched: " + std::to_string(total));
    return 0;
}

int runBench(const std::string& depthText) {
    // An explicit "0" is passed on as 0; only empty text selects the default.
    const int depth = depthText.empty() ? BENCH_DEPTH : StringUtil::toInt(depthText);
    int64_t nodes = 0, us = 0;
    TranspositionTable table("DefaultHashTable", 16);
    for (const char* fen : benchPositions()) {
        Board board;
        board.setFen(fen);
        // One table serves all positions, so entries left from the previous one could change this
        // one's node count.
        table.clear();
        // A new search for each position carries no state over. It is declared after the board it
        // points to, so it is destroyed first.
        auto search = std::make_unique<SimplePVSearch>(&board);
        search->table = &table;
        search->output = sendLine;
        search->setLimits(SearchLimits::toDepth(depth));
        sendLine(std::string("position fen ") + fen);
        // Only search() is timed, including the lines it prints, but not the setup or the clearing
        // of the table.
        const int64_t start = nowUs();
        search->search();
        us += nowUs() - start;
        nodes += search->nodes;
    }
    // Whole milliseconds, rounded down: 1999 us prints as 1 ms.
    std::fprintf(stderr, "Time: %lld ms\n", static_cast<long long>(us / 1000));
    sendLine(std::to_string(nodes) + " nodes " + std::to_string(perSecond(nodes, us, 1000)) + " nps");
    return 0;
}
