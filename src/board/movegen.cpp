// Pseudo-legal move generation: captures and non-captures, each in a fixed order
// (pawns, knights, bishops, rooks, queens, king, then castling), squares lowest first.
#include <cstring>

#include "board/bitcast.h"
#include "board/board.h"
#include "board/movebuffer.h"
#include "board/orderingbonus.h"

namespace {

constexpr Bitboard FILE_A = 0x0101010101010101ULL;
constexpr Bitboard FILE_H = FILE_A << 7;
constexpr Bitboard RANK_2 = 0xFFULL << 8;
constexpr Bitboard RANK_3 = 0xFFULL << 16;
constexpr Bitboard RANK_6 = 0xFFULL << 40;
constexpr Bitboard RANK_7 = 0xFFULL << 48;

// A move record as one 64-bit word in the layout of Move (board/capturewords.h): from,
// to, promotion and type in the low four bytes, the score above. A piece's moves share
// everything but `to`, so each target costs one OR and one store.
constexpr uint64_t movePattern(unsigned from, Piece promotion, int type) {
    return uint64_t(from) | uint64_t(uint8_t(promotion)) << 16 | moveWordType(type) | moveWordScore(NEW_RECORD_SCORE);
}
constexpr uint64_t toField(unsigned to) { return uint64_t(to) << 8; }
constexpr uint64_t QUIET_WORD = movePattern(0, NO_PIECE, QUIET) & 0xFFFFFFFFu;  // the score comes from a Scores
// A capture's type and score come from its CaptureWords entry.
constexpr uint64_t CAPTURE_MOVE = uint64_t(uint8_t(NO_PIECE)) << 16;

static_assert(sizeof(Move) == 8 && std::endian::native == std::endian::little);
static_assert(std::bit_cast<Move>(movePattern(12, NO_PIECE, QUIET) | toField(28)).to == 28);
static_assert(std::bit_cast<Move>(movePattern(12, NO_PIECE, QUIET)).promotion == NO_PIECE);
static_assert(std::bit_cast<Move>(movePattern(12, NO_PIECE, QUIET)).score == NEW_RECORD_SCORE);

// How the non-capture generator scores its records: PATTERN is in every quiet move's
// word, of() adds the rest of the score, promotion() is a promotion's.
// Every non-capture's record gets the new record's score (already in the pattern).
struct PlainScores {
    static constexpr uint64_t PATTERN = moveWordScore(NEW_RECORD_SCORE);
    static constexpr uint64_t of(PieceType, unsigned) { return 0; }
    static constexpr uint64_t promotion() { return PATTERN; }
};
// Scores by piece type and target, for an ordering that wants them written at once.
struct TableScores {
    static constexpr uint64_t PATTERN = 0;
    const QuietScores& s;
    uint64_t of(PieceType type, unsigned to) const { return moveWordScore(s.base + s.bonus[type][to]); }
    uint64_t promotion() const { return moveWordScore(s.promotion); }
};
static_assert(std::bit_cast<Move>(CAPTURE_MOVE | generatorCaptureWords.byPieces[WHITE_PAWN][BLACK_QUEEN]).type ==
              GOOD_CAPTURE);

// The squares a bishop or a rook on s reaches on an empty board: a slider with no enemy
// piece on them has no capture, without a lookup of its attacks.
constexpr auto diagonalLines = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = diagonalRays[s] | antiDiagonalRays[s];
    return t;
}();
constexpr auto straightLines = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = fileRays[s] | rankRays[s];
    return t;
}();

// The squares next to s on its diagonals, and on its rank and file.
constexpr auto diagonalSteps = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = kingAttacks[s] & diagonalLines[s];
    return t;
}();
constexpr auto straightSteps = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = kingAttacks[s] & straightLines[s];
    return t;
}();

// Unsigned square numbers index the tables without sign extension.
inline unsigned popSquare(Bitboard& b) { return unsigned(popLowest(b)); }

// Writes into a move buffer through a local pointer and stores the count once at the
// end. A full buffer takes no more moves: they are dropped, as MoveBuffer::add drops them.
// The room is checked once per piece, for the most moves one piece can add; only a
// nearly full list takes the slower path that checks every move.
class MoveWriter {
public:
    static constexpr long MOST_PER_PIECE = 27;  // a queen in the middle of an empty board

