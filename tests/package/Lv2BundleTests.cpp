/*
 * Checks the packaged LV2 bundle through lilv: its plug-in class, name and author email, and its
 * presets. Each preset must hold the same settings as vela-render --preset gives, both as lilv
 * hands it to the plug-in and as the plug-in saves it after loading it in the probe process.
 * Settings are compared by loading both states into fresh processors, not by comparing bytes. The
 * remaining tests call the lv2_bundle helpers that patch turtle text, quote names and derive
 * preset URIs.
 */
#include "RendererTestHelpers.h"
#include "core/VelaProcessor.h"
#include "presets/PresetManager.h"
#include "tools/Lv2Bundle.h"

#include "lv2_host/Lv2TestHost.h"

#include <map>

using namespace renderer_helpers;
using namespace lv2_test_host;

namespace
{
// A fresh processor with its preset manager rescanned gives the library's list; only factory
// entries are kept.
juce::StringArray factoryPresetNames()
{
    VelaProcessor processor;
    PresetManager library (processor);
    library.rescan();
    juce::StringArray names;
    for (const auto& info : library.presets)
        if (info.isFactory)
            names.add (info.name);
    return names;
}

// The state `vela-render --preset NAME` works with.
juce::MemoryBlock renderedPresetState (const juce::File& dir, const juce::String& name)
{
    // Every call writes to the same preset.state, so each preset overwrites the last one; in.wav
    // must exist before the first call.
    const auto state = dir.getChildFile ("preset.state");
    const auto result = runRenderer ({ dir.getChildFile ("in.wav").getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(),
                                       "--preset", name, "--state-out", state.getFullPathName(), "--quiet" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return contentsOf (state);
}

void expectSameSettings (const juce::MemoryBlock& expectedState, const juce::MemoryBlock& actualState, const juce::String& name)
{
    // Both states go into fresh processors and their parameters are compared pairwise by index.
    // Differences are counted, so one failure reports all mismatching parameters at once, along
    // with two tree properties that are not parameters.
    VelaProcessor expected, actual;
    expected.setStateInformation (expectedState.getData(), (int) expectedState.getSize());
    actual.setStateInformation (actualState.getData(), (int) actualState.getSize());

    const auto& a = expected.getParameters();
    const auto& b = actual.getParameters();
    ASSERT_EQ (a.size(), b.size());
    int differing = 0;
    for (int i = 0; i < a.size(); ++i)
        differing += a[i]->getValue() != b[i]->getValue() ? 1 : 0;
    EXPECT_EQ (differing, 0) << name;
    for (const char* property : { "bandChannel", "kitePresetName" })
        EXPECT_EQ (expected.parameters.state.getProperty (property).toString(),
                   actual.parameters.state.getProperty (property).toString())
            << name << " " << property;
}
} // namespace

TEST (Lv2Bundle, FilesThePluginAsAnEqualizerWithoutAFilePathForAnAuthor)
{
    World lv2 (VELA_LV2_BUNDLE);
    const auto* plugin = lv2.plugin (VELA_LV2_URI);
    ASSERT_NE (plugin, nullptr);

    const auto* pluginClass = lilv_plugin_get_class (plugin);
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)), LV2_CORE__EQPlugin);

    auto* email = lilv_plugin_get_author_email (plugin);
    // An author email is optional; when the bundle gives one it must be a mailto: URI.
    if (email != nullptr)
    {
        EXPECT_TRUE (juce::String (lilv_node_as_string (email)).startsWith ("mailto:")) << lilv_node_as_string (email);
    }
    lilv_node_free (email);

    auto* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "VELA EQ Iris");
    lilv_node_free (name);
}

