#pragma once
// Elementary functions on pairs of doubles (SSE2, baseline x86-64): log10, 10^x, sin and cos.
// Each reduces its argument to a short interval and evaluates a minimax polynomial there, to within
// a couple of ulps of the maths library. Arguments outside the fast path's range (zero, subnormal,
// negative for log10, non-finite, very large) go to the maths library one element at a time, so
// every input gets the library's answer in kind.
#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace gen_pairmath {

namespace detail {

inline __m128d splat(double x) { return _mm_set1_pd(x); }
inline __m128i splat64(std::uint64_t x) { return _mm_set1_epi64x(static_cast<long long>(x)); }

// Round to the nearest integer (ties to even) for |x| < 2^51, as a double and as the low bits of the
// sum's mantissa: adding 1.5 x 2^52 pushes the fraction out.
constexpr double kRoundMagic = 6755399441055744.0;

// Elements whose mask bit is set are recomputed with the library function.
template <typename F>
inline __m128d patch(__m128d y, __m128d x, int mask, F f)
{
    if (__builtin_expect(mask == 0, 1))
        return y;
    alignas(16) double xs[2], ys[2];
    _mm_store_pd(xs, x);
    _mm_store_pd(ys, y);
    if (mask & 1)
        ys[0] = f(xs[0]);
    if (mask & 2)
        ys[1] = f(xs[1]);
    return _mm_load_pd(ys);
}

inline __m128d absd(__m128d x) { return _mm_and_pd(x, _mm_castsi128_pd(splat64(0x7FFFFFFFFFFFFFFFull))); }

} // namespace detail

// log10(x). Fast for positive normal finite x.
inline __m128d log10Pair(__m128d x)
{
    using namespace detail;
    const __m128i bits = _mm_castpd_si128(x);
    // Positive, normal and finite: the bits lie in [2^52, 0x7FF0 << 48).
    const __m128d ok = _mm_and_pd(_mm_cmpge_pd(x, splat(2.2250738585072014e-308)),
                                  _mm_cmple_pd(x, splat(1.7976931348623157e308)));
    const int slow = _mm_movemask_pd(ok) ^ 3;

    // x = 2^k (1 + f) with 1 + f in [sqrt(2)/2, sqrt(2)).
    const __m128i shifted = _mm_add_epi64(bits, splat64((0x3ff00000ull - 0x3fe6a09eull) << 32));
    const __m128i kInt = _mm_sub_epi64(_mm_srli_epi64(shifted, 52), splat64(0x3ff));
    const __m128d k = _mm_sub_pd(_mm_castsi128_pd(_mm_add_epi64(kInt, _mm_castpd_si128(splat(kRoundMagic)))),
                                 splat(kRoundMagic));
    const __m128i mant = _mm_add_epi64(_mm_and_si128(shifted, splat64(0x000FFFFFFFFFFFFFull)),
                                       splat64(0x3fe6a09eull << 32));
    const __m128d m = _mm_castsi128_pd(mant);

    const __m128d f = _mm_sub_pd(m, splat(1.0));
    const __m128d hfsq = _mm_mul_pd(_mm_mul_pd(splat(0.5), f), f);
    const __m128d s = _mm_div_pd(f, _mm_add_pd(splat(2.0), f));
    const __m128d z = _mm_mul_pd(s, s);
    const __m128d w = _mm_mul_pd(z, z);
    const __m128d t1 = _mm_mul_pd(
        w, _mm_add_pd(splat(3.999999999940941908e-01),
                      _mm_mul_pd(w, _mm_add_pd(splat(2.222219843214978396e-01), _mm_mul_pd(w, splat(1.531383769920937332e-01))))));
    const __m128d t2 = _mm_mul_pd(
        z, _mm_add_pd(splat(6.666666666666735130e-01),
                      _mm_mul_pd(w, _mm_add_pd(splat(2.857142874366239149e-01),
                                               _mm_mul_pd(w, _mm_add_pd(splat(1.818357216161805012e-01),
                                                                        _mm_mul_pd(w, splat(1.479819860511658591e-01))))))));
    const __m128d R = _mm_add_pd(t2, t1);

    // hi + lo = f - hfsq + s (hfsq + R), hi keeping the upper 32 bits only so that hi x ivln10hi is exact.
    __m128d hi = _mm_sub_pd(f, hfsq);
    hi = _mm_and_pd(hi, _mm_castsi128_pd(splat64(0xFFFFFFFF00000000ull)));
    const __m128d lo = _mm_add_pd(_mm_sub_pd(_mm_sub_pd(f, hi), hfsq), _mm_mul_pd(s, _mm_add_pd(hfsq, R)));

    const __m128d ivln10hi = splat(4.34294481878168880939e-01), ivln10lo = splat(2.50829467116452752298e-11);
    __m128d valHi = _mm_mul_pd(hi, ivln10hi);
    const __m128d y = _mm_mul_pd(k, splat(3.01029995663611771306e-01));
    __m128d valLo = _mm_add_pd(_mm_add_pd(_mm_mul_pd(k, splat(3.69423907715893078616e-13)),
                                          _mm_mul_pd(_mm_add_pd(lo, hi), ivln10lo)),
                               _mm_mul_pd(lo, ivln10hi));
    const __m128d sum = _mm_add_pd(y, valHi);
    valLo = _mm_add_pd(valLo, _mm_add_pd(_mm_sub_pd(y, sum), valHi));
    valHi = sum;
    const __m128d r = _mm_add_pd(valLo, valHi);
    return patch(r, x, slow, [](double v) { return std::log10(v); });
}

