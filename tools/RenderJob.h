#pragma once

#include "tools/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <optional>

class VelaProcessor;

// One render of one file, shared by the single and the batch command line so
// that a file rendered in a batch is bit-identical to rendering it alone.
namespace render_job
{
constexpr int kExitRuntimeError = 1;
constexpr int kExitUsageError = 2;

struct Failure
{
    juce::String message;
    int exitCode = kExitRuntimeError;
};

// Brings a fresh processor to the settings of the command line: the saved
// state, then the preset, then the --set values. Out-of-range values are
// clamped; `reportClamping` says so on stderr.
std::optional<Failure> configure (VelaProcessor& processor, const RenderOptions& options, bool reportClamping);

// Opens an input for rendering, or explains in one line why it cannot be
// rendered faithfully (unreadable, not mono or stereo, or damaged).
std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::String& error);

// Called with the input frames processed so far and the input's length.
using ProgressCallback = std::function<void (juce::int64 done, juce::int64 total)>;

// Renders `in` into `out` with a processor of its own, writing a temporary file
// that replaces `out` only once the render succeeded.
std::optional<Failure> renderFile (const RenderOptions& options, const juce::File& in, const juce::File& out,
                                   const ProgressCallback& progress);

// True when both name the same file, also through links.
bool sameFile (const juce::File& a, const juce::File& b);
} // namespace render_job
