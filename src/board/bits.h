// Bit helpers over bitboards: population count, lowest-square scans and square walks.
// The choices that depend on the word size and on a bit-count instruction are made
// here, behind these helpers, wherever that costs neither build anything.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "board/types.h"

// A 32-bit build works on bitboards as two 32-bit halves: it has no 64-bit multiply,
// shift or bit scan in one instruction. WebAssembly has them (and a bit count) although
// its addresses are 32-bit.
#if UINTPTR_MAX == 0xFFFFFFFFu && !defined(__wasm__)
#define TESSARYN_WORD32 1
#endif

// The square scans and walks below are a few instructions each, but a 32-bit build's
// compiler prices their 64-bit arguments high and may call them out of line, which
// costs more than their bodies.
#ifdef TESSARYN_WORD32
#define TESSARYN_WORD32_INLINE [[gnu::always_inline]]
#else
#define TESSARYN_WORD32_INLINE
#endif

// Without a bit-count instruction in a 32-bit build, popcount() below is a long
// sequence, and a few hot paths count otherwise.
#if defined(TESSARYN_WORD32) && !defined(__POPCNT__)
#define TESSARYN_SOFT_POPCOUNT 1
#endif

// Without the POPCNT instruction the compiler calls a slow library routine; the
// parallel bit count below is a handful of inline instructions instead. Every aarch64
// processor counts bits with its vector unit, and WebAssembly has a bit-count
// instruction. A 32-bit build counts pairs and nibbles in each half, then adds the
// halves' nibble counts (at most 8 each) before the bytes.
constexpr int popcount(Bitboard b) {
#if defined(__POPCNT__) || defined(__aarch64__) || defined(__wasm__)
    return std::popcount(b);
#elif defined(TESSARYN_WORD32)
    uint32_t low = uint32_t(b), high = uint32_t(b >> 32);
    low -= (low >> 1) & 0x55555555u;
    high -= (high >> 1) & 0x55555555u;
    low = (low & 0x33333333u) + ((low >> 2) & 0x33333333u);
    high = (high & 0x33333333u) + ((high >> 2) & 0x33333333u);
    uint32_t sum = low + high;
    sum = (sum & 0x0F0F0F0Fu) + ((sum >> 4) & 0x0F0F0F0Fu);
    return int((sum * 0x01010101u) >> 24);
#else
    b = b - ((b >> 1) & 0x5555555555555555ULL);
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((b * 0x0101010101010101ULL) >> 56);
#endif
}

// popcount() for sets that are mostly empty: without a bit-count instruction an empty
// set is not counted.
TESSARYN_WORD32_INLINE constexpr int popcountMostlyEmpty(Bitboard b) {
#ifdef TESSARYN_SOFT_POPCOUNT
    return b ? popcount(b) : 0;
#else
    return popcount(b);
#endif
}

// The number of squares of b. Without a bit-count instruction `known` instead: the same
// number as the caller has it without counting (kept as pieces move, read from a
// table), which costs less there. Both are plain values, free of side effects: the
// one a build does not return is not computed.
[[gnu::always_inline]] constexpr int countOr([[maybe_unused]] Bitboard b, [[maybe_unused]] int known) {
#ifdef TESSARYN_SOFT_POPCOUNT
    return known;
#else
    return popcount(b);
#endif
}

// A sum kept as pieces move (the board's fixed-piece sum) can carry below it the
// numbers of squares of two sets, so that a build without a bit-count instruction
// reads a number where the others count a set: each entry added to the sum adds 1 to
// its set's field of COUNT_FIELD_BITS bits (field 0 lowest) and its value above both
// fields. Builds with a bit-count instruction carry no counts: an entry is its value.
inline constexpr int COUNT_FIELD_BITS = 7;  // up to 127: the 64 pieces a FEN's board may have
inline constexpr int COUNT_FIELD_MASK = (1 << COUNT_FIELD_BITS) - 1;
#ifdef TESSARYN_SOFT_POPCOUNT
inline constexpr int COUNTED_FIELDS = 2;
#else
inline constexpr int COUNTED_FIELDS = 0;
#endif
inline constexpr int COUNTED_VALUE_SHIFT = COUNTED_FIELDS * COUNT_FIELD_BITS;

// The entry of a value that stands for one square of the set of field `field`.
constexpr int64_t countedEntry(int64_t value, int field) {
    const int64_t one = COUNTED_FIELDS ? int64_t(1) << field * COUNT_FIELD_BITS : 0;
    return value * (int64_t(1) << COUNTED_VALUE_SHIFT) + one;
}
// The sum of the values of a carried sum, without its counts.
constexpr int countedValue(int sum) { return sum >> COUNTED_VALUE_SHIFT; }
// The number of squares of b, the set of field `field` of the carried sum.
[[gnu::always_inline]] constexpr int countedSquares(Bitboard b, int sum, int field) {
    return countOr(b, sum >> field * COUNT_FIELD_BITS & COUNT_FIELD_MASK);
}
// The number of squares of b, both sets of the carried sum (which share no square).
[[gnu::always_inline]] constexpr int countedSquares(Bitboard b, int sum) {
    return countOr(b, (sum & COUNT_FIELD_MASK) + (sum >> COUNT_FIELD_BITS & COUNT_FIELD_MASK));
}