// Each preset as lilv hands it to the plug-in, and as the plug-in itself saves
// it after loading it in a host process, holds the settings of --preset.
TEST (Lv2Bundle, ListsTheFactoryPresetsByNameAndLoadsThemLikeTheRenderer)
{
    const ScratchFolder scratch;
    juce::AudioBuffer<float> shortInput (2, 64);
    shortInput.clear();
    writeWav (scratch.dir.getChildFile ("in.wav"), shortInput, 48000.0);

    // The probe prints one line per preset, its label, a tab and the saved state; trimEnd drops
    // the final newline so no empty line becomes a map key.
    const auto probe = runCommand ({ VELA_LV2_PROBE, VELA_LV2_BUNDLE, VELA_LV2_URI });
    ASSERT_EQ (probe.exitCode, 0) << probe.output;
    std::map<juce::String, juce::String> savedByPlugIn;
    for (const auto& line : juce::StringArray::fromLines (probe.output.trimEnd()))
        savedByPlugIn[line.upToFirstOccurrenceOf ("\t", false, false)] = line.fromFirstOccurrenceOf ("\t", false, false);

    World lv2 (VELA_LV2_BUNDLE);
    const auto* plugin = lv2.plugin (VELA_LV2_URI);
    ASSERT_NE (plugin, nullptr);
    UridMap urids;
    StateStringReader reader (urids, VELA_LV2_URI);

    // A text that is not valid base64 fails the test and shows its first 40 characters.
    const auto decode = [] (const juce::String& text)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (block.fromBase64Encoding (text)) << text.substring (0, 40);
        return block;
    };

    juce::StringArray labels;
    for (const auto& [preset, label] : lv2.presets (plugin))
    {
        const juce::String name (label);
        labels.add (name);
        // Builds the state the way lilv reads it from the bundle's turtle, before any plug-in sees
        // it.
        auto* state = lilv_state_new_from_world (lv2.world, urids.get(), preset);
        ASSERT_NE (state, nullptr) << name;
        const auto handedOver = reader.read (state);
        lilv_state_free (state);

        const auto rendered = renderedPresetState (scratch.dir, name);
        expectSameSettings (rendered, decode (handedOver), name + " as handed to the plug-in");
        expectSameSettings (rendered, decode (savedByPlugIn[name]), name + " as the plug-in saves it after loading it");
    }

    auto expected = factoryPresetNames();
    // The library is expected to hold exactly 19 factory presets.
    ASSERT_EQ (expected.size(), 19);
    expected.sort (false);
    labels.sort (false);
    // Both lists are sorted the same way, so equality means each factory preset appears exactly
    // once. An extra entry, such as one with an empty label, breaks it.
    EXPECT_EQ (labels, expected) << "every factory preset once, and JUCE's unnamed program preset gone";
}

TEST (Lv2Bundle, RefusesTtlOfAnUnexpectedShape)
{
    // A minimal plug-in description with an empty mbox; a patch call returns no value on success
    // and a message on refusal.
    const juce::String goodDsp = "<x>\n\ta lv2:Plugin ;\n\tdoap:maintainer [\n\t\tfoaf:name \"V\" ;\n\t\tfoaf:mbox <> ;\n\t] .\n";
    auto dsp = goodDsp;
    ASSERT_FALSE (lv2_bundle::patchDspTtl (dsp).has_value());
    EXPECT_TRUE (dsp.contains ("a lv2:Plugin , lv2:EQPlugin ;"));
    EXPECT_FALSE (dsp.contains ("mbox"));

    // The refused variants are another plug-in class, a real mailbox and two plug-in blocks.
    const juce::String badDsps[] { goodDsp.replace ("lv2:Plugin ;", "lv2:InstrumentPlugin ;"),
                                   goodDsp.replace ("<>", "<mailto:a@b.example>"),
                                   goodDsp + goodDsp };
    for (auto bad : badDsps)
        EXPECT_TRUE (lv2_bundle::patchDspTtl (bad).has_value()) << bad;

    const juce::String uri = "https://a.example/p";
    const std::vector<lv2_bundle::Preset> presets { { "Kick - Punch & Click", "QUJD" } };
    // A single unnamed program preset; the patched manifest must drop it and list the given preset
    // under a URI derived from its name.
    const juce::String program = "<https://a.example/p:preset1>\n\ta pset:Preset ;\n\trdfs:label \"\" ;\n"
                                 "\tstate:state [ <https://a.example/p:Program> \"0\"^^xsd:int ; ] .\n\n";
    auto manifest = "<https://a.example/p>\n\ta lv2:Plugin .\n\n" + program;
    ASSERT_FALSE (lv2_bundle::patchManifestTtl (manifest, uri, presets).has_value());
    EXPECT_FALSE (manifest.contains ("preset1"));
    EXPECT_TRUE (manifest.contains ("<https://a.example/p/presets/kick-punch-click>")) << manifest;

    // The refused manifests are one with no program preset and one with two.
    const juce::String badManifests[] { "<https://a.example/p>\n\ta lv2:Plugin .\n",
                                        program + program.replace ("preset1", "preset2") };
    for (auto bad : badManifests)
        EXPECT_TRUE (lv2_bundle::patchManifestTtl (bad, uri, presets).has_value()) << bad;
}

TEST (Lv2Bundle, QuotesNamesAndSlugsUris)
{
    // Quotes and backslashes are escaped with a backslash and the whole text is wrapped in quotes.
    EXPECT_EQ (lv2_bundle::quoteTurtle ("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
    EXPECT_EQ (lv2_bundle::presetUri ("u", "Piano / Pads - Sit Back"), "u/presets/piano-pads-sit-back");
    // Punctuation runs collapse to single hyphens and trailing ones are dropped: "Bass - 808 &
    // Sub!" gives "bass-808-sub".
    EXPECT_EQ (lv2_bundle::presetUri ("u", "Bass - 808 & Sub!"), "u/presets/bass-808-sub");
}
