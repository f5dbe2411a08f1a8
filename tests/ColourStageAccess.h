#pragma once

#include "engine/ColourStage.h"

// The colour stage's internals, for tests that check a design against its own
// transfer function or take a part of the stage out of the signal.
struct ColourStageTestAccess
{
    static const juce::dsp::Oversampling<float>* oversampler (const ColourStage& s) { return s.oversampler.get(); }
    static const StageCoefficients& toneCoefficients (const ColourStage& s) { return s.toneCoefficients; }
    static double dcBlockerPole (const ColourStage& s) { return s.dcBlockers[0].R; }
    static const ColourStage::FirstOrderFilter& preEmphasis (const ColourStage& s, int ch) { return s.pre[ch]; }
    static const ColourStage::FirstOrderFilter& postEmphasis (const ColourStage& s, int ch) { return s.post[ch]; }
    static float outputGain (const ColourStage& s) { return s.outputGain; }

    // Voices the stage again as if it ran at `rate`.
    static void redesignSaturationAt (ColourStage& s, double rate)
    {
        s.sampleRate = rate;
        s.updateSaturation();
    }

    // Replaces the tone filter by a wire.
    static void bypassToneFilter (ColourStage& s)
    {
        for (auto& filter : s.toneFilters)
            filter.coefficients = {};
    }

    // Without an oversampler the stage stays on the plain path.
    static void removeOversampler (ColourStage& s) { s.oversampler.reset(); }
};
