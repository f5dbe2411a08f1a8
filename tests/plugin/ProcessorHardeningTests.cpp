// What the processor does with hostile samples, hostile parameter values, the
// host's bypass, the dry/wet mix in oversampled modes and a state restored
// between prepareToPlay and the first block.

#include "TestHelpers.h"

#include <cmath>
#include <limits>

using namespace testing_helpers;

namespace
{
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

double rms (const juce::AudioBuffer<float>& buffer, int channel, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return std::sqrt (sum / std::max (1, to - from));
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

void expectBitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const std::string& where)
{
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples()) << where;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << where << ": channel " << ch << " sample " << i;
}

juce::MemoryBlock stateOf (VelaProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void load (VelaProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

struct BandSetup
{
    const char* name;
    int band;
    int type;
    float gain, q, slope;
    int mode;
};

void apply (VelaProcessor& p, const BandSetup& s)
{
    setBand (p, s.band, s.gain, s.q, s.type, s.slope);
    setPlain (p, "eqMode", (float) s.mode);
}
} // namespace

//==============================================================================
// One poisoned input sample: the output stays finite throughout and, once the
// filters have restarted, carries the signal at the level of a clean run.
TEST (NonFiniteRecovery, EveryStageRecoversFromOnePoisonedSample)
{
    const BandSetup setups[] {
        { "low cut", 30, LowCut, 0.0f, 0.7071f, 0.5f, Normal },
        { "high cut", 90, HighCut, 0.0f, 0.7071f, 0.3f, Normal },
        { "band pass", 60, BandPass, 0.0f, 2.0f, 0.2f, Normal },
        { "low shelf", 20, LowShelf, 6.0f, 0.7f, 0.5f, Normal },
        { "all pass", 50, AllPass, 0.0f, 1.0f, 0.0f, Normal },
        { "bell", 70, Bell, 6.0f, 2.0f, 0.3f, Normal },
        { "punchy bell", 70, Bell, 6.0f, 2.0f, 0.3f, Punchy },
        { "console", 70, Bell, 3.0f, 2.0f, 0.0f, Console },
        { "master tube", 70, Bell, 3.0f, 2.0f, 0.0f, MasterTube },
    };
    const float poisons[] { kNaN, kInf, -kInf, 3.0e38f };

    constexpr int kLength = 24000, kPoisonAt = 1000, kBlock = 256;
    for (const auto& setup : setups)
    {
        VelaProcessor clean;
        apply (clean, setup);
        prepare (clean, 48000.0, kBlock);
        auto reference = noise (2, kLength, 7);
        processInBlocks (clean, reference, kBlock);

        for (const float poison : poisons)
        {
            const auto where = std::string (setup.name) + " poisoned with " + std::to_string (poison);
            VelaProcessor processor;
            apply (processor, setup);
            prepare (processor, 48000.0, kBlock);
            auto signal = noise (2, kLength, 7);
            signal.setSample (0, kPoisonAt, poison);
            processInBlocks (processor, signal, kBlock);

            EXPECT_TRUE (allFinite (signal)) << where;
            for (int ch = 0; ch < 2; ++ch)
            {
                const double levelDb = 20.0 * std::log10 (rms (signal, ch, kLength - 8192, kLength)
                                                          / rms (reference, ch, kLength - 8192, kLength));
                // A huge but finite sample is a legitimate impulse that the
                // filters ring out linearly; it must only never turn into NaN
                // (which the output would show as silence).
                if (std::isfinite (poison))
                    EXPECT_GT (levelDb, -0.5) << where << ", channel " << ch;
                else
                    EXPECT_NEAR (levelDb, 0.0, 0.5) << where << ", channel " << ch;
            }
        }
    }
}

//==============================================================================
// A NaN delivered by automation is ignored while it lasts: the output is that of
// a processor that never saw it.
TEST (NonFiniteParameters, AutomatedNaNKeepsTheLastValidValue)
{
    struct Case
    {
        const char* id;
        BandSetup setup;
        const char* otherId; // set to a valid value first, on both processors
        float otherValue;
    };
    const Case cases[] {
        { "mix", { "bell", 60, Bell, 6.0f, 2.0f, 0.0f, Console }, "mix", 0.5f },
        { "bandQ20", { "shelf", 20, LowShelf, 6.0f, 1.0f, 0.0f, Normal }, nullptr, 0.0f },
        { "band30", { "cut", 30, LowCut, -3.0f, 0.7071f, 0.0f, Normal }, nullptr, 0.0f },
        { "bandSlope30", { "cut", 30, LowCut, 0.0f, 0.7071f, 0.5f, Normal }, nullptr, 0.0f },
        { "bandType40", { "band pass", 40, BandPass, 0.0f, 2.0f, 0.0f, Normal }, nullptr, 0.0f },
        { "eqMode", { "bell", 60, Bell, 6.0f, 2.0f, 0.0f, MasterTube }, nullptr, 0.0f },
        { "vintageConsole", { "bell", 60, Bell, 6.0f, 2.0f, 0.0f, Console }, "vintageConsole", 1.0f },
        { "punchySustain", { "bell", 60, Bell, 6.0f, 2.0f, 0.0f, Punchy }, nullptr, 0.0f },
        { "shelfDip", { "shelf", 20, LowShelf, 6.0f, 1.0f, 0.0f, Modern }, nullptr, 0.0f },
    };

    for (const auto& c : cases)
    {
        VelaProcessor reference, automated;
        for (auto* p : { &reference, &automated })
        {
            apply (*p, c.setup);
            if (c.otherId != nullptr)
                setPlain (*p, c.otherId, c.otherValue);
            prepare (*p, 48000.0, 512);
        }

        auto expected = noise (2, 512 * 6, 2);
        auto actual = expected;
        processInBlocks (reference, expected, 512);

        juce::MidiBuffer midi;
        for (int block = 0; block < 6; ++block)
        {
            if (block == 2)
                automated.parameters.getParameter (c.id)->setValueNotifyingHost (kNaN);
            juce::AudioBuffer<float> view (actual.getArrayOfWritePointers(), 2, block * 512, 512);
            automated.processBlock (view, midi);
        }
        expectBitIdentical (expected, actual, c.id);
    }
}

// A stored value that is not a finite number counts as missing: the parameter
// takes its default, and the rest of the state still loads.
TEST (NonFiniteParameters, StoredNonFiniteValuesTakeTheDefault)
{
    const char* ids[] { "mix", "bandQ20", "band30", "bandSlope30", "eqMode", "punchySustain" };
    const char* texts[] { "nan", "NaN", "inf", "-inf", "1e999" };

    for (const auto* id : ids)
        for (const auto* text : texts)
        {
            VelaProcessor source;
            setPlain (source, "band61", 4.5f);
            auto xml = juce::parseXML (juce::String::fromUTF8 ((const char*) stateOf (source).getData() + 8));
            ASSERT_NE (xml, nullptr);
            for (auto* param : xml->getChildIterator())
                if (param->getStringAttribute ("id") == id)
                    param->setAttribute ("value", text);
            juce::MemoryBlock block;
            VelaProcessor::copyXmlToBinary (*xml, block);

            VelaProcessor target;
            setPlain (target, id, 0.7f * target.parameters.getParameterRange (id).end);
            load (target, block);

            auto* param = target.parameters.getParameter (id);
            const float expected = param->convertFrom0to1 (param->getDefaultValue());
            EXPECT_EQ (target.parameters.getRawParameterValue (id)->load(), expected) << id << "=" << text;
            EXPECT_EQ (target.parameters.getRawParameterValue ("band61")->load(), 4.5f) << id << "=" << text;
        }
}

//==============================================================================
// With every band flat, the dry and the oversampled wet path must add in phase:
// at any mix the magnitude is the mix of the two magnitudes.
TEST (OversampledMix, DryAndWetAddInPhase)
{
    struct Mode { int mode, voice; };
    const Mode modes[] { { Console, British }, { Console, American }, { Console, Air }, { MasterTube, British } };

    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& m : modes)
        {
            const auto responseAtMix = [&] (float mix)
            {
                VelaProcessor processor;
                setPlain (processor, "eqMode", (float) m.mode);
                setPlain (processor, "vintageConsole", (float) m.voice);
                setPlain (processor, "mix", mix);
                prepare (processor, rate, 512);
                // A small impulse keeps the saturators in their linear range.
                juce::AudioBuffer<float> buffer (2, 16384);
                buffer.clear();
                buffer.setSample (0, 0, 1.0e-3f);
                buffer.setSample (1, 0, 1.0e-3f);
                processInBlocks (processor, buffer, 512);
                std::vector<float> h (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
                for (auto& x : h)
                    x *= 1000.0f;
                return h;
            };

            const auto wet = responseAtMix (1.0f);
            for (const float mix : { 0.0f, 0.25f, 0.5f, 0.75f })
            {
                const auto mixed = responseAtMix (mix);
                const double top = rate > 46000.0 ? 20000.0 : 18000.0;
                for (double f = 100.0; f <= top; f *= 1.05)
                {
                    const double inPhase = (1.0 - mix) + mix * std::abs (responseAt (wet, f, rate));
                    EXPECT_NEAR (magnitudeDbAt (mixed, f, rate), 20.0 * std::log10 (inPhase), 0.1)
                        << "mode " << m.mode << " voice " << m.voice << " at " << rate << " Hz, mix " << mix << ", " << f << " Hz";
                }
            }
        }
}

//==============================================================================
// The host's bypass delays the input by the latency the plug-in reports, as the
// plug-in's own "active" switch and its processing do.
TEST (HostBypass, PassesTheInputDelayedByTheReportedLatency)
{
    for (const int mode : { Normal, Console, MasterTube })
    {
        VelaProcessor processor;
        setBand (processor, 60, 9.0f, 2.0f);
        setPlain (processor, "eqMode", (float) mode);
        prepare (processor, 48000.0, 128);
        const int latency = processor.getLatencySamples();
        ASSERT_GT (latency, 0);

        auto input = noise (2, 1024, 4);
        auto output = input;
        juce::MidiBuffer midi;
        for (int start = 0; start < 1024; start += 128)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), 2, start, 128);
            processor.processBlockBypassed (view, midi);
        }

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1024; ++i)
                ASSERT_EQ (output.getSample (ch, i), i < latency ? 0.0f : input.getSample (ch, i - latency))
                    << "mode " << mode << " channel " << ch << " sample " << i;
    }
}

