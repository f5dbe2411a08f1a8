/*
 * Renders one audio file through a freshly built processor and writes a 32-bit float WAV.
 * renderFile checks the paths and opens the input with openInput. It then builds the processor and
 * runs configure under setUpMutex, sets the bus layout and block size, and waits for the matched
 * designs. Blocks stream into a temporary file that replaces the output only after every block was
 * written. The unnamed-namespace helpers turn unknown parameters and presets into usage failures,
 * and unreadable state files into runtime failures.
 */
#include "tools/RenderJob.h"

#include "core/VelaProcessor.h"
#include "presets/PresetManager.h"
#include "tools/InterruptCleanup.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <vector>

namespace render_job
{
namespace
{
// Assignments apply in command-line order, so a parameter set twice ends at the later value. The
// first unknown ID stops the loop and leaves the earlier assignments applied.
std::optional<Failure> applyAssignments (VelaProcessor& processor, const RenderOptions& options, bool reportClamping)
{
    for (const auto& assignment : options.assignments)
    {
        auto* param = processor.parameters.getParameter (assignment.id);
        if (param == nullptr)
            return Failure { "unknown parameter '" + assignment.id + "' (see --list-parameters)", kExitUsageError };

        const auto& range = param->getNormalisableRange();
        const double clamped = juce::jlimit ((double) range.start, (double) range.end, assignment.value);
        if (clamped != assignment.value && reportClamping)
            std::cerr << "vela-render: " << assignment.id << " = " << assignment.value << " is outside "
                      << range.start << " .. " << range.end << ", clamped to " << clamped << std::endl;
        // The plain, clamped value is converted to the parameter's 0..1 scale before it is set.
        param->setValueNotifyingHost (param->convertTo0to1 ((float) clamped));
    }
    return std::nullopt;
}

// Edit distance ignoring case, for suggesting presets close to a mistyped name.
int editDistance (const juce::String& a, const juce::String& b)
{
    // Keeps one row of the edit-distance table. row[j] is the distance between the first i
    // characters of x and the first j of y, and diagonal holds the previous row's row[j-1].
    // Example: "tilt" against "tlit" ends at 2, two substitutions.
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    std::vector<int> row ((size_t) y.length() + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;
    for (int i = 1; i <= x.length(); ++i)
    {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= y.length(); ++j)
        {
            const int above = row[(size_t) j];
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }
    return row.back();
}

juce::String closestPresetNames (const std::vector<PresetManager::Info>& presets, const juce::String& wanted)
{
    std::vector<std::pair<int, juce::String>> ranked;
    for (const auto& info : presets)
    {
        // A name that contains what was typed ("tilt") is as close as it gets.
        const bool contains = info.name.containsIgnoreCase (wanted.trim());
        ranked.emplace_back (contains ? 0 : editDistance (info.name, wanted), info.name);
    }
    // stable_sort keeps presets with equal scores in library order. Every name that contains the
    // typed text scores 0, so those names come first, in the order the library lists them.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray names;
    // At most three names are listed; an empty library gives an empty list.
    for (size_t i = 0; i < ranked.size() && i < 3; ++i)
        names.add ("'" + ranked[i].second + "'");
    return names.joinIntoString (", ");
}

// A preset name wins over a file of the same name in the working folder.
std::optional<Failure> applyPreset (VelaProcessor& processor, const juce::String& nameOrFile)
{
    // The library is built for this processor and rescanned on each call. It supplies both the
    // name lookup and the list used for suggestions.
    PresetManager library (processor);
    library.rescan();

    const int index = library.indexOfName (nameOrFile);
    if (index >= 0)
    {
        if (! library.loadPreset (library.presets[(size_t) index]))
            return Failure { "preset '" + nameOrFile + "' cannot be read", kExitUsageError };
        return std::nullopt;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    if (file.existsAsFile())
    {
        PresetManager::Info info;
        info.file = file;
        info.name = file.getFileNameWithoutExtension();
        // The name comes from the document's name attribute when the file reads as a preset
        // document, otherwise from the file name without its extension.
        if (auto document = library.readPresetXml (info); PresetManager::isPresetDocument (document.get()))
            info.name = document->getStringAttribute ("name", info.name);
        if (! library.loadPreset (info))
            return Failure { "'" + nameOrFile + "' is not a readable .kitepreset file", kExitUsageError };
        return std::nullopt;
    }

    return Failure { "unknown preset '" + nameOrFile + "'; closest: " + closestPresetNames (library.presets, nameOrFile)
                         + " (see --list-presets)",
                     kExitUsageError };
}

// The processor ignores a malformed state silently, as a host expects; on the
// command line a file that is not a state of this plug-in is an error.
std::optional<Failure> loadState (VelaProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return Failure { "cannot read state file '" + file.getFullPathName() + "'" };
    // The data is parsed only to check that its root tag matches the processor's state type. The
    // raw bytes then go to setStateInformation, as they would from a host.
    const auto xml = VelaProcessor::parseStateBlock (data.getData(), (int) data.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (processor.parameters.state.getType().toString()))
        return Failure { "'" + file.getFullPathName() + "' is not a saved VELA EQ Iris state" };
    processor.setStateInformation (data.getData(), (int) data.getSize());
    return std::nullopt;
}

// The number of frames the file really holds, which a damaged or hostile
// header may overstate: JUCE would pad the missing part with silence.
juce::int64 framesPresentInFile (const juce::File& file, const juce::AudioFormatReader& reader)
{
    if (reader.lengthInSamples <= 0)
        return 0;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat (i);
        // Only the format whose name matches the reader's is mapped. If no format matches, the
        // header's length is returned unchecked.
        if (format->getFormatName() != reader.getFormatName())
            continue;
        // A memory map is clipped to the end of the file, so its section says
        // how much of the promised data exists.
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));
        // A file that cannot be mapped counts as holding no frames, so openInput reports it as
        // damaged, because the header's length here is positive.
        if (mapped == nullptr || ! mapped->mapEntireFile())
            return 0;
        return mapped->getMappedSection().getEnd();
    }
    return reader.lengthInSamples;
}

class ProgressSink
{
public:
    // Holds the callback by reference, so the callback must outlive the sink. Progress is capped
    // at the input length, so the latency tail processed after the input reports as complete.
    ProgressSink (const ProgressCallback& callbackToUse, juce::int64 inputLength)
        : callback (callbackToUse), total (inputLength) {}

