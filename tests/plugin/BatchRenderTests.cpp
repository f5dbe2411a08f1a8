/*
 * Runs the command-line renderer as a separate process and checks its batch mode, its refusals of
 * unsafe output paths, its summary and version text, and how it cleans up when a signal stops it.
 * The fixture writes three inputs that differ in length, rate and channel count, plus one text
 * file posing as audio. batch() builds each command in a fixed order: output folder, extra
 * options, the shared settings, then the inputs. Each run comes back as an exit code plus captured
 * output, and rendered files are compared byte for byte with contentsOf.
 */
#include "RendererTestHelpers.h"
#include "TestHelpers.h"

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

// Declared so that posix_spawn can pass the test's own environment to the renderer.
extern char** environ;

using namespace testing_helpers;
using namespace renderer_helpers;

namespace
{
class BatchRender : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    // Initialised from scratch, which is declared first and therefore already built.
    const juce::File dir = scratch.dir;

    void SetUp() override
    {
        ASSERT_TRUE (dir.getChildFile ("in").createDirectory());
        // Different lengths, rates and channel counts, so a processor carried
        // over from one file to the next would show.
        writeWav (input ("a.wav"), noise (2, 30000, 1), 44100.0);
        writeWav (input ("b.wav"), noise (1, 7000, 2), 48000.0);
        writeWav (input ("c.wav"), noise (2, 12345, 3), 96000.0);
        // Text content, so decoding fails; every batch that includes it expects exactly one failed
        // file.
        input ("bad.wav").replaceWithText ("not audio");
    }

    juce::File input (const char* name) const { return dir.getChildFile ("in").getChildFile (name); }
    juce::String inputPath (const char* name) const { return input (name).getFullPathName(); }

    // Settings that reach the matched high bells and the oversampled colour stage.
    static juce::StringArray settings()
    {
        // --quiet suppresses the summary; SummarisesUnlessQuiet leaves these settings out so that
        // the summary appears.
        return { "--preset", "Master - Air Lift", "--set", "band110=5", "--set", "bandQ110=3", "--set", "eqMode=1", "--quiet" };
    }

    RunResult batch (const juce::String& outDir, juce::StringArray extra, const juce::StringArray& inputs)
    {
        juce::StringArray args { "--out-dir", outDir };
        args.addArray (extra);
        args.addArray (settings());
        args.addArray (inputs);
        return runRenderer (args);
    }
};
} // namespace

// The same inputs are rendered at one thread and at four into separate folders, then each good
// file is rendered alone; all three results must be byte-identical.
TEST_F (BatchRender, EveryFileEqualsItsSingleRenderWhateverTheThreadCount)
{
    const juce::StringArray inputs { inputPath ("a.wav"), inputPath ("b.wav"), inputPath ("bad.wav"), inputPath ("c.wav") };
    const auto serial = batch (dir.getChildFile ("j1").getFullPathName(), { "-j", "1" }, inputs);
    const auto parallel = batch (dir.getChildFile ("j4").getFullPathName(), { "-j", "4" }, inputs);

    for (const auto& result : { serial, parallel })
    {
        // Exit code 1 with a single bad file among four; the run continues past the failure.
        EXPECT_EQ (result.exitCode, 1) << "one file failed: " << result.output;
        EXPECT_TRUE (result.output.contains ("bad.wav")) << result.output;
    }

    for (const char* name : { "a", "b", "c" })
    {
        const auto single = dir.getChildFile (juce::String (name) + "-single.wav");
        auto args = settings();
        // The single-file form takes the input and output paths first, so they are inserted ahead
        // of the settings.
        args.insert (0, inputPath ((juce::String (name) + ".wav").toRawUTF8()));
        args.insert (1, single.getFullPathName());
        const auto alone = runRenderer (args);
        ASSERT_EQ (alone.exitCode, 0) << alone.output;

        const auto expected = contentsOf (single);
        // Guards against two missing or empty outputs comparing equal.
        ASSERT_GT (expected.getSize(), 1000u);
        EXPECT_EQ (contentsOf (dir.getChildFile ("j1").getChildFile (juce::String (name) + ".wav")), expected) << name;
        EXPECT_EQ (contentsOf (dir.getChildFile ("j4").getChildFile (juce::String (name) + ".wav")), expected) << name;
    }
    EXPECT_FALSE (dir.getChildFile ("j4").getChildFile ("bad.wav").exists());
    // Three entries, a, b and c; a leftover temporary file or a partial output for bad.wav would
    // raise the count.
    EXPECT_EQ (dir.getChildFile ("j4").getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 3)
        << "nothing but the rendered files, no temporary leftovers";
    // Hidden files are counted separately, because the count above ignores them.
    EXPECT_EQ (dir.getChildFile ("j4").getNumberOfChildFiles (juce::File::findFiles, ".*"), 0);
}

