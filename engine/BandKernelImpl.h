// The wavefront kernel, written once over a small SIMD vocabulary. Each
// BandKernel*.cpp defines `Simd` for its instruction set inside a namespace of
// its own and then includes this file, so that no template compiled for one
// instruction set can be picked by the linker for another. Deliberately
// includes nothing: everything it needs is declared before the include.
//
// Before it: kGroupLanes (lanes per group) and Simd, which provides: Vec, Mask, W (lanes per vector), load, store, set1, add, sub,
// mul, roundToFloat, shiftIn (prev, cur) = {prev[W − 1], cur[0 .. W − 2]},
// mask (bits) and blend (mask, a, b) = mask ? b : a.

using BandKernel::Group;

constexpr int kVectorsPerGroup = kGroupLanes / Simd::W;

inline bool isFinite (double x) noexcept { return x - x == 0.0; }

// Lanes of vector v that hold a real sample at step t: lane j works on sample
// t − j, which must lie in [0, numSamples); lanes past the group's end never do.
inline unsigned validLanes (int v, int t, int numSamples, int numLanes) noexcept
{
    const int first = v * Simd::W;
    int lo = t - numSamples + 1;
    lo = lo > first ? lo : first;
    int hi = t < numLanes - 1 ? t : numLanes - 1;
    hi = hi < first + Simd::W - 1 ? hi : first + Simd::W - 1;
    if (lo > hi)
        return 0;
    return ((1u << (hi - first + 1)) - 1u) & ~((1u << (lo - first)) - 1u);
}

inline unsigned laneBits (std::uint32_t groupBits, int v) noexcept
{
    return (groupBits >> (v * Simd::W)) & ((1u << Simd::W) - 1u);
}

// One mask per vector from a group's per-lane flags.
template <int V>
void loadLaneMasks (std::uint32_t groupBits, typename Simd::Mask (&masks)[(size_t) V]) noexcept
{
    #pragma GCC unroll 16
    for (int v = 0; v < V; ++v)
        masks[v] = Simd::mask (laneBits (groupBits, v));
}

template <int V, int C>
bool statesAndOutputsFinite (const Group& group, float* const* output, int numSamples) noexcept
{
    #pragma GCC unroll 16
    for (int c = 0; c < C; ++c)
    {
        for (int i = 0; i < numSamples; ++i)
            if (! isFinite ((double) output[c][i]))
                return false;
        for (const auto& values : group.state[c])
            for (int lane = 0; lane < V * Simd::W; ++lane)
                if (! isFinite (values[lane]))
                    return false;
    }
    return true;
}

// Per step: every lane takes its left neighbour's output of the previous step
// (lane 0 the new input sample), runs its section once and holds the result.
// The last lane's output is the group's output, numLanes − 1 samples late.
template <int V, int C, int S, typename Section>
bool runWavefront (Group& group, const float* const* input, float* const* output, int numSamples, Section section)
{
    using Vec = typename Simd::Vec;
    constexpr int W = Simd::W;

    Vec state[(size_t) C][(size_t) S][(size_t) V];
    Vec held[(size_t) C][(size_t) V];
    #pragma GCC unroll 16
    for (int c = 0; c < C; ++c)
        #pragma GCC unroll 16
        for (int v = 0; v < V; ++v)
        {
            #pragma GCC unroll 16
            for (int k = 0; k < S; ++k)
                state[c][k][v] = Simd::load (&group.state[c][k][v * W]);
            held[c][v] = Simd::set1 (0.0);
        }

    const int numLanes = group.numLanes;
    const int lastVector = (numLanes - 1) / W;
    const int lastLane = (numLanes - 1) % W;
    const int numSteps = numSamples + numLanes - 1;
    alignas (64) double lastOutput[(size_t) W];

    for (int t = 0; t < numSteps; ++t)
    {
        const bool allValid = t >= numLanes - 1 && t < numSamples;
        #pragma GCC unroll 16
        for (int c = 0; c < C; ++c)
        {
            Vec in[(size_t) V];
            in[0] = Simd::shiftIn (Simd::set1 (t < numSamples ? (double) input[c][t] : 0.0), held[c][0]);
            #pragma GCC unroll 16
            for (int v = 1; v < V; ++v)
                in[v] = Simd::shiftIn (held[c][v - 1], held[c][v]);

            #pragma GCC unroll 16

            for (int v = 0; v < V; ++v)
            {
                Vec next[(size_t) S];
                held[c][v] = section (v, in[v], state[c], next);
                if (allValid)
                {
                    #pragma GCC unroll 16
                    for (int k = 0; k < S; ++k)
                        state[c][k][v] = next[k];
                }
                else
                {
                    const auto valid = Simd::mask (validLanes (v, t, numSamples, numLanes));
                    #pragma GCC unroll 16
                    for (int k = 0; k < S; ++k)
                        state[c][k][v] = Simd::blend (valid, state[c][k][v], next[k]);
                }
            }

            if (t >= numLanes - 1)
            {
#pragma GCC unroll 16
                for (int v = 0; v < V; ++v) // constant indices keep `held` in registers
                    if (v == lastVector)
                        Simd::store (lastOutput, held[c][v]);
                output[c][t - (numLanes - 1)] = (float) lastOutput[lastLane];
            }
        }
    }

    #pragma GCC unroll 16

    for (int c = 0; c < C; ++c)
        #pragma GCC unroll 16
        for (int k = 0; k < S; ++k)
            #pragma GCC unroll 16
            for (int v = 0; v < V; ++v)
                Simd::store (&group.state[c][k][v * W], state[c][k][v]);

    return statesAndOutputsFinite<V, C> (group, output, numSamples);
}

