/*
 * Each processor test builds a fresh processor, sets parameters through the helpers before or
 * after prepare, and drives processBlock with whole buffers or with views into a larger buffer.
 * Output is compared either bit for bit against a second render or against a reference computed in
 * the test. Several tests render the same input with different host block splits and require
 * identical results, so the internal sub-blocking decides the output, not the host.
 * getLatencySamples is read after prepare and used to line the dry input up with the output.
 */
#include "EngineTestAccess.h"
#include "TestHelpers.h"

using namespace testing_helpers;

namespace
{
// Uses exact float equality, not a tolerance, so any difference in arithmetic shows up; the
// ASSERTs return from this helper only, at the first mismatch, so a diverging render reports one
// location and the calling test carries on.
void expectBitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

// Largest absolute difference between neighbouring samples of one channel from index from onward;
// from is raised to 1 so sample 0 never reads a predecessor, and a buffer of fewer than two
// samples gives 0.
float maxStep (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    float step = 0.0f;
    for (int i = std::max (1, from); i < buffer.getNumSamples(); ++i)
        step = std::max (step, std::abs (buffer.getSample (channel, i) - buffer.getSample (channel, i - 1)));
    return step;
}
} // namespace

TEST (DelayLine, DelaysByItsLengthAndPassesAtZero)
{
    DelayLine line;
    line.resize (3);
    float samples[] { 1, 2, 3, 4, 5, 6, 7 };
    // Splitting 7 samples as 4 + 3 forces the three held samples to carry over from the first call
    // into the second.
    line.process (samples, 4);
    line.process (samples + 4, 3);
    const float expected[] { 0, 0, 0, 1, 2, 3, 4 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (samples[i], expected[i]) << i;

    // After clear the line behaves like a freshly sized one: three zeros, then the first new
    // input.
    line.clear();
    float again[] { 9, 9, 9, 9 };
    line.process (again, 4);
    EXPECT_EQ (again[2], 0.0f) << "clear restarts from silence";
    EXPECT_EQ (again[3], 9.0f);

    DelayLine bypass;
    // Length 0 passes the input through unchanged.
    bypass.resize (0);
    float through[] { 1, 2 };
    bypass.process (through, 2);
    EXPECT_EQ (through[0], 1.0f);
    EXPECT_EQ (through[1], 2.0f);
}

// Long and short blocks mixed, for several lengths: the output must be the
// input shifted by exactly the length, whatever the block boundaries.
TEST (DelayLine, AnySequenceOfBlocksIsAPureDelay)
{
    for (int length : { 1, 2, 3, 4, 7 })
    {
        DelayLine line;
        line.resize (length);
        std::vector<float> signal (200);
        // Values start at 1, so a delayed sample can never be mistaken for the zeros the line
        // emits at start-up.
        for (size_t i = 0; i < signal.size(); ++i)
            signal[i] = (float) i + 1.0f;
        auto out = signal;

        // The sizes add up to 200, the whole signal; blocks of 1 and 2 are shorter than most
        // lengths, so the output must come from samples stored in earlier calls.
        const int blocks[] { 1, 5, 2, 64, 3, 8, 1, 1, 9, 40, 2, 64 };
        int at = 0;
        for (int size : blocks)
        {
            line.process (out.data() + at, size);
            at += size;
        }
        for (int i = 0; i < at; ++i)
            EXPECT_EQ (out[(size_t) i], i < length ? 0.0f : signal[(size_t) (i - length)]) << "length " << length << ", sample " << i;
    }
}

TEST (Processor, FixedHostAnswersAndBusLayouts)
{
    VelaProcessor processor;
    EXPECT_EQ (processor.getName(), "VELA EQ Iris");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 0.1);
    EXPECT_EQ (processor.getNumPrograms(), 1);

    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool accepted; };
    // Only mono to mono and stereo to stereo are accepted; mono to stereo, stereo to mono and 5.1
    // are refused.
    const Case cases[] { { Set::mono(), Set::mono(), true },        { Set::stereo(), Set::stereo(), true },
                         { Set::mono(), Set::stereo(), false },     { Set::stereo(), Set::mono(), false },
                         { Set::create5point1(), Set::create5point1(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (Processor, InactiveOutputIsTheInputDelayedByTheLatency)
{
    VelaProcessor processor;
    // A 12 dB boost is set so any processing that leaked through while inactive would change the
    // samples.
    setBand (processor, 60, 12.0f, 2.0f);
    setPlain (processor, "active", 0.0f);
    prepare (processor, 48000.0, 256);
    const int latency = processor.getLatencySamples();

    const auto input = noise (2, 3000);
    auto output = input;
    // Exact equality: while inactive the output is the input shifted by the reported latency, with
    // zeros before it.
    processInBlocks (processor, output, 256);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (ch, i), i < latency ? 0.0f : input.getSample (ch, i - latency));
}

TEST (Processor, HostBlocksSplitIntoSubBlocksOf128)
{
    // A gain ramp updates the band once per sub-block, so the output depends on
    // where the sub-blocks fall: a 1000-sample host block must match host blocks
    // of 7 × 128 + 104.
    const auto render = [] (std::initializer_list<int> blocks)
    {
        VelaProcessor processor;
        setBand (processor, 60, 0.0f, 2.0f);
        // Prepared for 1000 samples so the whole-block render is within the prepared size.
        prepare (processor, 48000.0, 1000);
        // A change made before the first block takes effect at once; the ramp
        // whose steps the split decides starts after audio has run.
        juce::AudioBuffer<float> warmUp (2, 1000);
        warmUp.clear();
        juce::MidiBuffer midi;
        processor.processBlock (warmUp, midi);
        setPlain (processor, VelaProcessor::getBandParamID (60), 12.0f);

        auto buffer = sine (2, 1000, 659.0, 48000.0, 0.25f);
        int start = 0;
        for (int n : blocks)
        {
            // A view over the same channel pointers starting at start, so each host block is
            // processed in place inside buffer.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, n);
            processor.processBlock (view, midi);
            start += n;
        }
        return buffer;
    };

    const auto whole = render ({ 1000 });
    // 7 × 128 + 104 = 1000, the split the single 1000-sample block must reproduce exactly.
    expectBitIdentical (whole, render ({ 128, 128, 128, 128, 128, 128, 128, 104 }));

    // A split at 100 shifts every later sub-block boundary, so the ramp steps land elsewhere; this
    // proves the bit-identical check can fail.
    const auto misaligned = render ({ 100, 900 });
    bool differs = false;
    for (int i = 0; i < 1000 && ! differs; ++i)
        differs = misaligned.getSample (0, i) != whole.getSample (0, i);
    EXPECT_TRUE (differs) << "the comparison above would not notice a different split";
}

TEST (Processor, BlocksLongerThanPreparedAreProcessedInPreparedChunks)
{
    const auto render = [] (int hostBlock)
    {
        VelaProcessor processor;
        setBand (processor, 60, 6.0f, 2.0f);
        // With mix at 0.5 the dry copy is blended in, so it must also follow the chunking.
        setPlain (processor, "mix", 0.5f); // keeps the dry copy in use
        prepare (processor, 48000.0, 256);
        auto buffer = noise (2, 4096);
        processInBlocks (processor, buffer, hostBlock);
        return buffer;
    };
    // Host blocks of 1024 with a prepared size of 256 must give exactly what host blocks of 256
    // give.
    expectBitIdentical (render (1024), render (256));
}

TEST (Processor, ParameterChangesRampWithoutClicks)
{
    VelaProcessor processor;
    prepare (processor, 48000.0, 512);

    const double frequency = bandFrequency (60);
    auto buffer = sine (2, 48000, frequency, 48000.0, 0.25f);
    // 9600 samples are 200 ms at 48 kHz; five segments cover the 48000-sample sine, the first
    // unchanged and each later one starting with one parameter change.
    const int segment = 9600;
    const struct { const char* id; float value; } steps[] {
        { "band60", 12.0f }, { "bandQ60", 1.0f }, { "bandSlope60", 1.0f }, { "band60", -12.0f }
    };

    juce::MidiBuffer midi;
    for (int s = 0; s < 5; ++s)
    {
        if (s > 0)
            setPlain (processor, steps[s - 1].id, steps[s - 1].value);
        for (int start = s * segment; start < (s + 1) * segment; start += 512)
        {
            // 9600 is not a multiple of 512 (18 × 512 + 384), so the last block of each segment is
            // shortened to let the next change land exactly on the segment boundary.
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, start, std::min (512, (s + 1) * segment - start));
            processor.processBlock (view, midi);
        }
    }

    // A sine of amplitude A moves at most A·ω per sample; the largest output
    // amplitude here is 1.0 (0.25 boosted by 12 dB). A click would jump by a
    // sizeable part of the amplitude in one sample.
    const float omega = (float) (juce::MathConstants<double>::twoPi * frequency / 48000.0);
    // 1.5 times the steepest slope of a clean sine of amplitude 1.0 leaves room for the ramp while
    // staying far below a jump of a sizeable part of the amplitude.
    EXPECT_LT (maxStep (buffer, 0, 1), 1.5f * 1.0f * omega);
}

TEST (Processor, MixRampsOverTwentyMilliseconds)
{
    const auto make = [] (float mix)
    {
        auto processor = std::make_unique<VelaProcessor>();
        setBand (*processor, 60, 12.0f, 2.0f);
        setPlain (*processor, "mix", mix);
        prepare (*processor, 48000.0, 480);
        return processor;
    };

    auto wet = make (1.0f);
    // Both start fully wet; wet stays that way as the reference, while blended is switched to a
    // mix of 0 halfway through.
    auto blended = make (1.0f);
    const auto input = sine (2, 9600, bandFrequency (60), 48000.0, 0.25f);
    auto wetOut = input;
    auto out = input;

    processInBlocks (*wet, wetOut, 480);
    juce::MidiBuffer midi;
    for (int start = 0; start < 9600; start += 480)
    {
        // 4800 samples are 100 ms; the change is made before the block that starts there.
        if (start == 4800)
            setPlain (*blended, "mix", 0.0f);
        juce::AudioBuffer<float> view (out.getArrayOfWritePointers(), 2, start, 480);
        blended->processBlock (view, midi);
    }

    const int latency = blended->getLatencySamples();
    // Until the switch both processors had identical settings and input, so they still agree
    // exactly at sample 4799.
    EXPECT_EQ (out.getSample (0, 4799), wetOut.getSample (0, 4799));
    const int midRamp = 4800 + 479; // m has stepped 480 of 960 times here
    // 960 samples are 20 ms at 48 kHz; halfway through, the output should be the mean of the
    // delayed dry input and the wet output, within 2e-3.
    EXPECT_NEAR (out.getSample (0, midRamp), 0.5f * (input.getSample (0, midRamp - latency) + wetOut.getSample (0, midRamp)), 2e-3f);
    // From 4800 + 960 = 5760 onward the output must equal the input delayed by the latency.
    for (int i = 4800 + 960; i < 9600; ++i)
        ASSERT_FLOAT_EQ (out.getSample (0, i), input.getSample (0, i - latency)) << "after 20 ms only the dry signal is left, " << i;
}

TEST (Processor, AuditionRunsOnlyTheTwoBandPasses)
{
    VelaProcessor processor;
    setBand (processor, 60, 12.0f, 3.0f);
    setBand (processor, 30, -12.0f, 1.0f);
    setPlain (processor, "selectedBand", 60.0f);
    setPlain (processor, "mix", 0.3f);
    setPlain (processor, "eqMode", (float) MasterTube);
    prepare (processor, 48000.0, 512);
    // The band is bypassed, a second band, mix and mode are set, and yet the expected output below
    // is only two band-pass filters, so auditioning must ignore all of these.
    processor.getAudioEngine().setBandBypass (60, true);
    processor.isolateRequested = true;

    const auto input = noise (2, 4096);
    auto output = input;
    processInBlocks (processor, output, 512);

    using Filter = juce::dsp::IIR::Filter<float>;
    // The reference runs two identical band-pass filters in series on channel 0 at band 60's
    // frequency with Q 3.
    const auto coefficients = juce::dsp::IIR::Coefficients<float>::makeBandPass (48000.0, (float) bandFrequency (60), 3.0f);
    Filter first (coefficients), second (coefficients);
    const int latency = processor.getLatencySamples();
    for (int i = 0; i < input.getNumSamples(); ++i)
    {
        const float expected = second.processSample (first.processSample (input.getSample (0, i)));
        // The last latency samples have no counterpart in the output, so there the expected value
        // is compared with itself.
        const float delayedOut = i + latency < output.getNumSamples() ? output.getSample (0, i + latency) : expected;
        ASSERT_NEAR (delayedOut, expected, 1e-5f) << i;
    }

    // Clearing the request and running one more block must end the isolation.
    processor.isolateRequested = false;
    auto after = noise (2, 512, 7);
    processInBlocks (processor, after, 512);
    EXPECT_FALSE (processor.getAudioEngine().isIsolating());
}

TEST (Processor, PrepareStartsEveryBandClean)
{
    // Parameters pushed into the engine before prepare would switch bell
    // instances (Q and order differ from the defaults) and start crossfades
    // that prepare must not carry over.
    VelaProcessor processor;
    setBand (processor, 60, 6.0f, 1.5f, Bell, 0.5f);
    setBand (processor, 80, -6.0f, 9.0f, Bell, 1.0f);
    // Preparing at two rates in turn; after each prepare every band must have both fade counters
    // at 0.
    for (const double rate : { 96000.0, 44100.0 })
    {
        prepare (processor, rate, 512);
        for (int b = 0; b < kNumBands; ++b)
        {
            const auto& band = VelaEngineTestAccess::hpeq (processor.getAudioEngine(), b);
            EXPECT_EQ (band.fadeRemaining[0], 0);
            EXPECT_EQ (band.fadeRemaining[1], 0);
        }
    }

    // A processor prepared only at 44.1 kHz with the same settings; its impulse response must
    // match bit for bit, proving nothing from the 96 kHz prepare remains.
    VelaProcessor fresh;
    setBand (fresh, 60, 6.0f, 1.5f, Bell, 0.5f);
    setBand (fresh, 80, -6.0f, 9.0f, Bell, 1.0f);
    prepare (fresh, 44100.0, 512);

    const auto a = impulseResponse (processor, 4096);
    const auto b = impulseResponse (fresh, 4096);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << "state from the earlier rate leaked into sample " << i;
}

TEST (Processor, MonoProcessesTheSameAsTheLeftChannelOfStereo)
{
    VelaProcessor mono, stereo;
    for (auto* p : { &mono, &stereo })
        setBand (*p, 60, 6.0f, 2.0f);
    // The last argument is the channel count; the two impulse responses must agree exactly.
    prepare (mono, 48000.0, 512, 1);
    prepare (stereo, 48000.0, 512, 2);
    const auto a = impulseResponse (mono, 2048);
    const auto b = impulseResponse (stereo, 2048);
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_EQ (a[i], b[i]) << i;
}

// Bands are only looked at when a listener flagged a change or they are still
// ramping: each of these changes must still reach the engine, however long the
// band had been idle before.
TEST (Processor, IdleBandsWakeOnEveryKindOfChange)
{
    VelaProcessor processor;
    prepare (processor, 48000.0, 512);
    auto& engine = processor.getAudioEngine();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    const auto run = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    };
    // Four idle blocks first, so every band has settled before any change is made.
    run (4);

    setPlain (processor, "band30", 6.0f);
    run (1);
    // A 20 ms ramp is 960 samples at 48 kHz, longer than one 512-sample block, so after one block
    // the gain must be strictly between 0 and 6.
    EXPECT_GT (engine.getBandGain (30), 0.0f) << "the ramp starts in the next block";
    EXPECT_LT (engine.getBandGain (30), 6.0f);
    run (3);
    EXPECT_FLOAT_EQ (engine.getBandGain (30), 6.0f) << "and ends after 20 ms";

    // A switch to a cut resets the engine's Q; the host's Q is then applied again.
    setPlain (processor, "bandQ40", 4.0f);
    // Three blocks let the Q change finish before the type switch.
    run (3);
    setPlain (processor, "bandType40", (float) HighCut);
    run (1);
    EXPECT_EQ (engine.getBandType (40), HighCut);
    // After the switch to a cut, the host's Q of 4 must be in force again.
    EXPECT_NEAR (engine.getBandQ (40), 4.0, 1e-6);

    // Changes made while the plug-in is inactive are picked up when it returns.
    setPlain (processor, "active", 0.0f);
    run (2); // the processing runs on until the crossing to the bypassed signal is over
    setPlain (processor, "bandSlope50", 1.0f);
    setPlain (processor, "band50", -4.0f);
    // While inactive, the engine must not yet see the new gain for band 50.
    run (1);
    EXPECT_EQ (engine.getBandGain (50), 0.0f);
    setPlain (processor, "active", 1.0f);
    // After reactivation, four blocks let both changes reach the engine and their ramps finish.
    run (4);
    EXPECT_FLOAT_EQ (engine.getBandGain (50), -4.0f);
    EXPECT_FLOAT_EQ (engine.getBandSlope (50), 1.0f);
}
