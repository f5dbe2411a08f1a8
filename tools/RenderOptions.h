#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Command line of the offline renderer, parsed without touching any file.
struct RenderOptions
{
    struct Assignment
    {
        juce::String id;
        double value = 0.0;
    };

    enum class Action { render, listParameters, listPresets, gallery, snapshot, help, version };

    Action action = Action::render;
    juce::String input, output; // a single render
    juce::String outDir;        // a batch render: every file of `inputs` into this folder
    juce::StringArray inputs;
    int jobs = 0;               // batch threads; 0: one per core
    bool overwrite = false;     // a batch may replace existing outputs
    std::vector<Assignment> assignments;
    juce::String preset; // factory or user preset name, or a .kitepreset file; empty: none
    juce::String stateIn;  // saved plug-in state to load before anything else; empty: none
    juce::String stateOut; // where to write the state once every setting is applied; empty: none
    juce::String galleryDir; // where --gallery writes the look-and-feel sheets
    juce::String snapshotDir; // where --snapshot writes the pictures of the editor
    int blockSize = 512;
    bool compensateLatency = false;
    bool quiet = false;

    static constexpr int kMaxBlockSize = 65536;
    static constexpr int kMaxJobs = 256;

    bool isBatch() const { return outDir.isNotEmpty(); }

    // Returns an error text, or nothing when the arguments are well formed.
    std::optional<juce::String> parse (const juce::StringArray& args);

    static juce::String usage();

private:
    std::optional<juce::String> snapshotError (const juce::StringArray& positional) const;
};

// Reads a whole decimal number (leading and trailing spaces allowed); nothing otherwise.
std::optional<double> parseNumber (const juce::String& text);
