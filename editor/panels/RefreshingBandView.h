#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class VelaProcessor;
class DisplayDesigner;
class VelaLookAndFeel;

// Common ground of the two band views (console strip and band list): both
// show one item per shaped band in a scrolling viewport, re-read the display
// engine every 33 ms while showing and not dragged, write the band values the
// user changes, and open the same type menu.
class RefreshingBandView : public juce::Component,
                           private juce::Timer
{
public:
    // A column or row showing one band.
    class Item : public juce::Component,
                 public juce::SettableTooltipClient
    {
    public:
        explicit Item (RefreshingBandView& ownerView) : owner (ownerView) {}

        // Shows another band (or none with −1).
        virtual void showBand (int band);
        // Re-reads the band's values; updates and repaints when they changed.
        virtual void pullValues() = 0;

        // Writes one of the band's values through the band model.
        void setGain (float gainDb);
        void setQ (double q);
        void setSlope (float slope);

        // "M" for a mid-only band, "S" for a side-only one, else nothing.
        static juce::String routingBadgeText (int channel);

        RefreshingBandView& owner;
        int bandIndex = -1;

    protected:
        // Reads the display designer's values into the cache; true when any of
        // them, the band or its selected state changed.
        bool cacheValues();
        // The band's routing letter in a small box, when it is routed.
        void paintRoutingBadge (juce::Graphics&, juce::Point<float> centre) const;

        float cachedGain = 0.0f, cachedSlope = 0.0f;
        double cachedQ = 0.0;
        int cachedType = -1, cachedBand = -1;
        bool cachedSelected = false, cachedAvailable = true, cachedBypassed = false;
        int cachedChannel = 0;
    };

    RefreshingBandView (VelaProcessor*, VelaLookAndFeel*);
    ~RefreshingBandView() override;

    // The views' rule: a cut, notch, band pass or all pass whatever its gain,
    // or any band with more than 0.05 dB of gain. (A 0 dB shelf is not shown.)
    static bool isShapedForViews (const DisplayDesigner&, int band);

    // Rebuilds the items when the set of shaped bands changed, then pushes
    // current values into them.
    void refreshNow();
    // A value drag in a row: one edit from press to release.
    void beginValueDrag (const juce::String& editDescription);
    // Ends a value drag. The refresh that follows may delete the item whose
    // callback ends the drag, so it runs on the next message-loop turn.
    void finishDragAndRefreshSoon();
    bool isValueDragging() const noexcept { return userDragging; }
    // Hiding the view ends a drag in it, so it never comes back stuck in one.
    void visibilityChanged() override;

    // The band's type from a type-menu choice, with Q reset for the new type.
    void applyTypeChoice (int band, int type);
    // The type menu for a band; its result goes to that band even if the item
    // has since been given another band.
    void showTypeMenu (int band, juce::Rectangle<int> targetScreenArea);
    std::function<void (int menuResult)> typeMenuResultHandler (int band);

    // The band menu a right-click on an item opens: bypass, routing, reset.
    // Each choice is one edit of the band.
    enum BandMenuItem { bypassItem = 1, stereoItem, midItem, sideItem, resetItem };
    juce::PopupMenu createBandMenu (int band) const;
    void applyBandMenuChoice (int band, int item);
    void showBandMenu (int band, juce::Rectangle<int> targetScreenArea);

    int selectedBand() const { return getSelectedBand ? getSelectedBand() : -1; }
    DisplayDesigner* displayDesigner() const;

    VelaProcessor* processor = nullptr;
    VelaLookAndFeel* lookAndFeel = nullptr;

    std::function<void (int)> onSelectBand;
    std::function<int()> getSelectedBand;
    std::function<void (int)> onBandEdited;
    std::function<int (int from, int to)> moveBand;

    bool userDragging = false;
    juce::Viewport viewport;
    juce::Component content;
    std::vector<int> shapedBands;

protected:
    virtual std::unique_ptr<Item> createItem() = 0;
    // Sizes the content and places the items in it.
    virtual void layoutItems() = 0;
    void paintHint (juce::Graphics&, const juce::String& text);

    std::vector<std::unique_ptr<Item>> items;

private:
    void timerCallback() override;
    void endDragEdit();

    bool dragEditOpen = false;
};
