// Hostile input: very long, binary and NUL-laden lines, huge move lists, option values
// out of range and malformed FENs, sent to the engine binary through pipes. After each
// the engine must search and answer a legal move, answer "isready" and exit 0 on
// "quit". Every wait has a deadline, and an engine that outlives its test is killed.
// A second group checks, in process, move texts and castling rights that once left
// the board inconsistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "../support/board_support.h"
#include "engine_checks.h"
#include "engine_process.h"

namespace {

using Clock = EngineProcess::Clock;
using Ms = EngineProcess::Ms;
// Generous: sanitizer builds are slow, and some sanitizers' allocators zero a 4096 MB
// table at once.
constexpr Ms WAIT{60000};

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// The next output line that satisfies the test (earlier lines are consumed), or nothing
// when the deadline passes or the output ends first.
std::optional<std::string> waitFor(EngineProcess& engine, const std::function<bool(const std::string&)>& wanted) {
    const auto deadline = Clock::now() + WAIT;
    while (Clock::now() < deadline) {
        const auto line = engine.readLine(std::chrono::duration_cast<Ms>(deadline - Clock::now()));
        if (!line) return std::nullopt;
        if (wanted(*line)) return line;
    }
    return std::nullopt;
}
std::optional<std::string> waitForPrefix(EngineProcess& engine, const std::string& prefix) {
    return waitFor(engine, [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// "quit", the end of input, and the exit status; -1 when the engine is still running at
// the deadline (it is then killed).
int quit(EngineProcess& engine) {
    engine.send("quit");
    engine.closeInput();
    return engine.waitExit(WAIT).value_or(-1);
}

struct HostileCase {
    const char* name;
    std::string input;     // written as it is, before the search
    std::string position;  // FEN of the position the engine then holds
    std::string go;        // the search then asked for
    std::string echo;      // when not empty: a line the engine must write in reply
    bool stopAfterFirstInfo = false;
    std::vector<std::string> legal;  // when not empty: the only acceptable answers
    bool bigTable = false;           // asks for the largest transposition table

    HostileCase(const char* n, std::string in, std::string fen, std::string search = "go depth 2")
        : name(n), input(std::move(in)), position(std::move(fen)), go(std::move(search)) {}
    HostileCase& echoing(std::string line) {
        echo = std::move(line);
        return *this;
    }
    HostileCase& answering(std::vector<std::string> moves) {
        legal = std::move(moves);
        return *this;
    }
    HostileCase& stoppedAfterFirstInfo() {
        stopAfterFirstInfo = true;
        return *this;
    }
    HostileCase& withBigTable() {
        bigTable = true;
        return *this;
    }
};

// Test names and failure messages show the case by its name.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

std::string knightShuffle(int moves) {
    const char* const cycle[4] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    std::string text;
    for (int i = 0; i < moves; ++i) text += std::string(cycle[i % 4]) + " ";
    return text;
}

std::string everyByteButNewline() {
    std::string bytes;
    for (int c = 1; c < 256; ++c)
        if (c != '\n') bytes += char(c);
    return bytes;
}

std::string illegal(const std::string& token) {
    return "info string illegal move " + token + ": the moves from it on are not played";
}

std::vector<HostileCase> hostileCases() {
    const std::string megabyte(1 << 20, 'x');
    const std::string bytes = everyByteButNewline();
    const std::string nuls("isready\0\0ok", 11);
    const std::string eighty = "rnbqkbnr/pppppppp/pppppppp/8/8/8/PPPPPPPP/PPPPPPPP/RNBQKBNR/RNBQKBNR w KQkq - 0 1";
    const std::string minusFive = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 -5";
    const std::string fiveThousand = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 5000";
    const std::string z9 = "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq z9 0 3";
    const std::string intMax = "8/8/8/8/8/8/5k2/K7 w - - 2147483647 2147483647";
    const std::string noRook = "4k3/8/8/8/8/8/8/4K2n w K - 0 1";

    return {
        HostileCase("OneMegabyteLine", megabyte + "\n", START_FEN).echoing("Unknown command(" + megabyte + "). "),
        HostileCase("BinaryBytes", bytes + "\n" + bytes + bytes + "\n", START_FEN)
            .echoing("Unknown command(" + bytes + "). "),
        HostileCase("NulBytes", nuls + "\n" + std::string(1, '\0') + "\n", START_FEN)
            .echoing("Unknown command(" + nuls + "). "),
        HostileCase("LoneCarriageReturn", "\r\nisready\r\n", START_FEN).echoing("readyok"),
        HostileCase("TenThousandMoves", "position startpos moves " + knightShuffle(10000) + "\n", START_FEN),
        HostileCase("TenThousandMovesAfterFen",
                    "position fen " + START_FEN + " moves " + knightShuffle(10000) + "e2e4\n",
                    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"),
        // Applies as 0 MB: the one-entry table.
        HostileCase("HashMinusOne", "setoption name Hash value -1\n", START_FEN, "go depth 4"),
        // Applies as 4096 MB.
        HostileCase("HashBeyondRange", "setoption name Hash value 99999999999\n", START_FEN).withBigTable(),
        HostileCase("DepthOneMillionThenStop", "", START_FEN, "go depth 1000000").stoppedAfterFirstInfo(),
        HostileCase("FenWithEightySquares", "position fen " + eighty + "\n", eighty),
        HostileCase("FullMoveMinusFive", "position fen " + minusFive + "\n", minusFive),
        HostileCase("FullMoveFiveThousand", "position fen " + fiveThousand + "\n", fiveThousand),
        HostileCase("EnPassantZ9", "position fen " + z9 + "\n", z9),
        HostileCase("CountersAtIntMax", "position fen " + intMax + "\n", intMax, "go depth 3"),
        // Castling rights whose rook is missing: the king must not jump two squares, and
        // the text move e1g1 is no legal move, so the list ends there.
        HostileCase("CastlingRightWithoutRook", "position fen " + noRook + "\n", noRook, "go depth 3")
            .answering({"e1d1", "e1d2", "e1e2", "e1f1"}),
        HostileCase("CastlingTextMoveWithoutRook", "position fen " + noRook + " moves e1g1\n", noRook, "go depth 3")
            .echoing(illegal("e1g1")),
        HostileCase("CastlingTextMoveOverOwnPieces", "position startpos moves e1g1\n", START_FEN, "go depth 3")
            .echoing(illegal("e1g1")),
        // A piece moved to its own square ends the move list.
        HostileCase("MoveToSameSquare", "position startpos moves e2e4 e7e5 e1e1 e8e7\n",
                    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", "go depth 3")
            .echoing(illegal("e1e1")),
    };
}

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EngineAnswersALegalMoveAndStaysResponsive) {
    const HostileCase& c = GetParam();
    EngineProcess engine(engine_checks::enginePath());
    ASSERT_TRUE(engine.started());
    ASSERT_TRUE(waitForPrefix(engine, "Tessaryn")) << "no banner";
    ASSERT_TRUE(engine.sendRaw(c.input, WAIT)) << "the engine stopped reading its input";
    if (!c.echo.empty()) {
        const auto echoed = waitFor(engine, [&](const std::string& l) { return l == c.echo; });
        EXPECT_TRUE(echoed) << "no reply echoing the line";
    }

    // A table that cannot be allocated (a 32-bit process) is the one fatal error.
    if (c.bigTable && sizeof(void*) < 8) {
        engine.send("isready");
        if (!waitFor(engine, [](const std::string& l) { return l == "readyok"; })) {
            EXPECT_EQ(quit(engine), 1);
            EXPECT_NE(engine.errorText().find("Failed to allocate memory for transposition table."), std::string::npos);
            return;
        }
    }

    ASSERT_TRUE(engine.send(c.go));
    if (c.stopAfterFirstInfo) {
        ASSERT_TRUE(waitForPrefix(engine, "info depth 1 ")) << "the search did not start";
        ASSERT_TRUE(engine.send("stop"));
    }
    const auto best = waitForPrefix(engine, "bestmove ");
    ASSERT_TRUE(best) << "no bestmove";
    const std::string move = best->substr(9);
    const std::vector<std::string> legal = c.legal.empty() ? legalMoveTexts(boardFromFen(c.position)) : c.legal;
    if (legal.empty())
        EXPECT_EQ(move, "(none)");
    else
        EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << "illegal bestmove " << move;

    ASSERT_TRUE(engine.send("isready"));
    EXPECT_TRUE(waitFor(engine, [](const std::string& l) { return l == "readyok"; })) << "no readyok";
    EXPECT_EQ(quit(engine), 0) << engine.errorText();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& p) { return p.param.name; });

// The fields that make up the position (counters aside), and a key that matches it.
void expectPosition(const Board& b, const std::string& fen) {
    const Board expected = boardFromFen(fen);
    EXPECT_TRUE(b.isConsistent());
    for (int s = 0; s < 64; ++s) EXPECT_EQ(int(b.squares[s]), int(expected.squares[s])) << "square " << s;
    EXPECT_EQ(b.sideToMove, expected.sideToMove);
    EXPECT_EQ(b.castleRights[WHITE], expected.castleRights[WHITE]);
    EXPECT_EQ(b.castleRights[BLACK], expected.castleRights[BLACK]);
    EXPECT_EQ(b.enPassant, expected.enPassant);
    EXPECT_EQ(b.key, expected.key);
}

struct MoveTextCase {
    const char* fen;
    const char* moves;
    const char* after;
};

TEST(HostileMoveText, LeavesAConsistentBoard) {
    const MoveTextCase cases[] = {
        // e1e1 would take the king's key out twice; the list ends there.
        {START_FEN.c_str(), "e2e4 e7e5 e1e1 e8e7", "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2"},
        // A castling whose rook is missing, or whose path is not empty, is no legal move:
        // the list ends there and the position stays.
        {"4k3/8/8/8/8/8/8/4K2n w K - 0 1", "e1g1", "4k3/8/8/8/8/8/8/4K2n w K - 0 1"},
        {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1"},
        {START_FEN.c_str(), "e1g1", START_FEN.c_str()},
        {"r2nk3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "r2nk3/8/8/8/8/8/8/4K3 b q - 0 1"},
    };
    for (const MoveTextCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " moves " + c.moves);
        Board b = boardFromFen(c.fen);
        b.playMoves(c.moves);
        expectPosition(b, c.after);
    }
}

TEST(HostileCastlingRights, NoCastlingWithoutTheRook) {
    const struct {
        const char* fen;
        const char* castling;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2n w K - 0 1", "e1g1"},   {"4k3/8/8/8/8/8/8/n3K3 w Q - 0 1", "e1c1"},
        {"4k3/8/8/8/8/8/8/R3K2B w KQ - 0 1", "e1g1"}, {"4k2N/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8"},
        {"b3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> legal = legalMoveTexts(boardFromFen(c.fen));
        EXPECT_EQ(std::find(legal.begin(), legal.end(), c.castling), legal.end()) << c.fen << ": " << c.castling;
    }
}

}  // namespace
