#include "core/VelaProcessor.h"
#include "core/SafeXml.h"
#include "engine/FiniteSamples.h"

#include <cmath>

namespace
{
constexpr double kRampSeconds = 0.02;
// Switching the processing on or off crosses over in 10 ms; the path coming in
// first plays unheard for the oversampler's latency and 4 ms more, until its
// own start (a delay line filling, filters starting on running audio) is over.
constexpr double kBypassFadeSeconds = 0.01;
constexpr double kBypassSettleSeconds = 0.004;
constexpr float kGainThreshold = 0.01f;
constexpr float kQThreshold = 0.05f;
constexpr float kSlopeThreshold = 0.005f;
constexpr int kOfflineDesignTimeoutMs = 30000;

float valueOf (const std::atomic<float>* value) noexcept { return value->load (std::memory_order_relaxed); }

std::array<juce::String, 4> bandParameterIDs (int band)
{
    return { VelaProcessor::getBandParamID (band), VelaProcessor::getBandQParamID (band),
             VelaProcessor::getBandTypeParamID (band), VelaProcessor::getBandSlopeParamID (band) };
}

int truncated (const std::atomic<float>* value, int lastValid) noexcept
{
    const float v = valueOf (value);
    return std::isfinite (v) ? (int) v : lastValid;
}

void silenceNonFiniteSamples (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        auto* data = buffer.getWritePointer (ch);
        if (allFinite (data, (size_t) buffer.getNumSamples()))
            continue;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                data[i] = 0.0f;
    }
}
} // namespace

VelaProcessor::VelaProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    selectedBandParam = parameters.getRawParameterValue ("selectedBand");
    activeParam = parameters.getRawParameterValue ("active");
    mixParam = parameters.getRawParameterValue ("mix");
    eqModeParam = parameters.getRawParameterValue ("eqMode");
    vintageConsoleParam = parameters.getRawParameterValue ("vintageConsole");
    punchySustainParam = parameters.getRawParameterValue ("punchySustain");
    shelfDipParam = parameters.getRawParameterValue ("shelfDip");

    for (int band = 0; band < kNumBands; ++band)
        bandParams[(size_t) band] = BandParameterValues::find (parameters, band);

    for (int band = 0; band < kNumBands; ++band)
        for (const auto& id : bandParameterIDs (band))
            parameters.addParameterListener (id, &bandChanges);
    for (int band = 0; band < kNumBands; ++band)
        markBandBusy (band);

    // The output keeps one latency in every mode, through every switch.
    audioEngine.setConstantLatency (true);
    audioEngine.prepare ({ 44100.0, 512, 2 });
    dryBuffer.setSize (2, 512);
    mixSmoother.setCurrentAndTargetValue (1.0f);
}

VelaProcessor::~VelaProcessor()
{
    for (int band = 0; band < kNumBands; ++band)
        for (const auto& id : bandParameterIDs (band))
            parameters.removeParameterListener (id, &bandChanges);
}

// Called on whichever thread changed the value, after the raw value is stored.
void VelaProcessor::BandChangeFlags::parameterChanged (const juce::String& parameterID, float)
{
    const int band = parameterID.getTrailingIntValue();
    if (band < 0 || band >= kNumBands)
        return;
    changed[(size_t) band].store (true);
    any.store (true);
    generation.fetch_add (1, std::memory_order_release);
}

bool VelaProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
BandSettings VelaProcessor::runningBand (int band) const noexcept
{
    BandSettings s;
    s.gainDb = audioEngine.getBandGain (band);
    s.q = audioEngine.getBandQ (band);
    s.type = audioEngine.getBandType (band);
    s.slope = audioEngine.getBandSlope (band);
    return s;
}

void VelaProcessor::pushParametersIntoEngine()
{
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& p = bandParams[(size_t) band];
        // Only what changed is redesigned, so matched bell designs already
        // requested for the current values stay valid. Type first: switching to
        // a cut resets the band's Q, which the Q parameter then overrides (a Q
        // that is not finite leaves the reset one).
        auto running = runningBand (band);
        auto s = p.read (running);
        if (s.type != running.type)
        {
            audioEngine.setBandFilterType (band, s.type);
            running = runningBand (band);
            s = p.read (running);
        }
        if (s.gainDb != running.gainDb)
            audioEngine.setBandGain (band, s.gainDb);
        if (s.q != running.q)
            audioEngine.setBandQ (band, s.q);
        audioEngine.setBandSlope (band, s.slope);
    }
}

void VelaProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int numChannels = getTotalNumOutputChannels();
    preparedBlockSize = std::max (1, samplesPerBlock);

    pushParametersIntoEngine();
    audioEngine.prepare ({ sampleRate, (juce::uint32) preparedBlockSize, (juce::uint32) std::max (1, numChannels) });

    const int latency = audioEngine.getLatencySamples();
    setLatencySamples (latency);

    for (auto* line : { &dryDelayLines[0], &dryDelayLines[1], &bypassLines[0], &bypassLines[1] })
        line->resize (latency);
    bypassFade.prepare ((int) std::lround (kBypassFadeSeconds * sampleRate),
                        latency + (int) std::lround (kBypassSettleSeconds * sampleRate));
    freshlyPrepared = true;

    dryBuffer.setSize (std::max (1, numChannels), preparedBlockSize);
    bypassBuffer.setSize (std::max (1, numChannels), preparedBlockSize);
    dryOversampler = ColourStage::makeOversampler (std::max (1, numChannels), preparedBlockSize);
    dryRoute = DryRoute::none;

    const int steps = (int) std::floor (sampleRate * kRampSeconds);
    for (int band = 0; band < kNumBands; ++band)
    {
        gainSmoothers[(size_t) band].reset (steps);
        qSmoothers[(size_t) band].reset (steps);
        slopeSmoothers[(size_t) band].reset (steps);
    }
    mixSmoother.reset (steps);
    settleSmoothers();

    analyser.reset (sampleRate);
    settlePending = true;
}

void VelaProcessor::settleOntoParameters()
{
    pushParametersIntoEngine();
    settleSmoothers();
    audioEngine.skipCrossfades();
}

void VelaProcessor::settleSmoothers()
{
    // The engine holds the last valid band values (its setters refuse
    // non-finite ones), so they stand in for a parameter that is not finite.
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto b = (size_t) band;
        const auto s = bandParams[b].read (runningBand (band));
        gainSmoothers[b].setCurrentAndTargetValue (s.gainDb);
        qSmoothers[b].setCurrentAndTargetValue ((float) s.q);
        slopeSmoothers[b].setCurrentAndTargetValue (s.slope);
    }
    mixSmoother.setCurrentAndTargetValue (finiteOr (mixParam, mixSmoother.getTargetValue()));
    for (int band = 0; band < kNumBands; ++band)
        markBandBusy (band);
}

bool VelaProcessor::waitForMatchedDesigns (int timeoutMs)
{
    // A changed EQ mode, console voice or shelf dip would otherwise redesign
    // every band in the first block and send requests that the worker answers
    // at a block nobody can predict.
    if (valueOf (activeParam) > 0.5f)
        updateGlobalSettings();
    return audioEngine.waitForMatchedDesigns (timeoutMs);
}

void VelaProcessor::releaseResources()
{
    audioEngine.reset();
    analyser.reset();
    dryRoute = DryRoute::none;
}

//==============================================================================
void VelaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, valueOf (activeParam) > 0.5f);
}

// The host's own bypass is the same switch as "active": the processing keeps
// running while the output crosses over to the input delayed by the latency.
void VelaProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    render (buffer, false);
}

void VelaProcessor::render (juce::AudioBuffer<float>& buffer, bool active)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    clearUnusedOutputs (buffer);

    followActiveSwitch (active);
    if (bypassFade.isOnFirst())
    {
        passThroughWithLatency (buffer);
        return;
    }

    updateGlobalSettings();
    if (settlePending)
    {
        settleOntoParameters();
        audioEngine.settleColourStage();
        settlePending = false;
    }

    // Hosts may deliver more samples than they announced; the dry copy only holds
    // the announced block size, so longer blocks run in announced-size chunks.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        const int n = std::min (preparedBlockSize, numSamples - start);
        const bool crossing = ! bypassFade.isSteady();
        if (crossing)
            captureBypassPath (buffer, start, n);
        processChunk (buffer, start, n);
        if (crossing)
            blendWithBypassPath (buffer, start, n);
    }

    // Whatever a non-finite input or an overflow left in this block, the filters
    // have recovered for the next one; the host never receives NaN or Inf.
    silenceNonFiniteSamples (buffer);

    // Last: the spectrum shows what leaves the plug-in, after mix and latency.
    if (buffer.getNumChannels() > 0)
        analyser.pushOutput (buffer.getReadPointer (0), buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr,
                             numSamples);
}

void VelaProcessor::followActiveSwitch (bool active)
{
    // Right after prepare there is no earlier output to be continuous with.
    if (freshlyPrepared)
    {
        bypassFade.jumpTo (active);
        freshlyPrepared = false;
        return;
    }
    if (! bypassFade.setTarget (active))
        return;

    // The path coming in last ran on audio long gone: it starts clean rather than
    // replay it, and stays unheard until its start has passed.
    if (active)
    {
        audioEngine.reset();
        dryRoute = DryRoute::none;
    }
    else
    {
        for (auto& line : bypassLines)
            line.clear();
    }
}

