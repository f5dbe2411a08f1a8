#pragma once

// The parts of an LV2 host the packaging tests need, without JUCE, so that the
// plug-in (which brings its own JUCE) can be loaded by a process of its own.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace lv2_test_host
{
// The smallest URID map a host provides.
class UridMap
{
public:
    UridMap() { feature.handle = this, feature.map = &UridMap::map; }
    LV2_URID_Map* get() { return &feature; }
    LV2_URID idOf (const std::string& uri) { return map (this, uri.c_str()); }

private:
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }

    std::map<std::string, LV2_URID> ids;
    LV2_URID_Map feature {};
};

// What JUCE's LV2 wrapper requires of a host: a URID map, bounded blocks and
// the maximum block length.
class HostFeatures
{
public:
    explicit HostFeatures (UridMap& urids)
    {
        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.idOf (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       urids.idOf (LV2_ATOM__Int), &maxBlockLength };
        features[0] = { LV2_URID__map, urids.get() };
        features[1] = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        features[2] = { LV2_OPTIONS__options, options };
    }

    const LV2_Feature* const* get() const { return list; }

private:
    int32_t maxBlockLength = 512;
    LV2_Options_Option options[2] {};
    LV2_Feature features[3] {};
    const LV2_Feature* list[4] { &features[0], &features[1], &features[2], nullptr };
};

// Reads the plug-in's state string out of a lilv state through lilv's own
// restore path, by standing in for the plug-in's state interface: exactly
// what a host hands the plug-in.
class StateStringReader
{
public:
    StateStringReader (UridMap& urids, const std::string& pluginUri)
        : key (urids.idOf (pluginUri + ":StateString")), stringType (urids.idOf (LV2_ATOM__String))
    {
    }

    // The text, or nothing when the state has no such string of type atom:String.
    std::string read (const LilvState* state)
    {
        text.clear();
        const LV2_Descriptor descriptor { "urn:state-reader", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &extensionData };
        LilvInstance instance { &descriptor, this, nullptr };
        lilv_state_restore (state, &instance, nullptr, nullptr, 0, nullptr);
        return text;
    }

private:
    static LV2_State_Status restore (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                                     uint32_t, const LV2_Feature* const*)
    {
        auto& self = *static_cast<StateStringReader*> (handle);
        size_t size = 0;
        uint32_t type = 0, flags = 0;
        const auto* data = static_cast<const char*> (retrieve (state, self.key, &size, &type, &flags));
        if (data == nullptr || type != self.stringType)
            return LV2_STATE_ERR_NO_PROPERTY;
        self.text.assign (data, strnlen (data, size));
        return LV2_STATE_SUCCESS;
    }

    static const void* extensionData (const char* uri)
    {
        static const LV2_State_Interface iface { nullptr, &StateStringReader::restore };
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &iface : nullptr;
    }

    LV2_URID key, stringType;
    std::string text;
};

// A lilv world holding only LV2's core vocabulary and one bundle, so an
// installed copy of the plug-in cannot stand in for the one under test.
class World
{
public:
    explicit World (const std::string& bundlePath)
    {
        loadBundle ("/usr/lib/lv2/core.lv2/");
        loadBundle (bundlePath + "/");
        lilv_world_load_specifications (world);
        lilv_world_load_plugin_classes (world);
    }
    ~World()
    {
        for (auto* node : nodes)
            lilv_node_free (node);
        lilv_world_free (world);
    }

    const LilvNode* uri (const char* text) { return nodes.emplace_back (lilv_new_uri (world, text)); }

    const LilvPlugin* plugin (const char* pluginUri) { return lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri (pluginUri)); }

    // Every preset of the plug-in with its label (empty when it has none).
    std::vector<std::pair<const LilvNode*, std::string>> presets (const LilvPlugin* plugin)
    {
        std::vector<std::pair<const LilvNode*, std::string>> found;
        auto* related = lilv_plugin_get_related (plugin, uri (LV2_PRESETS__Preset));
        LILV_FOREACH (nodes, it, related)
        {
            auto* preset = nodes.emplace_back (lilv_node_duplicate (lilv_nodes_get (related, it)));
            lilv_world_load_resource (world, preset);
            auto* label = lilv_world_get (world, preset, uri (LILV_NS_RDFS "label"), nullptr);
            found.emplace_back (preset, label != nullptr ? lilv_node_as_string (label) : "");
            lilv_node_free (label);
        }
        lilv_nodes_free (related);
        return found;
    }

    LilvWorld* world = lilv_world_new();

private:
    void loadBundle (const std::string& path)
    {
        auto* bundle = lilv_new_file_uri (world, nullptr, path.c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);
    }

    std::vector<LilvNode*> nodes;
};
} // namespace lv2_test_host
