// Random UCI sessions against the engine binary: well-formed but random sequences of
// position, go (every limit kind, tiny depths and times, pondering), stop, ponderhit,
// isready, ucinewgame, setoption (Chess960 rules among them) and quit, with short
// random pauses, each in a fresh engine process.
//
// Every "isready" must be answered within a second, every "go" must give either
// "Search in progress..." or one "bestmove", every output line must be whole, every
// best move legal in the position of its search ("(none)" only for a root without a
// move or a depth limit below 1), and the engine must exit with status 0 and write
// nothing to standard error (a ThreadSanitizer report fails the session).
//
// The environment sets the size of the run: TESSARYN_STRESS_SEQUENCES (default 200),
// TESSARYN_STRESS_SEED (default fixed), TESSARYN_STRESS_JOBS (sessions at a time,
// default 4); TESSARYN_ENGINE names another engine binary. tests/stress/stress.sh
// runs long variants against the release and ThreadSanitizer builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../uci/engine_checks.h"
#include "../uci/engine_process.h"

using namespace engine_checks;

namespace {

constexpr Ms READY_TIMEOUT{1000};
constexpr Ms EXIT_TIMEOUT{SANITIZED ? 20000 : 5000};

long envOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : fallback;
}

// Positions to start from besides the start position: middle games, an en-passant
// chance, promotions, a checkmated and a stalemated side, mates in one, Chess960.
const char* const FENS[] = {
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "8/P6k/8/8/8/8/p6K/8 w - - 0 1",
    "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3",
    "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1",
    "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1",
    "8/2k5/8/8/8/8/5K2/8 w - - 0 70",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    // Chess960, castling at once on either side under its rules (none under standard ones).
    "2rbqkbr/p1pppppp/1nn5/1p6/7P/P4P2/1PPPP1PB/NNRBQK1R w HChc - 0 1",
};

enum class Kind { POSITION, GO, STOP, ISREADY, NEWGAME, SETOPTION };

struct Step {
    Kind kind;
    std::string text;
    int pauseMs = 0;
    bool barrier = false;         // a "go" followed at once by "isready", so that its refusal is seen
    Board root;                   // "go": the position searched
    bool noMoveExpected = false;  // "go": "bestmove (none)" is the only right answer
};

enum class Ending { QUIT, QUIT_NOW, END_OF_INPUT };

struct Sequence {
    uint64_t seed;
    std::vector<Step> steps;
    Ending ending;
};

std::string randomGame(std::mt19937_64& rng, Board& b, int plies) {
    std::string text;
    for (int i = 0; i < plies; ++i) {
        const std::vector<std::string> moves = legalMoveTexts(b);
        if (moves.empty()) break;
        const std::string& m = moves[rng() % moves.size()];
        playIfLegal(b, m);
        text += (text.empty() ? "" : " ") + m;
    }
    return text;
}

