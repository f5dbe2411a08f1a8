// The band kernel on eight double lanes per vector. -ffp-contract=off keeps the
// compiler from fusing multiplies and adds, which AVX-512 CPUs all support.

#include "engine/BandKernel.h"

#include <immintrin.h>

namespace BandKernelAvx512
{
constexpr int kGroupLanes = BandKernel::kAvx512Lanes;

struct Simd
{
    using Vec = __m512d;
    using Mask = __mmask8;
    // Eight doubles fill a 512-bit register, so the 16 lanes of a group take two vectors.
    static constexpr int W = 8;

    static Vec load (const double* p) noexcept { return _mm512_loadu_pd (p); }
    static void store (double* p, Vec v) noexcept { _mm512_storeu_pd (p, v); }
    static Vec set1 (double x) noexcept { return _mm512_set1_pd (x); }
    static Vec add (Vec a, Vec b) noexcept { return _mm512_add_pd (a, b); }
    static Vec sub (Vec a, Vec b) noexcept { return _mm512_sub_pd (a, b); }
    static Vec mul (Vec a, Vec b) noexcept { return _mm512_mul_pd (a, b); }
    // Converting to float and back rounds each lane to the nearest float value while keeping it in
    // double lanes.
    static Vec roundToFloat (Vec v) noexcept { return _mm512_cvtps_pd (_mm512_cvtpd_ps (v)); }

    // {prev[7], cur[0] .. cur[6]}
    static Vec shiftIn (Vec prev, Vec cur) noexcept
    {
        // alignr joins cur (high half) and prev (low half) and shifts right by seven 64-bit
        // elements. That leaves prev[7] in lane 0 and cur[i − 1] in lane i.
        return _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (cur), _mm512_castpd_si512 (prev), 7));
    }

    // Bit j of the lane bits maps straight to lane j of the mask register. Only the low eight bits
    // matter.
    static Mask mask (unsigned bits) noexcept { return (Mask) bits; }
    // Mask bits that are set take b, and clear ones keep a.
    static Vec blend (Mask m, Vec a, Vec b) noexcept { return _mm512_mask_blend_pd (m, a, b); }
};

#include "engine/BandKernelImpl.h"
} // namespace BandKernelAvx512

bool BandKernel::runAvx512 (Group& group, const float* const* input, float* const* output, int numChannels, int numSamples)
{
    return BandKernelAvx512::runKernel (group, input, output, numChannels, numSamples);
}
