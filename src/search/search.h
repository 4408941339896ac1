// One search run: iterative deepening over a principal-variation search with a
// quiescence search at its leaves, and the progress and result lines it writes.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/gamerecord.h"
#include "board/legality.h"
#include "eval/evaluator.h"
#include "search/limits.h"
#include "search/linesink.h"
#include "search/movelist.h"
#include "search/ordering.h"
#include "search/pvline.h"
#include "search/searchclock.h"
#include "search/searchply.h"
#include "search/strength.h"
#include "search/tt.h"

constexpr int MATE_SCORE = 20000;    // bound of the root window; mate at ply p scores p - 20000
constexpr int MATE_DISPLAY = 19700;  // beyond this a score is shown as a mate
constexpr int MAX_QUIESCENCE = 30;   // capture plies below a leaf
constexpr int MAX_SEARCH_PLY = 29;   // deeper nodes return their evaluation

class SimplePVSearch {
public:
    explicit SimplePVSearch(Board* board);

    // Environment: the table in use (may be null), and where output lines go.
    TranspositionTable* table = nullptr;
    LineSink output = dropLine;

    Board* board;
    int score = 0;
    bool printInfo = true;
    int64_t nodes = 0;
    Evaluator evaluator;
    // When the search stops: its depth limit and deadlines (the time fields live there),
    // its node limit, the searching flag that "stop" clears and the ponderhit. Set
    // through setLimits() only; the agent wires its flag and ponderhit into it.
    SearchClock clock;
    MoveIterator rootMoves;
    // One entry per ply: stack[p].ply is p, and the killers of ply p live in stack[p].
    SearchPly stack[KILLER_PLIES];
    int history[13][64];
    // The game that led to the root (null: the root alone), for the printed line.
    const GameRecord* game = nullptr;
    // How many best lines each iteration finds and prints (capped by the legal root
    // moves); with one, the search and its output are those of a plain search.
    int multiPv = 1;
    // Whether "bestmove" names the reply the search expects, as " ponder <move>".
    bool showPonderMove = false;
    // Syzygy tables, read when the search starts: positions with at most `pieces` pieces
    // (0: no probing) and no castling right are probed, at nodes of at least
    // `probeDepth` (any depth with fewer pieces) whose last move was a capture or a pawn
    // move, and at the root; `fiftyMoveRule` says whether a cursed win is a draw.
    // `showHits` (tables were found) adds the hit count to the info lines.
    struct Tablebases {
        int pieces = 0;
        int probeDepth = 1;
        bool fiftyMoveRule = true;
        bool showHits = false;
    } tablebases;
    int64_t tbHits = 0;
    // Whether each score carries the side to move's win, draw and loss chances.
    bool showWdl = false;

    // The one way to configure a search: the limits of a "go" line, the budget of a
    // timed search, and how long the first iteration may run at most. Without a call
    // the search goes to depth 80 with no other limit.
    void setLimits(const SearchLimits& l, int64_t budgetMs = 0,
                   int64_t firstIterationLimitMs = FIRST_ITERATION_GRACE_MS) {
        clock.setLimits(l, budgetMs, firstIterationLimitMs);
    }
    // Plays as the weaker player of `level` (after setLimits() and the tables' settings):
    // the level's node budget at the clock whose move budget is `clockBudgetMs` (0: this
    // search's own budget, none when untimed), or the line's node limit when smaller;
    // several best lines found and the move drawn among them with draws from `seed`; no
    // tables (a weaker player does not play endgames perfectly); and a timed move no
    // quicker than its pace.
    void limitStrength(const StrengthLevel& level, uint64_t seed, int64_t clockBudgetMs = 0);
    void search();
    int getScore() const { return score; }
    // Whether to stop, given the searching flag: at once when it is clear, and when a
    // node or time limit has passed, tested every few hundred calls.
    [[gnu::always_inline]] bool shouldStop(bool searchingFlag) { return clock.shouldStop(searchingFlag, nodes); }
    static int64_t currentTimeMs() { return SearchClock::nowMs(); }
    static int64_t currentTimeUs() { return SearchClock::nowUs(); }

    // The node's ply, kind and line are those of `node`, an entry of `stack`; its
    // children use the next entry.
    int pvSearch(Board& b, int alpha, int beta, int depth, SearchPly* node);
    int quiescence(Board& b, int alpha, int beta, int depthLeft, PvLine& pv);
    // The tables' value of a node (see `tablebases`), the hit counted and stored as an
    // exact score; false when the node is not probed or the tables cannot tell.
    bool probeTablebase(Board& b, int depth, int ply, int& value);
    // The root moves, the deepening, and the answer.
    int iterativeDeepening(Board& b);

