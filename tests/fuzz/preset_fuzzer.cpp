// libFuzzer target for preset documents: any byte string is parsed as a preset,
// loaded into a processor and captured as a snapshot. Loading must never crash,
// must keep every parameter and routing in range, and must leave the
// parameters exactly where the snapshot says, or the preset bar would show a
// freshly loaded preset as modified.
//
//   preset_fuzzer -max_total_time=60 fuzz-corpus ../resources/presets

#include "core/VelaProcessor.h"
#include "presets/PresetManager.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "preset_fuzzer: %s\n", what);
        std::abort();
    }
}

juce::StringArray snapshotOrder()
{
    juce::StringArray ids { "mix", "eqMode", "vintageConsole", "punchySustain", "shelfDip" };
    for (int b = 0; b < kNumBands; ++b)
        ids.addArray ({ VelaProcessor::getBandParamID (b), VelaProcessor::getBandQParamID (b),
                        VelaProcessor::getBandTypeParamID (b), VelaProcessor::getBandSlopeParamID (b) });
    return ids;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static VelaProcessor processor;
    static PresetManager library (processor);
    static const juce::StringArray ids = snapshotOrder();

    auto document = PresetManager::parsePresetText (data, size);
    if (! PresetManager::isPresetDocument (document.get()))
        return 0;

    // A document without a Global element keeps the globals and snapshots
    // their defaults, so every input starts from the defaults for the
    // comparison below to hold.
    for (int i = 0; i < 5; ++i)
    {
        auto* global = processor.parameters.getParameter (ids[i]);
        global->setValueNotifyingHost (global->getDefaultValue());
    }

    library.applyXml (*document);
    library.captureSnapshotFromXml (*document);

    check (library.snapshot.size() == (size_t) PresetManager::kSnapshotSize, "snapshot size");
    for (int i = 0; i < ids.size(); ++i)
    {
        const float entry = library.snapshot[(size_t) i];
        const float value = processor.parameters.getParameter (ids[i])->getValue();
        check (std::isfinite (entry) && entry >= 0.0f && entry <= 1.0f, "snapshot entry outside 0..1");
        check (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "parameter outside 0..1");
        check (std::abs (entry - value) <= 0.0005f, "snapshot differs from the loaded parameters");
    }

    // An absent routing text means every band on both channels; a written one
    // covers every band.
    const auto channels = processor.parameters.state.getProperty ("bandChannel").toString();
    check (channels.isEmpty() || channels.length() == kNumBands, "bandChannel property length");
    int routed = 0;
    for (int b = 0; b < kNumBands; ++b)
    {
        const int audio = processor.getAudioEngine().getBandChannel (b);
        check (audio >= 0 && audio <= 2, "routing outside 0..2");
        check (audio == processor.getDisplayDesigner().getBandChannel (b), "engines disagree on routing");
        check (processor.getBandChannel (b) == audio, "bandChannel property disagrees with the engines");
        routed += audio != 0 ? 1 : 0;
    }
    check (routed == processor.getAudioEngine().getNumRoutedBands(), "numRoutedBands out of step");
    return 0;
}
