#include "RendererTestHelpers.h"
#include "core/HalcyonProcessor.h"
#include "presets/PresetManager.h"
#include "tools/Lv2Bundle.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <string>
#include <vector>

using namespace renderer_helpers;

namespace
{
// The smallest URID map a host provides.
class UridMap
{
public:
    UridMap() { feature.handle = this, feature.map = &UridMap::map; }
    LV2_URID_Map* get() { return &feature; }
    LV2_URID idOf (const std::string& uri) { return map (this, uri.c_str()); }

private:
    // Ids count up from 1 in order of first sight, and a known URI keeps its id because emplace
    // never overwrites: mapping "a", "b", "a" gives 1, 2, 1. The size is read before the insert,
    // so 0 is never handed out, which LV2 reserves for "no URID".
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature {};
};

// Stands in for the plug-in's state interface to see, through lilv's own
// restore path, exactly what a host would hand the plug-in for a preset.
struct StateCapture
{
    LV2_URID key = 0, stringType = 0;
    std::string text;
    bool typeWasString = false;

    static LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                                     uint32_t, const LV2_Feature* const*)
    {
        auto& self = *static_cast<StateCapture*> (handle);
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const auto* data = static_cast<const char*> (retrieve (state, self.key, &size, &type, &flags));
        if (data == nullptr)
            return LV2_STATE_ERR_NO_PROPERTY;
        self.typeWasString = type == self.stringType;
        // strnlen stops at the first NUL inside the retrieved size, so a terminating NUL stored
        // with the string is not copied into text.
        self.text.assign (data, strnlen (data, size));
        return LV2_STATE_SUCCESS;
    }

    static const void* extensionData (const char* uri)
    {
        // Only restore is filled in, because lilv_state_restore is the only state call these tests
        // make.
        static const LV2_State_Interface iface { nullptr, &StateCapture::restore };
        return std::string (uri) == LV2_STATE__interface ? &iface : nullptr;
    }
};

class Lv2World
{
public:
    Lv2World()
    {
        loadBundle ("/usr/lib/lv2/core.lv2/");
        loadBundle (juce::String (VELA_LV2_BUNDLE) + "/");
        // Specifications and plug-in classes are loaded after both bundles, so the plug-in's class
        // can resolve against the core vocabulary.
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);
    }
    ~Lv2World()
    {
        for (auto* node : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
    }

    // Every node made here is kept in nodes and freed in the destructor, so the returned pointer
    // stays valid for the life of the world.
    const LilvNode* uri (const char* text) { return nodes.emplace_back (lilv_new_uri (world, text)); }

    // Null when the bundle does not declare the plug-in URI, which is why each test asserts on it
    // first.
    const LilvPlugin* plugin() { return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (VELA_LV2_URI)); }

    LilvWorld* world = lilv_world_new();

private:
    void loadBundle (const juce::String& path)
    {
        auto* bundle = lilv_new_file_uri (world, nullptr, path.toRawUTF8());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
    }

    std::vector<LilvNode*> nodes;
};

juce::StringArray factoryPresetNames()
{
    HalcyonProcessor processor;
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
    const auto state = dir.getChildFile ("preset.state");
    const auto result = runRenderer ({ dir.getChildFile ("in.wav").getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(),
                                       "--preset", name, "--state-out", state.getFullPathName(), "--quiet" });
    // On failure the renderer's output is attached, and the state read below is whatever file it
    // left, possibly empty.
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return contentsOf (state);
}

void expectSameSettings (const juce::MemoryBlock& expectedState, const juce::MemoryBlock& actualState, const juce::String& name)
{
    HalcyonProcessor expected, actual;
    // Both states are loaded into fresh processors, so the comparison covers only what each state
    // sets.
    expected.setStateInformation (expectedState.getData(), (int) expectedState.getSize());
    actual.setStateInformation (actualState.getData(), (int) actualState.getSize());

    const auto& a = expected.getParameters();
    const auto& b = actual.getParameters();
    ASSERT_EQ (a.size(), b.size());
    int differing = 0;
    for (int i = 0; i < a.size(); ++i)
        differing += a[i]->getValue() != b[i]->getValue() ? 1 : 0;
    EXPECT_EQ (differing, 0) << name;
    // These two settings live as properties of the state tree rather than as parameters, so they
    // are compared separately.
    for (const char* property : { "bandChannel", "kitePresetName" })
        EXPECT_EQ (expected.parameters.state.getProperty (property).toString(),
                   actual.parameters.state.getProperty (property).toString())
            << name << " " << property;
}
} // namespace

