/*
 * Tests the vela-render command-line tool from outside. RenderOptions parsing is checked
 * in-process against a table of argument lists. The other tests run the built program through
 * runRenderer on files in a scratch folder, then inspect its exit code, its printed output and the
 * files it leaves. Helpers in the anonymous namespace damage copies of a valid 16-bit WAV by
 * rewriting header bytes in place. Rendered audio is compared bit for bit, either between two runs
 * or against a VelaProcessor driven with the same block size.
 */
#include "RendererTestHelpers.h"
#include "TestHelpers.h"
#include "tools/RenderOptions.h"

using namespace testing_helpers;
using namespace renderer_helpers;

namespace
{
class Renderer : public ::testing::Test
{
protected:
    ScratchFolder scratch;
    // Initialised from scratch, which must stay declared first because members are constructed in
    // declaration order.
    const juce::File dir = scratch.dir;

    // Every fixture test starts from the same two-channel, 20000-frame noise file at 44100 Hz.
    void SetUp() override { writeWav (dir.getChildFile ("in.wav"), noise (2, 20000), 44100.0); }

    juce::String path (const char* name) const { return dir.getChildFile (name).getFullPathName(); }
};
} // namespace

TEST (RenderOptionsParsing, AcceptsAndRefuses)
{
    // ok is true when parse must accept the arguments.
    struct Case { std::vector<const char*> args; bool ok; };
    // The table pins the rules: exactly two positional files unless a listing flag is given; a
    // --block count from 1 to 65536 as a whole number; --set as id=number with a non-empty id; -j
    // or --jobs from 1 to 256, and --overwrite, only with --out-dir; --snapshot with neither
    // inputs nor --state-out, --out-dir, -j or --gallery, in either order.
    const Case cases[] {
        { { "a.wav", "b.wav" }, true },
        { { "a.wav", "b.wav", "--set", "band3=-6", "--block", "64", "--quiet", "--compensate-latency" }, true },
        { { "--list-parameters" }, true },
        { { "a.wav" }, false },
        { { "a.wav", "b.wav", "c.wav" }, false },
        { { "a.wav", "b.wav", "--block", "0" }, false },
        { { "a.wav", "b.wav", "--block", "65537" }, false },
        { { "a.wav", "b.wav", "--block", "12.5" }, false },
        { { "a.wav", "b.wav", "--block" }, false },
        { { "a.wav", "b.wav", "--set", "band3" }, false },
        { { "a.wav", "b.wav", "--set", "band3=loud" }, false },
        { { "a.wav", "b.wav", "--set", "=3" }, false },
        { { "a.wav", "b.wav", "--frobnicate" }, false },
        { { "a.wav", "b.wav", "--preset", "Init" }, true },
        { { "--list-presets" }, true },
        { { "a.wav", "b.wav", "--preset" }, false },
        { { "a.wav", "b.wav", "--preset", "  " }, false },
        { { "--list-presets", "a.wav" }, false },
        { { "a.wav", "b.wav", "--state-in", "s.state", "--state-out", "t.state" }, true },
        { { "a.wav", "b.wav", "--state-in" }, false },
        { { "--out-dir", "out", "a.wav", "b.aiff", "c.wav" }, true },
        { { "--out-dir", "out", "-j", "4", "--overwrite", "a.wav" }, true },
        { { "--out-dir", "out", "-j3", "a.wav" }, true },
        { { "--out-dir", "out" }, false },
        { { "--out-dir" }, false },
        { { "--out-dir", "out", "-j", "0", "a.wav" }, false },
        { { "--out-dir", "out", "--jobs", "257", "a.wav" }, false },
        { { "--out-dir", "out", "-j", "a.wav" }, false },
        { { "a.wav", "b.wav", "-j", "2" }, false },
        { { "a.wav", "b.wav", "--overwrite" }, false },
        { { "--version" }, true },
        { { "--snapshot", "pics" }, true },
        { { "--snapshot", "pics", "--state-in", "s.state", "--preset", "Init", "--set", "band60=6" }, true },
        { { "--snapshot" }, false },
        { { "--snapshot", "pics", "a.wav" }, false },
        { { "--snapshot", "pics", "--state-out", "s.state" }, false },
        { { "--snapshot", "pics", "--out-dir", "out" }, false },
        { { "--snapshot", "pics", "-j", "2" }, false },
        { { "--snapshot", "pics", "--gallery", "sheets" }, false },
        { { "--gallery", "sheets", "--snapshot", "pics" }, false },
    };
    for (const auto& c : cases)
    {
        juce::StringArray args;
        for (auto* a : c.args)
            args.add (a);
        // A fresh RenderOptions per case, so fields set by an earlier case cannot make a later one
        // pass.
        RenderOptions options;
        // parse returns an optional error that is empty on success, so its negated has_value is
        // compared with ok; the joined arguments name the failing case.
        EXPECT_EQ (! options.parse (args).has_value(), c.ok) << args.joinIntoString (" ");
    }

    RenderOptions options;
    // 65536 is the largest accepted block size, one above the refused 65537 in the table.
    ASSERT_FALSE (options.parse (juce::StringArray ({ "x", "y", "--set", "mix=0.25", "--block", "65536" })).has_value());
    ASSERT_EQ (options.assignments.size(), 1u);
    EXPECT_EQ (options.assignments[0].id, "mix");
    EXPECT_DOUBLE_EQ (options.assignments[0].value, 0.25);
    EXPECT_EQ (options.blockSize, 65536);

    // A preset name containing spaces and a hyphen stays one argument.
    ASSERT_FALSE (options.parse (juce::StringArray ({ "x", "y", "--preset", "Master - Air Lift" })).has_value());
    EXPECT_EQ (options.preset, "Master - Air Lift");

    RenderOptions batch;
    // The glued -j7 form sets jobs to 7, and every positional argument becomes an input in batch
    // mode.
    ASSERT_FALSE (batch.parse (juce::StringArray ({ "--out-dir", "out", "-j7", "a.wav", "b.wav" })).has_value());
    EXPECT_TRUE (batch.isBatch());
    EXPECT_EQ (batch.inputs, juce::StringArray ({ "a.wav", "b.wav" }));
    EXPECT_EQ (batch.jobs, 7);
}

