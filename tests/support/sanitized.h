// Whether the tests run in a build with AddressSanitizer or ThreadSanitizer, which are
// several times slower: long walks and waits are sized by it.
#pragma once

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TESSARYN_TESTS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TESSARYN_TESTS_SANITIZED 1
#endif
#endif

#ifdef TESSARYN_TESTS_SANITIZED
inline constexpr bool SANITIZED_BUILD = true;
#else
inline constexpr bool SANITIZED_BUILD = false;
#endif
