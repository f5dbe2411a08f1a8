#include "presets/PresetManager.h"
#include "core/StoredNames.h"

#include "core/SafeXml.h"

#include "core/VelaProcessor.h"

#include "VelaData.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
const char* const kPresetExtension = StoredNames::presetExtension;
const char* const kGlobalIds[] = { "mix", "eqMode", "vintageConsole", "punchySustain", "shelfDip" };
constexpr float kChangeThreshold = 0.0005f;
// Preset files are a few kilobytes; anything huge is not one of ours and is not
// worth reading into memory during a scan.
constexpr size_t kMaxPresetBytes = 16 * 1024 * 1024;

juce::String bandParamId (int band, int which)
{
    switch (which)
    {
        case 0: return VelaProcessor::getBandParamID (band);
        case 1: return VelaProcessor::getBandQParamID (band);
        case 2: return VelaProcessor::getBandTypeParamID (band);
        default: return VelaProcessor::getBandSlopeParamID (band);
    }
}

// Band attributes in the order of the band's parameters (gain, Q, type, slope).
const char* const kBandAttributes[] = { "gain", "q", "type", "slope" };


// Reals go through JUCE's text-to-double conversion; anything that is not a
// number reads as 0. A NaN (from "nan" text) would poison the parameter, so it
// counts as "not a number" too; infinities are clamped by the range later.
double readReal (const juce::XmlElement& element, const char* attribute)
{
    const double value = element.getStringAttribute (attribute).getDoubleValue();
    return std::isnan (value) ? 0.0 : value;
}

// Base-10 integer: optional sign, digits, everything after them ignored.
// Saturates instead of overflowing so "idx" of 4294967296 stays out of range.
juce::int64 readInteger (const juce::String& text)
{
    const auto trimmed = text.trimStart(); // keeps the characters alive while t walks them
    auto t = trimmed.getCharPointer();
    bool negative = false;
    if (*t == '-' || *t == '+')
        negative = (t.getAndAdvance() == '-');

    juce::int64 value = 0;
    while (t.isDigit())
    {
        value = std::min<juce::int64> (value * 10 + (t.getAndAdvance() - '0'), (juce::int64) 1 << 40);
    }
    return negative ? -value : value;
}

// The value the parameter will hold after being set to `plain`, normalised.
float normalisedAfterSet (const juce::RangedAudioParameter& param, double plain)
{
    const auto& range = param.getNormalisableRange();
    const float clamped = (float) juce::jlimit ((double) range.start, (double) range.end, plain);
    return range.convertTo0to1 (range.snapToLegalValue (clamped));
}

const juce::XmlElement* firstChildNamed (const juce::XmlElement& document, const char* tag)
{
    for (auto* child : document.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

bool isValidBandIndex (const juce::XmlElement& band, int& index)
{
    if (! band.hasAttribute ("idx"))
        return false;
    const auto value = readInteger (band.getStringAttribute ("idx"));
    if (value < 0 || value >= kNumBands)
        return false;
    index = (int) value;
    return true;
}
} // namespace

// The parameters a snapshot holds, looked up by name once: the preset strip
// asks whether the settings still match several times a second.
PresetManager::PresetManager (VelaProcessor& processorToUse) : processor (processorToUse)
{
    auto& params = processor.parameters;
    size_t i = 0;
    for (const auto* id : kGlobalIds)
        snapshotParameters[i++] = params.getParameter (id);
    for (int band = 0; band < kNumBands; ++band)
        for (int which = 0; which < 4; ++which)
            snapshotParameters[i++] = params.getParameter (bandParamId (band, which));
    jassert (std::find (snapshotParameters.begin(), snapshotParameters.end(), nullptr) == snapshotParameters.end());
}

juce::RangedAudioParameter& PresetManager::bandParameter (int band, int which) const
{
    return *snapshotParameters[snapshotHasGlobal.size() + (size_t) (4 * band + which)];
}

juce::File PresetManager::getUserPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile (StoredNames::presetProductFolder).getChildFile (StoredNames::presetFolder);
}

