// vela-render: runs the plug-in's processor over an audio file, exactly as a host
// would call it, for batch work and end-to-end tests.

#include "core/HalcyonProcessor.h"
#include "presets/PresetManager.h"
#include "style/StyleGallery.h"
#include "tools/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kExitRuntimeError = 1;
constexpr int kExitUsageError = 2;

int fail (const juce::String& message, int code = kExitRuntimeError)
{
    std::cerr << "vela-render: " << message << std::endl;
    return code;
}

void printParameters (HalcyonProcessor& processor)
{
    const auto& params = processor.getParameters();
    for (int index = 0; index < params.size(); ++index)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        if (param == nullptr)
            continue;
        const auto& range = param->getNormalisableRange();
        const float defaultValue = param->getDefaultValue();
        std::cout << index << '\t' << param->getParameterID() << '\t' << param->getName (256) << '\t'
                  << juce::String (range.start) << '\t' << juce::String (range.end) << '\t'
                  << juce::String (param->convertFrom0to1 (defaultValue)) << '\t'
                  << param->getText (defaultValue, 256) << '\n';
    }
}

std::optional<juce::String> applyAssignments (HalcyonProcessor& processor, const RenderOptions& options)
{
    for (const auto& assignment : options.assignments)
    {
        auto* param = processor.parameters.getParameter (assignment.id);
        if (param == nullptr)
            return "unknown parameter '" + assignment.id + "' (see --list-parameters)";

        const auto& range = param->getNormalisableRange();
        const double clamped = juce::jlimit ((double) range.start, (double) range.end, assignment.value);
        if (clamped != assignment.value && ! options.quiet)
            std::cerr << "vela-render: " << assignment.id << " = " << assignment.value << " is outside "
                      << range.start << " .. " << range.end << ", clamped to " << clamped << std::endl;
        param->setValueNotifyingHost (param->convertTo0to1 ((float) clamped));
    }
    return std::nullopt;
}

void printPresets (HalcyonProcessor& processor)
{
    PresetManager library (processor);
    library.rescan();
    for (const auto& info : library.presets)
        std::cout << info.name << '\t' << info.category << '\t' << (info.isFactory ? "factory" : "user") << '\n';
}

// Edit distance ignoring case, for suggesting presets close to a mistyped name.
int editDistance (const juce::String& a, const juce::String& b)
{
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
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray names;
    for (size_t i = 0; i < ranked.size() && i < 3; ++i)
        names.add ("'" + ranked[i].second + "'");
    return names.joinIntoString (", ");
}

// A preset name wins over a file of the same name in the working folder.
std::optional<juce::String> applyPreset (HalcyonProcessor& processor, const juce::String& nameOrFile)
{
    PresetManager library (processor);
    library.rescan();

    const int index = library.indexOfName (nameOrFile);
    if (index >= 0)
    {
        if (! library.loadPreset (library.presets[(size_t) index]))
            return "preset '" + nameOrFile + "' cannot be read";
        return std::nullopt;
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    if (file.existsAsFile())
    {
        PresetManager::Info info;
        info.file = file;
        info.name = file.getFileNameWithoutExtension();
        if (auto document = library.readPresetXml (info); PresetManager::isPresetDocument (document.get()))
            info.name = document->getStringAttribute ("name", info.name);
        if (! library.loadPreset (info))
            return "'" + nameOrFile + "' is not a readable .kitepreset file";
        return std::nullopt;
    }

    return "unknown preset '" + nameOrFile + "'; closest: " + closestPresetNames (library.presets, nameOrFile)
         + " (see --list-presets)";
}

class ProgressBar
{
public:
    ProgressBar (bool shouldShow, juce::int64 totalSamples) : enabled (shouldShow), total (std::max<juce::int64> (1, totalSamples)) {}

    void update (juce::int64 done)
    {
        if (! enabled)
            return;
        const int percent = (int) (100 * done / total);
        if (percent == lastPercent)
            return;
        lastPercent = percent;
        const int filled = percent * kWidth / 100;
        std::cerr << "\r[" << std::string ((size_t) filled, '#') << std::string ((size_t) (kWidth - filled), ' ') << "] "
                  << percent << '%' << std::flush;
    }

    ~ProgressBar()
    {
        if (enabled && lastPercent >= 0)
            std::cerr << std::endl;
    }

private:
    static constexpr int kWidth = 40;
    bool enabled;
    juce::int64 total;
    int lastPercent = -1;
};

bool sameFile (const juce::File& a, const juce::File& b);

// The processor ignores a malformed state silently, as a host expects; on the
// command line a file that is not a state of this plug-in is an error.
std::optional<juce::String> loadState (HalcyonProcessor& processor, const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return "cannot read state file '" + file.getFullPathName() + "'";
    const auto xml = HalcyonProcessor::parseStateBlock (data.getData(), (int) data.getSize());
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (processor.parameters.state.getType().toString()))
        return "'" + file.getFullPathName() + "' is not a saved VELA EQ Iris state";
    processor.setStateInformation (data.getData(), (int) data.getSize());
    return std::nullopt;
}

std::optional<juce::String> saveState (HalcyonProcessor& processor, const juce::File& file, const juce::File& input)
{
    if (sameFile (file, input))
        return juce::String ("the state file must not be the input file");
    juce::MemoryBlock data;
    processor.getStateInformation (data);
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    if (! temp.getFile().replaceWithData (data.getData(), data.getSize()) || ! temp.overwriteTargetFileWithTemporary())
        return "cannot write state file '" + file.getFullPathName() + "'";
    return std::nullopt;
}