Sequence makeSequence(uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    const auto pick = [&](int lo, int hi) { return lo + int(rng() % uint64_t(hi - lo + 1)); };

    Sequence seq{seed, {}, Ending::QUIT};
    Board position;         // what the engine's position is after the commands so far
    bool chess960 = false;  // the rules the next "position" or "ucinewgame" reads it under
    const int length = pick(3, 25);
    for (int i = 0; i < length; ++i) {
        Step step;
        step.kind = Kind::ISREADY;
        step.text = "isready";
        const int r = pick(0, 99);
        if (r < 14) {
            step.kind = Kind::POSITION;
            position.setFen(startFen, chess960);
            std::string moves = randomGame(rng, position, pick(0, 14));
            step.text = "position startpos";
            if (!moves.empty() || chance(30)) step.text += " moves " + moves;
        } else if (r < 24) {
            step.kind = Kind::POSITION;
            const char* fen = FENS[rng() % std::size(FENS)];
            position.setFen(fen, chess960);
            std::string moves = randomGame(rng, position, chance(50) ? 0 : pick(1, 6));
            step.text = std::string("position fen ") + fen + (moves.empty() ? "" : " moves " + moves);
        } else if (r < 52) {
            step.kind = Kind::GO;
            step.root = position;
            const bool rootHasMove = !legalMoves(position).empty();
            int depthLimit = 80;
            const std::string t = std::to_string(pick(20, 3000)), t2 = std::to_string(pick(20, 3000));
            switch (pick(0, 13)) {
                case 0:
                case 1:
                    depthLimit = pick(0, 4);
                    step.text = "go depth " + std::to_string(depthLimit);
                    break;
                case 2: step.text = "go movetime " + std::to_string(pick(1, 30)); break;
                case 3: step.text = "go wtime " + t + " btime " + t2; break;
                case 4:
                    step.text = "go wtime " + t + " btime " + t2 + " winc " + std::to_string(pick(0, 50)) + " binc " +
                                std::to_string(pick(0, 50));
                    break;
                case 5:
                    step.text = "go wtime " + t + " btime " + t2 + " movestogo " + std::to_string(pick(1, 40));
                    break;
                case 6: step.text = "go infinite"; break;
                case 7: step.text = chance(50) ? "go ponder" : "go ponder wtime " + t + " btime " + t2; break;
                case 8:
                    depthLimit = 1;
                    step.text = "go";
                    break;
                case 9:
                    depthLimit = 5;
                    step.text = "go movestogo " + std::to_string(pick(1, 40));
                    break;
                case 10:
                    depthLimit = 5;
                    step.text = "go searchmoves e2e4 d2d4";
                    break;
                case 11: step.text = "go nodes " + std::to_string(pick(1, 20000)); break;
                case 12:
                    step.text = "go mate " + std::to_string(pick(1, 3)) + (chance(50) ? " movetime 30" : "");
                    break;
                default:
                    depthLimit = 0;
                    step.text = chance(50) ? "go depth" : "go depth -3";
                    break;
            }
            step.noMoveExpected = !rootHasMove || depthLimit < 1;
            step.barrier = chance(85);
        } else if (r < 66) {
            step.kind = Kind::STOP;
            step.text = chance(70) ? "stop" : "ponderhit";
        } else if (r < 82) {
            step.kind = Kind::ISREADY;
            step.text = "isready";
        } else if (r < 87) {
            step.kind = Kind::NEWGAME;
            step.text = "ucinewgame";
            position.setFen(startFen, chess960);
        } else {
            step.kind = Kind::SETOPTION;
            const int o = pick(0, 5);
            const bool on = chance(50);
            step.text = o == 0   ? "setoption name Hash value " + std::to_string(pick(0, 16))
                        : o == 1 ? "setoption name Clear Hash"
                        : o == 2 ? "setoption name Threads value " + std::to_string(pick(1, 8))
                        : o == 3 ? std::string("setoption name ") + (chance(50) ? "MultiPV" : "multipv") + " value " +
                                       std::to_string(pick(0, 300))
                        : o == 4 ? std::string("setoption name Ponder value ") + (on ? "true" : "false")
                                 : std::string("setoption name UCI_Chess960 value ") + (on ? "true" : "false");
            if (o == 5) chess960 = on;
        }
        step.pauseMs = chance(40) ? 0 : pick(0, 15);
        seq.steps.push_back(step);
    }
    const int e = pick(0, 9);
    seq.ending = e < 6 ? Ending::QUIT : e < 7 ? Ending::QUIT_NOW : Ending::END_OF_INPUT;
    return seq;
}

std::string describe(const Sequence& seq, const EngineProcess& engine) {
    std::string s = "sequence seed " + std::to_string(seq.seed) + "\ncommands:";
    for (const Step& step : seq.steps)
        s += "\n  " + step.text + (step.barrier ? "  [+isready]" : "") +
             (step.pauseMs ? "  [pause " + std::to_string(step.pauseMs) + " ms]" : "");
    s += seq.ending == Ending::QUIT       ? "\n  quit"
         : seq.ending == Ending::QUIT_NOW ? "\n  quit now"
                                          : "\n  <end of input>";
    s += "\noutput:";
    for (const std::string& l : engine.transcript()) s += "\n  " + l;
    s += "\nstandard error:\n" + engine.errorText();
    return s;
}

// What the sessions of a run did, for its summary line.
struct Tally {
    long commands = 0, searches = 0, refused = 0, noMove = 0, fullyMatched = 0;
};