namespace
{
// Byte offset of a RIFF chunk's size field, or -1.
int chunkSizeOffset (const juce::MemoryBlock& wav, const char* chunkId)
{
    const std::string bytes ((const char*) wav.getData(), wav.getSize());
    // The search starts at byte 12, past the RIFF id, its size and the WAVE id, and takes the
    // first match.
    const auto at = bytes.find (chunkId, 12);
    // The size field follows the four-byte chunk id, hence +4.
    return at == std::string::npos ? -1 : (int) at + 4;
}

void writeLittleEndian (juce::MemoryBlock& data, int offset, juce::uint32 value, int numBytes)
{
    // Least significant byte first, as RIFF stores integers: 0xfffffff0 becomes f0 ff ff ff.
    for (int i = 0; i < numBytes; ++i)
        data[(size_t) (offset + i)] = (char) ((value >> (8 * i)) & 0xff);
}

// Copies of a valid 16-bit WAV whose header lies about the audio.
void writeDamagedCopies (const juce::File& valid)
{
    const auto original = contentsOf (valid);
    const int dataSize = chunkSizeOffset (original, "data");
    const int fmtSize = chunkSizeOffset (original, "fmt ");
    // A failed ASSERT here only leaves this helper; the calling test carries on and its
    // expectations then fail on missing files.
    ASSERT_GT (dataSize, 0);
    ASSERT_GT (fmtSize, 0);

    // The header announces 20000 frames; half of them are missing.
    valid.getSiblingFile ("truncated.wav").replaceWithData (original.getData(), original.getSize() / 2);

    auto bogusSize = original;
    // The data chunk now claims far more bytes than the file holds.
    writeLittleEndian (bogusSize, dataSize, 0xfffffff0u, 4);
    valid.getSiblingFile ("bogus-size.wav").replaceWithData (bogusSize.getData(), bogusSize.getSize());

    auto manyChannels = original;
    // The fmt chunk body begins 4 bytes after its size field, and its first 2 bytes are the format
    // tag, so the channel count sits at fmtSize + 6.
    writeLittleEndian (manyChannels, fmtSize + 4 + 2, 65535u, 2); // after the size and the format tag
    valid.getSiblingFile ("65535-channels.wav").replaceWithData (manyChannels.getData(), manyChannels.getSize());
}
} // namespace

