// What the message thread does to a running processor (state restore, presets,
// A/B, band moves, routing and bypass) while another thread processes audio as
// a host's audio thread does. Under ThreadSanitizer any unsynchronised hand-off
// fails the run; in every build the output stays finite and the audio engine
// ends up on the settings the message thread left.

#include "TemporaryHome.h"
#include "TestHelpers.h"
#include "presets/PresetManager.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace testing_helpers;

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kChanges = 60;

// Band 40 shaped so that it is processed (and its bypass read) in every block.
void shapeBands (VelaProcessor& p)
{
    setBand (p, 40, 6.0f, 2.0f);
    setBand (p, 47, -4.0f, 1.0f, 2);
    setBand (p, 90, 3.0f, 8.0f);
}

juce::MemoryBlock stateOf (VelaProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Runs the processor on its own thread, block after block, until stopped.
class AudioThread
{
public:
    explicit AudioThread (VelaProcessor& p) : processor (p)
    {
        thread = std::thread ([this] { run(); });
        while (blocks.load() < 4)
            std::this_thread::yield();
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocksSoFar() const { return blocks.load(); }
    bool outputStayedFinite() const { return finite.load(); }

private:
    void run()
    {
        auto input = noise (2, kBlock, 3);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        while (running.load())
        {
            buffer.makeCopyOf (input, true);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
            ++blocks;
        }
    }

    VelaProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

struct Session
{
    TemporaryHome home; // the preset library's user folder
    VelaProcessor processor;
    PresetManager library { processor };
    std::array<juce::MemoryBlock, 2> states;
};

struct Case
{
    const char* name;
    std::function<void (Session&)> setUp;
    std::function<void (Session&, int step)> change;
};

const Case cases[] {
    { "state restore",
      [] (Session& s)
      {
          s.states[0] = stateOf (s.processor);
          s.processor.setBandRouting (40, 2, true);
          s.processor.setBandRouting (90, 1, false);
          setBand (s.processor, 47, 9.0f, 4.0f, 1, 0.5f);
          s.states[1] = stateOf (s.processor);
      },
      [] (Session& s, int step)
      {
          const auto& block = s.states[(size_t) (step % 2)];
          s.processor.setStateInformation (block.getData(), (int) block.getSize());
      } },
    { "preset loads",
      [] (Session& s)
      {
          s.library.rescan();
          ASSERT_FALSE (s.library.presets.empty());
      },
      [] (Session& s, int step) { s.library.loadPreset (s.library.presets[(size_t) step % s.library.presets.size()]); } },
    { "A/B switches",
      [] (Session& s)
      {
          s.processor.copyToOtherAbSlot();
          s.processor.switchAbSlot (1);
          setBand (s.processor, 40, -8.0f, 5.0f, 5);
          s.processor.setBandRouting (40, 1, true);
      },
      [] (Session& s, int step) { s.processor.switchAbSlot (step % 2); } },
    { "band moves",
      [] (Session& s) { s.processor.setBandRouting (40, 2, true); },
      [] (Session& s, int step)
      {
          // As the editor moves a band: the settings, routing and bypass go
          // over, the source is reset.
          const int from = step % 2 == 0 ? 40 : 41, to = 81 - from;
          auto& bands = s.processor.getBandModel();
          auto moved = bands.get (from);
          moved.gainDb = 6.0f;
          moved.q = 2.0;
          bands.reset (from);
          bands.set (to, moved);
      } },
    { "routing and bypass",
      [] (Session&) {},
      [] (Session& s, int step)
      {
          for (int band : { 40, 47, 90 })
              s.processor.setBandRouting (band, (step + band) % 3, (step + band) % 2 == 0);
      } },
};
} // namespace

TEST (ProcessorConcurrency, MessageThreadChangesReachTheRunningAudioThread)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Session s;
        shapeBands (s.processor);
        prepare (s.processor, kRate, kBlock);
        c.setUp (s);

        AudioThread audio (s.processor);
        const int blocksBefore = audio.blocksSoFar();
        for (int step = 0; step < kChanges; ++step)
        {
            c.change (s, step);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
        // Long enough for every 20 ms ramp the last change started to arrive.
        const int settled = audio.blocksSoFar() + (int) (0.1 * kRate / kBlock);
        while (audio.blocksSoFar() < settled)
            std::this_thread::yield();
        EXPECT_GT (settled - blocksBefore, kChanges / 10) << "the audio thread barely ran during the changes";
        audio.stop();

        EXPECT_TRUE (audio.outputStayedFinite());
        const auto& engine = s.processor.getAudioEngine();
        for (int band = 0; band < kNumBands; ++band)
        {
            ASSERT_EQ (engine.isBandBypassed (band), s.processor.isBandBypassed (band)) << "band " << band;
            ASSERT_EQ (engine.getBandChannel (band), s.processor.getBandChannel (band)) << "band " << band;
            const float gain = s.processor.parameters.getRawParameterValue (VelaProcessor::getBandParamID (band))->load();
            ASSERT_NEAR (engine.getBandGain (band), gain, 1e-3f) << "band " << band;
        }
    }
}