    explicit MoveWriter(MoveBuffer& buffer)
        : list(buffer), out(buffer.moves + buffer.count), end(buffer.moves + MAX_MOVES) {}
    ~MoveWriter() { list.count = int(out - list.moves); }
    MoveWriter(const MoveWriter&) = delete;
    MoveWriter& operator=(const MoveWriter&) = delete;

    // The most pushes the pawns of one side can have: two for each of at most 48 pawns
    // off the seventh rank, four promotions for each of at most 8 on it.
    static constexpr long MOST_PAWN_PUSHES = 48 * 2 + 8 * 4;

    long room() const { return end - out; }
    bool roomy() const { return room() >= MOST_PER_PIECE; }
    // Stored as one word (a Move assigned field by field takes two stores).
    void put(uint64_t word) { std::memcpy(out++, &word, sizeof word); }
    // Writes the move and keeps it only when `keep` is 1; needs room for one move.
    void putIf(uint64_t word, uint64_t keep) {
        std::memcpy(out, &word, sizeof word);
        out += keep;
    }
    void add(uint64_t word) {
        if (out != end) put(word);
    }

    // One move per target square, lowest first, each with its score from `scores`.
    template <class Scores>
    void addAll(uint64_t pattern, Bitboard targets, const Scores& scores, PieceType type) {
        if (!targets) return;
        if (roomy())
            while (targets) {
                const unsigned t = popSquare(targets);
                put(pattern | toField(t) | scores.of(type, t));
            }
        else
            while (targets) {
                const unsigned t = popSquare(targets);
                add(pattern | toField(t) | scores.of(type, t));
            }
    }
    // One capture per target square, lowest first, each typed by its own victim.
    TESSARYN_WORD32_INLINE void addCaptures(uint64_t pattern, const uint64_t* typeByVictim, const uint8_t* squares,
                                            Bitboard targets) {
        if (!targets) return;
        const bool room = roomy();
#ifdef TESSARYN_WORD32
        // The targets half by half, and the word as its two halves: composed as one
        // 64-bit word, the compiler does not see that `to` leaves the high half alone.
        // Each half is stored on its own (a pair in an array also went to the stack).
        const uint32_t low = uint32_t(pattern), high = uint32_t(pattern >> 32);
        Move* o = out;
        forEachSquare(targets, [&](Square t) {
            const uint64_t victim = typeByVictim[squares[t]];
            if (room || o != end) {
                const uint32_t first = low | unsigned(t) << 8 | uint32_t(victim),
                               second = high | uint32_t(victim >> 32);
                unsigned char* const at = reinterpret_cast<unsigned char*>(o++);
                std::memcpy(at, &first, sizeof first);
                std::memcpy(at + sizeof first, &second, sizeof second);
            }
        });
        out = o;
#else
        while (targets) {
            const unsigned t = popSquare(targets);
            const uint64_t word = pattern | toField(t) | typeByVictim[squares[t]];
            if (room)
                put(word);
            else
                add(word);
        }
#endif
    }
    // Queen, rook, bishop and knight, in that order.
    void addPromotions(unsigned from, unsigned to, Color c, int type, uint64_t score) {
        addPromotions(uint64_t(from) | toField(to) | moveWordType(type) | score, c);
    }
    // The same with the squares, type and score of `base` (which has no promotion piece).
    void addPromotions(uint64_t base, Color c) {
        const Piece queen = pieceByColorAndType[c][QUEEN];
        add(base | uint64_t(queen) << 16);
        add(base | uint64_t(queen - 1) << 16);
        add(base | uint64_t(queen - 2) << 16);
        add(base | uint64_t(queen - 3) << 16);
    }

private:
    MoveBuffer& list;
    Move* out;
    Move* const end;
};

static_assert(QUEEN - 1 == ROOK && QUEEN - 2 == BISHOP && QUEEN - 3 == KNIGHT);

}  // namespace