TEST_F (Renderer, RefusesBadInputWithOneLineAndNonZeroExit)
{
    writeWav (dir.getChildFile ("three.wav"), noise (3, 1000), 44100.0);
    dir.getChildFile ("junk.wav").replaceWithText ("not audio at all");
    writeWav (dir.getChildFile ("valid16.wav"), noise (2, 20000), 44100.0, 16);
    writeDamagedCopies (dir.getChildFile ("valid16.wav"));
    // Kept so the cases naming in.wav as output or state file can be shown not to have touched it.
    const auto inBefore = contentsOf (dir.getChildFile ("in.wav"));

    const juce::StringArray cases[] {
        { path ("missing.wav"), path ("out.wav") },
        { path ("junk.wav"), path ("out.wav") },
        { path ("three.wav"), path ("out.wav") },
        { path ("in.wav"), path ("in.wav") },
        { path ("in.wav"), dir.getChildFile ("nowhere/out.wav").getFullPathName() },
        { path ("in.wav"), path ("out.wav"), "--set", "nonsense=1" },
        { path ("in.wav"), path ("out.wav"), "--set", "mix=abc" },
        { path ("in.wav"), path ("out.wav"), "--bogus" },
        { path ("in.wav"), dir.getFullPathName() },
        { path ("truncated.wav"), path ("out.wav") },
        { path ("bogus-size.wav"), path ("out.wav") },
        { path ("65535-channels.wav"), path ("out.wav") },
        { path ("in.wav"), path ("out.wav"), "--state-out", path ("in.wav") },
        { path ("in.wav"), path ("out.wav"), "--state-out", path ("out.wav") },
    };
    for (const auto& args : cases)
    {
        const auto result = runRenderer (args);
        // Every case must be refused and must print exactly one line prefixed with the program
        // name.
        EXPECT_NE (result.exitCode, 0) << args.joinIntoString (" ");
        EXPECT_TRUE (result.output.startsWith ("vela-render: ")) << result.output;
        // After trimming, any newline left means more than one line was printed.
        EXPECT_EQ (result.output.trim().indexOfChar ('\n'), -1) << "one line: " << result.output;
        // No case may leave out.wav behind, so a refusal must come before the output is written or
        // must remove it.
        EXPECT_FALSE (dir.getChildFile ("out.wav").exists()) << args.joinIntoString (" ");
    }
    EXPECT_EQ (contentsOf (dir.getChildFile ("in.wav")), inBefore) << "the input is never modified";
    // Only the top level of the scratch folder is searched for leftover .tmp files.
    EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0) << "no half-written files";

    const auto channels = runRenderer ({ path ("65535-channels.wav"), path ("out.wav") });
    // Messages report the numbers read from the header: 65535 channels, and the 20000 frames the
    // truncated file announces.
    EXPECT_TRUE (channels.output.contains ("65535 channels")) << channels.output;
    const auto truncated = runRenderer ({ path ("truncated.wav"), path ("out.wav") });
    EXPECT_TRUE (truncated.output.contains ("20000 frames")) << truncated.output;
}

TEST_F (Renderer, WritesFloatWavAndRepeatsBitIdentically)
{
    // Two runs with identical settings but different output names must produce byte-identical
    // files.
    const auto first = runRenderer ({ path ("in.wav"), path ("a.wav"), "--set", "band60=6", "--set", "bandQ60=2", "--quiet" });
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto second = runRenderer ({ path ("in.wav"), path ("b.wav"), "--set", "band60=6", "--set", "bandQ60=2", "--quiet" });
    ASSERT_EQ (second.exitCode, 0) << second.output;
    EXPECT_EQ (contentsOf (dir.getChildFile ("a.wav")), contentsOf (dir.getChildFile ("b.wav")));

    double rate = 0;
    int bits = 0;
    const auto out = readWav (dir.getChildFile ("a.wav"), &rate, &bits);
    EXPECT_EQ (rate, 44100.0);
    // The output is written at 32 bits whatever the input's depth.
    EXPECT_EQ (bits, 32);
    EXPECT_EQ (out.getNumChannels(), 2);
    const auto in = readWav (dir.getChildFile ("in.wav"));
    // Without --compensate-latency the output may be longer than the input, never shorter.
    EXPECT_GE (out.getNumSamples(), in.getNumSamples());
}

