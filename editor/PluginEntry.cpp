#include "core/VelaProcessor.h"
#include "editor/VelaEditor.h"

namespace
{
// The processor as the plug-in formats and the standalone program create it:
// the same processor, with the editor the host opens.
class VelaPluginProcessor final : public VelaProcessor
{
public:
    juce::AudioProcessorEditor* createEditor() override { return new VelaEditor (*this); }
    bool hasEditor() const override { return true; }
};
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VelaPluginProcessor();
}