bool PresetManager::isPresetDocument (const juce::XmlElement* document)
{
    return document != nullptr && document->getTagName().equalsIgnoreCase (StoredNames::presetRootElement);
}

void PresetManager::rescan()
{
    presets.clear();

    for (int index = 0; index < VelaData::namedResourceListSize; ++index)
    {
        const juce::String fileName (VelaData::getNamedResourceOriginalFilename (VelaData::namedResourceList[index]));
        if (! fileName.endsWith (kPresetExtension))
            continue;

        Info info;
        info.isFactory = true;
        info.resourceIndex = index;
        auto document = readPresetXml (info);
        if (! isPresetDocument (document.get()))
            continue;

        info.name = document->getStringAttribute ("name", fileName.upToLastOccurrenceOf (".", false, false));
        info.category = document->getStringAttribute ("category", "Factory");
        presets.push_back (std::move (info));
    }

    const auto folder = getUserPresetFolder();
    if (folder.isDirectory())
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + kPresetExtension))
        {
            Info info;
            info.file = file;
            auto document = readPresetXml (info);
            if (! isPresetDocument (document.get()))
                continue;

            info.name = document->getStringAttribute ("name", file.getFileNameWithoutExtension());
            info.category = document->getStringAttribute ("category", "User");
            presets.push_back (std::move (info));
        }
    }

    std::stable_sort (presets.begin(), presets.end(),
                      [] (const Info& a, const Info& b)
                      {
                          if (a.isFactory != b.isFactory)
                              return a.isFactory;
                          if (a.isFactory)
                              return a.resourceIndex < b.resourceIndex;
                          return a.name.compareIgnoreCase (b.name) < 0;
                      });
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetXml (const Info& info) const
{
    if (info.isFactory)
    {
        if (info.resourceIndex < 0 || info.resourceIndex >= VelaData::namedResourceListSize)
            return nullptr;

        int size = 0;
        const auto* data = VelaData::getNamedResource (VelaData::namedResourceList[info.resourceIndex], size);
        if (data == nullptr || size <= 0)
            return nullptr;
        return parsePresetText (data, (size_t) size);
    }

    return readPresetFile (info.file);
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    if (! file.existsAsFile() || file.getSize() > (juce::int64) kMaxPresetBytes || ! file.loadFileAsData (bytes))
        return nullptr;
    return parsePresetText (bytes.getData(), bytes.getSize());
}

std::unique_ptr<juce::XmlElement> PresetManager::parsePresetText (const void* data, size_t size)
{
    if (size > kMaxPresetBytes)
        return nullptr;
    return parseStoredXml (data, size);
}

void PresetManager::applyXml (const juce::XmlElement& document)
{
    // The document's values are worked out first (every band back to its
    // default unless the document names it, the globals only where named), so
    // each parameter is written once, straight to its new value: the host
    // sees one change per parameter, and an undo step holds the real change.
    captureSnapshotFromXml (document);
    auto& history = processor.getEditHistory();
    for (size_t i = 0; i < snapshotHasGlobal.size(); ++i)
        if (snapshotHasGlobal[i])
            history.setValue (*snapshotParameters[i], snapshot[i]);

    const size_t bandStart = snapshotHasGlobal.size();
    for (int band = 0; band < kNumBands; ++band)
        for (int which = 0; which < 4; ++which)
            history.setValue (bandParameter (band, which), snapshot[bandStart + (size_t) (4 * band + which)]);

    // A preset describes the whole sound: every band it does not route or
    // bypass is heard on both channels.
    auto& bands = processor.getBandModel();
    for (int band = 0; band < kNumBands; ++band)
        bands.setRouting (band, snapshotRouting[(size_t) band].channel, snapshotRouting[(size_t) band].bypassed);

    // The display designer follows at once, so the graph shows the preset even
    // before the editor's next tick.
    for (int band = 0; band < kNumBands; ++band)
        processor.getBandModel().mirrorIntoDisplay (band);
}