//==============================================================================
// A state restored after prepareToPlay but before the first block plays settled
// from the first sample; offline, the matched bells are in place from the first
// block too, so the result equals that of a processor that had the state all along.
TEST (SettledRestore, StateRestoredBeforeTheFirstBlockStartsSettled)
{
    const BandSetup setups[] {
        { "bell", 60, Bell, 12.0f, 2.0f, 0.0f, Normal },
        { "high bell", 110, Bell, 6.0f, 3.0f, 0.4f, Normal },
        { "low shelf", 10, LowShelf, 6.0f, 0.7f, 0.5f, Normal },
        { "low cut", 30, LowCut, 0.0f, 4.0f, 0.5f, Normal },
        { "console", 100, Bell, -6.0f, 1.0f, 0.2f, Console },
    };

    for (const auto& setup : setups)
    {
        VelaProcessor configured;
        apply (configured, setup);
        setPlain (configured, "mix", 0.8f);
        const auto state = stateOf (configured);

        VelaProcessor allAlong, restoredLate;
        load (allAlong, state);
        for (auto* p : { &allAlong, &restoredLate })
        {
            p->setNonRealtime (true);
            prepare (*p, 48000.0, 512);
        }
        load (restoredLate, state);

        auto expected = noise (2, 4096, 9);
        auto actual = expected;
        processInBlocks (allAlong, expected, 512);
        processInBlocks (restoredLate, actual, 512);
        expectBitIdentical (expected, actual, setup.name);
    }
}

// Offline, a high bell automated mid-bounce gets its matched design at the same
// sample in every bounce.
TEST (SettledRestore, OfflineBouncesAreRepeatable)
{
    const auto bounce = []
    {
        VelaProcessor processor;
        return bounceAutomatedHighBell (processor);
    };

    const auto first = bounce();
    for (int run = 0; run < 3; ++run)
        expectBitIdentical (first, bounce(), "bounce " + std::to_string (run));
}
