#pragma once

namespace sorvantik::test {

// GCC names AddressSanitizer by a macro, Clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// The time after which a wait that only guards against a hang gives up. Under AddressSanitizer
// every allocation records its stack with the slow unwinder (see test_main.cpp): the same work
// takes about ten times as long, and the guard keeps its margin by growing as much. A wait whose
// length is part of what a test checks passes its own time and never goes through here.
constexpr int hangGuardMs(int plainMs)
{
    return kAddressSanitizer ? plainMs * 10 : plainMs;
}

}  // namespace sorvantik::test
