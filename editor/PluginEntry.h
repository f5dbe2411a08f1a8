#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What the plug-in formats and the standalone program call to create the plug-in
// (JUCE's wrappers declare it themselves): a HalcyonProcessor with its editor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();
