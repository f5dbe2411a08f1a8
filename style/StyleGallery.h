#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Paints every control and painter of VelaLookAndFeel into PNG sheets, each
// at scale 1 ("NAME@1x.png") and 2 ("NAME@2x.png"), so the style can be looked
// at without starting the plug-in. Needs no display: everything is painted
// into images. Used by `vela-render --gallery DIR`.
namespace StyleGallery
{
// Writes the sheets into directory (created when missing). Returns the files
// written; on failure returns what was written so far and sets error.
juce::Array<juce::File> write (const juce::File& directory, juce::String& error);

// Makes the folder pictures go to, unless it is there. False, with error set,
// when it cannot be made.
bool makeFolder (const juce::File& directory, juce::String& error);

// Writes an image as a PNG file, replacing any file there. False, with error
// set, when the file cannot be written.
bool writePng (const juce::Image&, const juce::File&, juce::String& error);
} // namespace StyleGallery
