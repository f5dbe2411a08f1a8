// EQ-mode colour stage: emphasis, oversampled saturation, tone filter, polynomial
// and DC blocking after the bands.

#include "engine/StrataEngine.h"

void StrataEngine::prepareColourStage() {}

void StrataEngine::resetColourStage()
{
    if (oversampler != nullptr)
        oversampler->reset();
    if (transformerFilter != nullptr)
        transformerFilter->reset();
    for (auto& blocker : dcBlockers)
        blocker.x1 = blocker.y1 = 0.0;
}

void StrataEngine::updateGlobalSaturation() {}

void StrataEngine::updateTransformerFilter() {}

void StrataEngine::processColourStage (juce::dsp::AudioBlock<float>&, float) {}
