#include "tools/EditorSnapshots.h"
#include "core/StoredNames.h"

#include "core/VelaProcessor.h"
#include "editor/VelaEditor.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/ControlPanel.h"
#include "editor/panels/OverlayLayer.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/PresetBar.h"
#include "editor/panels/TutorialOverlay.h"
#include "presets/PresetManager.h"
#include "style/StyleGallery.h"
#include "tools/RenderJob.h"

#include <cstdlib>
#include <functional>

namespace
{
constexpr double kSampleRate = 48000.0;
constexpr int kBlockSize = 512;

// The preset the pictures of a shaped curve show: a low cut, two cuts, a
// presence boost and an air shelf, so most of the graph's drawing appears.
const char* const kShowcasePreset = "Vocal - Female Lead";
constexpr int kShowcaseBand = 95; // its presence boost, selected so the knobs show it
constexpr int kRoutingBypassedBand = 70; // its cut at 1.2 kHz

// A window on screen shows a settled picture: the spectrum has risen on the
// music, the curve has eased onto its target, the markers have grown and the
// highlight has faded in. Each frame here is one real display frame (about 60
// per second). The music plays for a fixed number of frames, so the spectrum
// is the same in every run; then the window animates on, without new audio,
// until nothing moves any more.
constexpr int kMusicFrames = 24;
constexpr int kMinStillFrames = 12;
constexpr int kMaxStillFrames = 90;
constexpr int kFrameMs = 16;
constexpr int kBlocksPerFrame = 2;

// Pink noise at a moderate level (Paul Kellet's filter over a seeded white
// noise), so the spectrum looks like music and every run paints the same.
class PinkNoise
{
public:
    float next()
    {
        const float white = random.nextFloat() * 2.0f - 1.0f;
        b0 = 0.99886f * b0 + white * 0.0555179f;
        b1 = 0.99332f * b1 + white * 0.0750759f;
        b2 = 0.96900f * b2 + white * 0.1538520f;
        b3 = 0.86650f * b3 + white * 0.3104856f;
        b4 = 0.55000f * b4 + white * 0.5329522f;
        b5 = -0.7616f * b5 - white * 0.0168980f;
        const float pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f;
        b6 = white * 0.115926f;
        return pink * 0.05f;
    }

private:
    juce::Random random { 29 };
    float b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
};

void setPlain (VelaProcessor& processor, const juce::String& id, float plain)
{
    if (auto* p = processor.parameters.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
}

void loadShowcasePreset (VelaEditor& editor)
{
    auto& library = *editor.presetManager;
    const int index = library.indexOfName (kShowcasePreset);
    if (index >= 0)
        library.loadPreset (library.presets[(size_t) index]);
    setPlain (editor.eqProcessor, "selectedBand", (float) kShowcaseBand);
}

// Numbered markers at the controls the manual's legend names, in its order.
std::vector<juce::Point<float>> calloutPoints (VelaEditor& editor)
{
    const auto leftOf = [] (const juce::Component& c) { return juce::Point<float> ((float) c.getX() - 14.0f, (float) c.getBounds().getCentreY()); };
    const auto above = [] (const juce::Component& c) { return juce::Point<float> ((float) c.getBounds().getCentreX(), (float) c.getY() - 14.0f); };
    const auto insideKnob = [] (const juce::Component& c) { return juce::Point<float> ((float) c.getX() + 14.0f, (float) c.getY() + 14.0f); };
    const auto graph = editor.graphView->graphBounds;

    return {
        { 214.0f, 26.0f },                                   // 1 title: the header menu
        leftOf (*editor.presetBar),                          // 2 preset bar
        { graph.getX() + 40.0f, graph.getY() + 22.0f },     // 3 graph
        leftOf (editor.controls->mixKnob.slider),                      // 4 MIX
        leftOf (*editor.abSwitch),                           // 5 A/B
        insideKnob (editor.controls->selectKnob().slider),             // 6 SELECT
        insideKnob (editor.controls->gainKnob().slider),               // 7 GAIN
        insideKnob (editor.controls->slopeKnob().slider),              // 8 SLOPE
        insideKnob (editor.controls->qKnob().slider),                  // 9 Q
        leftOf (editor.activeSwitch),                        // 10 ACTIVE
        leftOf (editor.isoButton),                           // 11 ISO
        leftOf (editor.resetButton),                         // 12 RESET
        leftOf (editor.listButton),                          // 13 LIST
        above (editor.overlayButton),                        // 14 OVERLAY
        above (editor.scaleButton),                          // 15 UI SCALE
        above (editor.helpButton),                           // 16 HOVER HELP
    };
}

void paintCallouts (juce::Image& image, VelaEditor& editor)
{
    juce::Graphics g (image);
    const auto font = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiSemiBoldTypeface(), 10.5f);
    int number = 1;
    for (const auto centre : calloutPoints (editor))
    {
        const auto disc = juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (disc.expanded (2.0f));
        g.setColour (editor.lookAndFeel.accentColour);
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (juce::String (number++), disc, juce::Justification::centred, false);
    }
}

struct State
{
    const char* name;
    std::function<void (VelaEditor&)> arrange;
    bool callouts = false;
};

std::vector<State> states()
{
    const auto withPreset = [] (std::function<void (VelaEditor&)> then)
    {
        return [then] (VelaEditor& editor)
        {
            loadShowcasePreset (editor);
            if (then)
                then (editor);
        };
    };

    return {
        { "default", nullptr },
        { "preset", withPreset (nullptr) },
        { "window-labelled", withPreset (nullptr), true },
        { "band-list", withPreset ([] (VelaEditor& e) { e.setBandViewStyle (false); }) },
        { "band-strip", withPreset ([] (VelaEditor& e) { e.setBandViewStyle (true); }) },
        { "routing", withPreset ([] (VelaEditor& e)
          {
              // The presence boost on the side channel only, a cut bypassed:
              // the graph's mid and side curves, the hollow marker, the badges.
              e.setBandViewStyle (false);
              e.eqProcessor.getBandModel().setChannel (kShowcaseBand, 2);
              e.eqProcessor.getBandModel().setBypassed (kRoutingBypassedBand, true);
              e.refreshVisibleBandView();
          }) },
        { "filter-menu", withPreset ([] (VelaEditor& e) { e.showFilterTypeMenu (kShowcaseBand); }) },
        { "overlay", withPreset ([] (VelaEditor& e) { e.setOverlayMode (true); }) },
        { "save-preset", withPreset ([] (VelaEditor& e) { e.overlays->showSavePresetDialog(); }) },
        { "quick-start", withPreset ([] (VelaEditor& e) { e.overlays->showQuickStartCard(); }) },
        { "about", withPreset ([] (VelaEditor& e) { e.overlays->showAboutCard(); }) },
        { "tour", [] (VelaEditor& e)
          {
              // The second step: its demonstration boost is on the graph.
              e.tutorialControl.start();
              e.tutorial->currentStep = 1;
              e.tutorial->refresh();
          } },
    };
}

// The whole window painted into a scratch image: the graph eases its curve
// and markers one step with every paint, as on screen.
void paintFrame (VelaEditor& editor, juce::Image& scratch)
{
    juce::Graphics g (scratch);
    editor.paintEntireComponent (g, true);
}

void playMusic (VelaProcessor& processor, VelaEditor& editor, juce::Image& scratch)
{
    PinkNoise noise;
    juce::AudioBuffer<float> block (2, kBlockSize);
    juce::MidiBuffer midi;

    for (int frame = 0; frame < kMusicFrames; ++frame)
    {
        for (int b = 0; b < kBlocksPerFrame; ++b)
        {
            for (int i = 0; i < kBlockSize; ++i)
            {
                const float sample = noise.next();
                block.setSample (0, i, sample);
                block.setSample (1, i, sample);
            }
            processor.processBlock (block, midi);
        }
        editor.timerCallback();
        editor.driveDisplayFrame();
        paintFrame (editor, scratch);
        juce::Thread::sleep (kFrameMs);
    }
}

// Without new audio the display frame would let the spectrum fall, so only
// the window's own animations run on.
void settle (VelaEditor& editor, juce::Image& scratch)
{
    for (int frame = 0; frame < kMaxStillFrames; ++frame)
    {
        editor.timerCallback();
        editor.animateBandHighlight (juce::Time::getMillisecondCounterHiRes());
        paintFrame (editor, scratch);
        if (frame + 1 >= kMinStillFrames && ! editor.graphView->curveEasing && ! editor.graphView->highlightAnimating)
            return;
        juce::Thread::sleep (kFrameMs);
    }
}

// The editor the hosts open, on a processor the hosts create.
juce::Image paintState (const State& state, const RenderOptions& options, juce::String& error)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* processor = dynamic_cast<VelaProcessor*> (plugin.get());
    if (processor == nullptr)
    {
        error = "the plug-in entry did not create the processor";
        return {};
    }
    if (auto failure = render_job::configure (*processor, options, false))
    {
        error = failure->message;
        return {};
    }
    processor->setPlayConfigDetails (2, 2, kSampleRate, kBlockSize);
    processor->prepareToPlay (kSampleRate, kBlockSize);

