// libFuzzer target for host state blocks: any byte string is handed to
// setStateInformation. Restoring must never crash; a block the processor
// refuses must change nothing; a block it accepts must leave every parameter,
// bypass and routing in range with both engines agreeing, and the state saved
// afterwards must restore to itself.
//
//   state_fuzzer -max_total_time=60 fuzz-corpus

#include "core/VelaProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "state_fuzzer: %s\n", what);
        std::abort();
    }
}

juce::MemoryBlock saved (VelaProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

bool isAcceptedRoot (const void* data, int size)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, size);
    return xml != nullptr && xml->getTagName().equalsIgnoreCase ("PARAMETERS");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static VelaProcessor processor;

    if (size > (std::size_t) std::numeric_limits<int>::max())
        return 0;

    const auto before = saved (processor);
    processor.setStateInformation (data, (int) size);
    const auto after = saved (processor);

    if (! isAcceptedRoot (data, (int) size))
    {
        check (before == after, "a refused block changed the state");
        return 0;
    }

    for (auto* parameter : processor.getParameters())
    {
        const float value = parameter->getValue();
        check (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter outside 0..1");
    }

    const auto& audio = processor.getAudioEngine();
    const auto& display = processor.getDisplayDesigner();
    int routed = 0;
    for (int b = 0; b < kNumBands; ++b)
    {
        const int channel = audio.getBandChannel (b);
        check (channel >= 0 && channel <= 2, "routing outside 0..2");
        check (channel == display.getBandChannel (b), "engines disagree on routing");
        check (audio.isBandBypassed (b) == display.isBandBypassed (b), "engines disagree on bypass");
        routed += channel != 0 ? 1 : 0;
    }
    check (routed == audio.getNumRoutedBands(), "audio numRoutedBands out of step");

    processor.setStateInformation (after.getData(), (int) after.getSize());
    check (saved (processor) == after, "a saved state does not restore to itself");
    return 0;
}
