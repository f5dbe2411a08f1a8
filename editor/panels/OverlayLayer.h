#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class PresetManager;
class VelaLookAndFeel;

// What is drawn over the whole window: the about card, the quick-start card
// and the save-preset overlay with its name field and buttons. The layer is a
// transparent, window-sized child kept in front of every other child while
// anything shows, and hidden otherwise. Presses on it land here instead of on
// the controls underneath and only close what shows (so a click on RESET under
// the about card resets nothing); the save overlay's own controls are its
// children, in front of its veil.
class OverlayLayer : public juce::Component
{
public:
    OverlayLayer (PresetManager&, VelaLookAndFeel&, juce::String productName);

    void showAboutCard();
    void showQuickStartCard();
    void showSavePresetDialog();
    // Closes the save overlay; with save, only once the preset is saved (a
    // blank name or a refused save keeps it open).
    void dismissSavePresetOverlay (bool save = false);
    // A press at a point of the window: while the save overlay shows, outside
    // its card it cancels it; otherwise it closes the front card. True when
    // anything showed, so the press was the layer's.
    bool handleOverlayPress (juce::Point<float> windowPos);
    bool isShowingAnything() const noexcept { return saveOverlayVisible || aboutVisible || quickStartVisible; }

    std::function<void()> onPresetSaved;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void parentSizeChanged() override;

    bool saveOverlayVisible = false;
    juce::Rectangle<float> saveOverlayBounds;
    juce::String saveError; // why the last save from the open card failed, shown on it
    bool aboutVisible = false, quickStartVisible = false;
    // The name field exists only while the save overlay is open (and until
    // the message loop comes round after it closed): a text editor keeps the
    // desktop polling the pointer ten times a second for as long as it lives.
    juce::TextEditor* nameField() const noexcept { return presetNameEditor.get(); }
    juce::TextButton saveButton { "SAVE" }, cancelButton { "CANCEL" };

private:
    void styleSaveButtons();
    juce::TextEditor& openNameField();
    void releaseClosedNameField();
    void update();
    void paintAboutCard (juce::Graphics&);
    void paintHelpOverlay (juce::Graphics&);
    void paintSaveOverlay (juce::Graphics&);
    void paintOverlayCard (juce::Graphics&, juce::Rectangle<float> card);
    void paintOverlayTitle (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, float height);
    void paintOverlaySeparator (juce::Graphics&, float centreX, float y, float halfWidth);

    PresetManager& presets;
    VelaLookAndFeel& lookAndFeel;
    const juce::String productName;
    std::unique_ptr<juce::TextEditor> presetNameEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OverlayLayer)
};
