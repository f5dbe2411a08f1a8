#pragma once

#include "engine/FrequencyTable.h"
#include "engine/BandKernel.h"
#include "engine/BandSettingsStore.h"
#include "engine/BellFilter.h"
#include "engine/ColourStage.h"
#include "engine/CutBank.h"
#include "engine/DelayLine.h"
#include "engine/EngineTypes.h"
#include "engine/GlobalSettings.h"
#include "engine/PathCrossfade.h"
#include "engine/StageFilter.h"
#include "engine/matched/MatchedBellDesigner.h"
#include "engine/matched/WorkerWakeUp.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The 121-band filter engine that filters the audio. Per-band data lives in
// fixed arrays inside the object, so nothing in process() allocates. What the
// editor draws is designed apart from it, by the DisplayDesigner.
class VelaEngine : public BandSettingsStore
{
public:
    // The filter structures the bands run, each a type of its own.
    using StageCoefficients = ::StageCoefficients;
    using StageFilter = ::StageFilter;
    using ModifiedDelay = ::ModifiedDelay;
    using HpeqInstance = ::HpeqInstance;
    using HpeqBand = ::HpeqBand;
    using CutBank = ::CutBank;
    using CutBankDesign = ::CutBankDesign;

    struct BandInfo
    {
        FrequencyTable::NoteName note;
        int octave;
        double frequency;
        std::string name;
    };

    using BandTable = std::array<BandInfo, kNumBands>;

    static constexpr int kMaxStages = 12;
    static constexpr int kMaxCutSections = CutBank::kMaxCutSections;
    static constexpr int kMaxHpeqSections = HpeqInstance::kMaxHpeqSections;
    static constexpr int kMaxMatchedBiquads = HpeqInstance::kMaxMatchedBiquads;
    static constexpr int kCrossfadeLength = HpeqBand::kCrossfadeLength;

    static const BandTable& getBandTable();
    static juce::String getFilterTypeName (int type);
    static int getShelfStagesForSlope (int index);

    // Without the matched-design worker, high bells keep their plain design and
    // everything the engine does is decided by the calling thread.
    explicit VelaEngine (bool runMatchedDesign = true);
    ~VelaEngine();

    VelaEngine (const VelaEngine&) = delete;
    VelaEngine& operator= (const VelaEngine&) = delete;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (juce::dsp::AudioBlock<float>& block);
    void reset();
    // Ends every running crossfade between bell realisations: the new design
    // plays alone from the next sample.
    void skipCrossfades() noexcept;

    void setBandGain (int band, float gainDb);
    void setBandQ (int band, double q);
    void setBandFilterType (int band, int type);
    void setBandSlope (int band, float slope);
    // Bypass and routing may be set from any thread; the audio engine takes them
    // at its next block, fading the band out and back in around the change.
    void setBandBypass (int band, bool bypassed);
    void setBandChannel (int band, int channel);
    // Changes the type once the band is silent: a heard band is faded out first
    // and keeps its type meanwhile. True once the band runs `type`; asking for
    // the running type again lets a band that was fading out for a change back in.
    bool switchBandFilterType (int band, int type);
    bool isHeldForSwitch (int band) const noexcept;
    void setIsolate (bool on, int band);

    void updateFilterCoefficients (int band);
    void rebuildActiveBandList();

    // Takes the global parameters: a new mode or voice re-voices the colour
    // stage, and anything that changes band designs redesigns every band.
    void applyGlobalSettings (int mode, int voice, float sustain, float dip);

    //==============================================================================
    // The engine-wide settings a band design depends on besides the band's own.
    struct DesignContext
    {
        double sampleRate = 44100.0;
        bool modern = false;   // Modern mode: wider bells, a dip at a shelf's corner
        float shelfDip = 0.0f; // the size of that dip, 0 .. 1
    };

    // A cascade of stages as a design returns it (engine/BandDesigns.h): the
    // coefficients only, which the engine then installs into a band's stages.
    struct StageDesign
    {
        std::array<StageCoefficients, kMaxStages> stages;
        int count = 0;
    };

    double applyModeQ (double q, float gainDb) const;

    // Frequency a band is designed at: its table frequency kept inside 20 Hz .. 0.499·fs.
    double effectiveBandFrequency (int band) const;
    // A band at or above Nyquist has nothing to act on: it stays out of the audio
    // path and the drawn response until a higher sample rate brings it back.
    bool isBandAvailable (int band) const noexcept;
    // Whether the colour stage is heard or on its way in (its output, and then
    // the plain path's too, is late by the oversampler's latency).
    bool colourStageHeard() const noexcept { return colourStage.heard(); }
    // Puts the colour stage on the path of the current mode at once, without a
    // crossing: for a start with nothing earlier to be continuous with.
    void settleColourStage() { colourStage.settle(); }
    // The output's latency in samples, which the host is told.
    int getLatencySamples() const noexcept { return colourStage.latencySamples(); }
    // Keeps the plain path as late as the coloured one at all times.
    void setConstantLatency (bool constant) noexcept { colourStage.setConstantLatency (constant); }