void Board::generateCaptures(MoveBuffer& moves, Color c, const CaptureWords& words) const {
    MoveWriter w(moves);
    const Bitboard enemy = colorPieces[c ^ 1];
    const Bitboard occ = occupancy();
    const Piece first = pieceByColorAndType[c][PAWN];

    // Pawns: only those that reach a target are visited; a pawn on its seventh rank
    // captures with the four promotions.
    Bitboard targets = enemy;
    if (enPassant != NO_SQUARE) targets |= bit(c == WHITE ? enPassant + 8 : enPassant - 8);
    const Bitboard reaching = c == WHITE ? ((targets & ~FILE_A) >> 9) | ((targets & ~FILE_H) >> 7)
                                         : ((targets & ~FILE_H) << 9) | ((targets & ~FILE_A) << 7);
    const Bitboard seventh = c == WHITE ? RANK_7 : RANK_2;
    for (Bitboard b = pieces[first] & reaching; b;) {
        const unsigned from = popSquare(b);
        const Bitboard to = pawnCaptures[c][from] & targets;
        if (squareBit[from] & seventh)
            for (Bitboard t = to; t;) {
                const unsigned target = popSquare(t);
                w.addPromotions(from | toField(target) | words.promotions[squares[target]], c);
            }
        else
            w.addCaptures(CAPTURE_MOVE | from, words.byPieces[first].data(), squares, to);
    }

    for (Bitboard b = pieces[first + KNIGHT]; b;) {
        const unsigned s = popSquare(b);
        w.addCaptures(CAPTURE_MOVE | s, words.byPieces[first + KNIGHT].data(), squares, knightAttacks[s] & enemy);
    }
    // A slider has no capture when no enemy piece stands on its lines, or when every
    // square next to it on its lines holds a piece of its own: then it is not looked up.
    const Bitboard notOwn = ~colorPieces[c];
    for (Bitboard b = pieces[first + BISHOP]; b;) {
        const unsigned s = popSquare(b);
        if ((diagonalSteps[s] & notOwn) && (diagonalLines[s] & enemy))
            w.addCaptures(CAPTURE_MOVE | s, words.byPieces[first + BISHOP].data(), squares,
                          bishopAttacks(Square(s), occ) & enemy);
    }
    for (Bitboard b = pieces[first + ROOK]; b;) {
        const unsigned s = popSquare(b);
        if ((straightSteps[s] & notOwn) && (straightLines[s] & enemy))
            w.addCaptures(CAPTURE_MOVE | s, words.byPieces[first + ROOK].data(), squares,
                          rookAttacks(Square(s), occ) & enemy);
    }
    for (Bitboard b = pieces[first + QUEEN]; b;) {
        const unsigned s = popSquare(b);
        if ((kingAttacks[s] & notOwn) && ((diagonalLines[s] | straightLines[s]) & enemy))
            w.addCaptures(CAPTURE_MOVE | s, words.byPieces[first + QUEEN].data(), squares,
                          (bishopAttacks(Square(s), occ) | rookAttacks(Square(s), occ)) & enemy);
    }
    if (const Bitboard k = pieces[first + KING]) {
        const unsigned s = unsigned(lowestSquare(k));
        w.addCaptures(CAPTURE_MOVE | s, words.byPieces[first + KING].data(), squares, kingAttacks[s] & enemy);
    }
}