    std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditorIfNeeded());
    auto* editor = dynamic_cast<VelaEditor*> (window.get());
    if (editor == nullptr)
    {
        error = "the processor opened no editor";
        return {};
    }
    editor->timerCallback();
    if (state.arrange)
        state.arrange (*editor);
    juce::Image scratch (juce::Image::RGB, editor->getWidth(), editor->getHeight(), false);
    playMusic (*processor, *editor, scratch);
    settle (*editor, scratch);

    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    if (state.callouts)
        paintCallouts (image, *editor);
    window.reset();
    processor->releaseResources();
    return image;
}
} // namespace

juce::Array<juce::File> EditorSnapshots::write (const juce::File& directory, const RenderOptions& options, juce::String& error)
{
    juce::Array<juce::File> written;

    if (! StyleGallery::makeFolder (directory, error))
        return written;

    // Offscreen there is no window to attach OpenGL to: the editor paints
    // through the software renderer, as it does when a user switches GL off.
    setenv (StoredNames::noOpenGlVariable, "1", 1);

    for (const auto& state : states())
    {
        const auto image = paintState (state, options, error);
        if (! image.isValid())
            return written;

        const auto file = directory.getChildFile (juce::String (state.name) + ".png");
        if (! StyleGallery::writePng (image, file, error))
            return written;
        written.add (file);
    }
    return written;
}
