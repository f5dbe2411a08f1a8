// vela_host_check: loads the built VST3 and LV2 plug-ins through JUCE's own
// plug-in hosting, as a JUCE-based host would, and checks what such a host
// sees: the name, the parameters, the latency, the bus layouts, processing at
// several rates and block sizes, state moved between the formats, and output
// equal to vela-render's for the same settings. Needs no display.

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace
{
const juce::String pluginName ("VELA EQ Iris");
constexpr int numPluginParameters = 491;

// Output of the same code on both sides; only float round-off of the
// host's buffers may differ (about -120 dBFS).
constexpr float renderTolerance = 1.0e-6f;

enum class Format { vst3, lv2 };

const char* formatName (Format format) { return format == Format::vst3 ? "VST3" : "LV2"; }

// One line of `vela-render --list-parameters`.
struct ParameterRow
{
    juce::String id, name, defaultText;
    double minimum = 0, maximum = 0, defaultValue = 0;
};

juce::String runRenderer (const juce::StringArray& arguments, int& exitCode)
{
    juce::ChildProcess process;
    juce::StringArray command { VELA_RENDER_PATH };
    command.addArray (arguments);
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        exitCode = -1;
        return "cannot start " + command[0];
    }
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (120000);
    exitCode = (int) process.getExitCode();
    return output;
}

const std::vector<ParameterRow>& rendererParameters()
{
    static const auto rows = []
    {
        int exitCode = 0;
        const auto listing = runRenderer ({ "--list-parameters" }, exitCode);
        std::vector<ParameterRow> result;
        for (const auto& line : juce::StringArray::fromLines (listing))
        {
            const auto fields = juce::StringArray::fromTokens (line, "\t", {});
            if (fields.size() == 7)
                result.push_back ({ fields[1], fields[2], fields[6],
                                    fields[3].getDoubleValue(), fields[4].getDoubleValue(), fields[5].getDoubleValue() });
        }
        return result;
    }();
    return rows;
}

// The parameter ID a host of the format sees for one of the plug-in's IDs.
juce::String hostParameterId (Format format, const juce::String& id)
{
    // JUCE's LV2 host names a patch parameter by its URI.
    if (format == Format::lv2)
        return "des:" + juce::String (VELA_LV2_URI) + ":" + id;
    // JUCE's VST3 wrapper hashes the ID and clears the sign bit for hosts
    // that mishandle negative IDs.
    return juce::String ((juce::uint32) id.hashCode() & 0x7fffffffu);
}

class Host
{
public:
    Host()
    {
        formats.addFormat (new juce::VST3PluginFormat());
        formats.addFormat (new juce::LV2PluginFormat());
    }

    std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate = 48000.0, int blockSize = 512)
    {
        const auto description = describe (format);
        if (description == nullptr)
            return nullptr;
        juce::String error;
        auto instance = formats.createPluginInstance (*description, sampleRate, blockSize, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

private:
    juce::AudioPluginFormat& formatOf (Format format)
    {
        const auto wanted = juce::String (formatName (format));
        for (int i = 0; i < formats.getNumFormats(); ++i)
            if (formats.getFormat (i)->getName() == wanted)
                return *formats.getFormat (i);
        throw std::logic_error ("format not registered");
    }

    std::unique_ptr<juce::PluginDescription> describe (Format format)
    {
        auto& pluginFormat = formatOf (format);
        juce::String identifier;
        if (format == Format::vst3)
        {
            identifier = juce::File (VELA_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
        }
        else
        {
            // LV2 hosts find plug-ins by URI in the bundles on their search path.
            pluginFormat.searchPathsForPlugins (juce::FileSearchPath (juce::File (VELA_LV2_BUNDLE).getParentDirectory().getFullPathName()),
                                                false, false);
            identifier = VELA_LV2_URI;
        }
        juce::OwnedArray<juce::PluginDescription> found;
        pluginFormat.findAllTypesForFile (found, identifier);
        if (found.size() != 1)
        {
            ADD_FAILURE() << formatName (format) << ": " << found.size() << " plug-ins found for " << identifier;
            return nullptr;
        }
        return std::make_unique<juce::PluginDescription> (*found[0]);
    }

    juce::AudioPluginFormatManager formats;
};

// JUCE's message manager, which the hosting needs (no window is ever
// opened), outlives every loaded plug-in.
class HostEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        pluginHost = std::make_unique<Host>();
        current = pluginHost.get();
    }

    void TearDown() override
    {
        current = nullptr;
        pluginHost.reset();
        juce.reset();
    }

    static inline Host* current = nullptr;

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<Host> pluginHost;
};

