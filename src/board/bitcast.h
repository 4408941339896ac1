// std::bit_cast, for standard libraries that lack it (Emscripten 3.1.6's libc++): the
// compiler's builtin does the same.
#pragma once

#include <bit>

#ifndef __cpp_lib_bit_cast
namespace std {
template <class To, class From>
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
}  // namespace std
#endif
