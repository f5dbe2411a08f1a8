// Global switches under running audio: the EQ mode, the console voice, "active"
// and the host's bypass cross over between their paths instead of clicking, and
// the output keeps its latency through the crossing.

#include "TestHelpers.h"

#include <functional>

using namespace testing_helpers;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBoostedBand = 39; // 196 Hz
// +6 dB brings the sine to full scale: the Master Tube curve stays below its
// knee, so no mode has harmonics of its own above 3 kHz and whatever shows
// there comes from a switch.
constexpr float kBoostDb = 6.0f;

struct GlobalSettings
{
    int mode = Normal;
    int voice = British;
    bool active = true;
    bool hostBypass = false;
};

void apply (VelaProcessor& processor, const GlobalSettings& s)
{
    setPlain (processor, "eqMode", (float) s.mode);
    setPlain (processor, "vintageConsole", (float) s.voice);
    setPlain (processor, "active", s.active ? 1.0f : 0.0f);
}

struct GlobalSwitch
{
    const char* name;
    GlobalSettings before, after;
    float boostDb = kBoostDb;
    int backAfterBlocks = 0; // > 0: back to `before` this many blocks later, mid-crossing
};

// A change of mode or voice also redesigns every boosted band (the modes scale
// the Q of boosts), and a band's redesign is its own crossfade, measured with
// the band switches. Those switches run on flat bands here, so what shows is
// what the paths after the bands do.
constexpr float kFlat = 0.0f;

// Runs `signal` in host blocks with the settings `before` up to block
// `switchBlock`, then `after` (and `before` again if the switch goes back).
void runThroughSwitch (VelaProcessor& processor, juce::AudioBuffer<float>& signal, const GlobalSwitch& s, int switchBlock)
{
    juce::MidiBuffer midi;
    const GlobalSettings* current = &s.before;
    for (int block = 0; block * kBlock < signal.getNumSamples(); ++block)
    {
        if (block == switchBlock)
            current = &s.after;
        if (s.backAfterBlocks > 0 && block == switchBlock + s.backAfterBlocks)
            current = &s.before;
        apply (processor, *current);

        const int start = block * kBlock;
        juce::AudioBuffer<float> view (signal.getArrayOfWritePointers(), signal.getNumChannels(), start,
                                       std::min (kBlock, signal.getNumSamples() - start));
        if (current->hostBypass)
            processor.processBlockBypassed (view, midi);
        else
            processor.processBlock (view, midi);
    }
}

const GlobalSwitch kSwitches[] {
    { "Normal to Console", {}, { Console }, kFlat },
    { "Console to Normal", { Console }, {}, kFlat },
    { "Normal to Master Tube", {}, { MasterTube }, kFlat },
    { "Master Tube to Normal", { MasterTube }, {}, kFlat },
    { "Console to Master Tube", { Console }, { MasterTube }, kFlat },
    { "Master Clean to Master Tube", { MasterClean }, { MasterTube } }, // same band designs
    { "British to American voice", { Console, British }, { Console, American }, kFlat },
    { "American to Air voice", { Console, American }, { Console, Air }, kFlat },
    { "Normal to Console and back mid-crossing", {}, { Console }, kFlat, 1 },
    { "active off", {}, { Normal, British, false } },
    { "active on", { Normal, British, false }, {} },
    { "active off in Master Tube", { MasterTube }, { MasterTube, British, false } },
    { "active on in Console", { Console, British, false }, { Console } },
    { "active off and back mid-crossing", {}, { Normal, British, false }, kBoostDb, 1 },
    { "host bypass on", {}, { Normal, British, true, true } },
    { "host bypass off", { Normal, British, true, true }, {} },
    { "host bypass on in Console", { Console }, { Console, British, true, true } },
};
} // namespace

// A 196 Hz sine at -6 dBFS on a boosted band 39 has nothing above 3 kHz, in any
// mode; a switch between two blocks must leave nothing there either (a click or
// a step would, tens of dB above the bound).
TEST (GlobalSwitches, NoSwitchSplattersAboveThreeKilohertz)
{
    constexpr double boundDb = -60.0;
    constexpr int switchBlock = 47;
    constexpr int length = 94 * kBlock;
    const int measuredFrom = 24 * kBlock; // the sine's own start is long over

    for (const auto& s : kSwitches)
    {
        SCOPED_TRACE (s.name);
        VelaProcessor processor;
        setBand (processor, kBoostedBand, s.boostDb, 4.318f);
        apply (processor, s.before);
        prepare (processor, kRate, kBlock);

        auto signal = sine (2, length, bandFrequency (kBoostedBand), kRate, 0.5f);
        runThroughSwitch (processor, signal, s, switchBlock);
        EXPECT_LE (splatterDb (signal, kRate, measuredFrom), boundDb);
        const float peak = signal.getMagnitude (switchBlock * kBlock + 4800, length - switchBlock * kBlock - 4800);
        EXPECT_GT (peak, 0.4f) << "the signal must still come through after the switch";
    }
}
