/*
 * Builds, wires and lays out the editor window. The constructor creates the graph, control panel,
 * band views, preset and tutorial pieces, restores UI flags from the state tree, then starts the
 * timer, vblank callback and repaint watchdog. resized computes every bound from the window size
 * in one pass and picks one of three arrangements: band knobs in the lower panel, the band list or
 * strip in their place, or overlay mode with the knobs on a floating plate over the graph and a
 * slim bottom bar. setOverlayMode and setBandListVisible switch each other off, store their flags
 * and lay out again. parentHierarchyChanged counts attachments so delayed repaints left over from
 * an earlier attachment do nothing.
 */
#include "editor/VelaEditor.h"
#include "core/StoredNames.h"

#include "editor/graph/GraphPainter.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/ControlPanel.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"
#include "editor/panels/OverlayLayer.h"
#include "editor/RadialFilterMenu.h"
#include "editor/panels/PresetBar.h"
#include "editor/panels/TutorialOverlay.h"
#include "editor/panels/VelaBandPanel.h"
#include "editor/panels/ViewStyleSwitch.h"
#include "presets/PresetManager.h"

namespace
{
// Reads a stored boolean, returning the fallback when the key is absent, so a fresh state tree
// gets the given default.
bool readBool (const juce::ValueTree& root, const juce::Identifier& key, bool fallback)
{
    return root.hasProperty (key) ? (bool) root.getProperty (key) : fallback;
}
}

// Returns null for an unknown id. Every caller in these files checks for null before use.
juce::RangedAudioParameter* VelaEditor::param (const juce::String& id) const
{
    return eqProcessor.parameters.getParameter (id);
}

