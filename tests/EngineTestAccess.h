#pragma once

#include "engine/ColourStage.h"
#include "engine/VelaEngine.h"

// The audio engine's internals, for tests that check what it runs rather than
// what it plays: running realisations, matched slots, installed stages.
struct VelaEngineTestAccess
{
    static HpeqBand& hpeq (VelaEngine& e, int band) { return e.hpeq[(size_t) band]; }
    static const HpeqBand& hpeq (const VelaEngine& e, int band) { return e.hpeq[(size_t) band]; }
    static const CutBank& cutBank (const VelaEngine& e, int band) { return e.cutBanks[(size_t) band]; }
    static VelaEngine::MatchedSlot& matchedSlot (VelaEngine& e, int band) { return e.matchedSlots[(size_t) band]; }
    static const StageCoefficients& stageCoefficients (const VelaEngine& e, int band, int k)
    {
        return e.stageCoefficients[(size_t) band][(size_t) k];
    }
    static int stageCoefficientCount (const VelaEngine& e, int band) { return e.stageCoefficientCount[(size_t) band]; }
    static int stageCount (const VelaEngine& e, int band) { return e.stageCount[(size_t) band]; }
    static int numActiveBands (const VelaEngine& e) { return e.numActiveBands; }
    static int activeBand (const VelaEngine& e, int i) { return e.activeBands[(size_t) i]; }
    static VelaEngine::MatchedDesignThread* matchedDesignThread (VelaEngine& e) { return e.matchedDesignThread.get(); }
    static ColourStage& colourStage (VelaEngine& e) { return e.colourStage; }
    static const ColourStage& colourStage (const VelaEngine& e) { return e.colourStage; }
};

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
