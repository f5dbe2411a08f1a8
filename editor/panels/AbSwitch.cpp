#include "editor/panels/AbSwitch.h"

#include "style/StrataLookAndFeel.h"

AbSwitch::AbSwitch()
{
    setTooltip ("Compare two settings (A/B)");
}

AbSwitch::~AbSwitch()
{
    stopTimer();
}

void AbSwitch::animateTo (int slot)
{
    targetSlot = juce::jlimit (0, 1, slot);
    startTimer (16);
}

void AbSwitch::timerCallback()
{
    const auto target = (float) targetSlot;
    thumbPosition += (target - thumbPosition) * 0.35f;
    if (std::abs (target - thumbPosition) < 0.01f)
    {
        thumbPosition = target;
        shownSlot = targetSlot;
        stopTimer();
    }
    repaint();
}

void AbSwitch::paint (juce::Graphics& g)
{
    auto* laf = dynamic_cast<StrataLookAndFeel*> (&getLookAndFeel());
    if (laf == nullptr)
        return;

    auto r = getLocalBounds().toFloat();
    g.setColour (laf->graphShadeColour);
    g.fillRoundedRectangle (r, r.getHeight() * 0.5f);

    const auto half = r.getWidth() * 0.5f;
    auto thumb = juce::Rectangle<float> (r.getX() + thumbPosition * half, r.getY(), half, r.getHeight()).reduced (1.5f);
    g.setColour (laf->accentColour.withAlpha (0.85f));
    g.fillRoundedRectangle (thumb, thumb.getHeight() * 0.5f);

    g.setFont (StrataLookAndFeel::fontFor (StrataLookAndFeel::getUiSemiBoldTypeface(), 10.0f));
    g.setColour (laf->textColour);
    g.drawText ("A", r.withWidth (half), juce::Justification::centred);
    g.drawText ("B", r.withTrimmedLeft (half), juce::Justification::centred);
}
