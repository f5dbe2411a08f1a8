/*
 * Runs the whole plug-in on the audio thread. Band parameters are watched by a listener that flags
 * changed bands from whatever thread wrote them. Each sub-block gathers those flags into a busy
 * list, smooths gain, Q and slope over 20 ms, and passes the results to audioEngine. A band leaves
 * the list once it settles. processBlock splits oversized host blocks into prepared-size chunks.
 * It mixes in a dry copy delayed by the reported latency and runs the ballast delay lines whenever
 * the engine adds no latency of its own, bypass included. State is saved and restored as the
 * parameter tree's XML, and the routing texts are replayed into both the audio and display
 * engines.
 */
#include "core/HalcyonProcessor.h"
#include "core/SafeXml.h"
#include "editor/HalcyonEditor.h"

#include <cmath>

namespace
{
// A 20 ms ramp; prepareToPlay turns it into floor(sampleRate × 0.02) steps, such as 960 at 48 kHz.
constexpr double kRampSeconds = 0.02;
// A band that is not ramping is re-sent only when the engine's value differs from the smoothed one
// by more than these amounts.
constexpr float kGainThreshold = 0.01f;
constexpr float kQThreshold = 0.05f;
constexpr float kSlopeThreshold = 0.005f;

// The float is truncated toward zero, so a stored 2.9 gives 2.
int truncated (const std::atomic<float>* value) noexcept { return (int) value->load (std::memory_order_relaxed); }
float valueOf (const std::atomic<float>* value) noexcept { return value->load (std::memory_order_relaxed); }

std::array<juce::String, 4> bandParameterIDs (int band)
{
    return { HalcyonProcessor::getBandParamID (band), HalcyonProcessor::getBandQParamID (band),
             HalcyonProcessor::getBandTypeParamID (band), HalcyonProcessor::getBandSlopeParamID (band) };
}
} // namespace

HalcyonProcessor::HalcyonProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    // Raw values are looked up once by id so the audio thread only loads atomics.
    selectedBandParam = parameters.getRawParameterValue ("selectedBand");
    activeParam = parameters.getRawParameterValue ("active");
    mixParam = parameters.getRawParameterValue ("mix");
    eqModeParam = parameters.getRawParameterValue ("eqMode");
    vintageConsoleParam = parameters.getRawParameterValue ("vintageConsole");
    punchySustainParam = parameters.getRawParameterValue ("punchySustain");
    shelfDipParam = parameters.getRawParameterValue ("shelfDip");

    for (int band = 0; band < kNumBands; ++band)
    {
        auto& p = bandParams[(size_t) band];
        p.gain = parameters.getRawParameterValue (getBandParamID (band));
        p.q = parameters.getRawParameterValue (getBandQParamID (band));
        p.type = parameters.getRawParameterValue (getBandTypeParamID (band));
        p.slope = parameters.getRawParameterValue (getBandSlopeParamID (band));
    }

    // The same listener watches each band's gain, Q, type and slope parameters.
    for (int band = 0; band < kNumBands; ++band)
        for (const auto& id : bandParameterIDs (band))
            parameters.addParameterListener (id, &bandChanges);
    // Every band starts busy so the first sub-blocks push all values into the engine.
    for (int band = 0; band < kNumBands; ++band)
        markBandBusy (band);

    // The engine and dry buffer get a size here, before any prepareToPlay call.
    audioEngine.prepare ({ 44100.0, 512, 2 });
    dryBuffer.setSize (2, 512);
}

HalcyonProcessor::~HalcyonProcessor()
{
    for (int band = 0; band < kNumBands; ++band)
        for (const auto& id : bandParameterIDs (band))
            parameters.removeParameterListener (id, &bandChanges);
}

// Called on whichever thread changed the value, after the raw value is stored.
void HalcyonProcessor::BandChangeFlags::parameterChanged (const juce::String& parameterID, float)
{
    // The band comes from the id's trailing digits, so an id ending in 37 flags band 37; values
    // out of range are ignored.
    const int band = parameterID.getTrailingIntValue();
    if (band < 0 || band >= kNumBands)
        return;
    // The band's flag is set before `any`; collectChangedBands scans the bands only after seeing
    // `any` set.
    changed[(size_t) band].store (true);
    any.store (true);
}

