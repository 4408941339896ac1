// MT19937-64 as published by its authors.
#include "board/random.h"

namespace {

constexpr int NN = 312;
constexpr int MM = 156;
constexpr uint64_t MATRIX_A = 0xB5026F5AA96619E9ULL;
constexpr uint64_t UPPER = 0xFFFFFFFF80000000ULL;
constexpr uint64_t LOWER = 0x7FFFFFFFULL;

uint64_t mt[NN];
// NN + 1 marks a generator that was never seeded; initGenrand() leaves NN, which makes the next
// draw renew the whole block first.
int mti = NN + 1;

void initGenrand(uint64_t seed) {
    mt[0] = seed;
    for (mti = 1; mti < NN; ++mti)
        mt[mti] = 6364136223846793005ULL * (mt[mti - 1] ^ (mt[mti - 1] >> 62)) + uint64_t(mti);
}

void initByArray(const uint64_t* key, int length) {
    initGenrand(19650218ULL);
    int i = 1, j = 0;
    // With the four-word key this runs 312 times, cycling j through the key while i skips index 0,
    // whose word is copied from the end.
    for (int k = NN > length ? NN : length; k; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 62)) * 3935559000370003845ULL)) + key[j] + uint64_t(j);
        ++i;
        ++j;
        if (i >= NN) {
            mt[0] = mt[NN - 1];
            i = 1;
        }
        if (j >= length) j = 0;
    }
    for (int k = NN - 1; k; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 62)) * 2862933555777941757ULL)) - uint64_t(i);
        ++i;
        if (i >= NN) {
            mt[0] = mt[NN - 1];
            i = 1;
        }
    }
    // A nonzero word here rules out the all-zero state, from which the recurrence would yield only
    // zeros.
    mt[0] = 1ULL << 63;
}

}  // namespace

void seedRandom() {
    static const uint64_t key[4] = {0x12345ULL, 0x23456ULL, 0x34567ULL, 0x45678ULL};
    initByArray(key, 4);
}

uint64_t nextRandom64() {
    static const uint64_t mag01[2] = {0ULL, MATRIX_A};
    if (mti >= NN) {
        if (mti == NN + 1) initGenrand(5489ULL);
        int i = 0;
        // Words are renewed in place, so the order matters: here mt[i + MM] is still old, while
        // the next loop reads words this one has renewed.
        for (; i < NN - MM; ++i) {
            uint64_t x = (mt[i] & UPPER) | (mt[i + 1] & LOWER);
            mt[i] = mt[i + MM] ^ (x >> 1) ^ mag01[x & 1];
        }
        for (; i < NN - 1; ++i) {
            uint64_t x = (mt[i] & UPPER) | (mt[i + 1] & LOWER);
            mt[i] = mt[i + (MM - NN)] ^ (x >> 1) ^ mag01[x & 1];
        }
        uint64_t x = (mt[NN - 1] & UPPER) | (mt[0] & LOWER);
        mt[NN - 1] = mt[MM - 1] ^ (x >> 1) ^ mag01[x & 1];
        mti = 0;
    }
    uint64_t x = mt[mti++];
    // Only the copy is mixed; the stored state stays untouched.
    x ^= (x >> 29) & 0x5555555555555555ULL;
    x ^= (x << 17) & 0x71D67FFFEDA60000ULL;
    x ^= (x << 37) & 0xFFF7EEE000000000ULL;
    x ^= (x >> 43);
    return x;
}
