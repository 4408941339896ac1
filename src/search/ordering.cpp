// Ordering scores.
#include "search/ordering.h"

namespace {

// Bonus by the type a record has after the special moves have been recognised.
inline int typeBonus(const Move& m, const Board& board, const int history[13][64]) {
    switch (m.type) {
        case PROMOTION_CAPTURE: return 70000;
        case PROMOTION: return 60000;
        case GOOD_CAPTURE: return 55000;
        case EQUAL_CAPTURE: return 50000;
        case BAD_CAPTURE: return -9000;
        case QUIET: return 5000 + history[pieceTypeOf[board.squares[m.from]]][m.to];
        default: return 0;
    }
}

}  // namespace

void orderPvMoves(MoveIterator& list, const Board& board, const Evaluator& evaluator, int ply, const Move* iidMove,
                  const Move* hashMove, const Move killers[2], const int history[13][64]) {
    for (int i = 0; i < list.count(); ++i) {
        Move& m = list[i];
        const Piece victim = board.squares[m.to];
        if (victim != NO_PIECE) {
            int diff = evaluator.pieceValue(board, board.squares[m.from]) - evaluator.pieceValue(board, victim);
            m.score = ply == 0 ? m.score + diff : diff;
        }
        if (iidMove && m.sameAs(*iidMove)) {
            m.type = NO_MOVE_TYPE;
            m.score += 90000;
        } else if (hashMove && m.sameAs(*hashMove)) {
            m.type = HASH_MOVE;
            m.score += 80000;
        } else if (m.sameAs(killers[0])) {
            m.type = KILLER_1;
            m.score += 45000;
        } else if (m.sameAs(killers[1])) {
            m.type = KILLER_2;
            m.score += 40000;
        }
        m.score += typeBonus(m, board, history);
    }
    list.sort();
    list.rewind();
}

namespace {

constexpr int quiescenceBonus(int type) {
    switch (type) {
        case PROMOTION_CAPTURE: return 70000;
        case GOOD_CAPTURE: return 55000;
        case EQUAL_CAPTURE: return 50000;
        case BAD_CAPTURE: return -9000;
        default: return 0;
    }
}

// The capture words of the quiescence ordering for one row of blended material. A
// capture-promotion's mover is a pawn, of either colour: both are worth the same.
constexpr CaptureWords quiescenceWordsOf(const BlendRow& row) {
    static_assert(openingMaterial[WHITE_PAWN] == openingMaterial[BLACK_PAWN] &&
                  endgameMaterial[WHITE_PAWN] == endgameMaterial[BLACK_PAWN]);
    CaptureWords w{};
    for (Piece v = 0; v < 13; ++v) {
        for (Piece a = 0; a < 13; ++a) {
            const int type = captureTypeOf(a, v);
            const int score = v == NO_PIECE ? -32000 : row.material[a] - row.material[v];
            w.byPieces[a][v] = moveWordType(type) | moveWordScore(score + quiescenceBonus(type));
        }
        const int score = v == NO_PIECE ? -32000 : row.material[WHITE_PAWN] - row.material[v];
        w.promotions[v] = moveWordType(PROMOTION_CAPTURE) | moveWordScore(score + quiescenceBonus(PROMOTION_CAPTURE));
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