bool HalcyonProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;
    // Output must be mono or stereo, with the input the same set.
    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void HalcyonProcessor::pushParametersIntoEngine()
{
    // Raw values go in unsmoothed, so the engine designs each band from the current parameters.
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& p = bandParams[(size_t) band];
        audioEngine.setBandGain (band, valueOf (p.gain));
        audioEngine.setBandQ (band, (double) valueOf (p.q));
        audioEngine.setBandFilterType (band, truncated (p.type));
        audioEngine.setBandSlope (band, valueOf (p.slope));
    }
}

void HalcyonProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int numChannels = getTotalNumOutputChannels();
    // At least 1, so the chunk loop in processBlock always advances.
    preparedBlockSize = std::max (1, samplesPerBlock);

    pushParametersIntoEngine();
    audioEngine.prepare ({ sampleRate, (juce::uint32) preparedBlockSize, (juce::uint32) std::max (1, numChannels) });

    int latency = 0;
    // Latency is the oversampler's, rounded to whole samples, or 0 without one.
    if (audioEngine.oversampler != nullptr)
        latency = (int) std::lround (audioEngine.oversampler->getLatencyInSamples());
    setLatencySamples (latency);

    // All four lines delay by the reported latency and start cleared.
    for (auto* line : { &dryDelayLines[0], &dryDelayLines[1], &ballastLines[0], &ballastLines[1] })
        line->resize (latency);
    ballastEngaged = false;

    dryBuffer.setSize (std::max (1, numChannels), preparedBlockSize);

    const int steps = (int) std::floor (sampleRate * kRampSeconds);
    for (int band = 0; band < kNumBands; ++band)
    {
        const auto& p = bandParams[(size_t) band];
        gainSmoothers[(size_t) band].reset (steps);
        // Each smoother starts at its parameter's value, so nothing ramps right after preparing.
        gainSmoothers[(size_t) band].setCurrentAndTargetValue (valueOf (p.gain));
        qSmoothers[(size_t) band].reset (steps);
        qSmoothers[(size_t) band].setCurrentAndTargetValue (valueOf (p.q));
        slopeSmoothers[(size_t) band].reset (steps);
        slopeSmoothers[(size_t) band].setCurrentAndTargetValue (valueOf (p.slope));
    }
    // All bands are marked busy again so the first sub-blocks re-send the smoothed values.
    for (int band = 0; band < kNumBands; ++band)
        markBandBusy (band);
    mixSmoother.reset (steps);
    mixSmoother.setCurrentAndTargetValue (valueOf (mixParam));

    analyser.reset (sampleRate);
}

bool HalcyonProcessor::waitForMatchedDesigns (int timeoutMs)
{
    // A changed EQ mode, console voice or shelf dip would otherwise redesign
    // every band in the first block and send requests that the worker answers
    // at a block nobody can predict.
    if (valueOf (activeParam) > 0.5f)
        updateGlobalSettings();
    // The engine's result is returned unchanged.
    return audioEngine.waitForMatchedDesigns (timeoutMs);
}

void HalcyonProcessor::releaseResources()
{
    audioEngine.reset();
    analyser.reset();
}

//==============================================================================
void HalcyonProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    // Output channels beyond the inputs are cleared so they carry no stale data.
    for (int ch = getTotalNumInputChannels(); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, numSamples);

    if (valueOf (activeParam) <= 0.5f)
    {
        // Bypass starts the ballast from silence like any other switch away from the
        // oversampled path, and the colour stage must not resume from pre-bypass state.
        if (! ballastEngaged)
        {
            for (auto& line : ballastLines)
                line.clear();
            ballastEngaged = true;
        }
        audioEngine.colourStageIdle = true;
        // The whole block passes through the ballast delay, so bypassed audio keeps the reported
        // latency.
        applyBallast (buffer, 0, numSamples);
        return;
    }

    // Global settings are read once per block, before any chunk.
    updateGlobalSettings();

    // Hosts may deliver more samples than they announced; the dry copy only holds
    // the announced block size, so longer blocks run in announced-size chunks.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
        processChunk (buffer, start, std::min (preparedBlockSize, numSamples - start));

    // Last: the spectrum shows what leaves the plug-in, after mix and ballast.
    if (buffer.getNumChannels() > 0)
        analyser.pushOutput (buffer.getReadPointer (0), buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : nullptr,
                             numSamples);
}

void HalcyonProcessor::updateGlobalSettings()
{
    audioEngine.applyGlobalSettings (truncated (eqModeParam), truncated (vintageConsoleParam),
                                     valueOf (punchySustainParam), valueOf (shelfDipParam));
}