bool sameFile (const juce::File& a, const juce::File& b)
{
    if (a == b)
        return true;
    return a.exists() && b.exists() && a.getLinkedTarget() == b.getLinkedTarget();
}

int render (HalcyonProcessor& processor, const RenderOptions& options)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto inFile = cwd.getChildFile (options.input);
    const auto outFile = cwd.getChildFile (options.output);

    if (! inFile.existsAsFile())
        return fail ("input file '" + options.input + "' does not exist");
    if (sameFile (inFile, outFile))
        return fail ("output file must not be the input file");
    if (outFile.isDirectory())
        return fail ("output '" + options.output + "' is a directory");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (inFile));
    if (reader == nullptr)
        return fail ("cannot read '" + options.input + "' as a WAV or AIFF file");

    const int numChannels = (int) reader->numChannels;
    if (numChannels != 1 && numChannels != 2)
        return fail ("'" + options.input + "' has " + juce::String (numChannels)
                     + " channels; only mono and stereo files can be rendered");
    if (reader->sampleRate <= 0.0)
        return fail ("'" + options.input + "' has no valid sample rate");

    if (options.stateIn.isNotEmpty())
        if (auto error = loadState (processor, cwd.getChildFile (options.stateIn)))
            return fail (*error);

    if (options.preset.isNotEmpty())
        if (auto error = applyPreset (processor, options.preset))
            return fail (*error, kExitUsageError);

    if (auto error = applyAssignments (processor, options))
        return fail (*error, kExitUsageError);

    if (options.stateOut.isNotEmpty())
        if (auto error = saveState (processor, cwd.getChildFile (options.stateOut), inFile))
            return fail (*error);

    const auto channelSet = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (channelSet);
    layout.outputBuses.add (channelSet);
    if (! processor.setBusesLayout (layout))
        return fail ("the processor refused a " + juce::String (numChannels) + "-channel layout");

    const double sampleRate = reader->sampleRate;
    const int blockSize = options.blockSize;
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // High bells get their matched designs from a worker thread; starting only
    // once they are all designed makes every render of the same input identical.
    constexpr int kMatchedDesignTimeoutMs = 30000;
    if (! processor.waitForMatchedDesigns (kMatchedDesignTimeoutMs) && ! options.quiet)
        std::cerr << "vela-render: matched bell designs still pending after "
                  << kMatchedDesignTimeoutMs / 1000 << " s; the output may differ between runs" << std::endl;

    const auto outDir = outFile.getParentDirectory();
    if (! outDir.isDirectory())
        return fail ("output folder '" + outDir.getFullPathName() + "' does not exist");

    juce::TemporaryFile temp (outFile, juce::TemporaryFile::useHiddenFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (temp.getFile());
        if (! stream->openedOk())
            return fail ("cannot write to '" + options.output + "'");
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));
        if (writer == nullptr)
            return fail ("cannot create a WAV writer for '" + options.output + "'");
        stream.release(); // the writer owns it now
    }

    const juce::int64 inputLength = reader->lengthInSamples;
    const int latency = options.compensateLatency ? processor.getLatencySamples() : 0;
    const juce::int64 totalToProcess = inputLength + latency;
    const bool showProgress = ! options.quiet && isatty (STDERR_FILENO) != 0 && inputLength > (juce::int64) (5.0 * sampleRate);
    ProgressBar progress (showProgress, totalToProcess);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::int64 toSkip = latency;

    for (juce::int64 position = 0; position < totalToProcess;)
    {
        const int n = (int) std::min<juce::int64> (blockSize, totalToProcess - position);
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();
        if (position < inputLength)
        {
            const int fromFile = (int) std::min<juce::int64> (n, inputLength - position);
            if (! reader->read (&buffer, 0, fromFile, position, true, numChannels > 1))
                return fail ("reading '" + options.input + "' failed");
        }

        processor.processBlock (buffer, midi);

        const int skipped = (int) std::min<juce::int64> (toSkip, n);
        toSkip -= skipped;
        if (n > skipped && ! writer->writeFromAudioSampleBuffer (buffer, skipped, n - skipped))
            return fail ("writing '" + options.output + "' failed");

        position += n;
        progress.update (position);
    }

    writer.reset();
    if (! temp.overwriteTargetFileWithTemporary())
        return fail ("cannot move the finished file into place at '" + options.output + "'");

    processor.releaseResources();
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    if (auto error = options.parse (args))
        return fail (*error, kExitUsageError);

    if (options.action == RenderOptions::Action::help)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (options.action == RenderOptions::Action::gallery)
    {
        juce::String error;
        const auto files = StyleGallery::write (juce::File::getCurrentWorkingDirectory().getChildFile (options.galleryDir), error);
        if (error.isNotEmpty())
            return fail (error);
        if (! options.quiet)
            for (const auto& file : files)
                std::cout << file.getFullPathName() << "\n";
        return 0;
    }

    HalcyonProcessor processor;

    if (options.action == RenderOptions::Action::listParameters)
    {
        printParameters (processor);
        return 0;
    }

    if (options.action == RenderOptions::Action::listPresets)
    {
        printPresets (processor);
        return 0;
    }

    return render (processor, options);
}
