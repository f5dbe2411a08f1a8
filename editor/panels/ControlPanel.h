#pragma once

#include "editor/OperatedSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <optional>

class GraphView;
class SliderEditLink;
class VelaLookAndFeel;
class VelaProcessor;

// The knobs of the plug-in window: SELECT, GAIN, SLOPE and Q of the band the
// graph shows (the dragged one, else the selected one), each with its title
// and value label, and the MIX knob. Turning SELECT away from a shaped band
// carries the band along; GAIN, SLOPE and Q write through the band model.
//
// A transparent, window-sized child that takes no clicks of its own, so the
// window lays its knobs out in its own coordinates and the graph and the
// buttons underneath keep theirs.
class ControlPanel : public juce::Component
{
public:
    ControlPanel (VelaProcessor&, VelaLookAndFeel&, GraphView&);
    ~ControlPanel() override;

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

    // SELECT's readout follows the band the knobs show.
    void updateVisualBandReadout();
    void updateKnobValueLabels();
    void syncKnobsToSelectedBand();
    int knobBand() const; // the band the knobs show: the dragged one, else the selected one
    int selectedBandValue() const;

    static juce::String gainValueText (double gainDb);
    static juce::String slopeValueText (std::optional<double> slope);
    static juce::String qValueText (std::optional<double> q);
    static juce::String mixValueText (double mix);

    bool qKnobDragging = false;
    int currentBand = 0;

private:
    int readoutBand = -1; // the band SELECT's readout text was built for
    int syncedBand = -1;  // the band, and the count of band parameter changes, the knobs last followed
    unsigned syncedGeneration = 0;
    void setUpKnob (Knob&, const juce::String& name);
    void setRanges();
    void styleKnobs();
    void bandKnobValueChanged (int knobIndex);
    void selectKnobValueChanged();

    VelaProcessor& processor;
    VelaLookAndFeel& lookAndFeel;
    GraphView& graph;
    // Looked up by name once: the tick reads it several times each time.
    juce::RangedAudioParameter* selectedBandParameter = nullptr;

    struct LabelCache { int band = -1; double gain = 0.0, mix = 0.0; float slope = 0.0f, q = 0.0f; bool valid = false; } labelCache;
    std::unique_ptr<SliderEditLink> selectLink, mixLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlPanel)
};
