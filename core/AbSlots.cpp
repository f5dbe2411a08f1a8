#include "core/VelaProcessor.h"

#include <optional>

namespace
{
// Properties of the window rather than of the sound: they stay as they are
// when the other slot becomes live, so A/B never resizes or re-lays out the
// editor, nor turns the hover help on or off.
const juce::Identifier kInterfaceKeys[] { "helpMode", "guiScale", "velaOverlay", "bandViewStyle" };
} // namespace

bool VelaProcessor::switchAbSlot (int n)
{
    if (n == currentAbSlot || (n != 0 && n != 1))
        return false;

    abSlots[(size_t) currentAbSlot] = parameters.copyState();

    std::array<std::optional<juce::var>, std::size (kInterfaceKeys)> kept;
    for (size_t i = 0; i < kept.size(); ++i)
        if (parameters.state.hasProperty (kInterfaceKeys[i]))
            kept[i] = parameters.state.getProperty (kInterfaceKeys[i]);

    // An empty slot leaves the state as it is: the new slot starts as a copy.
    if (abSlots[(size_t) n].isValid())
        parameters.replaceState (abSlots[(size_t) n].createCopy());

    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (kept[i].has_value())
            parameters.state.setProperty (kInterfaceKeys[i], *kept[i], nullptr);
        else
            parameters.state.removeProperty (kInterfaceKeys[i], nullptr);
    }

    currentAbSlot = n;
    applyBandRoutingFromState();
    return true;
}

void VelaProcessor::copyToOtherAbSlot()
{
    abSlots[(size_t) (1 - currentAbSlot)] = parameters.copyState();
}
