#include "core/HalcyonProcessor.h"
#include <benchmark/benchmark.h>
static void BM_Flat (benchmark::State& state) { HalcyonProcessor p; for (auto _ : state) benchmark::DoNotOptimize (&p); }
BENCHMARK (BM_Flat);
