#pragma once

#include "engine/EngineTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class VelaProcessor;
namespace juce
{
class RangedAudioParameter;
}

// The preset library: factory presets compiled into VelaData plus the user's
// own "*.kitepreset" files in "KITE EQ/Presets" below the documents folder.
// Message thread only.
class PresetManager
{
    VelaProcessor& processor;

public:
    struct Info
    {
        juce::String name;
        juce::String category;
        bool isFactory = false;
        juce::File file;
        int resourceIndex = -1;
    };

    static constexpr int kSnapshotSize = 5 + 4 * 121;

    explicit PresetManager (VelaProcessor& processorToUse);

    // The folder user presets are read from and written to. Follows JUCE's
    // documents folder (XDG_DOCUMENTS_DIR, else ~/Documents), so it is
    // re-resolved on every call rather than cached.
    static juce::File getUserPresetFolder();

    void rescan();
    std::unique_ptr<juce::XmlElement> readPresetXml (const Info& info) const;
    void applyXml (const juce::XmlElement& document);
    void captureSnapshotFromXml (const juce::XmlElement& document);

    // The loading sequence of the preset menu, the stepping arrows and the
    // renderer. False (and nothing changed) when the document cannot be read.
    bool loadPreset (const Info& info);

    // After the editor opens or an A/B switch: re-arms the modified marker for
    // the preset named in the state without touching any parameter.
    void restoreSnapshotFromState();

    // Writes the current settings as a user preset. Fails, saying why, when
    // the name is blank or the folder or the file could not be written; the
    // library, the current name, the snapshot and any existing preset file are
    // then left as they were.
    juce::Result saveUserPreset (const juce::String& name);

    // The document saveUserPreset would write for the current settings.
    std::unique_ptr<juce::XmlElement> createPresetXml (const juce::String& name) const;

    // Parses the bytes of a preset file. Null unless they are valid UTF-8
    // (an optional byte-order mark is skipped): JUCE's XML parser walks
    // malformed multi-byte sequences past the end of its buffer, so such bytes
    // never reach it.
    static std::unique_ptr<juce::XmlElement> parsePresetText (const void* data, size_t size);
    static std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

    // True for a document whose root is "KitePreset" (any case).
    static bool isPresetDocument (const juce::XmlElement* document);

    // Index of the first preset with exactly this name, or -1.
    int indexOfName (const juce::String& name) const;

    // True when a preset is current and some parameter differs from what the
    // preset set by more than 0.0005 (normalised). A global the preset did not
    // carry is not compared: loading left it as it was (and the editor sets
    // its own EQ mode), so it says nothing about changes since.
    bool isModified() const;

    // The file a preset of this name is saved to, in `folder`. Distinct names
    // can share a legal file name ("Bass: Sub" and "Bass Sub"), so an existing
    // file is reused only when it holds a preset of exactly this name; else
    // the first free "NAME (2)", "NAME (3)", ... is taken.
    static juce::File fileForName (const juce::File& folder, const juce::String& name);

    // Editor hook: the cached response curves and graph image are stale and the
    // editor needs a repaint. Empty while there is no editor.
    std::function<void()> onPresetLoaded;

    std::vector<Info> presets;
    juce::String currentName;
    std::vector<float> snapshot;
    // Which of the five globals (snapshot order) the preset's document carried.
    std::array<bool, 5> snapshotHasGlobal {};
    // Each band's routing and bypass in the preset's document.
    struct BandRouting
    {
        int channel = 0;
        bool bypassed = false;
    };
    std::array<BandRouting, kNumBands> snapshotRouting {};

private:
    // A snapshot's parameters in its order: the five globals, then each band's
    // gain, Q, type and slope.
    std::array<juce::RangedAudioParameter*, kSnapshotSize> snapshotParameters {};
    juce::RangedAudioParameter& bandParameter (int band, int which) const;

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