void VelaProcessor::clearUnusedOutputs (juce::AudioBuffer<float>& buffer)
{
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

void VelaProcessor::passThroughWithLatency (juce::AudioBuffer<float>& buffer)
{
    dryRoute = DryRoute::none;
    applyBypassPath (buffer, 0, buffer.getNumSamples());
}

void VelaProcessor::updateGlobalSettings()
{
    audioEngine.applyGlobalSettings (truncated (eqModeParam, audioEngine.getEqMode()),
                                     truncated (vintageConsoleParam, audioEngine.getConsoleVoice()),
                                     valueOf (punchySustainParam), valueOf (shelfDipParam));
}

void VelaProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const int numChannels = buffer.getNumChannels();
    const bool isolate = isolateRequested.load();

    if (isolate)
    {
        const int band = juce::jlimit (0, kNumBands - 1, truncated (selectedBandParam, audioEngine.getIsolatedBand()));
        if (audioEngine.getIsolatedBand() != band || ! audioEngine.isIsolating())
            audioEngine.setIsolate (true, band);
    }
    else if (audioEngine.isIsolating())
    {
        audioEngine.setIsolate (false, -1);
    }

    mixSmoother.setTargetValue (finiteOr (mixParam, mixSmoother.getTargetValue()));
    const bool needsDry = ! isolate && (mixSmoother.getTargetValue() < 1.0f || mixSmoother.isSmoothing());

    if (needsDry)
        captureDry (buffer, start, numSamples);
    else
        dryRoute = DryRoute::none;

    const bool offline = isNonRealtime();
    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) start,
                                        (size_t) numSamples);
    for (int offset = 0; offset < numSamples; offset += kSubBlockSize)
    {
        const int n = std::min (kSubBlockSize, numSamples - offset);
        updateBandsForSubBlock (n);
        // An offline bounce must not depend on how fast the worker designs, so
        // it waits for the matched bells the redesign asked for.
        if (offline)
            audioEngine.waitForMatchedDesigns (kOfflineDesignTimeoutMs);
        auto subBlock = block.getSubBlock ((size_t) offset, (size_t) n);
        audioEngine.process (subBlock);
    }

    if (needsDry)
        applyMix (buffer, start, numSamples);
    else
        mixSmoother.skip (numSamples);
}

void VelaProcessor::captureDry (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const auto route = audioEngine.colourStageHeard() && dryOversampler != nullptr ? DryRoute::oversampled
                                                                                   : DryRoute::delayed;
    // Like the wet path, a dry path that starts or changes its route starts
    // from silence rather than from audio long gone.
    if (route != dryRoute)
    {
        if (route == DryRoute::oversampled)
            dryOversampler->reset();
        else
            for (auto& line : dryDelayLines)
                line.clear();
        dryRoute = route;
    }

    for (int ch = 0; ch < std::min (buffer.getNumChannels(), dryBuffer.getNumChannels()); ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, start, numSamples);

    if (route == DryRoute::oversampled)
        runDryRoundTrip (numSamples);
    else
        for (int ch = 0; ch < std::min (2, dryBuffer.getNumChannels()); ++ch)
            dryDelayLines[(size_t) ch].process (dryBuffer.getWritePointer (ch), numSamples);
}

void VelaProcessor::runDryRoundTrip (int numSamples)
{
    juce::dsp::AudioBlock<float> block (dryBuffer.getArrayOfWritePointers(), (size_t) dryBuffer.getNumChannels(), 0,
                                        (size_t) numSamples);
    const bool finiteInput = allFinite (block);
    dryOversampler->processSamplesUp (block);
    dryOversampler->processSamplesDown (block);
    if (! finiteInput || ! allFinite (block))
        dryOversampler->reset();
}

void VelaProcessor::markBandBusy (int band) noexcept
{
    if (! isBusy[(size_t) band])
    {
        isBusy[(size_t) band] = true;
        busyBands[(size_t) numBusyBands++] = band;
    }
}

void VelaProcessor::collectChangedBands() noexcept
{
    if (! bandChanges.any.exchange (false))
        return;
    for (int band = 0; band < kNumBands; ++band)
        if (bandChanges.changed[(size_t) band].exchange (false))
            markBandBusy (band);
}

// Only bands that changed or are still on their way are looked at; a band that
// reached its values and needed no redesign would do nothing here next time.
void VelaProcessor::updateBandsForSubBlock (int numSamples)
{
    collectChangedBands();

    int stillBusy = 0;
    for (int i = 0; i < numBusyBands; ++i)
    {
        const int band = busyBands[(size_t) i];
        if (updateBand (band, numSamples))
            busyBands[(size_t) stillBusy++] = band;
        else
            isBusy[(size_t) band] = false;
    }
    numBusyBands = stillBusy;
}

