#pragma once

#include "analysis/SpectrumAnalyzer.h"
#include "core/BandModel.h"
#include "core/EditHistory.h"
#include "engine/DelayLine.h"
#include "engine/DisplayDesigner.h"
#include "engine/VelaEngine.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class VelaProcessor : public juce::AudioProcessor
{
public:
    static constexpr int kSubBlockSize = 128;

    VelaProcessor();
    ~VelaProcessor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    static juce::String getBandParamID (int band);
    static juce::String getBandQParamID (int band);
    static juce::String getBandTypeParamID (int band);
    static juce::String getBandSlopeParamID (int band);

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock; // the double-precision path keeps JUCE's default
    // The host's own bypass: the input, delayed by the reported latency.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The processor itself is headless, so the renderer, the tools and their
    // tests need no GUI code; the plug-in as hosts load it adds the editor
    // (editor/PluginEntry.cpp).
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override { return "VELA EQ Iris"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.1; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    // The XML of a saved state block, or nothing when the block is malformed.
    static std::unique_ptr<juce::XmlElement> parseStateBlock (const void* data, int sizeInBytes);

    VelaEngine& getAudioEngine() noexcept { return audioEngine; }
    DisplayDesigner& getDisplayDesigner() noexcept { return displayDesigner; }
    const VelaEngine& getAudioEngine() const noexcept { return audioEngine; }
    const DisplayDesigner& getDisplayDesigner() const noexcept { return displayDesigner; }

    // Offline rendering: applies the global settings as the next block would,
    // then waits up to timeoutMs until the matched-bell worker has designed every
    // pending band, so the output does not depend on the worker's timing. True
    // when settled. Not for a live audio thread, which never waits.
    bool waitForMatchedDesigns (int timeoutMs);

    juce::AudioProcessorValueTreeState parameters;

    std::atomic<bool> isolateRequested { false };
    // Final mono output for the editor's spectrum; the audio thread only feeds it.
    SpectrumAnalyzer analyser;
    std::array<juce::ValueTree, 2> abSlots;
    int currentAbSlot = 0;

    //==============================================================================
    // A/B slots (AbSlots.cpp). Switching stores the live state in the slot being
    // left and makes slot n live; false when nothing switched.
    bool switchAbSlot (int n);
    void copyToOtherAbSlot();

    //==============================================================================
    // Per-band routing and bypass (BandRouting.cpp), kept in the state texts
    // "bandChannel" and "bandBypass" and mirrored into the audio engine and
    // the display designer.
    void applyBandRoutingFromState();
    int getBandChannel (int band) const;
    bool isBandBypassed (int band) const;
    void setBandRouting (int band, int channel, bool bypassed);

    // The editor's undo history. It lives here so that closing and reopening
    // the editor keeps it; a restored state clears it.
    EditHistory& getEditHistory() noexcept { return editHistory; }
    // The editor's one way to change a band (see BandModel).
    BandModel& getBandModel() noexcept { return bandModel; }
    // Counts changes of band parameters from any thread: a reader that saw the
    // same count before has no band parameter to read again.
    unsigned getBandParameterGeneration() const noexcept { return bandChanges.generation.load (std::memory_order_acquire); }

private:
    void applyBandRouting (int band, int channel, bool bypassed);

    void pushParametersIntoEngine();
    void settleSmoothers();
    void settleOntoParameters();
    // Processes a block, or crosses over to or sits on the bypassed signal.
    void render (juce::AudioBuffer<float>& buffer, bool active);
    void followActiveSwitch (bool active);
    void clearUnusedOutputs (juce::AudioBuffer<float>& buffer);
    void passThroughWithLatency (juce::AudioBuffer<float>& buffer);
    void captureDry (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void runDryRoundTrip (int numSamples);
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void updateGlobalSettings();
    void updateBandsForSubBlock (int numSamples);
    void applyBypassPath (juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void captureBypassPath (const juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void blendWithBypassPath (juce::AudioBuffer<float>& buffer, int start, int numSamples);
    void applyMix (juce::AudioBuffer<float>& buffer, int start, int numSamples);

    EditHistory editHistory { *this };
    BandModel bandModel { *this };

    VelaEngine audioEngine;
    DisplayDesigner displayDesigner;

    std::atomic<float>* selectedBandParam = nullptr;
    std::atomic<float>* activeParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* eqModeParam = nullptr;
    std::atomic<float>* vintageConsoleParam = nullptr;
    std::atomic<float>* punchySustainParam = nullptr;
    std::atomic<float>* shelfDipParam = nullptr;
    std::array<BandParameterValues, kNumBands> bandParams {};

    juce::AudioBuffer<float> dryBuffer;
    std::array<DelayLine, 2> dryDelayLines;
    // While the wet path is oversampled, the dry path takes the same up/down
    // round trip instead of the delay lines: the half-band filters are not a
    // pure delay, and a mix of the two would comb-filter.
    std::unique_ptr<juce::dsp::Oversampling<float>> dryOversampler;
    enum class DryRoute { none, delayed, oversampled };
    DryRoute dryRoute = DryRoute::none;
    // A state restored between prepareToPlay and the first block takes effect
    // at once instead of ramping from the settings the engine was prepared with.
    bool settlePending = false;
    // The bypassed signal: the input delayed by the latency, in bypassBuffer
    // while the output crosses over between it and the processed signal.
    std::array<DelayLine, 2> bypassLines;
    juce::AudioBuffer<float> bypassBuffer;
    PathCrossfade bypassFade; // second path: the processed signal
    bool freshlyPrepared = true;
    int preparedBlockSize = 512;

    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, kNumBands> gainSmoothers;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>, kNumBands> qSmoothers;
    std::array<juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>, kNumBands> slopeSmoothers;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoother;

    // Band parameter changes, flagged by listeners, so that a block in which no
    // band moves reads no band parameter and advances no smoother.
    struct BandChangeFlags : juce::AudioProcessorValueTreeState::Listener
    {
        std::array<std::atomic<bool>, kNumBands> changed {};
        std::atomic<bool> any { false };
        std::atomic<unsigned> generation { 0 };
        void parameterChanged (const juce::String& parameterID, float) override;
    };
    BandChangeFlags bandChanges;
    std::array<int, kNumBands> busyBands {}; // changed, ramping or still settling
    std::array<bool, kNumBands> isBusy {};
    int numBusyBands = 0;
    void markBandBusy (int band) noexcept;
    void collectChangedBands() noexcept;
    bool updateBand (int band, int numSamples);
    // The band as the audio engine runs it: what a parameter that is not
    // finite reads as.
    BandSettings runningBand (int band) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelaProcessor)
};