Host& host() { return *HostEnvironment::current; }

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, Format format, const juce::String& id)
{
    const auto hostId = hostParameterId (format, id);
    for (auto* parameter : plugin.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == hostId)
                return parameter;
    return nullptr;
}

const ParameterRow& rendererParameter (const juce::String& id)
{
    for (const auto& row : rendererParameters())
        if (row.id == id)
            return row;
    throw std::logic_error ("unknown parameter " + id.toStdString());
}

// A plain value set through the host interface, as automation would send it.
void setPlainValue (juce::AudioPluginInstance& plugin, Format format, const juce::String& id, double value)
{
    auto* parameter = findParameter (plugin, format, id);
    ASSERT_NE (parameter, nullptr) << id;
    const auto& row = rendererParameter (id);
    const auto normalised = (float) ((value - row.minimum) / (row.maximum - row.minimum));
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (normalised);
    parameter->endChangeGesture();
}

// Deterministic noise plus a low sine, different in each channel.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    juce::Random random (1234);
    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            signal.setSample (channel, i, 0.25f * (random.nextFloat() - 0.5f)
                                              + 0.2f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * (90.0 + 40.0 * channel) * i / sampleRate));
    return signal;
}

// Runs the whole signal through the plug-in in blocks of the given size.
juce::AudioBuffer<float> process (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;
    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const int length = std::min (blockSize, output.getNumSamples() - start);
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        plugin.processBlock (block, midi);
    }
    return output;
}

bool setChannels (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    return plugin.setBusesLayout ({ { set }, { set } });
}

// Prepares the plug-in as an offline bounce does, so that it settles every
// design before processing, as the renderer does.
void prepare (juce::AudioPluginInstance& plugin, double sampleRate, int announcedBlockSize)
{
    plugin.setNonRealtime (true);
    plugin.setRateAndBufferSizeDetails (sampleRate, announcedBlockSize);
    plugin.prepareToPlay (sampleRate, announcedBlockSize);
    // A VST3 plug-in announces its latency to the host through the message loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

float maxDifference (const juce::AudioBuffer<float>& hosted, int latency, const juce::AudioBuffer<float>& rendered, int from = 0)
{
    float worst = 0.0f;
    const int length = std::min (hosted.getNumSamples() - latency, rendered.getNumSamples());
    for (int channel = 0; channel < hosted.getNumChannels(); ++channel)
        for (int i = from; i < length; ++i)
            worst = std::max (worst, std::abs (hosted.getSample (channel, i + latency) - rendered.getSample (channel, i)));
    return worst;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (channel, i)))
                return false;
    return true;
}

// A folder of its own for the renderer's files, removed afterwards.
class Workspace
{
public:
    Workspace() { folder.createDirectory(); }
    ~Workspace() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

private:
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("vela_host_check", {}, false);
};

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& signal, double sampleRate)
{
    file.deleteFile();
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, (unsigned int) signal.getNumChannels(), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (juce::WavAudioFormat().createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> signal ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&signal, 0, signal.getNumSamples(), 0, true, true);
    return signal;
}

// --- The plug-in's own state inside each format's host state --------------

// JUCE's VST3 host keeps the component's state as base64 text in an XML block.
juce::MemoryBlock pluginStateFromVst3 (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock state;
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        state.fromBase64Encoding (xml->getChildElementAllSubText ("IComponent", {}));
    return state;
}

juce::MemoryBlock vst3HostState (const juce::MemoryBlock& pluginState)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (pluginState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (xml, hostState);
    return hostState;
}

