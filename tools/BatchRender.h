#pragma once

#include "tools/RenderOptions.h"

// vela-render --out-dir: renders every input with the same settings into one
// folder on several threads. A failed file is reported and skipped; the exit
// status is non-zero when any file failed.
int runBatch (const RenderOptions& options);

// Where a batch writes the render of `input`: its base name with ".wav" in `outDir`.
juce::File batchOutputFile (const juce::File& outDir, const juce::File& input);
