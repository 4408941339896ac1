// Hostile input: very long, binary and NUL-laden lines, huge move lists, option values
// out of range and malformed FENs, sent to the engine binary through pipes. After each
// the engine must search and answer a legal move, answer "isready" and exit 0 on
// "quit". Every wait has a deadline, and an engine that outlives its test is killed.
// A second group checks, in process, move texts and castling rights that once left
// the board inconsistent.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/random.h"
#include "board/zobrist.h"
#include "search/movelist.h"

namespace {

using Clock = std::chrono::steady_clock;
// Generous: sanitizer builds are slow, and some sanitizers' allocators zero a 4096 MB
// table at once.
constexpr auto WAIT = std::chrono::seconds(60);

const std::string START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

void drawKeys() {
    static const bool drawn = [] {
        seedRandom();
        initZobristKeys();
        return true;
    }();
    (void)drawn;
}

Board boardFrom(const std::string& fen) {
    drawKeys();
    Board b;
    b.setFen(fen);
    return b;
}

std::vector<std::string> legalMoves(const Board& position) {
    Board b = position;
    MoveIterator it;
    b.generateCaptures(it, b.sideToMove);
    b.generateNonCaptures(it, b.sideToMove);
    std::vector<std::string> legal;
    for (int i = 0; i < it.count(); ++i) {
        MoveBackup backup;
        b.doMove(it[i], backup);
        if (!b.isAttacked(b.sideToMove ^ 1, KING)) legal.push_back(it[i].toString());
        b.undoMove(backup);
    }
    return legal;
}

// The engine as a child process, standard input and output on non-blocking pipes and
// standard error collected. Writing also drains the output, so a long reply cannot
// stall the engine while a long command is still being written.
class PipedEngine {
public:
    PipedEngine() {
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            dup2(err[1], STDERR_FILENO);
            execl(TESSARYN_ENGINE_PATH, TESSARYN_ENGINE_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        toEngine_ = in[1];
        fromEngine_ = out[0];
        errors_ = err[0];
        for (int fd : {toEngine_, fromEngine_, errors_}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }

    ~PipedEngine() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {toEngine_, fromEngine_, errors_})
            if (fd >= 0) close(fd);
    }

    bool started() const { return pid_ > 0; }
    const std::string& errorOutput() const { return stderr_; }

    // Writes all of the text; false when the engine stops reading before the deadline.
    bool send(const std::string& text) {
        const auto deadline = Clock::now() + WAIT;
        size_t done = 0;
        while (done < text.size()) {
            if (Clock::now() > deadline || !pump(toEngine_)) return false;
            const ssize_t n = write(toEngine_, text.data() + done, text.size() - done);
            if (n > 0) done += size_t(n);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        }
        return true;
    }

