#include "editor/panels/ViewStyleSwitch.h"

#include "style/StrataLookAndFeel.h"

ViewStyleSwitch::ViewStyleSwitch() : juce::Button ("viewStyle")
{
    setClickingTogglesState (true);
}

void ViewStyleSwitch::clicked()
{
    if (onStyleChange)
        onStyleChange (getToggleState());
}

void ViewStyleSwitch::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    auto* laf = dynamic_cast<StrataLookAndFeel*> (&getLookAndFeel());
    if (laf == nullptr)
        return;

    auto r = getLocalBounds().toFloat().reduced (3.0f);
    g.setColour ((highlighted ? laf->textColour : laf->dimTextColour));
    if (getToggleState())
    {
        // strip: three columns
        const auto w = r.getWidth() / 5.0f;
        for (int i = 0; i < 3; ++i)
            g.fillRect (r.getX() + w * (float) (2 * i), r.getY(), w, r.getHeight());
    }
    else
    {
        // list: three rows
        const auto h = r.getHeight() / 5.0f;
        for (int i = 0; i < 3; ++i)
            g.fillRect (r.getX(), r.getY() + h * (float) (2 * i), r.getWidth(), h);
    }
}