TEST (Lv2Bundle, FilesThePluginAsAnEqualizerWithoutAFilePathForAnAuthor)
{
    Lv2World lv2;
    const auto* plugin = lv2.plugin();
    ASSERT_NE (plugin, nullptr);

    const auto* pluginClass = lilv_plugin_get_class (plugin);
    // The class must be exactly the equalizer class and not just the generic plug-in class.
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_uri (pluginClass)), LV2_CORE__EQPlugin);

    auto* email = lilv_plugin_get_author_email (plugin);
    // An author e-mail is optional, but when present it must be a mailto: URI rather than a bare
    // address.
    if (email != nullptr)
        EXPECT_TRUE (juce::String (lilv_node_as_string (email)).startsWith ("mailto:")) << lilv_node_as_string (email);
    lilv_node_free (email);

    auto* name = lilv_plugin_get_name (plugin);
    EXPECT_STREQ (lilv_node_as_string (name), "VELA EQ Iris");
    lilv_node_free (name);
}

TEST (Lv2Bundle, ListsTheFactoryPresetsByNameAndLoadsThemLikeTheRenderer)
{
    const ScratchFolder scratch;
    const auto& dir = scratch.dir;
    juce::AudioBuffer<float> shortInput (2, 64);
    // A short silent stereo file at 48 kHz is enough, because only the state the renderer writes
    // is used, not its audio.
    shortInput.clear();
    writeWav (dir.getChildFile ("in.wav"), shortInput, 48000.0);

    Lv2World lv2;
    const auto* plugin = lv2.plugin();
    ASSERT_NE (plugin, nullptr);

    UridMap urids;
    StateCapture capture;
    // The state key is the plug-in URI with ":StateString" appended, and the expected value type
    // is the atom string URI.
    capture.key = urids.idOf (VELA_LV2_URI ":StateString");
    capture.stringType = urids.idOf (LV2_ATOM__String);
    const LV2_Descriptor descriptor { VELA_LV2_URI, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &StateCapture::extensionData };
    // A fake instance whose descriptor only answers extension_data, so lilv_state_restore finds
    // the state interface and calls StateCapture::restore with &capture as the handle.
    LilvInstance instance { &descriptor, &capture, nullptr };

    auto* presets = lilv_plugin_get_related (plugin, lv2.uri (LV2_PRESETS__Preset));
    juce::StringArray labels;
    LILV_FOREACH (nodes, it, presets)
    {
        const auto* preset = lilv_nodes_get (presets, it);
        // Preset data lives in its own resource file, which must be loaded before its label and
        // state can be read from the world.
        lilv_world_load_resource (lv2.world, preset);
        auto* label = lilv_world_get (lv2.world, preset, lv2.uri (LILV_NS_RDFS "label"), nullptr);
        ASSERT_NE (label, nullptr) << lilv_node_as_uri (preset);
        const juce::String name (lilv_node_as_string (label));
        lilv_node_free (label);
        labels.add (name);

        auto* state = lilv_state_new_from_world (lv2.world, urids.get(), preset);
        ASSERT_NE (state, nullptr) << name;
        // Cleared first so that a preset whose state lacks the key cannot reuse the previous
        // preset's text.
        capture.text.clear();
        lilv_state_restore (state, &instance, nullptr, nullptr, 0, nullptr);
        lilv_state_free (state);
        EXPECT_TRUE (capture.typeWasString) << name;

        juce::MemoryBlock loaded;
        // The stored string must be base64; the decoded bytes are compared with the state the
        // renderer produces for the same name.
        ASSERT_TRUE (loaded.fromBase64Encoding (capture.text)) << name;
        expectSameSettings (renderedPresetState (dir, name), loaded, name);
    }
    lilv_nodes_free (presets);

    auto expected = factoryPresetNames();
    ASSERT_EQ (expected.size(), 19);
    // Both lists are sorted case-sensitively, so equality means the same names with the same
    // counts, in any order.
    expected.sort (false);
    labels.sort (false);
    EXPECT_EQ (labels, expected) << "every factory preset once, and JUCE's unnamed program preset gone";
}

