#pragma once

#include <cstdint>

// Fast path for runs of bell sections. A per-sample cascade is bound by the
// latency of each section's recursion; here the sections of consecutive bands
// sit side by side in SIMD lanes, lane j working on sample t − j (a wavefront),
// so all their recursions advance in one step. Every lane performs the same
// double-precision operations in the same order as the per-sample code in
// BellDesign.cpp, without fused multiply-adds, so the output is bit-identical.
namespace BandKernel
{
constexpr int kMaxLanes = 16;
constexpr int kMaxChannels = 2;
constexpr int kNumStates = 6;

// Lanes per group: enough vectors side by side to hide the recursion latency,
// and never fewer lanes than the six biquads of the longest band.
constexpr int kSse2Lanes = 8;
constexpr int kAvx2Lanes = 8;
constexpr int kAvx512Lanes = 16;

enum class Path
{
    reference, // the per-sample code, no kernel
    sse2,
    avx2,
    avx512
};

enum class Kind
{
    // Frequency-shifted sections: states {d, u1, u2} of the first delay, then of
    // the second; a first-order lane uses only the first delay. Every lane's
    // output is rounded to float, as between the sections of a band.
    hpeq,
    // Transposed direct form II biquads of matched bells: states {s1, s2}; only a
    // band's last biquad rounds its output to float.
    biquad,
    // Both of the above, chosen per lane. Every lane pays for both formulas, so
    // only groups that fit one vector use it: there the steps are bound by the
    // recursion's latency, and one group instead of two halves the steps.
    mixed
};

struct Group
{
    Kind kind = Kind::hpeq;
    int numLanes = 0;
    std::uint32_t firstOrderLanes = 0; // hpeq: bit j marks a first-order section
    std::uint32_t roundedLanes = 0;    // biquad, mixed: bit j marks a lane whose output is rounded to float
    std::uint32_t biquadLanes = 0;     // mixed: bit j marks a biquad

    alignas (64) double b0[kMaxLanes];
    alignas (64) double b1[kMaxLanes];
    alignas (64) double b2[kMaxLanes];
    alignas (64) double a1[kMaxLanes];
    alignas (64) double a2[kMaxLanes];
    alignas (64) double c0[kMaxLanes];
    alignas (64) double state[kMaxChannels][kNumStates][kMaxLanes];

    // Empties the group; unused lanes become pass-through sections with no state.
    void clear (Kind newKind) noexcept;
    bool allFirstOrder() const noexcept;
    bool hasSecondOrderSections() const noexcept; // mixed: a lane that is neither first-order nor a biquad
};

// Runs the group's lanes in series over numSamples samples of each of
// numChannels (1 or 2) channels, from input into output (distinct buffers), and
// advances the group's states. Returns false when an output or a state is not
// finite: the caller then discards output and states and runs the group on the
// per-sample path, whose recovery rules decide what such input becomes.
using RunFunction = bool (*) (Group& group, const float* const* input, float* const* output, int numChannels,
                              int numSamples);

struct Implementation
{
    Path path;
    int lanesPerGroup;
    int lanesPerVector; // the most lanes a mixed group may hold
    RunFunction run;
};

bool isSupported (Path path);
Path bestSupportedPath(); // picked once from the CPU's features
const Implementation* implementationFor (Path path); // nullptr for the reference path
const char* pathName (Path path);

// One per instruction set, each compiled with its own target flags.
bool runSse2 (Group&, const float* const*, float* const*, int, int);
bool runAvx2 (Group&, const float* const*, float* const*, int, int);
bool runAvx512 (Group&, const float* const*, float* const*, int, int);
} // namespace BandKernel