namespace {

// The pushes and promotions without capture of c's `pawns` onto `empty` squares.
template <class Scores>
[[gnu::always_inline]] inline void pawnPushes(MoveWriter& w, Color c, Bitboard pawns, Bitboard empty,
                                              const Scores& scores) {
    constexpr uint64_t QUIET_MOVE = QUIET_WORD | Scores::PATTERN;
    // Pawns, all at once: `single` are the free squares one step ahead, `twice` the free
    // squares two steps ahead of a pawn on its second rank with the square between free.
    // Walking the pawns that can step, lowest first, gives every pawn's pushes in the
    // order of their squares; pawns on the seventh rank (the highest squares for white,
    // the lowest for black) push with the four promotions. A push's word holds the from
    // square in both of its first two bytes, plus the step in the second; the double
    // step is written always and kept when the pawn has one.
    if (w.room() >= MoveWriter::MOST_PAWN_PUSHES) {
        if (c == WHITE) {
            const Bitboard single = (pawns << 8) & empty;
            const Bitboard twice = ((single & RANK_3) << 8) & empty;
            const Bitboard steppers = single >> 8;
            for (Bitboard b = steppers & ~RANK_7; b;) {
                const unsigned from = popSquare(b);
                const uint64_t word = (QUIET_MOVE + toField(8)) + from * 0x101u;
                w.put(word | scores.of(PAWN, from + 8));
                w.putIf((word + toField(8)) | scores.of(PAWN, from + 16), (twice >> (from + 16)) & 1);
            }
            for (Bitboard b = steppers & RANK_7; b;) {
                const unsigned from = popSquare(b);
                w.addPromotions(from, from + 8, WHITE, PROMOTION, scores.promotion());
            }
        } else {
            const Bitboard single = (pawns >> 8) & empty;
            const Bitboard twice = ((single & RANK_6) >> 8) & empty;
            const Bitboard steppers = single << 8;
            for (Bitboard b = steppers & RANK_2; b;) {
                const unsigned from = popSquare(b);
                w.addPromotions(from, from - 8, BLACK, PROMOTION, scores.promotion());
            }
            for (Bitboard b = steppers & ~RANK_2; b;) {
                const unsigned from = popSquare(b);
                const uint64_t word = (QUIET_MOVE - toField(8)) + from * 0x101u;
                w.putIf((word - toField(8)) | scores.of(PAWN, from - 16), (twice >> (from - 16)) & 1);
                w.put(word | scores.of(PAWN, from - 8));
            }
        }
    } else {
        for (Bitboard b = pawns; b;) {  // the list is nearly full: one pawn at a time
            const unsigned from = popSquare(b);
            Bitboard pushes = empty & fileRays[from] & pawnMoves[c][from];
            if (rankOf(int(from)) == (c == WHITE ? 1 : 6) && !(squareBit[c == WHITE ? from + 8 : from - 8] & empty))
                pushes = 0;
            while (pushes) {
                const unsigned to = popSquare(pushes);
                if (rankOf(int(from)) == (c == WHITE ? 6 : 1))
                    w.addPromotions(from, to, c, PROMOTION, scores.promotion());
                else
                    w.add(QUIET_MOVE | from | toField(to) | scores.of(PAWN, to));
            }
        }
    }
}

template <class Scores>
[[gnu::always_inline]] inline void nonCaptures(const Board& board, MoveBuffer& moves, Color c, const Scores& scores) {
    const Bitboard* const pieces = board.pieces;
    constexpr uint64_t QUIET_MOVE = QUIET_WORD | Scores::PATTERN;
    MoveWriter w(moves);
    const Bitboard occ = board.occupancy();
    const Bitboard empty = ~occ;
    const Piece first = pieceByColorAndType[c][PAWN];

    pawnPushes(w, c, pieces[first], empty, scores);

    for (Bitboard b = pieces[first + KNIGHT]; b;) {
        const unsigned s = popSquare(b);
        w.addAll(QUIET_MOVE | s, knightAttacks[s] & empty, scores, KNIGHT);
    }
    // A slider whose neighbouring squares on its lines are all occupied has no quiet
    // move, without a lookup of its attacks.
    for (Bitboard b = pieces[first + BISHOP]; b;) {
        const unsigned s = popSquare(b);
        if (diagonalSteps[s] & empty)
            w.addAll(QUIET_MOVE | s, Board::bishopAttacks(Square(s), occ) & empty, scores, BISHOP);
    }
    for (Bitboard b = pieces[first + ROOK]; b;) {
        const unsigned s = popSquare(b);
        if (straightSteps[s] & empty)
            w.addAll(QUIET_MOVE | s, Board::rookAttacks(Square(s), occ) & empty, scores, ROOK);
    }
    for (Bitboard b = pieces[first + QUEEN]; b;) {
        const unsigned s = popSquare(b);
        if (kingAttacks[s] & empty)
            w.addAll(QUIET_MOVE | s,
                     (Board::bishopAttacks(Square(s), occ) | Board::rookAttacks(Square(s), occ)) & empty, scores,
                     QUEEN);
    }
    if (const Bitboard k = pieces[first + KING]) {
        const unsigned s = unsigned(lowestSquare(k));
        w.addAll(QUIET_MOVE | s, kingAttacks[s] & empty, scores, KING);
    }

    // The cheap part of canCastle() first: a right on that side and an empty path.
    for (const int side : {KING_SIDE, QUEEN_SIDE}) {
        const CastlingWay& way = board.castlingWay(c, side);
        if ((board.castleRights[c] & side) && !(way.empty & occ) && board.canCastle(c, side))
            w.add(QUIET_MOVE | way.king | toField(way.moveTo) | scores.of(KING, way.moveTo));
    }
}

}  // namespace

void Board::generateNonCaptures(MoveBuffer& moves, Color c) const { nonCaptures(*this, moves, c, PlainScores{}); }

void Board::generateNonCaptures(MoveBuffer& moves, Color c, const QuietScores& scores) const {
    nonCaptures(*this, moves, c, TableScores{scores});
}
