// Ordering scores.
#include "search/ordering.h"

#include <cstddef>
#include <cstring>

#include "board/orderingbonus.h"

namespace {

// The marked moves: the internal-search move, the hash move and the two killers. A
// marked record takes the mark's type, and the mark's bonus replaces its type's.
enum Mark { IID_MARK, HASH_MARK, KILLER_1_MARK, KILLER_2_MARK };
constexpr struct {
    int8_t type;
    int bonus;
} MARKS[] = {{NO_MOVE_TYPE, ORDERING_BONUS.iidMove},
             {HASH_MOVE, ORDERING_BONUS.hashMove},
             {KILLER_1, ORDERING_BONUS.killer1},
             {KILLER_2, ORDERING_BONUS.killer2}};

// `base` is the record's score before any bonus.
inline void mark(Move& m, Mark k, int base) {
    m.type = MARKS[k].type;
    m.score = base + MARKS[k].bonus;
}

// The value of the moving piece minus the value of the piece it takes. Both values are
// read in the phase of the position the evaluator evaluated last, not of this board:
// the node counts depend on exactly that, so the board's own phase is not passed.
inline int materialDifference(const Board& board, const Evaluator& evaluator, const Move& m, Piece victim) {
    return evaluator.pieceValue(board, board.squares[m.from]) - evaluator.pieceValue(board, victim);
}

// Bonus by the type a record has after the special moves have been recognised.
inline int typeBonus(const Move& m, const Board& board, const int history[13][64]) {
    switch (m.type) {
        case PROMOTION: return ORDERING_BONUS.promotion;
        case QUIET: return ORDERING_BONUS.quiet + history[pieceTypeOf[board.squares[m.from]]][m.to];
        default: return captureBonus(m.type);
    }
}

// A record's from, to and promotion as one number: equal exactly when sameAs() holds.
inline uint32_t squaresAndPromotion(const Move& m) {
    static_assert(offsetof(Move, from) == 0 && offsetof(Move, to) == 1 && offsetof(Move, promotion) == 2);
    uint32_t w;
    std::memcpy(&w, &m, sizeof w);
    return w & 0xFFFFFFu;
}

// No record's squaresAndPromotion() has bits above the low 24.
constexpr uint32_t NO_RECORD = ~0u;

}  // namespace

void scorePvMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator, const SearchPly& node,
                  const int history[13][64]) {
    const Move* const iidMove = node.iidMove;
    const Move* const hashMove = node.hashMove;
    const Move* const killers = node.killers;
    const bool root = node.ply == 0;
    for (int i = 0; i < list.count(); ++i) {
        Move& m = list[i];
        const Piece victim = board.squares[m.to];
        int base = m.score;
        if (victim != NO_PIECE) {
            const int diff = materialDifference(board, evaluator, m, victim);
            base = root ? m.score + diff : diff;
        }
        if (iidMove && m.sameAs(*iidMove))
            mark(m, IID_MARK, base);
        else if (hashMove && m.sameAs(*hashMove))
            mark(m, HASH_MARK, base);
        else if (m.sameAs(killers[0]))
            mark(m, KILLER_1_MARK, base);
        else if (m.sameAs(killers[1]))
            mark(m, KILLER_2_MARK, base);
        else
            m.score = base + typeBonus(m, board, history);
    }
    list.toFront(list.firstBest());
    list.rewind();
}

void generatePvMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator, const SearchPly& node,
                     const int history[13][64]) {
    const Move* const iidMove = node.iidMove;
    const Move* const hashMove = node.hashMove;
    const Move* const killers = node.killers;
    // The generators write every record's score as the loop of scorePvMoves() would
    // (the capture words are the same bonuses on the same material difference); only
    // the internal-search move, the hash move and the killers are left to mark.
    // The capture words' row is the one of the phase the evaluator saw last (see
    // materialDifference()).
    const int row = blendRowIndex(evaluator.getGamePhase(), board.moveCounter);
    board.generateCaptures(list, board.sideToMove, *quiescenceWordsByRow[row]);
    board.generateNonCaptures(
        list, board.sideToMove,
        QuietScores{history, NEW_RECORD_SCORE + ORDERING_BONUS.quiet, NEW_RECORD_SCORE + ORDERING_BONUS.promotion});

    const Move* const first = iidMove ? iidMove : hashMove;
    const uint32_t firstKey = first ? squaresAndPromotion(*first) : NO_RECORD;
    const uint32_t killer1 = squaresAndPromotion(killers[0]);
    const uint32_t killer2 = squaresAndPromotion(killers[1]);
    int best = 0;
    for (int i = 0; i < list.count(); ++i) {
        Move& m = list[i];
        const uint32_t k = squaresAndPromotion(m);
        if (k == firstKey || k == killer1 || k == killer2) {
            // A marked capture's base is its material difference, as in scorePvMoves().
            const Piece victim = board.squares[m.to];
            const int base = victim != NO_PIECE ? materialDifference(board, evaluator, m, victim) : NEW_RECORD_SCORE;
            mark(m,
                 k == firstKey  ? (iidMove ? IID_MARK : HASH_MARK)
                 : k == killer1 ? KILLER_1_MARK
                                : KILLER_2_MARK,
                 base);
        }
        if (m.score > list[best].score) best = i;
    }
    list.toFront(best);
}

namespace {

// The capture words of the quiescence ordering for one row of blended material. A
// capture-promotion's mover is a pawn, of either colour: both are worth the same.
constexpr CaptureWords quiescenceWordsOf(const BlendRow& row) {
    static_assert(openingMaterial[WHITE_PAWN] == openingMaterial[BLACK_PAWN] &&
                  endgameMaterial[WHITE_PAWN] == endgameMaterial[BLACK_PAWN]);
    CaptureWords w{};
    for (Piece v = 0; v < 13; ++v) {
        for (Piece a = 0; a < 13; ++a) {
            const int type = captureTypeOf(a, v);
            const int score = v == NO_PIECE ? NEW_RECORD_SCORE : row.material[a] - row.material[v];
            w.byPieces[a][v] = moveWordType(type) | moveWordScore(score + captureBonus(type));
        }
        const int score = v == NO_PIECE ? NEW_RECORD_SCORE : row.material[WHITE_PAWN] - row.material[v];
        w.promotions[v] = moveWordType(PROMOTION_CAPTURE) | moveWordScore(score + captureBonus(PROMOTION_CAPTURE));
    }
    return w;
}

constexpr bool sameMaterial(const BlendRow& a, const BlendRow& b) {
    for (Piece p = 0; p < 13; ++p)
        if (a.material[p] != b.material[p]) return false;
    return true;
}

// The first row with the same material as row r.
constexpr int firstRowLike(int r) {
    int q = 0;
    while (!sameMaterial(blendRows[q], blendRows[r])) ++q;
    return q;
}

constexpr int countMaterialRows() {
    int n = 0;
    for (int r = 0; r <= ENDGAME_ROW; ++r) n += firstRowLike(r) == r;
    return n;
}

// Only pawns and knights change value, and only from move counter 30 on: a dozen rows
// of distinct material, each with its words.
constexpr int MATERIAL_ROWS = countMaterialRows();

struct QuiescenceWords {
    std::array<uint8_t, ENDGAME_ROW + 1> ofRow;  // blend row -> index into `words`
    std::array<CaptureWords, MATERIAL_ROWS> words;
};

constexpr QuiescenceWords quiescenceWords = [] {
    QuiescenceWords q{};
    int n = 0;
    for (int r = 0; r <= ENDGAME_ROW; ++r) {
        const int first = firstRowLike(r);
        if (first == r) q.words[n++] = quiescenceWordsOf(blendRows[r]);
        q.ofRow[r] = first == r ? uint8_t(n - 1) : q.ofRow[first];
    }
    return q;
}();

}  // namespace

constinit const std::array<const CaptureWords*, ENDGAME_ROW + 1> quiescenceWordsByRow = [] {
    std::array<const CaptureWords*, ENDGAME_ROW + 1> t{};
    for (int r = 0; r <= ENDGAME_ROW; ++r) t[r] = &quiescenceWords.words[quiescenceWords.ofRow[r]];
    return t;
}();
