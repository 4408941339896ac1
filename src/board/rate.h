// Counts per second over an interval of microseconds.
#pragma once

#include <cstdint>

// count * 1000000 / us, truncated, with `us` taken as at least `floorUs` (and at least
// 1); no overflow for any count below 2^63 and any interval below 2^43 us.
constexpr int64_t perSecond(int64_t count, int64_t us, int64_t floorUs = 1) {
    if (us < floorUs) us = floorUs;
    if (us < 1) us = 1;
    return count / us * 1000000 + count % us * 1000000 / us;
}
