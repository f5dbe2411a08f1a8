#include "core/HalcyonProcessor.h"
#include "editor/HalcyonEditor.h"

namespace
{
// The processor as the plug-in formats and the standalone program create it:
// the same processor, with the editor the host opens.
class HalcyonPluginProcessor final : public HalcyonProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new HalcyonEditor (*this); }
    bool hasEditor() const override { return true; }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalcyonPluginProcessor();
}