TEST_F (Renderer, MatchesTheProcessorAndCompensatesLatency)
{
    // mix=7 is out of range; the run still succeeds and reports the clamp.
    const auto result = runRenderer ({ path ("in.wav"), path ("out.wav"), "--set", "band40=-9", "--set", "bandQ40=1.5",
                                       "--block", "100", "--compensate-latency", "--set", "mix=7" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (result.output.contains ("clamped")) << "an out-of-range value is reported";

    const auto in = readWav (dir.getChildFile ("in.wav"));
    const auto out = readWav (dir.getChildFile ("out.wav"));
    // With compensation the output has exactly the input's length.
    ASSERT_EQ (out.getNumSamples(), in.getNumSamples());

    VelaProcessor processor;
    setBand (processor, 40, -9.0f, 1.5f);
    prepare (processor, 44100.0, 100);
    const int latency = processor.getLatencySamples();
    // The extra latency samples of silence let the delayed tail come out; output sample i is
    // compared with expected sample i + latency.
    juce::AudioBuffer<float> expected (2, in.getNumSamples() + latency);
    expected.clear();
    for (int ch = 0; ch < 2; ++ch)
        expected.copyFrom (ch, 0, in, ch, 0, in.getNumSamples());
    // Blocks of 100 samples, as --block 100, so the processor sees the same block boundaries as
    // the program.
    processInBlocks (processor, expected, 100);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_EQ (out.getSample (ch, i), expected.getSample (ch, i + latency)) << ch << " " << i;
}

TEST_F (Renderer, RendersMonoFiles)
{
    // Mono at 48 kHz: the output must keep both the channel count and the rate.
    writeWav (dir.getChildFile ("mono.wav"), noise (1, 3000), 48000.0);
    const auto result = runRenderer ({ path ("mono.wav"), path ("out.wav"), "--set", "band60=3", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    double rate = 0;
    const auto out = readWav (dir.getChildFile ("out.wav"), &rate);
    EXPECT_EQ (out.getNumChannels(), 1);
    EXPECT_EQ (rate, 48000.0);
}

TEST (RendererListing, ListsEveryParameterInHostOrder)
{
    const auto result = runRenderer ({ "--list-parameters" });
    ASSERT_EQ (result.exitCode, 0);
    juce::StringArray lines;
    lines.addLines (result.output.trim());
    // 491 parameters, indexed 0 to 490, one tab-separated line each, starting with the index and
    // the parameter id.
    ASSERT_EQ (lines.size(), 491);
    EXPECT_EQ (lines[0], "0\tselectedBand\tSelected Band\t0\t120\t60\t60");
    EXPECT_EQ (lines[7], "7\tband0\tE0\t-12\t12\t0\t0.0 dB");
    // startsWith, so only the leading fields of the last line are pinned.
    EXPECT_TRUE (lines[490].startsWith ("490\tbandSlope120\tE10 Slope\t0\t1\t0\t12 dB/oct"));

    const auto help = runRenderer ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    EXPECT_TRUE (help.output.contains ("usage: vela-render"));
}

TEST (PluginBundles, Lv2ManifestAndBinaryAgreeOnTheUri)
{
    const juce::File bundle (VELA_LV2_BUNDLE);
    const auto manifest = bundle.getChildFile ("manifest.ttl").loadFileAsString();
    ASSERT_TRUE (manifest.isNotEmpty()) << bundle.getFullPathName();
    // The manifest must name the URI from VELA_LV2_URI in angle brackets.
    EXPECT_TRUE (manifest.contains ("<" VELA_LV2_URI ">")) << manifest;

    const auto binaries = bundle.findChildFiles (juce::File::findFiles, false, "*.so");
    // Exactly one shared object is expected in the bundle's top level.
    ASSERT_EQ (binaries.size(), 1);
    juce::MemoryBlock data;
    ASSERT_TRUE (binaries[0].loadFileAsData (data));
    const std::string bytes ((const char*) data.getData(), data.getSize());
    EXPECT_NE (bytes.find (VELA_LV2_URI), std::string::npos);
    // The binary is searched as raw bytes; this quoted name followed by a colon must not occur
    // anywhere in it.
    EXPECT_EQ (bytes.find (std::string ("\"VELA EQ Iris\"") + ":"), std::string::npos);
}

TEST_F (Renderer, CarriesStateBetweenRenders)
{
    // The first run saves the session, including band60 at 6 dB, to session.state.
    const auto saved = runRenderer ({ path ("in.wav"), path ("a.wav"), "--set", "band60=6", "--set", "eqMode=1",
                                      "--state-out", path ("session.state"), "--quiet" });
    ASSERT_EQ (saved.exitCode, 0) << saved.output;

    VelaProcessor check;
    juce::MemoryBlock state;
    ASSERT_TRUE (dir.getChildFile ("session.state").loadFileAsData (state));
    // Loading the saved file into a fresh processor must restore band60 to 6.
    check.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_FLOAT_EQ (check.parameters.getRawParameterValue ("band60")->load(), 6.0f);

    // Rendering with only --state-in must reproduce a.wav bit for bit.
    const auto restored = runRenderer ({ path ("in.wav"), path ("b.wav"), "--state-in", path ("session.state"), "--quiet" });
    ASSERT_EQ (restored.exitCode, 0) << restored.output;
    EXPECT_EQ (contentsOf (dir.getChildFile ("a.wav")), contentsOf (dir.getChildFile ("b.wav")));

    // A file that is not valid state, and one that does not exist, must both be refused before
    // c.wav is written.
    dir.getChildFile ("bad.state").replaceWithText ("VC2! but not really");
    for (const char* stateFile : { "bad.state", "missing.state" })
    {
        const auto refused = runRenderer ({ path ("in.wav"), path ("c.wav"), "--state-in", path (stateFile) });
        EXPECT_NE (refused.exitCode, 0) << stateFile;
        EXPECT_TRUE (refused.output.startsWith ("vela-render: ")) << refused.output;
        EXPECT_FALSE (dir.getChildFile ("c.wav").exists());
    }
}
