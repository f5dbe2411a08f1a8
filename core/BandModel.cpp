/*
 * Gives the editor one way to read and write a band. Reads load the band's raw parameter atomics
 * through BandParameterValues, with the display designer's current values as the fallback for
 * missing or non-finite ones. Writes clamp and snap each value, send it through the processor's
 * edit history so it joins the caller's open edit, and copy the unsnapped value straight into the
 * display designer. Routing and bypass go to the processor's state texts instead.
 * mirrorIntoDisplay pulls changes made by anyone else into the display designer, applying the same
 * type-first order that set() uses.
 */
#include "core/BandModel.h"

#include "core/VelaProcessor.h"

#include <cmath>

BandParameterValues BandParameterValues::find (juce::AudioProcessorValueTreeState& parameters, int band)
{
    // The four atomics are looked up by id once per band. An id the tree does not know yields a
    // null pointer, which finiteOr answers with lastValid.
    return { parameters.getRawParameterValue (VelaProcessor::getBandParamID (band)),
             parameters.getRawParameterValue (VelaProcessor::getBandQParamID (band)),
             parameters.getRawParameterValue (VelaProcessor::getBandTypeParamID (band)),
             parameters.getRawParameterValue (VelaProcessor::getBandSlopeParamID (band)) };
}

BandSettings BandParameterValues::read (const BandSettings& lastValid) const noexcept
{
    // Starting from lastValid carries its channel and bypass through unchanged, since only the
    // four parameters are read.
    auto s = lastValid;
    s.gainDb = finiteOr (gain, lastValid.gainDb);
    s.q = (double) finiteOr (q, (float) lastValid.q);
    // The type is truncated toward zero and then clamped to Bell..AllPass. For example, a raw 2.7
    // reads as type 2, and a value beyond either end reads as that end.
    s.type = juce::jlimit ((int) Bell, (int) AllPass, (int) finiteOr (type, (float) lastValid.type));
    s.slope = finiteOr (slope, lastValid.slope);
    return s;
}

BandModel::BandModel (VelaProcessor& p) : processor (p)
{
    for (int band = 0; band < kNumBands; ++band)
        raw[(size_t) band] = BandParameterValues::find (processor.parameters, band);
}

juce::RangedAudioParameter* BandModel::parameter (const juce::String& id) const
{
    return processor.parameters.getParameter (id);
}

double BandModel::writeParameter (const juce::String& id, double plain)
{
    auto* p = parameter (id);
    // With no such parameter nothing is written, and the request comes back unchanged for the
    // display designer to take.
    if (p == nullptr)
        return plain;
    const auto& range = p->getNormalisableRange();
    // The value is clamped to the range and then snapped before the write. For example, 30 on a
    // −24..24 range writes and returns 24, while the returned value skips the snap.
    const double clamped = juce::jlimit ((double) range.start, (double) range.end, plain);
    processor.getEditHistory().setPlainValue (*p, range.snapToLegalValue ((float) clamped));
    return clamped;
}

BandSettings BandModel::get (int band) const
{
    // For a band outside 0..kNumBands−1, readParameters returns default settings and no routing is
    // read.
    auto s = readParameters (band);
    if (isValidBand (band))
    {
        s.channel = processor.getBandChannel (band);
        s.bypassed = processor.isBandBypassed (band);
    }
    return s;
}

BandSettings BandModel::readParameters (int band) const
{
    if (! isValidBand (band))
        return {};
    // The display designer's current values serve as lastValid, so a missing or non-finite
    // parameter reads as what the graph already shows.
    const auto& display = processor.getDisplayDesigner();
    const auto i = (size_t) band;
    BandSettings shown;
    shown.gainDb = display.getBandGain (band);
    shown.q = display.getBandQ (band);
    shown.type = display.getBandType (band);
    shown.slope = display.getBandSlope (band);
    return raw[i].read (shown);
}

void BandModel::setGain (int band, float gainDb)
{
    if (isValidBand (band))
        processor.getDisplayDesigner().setBandGain (band, (float) writeParameter (VelaProcessor::getBandParamID (band), gainDb));
}

void BandModel::setQ (int band, double q)
{
    if (isValidBand (band))
        processor.getDisplayDesigner().setBandQ (band, writeParameter (VelaProcessor::getBandQParamID (band), q));
}

void BandModel::setType (int band, int type)
{
    if (! isValidBand (band))
        return;
    // The type is clamped before the write and the returned double is cast back to int. The
    // display's filter type is set only when it differs, so an unchanged type leaves the band's
    // design alone.
    const int written = (int) writeParameter (VelaProcessor::getBandTypeParamID (band), juce::jlimit ((int) Bell, (int) AllPass, type));
    auto& display = processor.getDisplayDesigner();
    if (display.getBandType (band) != written)
        display.setBandFilterType (band, written);
}

void BandModel::setSlope (int band, float slope)
{
    if (isValidBand (band))
        processor.getDisplayDesigner().setBandSlope (band, (float) writeParameter (VelaProcessor::getBandSlopeParamID (band), slope));
}

void BandModel::setRouting (int band, int channel, bool bypassed)
{
    // No band check is made here; the processor's setBandRouting ignores bands out of range and
    // clamps the channel to 0..2.
    processor.setBandRouting (band, channel, bypassed);
}

void BandModel::setChannel (int band, int channel)
{
    // Keeps the band's current bypass state, read from the stored bypass text.
    setRouting (band, channel, processor.isBandBypassed (band));
}

void BandModel::setBypassed (int band, bool bypassed)
{
    setRouting (band, processor.getBandChannel (band), bypassed);
}

void BandModel::set (int band, const BandSettings& s)
{
    if (! isValidBand (band))
        return;
    // The type first: a new type's designs then meet the gain, Q and slope
    // that go with it rather than the old type's.
    setType (band, s.type);
    // Each of the next three writes clamps on its own and goes through the edit history, so inside
    // a caller's open edit they all land in that one step.
    setGain (band, s.gainDb);
    setQ (band, s.q);
    setSlope (band, s.slope);
    // Routing goes last and lands in the state texts, which the edit history compares against
    // their values at the start of the edit.
    setRouting (band, s.channel, s.bypassed);
}

void BandModel::resetAll()
{
    // reset writes default BandSettings: 0 dB, Q 4.318, Bell, slope 0, both channels, not
    // bypassed.
    for (int band = 0; band < kNumBands; ++band)
        reset (band);
}

bool BandModel::mirrorIntoDisplay (int band)
{
    if (! isValidBand (band))
        return false;
    const auto s = readParameters (band);
    auto& display = processor.getDisplayDesigner();
    bool changed = false;

    // The type is compared exactly and applied first, so the gain, Q and slope updates below reach
    // the new type's design.
    if (s.type != display.getBandType (band))
    {
        display.setBandFilterType (band, s.type);
        changed = true;
    }
    // With the 0.0005 threshold, a display gain of 2.0 against a parameter at 2.0003 is left
    // alone, while a parameter at 2.001 is copied in.
    if (std::abs (s.gainDb - display.getBandGain (band)) > kDisplayThreshold)
    {
        display.setBandGain (band, s.gainDb);
        changed = true;
    }
    if (std::abs (s.q - display.getBandQ (band)) > kDisplayThreshold)
    {
        display.setBandQ (band, s.q);
        changed = true;
    }
    if (std::abs (s.slope - display.getBandSlope (band)) > kDisplayThreshold)
    {
        display.setBandSlope (band, s.slope);
        changed = true;
    }
    return changed;
}