TEST (Lv2Bundle, RefusesTtlOfAnUnexpectedShape)
{
    const juce::String goodDsp = "<x>\n\ta lv2:Plugin ;\n\tdoap:maintainer [\n\t\tfoaf:name \"V\" ;\n\t\tfoaf:mbox <> ;\n\t] .\n";
    auto dsp = goodDsp;
    // No value from the patcher means it succeeded. On the good input it adds the equalizer class
    // and removes the empty mbox line.
    ASSERT_FALSE (lv2_bundle::patchDspTtl (dsp).has_value());
    EXPECT_TRUE (dsp.contains ("a lv2:Plugin , lv2:EQPlugin ;"));
    EXPECT_FALSE (dsp.contains ("mbox"));

    // Each of these must be refused: a different plug-in class, a filled-in e-mail, and the block
    // appearing twice.
    const juce::String badDsps[] { goodDsp.replace ("lv2:Plugin ;", "lv2:InstrumentPlugin ;"),
                                   goodDsp.replace ("<>", "<mailto:a@b.example>"),
                                   goodDsp + goodDsp };
    for (auto bad : badDsps)
        EXPECT_TRUE (lv2_bundle::patchDspTtl (bad).has_value()) << bad;

    const juce::String uri = "https://a.example/p";
    const std::vector<lv2_bundle::Preset> presets { { "Kick - Punch & Click", "QUJD" } };
    const juce::String program = "<https://a.example/p:preset1>\n\ta pset:Preset ;\n\trdfs:label \"\" ;\n"
                                 "\tstate:state [ <https://a.example/p:Program> \"0\"^^xsd:int ; ] .\n\n";
    auto manifest = "<https://a.example/p>\n\ta lv2:Plugin .\n\n" + program;
    ASSERT_FALSE (lv2_bundle::patchManifestTtl (manifest, uri, presets).has_value());
    EXPECT_FALSE (manifest.contains ("preset1"));
    // The preset URI is the plug-in URI plus "/presets/" and a slug of the name: "Kick - Punch &
    // Click" becomes "kick-punch-click".
    EXPECT_TRUE (manifest.contains ("<https://a.example/p/presets/kick-punch-click>")) << manifest;

    // Refused: a manifest with no program preset to replace, and one with two.
    const juce::String badManifests[] { "<https://a.example/p>\n\ta lv2:Plugin .\n",
                                        program + program.replace ("preset1", "preset2") };
    for (auto bad : badManifests)
        EXPECT_TRUE (lv2_bundle::patchManifestTtl (bad, uri, presets).has_value()) << bad;
}

TEST (Lv2Bundle, QuotesNamesAndSlugsUris)
{
    // Wraps the text in double quotes and puts a backslash before each double quote and backslash.
    EXPECT_EQ (lv2_bundle::quoteTurtle ("a \"b\" \\ c"), "\"a \\\"b\\\" \\\\ c\"");
    EXPECT_EQ (lv2_bundle::presetUri ("u", "Piano / Pads - Sit Back"), "u/presets/piano-pads-sit-back");
    // Runs of spaces, slashes, hyphens and punctuation become one hyphen and letters are
    // lowercased. A trailing "!" leaves no trailing hyphen: "Bass - 808 & Sub!" gives
    // "bass-808-sub".
    EXPECT_EQ (lv2_bundle::presetUri ("u", "Bass - 808 & Sub!"), "u/presets/bass-808-sub");
}