// Runs one session; returns an empty text when it passed, else what went wrong.
std::string runSequence(const std::string& enginePathText, const Sequence& seq, Tally& tally) {
    EngineProcess engine(enginePathText);
    if (!engine.started()) return "cannot start " + enginePathText;
    const auto failure = [&](const std::string& what) { return what + "\n" + describe(seq, engine); };
    if (!engine.readLine(PROMPT)) return failure("no banner");

    int isreadySent = 0, goSent = 0;
    bool allTracked = true;
    std::vector<const Step*> accepted;  // the gos that started a search, in order
    const auto countRefusals = [](const std::vector<std::string>& lines) {
        return std::count(lines.begin(), lines.end(), "Search in progress...");
    };

    for (const Step& step : seq.steps) {
        if (!engine.send(step.text)) return failure("cannot write '" + step.text + "'");
        if (step.kind == Kind::GO) ++goSent;
        if (step.kind == Kind::ISREADY || step.barrier) {
            if (step.barrier && !engine.send("isready")) return failure("cannot write 'isready'");
            ++isreadySent;
            bool found = false;
            const auto t0 = EngineProcess::Clock::now();
            const std::vector<std::string> lines = engine.readUntil("readyok", READY_TIMEOUT, found);
            if (!found) {
                const auto waited = std::chrono::duration_cast<Ms>(EngineProcess::Clock::now() - t0).count();
                return failure("no readyok within " + std::to_string(waited) + " ms");
            }
            if (step.barrier && allTracked && countRefusals(lines) == 0) accepted.push_back(&step);
        } else {
            if (step.kind == Kind::GO) allTracked = false;
            while (engine.readLine(Ms(0))) {
            }
        }
        if (step.pauseMs) std::this_thread::sleep_for(Ms(step.pauseMs));
    }
    bool sent = true;
    if (seq.ending == Ending::QUIT) sent = engine.send("quit");
    if (seq.ending == Ending::QUIT_NOW) sent = engine.send("quit now");
    engine.closeInput();
    const auto status = engine.waitExit(EXIT_TIMEOUT);
    if (!status) return failure("no exit within " + std::to_string(EXIT_TIMEOUT.count()) + " ms");
    while (engine.readLine(Ms(0))) {
    }
    if (!sent) return failure("cannot write the last command");
    if (*status != 0) return failure("exit status " + std::to_string(*status));
    if (!engine.errorText().empty()) return failure("output on standard error");

    // The whole output: banner, answers and search lines.
    const std::vector<std::string>& out = engine.transcript();
    std::vector<std::string> bestmoves, replies;
    long refusals = 0, readyoks = 0;
    for (size_t i = 1; i < out.size(); ++i) {
        const std::string& l = out[i];
        if (l == "readyok") {
            ++readyoks;
        } else if (l == "Search in progress...") {
            ++refusals;
        } else if (!isSearchLine(l)) {
            return failure("unexpected or broken line '" + l + "'");
        } else if (startsWith(l, "bestmove")) {
            // "bestmove <move>", perhaps with " ponder <reply>".
            const std::vector<std::string> w = words(l);
            bestmoves.push_back(w[1]);
            replies.push_back(w.size() == 4 ? w[3] : "");
        }
    }
    if (readyoks != isreadySent) return failure("readyok count " + std::to_string(readyoks));
    if (long(bestmoves.size()) + refusals != goSent)
        return failure(std::to_string(goSent) + " go, " + std::to_string(bestmoves.size()) + " bestmove, " +
                       std::to_string(refusals) + " refused");

    tally.commands += long(seq.steps.size()) + 1;
    tally.searches += long(bestmoves.size());
    tally.refused += refusals;
    tally.noMove += std::count(bestmoves.begin(), bestmoves.end(), "(none)");
    tally.fullyMatched += allTracked;

    // With every go's acceptance known, the k-th best move answers the k-th accepted go.
    if (allTracked) {
        if (accepted.size() != bestmoves.size()) return failure("accepted searches and best moves differ in number");
        for (size_t k = 0; k < accepted.size(); ++k) {
            const Step& go = *accepted[k];
            const bool ok = go.noMoveExpected ? bestmoves[k] == "(none)" : isLegalMove(go.root, bestmoves[k]);
            if (!ok) return failure("best move " + bestmoves[k] + " does not answer '" + go.text + "'");
            if (!replies[k].empty() && !isLegalLine(go.root, {bestmoves[k], replies[k]}))
                return failure("ponder move " + replies[k] + " is no reply to " + bestmoves[k]);
        }
    } else {
        for (const std::string& m : bestmoves) {
            bool ok = false;
            for (const Step& step : seq.steps)
                if (step.kind == Kind::GO) ok = ok || (step.noMoveExpected ? m == "(none)" : isLegalMove(step.root, m));
            if (!ok) return failure("best move " + m + " answers no go of the session");
        }
    }
    return "";
}

TEST(Stress, RandomSessions) {
    ensureKeys();
    const long count = envOr("TESSARYN_STRESS_SEQUENCES", 200);
    const uint64_t seed = uint64_t(envOr("TESSARYN_STRESS_SEED", 20261221));
    const long jobs = std::max(1L, envOr("TESSARYN_STRESS_JOBS", 4));
    const std::string engine = enginePath();

    std::atomic<long> next{0};
    std::mutex failuresMutex;
    std::vector<std::string> failures;
    long failed = 0;
    Tally total;
    std::vector<std::thread> workers;
    for (long j = 0; j < jobs; ++j)
        workers.emplace_back([&] {
            for (long i; (i = next++) < count;) {
                const Sequence seq = makeSequence(seed + uint64_t(i));
                Tally tally;
                const std::string result = runSequence(engine, seq, tally);
                std::lock_guard<std::mutex> lock(failuresMutex);
                total.commands += tally.commands;
                total.searches += tally.searches;
                total.refused += tally.refused;
                total.noMove += tally.noMove;
                total.fullyMatched += tally.fullyMatched;
                if (result.empty()) continue;
                ++failed;
                if (failures.size() < 5) failures.push_back(result);
                if (failed <= 50) std::printf("[ stress   ] %s\n", result.substr(0, result.find('\n')).c_str());
            }
        });
    for (std::thread& w : workers) w.join();

    std::printf("[ stress   ] %ld sequences from seed %llu against %s: %ld failed\n", count,
                static_cast<unsigned long long>(seed), engine.c_str(), failed);
    std::printf(
        "[ stress   ] %ld commands, %ld searches (%ld answered \"(none)\"), %ld go refused as in progress, "
        "%ld sessions with every best move matched to its go\n",
        total.commands, total.searches, total.noMove, total.refused, total.fullyMatched);
    EXPECT_EQ(failed, 0);
    for (const std::string& f : failures) ADD_FAILURE() << f;
}

}  // namespace