struct Coefficients
{
    typename Simd::Vec b0, b1, b2, a1, a2, c0;
};

template <int V>
void loadCoefficients (const Group& group, Coefficients (&k)[(size_t) V]) noexcept
{
    #pragma GCC unroll 16
    for (int v = 0; v < V; ++v)
    {
        const int offset = v * Simd::W;
        k[v] = { Simd::load (group.b0 + offset), Simd::load (group.b1 + offset), Simd::load (group.b2 + offset),
                 Simd::load (group.a1 + offset), Simd::load (group.a2 + offset), Simd::load (group.c0 + offset) };
    }
}

// Same operations, same order as ModifiedDelay::output and
// HpeqInstance::processSections: delayed = c0·d + c0·u1 − u2, y = b0·x + delayed1,
// u1 = b1·x − a1·y (+ delayed2 for a second-order section), u2 = b2·x − a2·y.
template <int V, int C>
bool runFirstOrder (Group& group, const float* const* input, float* const* output, int numSamples)
{
    Coefficients k[(size_t) V];
    loadCoefficients<V> (group, k);
    return runWavefront<V, C, 3> (group, input, output, numSamples,
                                  [&k] (int v, typename Simd::Vec x, typename Simd::Vec (*s)[(size_t) V], typename Simd::Vec* next)
                                  {
                                      const auto& q = k[v];
                                      const auto delayed = Simd::sub (Simd::add (Simd::mul (q.c0, s[0][v]), Simd::mul (q.c0, s[1][v])), s[2][v]);
                                      const auto y = Simd::add (Simd::mul (q.b0, x), delayed);
                                      next[0] = delayed;
                                      next[1] = Simd::sub (Simd::mul (q.b1, x), Simd::mul (q.a1, y));
                                      next[2] = s[1][v];
                                      return Simd::roundToFloat (y);
                                  });
}

template <int V, int C>
bool runSections (Group& group, const float* const* input, float* const* output, int numSamples)
{
    Coefficients k[(size_t) V];
    loadCoefficients<V> (group, k);
    typename Simd::Mask firstOrder[(size_t) V];
    loadLaneMasks<V> (group.firstOrderLanes, firstOrder);

    return runWavefront<V, C, 6> (group, input, output, numSamples,
                                  [&k, &firstOrder] (int v, typename Simd::Vec x, typename Simd::Vec (*s)[(size_t) V], typename Simd::Vec* next)
                                  {
                                      const auto& q = k[v];
                                      const auto delayed1 = Simd::sub (Simd::add (Simd::mul (q.c0, s[0][v]), Simd::mul (q.c0, s[1][v])), s[2][v]);
                                      const auto delayed2 = Simd::sub (Simd::add (Simd::mul (q.c0, s[3][v]), Simd::mul (q.c0, s[4][v])), s[5][v]);
                                      const auto y = Simd::add (Simd::mul (q.b0, x), delayed1);
                                      const auto feedback = Simd::sub (Simd::mul (q.b1, x), Simd::mul (q.a1, y));
                                      next[0] = delayed1;
                                      next[1] = Simd::blend (firstOrder[v], Simd::add (feedback, delayed2), feedback);
                                      next[2] = s[1][v];
                                      next[3] = delayed2;
                                      next[4] = Simd::sub (Simd::mul (q.b2, x), Simd::mul (q.a2, y));
                                      next[5] = s[4][v];
                                      return Simd::roundToFloat (y);
                                  });
}

