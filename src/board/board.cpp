// Board set-up: clearing, the FEN reader, the key from scratch, the diagram and the
// consistency check.
#include "board/board.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "board/zobrist.h"

std::string Move::toString() const {
    if (from < 0 || from >= 64 || to < 0 || to >= 64) return std::string();
    std::string s = std::string(squareNames[from]) + squareNames[to];
    if (promotion >= 0 && promotion < NO_PIECE) s += "pnbrqk"[pieceTypeOf[promotion]];
    return s;
}

Board::Board() { setStartPosition(); }

void Board::setStartPosition() { setFen(startFen); }

void Board::clear() {
    key = 0;
    std::memset(pieces, 0, sizeof pieces);
    std::memset(colorPieces, 0, sizeof colorPieces);
    std::memset(squares, NO_PIECE, sizeof squares);
    fixedPieceSum = 0;
    std::memset(keyHistory, 0, sizeof keyHistory);
    castleRights[WHITE] = castleRights[BLACK] = NO_CASTLE;
    castled[WHITE] = castled[BLACK] = false;
    enPassant = NO_SQUARE;
    sideToMove = WHITE;
    moveCounter = 0;
    halfMoveClock = 0;
    irreversibleAt = 0;
}

namespace {

// The part of the text before its first space (the whole text when there is none).
std::string firstField(const std::string& text) { return text.substr(0, text.find(' ')); }

// The text after its first space; empty when there is none.
std::string afterFirstSpace(const std::string& text) {
    const size_t space = text.find(' ');
    return space == std::string::npos ? std::string() : text.substr(space + 1);
}

// The leading base-10 integer (white space skipped, optional sign) cut to +-limit; 0
// when there is none.
int leadingNumber(const std::string& text, int limit) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    return int(std::clamp<long long>(v, -limit, limit));
}

int rightsFrom(const std::string& field, const char* both, char kingSide, char queenSide) {
    if (field.find(both) != std::string::npos) return BOTH_SIDES;
    if (field.find(kingSide) != std::string::npos) return KING_SIDE;
    if (field.find(queenSide) != std::string::npos) return QUEEN_SIDE;
    return NO_CASTLE;
}

// The squares of one rank from a to b, both included.
Bitboard span(Square a, Square b) {
    const Square low = std::min(a, b), high = std::max(a, b);
    return bit(high) | (bit(high) - bit(low));
}

// The castling of colour c on `side` with the king on `king` and the rook on `rook`
// (both on c's first rank). Reads the key tables: they are drawn before any board.
CastlingWay castlingWayOf(Color c, int side, Square king, Square rook, bool kingTakesRook) {
    const Square base = c == WHITE ? A1 : A8;
    const Square kingTo = base + (side == KING_SIDE ? 6 : 2), rookTo = base + (side == KING_SIDE ? 5 : 3);
    CastlingWay w{};
    w.kingPath = span(king, kingTo);
    w.empty = (w.kingPath | span(rook, rookTo)) & ~bit(king) & ~bit(rook);
    w.king = uint8_t(king);
    w.rook = uint8_t(rook);
    w.kingTo = uint8_t(kingTo);
    w.rookTo = uint8_t(rookTo);
    w.moveTo = uint8_t(kingTakesRook ? rook : kingTo);
    const Piece k = pieceByColorAndType[c][KING], r = pieceByColorAndType[c][ROOK];
    w.kingFlip = bit(king) ^ bit(kingTo);
    w.rookFlip = bit(rook) ^ bit(rookTo);
    w.keyChange =
        pieceSquareKeys[k][king] ^ pieceSquareKeys[k][kingTo] ^ pieceSquareKeys[r][rook] ^ pieceSquareKeys[r][rookTo];
    w.fixedChange = int(fixedPieceBalance[k][kingTo] - fixedPieceBalance[k][king] + fixedPieceBalance[r][rookTo] -
                        fixedPieceBalance[r][rook]);
    return w;
}

// The castling field of a FEN: its third field.
std::string castlingField(const std::string& fen) { return firstField(afterFirstSpace(afterFirstSpace(fen))); }

}  // namespace

bool Board::castlingFieldNamesFiles(const std::string& fen) {
    for (const char ch : castlingField(fen))
        if ((ch >= 'A' && ch <= 'H') || (ch >= 'a' && ch <= 'h')) return true;
    return false;
}

// The king is the lowest one of colour c on its first rank; without one c has no right.
// A letter for a side already given replaces the earlier one.
void Board::readChess960Rights(Color c, const std::string& field) {
    const Square base = c == WHITE ? A1 : A8;
    castleRights[c] = NO_CASTLE;
    setCornerCastlingWays(c, true);
    const Bitboard firstRank = Bitboard(0xFF) << base;
    const Bitboard kings = piecesOf(c, KING) & firstRank, rooks = piecesOf(c, ROOK) & firstRank;
    if (!kings) return;
    const Square king = lowestSquare(kings);
    const Bitboard left = rooks & (bit(king) - 1), right = rooks & ~left & ~bit(king);
    const char kingSide = c == WHITE ? 'K' : 'k', queenSide = c == WHITE ? 'Q' : 'q', fileA = c == WHITE ? 'A' : 'a';
    for (const char ch : field) {
        Square rook = NO_SQUARE;
        if (ch == kingSide && right)
            rook = highestSquare(right);
        else if (ch == queenSide && left)
            rook = lowestSquare(left);
        else if (ch >= fileA && ch <= fileA + 7 && (rooks & bit(base + (ch - fileA))))
            rook = base + (ch - fileA);
        if (rook == NO_SQUARE || rook == king) continue;
        const int side = rook > king ? KING_SIDE : QUEEN_SIDE;
        castleRights[c] = int16_t(castleRights[c] | side);
        castlingWays[c][side >> 1] = castlingWayOf(c, side, king, rook, true);
    }
}

