// Clock games against the real engine binary: a referee drives both sides over the
// pipes as a GUI does, charges every measured reply plus an assumed GUI latency to the
// mover's clock, and fails the moment a clock reaches zero. These measure real replies,
// so they run alone on the release build (label "timing"), never in parallel jobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "../uci/engine_checks.h"
#include "../uci/engine_process.h"

using namespace engine_checks;

namespace {

using Clock = EngineProcess::Clock;

const std::string START_PLACEMENT = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 ";

struct TimeControl {
    int clockMs;      // per side, at the start and at every refill
    int incMs;        // added after every move
    int periodMoves;  // 0: sudden death; else moves per period, "movestogo" counting down
    int latencyMs;    // charged on top of every measured reply
    int overheadMs;   // the engine's "Move Overhead"
    int elo = 0;      // a weaker player's level ("UCI_Elo"); 0: full strength
};

// Plays the engine against itself for `plies` plies under `tc`. A game that ends before
// (mate, stalemate, threefold repetition, fifty moves) is followed by a fresh game from
// the start position whose full-move field carries the move counter on, with the clocks
// as they are, so the engine's move counter keeps growing as in one long game. Returns
// an empty text when both clocks stayed above zero, else what went wrong.
class Referee {
public:
    explicit Referee(const TimeControl& tc) : tc_(tc), engine_(enginePath()) {
        clockUs_[0] = clockUs_[1] = 1000LL * tc.clockMs;
    }

    std::string play(int plies) {
        if (!engine_.started()) return "cannot start " + enginePath();
        if (!engine_.readLine(PROMPT)) return "no banner";
        engine_.send("setoption name Move Overhead value " + std::to_string(tc_.overheadMs));
        if (tc_.elo > 0) {
            engine_.send("setoption name UCI_LimitStrength value true");
            engine_.send("setoption name UCI_Elo value " + std::to_string(tc_.elo));
        }
        if (!newGame(1)) return "no readyok before the first game";
        for (int ply = 0; ply < plies; ++ply) {
            if (gameOver() && !newGame(board_.moveCounter)) return "no readyok after ply " + std::to_string(ply);
            const std::string problem = move(ply);
            if (!problem.empty()) return problem;
        }
        return "";
    }

    // The lowest clock left after any move, in microseconds.
    long long lowestClockUs() const { return lowestUs_; }

private:
    // A fresh game from the start position at move counter `counter`; false when the
    // engine did not answer "isready".
    bool newGame(int counter) {
        fen_ = START_PLACEMENT + std::to_string(counter);
        board_ = boardFromFen(fen_);
        moves_.clear();
        seen_.clear();
        seen_[board_.getKey()] = 1;
        engine_.send("ucinewgame");
        engine_.send("isready");
        bool ready = false;
        engine_.readUntil("readyok", PROMPT, ready);
        return ready;
    }

    bool gameOver() const {
        return legalMoves(board_).empty() || board_.halfMoveClock >= 100 || seen_.at(board_.getKey()) >= 3;
    }

    std::string move(int ply) {
        const int side = board_.sideToMove;
        std::string position = "position fen " + fen_;
        if (!moves_.empty()) {
            position += " moves";
            for (const std::string& m : moves_) position += " " + m;
        }
        // The engine is told the whole milliseconds left, as a GUI tells them.
        std::string go =
            "go wtime " + std::to_string(clockUs_[0] / 1000) + " btime " + std::to_string(clockUs_[1] / 1000);
        if (tc_.incMs > 0) go += " winc " + std::to_string(tc_.incMs) + " binc " + std::to_string(tc_.incMs);
        int movesToGo = 0;
        if (tc_.periodMoves > 0) {
            movesToGo = tc_.periodMoves - movesMade_[side] % tc_.periodMoves;
            go += " movestogo " + std::to_string(movesToGo);
        }
        engine_.send(position);
        const Clock::time_point sent = Clock::now();
        engine_.send(go);
        bool answered = false;
        const std::vector<std::string> lines =
            engine_.readUntil("bestmove", Ms(clockUs_[side] / 1000 + 2000), answered);
        const long long elapsedUs = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - sent).count();
        const std::string where =
            "ply " + std::to_string(ply + 1) + " (move counter " + std::to_string(board_.moveCounter) + ", " + go + ")";
        if (!answered) return "no bestmove at " + where;

