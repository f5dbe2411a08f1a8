// The band kernel on two double lanes per vector (every x86-64 CPU).

#include "engine/BandKernel.h"

#include <emmintrin.h>

namespace BandKernelSse2
{
constexpr int kGroupLanes = BandKernel::kSse2Lanes;

struct Simd
{
    using Vec = __m128d;
    using Mask = __m128d;
    // Eight lanes per group at two per vector make four vectors.
    static constexpr int W = 2;

    static Vec load (const double* p) noexcept { return _mm_loadu_pd (p); }
    static void store (double* p, Vec v) noexcept { _mm_storeu_pd (p, v); }
    static Vec set1 (double x) noexcept { return _mm_set1_pd (x); }
    static Vec add (Vec a, Vec b) noexcept { return _mm_add_pd (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm_sub_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm_mul_pd (a, b); }
    static Vec roundToFloat (Vec v) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (v)); }
    // Selector 1 takes the high element of prev into lane 0 and the low element of cur into lane
    // 1, giving {prev[1], cur[0]}.
    static Vec shiftIn (Vec prev, Vec cur) noexcept { return _mm_shuffle_pd (prev, cur, 1); }

    static Mask mask (unsigned bits) noexcept
    {
        // _mm_set_epi64x lists the high lane first, so bit 1 fills lane 1 and bit 0 fills lane 0,
        // each with all ones or all zeros.
        return _mm_castsi128_pd (_mm_set_epi64x ((bits & 2u) != 0 ? -1 : 0, (bits & 1u) != 0 ? -1 : 0));
    }

    // SSE2 has no variable blend, so this is a bitwise select. It is correct only because every
    // mask lane is all ones or all zeros.
    static Vec blend (Mask m, Vec a, Vec b) noexcept { return _mm_or_pd (_mm_and_pd (m, b), _mm_andnot_pd (m, a)); }
};

#include "engine/BandKernelImpl.h"
} // namespace BandKernelSse2

bool BandKernel::runSse2 (Group& group, const float* const* input, float* const* output, int numChannels, int numSamples)
{
    return BandKernelSse2::runKernel (group, input, output, numChannels, numSamples);
}
