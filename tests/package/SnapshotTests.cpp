// vela-render --snapshot: the pictures of the editor that the manual and the
// README show, painted by the program without a display.
#include "RendererTestHelpers.h"

#include <juce_graphics/juce_graphics.h>

#include <set>

using namespace renderer_helpers;

namespace
{
int countColours (const juce::Image& image)
{
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

int countDifferingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            differing += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;
    return differing;
}

juce::StringArray outputLines (const RunResult& result)
{
    juce::StringArray lines;
    lines.addLines (result.output.trim());
    return lines;
}

// The names of the pictures a Markdown file shows from `folder`
// ("![text](images/preset.png)" gives "preset.png").
juce::StringArray picturesShownBy (const juce::File& markdown, const juce::String& folder)
{
    juce::StringArray names;
    const auto text = markdown.loadFileAsString();
    const auto marker = "](" + folder;
    for (int at = text.indexOf (marker); at >= 0; at = text.indexOf (at + 1, marker))
        names.add (text.substring (at + marker.length()).upToFirstOccurrenceOf (")", false, false));
    return names;
}

// The graph above its 0 dB line around band 60 (659 Hz), at the window's
// design size: a boost there is drawn in it, the spectrum of the pictures'
// music stays below it.
const juce::Rectangle<int> kAboveBand60 { 540, 62, 120, 205 };
} // namespace

TEST (Snapshot, WritesEveryStateAtTheWindowSizeAndShowsTheSettings)
{
    ScratchFolder scratch;
    const auto flat = scratch.dir.getChildFile ("flat");
    const auto boosted = scratch.dir.getChildFile ("boosted");

    const auto first = runRenderer ({ "--snapshot", flat.getFullPathName() });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto second = runRenderer ({ "--snapshot", boosted.getFullPathName(), "--set", "band60=6" });
    ASSERT_EQ (second.exitCode, 0) << second.output;

    // The command names each file it wrote, one per line, and nothing else.
    const auto listed = outputLines (first);
    const char* const expected[] { "default", "preset", "window-labelled", "band-list", "band-strip", "routing", "filter-menu",
                                   "overlay", "save-preset", "quick-start", "about", "tour" };
    ASSERT_EQ (listed.size(), (int) std::size (expected)) << first.output;
    for (const auto* name : expected)
    {
        const auto file = flat.getChildFile (juce::String (name) + ".png");
        EXPECT_TRUE (listed.contains (file.getFullPathName())) << name;

        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << name;
        EXPECT_EQ (image.getWidth(), 1280) << name;
        EXPECT_EQ (image.getHeight(), 720) << name;
        EXPECT_GT (countColours (image), 256) << name << " is blank or nearly so";
    }

    // The one documented command redraws every picture the manual and the
    // README show.
    const juce::File source (VELA_SOURCE_DIR);
    auto shown = picturesShownBy (source.getChildFile ("docs/manual.md"), "images/");
    shown.addArray (picturesShownBy (source.getChildFile ("README.md"), "docs/images/"));
    EXPECT_GE (shown.size(), 2);
    for (const auto& picture : shown)
        EXPECT_TRUE (flat.getChildFile (picture).existsAsFile()) << picture << " is shown but not painted by --snapshot";

    // The settings reach the picture: the boost is drawn at its band.
    const auto flatDefault = juce::ImageFileFormat::loadFrom (flat.getChildFile ("default.png"));
    const auto boostedDefault = juce::ImageFileFormat::loadFrom (boosted.getChildFile ("default.png"));
    ASSERT_TRUE (boostedDefault.isValid());
    EXPECT_GT (countDifferingPixels (flatDefault, boostedDefault, kAboveBand60), 1000);
}

TEST (Snapshot, RefusesWhatItCannotPaintWithOneLineAndNonZeroExit)
{
    ScratchFolder scratch;
    const auto aFile = scratch.dir.getChildFile ("not-a-folder");
    ASSERT_TRUE (aFile.replaceWithText ("x"));

    const juce::StringArray cases[] {
        { "--snapshot" },
        { "--snapshot", scratch.dir.getChildFile ("pics").getFullPathName(), "--preset", "No Such Preset" },
        { "--snapshot", scratch.dir.getChildFile ("pics").getFullPathName(), "--set", "noSuchParameter=1" },
        { "--snapshot", scratch.dir.getChildFile ("pics").getFullPathName(), "--state-in",
          scratch.dir.getChildFile ("missing.state").getFullPathName() },
        { "--snapshot", aFile.getChildFile ("pics").getFullPathName() },
    };
    for (const auto& args : cases)
    {
        const auto result = runRenderer (args);
        EXPECT_NE (result.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_EQ (outputLines (result).size(), 1) << result.output;
        EXPECT_TRUE (result.output.startsWith ("vela-render: ")) << result.output;
    }
    // Settings are checked before anything is painted.
    EXPECT_FALSE (scratch.dir.getChildFile ("pics").getChildFile ("default.png").exists());
}
