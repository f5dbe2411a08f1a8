#pragma once

#include <juce_core/juce_core.h>

#include <mutex>

// A one-line progress bar on stderr that other messages can interrupt without
// garbling it. Thread-safe; draws nothing when disabled.
class ProgressLine
{
public:
    explicit ProgressLine (bool shouldShow) : enabled (shouldShow) {}
    ~ProgressLine();

    // Redraws the bar when the whole percentage or the detail text changed.
    void show (double fraction, const juce::String& detail = {});

    // Prints a message line on stderr; the bar comes back with the next show().
    void printMessage (const juce::String& message);

private:
    static constexpr int kWidth = 40;
    const bool enabled;
    std::mutex mutex;
    juce::String lastLine;
};
