// The Syzygy tables through fathom. What this version of the library does, and how the
// engine lives with it:
// - tb_free() followed by tb_init() crashes: tb_free() is never called, and new folders
//   are read by tb_init() alone, which frees the old tables first.
// - Freeing them, it writes "munmap: <the last error>" to standard error for every table
//   a probe had mapped, when munmap() succeeded (it tests the result the wrong way
//   round): those lines are taken out of what tb_init() writes there.
// - tb_init() of an empty path keeps the largest table's size of the old tables, so an
//   empty path only sets the engine's own "no tables" state.
// - Nothing says how many files were found: they are counted here.
// - tb_probe_root() is not thread-safe: only the one search thread probes.
#include "search/tablebase.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "board/movebuffer.h"

#ifdef TESSARYN_SYZYGY
#include "tbprobe.h"
#ifndef _WIN32
#include <unistd.h>

#include <cstdio>
#endif
#endif

namespace tablebase {

namespace {

#ifdef _WIN32
constexpr char PATH_SEPARATOR = ';';
#else
constexpr char PATH_SEPARATOR = ':';
#endif

int largestPieces = 0;

// A table's file name: "K", white's other pieces, "vK", black's, then ".rtbw" or ".rtbz".
bool isTableFile(const std::string& name) {
    const size_t dot = name.size() >= 5 ? name.size() - 5 : std::string::npos;
    if (dot == std::string::npos || (name.compare(dot, 5, ".rtbw") != 0 && name.compare(dot, 5, ".rtbz") != 0))
        return false;
    const std::string pieces = name.substr(0, dot);
    const size_t v = pieces.find('v');
    if (v == std::string::npos || pieces.size() < 3 || pieces[0] != 'K' || v + 1 >= pieces.size() ||
        pieces[v + 1] != 'K')
        return false;
    for (size_t i = 1; i < pieces.size(); ++i)
        if (i != v && i != v + 1 && std::string("PNBRQ").find(pieces[i]) == std::string::npos) return false;
    return true;
}

// The distinct table file names in the folders; a folder that cannot be read holds none.
int countTableFiles(const std::string& path) {
    std::set<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(PATH_SEPARATOR, start);
        if (end == std::string::npos) end = path.size();
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), last; !error && it != last; it.increment(error)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            const std::string name = it->path().filename().string();
            if (isTableFile(name)) names.insert(name);
        }
    }
    return int(names.size());
}

#ifdef TESSARYN_SYZYGY
// The library's square behind the pawn that has just made a double step, 0 for none.
unsigned enPassantTarget(const Board& b) {
    if (b.enPassant == NO_SQUARE) return 0;
    return unsigned(b.sideToMove == WHITE ? b.enPassant + 8 : b.enPassant - 8);
}

// The library's promotion codes: 1 queen, 2 rook, 3 bishop, 4 knight.
unsigned promotionCode(const Move& m) {
    if (m.promotion == NO_PIECE) return TB_PROMOTES_NONE;
    switch (pieceTypeOf[m.promotion]) {
        case QUEEN: return TB_PROMOTES_QUEEN;
        case ROOK: return TB_PROMOTES_ROOK;
        case BISHOP: return TB_PROMOTES_BISHOP;
        default: return TB_PROMOTES_KNIGHT;
    }
}

Bitboard both(const Board& b, PieceType t) { return b.pieces[t] | b.pieces[t + BLACK_PAWN]; }

// Whether the library may be asked about the position at all: it indexes its tables
// by one king of each colour and pawns on ranks 2 to 7, and crashes on a position
// whose side not to move is in check (a FEN can set all of these up). Positions
// reached by legal moves from a legal one always pass; castling rights and more
// pieces than the tables hold are never in them.
bool inTables(const Board& b) {
    constexpr Bitboard FIRST_AND_LAST_RANKS = 0xFF000000000000FFull;
    if (b.castleRights[WHITE] | b.castleRights[BLACK]) return false;
    if (popcount(b.occupancy()) > largestPieces) return false;
    if (popcount(b.pieces[KING]) != 1 || popcount(b.pieces[BLACK_KING]) != 1) return false;
    if (both(b, PAWN) & FIRST_AND_LAST_RANKS) return false;
    return !b.isAttacked(Color(b.sideToMove ^ 1), KING);
}

// tb_init() with standard error caught in a temporary file, and written on without its
// "munmap:" lines.
void initTables(const std::string& path) {
#ifndef _WIN32
    std::FILE* caught = std::tmpfile();
    const int saved = caught ? dup(STDERR_FILENO) : -1;
    if (saved < 0 || dup2(fileno(caught), STDERR_FILENO) < 0) {
        if (saved >= 0) close(saved);
        if (caught) std::fclose(caught);
        tb_init(path.c_str());
        return;
    }
    tb_init(path.c_str());
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(caught);
    char line[512];
    while (std::fgets(line, sizeof line, caught))
        if (std::string(line).rfind("munmap:", 0) != 0) std::fputs(line, stderr);
    std::fclose(caught);
#else
    tb_init(path.c_str());
#endif
}
#endif

}  // namespace