//==============================================================================
VelaEditor::VelaEditor (VelaProcessor& p)
    : juce::AudioProcessorEditor (p), eqProcessor (p)
{
    // Set before any child is added; the destructor clears it again at the end.
    setLookAndFeel (&lookAndFeel);

    addAndMakeVisible (activeSwitch);
    addAndMakeVisible (isoButton);
    addAndMakeVisible (resetButton);
    addAndMakeVisible (helpButton);
    addAndMakeVisible (scaleButton);
    addAndMakeVisible (overlayButton);

    bandPanel = std::make_unique<VelaBandPanel>();
    addChildComponent (*bandPanel);
    // The graph view is created before the control panel because the panel's constructor takes it.
    graphView = std::make_unique<GraphView> (eqProcessor, lookAndFeel);
    addAndMakeVisible (*graphView);
    controls = std::make_unique<ControlPanel> (eqProcessor, lookAndFeel, *graphView);
    addAndMakeVisible (*controls);

    // Read before setSize, but resized returns early at that point because viewStyleSwitch does
    // not exist yet. The final resized call at the end of the constructor does the real layout
    // with this flag.
    overlayMode = readBool (stateRoot(), "velaOverlay", false);

    setOpaque (true);
    setSize (kDesignWidth, kDesignHeight);

    // The editor receives ISO's mouse events itself: mouseDown toggles isolate there, and
    // mouseMove and mouseExit drive the audition preview.
    isoButton.addMouseListener (this, false);
    helpButton.setClickingTogglesState (true);
    overlayButton.setClickingTogglesState (true);
    overlayButton.getProperties().set ("velaGlyph", "overlay");
    overlayButton.setToggleState (overlayMode, juce::dontSendNotification);
    // From the back: the graph, the plate of overlay mode, the knobs on it.
    controls->toBack();
    bandPanel->toBack();
    graphView->toBack();
    styleButtons();

    // Keys belong to the editor: clicking a button must not take the focus
    // away from Tab and S, nor leave a switch that Return would toggle.
    setWantsKeyboardFocus (true);
    for (juce::Button* b : std::initializer_list<juce::Button*> { &activeSwitch, &isoButton, &resetButton, &helpButton,
                                                                  &scaleButton, &overlayButton, &listButton })
        b->setMouseClickGrabsKeyboardFocus (false);

    abSwitch = std::make_unique<AbSwitch>();

    helpMode = readBool (stateRoot(), "helpMode", false);
    helpButton.setToggleState (helpMode, juce::dontSendNotification);
    // Applies the stored help state with false as the second argument; the button's click handler
    // passes true instead.
    setHelpMode (helpMode, false);

    // guiScale defaults to 1.0, and only a stored scale more than 1% away from it is applied. For
    // example, 1.25 is applied and 1.005 is not.
    const auto storedScale = (float) (double) stateRoot().getProperty ("guiScale", 1.0);
    if (std::abs (storedScale - 1.0f) > 0.01f)
        scaleControl.applyGuiScale (storedScale, false);

    // The editor has no EQ-mode control: opening it always selects Master Tube.
    if (auto* mode = param ("eqMode"))
        mode->setValueNotifyingHost (1.0f);

    presetManager = std::make_unique<PresetManager> (eqProcessor);
    // The preset list is scanned first so the stored name can be looked up in it. The snapshot is
    // restored only when that name is found.
    presetManager->rescan();
    const auto presetName = stateRoot().getProperty (StoredNames::presetNameProperty).toString();
    if (presetName.isNotEmpty() && presetManager->indexOfName (presetName) >= 0)
        presetManager->restoreSnapshotFromState();
    setUpPresetControls();

    // The active switch is linked to its parameter and the edit history only when the parameter
    // exists.
    if (auto* active = param ("active"))
        activeLink = std::make_unique<ButtonEditLink> (*active, activeSwitch, editHistory(), "active switch");
    addAndMakeVisible (*abSwitch);
    tutorial = std::make_unique<TutorialOverlay>();
    addChildComponent (*tutorial);
    tutorialControl.setUp();
    bandList = std::make_unique<BandListView> (&eqProcessor, &lookAndFeel);
    addChildComponent (*bandList);
    bandStrip = std::make_unique<BandStripView> (&eqProcessor, &lookAndFeel);
    addChildComponent (*bandStrip);
    viewStyleSwitch = std::make_unique<ViewStyleSwitch>();
    addChildComponent (*viewStyleSwitch);
    listButton.setClickingTogglesState (true);
    addAndMakeVisible (listButton);

    // With no stored value, the strip style is used.
    bandViewStyle = readBool (stateRoot(), "bandViewStyle", true);

    // Must come after the tutorial overlay is created, because wireButtons sets
    // tutorial->onFinished.
    wireButtons();
    applyHelpTooltips();

    // KITEEQ_NO_GL (any value) keeps the software renderer, for machines
    // whose GL drivers misbehave.
    if (std::getenv (StoredNames::noOpenGlVariable) == nullptr)
    {
        // Continuous repainting is off, so GL frames are drawn only when a repaint is requested.
        // glAttached records whether a context was attached.
        glContext = std::make_unique<juce::OpenGLContext>();
        glContext->setContinuousRepainting (false);
        glContext->attachTo (*this);
        glAttached = true;
    }

    // The 33 ms timer runs at roughly 30 Hz, alongside the per-frame vblank callback below.
    startTimer (33);
    vblank = std::make_unique<juce::VBlankAttachment> (this, [this]
    {
        ++vblankCount;
        driveDisplayFrame();
    });

    watchdog.startTimer (RepaintWatchdog::kPumpMs);
    repaint();

    // On a first run (no marker file) the tutorial starts after 450 ms. The SafePointer makes the
    // callback do nothing if the editor has been deleted by then.
    if (! TutorialController::markerFile().existsAsFile())
    {
        juce::Component::SafePointer<VelaEditor> safe (this);
        juce::Timer::callAfterDelay (450, [safe]
        {
            if (safe != nullptr)
                safe->tutorialControl.start();
        });
    }

    // This is the layout pass that counts; earlier resized calls returned before the panels
    // existed.
    resized();
}

