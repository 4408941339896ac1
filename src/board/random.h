// The engine's one random generator: 64-bit Mersenne Twister, used only at start-up to
// draw the hashing keys.
#pragma once

#include <cstdint>

// Seeds the generator by the init-by-array procedure with the engine's fixed key.
void seedRandom();

// Next output of the generator (seeds itself with 5489 when never seeded).
uint64_t nextRandom64();
