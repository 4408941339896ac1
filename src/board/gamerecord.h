// The positions of a game since its last irreversible move, compared the way the rules
// of chess compare them for a threefold repetition.
#pragma once

#include <cstdint>
#include <cstring>

#include "board/types.h"

class Board;

// A position as the repetition rule sees it: the pieces, the side to move, the castling
// rights with their rooks and the en-passant square when a pawn can really capture there. The search's
// key history does not serve: its entries carry the previous mover's side part.
struct RulePosition {
    uint8_t squares[64];
    uint8_t sideToMove;
    uint8_t castleRights;  // white's x 4 + black's
    // The square of the rook that holds each right (white's king side, queen side, then
    // black's), NO_SQUARE for a right not held: under Chess960 rules two rooks on one
    // side of the king can hold it.
    uint8_t castleRooks[4];
    uint8_t enPassant;  // NO_SQUARE unless a legal en-passant capture exists

    RulePosition() = default;
    explicit RulePosition(const Board& b);
    bool operator==(const RulePosition& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

class GameRecord {
public:
    // The positions that can still decide a repetition: a repetition of a position
    // further back needs so many reversible half-moves in between that the fifty-move
    // rule has ended the game first (with a half-move clock of 0 or more).
    static constexpr int CAPACITY = 128;

    GameRecord() = default;
    explicit GameRecord(const Board& start) { reset(start); }

    // The game starts at b (a FEN or the start position).
    void reset(const Board& b);
    // b is the position after the next move of the game. A capture or pawn move (the
    // half-move clock back at 0) drops every earlier position: none can come again.
    void add(const Board& b);

    int size() const { return count; }
    const RulePosition& last() const { return at(count - 1); }
    // How often p stands in the record.
    int occurrences(const RulePosition& p) const;

private:
    const RulePosition& at(int i) const { return positions[(first + i) % CAPACITY]; }

    // A ring: the oldest position is dropped when it is full.
    RulePosition positions[CAPACITY]{};
    int first = 0;
    int count = 0;
};
