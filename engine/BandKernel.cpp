// Run-time choice of the band kernel. Compiled for the baseline instruction set.

#include "engine/BandKernel.h"

namespace BandKernel
{
// Every one of the kMaxLanes lanes is reset, not only those below numLanes. It gets b0 = 1 with
// its other coefficients and all its states zero, and all three lane masks are cleared, so flags
// from a previous use of the group do not carry over.
void Group::clear (Kind newKind) noexcept
{
    kind = newKind;
    numLanes = 0;
    firstOrderLanes = 0;
    roundedLanes = 0;
    biquadLanes = 0;
    for (int lane = 0; lane < kMaxLanes; ++lane)
    {
        b0[lane] = 1.0;
        b1[lane] = b2[lane] = a1[lane] = a2[lane] = c0[lane] = 0.0;
        for (auto& channel : state)
            for (auto& values : channel)
                values[lane] = 0.0;
    }
}

namespace
{
std::uint32_t usedLanes (int numLanes) noexcept
{
    // Bit j is set for each lane below numLanes, e.g. 5 gives 0b11111. At 32 or more it returns
    // all ones, because shifting 1u by 32 is undefined. Zero gives an empty mask.
    return numLanes >= 32 ? ~0u : (1u << numLanes) - 1u;
}
} // namespace

bool Group::allFirstOrder() const noexcept
{
    const auto used = usedLanes (numLanes);
    // Flags past numLanes are ignored. A hpeq group with no lanes counts as all first-order, since
    // both sides are 0.
    return kind == Kind::hpeq && (firstOrderLanes & used) == used;
}

bool Group::hasSecondOrderSections() const noexcept
{
    const auto used = usedLanes (numLanes);
    // A second-order lane is a used lane that is in neither mask. For example, with 3 lanes,
    // first-order 0b001 and biquad 0b010, the union 0b011 differs from 0b111, so the result is
    // true. The kind is not checked here.
    return ((firstOrderLanes | biquadLanes) & used) != used;
}

bool isSupported (Path path)
{
    switch (path)
    {
        case Path::reference:
        case Path::sse2: return true; // every x86-64 has SSE2
        case Path::avx2: return __builtin_cpu_supports ("avx2");
        case Path::avx512: return __builtin_cpu_supports ("avx512f");
    }
    return false;
}

Path bestSupportedPath()
{
    // The static local runs the probe once, even with concurrent callers. The reference path is
    // never chosen.
    static const Path best = []
    {
        __builtin_cpu_init();
        if (isSupported (Path::avx512))
            return Path::avx512;
        if (isSupported (Path::avx2))
            return Path::avx2;
        return Path::sse2;
    }();
    return best;
}

const Implementation* implementationFor (Path path)
{
    // The third field matches each instruction set's Simd::W of 2, 4 or 8. The objects are static,
    // so the pointers returned stay valid for the whole program.
    static const Implementation sse2 { Path::sse2, kSse2Lanes, 2, runSse2 };
    static const Implementation avx2 { Path::avx2, kAvx2Lanes, 4, runAvx2 };
    static const Implementation avx512 { Path::avx512, kAvx512Lanes, 8, runAvx512 };

    switch (path)
    {
        case Path::sse2: return &sse2;
        case Path::avx2: return &avx2;
        case Path::avx512: return &avx512;
        case Path::reference: break;
    }
    return nullptr;
}

const char* pathName (Path path)
{
    switch (path)
    {
        case Path::reference: return "reference";
        case Path::sse2: return "sse2";
        case Path::avx2: return "avx2";
        case Path::avx512: return "avx512";
    }
    return "unknown";
}
} // namespace BandKernel