// An LV2 host keeps the plug-in's state string as a literal in Turtle text.
juce::Range<int> lv2StateLiteral (const juce::String& turtle)
{
    const auto key = turtle.indexOf (juce::String (VELA_LV2_URI) + ":StateString");
    const auto open = key < 0 ? -1 : turtle.indexOfChar (key, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}

juce::MemoryBlock pluginStateFromLv2 (const juce::MemoryBlock& hostState)
{
    const auto turtle = hostState.toString();
    const auto literal = lv2StateLiteral (turtle);
    juce::MemoryBlock state;
    if (! literal.isEmpty())
        state.fromBase64Encoding (turtle.substring (literal.getStart(), literal.getEnd()));
    return state;
}

// The LV2 host state of `templateState` with the plug-in's state replaced.
juce::MemoryBlock lv2HostState (const juce::MemoryBlock& templateState, const juce::MemoryBlock& pluginState)
{
    const auto turtle = templateState.toString();
    const auto literal = lv2StateLiteral (turtle);
    const auto replaced = turtle.replaceSection (literal.getStart(), literal.getLength(), pluginState.toBase64Encoding());
    return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
}

// ---------------------------------------------------------------------------

class EachFormat : public ::testing::TestWithParam<Format>
{
};

INSTANTIATE_TEST_SUITE_P (Formats, EachFormat, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& caseInfo) { return std::string (formatName (caseInfo.param)); });

TEST_P (EachFormat, ShowsTheNameAndEveryParameterAsTheRendererLists)
{
    auto plugin = host().load (GetParam());
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), pluginName);

    const auto& rows = rendererParameters();
    ASSERT_EQ ((int) rows.size(), numPluginParameters);
    // Both hosts add the format's own bypass parameter; the LV2 host lists
    // the rest in the order of their URIs, a VST3 host in the plug-in's.
    const auto& parameters = plugin->getParameters();
    ASSERT_EQ (parameters.size(), numPluginParameters + 1);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    std::map<juce::String, juce::HostedAudioProcessorParameter*> byId;
    for (auto* each : parameters)
        if (each != bypass)
            if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (each))
                byId[hosted->getParameterID()] = hosted;
    ASSERT_EQ ((int) byId.size(), numPluginParameters);
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (parameters.getLast(), bypass);
        EXPECT_EQ (parameters[3], byId[hostParameterId (Format::vst3, "eqMode")]);
    }

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id.toStdString());
        auto* parameter = byId[hostParameterId (GetParam(), row.id)];
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getName (100), row.name);
        if (GetParam() == Format::vst3)
        {
            // The plug-in itself writes the text a VST3 host shows.
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), row.defaultText);
        }
        else if (parameter->isBoolean())
        {
            EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), row.defaultValue > 0.5 ? "On" : "Off");
        }
        else
        {
            // An LV2 host reads the plain range from the bundle and shows numbers.
            const auto tolerance = 1.0e-4 * (row.maximum - row.minimum);
            EXPECT_NEAR (parameter->getText (0.0f, 100).getDoubleValue(), row.minimum, tolerance);
            EXPECT_NEAR (parameter->getText (1.0f, 100).getDoubleValue(), row.maximum, tolerance);
            EXPECT_NEAR (parameter->getText (parameter->getDefaultValue(), 100).getDoubleValue(), row.defaultValue, tolerance);
        }
    }
}

struct LayoutCase
{
    Format format;
    int inputs, outputs;
    bool supported;
};

class Layouts : public ::testing::TestWithParam<LayoutCase>
{
};

// JUCE's LV2 wrapper writes one fixed set of ports: the stereo layout.
INSTANTIATE_TEST_SUITE_P (Formats, Layouts, ::testing::Values (
    LayoutCase { Format::vst3, 2, 2, true }, LayoutCase { Format::vst3, 1, 1, true }, LayoutCase { Format::vst3, 1, 2, false },
    LayoutCase { Format::lv2, 2, 2, true }, LayoutCase { Format::lv2, 1, 1, false }),
    [] (const auto& caseInfo)
    {
        return std::string (formatName (caseInfo.param.format)) + "_" + std::to_string (caseInfo.param.inputs) + "in_"
             + std::to_string (caseInfo.param.outputs) + "out";
    });

