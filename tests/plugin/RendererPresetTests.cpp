// The renderer's --preset and --list-presets: the same library the window
// uses, in the same order, applied before the values set on the command line.
#include "RendererTestHelpers.h"
#include "TemporaryHome.h"
#include "TestHelpers.h"
#include "presets/PresetManager.h"

using namespace testing_helpers;
using namespace renderer_helpers;

namespace
{
// Renders in.wav to out.wav with the extra arguments and returns the written bytes; out.wav is
// deleted first so a failed run cannot hand back an earlier render, and the 1000-byte floor
// catches an empty or header-only file.
juce::MemoryBlock renderedWith (const juce::File& dir, juce::StringArray extraArgs)
{
    const auto out = dir.getChildFile ("out.wav");
    out.deleteFile();
    juce::StringArray args { dir.getChildFile ("in.wav").getFullPathName(), out.getFullPathName(), "--quiet" };
    args.addArray (extraArgs);
    const auto result = runRenderer (args);
    EXPECT_EQ (result.exitCode, 0) << result.output;
    juce::MemoryBlock data;
    out.loadFileAsData (data);
    EXPECT_GT (data.getSize(), 1000u) << extraArgs.joinIntoString (" ");
    return data;
}

class RendererPresets : public ::testing::Test
{
protected:
    TemporaryHome home; // the child process inherits HOME
    // Declared after home, so home is built first and dir lies inside the temporary home.
    juce::File dir = home.home.getChildFile ("work");

    void SetUp() override
    {
        ASSERT_TRUE (dir.createDirectory().wasOk());
        // Every test renders the same 8000 samples of stereo noise at 44.1 kHz.
        writeWav (dir.getChildFile ("in.wav"), noise (2, 8000), 44100.0);
    }

    juce::File userFolder() const { return home.home.getChildFile ("Documents/KITE EQ/Presets"); }
};
} // namespace

TEST_F (RendererPresets, ListsPresetsInMenuOrder)
{
    ASSERT_TRUE (userFolder().createDirectory().wasOk());
    // Without a category attribute, this preset is expected to be listed under User.
    ASSERT_TRUE (userFolder().getChildFile ("z.kitepreset").replaceWithText (R"(<KitePreset name="zed"/>)"));
    ASSERT_TRUE (userFolder().getChildFile ("a.kitepreset").replaceWithText (R"(<KitePreset name="Ace" category="Mine"/>)"));

    const auto result = runRenderer ({ "--list-presets" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    auto lines = juce::StringArray::fromLines (result.output.trimEnd());
    // 21 lines of name, category and origin separated by tabs: factory presets at indices 0 to 18,
    // then the two user presets.
    ASSERT_EQ (lines.size(), 21) << result.output;
    EXPECT_EQ (lines[0], "Init\tEssentials\tfactory");
    EXPECT_EQ (lines[3], "Kick - Punch & Click\tDrums\tfactory");
    EXPECT_EQ (lines[18], "Utility - Pultec Low End\tUtility\tfactory");
    EXPECT_EQ (lines[19], "Ace\tMine\tuser");
    EXPECT_EQ (lines[20], "zed\tUser\tuser");
}

TEST_F (RendererPresets, AppliesAPresetByNameOrFileBeforeTheSetValues)
{
    const auto plainRender = renderedWith (dir, {});
    const auto byName = renderedWith (dir, { "--preset", "Utility - Telephone FX" });
    EXPECT_NE (byName, plainRender) << "the preset must shape the sound";

    // The same document as a file on disk renders identically.
    juce::String resourceText;
    {
        // The processor's own preset library reads the same factory document the renderer finds by
        // name, and its XML text is written to disk.
        VelaProcessor processor;
        PresetManager library (processor);
        library.rescan();
        auto document = library.readPresetXml (library.presets[(size_t) library.indexOfName ("Utility - Telephone FX")]);
        ASSERT_NE (document, nullptr);
        resourceText = document->toString();
    }
    ASSERT_TRUE (dir.getChildFile ("phone.kitepreset").replaceWithText (resourceText));
    // The file path must render exactly the same bytes as the preset name.
    EXPECT_EQ (renderedWith (dir, { "--preset", dir.getChildFile ("phone.kitepreset").getFullPathName() }), byName);

    // --set wins over the preset whatever the order on the command line:
    // Init then band60 equals band60 alone.
    const auto setOnly = renderedWith (dir, { "--set", "band60=6" });
    // Init placed after --set still renders as --set alone, so --set is applied after the preset
    // whatever the argument order.
    EXPECT_EQ (renderedWith (dir, { "--set", "band60=6", "--preset", "Init" }), setOnly);
    EXPECT_NE (setOnly, plainRender);

    // A user preset by name.
    ASSERT_TRUE (userFolder().createDirectory().wasOk());
    ASSERT_TRUE (userFolder().getChildFile ("u.kitepreset").replaceWithText (R"(<KitePreset name="Lift"><Band idx="60" gain="6"/></KitePreset>)"));
    // A user preset that sets band 60 to 6 must render exactly like --set band60=6.
    EXPECT_EQ (renderedWith (dir, { "--preset", "Lift" }), setOnly);
}

TEST_F (RendererPresets, RefusesUnknownPresetsWithTheClosestNames)
{
    // Malformed XML: an attribute without a value.
    dir.getChildFile ("junk.kitepreset").replaceWithText ("<KitePreset name=\"junk\" oops>");
    // Each name is refused, including the lower-case 'init', and the one-line message must quote
    // the closest preset name.
    const struct
    {
        const char* preset;
        const char* mustMention;
    } cases[] { { "master tilt", "'Master - Tilt Bright'" },
                { "Telephon FX", "'Utility - Telephone FX'" },
                { "init", "'Init'" } };

    for (const auto& c : cases)
    {
        const auto result = runRenderer ({ dir.getChildFile ("in.wav").getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(),
                                           "--preset", c.preset });
        EXPECT_NE (result.exitCode, 0) << c.preset;
        EXPECT_TRUE (result.output.startsWith ("vela-render: unknown preset")) << result.output;
        EXPECT_TRUE (result.output.contains (c.mustMention)) << result.output;
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        // A refused preset must leave no output file.
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
    }

    const auto junk = runRenderer ({ dir.getChildFile ("in.wav").getFullPathName(), dir.getChildFile ("out.wav").getFullPathName(),
                                     "--preset", dir.getChildFile ("junk.kitepreset").getFullPathName() });
    EXPECT_NE (junk.exitCode, 0);
    // A file path that does not parse gives its own message and also leaves no output file.
    EXPECT_TRUE (junk.output.contains ("not a readable .kitepreset file")) << junk.output;
    EXPECT_FALSE (dir.getChildFile ("out.wav").exists());
}
