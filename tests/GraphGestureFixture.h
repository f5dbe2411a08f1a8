/*
 * Drives the graph view of a fresh editor by hand. Gestures go straight to the graph view's mouse
 * handlers, and each band's gain, Q, type and slope are read back from the processor's plain
 * parameter values. Positions come from the graph's own frequency and gain mapping, so tests aim
 * at a band's curve without fixed pixel numbers. Call openPainted before any other helper, since
 * they all dereference editor and its graphView.
 */
#pragma once

// An editor at 1280 x 720 whose graph gets synthetic mouse events in the
// editor's coordinates, with readers of the band parameters.
#include "EditorFixture.h"

class GraphGestures : public EditorFixture
{
protected:
    VelaEditor& openPainted()
    {
        auto& e = open();
        // One timer tick and one paint run before returning, so whatever the tick and the paint
        // set up exists before the first gesture.
        e.timerCallback();
        repaintGraph();
        return e;
    }

    void repaintGraph()
    {
        juce::Image image (juce::Image::ARGB, 1280, 720, true);
        juce::Graphics g (image);
        editor->paint (g);
    }

    // Paints until the drawn curve has reached its target.
    void settleCurve()
    {
        for (int i = 0; i < 20; ++i)
        {
            // Moving the last curve time back by 200 on each pass makes every paint see a longer
            // gap since the previous one, so the curve animation advances without real time
            // passing.
            editor->graphView->lastCurveTime -= 200.0;
            repaintGraph();
        }
    }

    juce::MouseEvent mouse (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                            juce::Component* component = nullptr, int clicks = 1)
    {
        return mouseEventOn (component != nullptr ? *component : *editor, p, p, mods, clicks);
    }

    // Presses, drags and releases on the graph, at points in the editor's coordinates.
    juce::MouseEvent onGraph (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        return graphMouseEvent (*editor->graphView, p, p, mods, clicks);
    }
    void press (juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier) { editor->graphView->mouseDown (onGraph (p, mods)); }
    void dragTo (juce::Point<float> p) { editor->graphView->mouseDrag (onGraph (p)); }
    // Released with no modifiers, since no button is held any more.
    void release (juce::Point<float> p) { editor->graphView->mouseUp (onGraph (p, {})); }

    float bandX (int band) const { return editor->graphView->freqToX (bandFrequency (band)); }
    float zeroY() const { return editor->graphView->gainToY (0.0f); }
    float gh() const { return editor->graphView->graphBounds.getHeight(); }

    float gainOf (int band) { return plain (VelaProcessor::getBandParamID (band)); }
    float qOf (int band) { return plain (VelaProcessor::getBandQParamID (band)); }
    int typeOf (int band) { return (int) plain (VelaProcessor::getBandTypeParamID (band)); }
    float slopeOf (int band) { return plain (VelaProcessor::getBandSlopeParamID (band)); }
    int selected() { return (int) plain ("selectedBand"); }
    int indexOf (const juce::String& id) { return processor.parameters.getParameter (id)->getParameterIndex(); }
};