    // Text of a score for the info line: "cp N" or "mate N".
    static std::string scoreText(int s);
    // How many moves a line shown with this score holds at most: a mate in k takes
    // 2k - 1 moves, being mated in k takes 2k; other scores do not bound the line.
    static int mateLineLength(int s);
    // The text of pv as printed: its moves up to (not including) the first one that is
    // not legal when the line is played from `root`, up to (including) the first one
    // that draws by the fifty-move rule or by a threefold repetition in the game, and
    // at most `maxMoves` of them.
    static std::string printedLine(const Board& root, const PvLine& pv, const GameRecord& game, int maxMoves);

private:
    // The steps of pvSearch() that take more than a line, in the order it takes them
    // (their numbers are those of its comments); each is inlined into it.
    int leafValue(Board& b, int alpha, int beta, int depth, int ply, PvLine& childLine);
    bool tableCut(Board& b, int alpha, int beta, int depth, int ply, Move& hashMove, int& value);
    bool nullMoveCut(Board& b, int beta, int depth, SearchPly* node, PvLine& childLine, int& value);
    void internalSearch(Board& b, int alpha, int beta, int depth, SearchPly* node, PvLine& iidLine);
    void orderMoves(Board& b, MoveIterator& list, SearchPly* node, const Move* hashMove, const PvLine& iidLine);
    int searchMoves(Board& b, int alpha, int beta, int depth, SearchPly* node, MoveIterator& list, bool inCheck,
                    PvLine& childLine);
    bool makeLegalMove(Board& b, const Move& m, bool sorted, std::optional<Legality>& legality, Bitboard ownPawns,
                       MoveBackup& backup);
    int searchChild(Board& b, int a, int beta, int depth, bool first, SearchPly* child);
    int endOfNode(Board& b, int alpha, int a, int depth, SearchPly* node);
    // Whether a node of this ply stores its result: every node but the root of a line
    // after the first, which searches the root without the moves of the lines before
    // it (`rootList` is then not the generated root list).
    bool storesHere(int ply) const { return ply > 0 || rootList == &rootMoves; }

    // What the lines of an iteration show of the root: the game for the draws that end
    // the printed line, whether it has a legal move and is in check (for the score of a
    // root without moves), and when the search began.
    struct RootReport {
        const Board& board;
        const GameRecord& game;
        bool hasMove;
        bool inCheck;
        int64_t startUs;
    };

    // Searches depth 1, 2, ... up to the last depth until a test below ends it, printing
    // every finished iteration; returns the best root move of the last one adopted
    // (from NO_SQUARE when none was).
    Move deepen(Board& b, const RootReport& root);
    // One iteration: the root searched to depth d with the full window, its line in pv.
    int searchRoot(Board& b, int d, PvLine& pv);
    // The further best lines of iteration d, after line 1 (lines[0]): line i searches the
    // root without the first moves of lines 1..i-1 and stores nothing at the root.
    // Returns how many lines are complete (a stop cuts the one it interrupts).
    int searchMoreLines(Board& b, int d, int count);
    // Whether the root's value has been the same for the last eleven iterations (the
    // values of iterations 1..d in `values`, by (depth - 1) mod 128).
    static bool rootValueSettled(const int values[128], int d);
    // Whether the score shows a mate within the mate limit of the "go" line.
    bool mateLimitReached(int bestScore) const;
    // The lines of a finished iteration, and of the search's end when a stop cut it.
    // With several lines, each line's own "multipv" line after the one depth line.
    void reportIteration(const RootReport& root, int d, const PvLine* lines, int count, int64_t iterationsUs);
    void reportStop(const RootReport& root);
    // Waits until the search may answer (see SearchClock::waitToAnswer()) and prints
    // the best move.
    void answer(const Move& best);
    std::string hashFullText() const;
    // A weaker player's move, drawn among the lines of the last iteration that found
    // them all; writes the score line of the move drawn (again after a ponderhit), which
    // the ponder move follows.
    Move pickWeakerMove(const RootReport& root);
    // The root answered from the tables when they hold it: each line printed, the best
    // move in `best`; false when the search must run. With the win/draw/loss tables only,
    // the root's moves are narrowed to those that keep its value.
    bool answerFromTablebase(Board& b, Move& best);
    // " wdl W D L" for a score of the root, when asked for.
    std::string wdlText(int score) const;
    // " tbhits T" when tables were found.
    std::string tbHitsText() const;
    // The lines of the adopted iteration again, with the whole search's time and nodes:
    // a client reads a move's score from the last lines before "bestmove".
    void repeatAdoptedLines();
    // " ponder <move>" when asked for and the last adopted line goes on after `best`.
    std::string ponderText(const Move& best) const;

    // The stop test of the hot path (see SearchClock::stopRequested()).
    [[gnu::always_inline]] bool stopRequested() { return clock.stopRequested(nodes); }

    // The lines of an iteration with several (line 1 first), how many there are, and
    // the root moves that a line after the first searches (which stores nothing at the
    // root: `rootList` then points to `lineMoves`).
    int lineCount = 1;
    // How many of them are printed: all but for a weaker player, who finds more lines
    // than it shows.
    int shownLines = 1;
    std::vector<PvLine> lines;
    MoveIterator lineMoves;
    const MoveIterator* rootList = &rootMoves;
    // The printed line of the last adopted iteration (line 1), for the ponder move.
    std::string lastLine;
    // A weaker player: its level (none at full strength), the draws of its move, and the
    // lines of the last iteration that found all of them (and its depth, 0 before one
    // did).
    std::optional<StrengthLevel> strength;
    StrengthRandom random{0};
    std::vector<PvLine> choiceLines;
    int choiceDepth = 0;
    // The root position and the material of it that the win/draw/loss model reads.
    const Board* rootBoard = nullptr;
    int rootMaterial = 0;
    // The score lines of the adopted iteration, each as the text before " time" and the
    // text from " pv" on, and whether they were printed while the search pondered (then
    // they are printed again before "bestmove" when the ponderhit has come since).
    struct ScoreLine {
        std::string head;
        std::string pv;
    };
    std::vector<ScoreLine> adoptedLines;
    bool adoptedWhilePondering = false;
    int64_t searchStartUs = 0;
};