void PresetManager::captureSnapshotFromXml (const juce::XmlElement& document)
{
    snapshot.clear();
    snapshot.reserve (kSnapshotSize);

    const auto* global = firstChildNamed (document, "Global");
    for (size_t i = 0; i < snapshotHasGlobal.size(); ++i)
    {
        const auto* id = kGlobalIds[i];
        auto& param = *snapshotParameters[i];
        snapshotHasGlobal[i] = global != nullptr && global->hasAttribute (id);
        snapshot.push_back (snapshotHasGlobal[i] ? normalisedAfterSet (param, readReal (*global, id)) : param.getDefaultValue());
    }

    const size_t bandStart = snapshot.size();
    for (int band = 0; band < kNumBands; ++band)
        for (int which = 0; which < 4; ++which)
            snapshot.push_back (bandParameter (band, which).getDefaultValue());

    snapshotRouting = {};
    for (auto* element : document.getChildIterator())
    {
        int band = 0;
        if (! element->getTagName().equalsIgnoreCase ("Band") || ! isValidBandIndex (*element, band))
            continue;
        for (int which = 0; which < 4; ++which)
            if (element->hasAttribute (kBandAttributes[which]))
                snapshot[bandStart + (size_t) (4 * band + which)] =
                    normalisedAfterSet (bandParameter (band, which), readReal (*element, kBandAttributes[which]));

        auto& routing = snapshotRouting[(size_t) band];
        if (element->hasAttribute ("ch"))
            routing.channel = (int) juce::jlimit<juce::int64> (0, 2, readInteger (element->getStringAttribute ("ch")));
        routing.bypassed = element->hasAttribute ("bypass") && readInteger (element->getStringAttribute ("bypass")) == 1;
    }
}

bool PresetManager::loadPreset (const Info& info)
{
    auto document = readPresetXml (info);
    if (! isPresetDocument (document.get()))
        return false;

    const ScopedEdit edit (processor.getEditHistory(), "load of preset " + info.name);
    applyXml (*document);
    currentName = info.name;
    processor.parameters.state.setProperty (StoredNames::presetNameProperty, currentName, nullptr);

    if (onPresetLoaded)
        onPresetLoaded();
    return true;
}

void PresetManager::restoreSnapshotFromState()
{
    currentName = processor.parameters.state.getProperty (StoredNames::presetNameProperty).toString();

    // A snapshot of another preset (say, of the other A/B slot) must not
    // linger: without a matching preset there is nothing to compare against.
    snapshot.clear();
    if (currentName.isEmpty())
        return;

    const int index = indexOfName (currentName);
    if (index < 0)
        return;
    if (auto document = readPresetXml (presets[(size_t) index]))
        captureSnapshotFromXml (*document);
}

int PresetManager::indexOfName (const juce::String& name) const
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;
    return -1;
}

bool PresetManager::isModified() const
{
    if (currentName.isEmpty() || snapshot.size() != (size_t) kSnapshotSize)
        return false;

    const auto differs = [this] (size_t i) { return std::abs (snapshotParameters[i]->getValue() - snapshot[i]) > kChangeThreshold; };
    for (size_t i = 0; i < snapshotParameters.size(); ++i)
        if ((i >= snapshotHasGlobal.size() || snapshotHasGlobal[i]) && differs (i))
            return true;

    for (int band = 0; band < kNumBands; ++band)
        if (processor.getBandChannel (band) != snapshotRouting[(size_t) band].channel
            || processor.isBandBypassed (band) != snapshotRouting[(size_t) band].bypassed)
            return true;
    return false;
}

