// Points of the plane in whole pixels, and the rounding that brings a long double onto them.
#pragma once

#include <cmath>
#include <cstdint>

namespace tessamura {

struct Point {
    int32_t X = 0;
    int32_t Y = 0;
    friend bool operator==(Point, Point) = default;
};

// v to the nearest integer, an exact half going to the even neighbour (the default rounding
// mode), as a 64-bit integer; INT64_MIN, the processor's "integer indefinite", when v lies beyond
// that range or is not a number.
inline long long ArredondaLongo(long double v) {
    long long r;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // fistp converts in the current rounding mode, which is the default (to nearest, halves to
    // even) throughout the program: the same integer as nearbyintl, without the library call
    // that saves and restores the floating-point environment on every pixel.
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
#else
    const long double n = std::nearbyintl(v);
    r = n >= 0x1p62L || n <= -0x1p62L || n != n ? INT64_MIN : static_cast<long long>(n);
#endif
    return r;
}

// Nearest integer, an exact half going to the even neighbour.
inline int32_t Round(long double v) {
    return static_cast<int32_t>(ArredondaLongo(v));
}

} // namespace tessamura