// 10^x. Fast for |x| <= 300 (the result stays normal).
inline __m128d exp10Pair(__m128d x)
{
    using namespace detail;
    const int slow = _mm_movemask_pd(_mm_cmple_pd(absd(x), splat(300.0))) ^ 3;
    const __m128d xs = _mm_and_pd(x, _mm_cmple_pd(absd(x), splat(300.0)));  // NaN and the far ends -> 0

    // x = n log10(2) + r with |r| <= log10(2) / 2; 10^x = 2^n e^(r ln 10).
    const __m128d t = _mm_add_pd(_mm_mul_pd(xs, splat(3.32192809488736218171)), splat(kRoundMagic));
    const __m128i nInt = _mm_sub_epi64(_mm_castpd_si128(t), _mm_castpd_si128(splat(kRoundMagic)));
    const __m128d n = _mm_sub_pd(t, splat(kRoundMagic));
    // log10(2) in two parts; the first has 13 trailing zero bits so that n x hi is exact.
    const __m128d rHi = _mm_sub_pd(xs, _mm_mul_pd(n, splat(3.01029995663611771306e-01)));
    const __m128d r = _mm_sub_pd(rHi, _mm_mul_pd(n, splat(3.69423907715893078616e-13)));
    const __m128d yv = _mm_mul_pd(r, splat(2.30258509299404568402));

    // e^y on [-ln2/2, ln2/2]: c = y - y^2 (P1 + ...), e^y = 1 - ((-(y c) / (2 - c)) - y).
    const __m128d tt = _mm_mul_pd(yv, yv);
    const __m128d p = _mm_mul_pd(
        tt, _mm_add_pd(splat(1.66666666666666019037e-01),
                       _mm_mul_pd(tt, _mm_add_pd(splat(-2.77777777770155933842e-03),
                                                 _mm_mul_pd(tt, _mm_add_pd(splat(6.61375632143793436117e-05),
                                                                           _mm_mul_pd(tt, _mm_add_pd(splat(-1.65339022054652515390e-06),
                                                                                                     _mm_mul_pd(tt, splat(4.13813679705723846039e-08))))))))));
    const __m128d c = _mm_sub_pd(yv, p);
    const __m128d q = _mm_div_pd(_mm_mul_pd(yv, c), _mm_sub_pd(splat(2.0), c));
    const __m128d e = _mm_sub_pd(splat(1.0), _mm_sub_pd(_mm_sub_pd(_mm_setzero_pd(), q), yv));

    // 2^n for n in [-997, 997]: exponent bits.
    const __m128i scaleBits = _mm_slli_epi64(_mm_add_epi64(nInt, splat64(1023)), 52);
    const __m128d res = _mm_mul_pd(e, _mm_castsi128_pd(scaleBits));
    return patch(res, x, slow, [](double v) { return std::pow(10.0, v); });
}

// sin(x) and cos(x) together. Fast for 2^-26 <= |x| <= 2^19 and for x = 0.
struct SinCos {
    __m128d sin, cos;
};

