/*
 * Runs the cmake script that guards the resource lookup in generated code against a small input in
 * a scratch folder. The test checks that the script adds a null check on the requested name. It
 * also checks that an unchanged output file is left alone, and that an input of another shape
 * stops with an error.
 */
#include "RendererTestHelpers.h"

using namespace renderer_helpers;

namespace
{
// IN and OUT go in as -D definitions ahead of -P, because cmake only applies definitions given
// before the script in script mode.
RunResult runGuard (const juce::File& in, const juce::File& out)
{
    const auto script = juce::File (VELA_SOURCE_DIR).getChildFile ("resources/cmake/GuardOriginalFilenameLookup.cmake");
    return runCommand ({ VELA_CMAKE_COMMAND, "-DIN=" + in.getFullPathName(), "-DOUT=" + out.getFullPathName(), "-P",
                         script.getFullPathName() });
}
} // namespace

// The guard step must patch the lookup, leave an unchanged copy untouched so
// that nothing rebuilds, and stop the build when the generated code changes shape.
TEST (ResourceTableBuild, PatchesOnceAndRefusesAnUnexpectedShape)
{
    const ScratchFolder scratch;
    const auto in = scratch.dir.getChildFile ("BinaryData1.cpp");
    const auto out = scratch.dir.getChildFile ("patched.cpp");
    // The input holds the one strcmp line the guard looks for, so the first run must rewrite it
    // with the null check in front.
    in.replaceWithText ("for (;;)\n    if (strcmp (namedResourceList[i], resourceNameUTF8) == 0)\n        return x;\n");

    const auto first = runGuard (in, out);
    ASSERT_EQ (first.exitCode, 0) << first.output;
    EXPECT_TRUE (out.loadFileAsString().contains ("if (resourceNameUTF8 != nullptr && strcmp (namedResourceList[i], resourceNameUTF8) == 0)"));

    // A fixed old modification time makes any rewrite visible, even one that writes identical
    // text.
    const juce::Time longAgo (2001, 0, 1, 0, 0);
    ASSERT_TRUE (out.setLastModificationTime (longAgo));
    const auto again = runGuard (in, out);
    ASSERT_EQ (again.exitCode, 0) << again.output;
    EXPECT_EQ (out.getLastModificationTime(), longAgo) << "an unchanged table must not be rewritten";

    // A lookup written differently must make the guard fail loudly rather than copy it through
    // unpatched.
    in.replaceWithText ("if (std::strcmp (name, wanted) == 0)\n");
    const auto changed = runGuard (in, out);
    EXPECT_NE (changed.exitCode, 0);
    EXPECT_TRUE (changed.output.contains ("unexpected shape")) << changed.output;
}