TEST_P (Layouts, AreOfferedAsTheFormatAllows)
{
    const auto& c = GetParam();
    auto plugin = host().load (c.format);
    ASSERT_NE (plugin, nullptr);
    const auto channels = [] (int n) { return n == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
    EXPECT_EQ (plugin->checkBusesLayoutSupported ({ { channels (c.inputs) }, { channels (c.outputs) } }), c.supported);
}

// --- Processing: equal to the renderer at every rate, size and layout -------

struct ProcessingCase
{
    Format format;
    double sampleRate;
    int channels;
    int announcedBlockSize;
    int blockSize; // larger than announced, or a single sample
};

class Processing : public ::testing::TestWithParam<ProcessingCase>
{
};

// Blocks longer than announced only for LV2: VST3 forbids them, and JUCE's
// VST3 wrapper copies each block into scratch space of the announced size.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, Processing, ::testing::Values (
    ProcessingCase { Format::vst3, 44100.0, 2, 512, 512 },
    ProcessingCase { Format::vst3, 48000.0, 1, 256, 256 },
    ProcessingCase { Format::vst3, 96000.0, 2, 64, 1 },
    ProcessingCase { Format::lv2, 44100.0, 2, 256, 256 },
    ProcessingCase { Format::lv2, 48000.0, 2, 64, 1 },
    ProcessingCase { Format::lv2, 96000.0, 2, 128, 777 }),
    [] (const auto& caseInfo)
    {
        const auto& c = caseInfo.param;
        return std::string (formatName (c.format)) + "_" + std::to_string ((int) c.sampleRate) + "Hz_"
             + std::to_string (c.channels) + "ch_block" + std::to_string (c.blockSize);
    });

// Settings set through the host's parameter interface: an oversampled mode
// (so that latency matters), a mix below 100 %, a boosted and a cut band.
// All have linear ranges, so that plain values map to normalised ones alike
// in both formats.
const std::vector<std::pair<juce::String, double>> hostSettings {
    { "eqMode", 1.0 }, { "mix", 0.5 }, { "band40", 6.0 }, { "band90", -4.5 }
};

TEST_P (Processing, HostedOutputEqualsTheRendererAfterLatency)
{
    const auto& c = GetParam();
    auto plugin = host().load (c.format, c.sampleRate, c.announcedBlockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (setChannels (*plugin, c.channels));
    for (const auto& [id, value] : hostSettings)
        setPlainValue (*plugin, c.format, id, value);

    prepare (*plugin, c.sampleRate, c.announcedBlockSize);
    const auto input = testSignal (c.channels, (int) (0.4 * c.sampleRate), c.sampleRate);
    const auto hosted = process (*plugin, input, c.blockSize);
    ASSERT_TRUE (allFinite (hosted));
    const int latency = plugin->getLatencySamples();
    EXPECT_GT (latency, 0) << "an oversampled mode reports its delay";

    Workspace workspace;
    writeWav (workspace.file ("in.wav"), input, c.sampleRate);
    juce::StringArray arguments { workspace.file ("in.wav").getFullPathName(), workspace.file ("out.wav").getFullPathName(),
                                  "--compensate-latency", "--quiet" };
    for (const auto& [id, value] : hostSettings)
        arguments.addArray ({ "--set", id + "=" + juce::String (value) });
    int exitCode = 0;
    const auto messages = runRenderer (arguments, exitCode);
    ASSERT_EQ (exitCode, 0) << messages;
    const auto rendered = readWav (workspace.file ("out.wav"));
    ASSERT_EQ (rendered.getNumChannels(), c.channels);

    // Values a host sends before playback arrive with the first block and
    // glide there; the renderer starts settled. Compare once they have settled.
    const int settled = (int) (0.1 * c.sampleRate);
    EXPECT_LT (maxDifference (hosted, latency, rendered, settled), renderTolerance);
    // Misaligned by one sample, the same signals differ clearly: the
    // comparison above does see the latency.
    EXPECT_GT (maxDifference (hosted, latency + 1, rendered, settled), 100.0f * renderTolerance);
}

TEST (Latency, BothFormatsReportTheSameDelayForAMode)
{
    std::map<Format, int> latencies;
    for (auto format : { Format::vst3, Format::lv2 })
    {
        auto plugin = host().load (format);
        ASSERT_NE (plugin, nullptr);
        setPlainValue (*plugin, format, "eqMode", 1.0);
        prepare (*plugin, 48000.0, 256);
        // An LV2 host learns the latency from the port after a run.
        process (*plugin, testSignal (2, 256, 48000.0), 256);
        latencies[format] = plugin->getLatencySamples();
    }
    EXPECT_GT (latencies[Format::vst3], 0);
    EXPECT_EQ (latencies[Format::vst3], latencies[Format::lv2]);
}

TEST_P (EachFormat, HostBypassDelaysTheInputByTheReportedLatency)
{
    auto plugin = host().load (GetParam());
    ASSERT_NE (plugin, nullptr);
    setPlainValue (*plugin, GetParam(), "eqMode", 1.0);
    setPlainValue (*plugin, GetParam(), "band60", 9.0);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    // Switched on while playing: JUCE's LV2 host resets the port on prepare.
    prepare (*plugin, 48000.0, 128);
    bypass->setValueNotifyingHost (1.0f);

    const auto input = testSignal (2, 4800, 48000.0);
    const auto output = process (*plugin, input, 128);
    const int latency = plugin->getLatencySamples();
    EXPECT_GT (latency, 0);
    // Settled after the switch into bypass that the first block may carry.
    EXPECT_LT (maxDifference (output, latency, input, 2400), 1.0e-6f);
}

// --- State saved by one format's host, restored by the other's --------------

struct StateCase
{
    Format from, to;
};

class StateAcrossFormats : public ::testing::TestWithParam<StateCase>
{
};

INSTANTIATE_TEST_SUITE_P (Directions, StateAcrossFormats, ::testing::Values (
    StateCase { Format::vst3, Format::lv2 }, StateCase { Format::lv2, Format::vst3 }),
    [] (const auto& caseInfo) { return std::string (formatName (caseInfo.param.from)) + "_to_" + formatName (caseInfo.param.to); });

juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance& plugin, Format format)
{
    juce::MemoryBlock hostState;
    plugin.getStateInformation (hostState);
    return format == Format::vst3 ? pluginStateFromVst3 (hostState) : pluginStateFromLv2 (hostState);
}