VelaEditor::~VelaEditor()
{
    // Closes any open popup menu while the editor and its look and feel still exist.
    juce::PopupMenu::dismissAllActiveMenus();

    // The GL context is detached before the child components are destroyed.
    if (glContext != nullptr)
        glContext->detach();
    glAttached = false;

    // Any open graph edit is ended before the vblank, watchdog and timer stop, and the look and
    // feel is cleared last.
    graphView->endOpenEdit();
    vblank.reset();
    watchdog.stopTimer();
    stopTimer();
    filterMenu.reset();
    setLookAndFeel (nullptr);
}

//==============================================================================
void VelaEditor::styleButtons()
{
    const auto accent = lookAndFeel.accentColour;
    const auto clear = juce::Colours::transparentBlack;
    for (auto* button : { &isoButton, &resetButton, &helpButton, &scaleButton, &listButton })
    {
        const bool dim = button == &helpButton || button == &scaleButton;
        // Fills stay transparent, so only the text colour shows state: 0.55 or 0.6 alpha when off,
        // full accent when on.
        button->setColour (juce::TextButton::buttonColourId, clear);
        button->setColour (juce::TextButton::buttonOnColourId, button == &resetButton ? accent.withAlpha (0.3f) : clear);
        button->setColour (juce::TextButton::textColourOffId, accent.withAlpha (dim ? 0.55f : 0.6f));
        button->setColour (juce::TextButton::textColourOnId, accent);
    }
    overlayButton.setColour (juce::TextButton::buttonColourId, clear);
    overlayButton.setColour (juce::TextButton::buttonOnColourId, clear);
}

//==============================================================================
void VelaEditor::wireButtons()
{
    // Help, overlay and list toggle on click, so each handler reads the new toggle state.
    resetButton.onClick = [this] { resetAllBands(); };
    helpButton.onClick = [this] { setHelpMode (helpButton.getToggleState(), true); };
    scaleButton.onClick = [this] { scaleControl.showScaleMenu(); };
    overlayButton.onClick = [this] { setOverlayMode (overlayButton.getToggleState()); };
    listButton.onClick = [this] { setBandListVisible (listButton.getToggleState()); };
    wireSwitchesAndBandViews();
    wireGraph();
    tutorial->onFinished = [this] { tutorialControl.finish(); };
}

void VelaEditor::wireGraph()
{
    // The graph reaches the editor only through these host callbacks: backdrop painting, drag
    // state, readout and knob sync, the band menu, focus and isolate.
    auto& host = graphView->host;
    host.paintBackdrop = [this] (juce::Graphics& g) { paintFaceAndSeams (g); };
    host.isBandViewDragging = [this] { return isBandViewDragging(); };
    host.shownBandChanged = [this] { controls->updateVisualBandReadout(); };
    host.dragEnded = [this] { controls->syncKnobsToSelectedBand(); };
    host.showBandMenu = [this] (int band) { showFilterTypeMenu (band); };
    host.pressed = [this] { grabKeyboardFocus(); };
    host.isolateChanged = [this] (bool on)
    {
        isoButton.setToggleState (on, juce::dontSendNotification);
        repaint();
    };
}

// 48 px margins on each side and a 53 px header. For example, at 1000x600 this gives (48, 53, 904,
// 445). In overlay mode the height becomes H - 97 = 503, so the graph runs down to the bottom bar.
juce::Rectangle<int> VelaEditor::graphArea() const
{
    const auto b = getLocalBounds();
    const int W = b.getWidth(), H = b.getHeight();
    const int L = juce::jmin (W, 48);
    const int R = juce::jmin (W - L, 48);
    const int hh = juce::jmin (H, 53);
    const int gh = juce::jmin (overlayMode ? H - 97 : 445, H - hh);
    return { b.getX() + L, b.getY() + hh, W - L - R, gh };
}

