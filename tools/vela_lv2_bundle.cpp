// vela-lv2-bundle BUNDLE_DIR PLUGIN_URI: runs after JUCE's LV2 helper has
// written the bundle's TTL files. It files the plug-in as an equalizer, drops
// the file-path e-mail and JUCE's unnamed program preset, and adds the factory
// presets, each as the state the processor saves after loading the preset.

#include "core/VelaProcessor.h"
#include "presets/PresetManager.h"
#include "tools/Lv2Bundle.h"

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "vela-lv2-bundle: " << message << std::endl;
    return 1;
}

// Each preset is loaded into a fresh processor, as `vela-render --preset NAME`
// does, so the saved state holds the preset over the defaults.
std::vector<lv2_bundle::Preset> factoryPresets()
{
    VelaProcessor lister;
    PresetManager library (lister);
    library.rescan();

    std::vector<lv2_bundle::Preset> presets;
    for (const auto& info : library.presets)
    {
        if (! info.isFactory)
            continue;
        VelaProcessor processor;
        PresetManager loader (processor);
        if (! loader.loadPreset (info))
            return {};
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        presets.push_back ({ info.name, state.toBase64Encoding() });
    }
    return presets;
}

bool writeTtl (const juce::File& file, const juce::String& text)
{
    return file.replaceWithText (text, false, false, "\n");
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 3)
        return fail ("usage: vela-lv2-bundle BUNDLE_DIR PLUGIN_URI");

    const juce::File bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto pluginUri = juce::String::fromUTF8 (argv[2]);
    const auto manifestFile = bundle.getChildFile ("manifest.ttl");
    const auto dspFile = bundle.getChildFile ("dsp.ttl");

    auto manifest = manifestFile.loadFileAsString();
    auto dsp = dspFile.loadFileAsString();
    if (manifest.isEmpty() || dsp.isEmpty())
        return fail ("'" + bundle.getFullPathName() + "' has no manifest.ttl and dsp.ttl to complete");

    // The helper rewrites both files on every link of the plug-in; a bundle
    // that already lists the presets has been completed since.
    if (manifest.contains ("<presets.ttl>"))
        return 0;

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto presets = factoryPresets();
    if (presets.empty())
        return fail ("the factory presets could not be loaded");

    if (auto error = lv2_bundle::patchDspTtl (dsp))
        return fail (*error);
    if (auto error = lv2_bundle::patchManifestTtl (manifest, pluginUri, presets))
        return fail (*error);

    if (! writeTtl (bundle.getChildFile ("presets.ttl"), lv2_bundle::presetsTtl (pluginUri, presets))
        || ! writeTtl (dspFile, dsp) || ! writeTtl (manifestFile, manifest))
        return fail ("cannot write the TTL files in '" + bundle.getFullPathName() + "'");
    return 0;
}