TEST_F (BatchRender, RefusesToOverwriteUnlessAsked)
{
    const auto out = dir.getChildFile ("out");
    ASSERT_TRUE (out.createDirectory());
    out.getChildFile ("a.wav").replaceWithText ("keep me");

    // a.wav's output already exists, so it is refused; b.wav is still rendered and the run exits
    // with 1.
    const auto refused = batch (out.getFullPathName(), {}, { inputPath ("a.wav"), inputPath ("b.wav") });
    EXPECT_EQ (refused.exitCode, 1) << refused.output;
    EXPECT_TRUE (refused.output.contains ("--overwrite")) << refused.output;
    EXPECT_EQ (out.getChildFile ("a.wav").loadFileAsString(), "keep me");
    EXPECT_TRUE (out.getChildFile ("b.wav").existsAsFile()) << "the other file is still rendered";

    const auto allowed = batch (out.getFullPathName(), { "--overwrite" }, { inputPath ("a.wav"), inputPath ("b.wav") });
    EXPECT_EQ (allowed.exitCode, 0) << allowed.output;
    // 30000 matches a.wav's input length, showing the placeholder text was replaced by a real
    // render.
    EXPECT_EQ (readWav (out.getChildFile ("a.wav")).getNumSamples(), 30000);
}

TEST_F (BatchRender, RefusesOutputsThatCollideOrReplaceAnInput)
{
    ASSERT_TRUE (dir.getChildFile ("other").createDirectory());
    writeWav (dir.getChildFile ("other").getChildFile ("a.wav"), noise (1, 500), 44100.0);

    struct Case
    {
        juce::String outDir;
        juce::StringArray options, inputs;
        const char* refusalText;
        int exitCode;
    };
    // The state file path is the same file that a.wav's output would take.
    const auto stateOverOutput = dir.getChildFile ("out").getChildFile ("a.wav").getFullPathName();
    const Case cases[] {
        { dir.getChildFile ("same-name").getFullPathName(), { "--overwrite" },
          { inputPath ("a.wav"), dir.getChildFile ("other").getChildFile ("a.wav").getFullPathName() },
          "would both be written", 1 },
        { dir.getChildFile ("in").getFullPathName(), { "--overwrite" }, { inputPath ("a.wav") }, "would replace an input", 1 },
        { inputPath ("a.wav"), {}, { inputPath ("b.wav") }, "as the output folder", 1 },
        { dir.getChildFile ("out").getFullPathName(), { "--state-out", stateOverOutput }, { inputPath ("a.wav") },
          "--state-out must not name", 2 },
        { dir.getChildFile ("out").getFullPathName(), { "--state-out", inputPath ("b.wav") }, { inputPath ("a.wav"), inputPath ("b.wav") },
          "--state-out must not name", 2 },
    };
    // Taken before the cases so that every refusal can be shown to leave both inputs untouched.
    const auto aBefore = contentsOf (input ("a.wav")), bBefore = contentsOf (input ("b.wav"));
    for (const auto& c : cases)
    {
        const auto result = batch (c.outDir, c.options, c.inputs);
        EXPECT_EQ (result.exitCode, c.exitCode) << result.output;
        EXPECT_TRUE (result.output.contains (c.refusalText)) << result.output;
        EXPECT_EQ (contentsOf (input ("a.wav")), aBefore);
        EXPECT_EQ (contentsOf (input ("b.wav")), bBefore);
    }
    EXPECT_FALSE (juce::File (stateOverOutput).exists()) << "a refused state is not written";
}