void VelaEditor::resetAllBands()
{
    // Routing and bypass too: after RESET every band is heard, on both channels.
    const ScopedEdit edit (editHistory(), "reset of all bands");
    // The ScopedEdit makes the reset and everything it changes a single undo step named after the
    // reset.
    eqProcessor.getBandModel().resetAll();

    // Strip slots return to their default bands so the strip matches the reset model.
    graphView->stripSlotBands = GraphView::stripDefaultBands();
    graphView->graphRepaintRequested = true;
    repaint();
}

void VelaEditor::setOverlayMode (bool on)
{
    // Turning overlay on closes the band list first; the two never show together.
    if (on && bandListVisible)
    {
        bandListVisible = false;
        listButton.setToggleState (false, juce::dontSendNotification);
        updateStripVisibility();
        resized();
        // overlayMode still holds its old value here, so the strip region below the panel is
        // repainted. Outside overlay mode that region starts at 503, which is header 53 + graph
        // 445 + gap 5 from resized.
        const int stripTop = overlayMode ? getHeight() - 39 : 503;
        repaint (0, stripTop, getWidth(), juce::jmax (0, getHeight() - stripTop));
    }

    overlayMode = on;
    overlayButton.setToggleState (on, juce::dontSendNotification);
    // Stored under velaOverlay so the constructor restores it next time.
    stateRoot().setProperty ("velaOverlay", on, nullptr);
    markBackgroundsStale();
    resized();
    repaint();
}

void VelaEditor::setBandListVisible (bool on)
{
    // Opening the list leaves overlay mode, mirroring setOverlayMode.
    if (overlayMode && on)
    {
        overlayMode = false;
        overlayButton.setToggleState (false, juce::dontSendNotification);
        stateRoot().setProperty ("velaOverlay", false, nullptr);
        markBackgroundsStale();
        repaint();
    }

    bandListVisible = on;
    listButton.setToggleState (on, juce::dontSendNotification);
    updateStripVisibility();
    resized();

    // Repaints the union of the knob, list and switch bounds, padded by 30 px horizontally and 40
    // px vertically, so both the old and the new content are redrawn.
    auto area = controls->bandKnobs[0].title.getBounds();
    for (auto& k : controls->bandKnobs)
        area = area.getUnion (k.title.getBounds()).getUnion (k.slider.getBounds()).getUnion (k.value.getBounds());
    area = area.getUnion (bandList->getBounds()).getUnion (viewStyleSwitch->getBounds());
    repaint (area.getX() - 30, area.getY() - 40, area.getWidth() + 60, area.getHeight() + 80);
}

void VelaEditor::setBandViewStyle (bool strip)
{
    bandViewStyle = strip;
    stateRoot().setProperty ("bandViewStyle", strip, nullptr);
    viewStyleSwitch->setShowsStrip (strip);
    // Choosing a style also opens the list if it was closed.
    if (! bandListVisible)
    {
        bandListVisible = true;
        listButton.setToggleState (true, juce::dontSendNotification);
    }
    updateStripVisibility();
    resized();
    repaint (bandList->getBounds().expanded (30, 40));
}

void VelaEditor::markBackgroundsStale()
{
    backgroundsStale = true;
    // Checked for null so it can run before the graph view exists.
    if (graphView != nullptr)
        graphView->painter->markStale();
}

void VelaEditor::releaseCachedImages()
{
    if (graphView != nullptr)
        graphView->painter->release();
    markBackgroundsStale();
}

