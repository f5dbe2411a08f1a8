#include "editor/panels/PresetBar.h"

#include "presets/PresetManager.h"
#include "style/StrataLookAndFeel.h"

PresetBar::PresetBar (PresetManager& p) : presets (p)
{
    addChildComponent (saveNameEditor);
    addChildComponent (saveButton);
    addChildComponent (cancelButton);
    shownName = presets.currentName;
    startTimer (500);
}

PresetBar::~PresetBar()
{
    stopTimer();
}

void PresetBar::timerCallback()
{
    if (presets.currentName != shownName)
    {
        shownName = presets.currentName;
        repaint();
    }
}

void PresetBar::paint (juce::Graphics& g)
{
    auto* laf = dynamic_cast<StrataLookAndFeel*> (&getLookAndFeel());
    if (laf == nullptr)
        return;

    g.setColour (laf->textColour);
    g.setFont (StrataLookAndFeel::fontFor (StrataLookAndFeel::getUiMediumTypeface(), 12.0f));
    g.drawFittedText (shownName.isEmpty() ? juce::String ("Default") : shownName,
                      getLocalBounds(), juce::Justification::centredRight, 1);
}
