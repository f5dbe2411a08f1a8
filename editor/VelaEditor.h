#pragma once

#include "core/VelaProcessor.h"
#include "editor/EditLinks.h"
#include "editor/OperatedSlider.h"
#include "style/VelaLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PresetManager;
class PresetBar;
class AbSwitch;
class TutorialOverlay;
class BandListView;
class BandStripView;
class ViewStyleSwitch;
class VelaBandPanel;
class GraphPainter;
class RadialFilterMenu;
class OverlayShield;

// The plug-in window. The class is declared here in one piece; its member
// functions live in several files of editor/ by concern: EditorFrame.cpp
// (construction, destruction, layout, button wiring), EditorGeometry.cpp
// (graph mapping, picking, band rules, frequency text), EditorScale.cpp
// (interface scale and its menu), EditorTimers.cpp (editor tick, display
// frame, watchdog, OpenGL), EditorPaint.cpp (paint hooks) and
// EditorMenus.cpp (filter-type menu). The children
// whose behaviour is specified elsewhere live in editor/panels/ and
// editor/graph/.
class VelaEditor : public juce::AudioProcessorEditor,
                      public juce::Timer
{
public:
    static constexpr int kDesignWidth = 1280;
    static constexpr int kDesignHeight = 720;
    static constexpr float kPickRadius = 14.0f;
    static constexpr double kDefaultQ = BandSettings::kDefaultQ;

    // Fallback frame pump for platforms that deliver no vertical-blank callbacks.
    class RepaintWatchdog : public juce::Timer
    {
    public:
        static constexpr int kPumpMs = 33, kCheckMs = 250;
        explicit RepaintWatchdog (VelaEditor& e) : editor (e) {}
        void timerCallback() override;

        VelaEditor& editor;
        int lastSeenVblankCount = 0;
    };

    // The graph's response curves on a fixed logarithmic grid of about two
    // points per pixel: one curve per band plus their sum. Filled by
    // refreshResponseCache, invalidated whenever the display engine is
    // re-prepared; drags read it to follow the drawn curve.
    struct BandResponseCache
    {
        int numPoints = 0;
        float cacheWidth = 0.0f;       // graph width the points were made for
        int cacheGeneration = 0;       // display engine prepareGeneration they were made for
        float pointStep = 0.5f;        // pixels per point
        // While any band is routed to mid or side only, one sum cannot show
        // both channels: totalDb then holds the mid channel's sum and sideDb
        // the side channel's; otherwise sideDb is empty.
        std::vector<double> frequencies, totalDb, sideDb;
        std::array<int, kNumBands> bandChannel {};
        bool routed = false;
        std::array<std::vector<float>, kNumBands> bandDb;
        std::array<int, kNumBands> bandSeq {};
        std::bitset<kNumBands> hasCurve, suppressed;
        bool valid = false;
        int version = 0;               // bumped whenever totalDb or sideDb changes

        void invalidate() noexcept { valid = false; ++version; }
    };

    using OperatedSlider = ::OperatedSlider;

    explicit VelaEditor (VelaProcessor&);
    ~VelaEditor() override;

    //==============================================================================
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void resized() override;
    void timerCallback() override;

    //==============================================================================
    // Graph geometry (EditorGeometry.cpp). Everything maps through graphBounds.
    float freqToX (double hz) const;
    float gainToY (float gainDb) const;
    float yToGain (float y) const;
    int bandAtPoint (juce::Point<float> p) const;  // -1 when nothing within 14 px
    int nearestBandByX (float x) const;            // horizontal distance only
    static int nearestBandToFreq (double hz);
    bool isBandShaped (int band) const;
    bool isBandFree (int band) const;
    bool isStripSlotBand (int band) const;
    static const std::array<int, 6>& stripDefaultBands();
    static juce::String roundedFreqString (double hz);

    //==============================================================================
    // Interface scale (EditorScale.cpp).
    float maxScaleForCurrentDisplay() const;
    static float maxScaleForUserArea (juce::Rectangle<int> userArea);
    void applyGuiScale (float scale, bool persist);
    void showScaleMenu();
    // Items of the scale menu as percentages, for the current display limit.
    std::vector<int> scaleMenuPercents() const;
    bool runsStandalone() const;

    // Test seams: supply the display user area (nullopt = no display at all)
    // and pretend to run inside the standalone host.
    std::function<std::optional<juce::Rectangle<int>>()> displayUserAreaOverride;
    std::optional<bool> standaloneOverride;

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
    void syncKnobsToSelectedBand();

    // Tutorial first-run marker.
    static juce::File tutorialMarkerFile();
    static bool writeTutorialMarker();
    void startTutorial();
    void tutorialFinished();

    // Guided tour: steps, demonstration bands (EditorTutorial.cpp).
    void setUpTutorial();
    void tutorialDemoBell();
    void tutorialDemoCuts();
    void tutorialDemoReset();
    void showTutorialDemoChange();

    //==============================================================================
    // Timers and display frame (EditorTimers.cpp).
    // The parameter values the display engine mirrors, as the processor keeps them.
    struct MirroredValues
    {
        std::atomic<float>* eqMode = nullptr, *vintageConsole = nullptr, *punchySustain = nullptr, *shelfDip = nullptr,
                          *selectedBand = nullptr;
    };
    const MirroredValues& mirroredValues();
    void mirrorParametersIntoDisplayEngine();
    void driveDisplayFrame();
    void runTickWithDisplayFrame (double nowMs);
    bool pullAnalyser();
    void animateBandHighlight (double nowMs);
    void paceGraphRepaint (bool spectrumMoved, double nowMs);
    void schedulePostAttachRepaints (int generation);
    void endOpenGestures();
    // Keys reach the editor whatever child was clicked, once its window is
    // active; a text field or a menu that takes keys keeps them.
    void keepKeyboardFocus();
    void configureVsyncOnce();
    bool isBandViewDragging() const;

    //==============================================================================
    // Filter-type menu (EditorMenus.cpp).
    void showFilterTypeMenu (int band);
    static void paintFilterIcon (juce::Graphics&, float cx, float cy, int type, float size,
                                 juce::Colour colour, float thickness);

    //==============================================================================
    // Band moves, A/B slots and the band views' wiring (EditorBandMoves.cpp,
    // EditorSwitches.cpp).
    // Carries a band's settings, routing and bypass to the first free band from
    // `to` on in the direction of travel; returns that band, or `from` when
    // nothing moved.
    int moveBandSettings (int from, int to);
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
    void wireSwitchesAndBandViews();
    void refreshVisibleBandView();

    //==============================================================================
    VelaProcessor& eqProcessor; // named apart from AudioProcessorEditor::processor, which it would hide
    VelaLookAndFeel lookAndFeel;
    RepaintWatchdog watchdog { *this };

    struct Knob
    {
        OperatedSlider slider;
        juce::Label title, value;
    };
    std::array<Knob, 4> bandKnobs; // SELECT, GAIN, SLOPE, Q
    Knob mixKnob;
    Knob& selectKnob() { return bandKnobs[0]; }
    Knob& gainKnob() { return bandKnobs[1]; }
    Knob& slopeKnob() { return bandKnobs[2]; }
    Knob& qKnob() { return bandKnobs[3]; }

    juce::ToggleButton activeSwitch;
    juce::TextButton isoButton { "ISO" }, resetButton { "RESET" }, helpButton { "?" },
                     scaleButton { juce::CharPointer_UTF8 ("\xe2\xa4\xa2") }, overlayButton,
                     listButton { juce::CharPointer_UTF8 ("\xe2\x89\xa1") };

    std::unique_ptr<VelaBandPanel> bandPanel;
    std::unique_ptr<PresetManager> presetManager;
    std::unique_ptr<PresetBar> presetBar;
    std::unique_ptr<AbSwitch> abSwitch;
    std::unique_ptr<TutorialOverlay> tutorial;
    std::unique_ptr<BandListView> bandList;
    std::unique_ptr<BandStripView> bandStrip;
    std::unique_ptr<ViewStyleSwitch> viewStyleSwitch;
    std::unique_ptr<GraphPainter> graphPainter;
    std::unique_ptr<RadialFilterMenu> filterMenu;

    std::unique_ptr<SliderEditLink> selectLink, mixLink;
    std::unique_ptr<ButtonEditLink> activeLink;

    //==============================================================================
    juce::Rectangle<float> graphBounds;
    float currentGuiScale = 1.0f;
    bool overlayMode = false;
    bool bandListVisible = false;
    bool bandViewStyle = true;
    bool helpMode = false;
    bool isolateActive = false, isolateKeyLatch = false;
    int hoveredBand = -1, dragBand = -1, pressedBand = -1;
    int currentBand = 0;
    bool qDragMode = false;
    std::array<bool, kNumBands> vacated {};
    float moveFlash = 0.0f;
    double moveFlashTime = 0.0;
    int moveFlashFrom = -1, moveFlashTo = -1;
    std::vector<float> bandHighlight = std::vector<float> (kNumBands, 0.0f);
    bool highlightAnimating = false;
    bool graphRepaintRequested = false;
    bool repaintDeferred = false;
    double lastGraphRepaintTime = 0.0, lastHighlightTime = 0.0;
    int vblankCount = 0;
    int attachGeneration = 0;
    int timerTicks = 0;
    double lastTickTime = 0.0; // when a display frame last ran the editor's tick
    double displayEngineRate = 0.0;
    bool tutorialDemoActive = false; // the display engine shows the tour's demonstration bands
    bool listVisibleBeforeTutorial = false;
    bool backgroundsStale = true;
    int displayFrames = 0; // display frames run since construction
    MirroredValues mirrored;

    std::unique_ptr<juce::OpenGLContext> glContext;
    bool glAttached = false, vsyncConfigured = false;
    std::unique_ptr<juce::VBlankAttachment> vblank;

    bool dragEditOpen = false; // a graph drag's edit, open from press to release
    std::array<int, 6> stripSlotBands {};
    BandResponseCache responseCache;

    //==============================================================================
    // Graph drawing and its response cache (editor/graph/).
    void paintEQGraph (juce::Graphics&, juce::Rectangle<int> area);
    int refreshResponseCache (float width);
    static void sumChannels (BandResponseCache&);
    juce::Rectangle<int> spectrumRepaintArea; // where the drawn spectrum moved since the graph's last repaint
    bool auditionPreview = false;   // the pointer is over ISO: the audition region is previewed (not lit)
    std::vector<float> curveY, curveTargetY, easedY; // drawn sum curve, one value per 2-px column
    float curveFirstX = 0.0f, curveStep = 2.0f;
    bool curveEasing = false;
    double lastCurveTime = 0.0;

    //==============================================================================
    // Control panel: knobs, value labels, band readout and the main paint (EditorControlPanel.cpp, EditorPaint.cpp).
    void updateVisualBandReadout();
    void updateKnobValueLabels();
    void bandKnobValueChanged (int knobIndex);
    void selectKnobValueChanged();
    int knobBand() const; // the band the knobs show: the dragged one, else the selected one
    int selectedBandValue() const;
    static juce::String gainValueText (double gainDb);
    static juce::String slopeValueText (std::optional<double> slope);
    static juce::String qValueText (std::optional<double> q);
    static juce::String mixValueText (double mix);
    void paintHardware (juce::Graphics&, juce::Rectangle<int> bounds, int earL, int earR);

    // Graph painting: the faceplate and seams, drawn also under the graph's opaque background.
    void paintFaceAndSeams (juce::Graphics&);
    void paintHeader (juce::Graphics&, juce::Rectangle<int> header);
    void paintPanelSections (juce::Graphics&, juce::Rectangle<int> panel);
    // Program, band and master boxes of the panel area below the graph.
    static std::array<juce::Rectangle<int>, 3> panelSectionBoxes (juce::Rectangle<int> panel);
    void styleControls();
    bool qKnobDragging = false;
    struct LabelCache { int band = -1; double gain = 0.0, mix = 0.0; float slope = 0.0f, q = 0.0f; bool valid = false; } labelCache;
    juce::Image leftEarImage, rightEarImage, faceplateImage, titleImage;
    float hardwareScale = 0.0f, titleScale = 0.0f;
    juce::Rectangle<int> titleKey;
    bool titleValid = false;
    int hardwareRenders = 0, titleRenders = 0;

    //==============================================================================
    // Graph gestures and keys (EditorGestures.cpp).
    int findDragDestinationBand (float x) const;
    // Writes a parameter through the edit history: inside the open edit
    // (with its host gesture), or as a plain host-notified write.
    void setPlainNotifyingHost (const juce::String& id, float plain);
    float plainParameter (const juce::String& id, float fallback) const;
    void carryDragVisuals (int from, int to);
    bool isInHeaderZone (juce::Point<float>, bool titleOnly) const;
    juce::PopupMenu createHeaderMenu();
    void showHeaderMenu (juce::Point<int> screenPos);
    void handleHeaderMenuResult (int id);
    void toggleIsolate();
    void previewAudition (bool on);
    bool handleIsolateKeyState (bool sKeyDown, juce::ModifierKeys);
    void startGraphDrag (int band, float py);
    void convertDroppedInBand (float y);
    void dragQ (juce::Point<float>);
    void dragGainAt (juce::Point<float>);
    float gainAtPointer (float y);
    void moveDraggedBand (int to);
    void snapResidualGains();
    void clearHover();
    float dragStartY = 0.0f, dragAnchorY = 0.0f, dragStartGain = 0.0f, dragGain = 0.0f, dragStartQ = 0.0f, gainRatio = 1.0f;
    int generationAtMove = 0, generationAtStep = 0;
    juce::Point<float> lastMousePosition;

    //==============================================================================
    // Preset bar actions, save-preset overlay, hover help and the about and
    // quick-start cards (EditorOverlays.cpp).
    void showPresetMenu();
    void showSavePresetDialog();
    void dismissSavePresetOverlay (bool save = false);
    // The overlays' share of a mouse press (editor coordinates): a press while
    // the save overlay or a card shows only closes it. True when consumed.
    bool handleOverlayPress (juce::Point<float> editorPos);
    // A card, the save overlay or the tour is in front of the controls; the
    // window's own keys then do nothing.
    bool isCoveredByOverlay() const;
    void showAboutCard();
    void showQuickStartCard();
    void setUpPresetControls();
    void applyHelpTooltips();
    void updateOverlayShield();
    void paintAboutCard (juce::Graphics&);
    void paintHelpOverlay (juce::Graphics&);
    void paintSaveOverlay (juce::Graphics&);
    void paintOverlayCard (juce::Graphics&, juce::Rectangle<float> card);
    void paintOverlayTitle (juce::Graphics&, juce::Rectangle<float> area, const juce::String& text, float height);
    void paintOverlaySeparator (juce::Graphics&, float centreX, float y, float halfWidth);

    bool saveOverlayVisible = false;
    juce::Rectangle<float> saveOverlayBounds;
    juce::String saveError; // why the last save from the open card failed, shown on it
    bool aboutVisible = false, quickStartVisible = false;
    juce::TextEditor presetNameEditor;
    juce::TextButton saveButton { "SAVE" }, cancelButton { "CANCEL" };
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<OverlayShield> overlayShield;

private:
    void setUpKnob (Knob&, const juce::String& name);
    void wireButtons();
    juce::RangedAudioParameter* param (const juce::String& id) const;
    juce::ValueTree stateRoot() const { return eqProcessor.parameters.state; }

    JUCE_DECLARE_WEAK_REFERENCEABLE (VelaEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelaEditor)
};