//==============================================================================
void VelaEditor::resized()
{
    // setSize runs early in construction, before the panels exist; the
    // constructor lays out again once they do.
    if (viewStyleSwitch == nullptr)
        return;

    const auto b = getLocalBounds();
    const int x = b.getX(), y = b.getY(), W = b.getWidth(), H = b.getHeight();
    auto max0 = [] (int v) { return juce::jmax (0, v); };

    // The header is 53 px high, and the content width leaves 48 px on each side.
    const int headerH = juce::jmin (H, 53);
    const int top = y + headerH;
    const int rest = H - headerH;
    const int contentW = max0 (W - 96);

    // Same graph height rule as graphArea; the panel starts below the graph after a gap of at most
    // 5 px.
    const int graphH = juce::jmin (overlayMode ? H - 97 : 445, rest);
    const int panelTop = top + graphH;
    const int rest2 = rest - graphH;
    const int gap = juce::jmin (rest2, 5);
    const int cp = panelTop + gap;

    presetBar->setBounds (x + contentW - 208, y + headerH / 2 - 10, 244, 20);
    graphView->setBounds (graphArea());

    const int panelW = max0 (contentW - 28);
    const int panelRight = x + 62 + panelW;
    const int panelH = max0 (rest2 - gap - 12);
    const int cx = x + 62 + panelW / 2;
    const int innerH = max0 (max0 (panelH - 16) - 4);

    // The buttons are centred in the space between the knob block's right edge (cx + 280) and the
    // panel's right edge. Button width is 40% of that space, clamped to 96..120: for example, a
    // 200 px space gives 80, which becomes 96.
    const int rightW = panelRight - (cx + 280);
    const int rx = cx + 280 + rightW / 2;
    const int btnW = juce::jlimit (96, 120, juce::roundToInt ((double) rightW * 0.4));
    // Centres a 155 px column made of the active switch and three 30 px buttons.
    const int ty = cp + 30 + (max0 (max0 (innerH - 8) - 8) - 155) / 2;
    activeSwitch.setBounds (rx - 8, ty, 16, 16);
    isoButton.setBounds (rx - btnW / 2, ty + 49, btnW, 30);
    resetButton.setBounds (rx - btnW / 2, ty + 87, btnW, 30);
    listButton.setBounds (rx - btnW / 2, ty + 125, btnW, 30);

    tutorial->setBounds (b);
    controls->setBounds (b);

    const int bottom = cp + 6 + panelH;
    helpButton.setBounds (panelRight - 25, bottom - 25, 18, 18);
    scaleButton.setBounds (panelRight - 46, bottom - 25, 18, 18);

    // Centres the mix knob and A/B switch in the space left of the knob block (cx - 280).
    const int lx = x + 62 + (panelW / 2 - 280) / 2;
    const int my = cp + 22 + (innerH - 124) / 2;
    controls->mixKnob.title.setBounds (lx - 34, my, 68, 12);
    controls->mixKnob.slider.setBounds (lx - 32, my + 12, 64, 64);
    controls->mixKnob.value.setBounds (lx - 34, my + 76, 68, 12);
    abSwitch->setBounds (lx - 27, my + 104, 54, 18);

    viewStyleSwitch->setBounds (cx + 246, bottom - 24, 18, 18);

    // In list mode the band knobs are hidden, and the list and strip share one 504 px area; only
    // the style chosen by bandViewStyle is shown and refreshed.
    if (bandListVisible)
    {
        for (auto& k : controls->bandKnobs)
            for (auto* c : std::initializer_list<juce::Component*> { &k.title, &k.slider, &k.value })
                c->setVisible (false);

        const juce::Rectangle<int> listArea (cx - 260, cp + 22, 504, innerH);
        bandList->setBounds (listArea);
        bandStrip->setBounds (listArea);
        if (bandViewStyle)
        {
            bandStrip->setVisible (true);
            bandStrip->refreshNow();
        }
        else
        {
            bandList->setVisible (true);
            bandList->refreshNow();
        }
        viewStyleSwitch->setVisible (true);
    }
    else
    {
        // Four 108 px knobs spaced 132 px apart from cx - 252, spanning cx - 252 to cx + 264.
        const int ky = cp + 22 + (innerH - 138) / 2;
        for (int i = 0; i < 4; ++i)
        {
            auto& k = controls->bandKnobs[(size_t) i];
            const int kx = cx - 252 + 132 * i;
            k.title.setBounds (kx, ky, 108, 14);
            k.slider.setBounds (kx, ky + 15, 108, 108);
            k.value.setBounds (kx, ky + 124, 108, 14);
            for (auto* c : std::initializer_list<juce::Component*> { &k.title, &k.slider, &k.value })
                c->setVisible (true);
        }
        viewStyleSwitch->setVisible (false);
    }

    overlayButton.setBounds (scaleButton.getX() - 21, scaleButton.getY(), 18, 18);

    bandPanel->setVisible (overlayMode);
    // Overlay mode overrides the bounds set above: the band knobs sit on a 366x126 plate 162 px
    // above the panel top, and the mix knob and buttons move to a bottom bar at most 44 px high.
    if (overlayMode)
    {
        const int ox = x + contentW / 2 + 48;
        bandPanel->setBounds (ox - 183, panelTop - 162, 366, 126);
        for (int i = 0; i < 4; ++i)
        {
            auto& k = controls->bandKnobs[(size_t) i];
            k.title.setBounds (ox - 175 + 90 * i, panelTop - 146, 80, 14);
            k.slider.setBounds (ox - 167 + 90 * i, panelTop - 131, 64, 64);
            k.value.setBounds (ox - 175 + 90 * i, panelTop - 66, 80, 14);
        }
        viewStyleSwitch->setVisible (false);

        const int bh = juce::jmin (H, 44);
        const int by = y + H - bh + bh / 2;
        const int rx2 = x + 64 + max0 (max0 (W - 96) - 32);
        controls->mixKnob.title.setBounds (x + 64, by - 6, 30, 12);
        controls->mixKnob.slider.setBounds (x + 96, by - 15, 30, 30);
        controls->mixKnob.value.setBounds (x + 130, by - 6, 40, 12);
        abSwitch->setBounds (x + 182, by - 9, 54, 18);
        helpButton.setBounds (rx2 - 18, by - 9, 18, 18);
        scaleButton.setBounds (rx2 - 40, by - 9, 18, 18);
        overlayButton.setBounds (rx2 - 62, by - 9, 18, 18);
        listButton.setBounds (rx2 - 118, by - 12, 40, 24);
        resetButton.setBounds (rx2 - 198, by - 12, 72, 24);
        isoButton.setBounds (rx2 - 262, by - 12, 56, 24);
        activeSwitch.setBounds (rx2 - 346, by - 8, 16, 16);
    }

    // Any layout change invalidates cached backgrounds.
    markBackgroundsStale();
}

