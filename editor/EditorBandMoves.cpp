/*
 * Moves one band's gain, Q, type and slope to another band as a single undoable edit and clears
 * the source to defaults. Parameters are read and written through handles that tolerate a missing
 * parameter. The change is mirrored into the display engine, the band's routing travels with it,
 * and a strip slot showing the source band is retargeted.
 */
#include "editor/HalcyonEditor.h"

namespace
{
// The default values are what an empty band holds; writing them clears a band.
struct BandSettings
{
    float gainDb = 0.0f;
    float q = (float) HalcyonEditor::kDefaultQ;
    int type = Bell;
    float slope = 0.0f;
};

float plainValue (const juce::RangedAudioParameter* p, float fallback)
{
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : fallback;
}

struct BandParameters
{
    juce::RangedAudioParameter *gain, *q, *type, *slope;

    BandParameters (juce::AudioProcessorValueTreeState& state, int band)
        : gain (state.getParameter (HalcyonProcessor::getBandParamID (band))),
          q (state.getParameter (HalcyonProcessor::getBandQParamID (band))),
          type (state.getParameter (HalcyonProcessor::getBandTypeParamID (band))),
          slope (state.getParameter (HalcyonProcessor::getBandSlopeParamID (band)))
    {
    }

    BandSettings read() const
    {
        return { plainValue (gain, 0.0f), plainValue (q, (float) HalcyonEditor::kDefaultQ),
                 (int) plainValue (type, (float) Bell), plainValue (slope, 0.0f) };
    }

    void write (EditHistory& history, const BandSettings& s) const
    {
        // A parameter the state does not have is skipped, so a partial set still writes the rest.
        for (auto [p, value] : { std::pair { gain, s.gainDb }, std::pair { q, s.q }, std::pair { type, (float) s.type },
                                 std::pair { slope, s.slope } })
            if (p != nullptr)
                history.setPlainValue (*p, value);
    }
};

// The type goes first: turning a band into a cut resets its Q in the engine.
void writeDisplayBand (StrataEngine& engine, int band, const BandSettings& s)
{
    engine.setBandFilterType (band, s.type);
    engine.setBandGain (band, s.gainDb);
    engine.setBandQ (band, (double) s.q);
    engine.setBandSlope (band, s.slope);
}
} // namespace

int HalcyonEditor::moveBandSettings (int from, int to)
{
    responseCache.invalidate();
    // An out-of-range or same-band request returns the source unchanged, though the response cache
    // is still invalidated.
    if (to == from || from < 0 || to < 0 || from >= kNumBands || to >= kNumBands)
        return from;

    const int step = to > from ? 1 : -1;
    int destination = to;
    // The search walks on past occupied bands in the direction of the move. For example, moving 2
    // to 5 when 5 is taken and 6 is free lands on 6.
    while (destination >= 0 && destination < kNumBands && ! isBandFree (destination))
        destination += step;
    // With no free band left in that direction, nothing moves and the source index is returned.
    if (destination < 0 || destination >= kNumBands)
        return from;

    const ScopedEdit edit (editHistory(), describeBandEdit ("move", from));
    const BandParameters source (processor.parameters, from), target (processor.parameters, destination);
    const auto moved = source.read();
    // The source is read before it is cleared, so the target receives its old settings.
    source.write (editHistory(), BandSettings {});
    target.write (editHistory(), moved);

    auto& engine = processor.getDisplayEngine();
    writeDisplayBand (engine, from, BandSettings {});
    writeDisplayBand (engine, destination, moved);

    // Mid/side routing and bypass belong to the band's sound, so they travel too.
    processor.moveBandRouting (from, destination);

    // A strip slot that showed the moved band now follows it to its destination.
    if (auto slot = std::find (stripSlotBands.begin(), stripSlotBands.end(), from); slot != stripSlotBands.end())
        *slot = destination;

    // The repaint is skipped while the graph has no width yet.
    if (graphBounds.getWidth() > 0.0f)
        repaint (graphBounds.toNearestInt());
    return destination;
}