    void report (juce::int64 processed) const
    {
        if (callback)
            callback (std::min (processed, total), total);
    }

private:
    const ProgressCallback& callback;
    juce::int64 total;
};

// Constructing and configuring processors touches shared library state (the
// preset library, the parameter layout); only the processing runs in parallel.
std::mutex setUpMutex;
} // namespace

std::optional<Failure> configure (VelaProcessor& processor, const RenderOptions& options, bool reportClamping)
{
    // A relative state path resolves against the working folder. The order matters: a preset
    // overrides the loaded state, and --set values override both.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (options.stateIn.isNotEmpty())
        if (auto failure = loadState (processor, cwd.getChildFile (options.stateIn)))
            return failure;

    if (options.preset.isNotEmpty())
        if (auto failure = applyPreset (processor, options.preset))
            return failure;

    return applyAssignments (processor, options, reportClamping);
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    // Comparing the link targets catches a symbolic link to the same file. Both files must exist,
    // so an output that has not been created yet never matches.
    return a.exists() && b.exists() && a.getLinkedTarget() == b.getLinkedTarget();
}

std::unique_ptr<juce::AudioFormatReader> openInput (const juce::File& file, juce::String& error)
{
    const auto name = "'" + file.getFullPathName() + "'";
    if (! file.existsAsFile())
    {
        error = "input file " + name + " does not exist";
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
    {
        error = "cannot read " + name + " as a WAV or AIFF file";
        return nullptr;
    }

    // The channel count is a 16-bit field that JUCE's readers sign-extend, so
    // 65535 would otherwise come out as -1.
    const auto channels = reader->numChannels & 0xffffu;
    if (channels != 1 && channels != 2)
        error = name + " has " + juce::String (channels) + " channels; only mono and stereo files can be rendered";
    else if (reader->sampleRate <= 0.0)
        error = name + " has no valid sample rate";
    else if (const auto present = framesPresentInFile (file, *reader); present < reader->lengthInSamples)
        error = name + " is damaged: its header announces " + juce::String (reader->lengthInSamples)
              + " frames but the file holds " + juce::String (present);

    // A reader is returned only when no check set error, so error must be empty on entry.
    return error.isEmpty() ? std::move (reader) : nullptr;
}

std::optional<Failure> renderFile (const RenderOptions& options, const juce::File& inFile, const juce::File& outFile,
                                   const ProgressCallback& progressCallback)
{
    const auto outName = "'" + outFile.getFullPathName() + "'";
    // These path checks run before the input is opened, so rendering into the input fails without
    // reading anything.
    if (sameFile (inFile, outFile))
        return Failure { "output file must not be the input file" };
    if (outFile.isDirectory())
        return Failure { "output " + outName + " is a directory" };

    juce::String error;
    auto reader = openInput (inFile, error);
    if (reader == nullptr)
        return Failure { error };

    const auto outDir = outFile.getParentDirectory();
    if (! outDir.isDirectory())
        return Failure { "output folder '" + outDir.getFullPathName() + "' does not exist" };

    std::unique_ptr<VelaProcessor> processor;
    {
        // Only construction and configuration hold the lock, and any early return releases it.
        // Clamping is not reported here, so a render prints no per-file clamping notes.
        const std::scoped_lock lock (setUpMutex);
        processor = std::make_unique<VelaProcessor>();
        if (auto failure = configure (*processor, options, false))
            return failure;
    }

    const int numChannels = (int) reader->numChannels;
    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    if (! processor->setBusesLayout (layout))
        return Failure { "the processor refused a " + juce::String (numChannels) + "-channel layout" };

    const double sampleRate = reader->sampleRate;
    const int blockSize = options.blockSize;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    // High bells get their matched designs from a worker thread; starting only
    // once they are all designed makes every render of the same input identical.
    constexpr int kMatchedDesignTimeoutMs = 30000;
    if (! processor->waitForMatchedDesigns (kMatchedDesignTimeoutMs) && ! options.quiet)
        std::cerr << "vela-render: matched bell designs still pending after " << kMatchedDesignTimeoutMs / 1000
                  << " s; the output may differ between runs" << std::endl;

    // The hidden temporary file sits next to the output. PendingFile deletes it if a signal ends
    // the program, and the TemporaryFile destructor deletes it on any early return.
    juce::TemporaryFile temp (outFile, juce::TemporaryFile::useHiddenFile);
    const interrupt_cleanup::PendingFile pending (temp.getFile());
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            return Failure { "cannot write to " + outName };
        // A 32-bit depth makes the WAV writer store float samples. The unique_ptr keeps ownership
        // of the stream until the writer exists, so a failed creation still frees it.
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));
        if (writer == nullptr)
            return Failure { "cannot create a WAV writer for " + outName };
        stream.release(); // the writer owns it now
    }

    const juce::int64 inputLength = reader->lengthInSamples;
    // With compensation, the loop runs latency frames past the input's end, feeding silence, and
    // drops that many frames from the start. Example: 1000 input frames with latency 64 means 1064
    // frames processed, the first 64 dropped and 1000 written.
    const int latency = options.compensateLatency ? processor->getLatencySamples() : 0;
    const juce::int64 totalToProcess = inputLength + latency;
    const ProgressSink progress (progressCallback, inputLength);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 toSkip = latency;

    for (juce::int64 position = 0; position < totalToProcess;)
    {
        const int n = (int) std::min<juce::int64> (blockSize, totalToProcess - position);
        // avoidReallocating keeps the first block's memory; only the last block can be shorter
        // than blockSize.
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();
        if (position < inputLength)
        {
            const int fromFile = (int) std::min<juce::int64> (n, inputLength - position);
            // A mono file reads only the left channel; a stereo file reads both.
            if (! reader->read (&buffer, 0, fromFile, position, true, numChannels > 1))
                return Failure { "reading '" + inFile.getFullPathName() + "' failed" };
        }

        processor->processBlock (buffer, midi);

        // Skipping can span several blocks. For example, latency 700 with block size 512 drops all
        // of the first block and 188 frames of the second, which then writes 324.
        const int skipped = (int) std::min<juce::int64> (toSkip, n);
        toSkip -= skipped;
        if (n > skipped && ! writer->writeFromAudioSampleBuffer (buffer, skipped, n - skipped))
            return Failure { "writing " + outName + " failed" };

        position += n;
        progress.report (position);
    }

    // Destroying the writer finishes the WAV header and closes the stream, which must happen
    // before the file replaces the output.
    writer.reset();
    if (! temp.overwriteTargetFileWithTemporary())
        return Failure { "cannot move the finished file into place at " + outName };

    processor->releaseResources();
    return std::nullopt;
}
} // namespace render_job