    //==============================================================================
    struct PunchyEnvelope
    {
        float envelope = 0.0f;
        float attackCoef = 0.0f;
        float releaseCoef = 0.0f;
    };

    struct MatchedRequest
    {
        double sampleRate = 0.0, frequency = 0.0, q = 0.0;
        float gainDb = 0.0f;
        int order = 1;
    };

    // The request fields as the worker reads them. The designing thread may
    // rewrite them while the worker copies them, so each field is atomic; a copy
    // torn by such a rewrite is caught by re-reading requestSeq after the copy,
    // and at worst yields a result that is never installed because the
    // rewrite's requestSeq bump supersedes it.
    struct SharedMatchedRequest
    {
        SharedMatchedRequest() noexcept {}

        SharedMatchedRequest& operator= (const MatchedRequest& r) noexcept;
        MatchedRequest load() const noexcept;

        std::atomic<double> sampleRate { 0.0 }, frequency { 0.0 }, q { 0.0 };
        std::atomic<float> gainDb { 0.0f };
        std::atomic<int> order { 1 };
    };

    // Hand-off between the designing thread (request, requestSeq, requested),
    // the worker (result, doneSeq) and the audio thread (installedSeq).
    struct MatchedSlot
    {
        std::atomic<int> requestSeq { 0 };
        std::atomic<int> doneSeq { 0 };
        int installedSeq = 0;
        SharedMatchedRequest request;
        bool requested = false; // the current design asks for a matched realisation
        MatchedBellDesigner::Result result;
    };

    class MatchedDesignThread;

    //==============================================================================
    // The band settings are read through BandSettingsStore's getters.
    int getNumRoutedBands() const noexcept { return numRoutedBands.load(); }
    double getSampleRate() const noexcept { return sampleRate; }
    int getEqMode() const noexcept { return globals.eqMode; }
    int getConsoleVoice() const noexcept { return globals.consoleVoice; }
    bool isIsolating() const noexcept { return isolateEnabled; }
    int getIsolatedBand() const noexcept { return isolatedBand; }

    // True once every band that currently asks for a matched design has its
    // latest request designed (or the engine has no worker), so the next
    // process() installs them all. Waits for up to timeoutMs. For offline
    // rendering only, called from the thread that drives the engine; the
    // audio path never waits.
    bool waitForMatchedDesigns (int timeoutMs);
    bool matchedDesignsSettled() const noexcept;
    // Stops the running designer and starts this one in its place (tests use a
    // deliberately slow one). Not while audio is processed.
    void replaceMatchedDesignThread (std::unique_ptr<MatchedDesignThread> worker);

    // Band kernel: which instruction set runs the bell cascade; the reference
    // path runs every band per sample. Returns false (and changes nothing) for a
    // path this CPU cannot run.
    bool setKernelPath (BandKernel::Path path);
    BandKernel::Path getKernelPath() const noexcept;

private:
    // Tests that check internals (matched slots, running realisations, the
    // colour stage) reach them through this (tests/EngineTestAccess.h).
    friend struct VelaEngineTestAccess;

    //==============================================================================
    // Routing as the audio thread follows it.
    std::atomic<int> numRoutedBands { 0 };
    std::atomic<int> routingRequests { 0 }; // bumped by every bypass or routing change

    std::array<int, kNumBands> activeBands {};
    int numActiveBands = 0;

    double sampleRate = 44100.0;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    bool prepared = false;

    GlobalSettings globals;

    bool isolateEnabled = false;
    int isolatedBand = -1;
    StageFilter isolateFilters[2];

    std::array<PunchyEnvelope, kNumBands> punchy {};
    juce::AudioBuffer<float> sideChannelScratch;

    ColourStage colourStage;

    // Per-band filter structures.
    std::array<HpeqBand, kNumBands> hpeq;
    std::array<std::array<std::unique_ptr<StageFilter>, kMaxStages>, kNumBands> stageFilters;
    std::array<int, kNumBands> stageCount {};
    std::array<std::array<StageCoefficients, kMaxStages>, kNumBands> stageCoefficients;
    std::array<int, kNumBands> stageCoefficientCount {};
    std::array<CutBank, kNumBands> cutBanks;

    // Matched bell hand-off.
    std::array<MatchedSlot, kNumBands> matchedSlots;
    // Posted by every request (on whatever thread designs, the audio thread
    // included); the worker sleeps on it. Declared before the worker, which
    // wakes it while stopping.
    WorkerWakeUp matchedWork;
    std::atomic<int> matchedGeneration { 0 };
    int matchedGenerationSeen = 0;


    const bool runMatchedDesign;
    std::unique_ptr<MatchedDesignThread> matchedDesignThread; // only with runMatchedDesign


