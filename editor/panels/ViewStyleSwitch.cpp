/*
 * A two-state button that chooses between the console strip and the band list, and paints an icon
 * of the view not shown. A click flips showsStrip and then reports the new state through onToggle,
 * while setShowsStrip changes it silently and keeps the tooltip in step. The icon is drawn only
 * once lookAndFeel is set; before that, only the background is drawn.
 */
#include "editor/panels/ViewStyleSwitch.h"

#include "style/VelaLookAndFeel.h"

ViewStyleSwitch::ViewStyleSwitch() : juce::Button ("viewStyle")
{
    setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
    // Sets the tooltip for the default strip view.
    setShowsStrip (true);
}

void ViewStyleSwitch::setShowsStrip (bool strip)
{
    showsStrip = strip;
    setTooltip (strip ? "Switch to the band list" : "Switch to the console strip");
    repaint();
}

void ViewStyleSwitch::clicked()
{
    // The flip comes first, so onToggle receives the new state.
    setShowsStrip (! showsStrip);
    if (onToggle)
        onToggle (showsStrip);
}

void ViewStyleSwitch::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted, down);
    if (lookAndFeel == nullptr)
        return;

    const auto colour = highlighted || down ? lookAndFeel->accentColour : lookAndFeel->dimTextColour.brighter (0.25f);
    // Centres a 9 by 8.5 icon box; on a 24-pixel-wide button, ox is 7.5.
    const auto ox = ((float) getWidth() - 9.0f) / 2.0f;
    const auto oy = ((float) getHeight() - 8.5f) / 2.0f;

    if (showsStrip)
    {
        // A list icon: the view on offer.
        const float lengths[] = { 7.0f, 5.2f, 6.2f };
        for (int k = 0; k < 3; ++k)
        {
            const auto y = oy + 1.0f + 3.1f * (float) k;
            g.setColour (colour);
            g.fillEllipse (ox - 0.9f, y - 0.9f, 1.8f, 1.8f);
            g.setColour (colour.withMultipliedAlpha (0.75f));
            g.fillRoundedRectangle (ox + 3.2f, y - 0.6f, lengths[k], 1.2f, 0.6f);
        }
    }
    else
    {
        // A fader icon.
        const float knobs[] = { 0.25f, 0.62f, 0.42f };
        for (int k = 0; k < 3; ++k)
        {
            // Tracks sit 3.6 apart, at ox+1, ox+4.6 and ox+8.2, each knob at its fraction of the
            // 8.5 track height.
            const auto x = ox + 1.0f + 3.6f * (float) k;
            g.setColour (colour.withMultipliedAlpha (0.55f));
            g.fillRoundedRectangle (x - 0.55f, oy, 1.1f, 8.5f, 0.55f);
            g.setColour (colour);
            g.fillEllipse (x - 1.5f, oy + 8.5f * knobs[k] - 1.5f, 3.0f, 3.0f);
        }
    }
}