inline SinCos sinCosPair(__m128d x)
{
    using namespace detail;
    const __m128d ax = absd(x);
    const __m128d ok = _mm_or_pd(_mm_and_pd(_mm_cmpge_pd(ax, splat(1.4901161193847656e-08)), _mm_cmple_pd(ax, splat(524288.0))),
                                 _mm_cmpeq_pd(x, _mm_setzero_pd()));
    const int slow = _mm_movemask_pd(ok) ^ 3;
    const __m128d xs = _mm_and_pd(x, ok);

    // x = n pi/2 + (y0 + y1), pi/2 in three parts of 33 bits each (n x part is exact for |n| < 2^20).
    const __m128d t = _mm_add_pd(_mm_mul_pd(xs, splat(6.36619772367581382433e-01)), splat(kRoundMagic));
    const __m128i nInt = _mm_castpd_si128(t);
    const __m128d n = _mm_sub_pd(t, splat(kRoundMagic));
    const __m128d r1 = _mm_sub_pd(xs, _mm_mul_pd(n, splat(1.57079632673412561417e+00)));
    __m128d w = _mm_mul_pd(n, splat(6.07710050630396597660e-11));
    const __m128d r2 = _mm_sub_pd(r1, w);
    w = _mm_sub_pd(_mm_mul_pd(n, splat(2.02226624879595063154e-21)), _mm_sub_pd(_mm_sub_pd(r1, r2), w));
    const __m128d y0 = _mm_sub_pd(r2, w);
    const __m128d y1 = _mm_sub_pd(_mm_sub_pd(r2, y0), w);

    // Kernels on [-pi/4, pi/4] with the tail y1.
    const __m128d z = _mm_mul_pd(y0, y0);
    const __m128d zz = _mm_mul_pd(z, z);
    // sin: y0 - ((z (y1/2 - v r) - y1) - v S1), v = z y0
    const __m128d sr = _mm_add_pd(
        _mm_add_pd(splat(8.33333333332248946124e-03),
                   _mm_mul_pd(z, _mm_add_pd(splat(-1.98412698298579493134e-04), _mm_mul_pd(z, splat(2.75573137070700676789e-06))))),
        _mm_mul_pd(_mm_mul_pd(z, zz), _mm_add_pd(splat(-2.50507602534068634195e-08), _mm_mul_pd(z, splat(1.58969099521155010221e-10)))));
    const __m128d v = _mm_mul_pd(z, y0);
    const __m128d s = _mm_sub_pd(
        y0, _mm_sub_pd(_mm_sub_pd(_mm_mul_pd(z, _mm_sub_pd(_mm_mul_pd(splat(0.5), y1), _mm_mul_pd(v, sr))), y1),
                       _mm_mul_pd(v, splat(-1.66666666666666324348e-01))));
    // cos: w + (((1 - w) - hz) + (z r - y0 y1)), hz = z / 2, w = 1 - hz
    const __m128d cr = _mm_add_pd(
        _mm_mul_pd(z, _mm_add_pd(splat(4.16666666666666019037e-02),
                                 _mm_mul_pd(z, _mm_add_pd(splat(-1.38888888888741095749e-03), _mm_mul_pd(z, splat(2.48015872894767294178e-05)))))),
        _mm_mul_pd(_mm_mul_pd(zz, zz),
                   _mm_add_pd(splat(-2.75573143513906633035e-07),
                              _mm_mul_pd(z, _mm_add_pd(splat(2.08757232129817482790e-09), _mm_mul_pd(z, splat(-1.13596475577881948265e-11)))))));
    const __m128d hz = _mm_mul_pd(splat(0.5), z);
    const __m128d wc = _mm_sub_pd(splat(1.0), hz);
    const __m128d c = _mm_add_pd(
        wc, _mm_add_pd(_mm_sub_pd(_mm_sub_pd(splat(1.0), wc), hz), _mm_sub_pd(_mm_mul_pd(z, cr), _mm_mul_pd(y0, y1))));

    // Quadrant n mod 4: sin = (s, c, -s, -c)[n], cos = (c, -s, -c, s)[n].
    const __m128i q = _mm_and_si128(nInt, splat64(3));
    const __m128i one = _mm_and_si128(q, splat64(1));
    const __m128d oddMask = _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), one));
    const __m128i signSin = _mm_slli_epi64(_mm_srli_epi64(q, 1), 63);                      // n = 2, 3
    const __m128i signCos = _mm_slli_epi64(_mm_xor_si128(_mm_srli_epi64(q, 1), one), 63);  // n = 1, 2
    const __m128d sinBase = _mm_or_pd(_mm_and_pd(oddMask, c), _mm_andnot_pd(oddMask, s));
    const __m128d cosBase = _mm_or_pd(_mm_and_pd(oddMask, s), _mm_andnot_pd(oddMask, c));
    SinCos out{_mm_xor_pd(sinBase, _mm_castsi128_pd(signSin)), _mm_xor_pd(cosBase, _mm_castsi128_pd(signCos))};
    if (__builtin_expect(slow != 0, 0)) {
        out.sin = patch(out.sin, x, slow, [](double a) { return std::sin(a); });
        out.cos = patch(out.cos, x, slow, [](double a) { return std::cos(a); });
    }
    return out;
}

inline __m128d sinPair(__m128d x) { return sinCosPair(x).sin; }

} // namespace gen_pairmath