void restorePluginState (juce::AudioPluginInstance& plugin, Format format, const juce::MemoryBlock& pluginState)
{
    if (format == Format::vst3)
    {
        const auto hostState = vst3HostState (pluginState);
        plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
        return;
    }
    juce::MemoryBlock templateState;
    plugin.getStateInformation (templateState);
    const auto hostState = lv2HostState (templateState, pluginState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

TEST_P (StateAcrossFormats, RestoredSettingsSoundAsInTheRenderer)
{
    const auto [from, to] = GetParam();
    constexpr double sampleRate = 48000.0;
    auto source = host().load (from, sampleRate);
    ASSERT_NE (source, nullptr);
    const std::vector<std::pair<juce::String, double>> settings {
        { "eqMode", 4.0 }, { "band30", -6.0 }, { "band100", 3.0 }, { "bandType100", 0.0 }, { "mix", 0.75 }
    };
    for (const auto& [id, value] : settings)
        setPlainValue (*source, from, id, value);
    const auto saved = pluginStateOf (*source, from);
    ASSERT_GT (saved.getSize(), 0u);

    auto target = host().load (to, sampleRate);
    ASSERT_NE (target, nullptr);
    restorePluginState (*target, to, saved);
    prepare (*target, sampleRate, 512);
    const auto input = testSignal (2, 12000, sampleRate);
    const auto hosted = process (*target, input, 512);

    // An LV2 host hears of restored values from the plug-in's first run.
    // JUCE's VST3 host keeps showing the values it had before the restore,
    // although the plug-in has them (the output below shows it), so only the
    // LV2 host's view is checked.
    for (const auto& [id, value] : to == Format::lv2 ? settings : decltype (settings) {})
    {
        auto* parameter = findParameter (*target, to, id);
        ASSERT_NE (parameter, nullptr);
        const auto& row = rendererParameter (id);
        EXPECT_NEAR (row.minimum + parameter->getValue() * (row.maximum - row.minimum), value, 1.0e-3 * (row.maximum - row.minimum)) << id;
    }

    Workspace workspace;
    writeWav (workspace.file ("in.wav"), input, sampleRate);
    ASSERT_TRUE (workspace.file ("state.bin").replaceWithData (saved.getData(), saved.getSize()));
    int exitCode = 0;
    const auto messages = runRenderer ({ workspace.file ("in.wav").getFullPathName(), workspace.file ("out.wav").getFullPathName(),
                                         "--state-in", workspace.file ("state.bin").getFullPathName(), "--compensate-latency", "--quiet" },
                                       exitCode);
    ASSERT_EQ (exitCode, 0) << messages;
    EXPECT_LT (maxDifference (hosted, target->getLatencySamples(), readWav (workspace.file ("out.wav"))), renderTolerance);
}

} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new HostEnvironment());
    return RUN_ALL_TESTS();
}
