#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Turns the TTL files JUCE's LV2 helper writes into the bundle hosts should
// see: the plug-in filed as an equalizer, no maintainer e-mail made of a file
// path, and the factory presets instead of JUCE's single unnamed program.
namespace lv2_bundle
{
struct Preset
{
    juce::String name;
    juce::String stateText; // JUCE's base64 text of the processor's state block
};

// Stable URI of a preset: the plug-in URI, "/presets/" and the name reduced to
// lower-case letters, digits and single dashes.
juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName);

juce::String quoteTurtle (const juce::String& text);

// The edits below return an error when JUCE's output no longer has the shape
// they were written for, so a JUCE update cannot slip past them unnoticed.
std::optional<juce::String> patchDspTtl (juce::String& ttl);
std::optional<juce::String> patchManifestTtl (juce::String& ttl, const juce::String& pluginUri, const std::vector<Preset>& presets);

juce::String presetsTtl (const juce::String& pluginUri, const std::vector<Preset>& presets);
} // namespace lv2_bundle
