#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class VelaLookAndFeel;

// The guided tour drawn over the whole editor: everything is dimmed except a
// spotlight on one or two controls, and a card beside the spotlight carries
// the step's title and text, the step dots and BACK / NEXT / SKIP. The editor
// fills the steps, starts the tour and handles its end through onFinished.
class TutorialOverlay : public juce::Component
{
public:
    struct Step
    {
        juce::String title;
        juce::String text;
        std::function<juce::Rectangle<int>()> target;       // editor coordinates; may be empty
        std::function<void()> onEnter;                      // run on every arrival at the step
        std::function<juce::Rectangle<int>()> secondTarget; // drawn only when not empty
    };

    static constexpr int kCardWidth = 380;
    static constexpr int kWrapWidth = kCardWidth - 28;
    static constexpr float kBodyFontHeight = 12.5f;
    static constexpr int kCardChrome = 94; // title, dots, hint and paddings around the body

    TutorialOverlay();
    ~TutorialOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Brings the overlay up to currentStep: button text, the step's onEnter
    // on arrival, card layout and a full repaint.
    void refresh();

    // Greedy word wrap of a card body as the card height assumes it.
    static juce::StringArray wrapBodyText (const juce::String& text, const juce::Font&, int wrapWidth);
    static int bodyLineHeight();

    // Where the card goes for a target (all zero without one) on a W x H overlay.
    static juce::Rectangle<int> placeCard (juce::Rectangle<int> target, int bodyLines, int width, int height);

    // A rectangle grown by the same amount on every side, its size clamped at 0.
    static juce::Rectangle<int> expanded (juce::Rectangle<int> r, int by);

    std::vector<Step> steps;
    VelaLookAndFeel* lookAndFeel = nullptr;
    std::function<void()> onFinished;

    int lastShownStep = -1;
    int currentStep = 0;
    juce::Rectangle<int> cardBounds;

    juce::TextButton backButton { "BACK" }, nextButton { "NEXT" }, skipButton { "SKIP" };

private:
    const Step* currentStepRecord() const;
    juce::Rectangle<int> currentTarget() const;
    juce::Rectangle<int> currentSecondTarget() const;
    void layoutCard();
    void goBack();
    void goForward();
    void finish();

    void paintSpotlight (juce::Graphics&) const;
    void paintCard (juce::Graphics&, const Step&) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TutorialOverlay)
};
