/*
 * Installs the built project with cmake --install, once for each of the two layouts the README
 * documents, and checks three things for each layout. The README must name each path. The LV2 and
 * VST3 bundles must arrive file for file with the same bytes. The installed vela-render must
 * answer --version. relativeFiles lists a tree as sorted relative paths, so expectSameTree can
 * compare two listings first and then each file's contents.
 */
#include "RendererTestHelpers.h"

using namespace renderer_helpers;

namespace
{
// Lists files only, recursively, relative to root, then sorts them case-sensitively, so that two
// trees compare equal however the filesystem orders its entries.
juce::StringArray relativeFiles (const juce::File& root)
{
    juce::StringArray files;
    for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*"))
        files.add (file.getRelativePathFrom (root));
    files.sort (false);
    return files;
}

// Every file of a built bundle is installed with the same contents, and
// nothing else lands in the bundle.
void expectSameTree (const juce::File& built, const juce::File& installed)
{
    const auto files = relativeFiles (built);
    // Stops on an empty built bundle, since two empty trees would otherwise compare equal and the
    // test would pass with nothing checked.
    ASSERT_FALSE (files.isEmpty()) << built.getFullPathName();
    // Equal listings mean no file is missing from the install and no extra file landed in the
    // bundle; only then is comparing contents file by file meaningful.
    EXPECT_EQ (relativeFiles (installed), files) << installed.getFullPathName();
    for (const auto& file : files)
        EXPECT_EQ (contentsOf (installed.getChildFile (file)), contentsOf (built.getChildFile (file))) << file;
}
} // namespace

// The two layouts of the README: the per-user default and a system prefix.
TEST (Install, PutsEveryFileWhereTheReadmeSays)
{
    const ScratchFolder scratch;
    const auto& root = scratch.dir;
    const juce::File lv2Bundle (VELA_LV2_BUNDLE);
    // The VST3 bundle is found beside the LV2 one: for a bundle at B/LV2/x.lv2 the parent is B/LV2
    // and its sibling B/VST3 holds the .vst3.
    const auto vst3Bundle = lv2Bundle.getParentDirectory().getSiblingFile ("VST3").getChildFile ("VELA EQ Iris.vst3");
    const juce::String home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // HOME is the prefix of the per-user layout; an empty value would install straight under the
    // DESTDIR root.
    ASSERT_TRUE (home.isNotEmpty());

    struct Layout
    {
        juce::StringArray command;
        juce::File base; // where the prefix lands in the temporary tree
        const char *lv2, *vst3, *bin; // as the README writes them, below the prefix
    };
    const Layout layouts[] {
        { { "env", "DESTDIR=" + root.getChildFile ("user").getFullPathName(), VELA_CMAKE_COMMAND, "--install", VELA_BINARY_DIR,
            "--prefix", home },
          juce::File (root.getChildFile ("user").getFullPathName() + home), "~/.lv2", "~/.vst3", "~/.local/bin" },
        { { VELA_CMAKE_COMMAND, "--install", VELA_BINARY_DIR, "--prefix", root.getChildFile ("usr").getFullPathName() },
          root.getChildFile ("usr"), "PREFIX/lib/lv2", "PREFIX/lib/vst3", "PREFIX/bin" },
    };

    const auto readme = juce::File (VELA_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    for (const auto& layout : layouts)
    {
        const auto result = runCommand (layout.command);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        // Drops everything up to the first slash, "~" or "PREFIX", and resolves the rest under the
        // layout's base: "~/.lv2" becomes base/.lv2 and "PREFIX/lib/lv2" becomes base/lib/lv2.
        const auto below = [&layout] (const char* documented)
        { return layout.base.getChildFile (juce::String (documented).fromFirstOccurrenceOf ("/", false, false)); };
        // The README is searched for the literal strings, so changing a documented path in only
        // one of the two places fails here.
        for (const char* documented : { layout.lv2, layout.vst3, layout.bin })
            EXPECT_TRUE (readme.contains (documented)) << "README names " << documented;

        expectSameTree (lv2Bundle, below (layout.lv2).getChildFile (lv2Bundle.getFileName()));
        expectSameTree (vst3Bundle, below (layout.vst3).getChildFile (vst3Bundle.getFileName()));

        const auto renderer = below (layout.bin).getChildFile ("vela-render");
        // Running the installed binary, not the built one, shows that it starts from where it was
        // installed.
        const auto version = runCommand ({ renderer.getFullPathName(), "--version" });
        EXPECT_EQ (version.exitCode, 0) << version.output;
        EXPECT_TRUE (version.output.startsWith ("vela-render ")) << version.output;
    }
}