// Same as HpeqInstance::processMatched: y = b0·x + s1, s1 = b1·x − a1·y + s2,
// s2 = b2·x − a2·y, in double through a band's biquads, rounded at its end.
template <int V, int C>
bool runBiquads (Group& group, const float* const* input, float* const* output, int numSamples)
{
    Coefficients k[(size_t) V];
    loadCoefficients<V> (group, k);
    typename Simd::Mask rounded[(size_t) V];
    loadLaneMasks<V> (group.roundedLanes, rounded);

    return runWavefront<V, C, 2> (group, input, output, numSamples,
                                  [&k, &rounded] (int v, typename Simd::Vec x, typename Simd::Vec (*s)[(size_t) V], typename Simd::Vec* next)
                                  {
                                      const auto& q = k[v];
                                      const auto y = Simd::add (Simd::mul (q.b0, x), s[0][v]);
                                      next[0] = Simd::add (Simd::sub (Simd::mul (q.b1, x), Simd::mul (q.a1, y)), s[1][v]);
                                      next[1] = Simd::sub (Simd::mul (q.b2, x), Simd::mul (q.a2, y));
                                      return Simd::blend (rounded[v], y, Simd::roundToFloat (y));
                                  });
}

// Section lanes as in runSections, biquad lanes as in runBiquads with their
// {s1, s2} in the first two states; a biquad lane's other states only carry
// finite values along and are never read back. Without second-order sections
// the second delay is left out, as in runFirstOrder.
template <int V, int C, bool withSecondOrder>
bool runMixed (Group& group, const float* const* input, float* const* output, int numSamples)
{
    Coefficients k[(size_t) V];
    loadCoefficients<V> (group, k);
    typename Simd::Mask firstOrder[(size_t) V], biquad[(size_t) V], rounded[(size_t) V];
    loadLaneMasks<V> (group.firstOrderLanes, firstOrder);
    loadLaneMasks<V> (group.biquadLanes, biquad);
    loadLaneMasks<V> (group.roundedLanes, rounded);

    // Captured by default: the first-order masks are read only with second-order
    // sections, and a named capture of them would go unused in the other kernel.
    return runWavefront<V, C, withSecondOrder ? 6 : 3> (group, input, output, numSamples,
                                  [&] (int v, typename Simd::Vec x, typename Simd::Vec (*s)[(size_t) V], typename Simd::Vec* next)
                                  {
                                      const auto& q = k[v];
                                      const auto sectionDelayed1 = Simd::sub (Simd::add (Simd::mul (q.c0, s[0][v]), Simd::mul (q.c0, s[1][v])), s[2][v]);
                                      const auto delayed1 = Simd::blend (biquad[v], sectionDelayed1, s[0][v]);
                                      const auto y = Simd::add (Simd::mul (q.b0, x), delayed1);
                                      const auto feedback = Simd::sub (Simd::mul (q.b1, x), Simd::mul (q.a1, y));
                                      const auto feedforward = Simd::sub (Simd::mul (q.b2, x), Simd::mul (q.a2, y));
                                      auto sectionU1 = feedback;
                                      if constexpr (withSecondOrder)
                                      {
                                          const auto delayed2 = Simd::sub (Simd::add (Simd::mul (q.c0, s[3][v]), Simd::mul (q.c0, s[4][v])), s[5][v]);
                                          sectionU1 = Simd::blend (firstOrder[v], Simd::add (feedback, delayed2), feedback);
                                          next[3] = delayed2;
                                          next[4] = feedforward;
                                          next[5] = s[4][v];
                                      }
                                      next[0] = Simd::blend (biquad[v], delayed1, Simd::add (feedback, s[1][v]));
                                      next[1] = Simd::blend (biquad[v], sectionU1, feedforward);
                                      next[2] = s[1][v];
                                      return Simd::blend (rounded[v], y, Simd::roundToFloat (y));
                                  });
}

template <int V, int C>
bool runGroup (Group& group, const float* const* input, float* const* output, int numSamples)
{
    if (group.kind == BandKernel::Kind::mixed)
        return group.hasSecondOrderSections() ? runMixed<V, C, true> (group, input, output, numSamples)
                                              : runMixed<V, C, false> (group, input, output, numSamples);
    if (group.kind == BandKernel::Kind::biquad)
        return runBiquads<V, C> (group, input, output, numSamples);
    if (group.allFirstOrder())
        return runFirstOrder<V, C> (group, input, output, numSamples);
    return runSections<V, C> (group, input, output, numSamples);
}

// As few vectors as the group's lanes need.
template <int V>
bool runWithVectors (Group& group, const float* const* input, float* const* output, int numChannels, int numSamples)
{
    if constexpr (V > 1)
        if (group.numLanes <= (V - 1) * Simd::W)
            return runWithVectors<V - 1> (group, input, output, numChannels, numSamples);

    return numChannels > 1 ? runGroup<V, 2> (group, input, output, numSamples)
                           : runGroup<V, 1> (group, input, output, numSamples);
}

inline bool runKernel (Group& group, const float* const* input, float* const* output, int numChannels, int numSamples)
{
    if (numSamples <= 0 || group.numLanes <= 0)
        return true;
    return runWithVectors<kVectorsPerGroup> (group, input, output, numChannels, numSamples);
}
