#include "editor/panels/VelaBandPanel.h"

#include "style/StrataLookAndFeel.h"

VelaBandPanel::VelaBandPanel()
{
    setInterceptsMouseClicks (false, false);
}

void VelaBandPanel::paint (juce::Graphics& g)
{
    // A plain plate keeps the knobs readable over the graph until the rack
    // artwork is drawn here.
    auto* laf = dynamic_cast<StrataLookAndFeel*> (&getLookAndFeel());
    const auto plate = laf != nullptr ? laf->plateColour : juce::Colour (0xFF120C16);
    g.setColour (plate.withAlpha (0.92f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);
}
