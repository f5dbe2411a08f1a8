#pragma once

// An editor painted headless at 1280 x 720, with helpers to shape bands and
// read back what a paint put where.
#include "EditorFixture.h"

#include <cmath>

class EditorGraph : public EditorFixture
{
protected:
    // Boosts a band in the display designer the way the tick mirrors it.
    void shapeBand (int band, float gainDb, int type = Bell)
    {
        setPlain (VelaProcessor::getBandTypeParamID (band), (float) type);
        setPlain (VelaProcessor::getBandParamID (band), gainDb);
        editor->mirrorParametersIntoDisplayDesigner();
    }

    int pointNearest (double hz) const { return ::pointNearest (editor->graphView->responseCache.frequencies, hz); }

    // The pointer moving onto the ISO button, or leaving it, as the editor
    // hears it through its listener on the button.
    void pointAtIso (bool onto)
    {
        auto& iso = editor->isoButton;
        const auto centre = iso.getLocalBounds().getCentre().toFloat();
        const auto event = mouseEventOn (iso, centre, centre, {});
        if (onto)
            editor->mouseMove (event);
        else
            editor->mouseExit (event);
    }

    // Paints until every animation has settled.
    juce::Image settledPaint()
    {
        juce::Image image;
        for (int i = 0; i < 40; ++i)
            image = paintEditor();
        return image;
    }
};
