#pragma once

#include <juce_core/juce_core.h>

class VelaEditor;

// The guided tour of the plug-in window, shown in its TutorialOverlay: the
// nine steps with their spotlight targets and actions, the demonstration
// bands the tour shows in the display designer only (the parameters, the host
// and the audio never see them), what the end of the tour restores, and the
// first-run marker.
class TutorialController
{
public:
    explicit TutorialController (VelaEditor&);

    // Gives the overlay its steps; their targets are read when shown.
    void setUp();
    // Every start of the tour comes through here: the first-run start and the
    // header menu's "Tutorial" item.
    void start();
    void finish();

    static juce::File markerFile();
    static bool writeMarker();

    void demoBell();
    void demoCuts();
    void demoReset();

    bool demoActive = false; // the display designer shows the tour's demonstration bands

private:
    void showDemoChange();

    VelaEditor& editor;
    bool listVisibleBeforeTutorial = false;

    JUCE_DECLARE_NON_COPYABLE (TutorialController)
};