    // The next output line that satisfies the test (earlier lines are consumed), or
    // nothing when the deadline passes or the output ends first.
    std::optional<std::string> waitFor(const std::function<bool(const std::string&)>& wanted) {
        const auto deadline = Clock::now() + WAIT;
        for (bool open = true;; open = pump(-1)) {
            while (next_ < lines_.size())
                if (wanted(lines_[next_++])) return lines_[next_ - 1];
            if (!open || Clock::now() > deadline) return std::nullopt;
        }
    }
    std::optional<std::string> waitForPrefix(const std::string& prefix) {
        return waitFor([&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    // Closes standard input after "quit" and waits for the exit: the exit status, or -1
    // when the engine is still running at the deadline (it is then killed).
    int quit() {
        send("quit\n");
        close(toEngine_);
        toEngine_ = -1;
        const auto deadline = Clock::now() + WAIT;
        while (Clock::now() < deadline) {
            pump(-1);
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

private:
    // Waits up to 50 ms for output (or for room in `writable`) and collects it; false
    // once standard output has ended and nothing is to be written.
    bool pump(int writable) {
        pollfd fds[3] = {{fromEngine_, POLLIN, 0}, {errors_, POLLIN, 0}, {writable, POLLOUT, 0}};
        poll(fds, writable >= 0 ? 3 : 2, 50);
        char buffer[65536];
        bool open = writable >= 0;
        for (int fd : {fromEngine_, errors_}) {
            while (true) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n > 0) {
                    (fd == fromEngine_ ? partial_ : stderr_).append(buffer, size_t(n));
                    continue;
                }
                if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                    if (fd == fromEngine_) open = true;
                }
                break;
            }
        }
        for (size_t eol; (eol = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, eol));
            partial_.erase(0, eol + 1);
        }
        return open;
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int toEngine_ = -1, fromEngine_ = -1, errors_ = -1;
    std::string partial_, stderr_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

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
    HostileCase& echoing(std::string line) { echo = std::move(line); return *this; }
    HostileCase& answering(std::vector<std::string> moves) { legal = std::move(moves); return *this; }
    HostileCase& stoppedAfterFirstInfo() { stopAfterFirstInfo = true; return *this; }
    HostileCase& withBigTable() { bigTable = true; return *this; }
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
        // The line end CR LF is taken off; a carriage return before it stays in the line.
        HostileCase("LoneCarriageReturn", "\r\r\nisready\r\n", START_FEN).echoing("Unknown command(\r). "),
        HostileCase("TenThousandMoves", "position startpos moves " + knightShuffle(10000) + "\n", START_FEN),
        HostileCase("TenThousandMovesAfterFen", "position fen " + START_FEN + " moves " + knightShuffle(10000) + "e2e4\n",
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
        // the text move e1g1 must leave the knight on h1 alone.
        HostileCase("CastlingRightWithoutRook", "position fen " + noRook + "\n", noRook, "go depth 3")
            .answering({"e1d1", "e1d2", "e1e2", "e1f1"}),
        HostileCase("CastlingTextMoveWithoutRook", "position fen " + noRook + " moves e1g1\n",
                    "4k3/8/8/8/8/8/8/6Kn b - - 1 1", "go depth 3"),
        HostileCase("CastlingTextMoveOverOwnPieces", "position startpos moves e1g1\n",
                    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BKR b kq - 0 1", "go depth 3"),
        // A piece moved to its own square ends the move list.
        HostileCase("MoveToSameSquare", "position startpos moves e2e4 e7e5 e1e1 e8e7\n",
                    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", "go depth 3"),
    };
}

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, EngineAnswersALegalMoveAndStaysResponsive) {
    const HostileCase& c = GetParam();
    PipedEngine engine;
    ASSERT_TRUE(engine.started());
    ASSERT_TRUE(engine.waitForPrefix("Tessaryn")) << "no banner";
    ASSERT_TRUE(engine.send(c.input)) << "the engine stopped reading its input";
    if (!c.echo.empty()) {
        const auto echoed = engine.waitFor([&](const std::string& l) { return l == c.echo; });
        EXPECT_TRUE(echoed) << "no reply echoing the line";
    }

    // A table that cannot be allocated (a 32-bit process) is the one fatal error.
    if (c.bigTable && sizeof(void*) < 8) {
        engine.send("isready\n");
        if (!engine.waitFor([](const std::string& l) { return l == "readyok"; })) {
            EXPECT_EQ(engine.quit(), 1);
            EXPECT_NE(engine.errorOutput().find("Failed to allocate memory for transposition table."),
                      std::string::npos);
            return;
        }
    }

    ASSERT_TRUE(engine.send(c.go + "\n"));
    if (c.stopAfterFirstInfo) {
        ASSERT_TRUE(engine.waitForPrefix("info depth 1 ")) << "the search did not start";
        ASSERT_TRUE(engine.send("stop\n"));
    }
    const auto best = engine.waitForPrefix("bestmove ");
    ASSERT_TRUE(best) << "no bestmove";
    const std::string move = best->substr(9);
    const std::vector<std::string> legal = c.legal.empty() ? legalMoves(boardFrom(c.position)) : c.legal;
    if (legal.empty())
        EXPECT_EQ(move, "(none)");
    else
        EXPECT_NE(std::find(legal.begin(), legal.end(), move), legal.end()) << "illegal bestmove " << move;

    ASSERT_TRUE(engine.send("isready\n"));
    EXPECT_TRUE(engine.waitFor([](const std::string& l) { return l == "readyok"; })) << "no readyok";
    EXPECT_EQ(engine.quit(), 0) << engine.errorOutput();
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInput, testing::ValuesIn(hostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& p) { return p.param.name; });

// The fields that make up the position (counters aside), and a key that matches it.
void expectPosition(const Board& b, const std::string& fen) {
    const Board expected = boardFrom(fen);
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
        // A castling whose rook is missing, or whose rook square is taken, moves the king only.
        {"4k3/8/8/8/8/8/8/4K2n w K - 0 1", "e1g1", "4k3/8/8/8/8/8/8/6Kn b - - 1 1"},
        {"r3k2r/8/8/8/8/8/8/R3KB1R w KQkq - 0 1", "e1g1", "r3k2r/8/8/8/8/8/8/R4BKR b kq - 1 1"},
        {START_FEN.c_str(), "e1g1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BKR b kq - 0 1"},
        {"r2nk3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", "r1kn4/8/8/8/8/8/8/4K3 w - - 1 2"},
    };
    for (const MoveTextCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " moves " + c.moves);
        Board b = boardFrom(c.fen);
        b.playMoves(c.moves);
        expectPosition(b, c.after);
    }
}

TEST(HostileCastlingRights, NoCastlingWithoutTheRook) {
    const struct {
        const char* fen;
        const char* castling;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K2n w K - 0 1", "e1g1"},
        {"4k3/8/8/8/8/8/8/n3K3 w Q - 0 1", "e1c1"},
        {"4k3/8/8/8/8/8/8/R3K2B w KQ - 0 1", "e1g1"},
        {"4k2N/8/8/8/8/8/8/4K3 b k - 0 1", "e8g8"},
        {"b3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> legal = legalMoves(boardFrom(c.fen));
        EXPECT_EQ(std::find(legal.begin(), legal.end(), c.castling), legal.end()) << c.fen << ": " << c.castling;
    }
}

}  // namespace