void Board::setCornerCastlingWays(Color c, bool kingTakesRook) {
    const Square base = c == WHITE ? A1 : A8;
    castlingWays[c][0] = castlingWayOf(c, KING_SIDE, base + 4, base + 7, kingTakesRook);
    castlingWays[c][1] = castlingWayOf(c, QUEEN_SIDE, base + 4, base, kingTakesRook);
}

void Board::setFen(const std::string& fen, bool chess960Rules) {
    chess960 = chess960Rules;
    setFen(fen);
}

void Board::setFen(const std::string& fen) {
    std::string placement = firstField(fen) + "/";
    clear();

    // The square counter runs from h8 down to a1; each rank is read from its last
    // character to its first. Squares beyond a1 are ignored.
    int square = 63;
    size_t start = 0;
    while (start < placement.size()) {
        size_t slash = placement.find('/', start);
        for (size_t i = slash; i-- > start;) {
            char ch = placement[i];
            if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
                const char* p = std::strchr(pieceLetters, ch);
                Piece piece = (p && ch != ' ') ? Piece(p - pieceLetters) : NO_PIECE;
                if (square >= 0 && piece != NO_PIECE) putPiece(piece, square);
                --square;
            } else if (ch >= '0' && ch <= '9') {
                square -= ch - '0';
            }
        }
        start = slash + 1;
    }

    std::string rest = afterFirstSpace(fen);
    sideToMove = (!rest.empty() && rest[0] == 'w') ? WHITE : BLACK;

    rest = afterFirstSpace(rest);
    std::string castling = firstField(rest);
    if (chess960) {
        readChess960Rights(WHITE, castling);
        readChess960Rights(BLACK, castling);
    } else {
        castleRights[WHITE] = rightsFrom(castling, "KQ", 'K', 'Q');
        castleRights[BLACK] = rightsFrom(castling, "kq", 'k', 'q');
        for (const Color c : {WHITE, BLACK}) setCornerCastlingWays(c, false);
    }

    // Anything but a square name of rank 3 or 6 reads as "-".
    rest = afterFirstSpace(rest);
    std::string ep = firstField(rest);
    if (ep.size() >= 2 && ep[0] >= 'a' && ep[0] <= 'h' && (ep[1] == '3' || ep[1] == '6')) {
        Square named = (ep[0] - 'a') + 8 * (ep[1] - '1');
        enPassant = sideToMove == BLACK ? named + 8 : named - 8;
    }

    // Both counters are cut to +-2^29: far beyond any game, and far enough from the int
    // limits that the moves made afterwards cannot overflow them.
    constexpr int COUNTER_LIMIT = 1 << 29;
    rest = afterFirstSpace(rest);
    halfMoveClock = leadingNumber(firstField(rest), COUNTER_LIMIT);

    rest = afterFirstSpace(rest);
    moveCounter = leadingNumber(rest, COUNTER_LIMIT);

    key = computeKey();
    historyAt(moveCounter) = key;
    irreversibleAt = moveCounter;
}

uint64_t Board::computeKey() const {
    uint64_t k = 0;
    for (Square s = 0; s < 64; ++s)
        if (squares[s] != NO_PIECE) k ^= pieceSquareKeys[squares[s]][s];
    k ^= castleKeys[castleRights[WHITE] * 4 + castleRights[BLACK]];
    if (enPassant != NO_SQUARE) k ^= enPassantKeys[fileOf(enPassant)];
    if (sideToMove == BLACK) k ^= sideKey;
    return k;
}

int Board::computeFixedPieceSum() const {
    int sum = 0;
    for (Piece p = 0; p < NO_PIECE; ++p)
        for (Bitboard b = pieces[p]; b;) sum += fixedPieceBalance[p][popLowest(b)];
    return sum;
}

void Board::print(std::ostream& out) const {
    const std::string rule(34, '_');
    out << rule << '\n';
    for (int rank = 7; rank >= 0; --rank) {
        std::string line = std::to_string(rank + 1) + "|";
        for (int file = 0; file < 8; ++file) {
            line += ' ';
            line += pieceLetters[squares[rank * 8 + file]];
            line += " |";
        }
        out << line << '\n' << rule << '\n';
    }
    out << "    a   b   c   d   e   f   g   h " << '\n';
}

// Each piece set is disjoint from the others and names its squares in the square
// array; every other square is empty; the colour sets are the unions of their pieces.
// Walks the pieces rather than every square against every set: debug builds run it
// after every move made and taken back.
bool Board::isConsistent() const {
    Bitboard colors[2] = {0, 0};
    Bitboard all = 0;
    for (Piece p = 0; p < NO_PIECE; ++p) {
        if (pieces[p] & all) return false;
        all |= pieces[p];
        colors[pieceColor[p]] |= pieces[p];
        for (Bitboard b = pieces[p]; b;)
            if (squares[popLowest(b)] != p) return false;
    }
    if (colors[WHITE] != colorPieces[WHITE] || colors[BLACK] != colorPieces[BLACK]) return false;
    for (Square s = 0; s < 64; ++s)
        if (!(all & bit(s)) && squares[s] != NO_PIECE) return false;
    return key == computeKey() && fixedPieceSum == computeFixedPieceSum();
}