juce::File PresetManager::fileForName (const juce::File& folder, const juce::String& name)
{
    auto stem = juce::File::createLegalFileName (name);
    if (stem.isEmpty())
        stem = "Preset";

    for (int copy = 1;; ++copy)
    {
        const auto candidate = folder.getChildFile ((copy == 1 ? stem : stem + " (" + juce::String (copy) + ")") + kPresetExtension);
        if (! candidate.exists())
            return candidate;

        auto document = readPresetFile (candidate);
        if (isPresetDocument (document.get()) && document->getStringAttribute ("name", candidate.getFileNameWithoutExtension()) == name)
            return candidate;
    }
}

std::unique_ptr<juce::XmlElement> PresetManager::createPresetXml (const juce::String& name) const
{
    auto document = std::make_unique<juce::XmlElement> (StoredNames::presetRootElement);
    document->setAttribute ("schema", 1);
    document->setAttribute ("name", name);
    document->setAttribute ("category", "User");

    auto& params = processor.parameters;
    auto* global = document->createNewChildElement ("Global");
    for (const auto* id : kGlobalIds)
        global->setAttribute (id, (double) params.getRawParameterValue (id)->load());

    for (int band = 0; band < kNumBands; ++band)
    {
        bool changed = false;
        for (int which = 0; which < 4 && ! changed; ++which)
        {
            const auto* param = params.getParameter (bandParamId (band, which));
            changed = std::abs (param->getValue() - param->getDefaultValue()) >= kChangeThreshold;
        }
        const int channel = processor.getBandChannel (band);
        const bool bypassed = processor.isBandBypassed (band);
        if (! changed && channel == 0 && ! bypassed)
            continue;

        auto* element = document->createNewChildElement ("Band");
        element->setAttribute ("idx", band);
        for (int which = 0; which < 4; ++which)
            element->setAttribute (kBandAttributes[which], (double) params.getRawParameterValue (bandParamId (band, which))->load());
        if (channel != 0)
            element->setAttribute ("ch", channel);
        if (bypassed)
            element->setAttribute ("bypass", 1);
    }
    return document;
}

juce::Result PresetManager::saveUserPreset (const juce::String& name)
{
    // Each refusal names the step that failed and, in parentheses, the
    // system's own reason, short enough for the save card to show.
    auto refused = [] (const juce::String& step, const juce::String& reason)
    {
        return juce::Result::fail (reason.isEmpty() ? step : step + " (" + reason + ")");
    };

    if (name.trim().isEmpty())
        return juce::Result::fail ("the name is empty");

    auto document = createPresetXml (name);

    const auto folder = getUserPresetFolder();
    if (const auto made = folder.createDirectory(); made.failed() || ! folder.isDirectory())
        return refused ("cannot create the preset folder", made.getErrorMessage());

    // The legal-file-name rule strips '/' and '\\', so the file always lands
    // directly inside the folder whatever the user typed.
    const auto target = fileForName (folder, name);
    if (target.getParentDirectory() != folder)
        return juce::Result::fail ("the name makes no file name");

    // Write next to the target under a short hidden name that the library
    // never lists, then rename over the target: rename(2) replaces atomically,
    // so a failed write or a full disk never destroys the preset being replaced.
    const auto temp = folder.getChildFile (juce::String (StoredNames::presetExtension) + "-save-" + juce::String::toHexString (juce::Random().nextInt64()) + ".tmp");
    auto written = juce::Result::ok();
    {
        juce::FileOutputStream out (temp);
        if (out.openedOk())
        {
            document->writeTo (out);
            out.flush();
        }
        written = out.getStatus();
    }
    if (written.failed())
    {
        temp.deleteFile();
        return refused ("cannot write the preset file", written.getErrorMessage());
    }
    if (std::rename (temp.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        const juce::String reason (std::strerror (errno));
        temp.deleteFile();
        return refused ("cannot write the preset file", reason);
    }

    rescan();
    currentName = name;
    processor.parameters.state.setProperty (StoredNames::presetNameProperty, name, nullptr);
    captureSnapshotFromXml (*document);
    return juce::Result::ok();
}