//==============================================================================
void VelaEditor::parentSizeChanged()
{
    scaleControl.keepStandaloneContentOpaque();
}

void VelaEditor::parentHierarchyChanged()
{
    // Colours the host window behind the editor when the editor is not itself the top-level
    // component.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xFF08080A));

    // Each hierarchy change gets a new number, so repaints scheduled for an earlier attachment
    // find a different value and do nothing.
    ++attachGeneration;
    if (getPeer() != nullptr)
    {
        markBackgroundsStale();
        repaint();
        schedulePostAttachRepaints (attachGeneration);
    }
    else
    {
        // With no peer, the editor is detached: any drag is abandoned and cached images are freed
        // until it is shown again.
        graphView->abandonDrag();
        releaseCachedImages();
    }
}

void VelaEditor::schedulePostAttachRepaints (int generation)
{
    juce::Component::SafePointer<VelaEditor> safe (this);
    auto repaintIfCurrent = [safe, generation]
    {
        if (safe != nullptr && safe->attachGeneration == generation && safe->getPeer() != nullptr)
            safe->repaint();
    };
    // Repaints once on the next message-loop pass and again at 40 ms and 120 ms. Each one runs
    // only if the editor still exists, is still on the same attachment and has a peer.
    juce::MessageManager::callAsync (repaintIfCurrent);
    juce::Timer::callAfterDelay (40, repaintIfCurrent);
    juce::Timer::callAfterDelay (120, repaintIfCurrent);
}
