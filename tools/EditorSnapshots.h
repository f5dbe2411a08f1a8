#pragma once

#include "tools/RenderOptions.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Pictures of the real editor window for the manual and the README: the
// editor the hosts open, in the states the manual explains (a preset loaded,
// the band list, the console strip, the filter-type menu, the cards, the
// tour), painted offscreen through JUCE's software renderer at the design size
// of 1280 x 720. Needs no display. Used by `vela-render --snapshot DIR`.
namespace EditorSnapshots
{
// Writes NAME.png for every state into directory (created when missing). Each
// state starts from a fresh processor brought to the settings of `options`
// (state file, preset, --set values), which the caller has already checked.
// Returns the files written; on failure returns what was written so far and
// sets error.
juce::Array<juce::File> write (const juce::File& directory, const RenderOptions& options, juce::String& error);
} // namespace EditorSnapshots
