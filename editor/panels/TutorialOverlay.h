#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The guided tour over the whole editor. The frame opens it on first use and
// writes the first-run marker when onFinished fires; the nine steps'
// highlights and texts are filled in by the tutorial itself.
class TutorialOverlay : public juce::Component
{
public:
    static constexpr int kNumSteps = 9;

    TutorialOverlay();

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // Re-reads currentStep and updates the buttons.
    void refresh();
    void finish();

    std::function<void()> onFinished;

    int currentStep = 0;
    int lastShownStep = -1;

    juce::TextButton backButton { "BACK" }, nextButton { "NEXT" }, skipButton { "SKIP" };
};
