#pragma once

#include "editor/panels/RefreshingBandView.h"

#include <array>

// The band list: one 30 px row per shaped band under an 18 px header, with
// the columns FREQ, TYPE, GAIN, Q and SLOPE. Values are dragged up or down,
// the gain returns to 0 dB on a double-click, TYPE opens the type menu.
class BandListView : public RefreshingBandView
{
public:
    static constexpr int kRowHeight = 30;
    static constexpr int kHeaderHeight = 18;

    enum class Field { none, gain, q, slope, freq, type };

    // Marker, FREQ, TYPE, GAIN, Q and SLOPE columns across a rectangle.
    static std::array<juce::Rectangle<int>, 6> columnsFor (juce::Rectangle<int>);

    class Row : public Item
    {
    public:
        explicit Row (BandListView&);

        void pullValues() override;
        Field fieldAt (juce::Point<int>) const;

        void paint (juce::Graphics&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDoubleClick (const juce::MouseEvent&) override;

        float dragStartValue = 0.0f;
        Field dragField = Field::none;
        Field hoverField = Field::none;
        int dragDirection = 0;

    private:
        void dragFrequency (float dy);
        void paintValue (juce::Graphics&, Field, juce::Rectangle<int> column, const juce::String& text, float alpha,
                         bool arrows);

        // The band the FREQ drag last asked for: a pointer that keeps pointing
        // at a band the move hopped over must not move the band back and forth.
        int lastFreqTarget = -1;
    };

    BandListView (VelaProcessor*, VelaLookAndFeel*);

    void paint (juce::Graphics&) override;
    void resized() override;

    Row& row (size_t i) { return static_cast<Row&> (*items[i]); }
    size_t numRows() const noexcept { return items.size(); }

protected:
    std::unique_ptr<Item> createItem() override;
    void layoutItems() override;
};
