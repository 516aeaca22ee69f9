#pragma once
// Elementary functions on two or four doubles at once: log10, 10^x, sin and cos. Each reduces its
// argument to a short interval and evaluates a polynomial there, to within a couple of ulps of the
// maths library. Arguments outside the fast path's range (zero for log10, subnormal, negative for
// log10, non-finite, very large) go to the maths library one element at a time, so every input gets
// the library's answer in kind.
//
// Written with the compiler's vector extensions, element by element the same operations at every
// width: two elements compile to SSE2 (baseline x86-64), four to two SSE2 operations each, or to AVX2
// inside a function built for x86-64-v3. Values are passed by reference so that no function's
// calling convention depends on the instruction set.
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace gen_pairmath {

typedef double v2d __attribute__((vector_size(16)));
typedef double v4d __attribute__((vector_size(32)));

namespace detail {

typedef long long v2i __attribute__((vector_size(16)));
typedef long long v4i __attribute__((vector_size(32)));
typedef unsigned long long v2u __attribute__((vector_size(16)));
typedef unsigned long long v4u __attribute__((vector_size(32)));

template <typename V>
struct Ints;
template <>
struct Ints<v2d> {
    typedef v2i I;
    typedef v2u U;
    static constexpr int n = 2;
};
template <>
struct Ints<v4d> {
    typedef v4i I;
    typedef v4u U;
    static constexpr int n = 4;
};

// Round to the nearest integer (ties to even) for |x| < 2^51: adding 1.5 x 2^52 pushes the fraction
// out, and the low bits of the sum's mantissa hold the integer.
constexpr double kRoundMagic = 6755399441055744.0;

template <typename V>
inline void select(V& out, const typename Ints<V>::I& mask, const V& a, const V& b)
{
    typedef typename Ints<V>::I I;
    out = (V)(((I)a & mask) | ((I)b & ~mask));
}

// Every flag set (all elements on the fast path).
inline bool allSet(const v2i& ok) { return _mm_movemask_pd((__m128d)ok) == 3; }
inline bool allSet(const v4i& ok)
{
    v2i lo, hi;
    __builtin_memcpy(&lo, &ok, sizeof lo);
    __builtin_memcpy(&hi, reinterpret_cast<const char*>(&ok) + sizeof lo, sizeof hi);
    return _mm_movemask_pd((__m128d)(lo & hi)) == 3;
}

// Elements whose ok flag is clear are recomputed with the library function.
template <typename V, typename F>
inline void patch(V& y, const V& x, const typename Ints<V>::I& ok, F f)
{
    for (int k = 0; k < Ints<V>::n; ++k)
        if (ok[k] == 0)
            y[k] = f(x[k]);
}

// log10(x). Fast for positive normal finite x.
template <typename V>
inline void log10V(const V& x, V& out)
{
    typedef typename Ints<V>::I I;
    typedef typename Ints<V>::U U;
    const I ok = (x >= 2.2250738585072014e-308) & (x <= 1.7976931348623157e308);
    V xs;
    select<V>(xs, ok, x, V{} + 1.0);

    // x = 2^k (1 + f) with 1 + f in [sqrt(2)/2, sqrt(2)).
    const U shifted = (U)xs + ((0x3ff00000ull - 0x3fe6a09eull) << 32);
    const V magic = V{} + kRoundMagic;
    const V k = (V)(((I)(shifted >> 52) - 0x3ff) + (I)magic) - magic;
    const V m = (V)((shifted & 0x000FFFFFFFFFFFFFull) + (0x3fe6a09eull << 32));

    const V f = m - 1.0;
    const V hfsq = 0.5 * f * f;
    const V s = f / (2.0 + f);
    const V z = s * s;
    const V w = z * z;
    const V t1 = w * (3.999999999940941908e-01 + w * (2.222219843214978396e-01 + w * 1.531383769920937332e-01));
    const V t2 = z * (6.666666666666735130e-01 +
                      w * (2.857142874366239149e-01 + w * (1.818357216161805012e-01 + w * 1.479819860511658591e-01)));
    const V R = t2 + t1;

    // hi + lo = f - hfsq + s (hfsq + R), hi keeping its upper 32 bits so that hi x ivln10hi is exact.
    const V hi = (V)((U)(f - hfsq) & 0xFFFFFFFF00000000ull);
    const V lo = ((f - hi) - hfsq) + s * (hfsq + R);

    const double ivln10hi = 4.34294481878168880939e-01, ivln10lo = 2.50829467116452752298e-11;
    const V valHi = hi * ivln10hi;
    const V y = k * 3.01029995663611771306e-01;
    V valLo = (k * 3.69423907715893078616e-13 + (lo + hi) * ivln10lo) + lo * ivln10hi;
    const V sum = y + valHi;
    valLo = valLo + ((y - sum) + valHi);
    out = valLo + sum;
    if (__builtin_expect(!allSet(ok), 0))
        patch<V>(out, x, ok, [](double v) { return std::log10(v); });
}

// 10^x. Fast for |x| <= 300 (the result stays normal).
template <typename V>
inline void exp10V(const V& x, V& out)
{
    typedef typename Ints<V>::I I;
    const I ok = (V)((I)x & 0x7FFFFFFFFFFFFFFFll) <= 300.0;
    V xs;
    select<V>(xs, ok, x, V{});  // NaN and the far ends -> 0

    // x = n log10(2) + r with |r| <= log10(2) / 2; 10^x = 2^n e^(r ln 10).
    const V t = xs * 3.32192809488736218171 + kRoundMagic;
    const I nInt = (I)t - (I)(V{} + kRoundMagic);
    const V n = t - kRoundMagic;
    // log10(2) in two parts; the first has 13 trailing zero bits so that n x hi is exact.
    const V r = (xs - n * 3.01029995663611771306e-01) - n * 3.69423907715893078616e-13;
    const V y = r * 2.30258509299404568402;

    // e^y on [-ln2/2, ln2/2]: c = y - y^2 (P1 + ...), e^y = 1 - ((-(y c) / (2 - c)) - y).
    const V tt = y * y;
    const V p = tt * (1.66666666666666019037e-01 +
                      tt * (-2.77777777770155933842e-03 +
                            tt * (6.61375632143793436117e-05 +
                                  tt * (-1.65339022054652515390e-06 + tt * 4.13813679705723846039e-08))));
    const V c = y - p;
    const V q = (y * c) / (2.0 - c);
    const V e = 1.0 - ((V{} - q) - y);

    // 2^n for n in [-997, 997]: exponent bits.
    out = e * (V)((nInt + 1023) << 52);
    if (__builtin_expect(!allSet(ok), 0))
        patch<V>(out, x, ok, [](double v) { return std::pow(10.0, v); });
}

// sin(x) and cos(x) together. Fast for 2^-26 <= |x| <= 2^19 and for x = 0.
template <typename V>
inline void sinCosV(const V& x, V& sinOut, V& cosOut)
{
    typedef typename Ints<V>::I I;
    const V ax = (V)((I)x & 0x7FFFFFFFFFFFFFFFll);
    const I ok = ((ax >= 1.4901161193847656e-08) & (ax <= 524288.0)) | (x == 0.0);
    const V xs = (V)((I)x & ok);

    // x = n pi/2 + (y0 + y1), pi/2 in three parts of 33 bits each (n x part is exact for |n| < 2^20).
    const V t = xs * 6.36619772367581382433e-01 + kRoundMagic;
    const I nInt = (I)t;
    const V n = t - kRoundMagic;
    const V r1 = xs - n * 1.57079632673412561417e+00;
    V w = n * 6.07710050630396597660e-11;
    const V r2 = r1 - w;
    w = n * 2.02226624879595063154e-21 - ((r1 - r2) - w);
    const V y0 = r2 - w;
    const V y1 = (r2 - y0) - w;

    // Kernels on [-pi/4, pi/4] with the tail y1.
    const V z = y0 * y0;
    const V zz = z * z;
    // sin: y0 - ((z (y1/2 - v r) - y1) - v S1), v = z y0
    const V sr = (8.33333333332248946124e-03 + z * (-1.98412698298579493134e-04 + z * 2.75573137070700676789e-06)) +
                 (z * zz) * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10);
    const V v = z * y0;
    const V s = y0 - ((z * (0.5 * y1 - v * sr) - y1) - v * -1.66666666666666324348e-01);
    // cos: w + (((1 - w) - hz) + (z r - y0 y1)), hz = z / 2, w = 1 - hz
    const V cr = z * (4.16666666666666019037e-02 + z * (-1.38888888888741095749e-03 + z * 2.48015872894767294178e-05)) +
                 (zz * zz) * (-2.75573143513906633035e-07 + z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11));
    const V hz = 0.5 * z;
    const V wc = 1.0 - hz;
    const V c = wc + (((1.0 - wc) - hz) + (z * cr - y0 * y1));

    // Quadrant n mod 4: sin = (s, c, -s, -c)[n], cos = (c, -s, -c, s)[n].
    typedef typename Ints<V>::U U;
    const U one = (U)nInt & 1;
    const U half = ((U)nInt >> 1) & 1;
    const I odd = (I)(U{} - one);
    V sinBase, cosBase;
    select<V>(sinBase, odd, c, s);
    select<V>(cosBase, odd, s, c);
    sinOut = (V)((U)sinBase ^ (half << 63));
    cosOut = (V)((U)cosBase ^ ((half ^ one) << 63));
    if (__builtin_expect(!allSet(ok), 0)) {
        patch<V>(sinOut, x, ok, [](double a) { return std::sin(a); });
        patch<V>(cosOut, x, ok, [](double a) { return std::cos(a); });
    }
}

} // namespace detail

inline __m128d log10Pair(__m128d x)
{
    v2d y;
    detail::log10V<v2d>((v2d)x, y);
    return (__m128d)y;
}

inline __m128d exp10Pair(__m128d x)
{
    v2d y;
    detail::exp10V<v2d>((v2d)x, y);
    return (__m128d)y;
}

struct SinCos {
    __m128d sin, cos;
};

inline SinCos sinCosPair(__m128d x)
{
    v2d s, c;
    detail::sinCosV<v2d>((v2d)x, s, c);
    return SinCos{(__m128d)s, (__m128d)c};
}

// Four elements at once, held in vectors so that they need not pass through memory.
inline void log10Quad(const v4d& x, v4d& out) { detail::log10V<v4d>(x, out); }
inline void exp10Quad(const v4d& x, v4d& out) { detail::exp10V<v4d>(x, out); }
inline void sinCosQuad(const v4d& x, v4d& sinOut, v4d& cosOut) { detail::sinCosV<v4d>(x, sinOut, cosOut); }

} // namespace gen_pairmath
