#include "core/VelaProcessor.h"

namespace
{
const juce::Identifier kChannelKey ("bandChannel");
const juce::Identifier kBypassKey ("bandBypass");

// Stored texts may be short, long or carry stray characters: a missing
// character means "both channels" / "not bypassed", a stray one is clamped.
int channelIn (const juce::String& text, int band)
{
    return band < text.length() ? juce::jlimit (0, 2, (int) text[band] - '0') : 0;
}

bool bypassIn (const juce::String& text, int band)
{
    return band < text.length() && text[band] == '1';
}

// Writes one band's character, padding a short text with '0'. An absent text
// stays absent while it would only state the default.
void writeCharacter (juce::ValueTree& state, const juce::Identifier& key, int band, juce::juce_wchar c)
{
    auto text = state.getProperty (key).toString();
    if (band < text.length() ? text[band] == c : c == '0')
        return;

    text = text.paddedRight ('0', kNumBands);
    state.setProperty (key, text.replaceSection (band, 1, juce::String::charToString (c)), nullptr);
}
} // namespace

void VelaProcessor::applyBandRouting (int band, int channel, bool bypassed)
{
    audioEngine.setBandBypass (band, bypassed);
    audioEngine.setBandChannel (band, channel);
    displayDesigner.setBandBypass (band, bypassed);
    displayDesigner.setBandChannel (band, channel);
}

void VelaProcessor::applyBandRoutingFromState()
{
    // Every band is written, so a state without the texts clears all routings.
    const auto bypassText = parameters.state.getProperty (kBypassKey).toString();
    const auto channelText = parameters.state.getProperty (kChannelKey).toString();
    for (int band = 0; band < kNumBands; ++band)
    {
        applyBandRouting (band, channelIn (channelText, band), bypassIn (bypassText, band));
    }
}

int VelaProcessor::getBandChannel (int band) const
{
    return channelIn (parameters.state.getProperty (kChannelKey).toString(), band);
}

bool VelaProcessor::isBandBypassed (int band) const
{
    return bypassIn (parameters.state.getProperty (kBypassKey).toString(), band);
}

void VelaProcessor::setBandRouting (int band, int channel, bool bypassed)
{
    if (band < 0 || band >= kNumBands)
        return;

    channel = juce::jlimit (0, 2, channel);
    applyBandRouting (band, channel, bypassed);

    writeCharacter (parameters.state, kChannelKey, band, (juce::juce_wchar) ('0' + channel));
    writeCharacter (parameters.state, kBypassKey, band, bypassed ? '1' : '0');
}
