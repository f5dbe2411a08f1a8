// The band kernel on four double lanes per vector. Compiled with -mavx2 only
// (no FMA), so each multiply and add rounds exactly as on the reference path.

#include "engine/BandKernel.h"

#include <immintrin.h>

namespace BandKernelAvx2
{
constexpr int kGroupLanes = BandKernel::kAvx2Lanes;

struct Simd
{
    using Vec = __m256d;
    using Mask = __m256d;
    static constexpr int W = 4;

    static Vec load (const double* p) noexcept { return _mm256_loadu_pd (p); }
    static void store (double* p, Vec v) noexcept { _mm256_storeu_pd (p, v); }
    static Vec set1 (double x) noexcept { return _mm256_set1_pd (x); }
    static Vec add (Vec a, Vec b) noexcept { return _mm256_add_pd (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm256_sub_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm256_mul_pd (a, b); }
    static Vec roundToFloat (Vec v) noexcept { return _mm256_cvtps_pd (_mm256_cvtpd_ps (v)); }

    // {prev[3], cur[0], cur[1], cur[2]}
    static Vec shiftIn (Vec prev, Vec cur) noexcept
    {
        return _mm256_shuffle_pd (_mm256_permute2f128_pd (prev, cur, 0x21), cur, 0x5);
    }

    static Mask mask (unsigned bits) noexcept
    {
        const auto lane = [bits] (unsigned bit) { return (bits & bit) != 0 ? -1LL : 0LL; };
        return _mm256_castsi256_pd (_mm256_set_epi64x (lane (8u), lane (4u), lane (2u), lane (1u)));
    }

    static Vec blend (Mask m, Vec a, Vec b) noexcept { return _mm256_blendv_pd (a, b, m); }
};

#include "engine/BandKernelImpl.h"
} // namespace BandKernelAvx2

bool BandKernel::runAvx2 (Group& group, const float* const* input, float* const* output, int numChannels, int numSamples)
{
    return BandKernelAvx2::runKernel (group, input, output, numChannels, numSamples);
}
