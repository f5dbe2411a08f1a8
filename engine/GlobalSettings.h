#pragma once

#include "engine/EngineTypes.h"

#include <juce_core/juce_core.h>

#include <cmath>

// The settings that reach every band: the EQ mode with its console voice, the
// punchy mode's sustain and Modern mode's shelf dip. The audio engine and the
// display designer each keep one and take new values the same way.
struct GlobalSettings
{
    int eqMode = Normal;
    int consoleVoice = British;
    float punchySustain = 0.5f;
    float shelfDip = 0.5f;

    // Takes new values, clamped to their ranges; a value that is not finite
    // keeps the last valid one, like the band setters. True when the change
    // alters the bands' designs (mode, voice or dip: the sustain is read
    // while processing, not designed in).
    bool apply (int mode, int voice, float sustain, float dip) noexcept
    {
        bool redesign = false;
        if (mode != eqMode || voice != consoleVoice)
        {
            eqMode = mode;
            consoleVoice = voice;
            redesign = true;
        }

        if (std::isfinite (sustain))
            punchySustain = juce::jlimit (0.4f, 0.9f, sustain);

        const float clampedDip = juce::jlimit (0.0f, 1.0f, dip);
        if (std::isfinite (dip) && std::abs (clampedDip - shelfDip) >= 1.0e-6f)
        {
            shelfDip = clampedDip;
            redesign = true;
        }
        return redesign;
    }
};