void HalcyonProcessor::processChunk (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const int numChannels = buffer.getNumChannels();
    // The isolate flag is read once per chunk.
    const bool isolate = isolateRequested.load();

    mixSmoother.setTargetValue (valueOf (mixParam));
    // The dry copy is needed only when not isolating and the mix is below 1 or still ramping. A
    // settled mix of 1.0 skips the copy.
    const bool needsDry = ! isolate && (mixSmoother.getTargetValue() < 1.0f || mixSmoother.isSmoothing());

    if (needsDry)
    {
        for (int ch = 0; ch < std::min (numChannels, dryBuffer.getNumChannels()); ++ch)
            dryBuffer.copyFrom (ch, 0, buffer, ch, start, numSamples);
        // Only the first two channels have dry delay lines.
        for (int ch = 0; ch < std::min (2, dryBuffer.getNumChannels()); ++ch)
            dryDelayLines[(size_t) ch].process (dryBuffer.getWritePointer (ch), numSamples);
    }

    if (isolate)
    {
        // The selected band is truncated and clamped to 0..kNumBands−1.
        const int band = juce::jlimit (0, kNumBands - 1, truncated (selectedBandParam));
        // setIsolate is called only when the band or the enabled state changes.
        if (audioEngine.isolatedBand != band || ! audioEngine.isolateEnabled)
            audioEngine.setIsolate (true, band);
    }
    else if (audioEngine.isolateEnabled)
    {
        audioEngine.setIsolate (false, -1);
    }

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) start,
                                        (size_t) numSamples);
    // Band parameters are updated before each sub-block of at most kSubBlockSize samples, so ramps
    // step within a chunk.
    for (int offset = 0; offset < numSamples; offset += kSubBlockSize)
    {
        const int n = std::min (kSubBlockSize, numSamples - offset);
        updateBandsForSubBlock (n);
        auto subBlock = block.getSubBlock ((size_t) offset, (size_t) n);
        audioEngine.process (subBlock);
    }

    // Ballast runs before the mix, so the wet signal is delayed like the dry copy.
    runBallastStage (buffer, start, numSamples);

    if (needsDry)
        applyMix (buffer, start, numSamples);
    else
        mixSmoother.skip (numSamples);
}

void HalcyonProcessor::markBandBusy (int band) noexcept
{
    // isBusy stops duplicates, so busyBands never holds more than kNumBands entries.
    if (! isBusy[(size_t) band])
    {
        isBusy[(size_t) band] = true;
        busyBands[(size_t) numBusyBands++] = band;
    }
}

void HalcyonProcessor::collectChangedBands() noexcept
{
    // `any` is cleared first, then each band's flag is taken and cleared.
    if (! bandChanges.any.exchange (false))
        return;
    for (int band = 0; band < kNumBands; ++band)
        if (bandChanges.changed[(size_t) band].exchange (false))
            markBandBusy (band);
}

