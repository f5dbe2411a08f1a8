// A band above Nyquist at the current sample rate shows faded in the console
// strip and the band list, and comes back at a higher rate.
#include "EditorFixture.h"
#include "editor/panels/BandListView.h"
#include "editor/panels/BandStripView.h"

namespace
{
constexpr int kAvailableBand = 100;   // 5.9 kHz
constexpr int kUnavailableBand = 115; // 14.9 kHz, above Nyquist at 22.05 kHz

class UnavailableBands : public EditorFixture
{
protected:
    void shapeBoth()
    {
        for (const int band : { kAvailableBand, kUnavailableBand })
            setPlain (VelaProcessor::getBandParamID (band), 9.0f);
    }

    void setRate (double rate)
    {
        processor.setRateAndBufferSizeDetails (rate, 512);
        editor->timerCallback(); // re-prepares the display designer and mirrors the parameters
    }
};
} // namespace

TEST_F (UnavailableBands, StripColumnAndListRowFadeAboveNyquistAndComeBack)
{
    openPrepared();
    shapeBoth();

    BandStripView strip { &processor, nullptr };
    BandListView list { &processor, nullptr };
    strip.setBounds (0, 0, 504, 185);
    list.setBounds (0, 0, 504, 185);
    const auto alphas = [&] (RefreshingBandView& view, const auto& item)
    {
        view.refreshNow();
        EXPECT_EQ (view.shapedBands, (std::vector<int> { kAvailableBand, kUnavailableBand }));
        return std::make_pair (item (0).getAlpha(), item (1).getAlpha());
    };
    const auto stripAlphas = [&] { return alphas (strip, [&] (size_t i) -> juce::Component& { return strip.column (i); }); };
    const auto listAlphas = [&] { return alphas (list, [&] (size_t i) -> juce::Component& { return list.row (i); }); };

    struct Case { double rate; float unavailableAlpha; };
    for (const Case c : { Case { 22050.0, VelaLookAndFeel::unavailableBandAlpha }, Case { 44100.0, 1.0f } })
    {
        setRate (c.rate);
        for (const auto& [available, other] : { stripAlphas(), listAlphas() })
        {
            EXPECT_EQ (available, 1.0f) << c.rate;
            EXPECT_NEAR (other, c.unavailableAlpha, 0.01f) << c.rate; // stored in eight bits
        }
    }
}
