#pragma once

#include "editor/OperatedSlider.h"
#include "editor/panels/RefreshingBandView.h"

#include <array>

// The console strip: one 116 px channel per shaped band, side by side in a
// horizontally scrolling strip, each with a type label that opens the type
// menu and GAIN, FREQ, Q and SLOPE knobs. FREQ walks the band along the
// spectrum, carrying its settings.
class BandStripView : public RefreshingBandView
{
public:
    static constexpr int kColumnWidth = 116;

    class Column : public Item
    {
    public:
        explicit Column (BandStripView&);

        void showBand (int band) override;
        void pullValues() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void showTypeMenu();

        OperatedSlider gainKnob, freqKnob, qKnob, slopeKnob;
        bool typeHovered = false;
        bool updating = false;

        juce::Rectangle<int> typeLabelArea;
        std::array<juce::Rectangle<int>, 4> captionAreas, valueAreas; // GAIN, FREQ, Q, SLOPE

    private:
        std::array<OperatedSlider*, 4> knobs() { return { &gainKnob, &freqKnob, &qKnob, &slopeKnob }; }
        void setUpKnobs();
        bool canEdit() const;
        void bandValueEdited();
        void freqChanged();

        // The band the FREQ knob last asked for during the current drag: a
        // knob that keeps pointing at a band the move hopped over must not
        // move the band back and forth.
        int lastFreqTarget = -1;
    };

    BandStripView (VelaProcessor*, VelaLookAndFeel*);

    void paint (juce::Graphics&) override;
    void resized() override;

    Column& column (size_t i) { return static_cast<Column&> (*items[i]); }
    size_t numColumns() const noexcept { return items.size(); }

protected:
    std::unique_ptr<Item> createItem() override;
    void layoutItems() override;
};
