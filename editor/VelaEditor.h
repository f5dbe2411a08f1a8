#pragma once

#include "core/VelaProcessor.h"
#include "editor/EditLinks.h"
#include "editor/ScaleController.h"
#include "editor/TutorialController.h"
#include "style/VelaLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <memory>
#include <optional>
#include <tuple>

class PresetManager;
class PresetBar;
class AbSwitch;
class TutorialOverlay;
class BandListView;
class BandStripView;
class ViewStyleSwitch;
class VelaBandPanel;
class GraphView;
class ControlPanel;
class RadialFilterMenu;
class OverlayLayer;

// The plug-in window: it builds its components, lays them out, wires them to
// one another and to the processor, and draws the frame around them (rack
// ears, faceplate, header, the panel's section boxes). The graph is a
// GraphView, the knobs a ControlPanel, the cards and the save overlay an
// OverlayLayer; the tour and the interface scale have controllers of their
// own. The window keeps what belongs to all of them: the editor tick that
// mirrors the parameters into the display designer, the display frame and its
// repaint pacing, the window's keys and header menu, the A/B slots, undo and
// redo, and the band views' wiring.
class VelaEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 720;

    // Fallback frame pump for platforms that deliver no vertical-blank callbacks.
    class RepaintWatchdog : public juce::Timer
    {
    public:
        static constexpr int kPumpMs = 33, kCheckMs = 500;
        explicit RepaintWatchdog (VelaEditor& e) : editor (e) {}
        void timerCallback() override;

        VelaEditor& editor;
        int lastSeenVblankCount = 0;
    };

    explicit VelaEditor (VelaProcessor&);
    ~VelaEditor() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    // Button actions (EditorFrame.cpp).
    void resetAllBands();
    void setOverlayMode (bool on);
    void setBandListVisible (bool on);
    void setBandViewStyle (bool strip);
    void setHelpMode (bool on, bool persist);
    void updateStripVisibility();
    void markBackgroundsStale();
    void releaseCachedImages();
    // Where the graph lies: below the header, above the panel.
    juce::Rectangle<int> graphArea() const;

    //==============================================================================
    // Timers and display frame (EditorTimers.cpp).
    // The parameter values the display designer mirrors, as the processor keeps them.
    struct MirroredValues
    {
        std::atomic<float>* eqMode = nullptr, *vintageConsole = nullptr, *punchySustain = nullptr, *shelfDip = nullptr,
                          *selectedBand = nullptr;
    };
    const MirroredValues& mirroredValues();
    void mirrorParametersIntoDisplayDesigner();
    void driveDisplayFrame();
    void runTickWithDisplayFrame (double nowMs);
    bool pullAnalyser();
    void animateBandHighlight (double nowMs);
    void paceGraphRepaint (bool spectrumMoved, double nowMs);
    void schedulePostAttachRepaints (int generation);
    // Keys reach the editor whatever child was clicked, once its window is
    // active; a text field or a menu that takes keys keeps them.
    void keepKeyboardFocus();
    void configureVsyncOnce();
    bool isBandViewDragging() const;

    //==============================================================================
    // Filter-type menu (EditorMenus.cpp).
    void showFilterTypeMenu (int band);

    //==============================================================================
    // A/B slots and the band views' wiring (EditorSwitches.cpp).
    void switchAbSlot (int slot);
    void copyAbSlot();

    //==============================================================================
    // Undo and redo of the user's edits (EditorSwitches.cpp); the history
    // itself is the processor's.
    EditHistory& editHistory() { return eqProcessor.getEditHistory(); }
    bool undoEdit();
    bool redoEdit();
    // Shows the parameters and routing as they now are after a change of many
    // at once (A/B switch, undo, redo).
    void showChangedState();
    // Writes a parameter through the edit history: inside the open edit
    // (with its host gesture), or as a plain host-notified write.
    void setPlainNotifyingHost (const juce::String& id, float plain);
    void wireSwitchesAndBandViews();
    void refreshVisibleBandView();

    //==============================================================================
    VelaProcessor& eqProcessor; // named apart from AudioProcessorEditor::processor, which it would hide
    VelaLookAndFeel lookAndFeel;
    RepaintWatchdog watchdog { *this };
    ScaleController scaleControl { *this };
    TutorialController tutorialControl { *this };

    juce::ToggleButton activeSwitch;
    juce::TextButton isoButton { "ISO" }, resetButton { "RESET" }, helpButton { "?" },
                     scaleButton { juce::CharPointer_UTF8 ("\xe2\xa4\xa2") }, overlayButton,
                     listButton { juce::CharPointer_UTF8 ("\xe2\x89\xa1") };

    std::unique_ptr<VelaBandPanel> bandPanel;
    std::unique_ptr<ControlPanel> controls;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<PresetBar> presetBar;
    std::unique_ptr<AbSwitch> abSwitch;
    std::unique_ptr<TutorialOverlay> tutorial;
    std::unique_ptr<BandListView> bandList;
    std::unique_ptr<BandStripView> bandStrip;
    std::unique_ptr<ViewStyleSwitch> viewStyleSwitch;
    std::unique_ptr<GraphView> graphView;
    std::unique_ptr<RadialFilterMenu> filterMenu;

    std::unique_ptr<ButtonEditLink> activeLink;

    //==============================================================================
    bool overlayMode = false;
    bool bandListVisible = false;
    bool bandViewStyle = true;
    bool helpMode = false;
    bool isolateKeyLatch = false;
    bool repaintDeferred = false;
    double lastGraphRepaintTime = 0.0, lastHighlightTime = 0.0;
    std::tuple<int, int, int> highlightTargets { -2, -2, -2 }; // hovered, selected, dragged band the levels last moved toward
    int vblankCount = 0;
    int attachGeneration = 0;
    int timerTicks = 0;
    double lastTickTime = 0.0; // when a display frame last ran the editor's tick
    double displayDesignerRate = 0.0;
    std::optional<unsigned> mirroredBandGeneration; // the band parameters' count the display designer last followed whole
    bool backgroundsStale = true;
    int displayFrames = 0; // display frames run since construction
    MirroredValues mirrored;

    std::unique_ptr<juce::OpenGLContext> glContext;
    bool glAttached = false, vsyncConfigured = false;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    juce::Rectangle<int> spectrumRepaintArea; // where the drawn spectrum moved since the graph's last repaint

    //==============================================================================
    // The window's own painting (EditorPaint.cpp): rack ears, faceplate and
    // seams, the header, the panel's section boxes.
    void paintHardware (juce::Graphics&, juce::Rectangle<int> bounds, int earL, int earR);
    // Also drawn into the graph's opaque background, beneath the graph.
    void paintFaceAndSeams (juce::Graphics&);
    void paintHeader (juce::Graphics&, juce::Rectangle<int> header);
    void paintPanelSections (juce::Graphics&, juce::Rectangle<int> panel);
    // Program, band and master boxes of the panel area below the graph.
    static std::array<juce::Rectangle<int>, 3> panelSectionBoxes (juce::Rectangle<int> panel);
    juce::Image leftEarImage, rightEarImage, faceplateImage, titleImage;
    float hardwareScale = 0.0f, titleScale = 0.0f;
    juce::Rectangle<int> titleKey;
    bool titleValid = false;
    int hardwareRenders = 0, titleRenders = 0;

    //==============================================================================
    // The window's mouse (off the graph) and keys (EditorInput.cpp).
    // A card, the save overlay or the tour is in front of the controls; the
    // window's own keys then do nothing.
    bool isCoveredByOverlay() const;
    bool isInHeaderZone (juce::Point<float>, bool titleOnly) const;
    juce::PopupMenu createHeaderMenu();
    void showHeaderMenu (juce::Point<int> screenPos);
    void handleHeaderMenuResult (int id);
    bool handleIsolateKeyState (bool sKeyDown, juce::ModifierKeys);

    //==============================================================================
    // Preset bar actions and hover help (EditorPresetsAndHelp.cpp).
    void showPresetMenu();
    void setUpPresetControls();
    void applyHelpTooltips();

    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<OverlayLayer> overlays;

private:
    void styleButtons();
    void wireButtons();
    void wireGraph();
    juce::RangedAudioParameter* param (const juce::String& id) const;
    juce::ValueTree stateRoot() const { return eqProcessor.parameters.state; }

    JUCE_DECLARE_WEAK_REFERENCEABLE (VelaEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelaEditor)
};
