// Restores state into the built LV2 plug-in through the LV2 state interface, as
// a host does with the text it saved in its session.

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <map>
#include <string>

namespace
{
// Ids start at 1, and a URI seen before keeps its id because emplace leaves an existing entry
// alone. The size is read before insertion: "a" gets 1, "b" gets 2, and "a" again gets 1.
struct UridMap
{
    std::map<std::string, LV2_URID> ids;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& ids = static_cast<UridMap*> (handle)->ids;
        return ids.emplace (uri, (LV2_URID) ids.size() + 1).first->second;
    }
};

// One stored property: the text JUCE's LV2 wrapper saves its state under.
struct StateStore
{
    std::string key;
    std::string text;
    LV2_URID stringType = 0;

    // Ignores the key and type and keeps only the last value, copying exactly size bytes.
    static LV2_State_Status store (LV2_State_Handle handle, uint32_t, const void* value, size_t size, uint32_t, uint32_t)
    {
        static_cast<StateStore*> (handle)->text.assign (static_cast<const char*> (value), size);
        return LV2_STATE_SUCCESS;
    }

    // Answers only for keyId. The size counts the terminating null, and the pointer stays valid
    // until text is changed.
    static const void* retrieve (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags)
    {
        auto& self = *static_cast<StateStore*> (handle);
        if (key != self.keyId)
            return nullptr;
        *size = self.text.size() + 1;
        *type = self.stringType;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return self.text.c_str();
    }

    LV2_URID keyId = 0;
};

// Loads the first .so in the bundle with dlopen, instantiates the library's first descriptor and
// asks it for the state interface. Any failed step leaves state null, so ready() is false, and
// save or restore must not be called then.
class Lv2Plugin
{
public:
    Lv2Plugin()
    {
        const auto bundle = juce::File (VELA_LV2_BUNDLE);
        const auto binary = bundle.findChildFiles (juce::File::findFiles, false, "*.so");
        if (binary.isEmpty())
            return;
        // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps
        // the library's symbols from resolving later loads.
        library = dlopen (binary[0].getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto* entry = reinterpret_cast<LV2_Descriptor_Function> (dlsym (library, "lv2_descriptor"));
        descriptor = entry != nullptr ? entry (0) : nullptr;
        if (descriptor == nullptr)
            return;

        map.handle = &uridMap;
        map.map = &UridMap::map;
        blockLength = 512;
        options[0] = { LV2_OPTIONS_INSTANCE, 0, map.map (&uridMap, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                       map.map (&uridMap, LV2_ATOM__Int), &blockLength };
        // A zeroed entry ends the option list.
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        mapFeature = { LV2_URID__map, &map };
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        optionsFeature = { LV2_OPTIONS__options, options };
        const LV2_Feature* features[] { &mapFeature, &boundedFeature, &optionsFeature, nullptr };

        handle = descriptor->instantiate (descriptor, 48000.0, bundle.getFullPathName().toRawUTF8(), features);
        if (handle != nullptr && descriptor->extension_data != nullptr)
            state = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));

        // The key is the plug-in URI followed by ":StateString", the property the state interface
        // reads and writes.
        store.key = juce::String (VELA_LV2_URI).toStdString() + ":StateString";
        store.keyId = map.map (&uridMap, store.key.c_str());
        store.stringType = map.map (&uridMap, LV2_ATOM__String);
    }

    ~Lv2Plugin()
    {
        // cleanup runs only for a successful instantiate.
        if (handle != nullptr)
            descriptor->cleanup (handle);
        // The library stays loaded: JUCE's message thread inside it may still be winding down.
    }

    bool ready() const { return state != nullptr; }

    std::string save()
    {
        store.text.clear();
        state->save (handle, &StateStore::store, &store, 0, nullptr);
        return store.text;
    }

    LV2_State_Status restore (const std::string& text)
    {
        // The text is placed in the store first, so retrieve hands it to the plug-in during
        // restore.
        store.text = text;
        return state->restore (handle, &StateStore::retrieve, &store, 0, nullptr);
    }

private:
    void* library = nullptr;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    const LV2_State_Interface* state = nullptr;
    UridMap uridMap;
    LV2_URID_Map map {};
    int32_t blockLength = 512;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature {}, boundedFeature {}, optionsFeature {};
    StateStore store;
};
} // namespace

TEST (Lv2StateRestore, MalformedStateTextKeepsTheCurrentState)
{
    Lv2Plugin plugin;
    ASSERT_TRUE (plugin.ready());

    auto saved = plugin.save();
    ASSERT_FALSE (saved.empty());
    // A text whose state block is valid but different, to see that restoring works at all.
    juce::MemoryBlock block;
    ASSERT_TRUE (block.fromBase64Encoding (saved.c_str()));
    // Skips the eight header bytes, the same layout the rebuilt block writes below: two ints, then
    // the XML text and a trailing zero. The band40 value is then changed.
    const auto xmlText = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8).replace (
        "id=\"band40\" value=\"0.0\"", "id=\"band40\" value=\"7.5\"");
    ASSERT_TRUE (xmlText.contains ("value=\"7.5\""));
    juce::MemoryOutputStream changed;
    // The header repeats the value the test expects in the plug-in's state block, followed by the
    // XML byte count.
    changed.writeInt (0x21324356);
    changed.writeInt ((int) xmlText.getNumBytesAsUTF8());
    changed.write (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8());
    changed.writeByte (0);
    EXPECT_EQ (plugin.restore (changed.getMemoryBlock().toBase64Encoding().toStdString()), LV2_STATE_SUCCESS);
    const auto current = plugin.save();
    // A changed save proves the restore took effect, so the later comparisons are not comparing an
    // unchanged state with itself.
    ASSERT_NE (current, saved);

    for (const char* text : { "4000000000.", "-5.ABC", "2147483647.AAAA", "99999999999999999999.A" })
    {
        // The returned status is ignored; only the state matters, and each malformed text must
        // leave the next save equal to current.
        plugin.restore (text);
        EXPECT_EQ (plugin.save(), current) << text;
    }
}
