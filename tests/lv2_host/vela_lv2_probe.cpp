// vela_lv2_probe BUNDLE_DIR PLUGIN_URI: loads the plug-in as an LV2 host does,
// applies each of its presets through lilv and prints, per preset, its label, a
// tab and the state string the plug-in saves right after loading it. Runs in
// a process of its own because the plug-in carries its own copy of JUCE.

#include "Lv2TestHost.h"

#include <cstdio>

using namespace lv2_test_host;

int main (int argc, char* argv[])
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: vela_lv2_probe BUNDLE_DIR PLUGIN_URI\n");
        return 2;
    }

    World lv2 (argv[1]);
    const auto* plugin = lv2.plugin (argv[2]);
    if (plugin == nullptr)
    {
        std::fprintf (stderr, "vela_lv2_probe: no plug-in %s in %s\n", argv[2], argv[1]);
        return 1;
    }

    UridMap urids;
    const HostFeatures features (urids);
    StateStringReader reader (urids, argv[2]);
    auto* instance = lilv_plugin_instantiate (plugin, 48000.0, features.get());
    if (instance == nullptr)
    {
        std::fprintf (stderr, "vela_lv2_probe: the plug-in cannot be instantiated\n");
        return 1;
    }

    const auto noPortValues = [] (const char*, void*, uint32_t*, uint32_t*) -> const void* { return nullptr; };
    int failures = 0;
    for (const auto& [preset, label] : lv2.presets (plugin))
    {
        auto* presetState = lilv_state_new_from_world (lv2.world, urids.get(), preset);
        if (presetState != nullptr)
            lilv_state_restore (presetState, instance, nullptr, nullptr, 0, features.get());
        auto* saved = lilv_state_new_from_instance (plugin, instance, urids.get(), nullptr, nullptr, nullptr, nullptr,
                                                    noPortValues, nullptr, 0, features.get());
        const auto text = saved != nullptr ? reader.read (saved) : std::string();
        failures += presetState == nullptr || text.empty() ? 1 : 0;
        std::printf ("%s\t%s\n", label.c_str(), text.c_str());
        lilv_state_free (saved);
        lilv_state_free (presetState);
    }

    lilv_instance_free (instance);
    return failures == 0 ? 0 : 1;
}