    // How a band enters and leaves the signal path on the audio thread. A band
    // that starts or stops shaping, changes type, bypass or routing is blended
    // with its own input, x + (y - x)·g, while g follows a raised cosine over
    // kBandFadeSeconds: out before the change, in after it. A band that comes to
    // rest flat keeps its last design until it is out.
    static constexpr double kBandFadeSeconds = 0.01;
    struct BandFade
    {
        float position = 0.0f; // 0: the band passes its input, 1: it is fully heard
        float target = 0.0f;
        bool heldForSwitch = false;  // silenced for a new type
        bool routingPending = false; // bypass or routing to take once out
        bool leaving = false;        // flat now; designed flat once out
        bool fadeIn = false;         // comes back after a switch: fades in rather than starting at once
    };
    std::array<BandFade, kNumBands> fades {};
    std::array<int, kNumBands> bandsFadedOut {}; // reached silence in this block
    int numBandsFadedOut = 0;
    std::array<bool, kNumBands> appliedBypass {};
    std::array<int, kNumBands> appliedChannel {};
    int numAppliedRoutedBands = 0;
    int routingRequestsSeen = 0;
    bool statesInMidSide = false;
    bool runningAudio = false; // processed audio since prepare or reset: changes fade
    int bandFadeSamples = 480;
    juce::AudioBuffer<float> fadeInput; // a fading band's input, 2 × maximum block size
    std::vector<float> fadeGains;

    bool settingsShapeSignal (int band) const noexcept;
    bool wantsSignalPath (int band) const noexcept;
    bool isInSignalPath (int band) const noexcept;
    bool isFading (int band) const noexcept;
    void updateFadeTarget (int band) noexcept;
    void takeRoutingRequests() noexcept;
    void applyRouting (int band) noexcept;
    void makeWaitingChanges (int band);
    void applyPendingSwitches() noexcept;
    void finishFades() noexcept;
    void changeFilterType (int band, int type);
    void clearBandState (int band) noexcept;
    void moveStatesToMidSide (bool toMidSide) noexcept;
    void processFadingBand (int band, juce::dsp::AudioBlock<float>& block, bool midSide, float blend);

    // Bells handed to the kernel, collected in band order until the group is
    // full, a band of another kind comes, or a band must run per sample.
    const BandKernel::Implementation* kernel = BandKernel::implementationFor (BandKernel::bestSupportedPath());
    BandKernel::Group kernelGroup;
    std::array<int, BandKernel::kMaxLanes> kernelGroupBands {};
    int numKernelGroupBands = 0;
    juce::AudioBuffer<float> kernelOutput; // 2 × maximum block size; longer blocks run per sample
    std::array<float, kNumBands> punchyGain {};

    void processBandsThroughKernel (juce::dsp::AudioBlock<float>& block, bool midSide, float& driveSum);
    void processBandsPerSample (juce::dsp::AudioBlock<float>& block, bool midSide, float peak, float& driveSum);
    float effectiveGain (int band) const noexcept;
    float updatePunchyEnvelope (int band, float peak) noexcept;
    void updatePunchyEnvelopes (float peak) noexcept;
    float punchyBlend (int band, float gain) const noexcept;
    bool keepsOneChannel (int band, bool midSide, int numSamples) const noexcept;
    void addDrive (float& driveSum, float gain) const noexcept;
    void processRoutedBand (int band, juce::dsp::AudioBlock<float>& block, bool midSide, float blend);
    bool addToKernelGroup (int band, juce::dsp::AudioBlock<float>& block);
    bool addStagesToKernelGroup (int band, juce::dsp::AudioBlock<float>& block);
    bool makeRoomInKernelGroup (BandKernel::Kind kind, int lanes, juce::dsp::AudioBlock<float>& block);
    void flushKernelGroup (juce::dsp::AudioBlock<float>& block);
    void scatterKernelGroup (int numChannels) noexcept;

private:
    void designBell (int band, double frequency, float gainDb);
    int maxPrerollSamples() const noexcept { return (int) sampleRate; }
    void designShelf (int band, double frequency, double q, float gainDb);
    void designCut (int band, double frequency, double q, float gainDb);
    void designBandPass (int band, double frequency, double q, float gainDb);
    void designNotch (int band);
    void designAllPass (int band, double frequency, double q);
    // Puts a design's stages into the band's running stage filters and into the
    // coefficients its drawn response is taken from.
    void installStages (int band, const StageDesign& design) noexcept;
    DesignContext designContext() const noexcept;

    void growStageCount (int band, int needed);
    int stagesNeededFor (int band) const;
    bool isBandShaping (int band, float effectiveGainDb) const;
    void processBand (int band, juce::dsp::AudioBlock<float>& block, float blendGain);
    void processBandHpeq (int band, juce::dsp::AudioBlock<float>& block, float blendGain);
    void processBandCuts (int band, juce::dsp::AudioBlock<float>& block);
    void processBandStages (int band, juce::dsp::AudioBlock<float>& block);
    void installMatchedDesigns();
    void installMatchedDesign (int band);
    void leaveFailedMatchedDesign (int band);
};