// True while the band may still change on a later sub-block.
bool VelaProcessor::updateBand (int band, int numSamples)
{
    auto& gainSmoother = gainSmoothers[(size_t) band];
    auto& qSmoother = qSmoothers[(size_t) band];
    auto& slopeSmoother = slopeSmoothers[(size_t) band];

    // A parameter that is not finite keeps the value its smoother heads for.
    auto lastValid = runningBand (band);
    lastValid.gainDb = gainSmoother.getTargetValue();
    lastValid.q = (double) qSmoother.getTargetValue();
    lastValid.slope = slopeSmoother.getTargetValue();
    const auto s = bandParams[(size_t) band].read (lastValid);
    gainSmoother.setTargetValue (s.gainDb);
    qSmoother.setTargetValue ((float) s.q);
    slopeSmoother.setTargetValue (s.slope);

    // A heard band fades out before it takes a new type, and stays busy until
    // it has it; its Q below then reaches the new type before it fades back in.
    bool acted = false;
    if (s.type != lastValid.type || audioEngine.isHeldForSwitch (band))
    {
        audioEngine.switchBandFilterType (band, s.type);
        acted = true;
    }

    const bool gainRamping = gainSmoother.isSmoothing();
    const bool qRamping = qSmoother.isSmoothing();
    const bool slopeRamping = slopeSmoother.isSmoothing();
    const float gain = gainSmoother.skip (numSamples);
    const float q = qSmoother.skip (numSamples);
    const float slope = slopeSmoother.skip (numSamples);

    if (gainRamping || std::abs (gain - audioEngine.getBandGain (band)) > kGainThreshold)
    {
        audioEngine.setBandGain (band, gain);
        acted = true;
    }
    if (qRamping || std::abs ((double) q - audioEngine.getBandQ (band)) > (double) kQThreshold)
    {
        audioEngine.setBandQ (band, (double) q);
        acted = true;
    }
    if (slopeRamping || std::abs (slope - audioEngine.getBandSlope (band)) > kSlopeThreshold)
    {
        audioEngine.setBandSlope (band, slope);
        acted = true;
    }
    return acted;
}

void VelaProcessor::applyBypassPath (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
        bypassLines[(size_t) ch].process (buffer.getWritePointer (ch, start), numSamples);
}

void VelaProcessor::captureBypassPath (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    for (int ch = 0; ch < std::min (buffer.getNumChannels(), bypassBuffer.getNumChannels()); ++ch)
        bypassBuffer.copyFrom (ch, 0, buffer, ch, start, numSamples);
    applyBypassPath (bypassBuffer, 0, numSamples);
}

// Equal gain: the processed and the bypassed signal are the same music in step.
void VelaProcessor::blendWithBypassPath (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    blendPaths ([&] (int ch) { return buffer.getWritePointer (ch, start); },
                [&] (int ch) { return bypassBuffer.getReadPointer (ch); },
                std::min (buffer.getNumChannels(), bypassBuffer.getNumChannels()), numSamples,
                [&] { return bypassFade.nextGain(); });
}

void VelaProcessor::applyMix (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    blendPaths ([&] (int ch) { return buffer.getWritePointer (ch, start); },
                [&] (int ch) { return dryBuffer.getReadPointer (ch); },
                std::min (buffer.getNumChannels(), dryBuffer.getNumChannels()), numSamples,
                [&] { return mixSmoother.getNextValue(); });
}

//==============================================================================
void VelaProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

// The block layout of copyXmlToBinary: magic, text length, UTF-8 text, zero.
std::unique_ptr<juce::XmlElement> VelaProcessor::parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 kMagic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != kMagic)
        return nullptr;
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    return parseStoredXml (juce::addBytesToPointer (data, 8), std::min (textLength, (size_t) sizeInBytes - 8));
}

void VelaProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A malformed block (too short, wrong magic, empty or broken text, foreign
    // root) leaves everything as it was.
    const auto xml = parseStateBlock (data, sizeInBytes);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    // A value that is not a finite number ("nan", "inf", "1e999") counts as
    // missing, so the parameter takes its default instead of poisoning the audio.
    for (auto* child : xml->getChildIterator())
        if (child->hasAttribute ("value") && ! std::isfinite (child->getStringAttribute ("value").getDoubleValue()))
            child->removeAttribute ("value");

    // Rebuilt under the tree's own type so that a differently-cased root from an
    // older session is saved back in the canonical form.
    juce::ValueTree restored (parameters.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);
    parameters.replaceState (restored);

    applyBandRoutingFromState();
    editHistory.clear();
}