// Index of the lowest set square; the board must not be empty.
TESSARYN_WORD32_INLINE constexpr Square lowestSquare(Bitboard b) {
    assert(b != 0);
#ifdef TESSARYN_WORD32
    const uint32_t low = uint32_t(b);
    return low ? std::countr_zero(low) : 32 + std::countr_zero(uint32_t(b >> 32));
#else
    return std::countr_zero(b);
#endif
}

// Index of the highest set square; the board must not be empty.
TESSARYN_WORD32_INLINE constexpr Square highestSquare(Bitboard b) {
    assert(b != 0);
#ifdef TESSARYN_WORD32
    const uint32_t high = uint32_t(b >> 32);
    return high ? 63 - std::countl_zero(high) : 31 - std::countl_zero(uint32_t(b));
#else
    return 63 - std::countl_zero(b);
#endif
}

// Removes the lowest set square from b and returns it.
TESSARYN_WORD32_INLINE constexpr Square popLowest(Bitboard& b) {
    Square s = lowestSquare(b);
    b &= b - 1;
    return s;
}

// Calls f(s) for every set square s of b, from the lowest up. A 32-bit build walks each
// half on its own: no borrow across the halves, and a 32-bit test ends each loop.
template <class F>
TESSARYN_WORD32_INLINE constexpr void forEachSquare(Bitboard b, F&& f) {
#ifdef TESSARYN_WORD32
    for (uint32_t x = uint32_t(b); x; x &= x - 1) f(Square(std::countr_zero(x)));
    for (uint32_t x = uint32_t(b >> 32); x; x &= x - 1) f(Square(32 + std::countr_zero(x)));
#else
    for (; b; b &= b - 1) f(Square(std::countr_zero(b)));
#endif
}

constexpr Bitboard bit(Square s) { return Bitboard(1) << s; }

// The bit of each square, as one load (a shift needs its count in a fixed register).
inline constexpr std::array<Bitboard, 64> squareBit = [] {
    std::array<Bitboard, 64> t{};
    for (int s = 0; s < 64; ++s) t[s] = bit(s);
    return t;
}();

// Square s of a bitboard in memory flipped (and, in a 32-bit build, tested), and the
// step of a piece between two squares flipped in its own set and in its colour's. A
// 32-bit build reads and flips each square in the half that holds it: one 32-bit
// access, where a 64-bit test or flip takes both halves through registers.
#ifdef TESSARYN_WORD32
// Where square s lies in a bitboard seen as two 32-bit halves (little-endian): the
// byte offset of its half and its bit there.
static_assert(std::endian::native == std::endian::little, "the halves' offsets assume the low half first");
struct HalfBit {
    uint32_t offset;
    uint32_t bit;
};
inline constexpr auto halfBits = [] {
    std::array<HalfBit, 64> t{};
    for (unsigned s = 0; s < 64; ++s) t[s] = {s / 32 * 4, 1u << s % 32};
    return t;
}();
[[gnu::always_inline]] inline uint32_t squareIn(const Bitboard& b, size_t s) {
    uint32_t word;
    std::memcpy(&word, reinterpret_cast<const unsigned char*>(&b) + halfBits[s].offset, sizeof word);
    return word & halfBits[s].bit;
}
[[gnu::always_inline]] inline void flipSquare(Bitboard& b, size_t s) {
    unsigned char* const half = reinterpret_cast<unsigned char*>(&b) + halfBits[s].offset;
    uint32_t word;
    std::memcpy(&word, half, sizeof word);
    word ^= halfBits[s].bit;
    std::memcpy(half, &word, sizeof word);
}
[[gnu::always_inline]] inline void flipSquares(Bitboard& b, size_t s1, size_t s2) {
    flipSquare(b, s1);
    flipSquare(b, s2);
}
#else
[[gnu::always_inline]] inline void flipSquare(Bitboard& b, size_t s) { b ^= squareBit[s]; }
[[gnu::always_inline]] inline void flipSquares(Bitboard& b, size_t s1, size_t s2) {
    b ^= squareBit[s1] | squareBit[s2];
}
#endif

// The bits are flipped either way: the same call makes the step and takes it back.
[[gnu::always_inline]] inline void flipStep(Bitboard& own, Bitboard& colour, size_t from, size_t to) {
    flipSquares(own, from, to);
    flipSquares(colour, from, to);
}

// A multiply-and-shift index of a bitboard (the magic lookups): the bitboard times a
// factor, the product's top bits. A 32-bit build multiplies each half by its own 32-bit
// factor and folds the products together (two plain multiplies instead of a 64-bit
// product and its 64-bit shift); its factors are found for that fold. indexFactor()
// takes this build's factor of the two found for one mask: the 64-bit one, or the
// fold's pair (low half, high half).
#ifdef TESSARYN_WORD32
struct IndexFactor {
    uint32_t low, high;
};
inline constexpr unsigned INDEX_PRODUCT_BITS = 32;
constexpr unsigned productIndex(Bitboard b, IndexFactor f, unsigned shift) {
    return (uint32_t(b) * f.low ^ uint32_t(b >> 32) * f.high) >> shift;
}
constexpr IndexFactor indexFactor(Bitboard, const uint32_t (&fold)[2]) { return {fold[0], fold[1]}; }
#else
using IndexFactor = Bitboard;
inline constexpr unsigned INDEX_PRODUCT_BITS = 64;
constexpr unsigned productIndex(Bitboard b, IndexFactor f, unsigned shift) { return unsigned((b * f) >> shift); }
constexpr IndexFactor indexFactor(Bitboard whole, const uint32_t (&)[2]) { return whole; }
#endif