        clockUs_[side] -= elapsedUs + 1000LL * tc_.latencyMs;
        if (clockUs_[side] <= 0)
            return "clock at " + std::to_string(clockUs_[side]) + " us after " + where + ", reply " +
                   std::to_string(elapsedUs) + " us";
        lowestUs_ = std::min(lowestUs_, clockUs_[side]);
        clockUs_[side] += 1000LL * tc_.incMs;
        if (movesToGo == 1) clockUs_[side] += 1000LL * tc_.clockMs;
        ++movesMade_[side];

        const std::vector<std::string> reply = words(lines.back());
        if (reply.size() != 2 || !isLegalMove(board_, reply[1]))
            return "not a legal answer at " + where + ": " + lines.back();
        record(reply[1]);
        return "";
    }

    void record(const std::string& m) {
        playIfLegal(board_, m);
        moves_.push_back(m);
        ++seen_[board_.getKey()];
    }

    TimeControl tc_;
    EngineProcess engine_;
    long long clockUs_[2];  // microseconds left
    int movesMade_[2] = {0, 0};
    long long lowestUs_ = 1LL << 60;
    std::string fen_;
    Board board_;
    std::vector<std::string> moves_;
    std::map<uint64_t, int> seen_;
};

// Sudden death, an increment and a moves-per-period clock, each over a game longer than
// tournament games last, and a minute's game with a move overhead and that much latency
// charged on every reply, and weaker players at 1+0 and 10+0.1; both engines of a game
// are this engine.
TEST(RefereeTest, ClockNeverReachesZero) {
    ensureKeys();
    const struct {
        const char* name;
        TimeControl tc;
        int plies;
    } cases[] = {
        {"1+0", {1000, 0, 0, 2, 0}, 200},
        {"2+0", {2000, 0, 0, 3, 0}, 300},
        {"5+0", {5000, 0, 0, 3, 0}, 400},
        {"1+0.05", {1000, 50, 0, 3, 0}, 200},
        {"40 moves in 5 s", {5000, 0, 40, 3, 0}, 240},
        {"60+0, overhead 100", {60000, 0, 0, 103, 100}, 300},
        // Weaker players, whose moves keep a pace on the clock.
        {"1+0 at level 800", {1000, 0, 0, 2, 0, 800}, 200},
        {"1+0 at level 1600", {1000, 0, 0, 2, 0, 1600}, 200},
        {"10+0.1 at level 1200", {10000, 100, 0, 3, 0, 1200}, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::printf("[ clock game ] %s, %d plies\n", c.name, c.plies);
        std::fflush(stdout);
        Referee referee(c.tc);
        EXPECT_EQ(referee.play(c.plies), "");
        std::printf("[ clock game ] lowest clock %lld ms\n", referee.lowestClockUs() / 1000);
        RecordProperty(std::string("lowest clock us, ") + c.name, std::to_string(referee.lowestClockUs()));
    }
}

// With "movestogo 1" the reply comes well within the stated clock, however little of it
// is left, in a quiet and in a crowded position.
TEST(RefereeTest, LastMoveOfAPeriodAnswersWithinTheClock) {
    for (const std::string position :
         {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5",
          "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R1BQ1RK1 w - - 0 40"}) {
        for (int clockMs : {15, 30, 100, 400, 2000}) {
            SCOPED_TRACE(position + ", clock " + std::to_string(clockMs));
            EngineProcess engine(enginePath());
            ASSERT_TRUE(engine.readLine(PROMPT));
            engine.send(position);
            const Clock::time_point sent = Clock::now();
            engine.send("go wtime " + std::to_string(clockMs) + " btime " + std::to_string(clockMs) + " movestogo 1");
            bool answered = false;
            engine.readUntil("bestmove", Ms(clockMs + 2000), answered);
            const auto elapsed = std::chrono::duration_cast<Ms>(Clock::now() - sent).count();
            ASSERT_TRUE(answered);
            EXPECT_LT(elapsed, clockMs);
        }
    }
}

}  // namespace
