#include "editor/panels/VelaBandPanel.h"

// The plate takes every press in its area that no knob takes: its margins and
// the gaps between the knobs lie over the graph, and a press there must not
// fall through to the band underneath.
VelaBandPanel::VelaBandPanel()
{
    setInterceptsMouseClicks (true, false);
}

void VelaBandPanel::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> plate (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                        juce::jmax (0.0f, (float) getHeight() - 1.0f));
    g.setColour (juce::Colour (0xFF15161A).withAlpha (0.94f));
    g.fillRoundedRectangle (plate, 6.0f);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.drawRoundedRectangle (plate, 6.0f, 1.0f);
}