TEST_F (BatchRender, SummarisesUnlessQuiet)
{
    // Without --quiet, one good file and one bad one should produce both counts in the summary.
    const auto result = runRenderer ({ "--out-dir", dir.getChildFile ("out").getFullPathName(), inputPath ("b.wav"), inputPath ("bad.wav") });
    EXPECT_EQ (result.exitCode, 1);
    EXPECT_TRUE (result.output.contains ("rendered 1 of 2 files")) << result.output;
    EXPECT_TRUE (result.output.contains ("1 failed")) << result.output;
}

TEST (RendererVersion, PrintsTheVersion)
{
    const auto result = runRenderer ({ "--version" });
    EXPECT_EQ (result.exitCode, 0);
    // VELA_VERSION is joined to the surrounding text by string literal concatenation.
    EXPECT_EQ (result.output.trim(), "vela-render " VELA_VERSION " (VELA EQ Iris)");
}

// A render stopped by a signal leaves neither the output nor its temporary
// file; a signal the caller ignores (SIGHUP under nohup) does not stop it.
TEST (RendererInterrupt, RemovesTheTemporaryFile)
{
    const ScratchFolder scratch;
    const auto& dir = scratch.dir;
    // Long enough that even a fast machine is still rendering when the
    // signal arrives, including the pause that checks an ignored signal.
    juce::AudioBuffer<float> silence (2, 44100 * 120);
    silence.clear();
    writeWav (dir.getChildFile ("long.wav"), silence, 44100.0, 16);

    struct Case
    {
        int signalNumber;
        bool ignoredByCaller;
    };
    for (const auto& c : { Case { SIGINT, false }, Case { SIGTERM, false }, Case { SIGHUP, true } })
    {
        const std::string renderer = VELA_RENDER_PATH, in = dir.getChildFile ("long.wav").getFullPathName().toStdString(),
                          out = dir.getChildFile ("out.wav").getFullPathName().toStdString();
        // One-sample blocks and the oversampled colour stage keep the render busy.
        std::vector<const char*> argv { renderer.c_str(), in.c_str(), out.c_str(), "--block", "1", "--set", "eqMode=1", "--quiet", nullptr };
        // An ignored disposition is inherited through exec, as nohup relies on.
        const auto previous = std::signal (c.signalNumber, c.ignoredByCaller ? SIG_IGN : SIG_DFL);
        pid_t pid = 0;
        const int spawned = posix_spawn (&pid, renderer.c_str(), nullptr, nullptr, const_cast<char* const*> (argv.data()), environ);
        std::signal (c.signalNumber, previous);
        ASSERT_EQ (spawned, 0);

        bool tempSeen = false;
        // Polls for up to 600 × 50 ms = 30 s until the temporary file appears, which proves the
        // render has started writing.
        for (int i = 0; i < 600 && ! tempSeen; ++i)
        {
            tempSeen = dir.getNumberOfChildFiles (juce::File::findFiles, ".out_temp*") > 0;
            if (! tempSeen)
                juce::Thread::sleep (50);
        }
        EXPECT_TRUE (tempSeen) << c.signalNumber;

        kill (pid, c.signalNumber);
        int status = 0;
        // If the renderer is still running 300 ms after an ignored signal, WNOHANG returns 0;
        // SIGTERM then ends it so the same checks below apply.
        if (c.ignoredByCaller)
        {
            juce::Thread::sleep (300);
            EXPECT_EQ (waitpid (pid, &status, WNOHANG), 0) << "an ignored signal stops nothing";
            kill (pid, SIGTERM);
        }
        waitpid (pid, &status, 0);

        // Death by a signal is required; a normal exit means the render finished before the signal
        // arrived.
        ASSERT_TRUE (WIFSIGNALED (status)) << "the render ended before it was interrupted";
        EXPECT_EQ (WTERMSIG (status), c.ignoredByCaller ? SIGTERM : c.signalNumber);
        // Only long.wav may remain: no out.wav and no temporary file, not even one left over from
        // an earlier case.
        EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "only the input is left";
    }
}
