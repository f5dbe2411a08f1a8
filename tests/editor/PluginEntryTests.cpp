// The processor as the plug-in formats create it: the headless processor of
// the renderer and the tools, with the editor the host opens.
#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
using PluginEntry = EditorFixture;
} // namespace

TEST_F (PluginEntry, TheHostsProcessorOpensTheEditorAndTheHeadlessOneDoesNot)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    ASSERT_NE (dynamic_cast<VelaProcessor*> (plugin.get()), nullptr);
    ASSERT_TRUE (plugin->hasEditor());

    std::unique_ptr<juce::AudioProcessorEditor> pluginEditor (plugin->createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<VelaEditor*> (pluginEditor.get()), nullptr);
    pluginEditor.reset();

    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditorIfNeeded(), nullptr);
}
