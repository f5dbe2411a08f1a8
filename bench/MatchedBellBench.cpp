#include "engine/matched/MatchedBellDesigner.h"

#include <benchmark/benchmark.h>

// One complete matched design (target, cepstrum, four least-squares passes,
// roots, pairing, checks) for a +6 dB bell at 0.2·fs, 48 kHz.
static void BM_MatchedBellDesign (benchmark::State& state)
{
    MatchedBellDesigner designer;
    const int order = (int) state.range (0);

    for (auto _ : state)
    {
        auto result = designer.design (48000.0, 9600.0, 4.318, 6.0f, order);
        benchmark::DoNotOptimize (result);
    }
}
BENCHMARK (BM_MatchedBellDesign)->Arg (4)->Arg (10)->Unit (benchmark::kMillisecond);