#ifdef TESSARYN_SYZYGY
bool available() { return true; }

Found setPath(const std::string& path) {
    Found found;
    if (path.empty() || path == "<empty>") {
        largestPieces = 0;
        return found;
    }
    found.files = countTableFiles(path);
    initTables(path);
    largestPieces = found.files > 0 ? int(TB_LARGEST) : 0;
    found.pieces = largestPieces;
    return found;
}

Wdl probeWdl(const Board& b) {
    if (!inTables(b)) return UNKNOWN;
    const unsigned r =
        tb_probe_wdl(b.colorPieces[WHITE], b.colorPieces[BLACK], both(b, KING), both(b, QUEEN), both(b, ROOK),
                     both(b, BISHOP), both(b, KNIGHT), both(b, PAWN), 0, 0, enPassantTarget(b), b.sideToMove == WHITE);
    return r == TB_RESULT_FAILED ? UNKNOWN : Wdl(r);
}

bool probeRoot(const Board& root, int halfMoveClock, std::vector<RootMove>& out) {
    out.clear();
    if (!inTables(root)) return false;
    unsigned results[TB_MAX_MOVES];
    const Board& b = root;
    const unsigned r =
        tb_probe_root(b.colorPieces[WHITE], b.colorPieces[BLACK], both(b, KING), both(b, QUEEN), both(b, ROOK),
                      both(b, BISHOP), both(b, KNIGHT), both(b, PAWN), unsigned(std::clamp(halfMoveClock, 0, 255)), 0,
                      enPassantTarget(b), b.sideToMove == WHITE, results);
    if (r == TB_RESULT_FAILED || r == TB_RESULT_CHECKMATE || r == TB_RESULT_STALEMATE) return false;
    Board copy = root;
    MoveBuffer list;
    copy.generateCaptures(list, copy.sideToMove);
    copy.generateNonCaptures(list, copy.sideToMove);
    for (int i = 0; i < TB_MAX_MOVES && results[i] != TB_RESULT_FAILED; ++i) {
        for (int j = 0; j < list.size(); ++j) {
            const Move& m = list[j];
            if (unsigned(m.from) != TB_GET_FROM(results[i]) || unsigned(m.to) != TB_GET_TO(results[i]) ||
                promotionCode(m) != TB_GET_PROMOTES(results[i]))
                continue;
            Move legal;
            if (copy.findLegalMove(m, legal))
                out.push_back({legal, Wdl(TB_GET_WDL(results[i])), int(TB_GET_DTZ(results[i]))});
            break;
        }
    }
    return !out.empty();
}

bool probeRootWdl(const Board& root, std::vector<RootMove>& out) {
    out.clear();
    if (!inTables(root)) return false;
    Board b = root;
    MoveBuffer list;
    b.generateCaptures(list, b.sideToMove);
    b.generateNonCaptures(list, b.sideToMove);
    for (int i = 0; i < list.size(); ++i) {
        Move legal;
        if (!b.findLegalMove(list[i], legal)) continue;
        MoveBackup backup;
        b.doMove(legal, backup);
        const Wdl after = probeWdl(b);
        b.undoMove(backup);
        if (after == UNKNOWN) {
            out.clear();
            return false;
        }
        // The opponent's value turned round: their loss is our win.
        out.push_back({legal, Wdl(WIN - after), 0});
    }
    return !out.empty();
}
#else
bool available() { return false; }

Found setPath(const std::string& path) {
    Found found;
    found.files = path.empty() || path == "<empty>" ? 0 : countTableFiles(path);
    return found;
}

Wdl probeWdl(const Board&) { return UNKNOWN; }

bool probeRoot(const Board&, int, std::vector<RootMove>& out) {
    out.clear();
    return false;
}

bool probeRootWdl(const Board&, std::vector<RootMove>& out) {
    out.clear();
    return false;
}
#endif

int largest() { return largestPieces; }

Wdl counted(Wdl wdl, bool fiftyMoveRule) {
    if (fiftyMoveRule) return wdl;
    if (wdl == CURSED_WIN) return WIN;
    if (wdl == BLESSED_LOSS) return LOSS;
    return wdl;
}

int score(Wdl wdl, int ply, bool fiftyMoveRule) {
    switch (counted(wdl, fiftyMoveRule)) {
        case WIN: return WIN_SCORE - ply;
        case LOSS: return ply - WIN_SCORE;
        case CURSED_WIN: return 1;
        case BLESSED_LOSS: return -1;
        default: return 0;
    }
}

void keepBest(std::vector<RootMove>& moves, bool fiftyMoveRule) {
    Wdl best = UNKNOWN;
    for (const RootMove& m : moves) best = std::max(best, counted(m.wdl, fiftyMoveRule));
    std::erase_if(moves, [&](const RootMove& m) { return counted(m.wdl, fiftyMoveRule) != best; });
    if (best == DRAW) return;
    const bool winning = best > DRAW;
    std::stable_sort(moves.begin(), moves.end(), [winning](const RootMove& x, const RootMove& y) {
        return winning ? x.dtz < y.dtz : x.dtz > y.dtz;
    });
}

}  // namespace tablebase
