#include "editor/panels/TutorialOverlay.h"

#include "style/StrataLookAndFeel.h"

TutorialOverlay::TutorialOverlay()
{
    setWantsKeyboardFocus (true);
    for (auto* b : { &backButton, &nextButton, &skipButton })
        addAndMakeVisible (*b);

    backButton.onClick = [this] { currentStep = juce::jmax (0, currentStep - 1); refresh(); };
    nextButton.onClick = [this]
    {
        if (currentStep >= kNumSteps - 1)
            finish();
        else
        {
            ++currentStep;
            refresh();
        }
    };
    skipButton.onClick = [this] { finish(); };
}

void TutorialOverlay::refresh()
{
    currentStep = juce::jlimit (0, kNumSteps - 1, currentStep);
    backButton.setEnabled (currentStep > 0);
    nextButton.setButtonText (currentStep == kNumSteps - 1 ? "DONE" : "NEXT");
    lastShownStep = currentStep;
    repaint();
}

void TutorialOverlay::finish()
{
    setVisible (false);
    if (onFinished)
        onFinished();
}

bool TutorialOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        finish();
        return true;
    }
    return false;
}

void TutorialOverlay::resized()
{
    auto card = getLocalBounds().withSizeKeepingCentre (360, 150);
    auto row = card.removeFromBottom (44).reduced (14, 8);
    skipButton.setBounds (row.removeFromLeft (80));
    nextButton.setBounds (row.removeFromRight (80));
    row.removeFromRight (8);
    backButton.setBounds (row.removeFromRight (80));
}

void TutorialOverlay::paint (juce::Graphics& g)
{
    auto* laf = dynamic_cast<StrataLookAndFeel*> (&getLookAndFeel());
    if (laf == nullptr)
        return;

    g.fillAll (juce::Colours::black.withAlpha (0.55f));
    auto card = getLocalBounds().withSizeKeepingCentre (360, 150).toFloat();
    g.setColour (laf->plateColour);
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (laf->accentColour.withAlpha (0.5f));
    g.drawRoundedRectangle (card, 8.0f, 1.0f);

    g.setColour (laf->textColour);
    g.setFont (StrataLookAndFeel::fontFor (StrataLookAndFeel::getUiSemiBoldTypeface(), 14.0f));
    g.drawText ("Quick tour", card.withHeight (40.0f).translated (0.0f, 12.0f), juce::Justification::centred);
    g.setColour (laf->dimTextColour);
    g.setFont (StrataLookAndFeel::fontFor (StrataLookAndFeel::getUiRegularTypeface(), 12.0f));
    g.drawText ("Step " + juce::String (currentStep + 1) + " of " + juce::String (kNumSteps),
                card.withHeight (30.0f).translated (0.0f, 52.0f), juce::Justification::centred);
}