// Only bands that changed or are still on their way are looked at; a band that
// reached its values and needed no redesign would do nothing here next time.
void HalcyonProcessor::updateBandsForSubBlock (int numSamples)
{
    collectChangedBands();

    // Bands that stay busy are compacted to the front in their original order.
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
bool HalcyonProcessor::updateBand (int band, int numSamples)
{
    const auto& p = bandParams[(size_t) band];
    auto& gainSmoother = gainSmoothers[(size_t) band];
    auto& qSmoother = qSmoothers[(size_t) band];
    auto& slopeSmoother = slopeSmoothers[(size_t) band];

    gainSmoother.setTargetValue (valueOf (p.gain));
    qSmoother.setTargetValue (valueOf (p.q));
    slopeSmoother.setTargetValue (valueOf (p.slope));

    bool acted = false;
    // Type changes are applied at once, without smoothing.
    const int type = truncated (p.type);
    if (type != audioEngine.bandType[(size_t) band])
    {
        audioEngine.setBandFilterType (band, type);
        acted = true;
    }

    // Ramping is checked before skip, so the sub-block that finishes a ramp still sends its final
    // value. The band then drops out on the next sub-block if nothing differs.
    const bool gainRamping = gainSmoother.isSmoothing();
    const bool qRamping = qSmoother.isSmoothing();
    const bool slopeRamping = slopeSmoother.isSmoothing();
    // skip advances the smoother by the sub-block's length and returns the value at its end.
    const float gain = gainSmoother.skip (numSamples);
    const float q = qSmoother.skip (numSamples);
    const float slope = slopeSmoother.skip (numSamples);

    // For example, with the engine at 3.0 dB, a settled target of 3.005 is not re-sent but 3.02
    // is.
    if (gainRamping || std::abs (gain - audioEngine.bandGainDb[(size_t) band]) > kGainThreshold)
    {
        audioEngine.setBandGain (band, gain);
        acted = true;
    }
    if (qRamping || std::abs ((double) q - audioEngine.bandQ[(size_t) band]) > (double) kQThreshold)
    {
        audioEngine.setBandQ (band, (double) q);
        acted = true;
    }
    if (slopeRamping || std::abs (slope - audioEngine.bandSlope[(size_t) band]) > kSlopeThreshold)
    {
        audioEngine.setBandSlope (band, slope);
        acted = true;
    }
    return acted;
}

void HalcyonProcessor::runBallastStage (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    // On the oversampled path the ballast is skipped, and its lines are cleared on the way out, so
    // a later switch back starts from silence.
    if (audioEngine.addsOwnLatency())
    {
        if (ballastEngaged)
        {
            for (auto& line : ballastLines)
                line.clear();
            ballastEngaged = false;
        }
        return;
    }

    if (! ballastEngaged)
    {
        for (auto& line : ballastLines)
            line.clear();
        ballastEngaged = true;
    }
    applyBallast (buffer, start, numSamples);
}

void HalcyonProcessor::applyBallast (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    // Only channels 0 and 1 have ballast lines.
    for (int ch = 0; ch < std::min (2, buffer.getNumChannels()); ++ch)
        ballastLines[(size_t) ch].process (buffer.getWritePointer (ch, start), numSamples);
}

void HalcyonProcessor::applyMix (juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    const int numChannels = std::min (buffer.getNumChannels(), dryBuffer.getNumChannels());
    for (int i = 0; i < numSamples; ++i)
    {
        // The smoother advances once per sample, shared by all channels. A mix of 0.25 gives 0.75
        // dry plus 0.25 wet.
        const float m = mixSmoother.getNextValue();
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* out = buffer.getWritePointer (ch, start);
            // The dry buffer is read from 0 because this chunk's dry copy was written at its
            // start.
            out[i] = dryBuffer.getSample (ch, i) * (1.0f - m) + out[i] * m;
        }
    }
}

//==============================================================================
void HalcyonProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

// The block layout of copyXmlToBinary: magic, text length, UTF-8 text, zero.
std::unique_ptr<juce::XmlElement> HalcyonProcessor::parseStateBlock (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 kMagic = 0x21324356;
    // Requires more than the 8 header bytes and the expected magic value.
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != kMagic)
        return nullptr;
    const auto textLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    // The stated text length is capped at the bytes after the header. A header claiming 1000 in a
    // 108-byte block parses 100.
    return parseStoredXml (juce::addBytesToPointer (data, 8), std::min (textLength, (size_t) sizeInBytes - 8));
}

void HalcyonProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A malformed block (too short, wrong magic, empty or broken text, foreign
    // root) leaves everything as it was.
    const auto xml = parseStateBlock (data, sizeInBytes);
    // The root tag must match the tree's type, ignoring case.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
        return;

    // Rebuilt under the tree's own type so that a differently-cased root from an
    // older session is saved back in the canonical form.
    juce::ValueTree restored (parameters.state.getType());
    restored.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (*xml), nullptr);
    parameters.replaceState (restored);

    // The texts are read per character: a '1' bypasses, a digit sets the channel clamped to 0..2,
    // and a missing character means channel 0 and not bypassed. In "029", band 2 reads channel 2.
    const auto bypassText = restored.getProperty ("bandBypass").toString();
    const auto channelText = restored.getProperty ("bandChannel").toString();
    for (int band = 0; band < kNumBands; ++band)
    {
        const bool bypassed = band < bypassText.length() && bypassText[band] == '1';
        const int channel = band < channelText.length() ? juce::jlimit (0, 2, (int) channelText[band] - '0') : 0;
        // Routing goes to both the audio engine and the display engine.
        for (auto* engine : { &audioEngine, &displayEngine })
        {
            engine->setBandBypass (band, bypassed);
            engine->setBandChannel (band, channel);
        }
    }
}

juce::AudioProcessorEditor* HalcyonProcessor::createEditor()
{
    return new HalcyonEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The plug-in wrapper calls this to create the processor.
    return new HalcyonProcessor();
}
