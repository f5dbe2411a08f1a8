/*
 * Runs the preset library against a processor inside a temporary home folder. rescan() lists the
 * factory presets from resources and then the user files. loadPreset() reads a document;
 * applyXml() writes its values into the parameters, band routing and bypass;
 * captureSnapshotFromXml() records the 489 normalised values the document stands for.
 * saveUserPreset() writes the current state to a file, adds it to the list and takes a new
 * snapshot. The tests check that a failure at any step leaves the current name, snapshot and
 * parameters as they were. The snapshot order is rebuilt here so snapshots can be compared entry
 * by entry.
 */
#include "TemporaryHome.h"
#include "TestHelpers.h"
#include "presets/PresetManager.h"

#include <set>

using namespace testing_helpers;

namespace
{
// Reads a parameter's plain, not normalised, value straight from the state.
float plain (VelaProcessor& p, const juce::String& id) { return p.parameters.getRawParameterValue (id)->load(); }

// Same order as the snapshot: the five globals, without selectedBand and active, then four ids per
// band. That makes 5 + 4·121 = 489 entries, with band b's gain at 5 + 4·b.
juce::StringArray snapshotOrder()
{
    juce::StringArray ids { "mix", "eqMode", "vintageConsole", "punchySustain", "shelfDip" };
    for (int b = 0; b < kNumBands; ++b)
        ids.addArray ({ VelaProcessor::getBandParamID (b), VelaProcessor::getBandQParamID (b),
                        VelaProcessor::getBandTypeParamID (b), VelaProcessor::getBandSlopeParamID (b) });
    return ids;
}

std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    auto document = juce::parseXML (juce::String (text));
    // A parse failure is recorded as a test failure, and nullptr is still returned to the caller.
    EXPECT_NE (document, nullptr) << text;
    return document;
}

class PresetLibrary : public ::testing::Test
{
protected:
    // Members are built in declaration order and destroyed in reverse, so the temporary home
    // exists before the processor and library are built and outlives them.
    TemporaryHome home;
    VelaProcessor processor;
    PresetManager library { processor };

    // The user preset folder inside the temporary home. Tests create it only when they need user
    // files.
    juce::File userFolder() const { return home.home.getChildFile ("Documents/KITE EQ/Presets"); }

    void writeUserFile (const juce::String& fileName, const juce::String& text)
    {
        ASSERT_TRUE (userFolder().createDirectory().wasOk());
        ASSERT_TRUE (userFolder().getChildFile (fileName).replaceWithText (text));
    }

    // On a missing name the failure is recorded and the index clamps to 0, so the first listed
    // preset is returned instead of reading past the vector.
    const PresetManager::Info& find (const juce::String& name)
    {
        const int index = library.indexOfName (name);
        EXPECT_GE (index, 0) << name;
        return library.presets[(size_t) std::max (0, index)];
    }

    bool load (const juce::String& name) { return library.loadPreset (find (name)); }

    // Checks the gain, Q, type and slope defaults, and channel 0 in both the audio engine and the
    // display designer. A reset that reached only one of them fails here.
    void expectBandAtDefault (int band)
    {
        EXPECT_FLOAT_EQ (plain (processor, VelaProcessor::getBandParamID (band)), 0.0f) << band;
        EXPECT_NEAR (plain (processor, VelaProcessor::getBandQParamID (band)), 4.318f, 1e-4f) << band;
        EXPECT_FLOAT_EQ (plain (processor, VelaProcessor::getBandTypeParamID (band)), 0.0f) << band;
        EXPECT_FLOAT_EQ (plain (processor, VelaProcessor::getBandSlopeParamID (band)), 0.0f) << band;
        EXPECT_EQ (processor.getAudioEngine().getBandChannel (band), 0) << band;
        EXPECT_EQ (processor.getDisplayDesigner().getBandChannel (band), 0) << band;
    }

    // What the preset bar's modified marker compares: every snapshot entry
    // against the parameter's current normalised value.
    void expectSnapshotMatchesParameters (const juce::String& context)
    {
        const auto ids = snapshotOrder();
        ASSERT_EQ (library.snapshot.size(), (size_t) ids.size()) << context;
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_NEAR (library.snapshot[(size_t) i], processor.parameters.getParameter (ids[i])->getValue(), 0.0005f)
                << context << ": " << ids[i];
    }
};
} // namespace

TEST_F (PresetLibrary, ListsTheNineteenFactoryPresetsInOrderWhenThereIsNoUserFolder)
{
    // The fixture's home starts empty, so only factory presets can be listed.
    ASSERT_FALSE (userFolder().exists());
    library.rescan();
    EXPECT_FALSE (userFolder().exists()) << "scanning must not create the folder";

    const std::pair<const char*, const char*> expected[] {
        { "Init", "Essentials" },
        { "Vocal - Male Lead", "Vocals" },
        { "Vocal - Female Lead", "Vocals" },
        { "Kick - Punch & Click", "Drums" },
        { "Snare - Crack & Body", "Drums" },
        { "Bass - Electric Definition", "Bass" },
        { "Acoustic - Strum Shine", "Guitars & Keys" },
        { "Piano / Pads - Sit Back", "Guitars & Keys" },
        { "Master - Gentle Glue", "Master" },
        { "Master - Tilt Bright", "Master" },
        { "Utility - Mud Cut", "Utility" },
        { "Utility - Telephone FX", "Utility" },
        { "Vocal - Radio Lead", "Vocals" },
        { "Drum Bus - Glue & Energy", "Drums" },
        { "Bass - 808 & Sub", "Bass" },
        { "Electric - Amp Focus", "Guitars & Keys" },
        { "Master - Air Lift", "Master" },
        { "Utility - Harshness Tamer", "Utility" },
        { "Utility - Pultec Low End", "Utility" },
    };
    ASSERT_EQ (library.presets.size(), std::size (expected));

    std::set<juce::String> categories;
    int previousResource = -1;
    for (size_t i = 0; i < library.presets.size(); ++i)
    {
        const auto& info = library.presets[i];
        EXPECT_EQ (info.name, expected[i].first);
        EXPECT_EQ (info.category, expected[i].second);
        EXPECT_TRUE (info.isFactory);
        // Factory entries have no file and are read through resourceIndex, which must rise
        // strictly along the list.
        EXPECT_EQ (info.file, juce::File());
        EXPECT_GT (info.resourceIndex, previousResource);
        previousResource = info.resourceIndex;
        EXPECT_NE (library.readPresetXml (info), nullptr) << info.name;
        categories.insert (info.category);
    }
    // Seven categories: Essentials, Vocals, Drums, Bass, Guitars & Keys, Master and Utility.
    EXPECT_EQ (categories.size(), 7u);

    // An index past the resources gives no document instead of failing.
    PresetManager::Info outOfRange;
    outOfRange.isFactory = true;
    outOfRange.resourceIndex = 1000;
    EXPECT_EQ (library.readPresetXml (outOfRange), nullptr);
}

TEST_F (PresetLibrary, UserPresetsFollowTheFactoryOnesSortedByNameIgnoringCase)
{
    // Only five of these files are listed: the two alphas, beta, bom and the unnamed one. broken,
    // bytes and instruction do not parse, foreign has another root element, other.xml has another
    // extension, and sub/deep lies in a subfolder the scan does not enter.
    writeUserFile ("b.kitepreset", R"(<KitePreset name="beta"/>)");
    writeUserFile ("a1.kitepreset", R"(<KitePreset name="Alpha"/>)");
    // The root element name is matched ignoring case, and a category attribute replaces the
    // default "User".
    writeUserFile ("a2.kitepreset", R"(<kitepreset name="alpha" category="Mine"/>)");
    writeUserFile ("Unnamed.v2.kitepreset", R"(<KitePreset/>)");
    writeUserFile ("broken.kitepreset", R"(<KitePreset name="broken" oops>)");
    writeUserFile ("foreign.kitepreset", R"(<PARAMETERS name="foreign"/>)");
    writeUserFile ("other.xml", R"(<KitePreset name="other"/>)");
    // Malformed UTF-8 would make JUCE's parser read past its buffer; such a
    // file is left out like any other unreadable one.
    const char badBytes[] = "<?xml version=\"1.0\" encoding=\"UTF-\xff\xff\xff\xff\"?><KitePreset name=\"bytes\"/>";
    // A leading byte-order mark does not stop the file from being read; it is listed as "bom".
    const char withBom[] = "\xef\xbb\xbf<KitePreset name=\"bom\"/>";
    ASSERT_TRUE (userFolder().getChildFile ("bytes.kitepreset").replaceWithData (badBytes, sizeof (badBytes) - 1));
    ASSERT_TRUE (userFolder().getChildFile ("bom.kitepreset").replaceWithData (withBom, sizeof (withBom) - 1));
    // A processing instruction followed by text inside an element sends JUCE's
    // parser into an endless loop; the file is left out instead.
    writeUserFile ("instruction.kitepreset", R"(<KitePreset name="instruction"> <?x?> text</KitePreset>)");
    ASSERT_TRUE (userFolder().getChildFile ("sub").createDirectory().wasOk());
    ASSERT_TRUE (userFolder().getChildFile ("sub/deep.kitepreset").replaceWithText (R"(<KitePreset name="deep"/>)"));

    library.rescan();
    // 19 factory presets + 5 user presets = 24.
    ASSERT_EQ (library.presets.size(), 24u);
    for (size_t i = 0; i < 19; ++i)
        EXPECT_TRUE (library.presets[i].isFactory);

    juce::StringArray listed;
    for (size_t i = 19; i < library.presets.size(); ++i)
        listed.add (library.presets[i].name);
    // "Alpha" and "alpha" compare equal ignoring case, so either order is accepted; the test only
    // asks that both are listed.
    EXPECT_TRUE (listed[0].equalsIgnoreCase ("alpha") && listed[1].equalsIgnoreCase ("alpha") && listed[0] != listed[1])
        << listed.joinIntoString (", ");
    EXPECT_EQ (listed[2], "beta");
    EXPECT_EQ (listed[3], "bom");
    EXPECT_EQ (listed[4], "Unnamed.v2") << "default name: file name up to its last '.'";
    EXPECT_EQ (library.indexOfName ("bytes"), -1);
    EXPECT_EQ (library.indexOfName ("instruction"), -1);

    // indexOfName matches the exact spelling, so "alpha" finds the entry read from a2.
    const auto& lower = find ("alpha");
    EXPECT_EQ (lower.category, "Mine");
    EXPECT_FALSE (lower.isFactory);
    EXPECT_EQ (lower.resourceIndex, -1);
    EXPECT_EQ (lower.file, userFolder().getChildFile ("a2.kitepreset"));
    EXPECT_EQ (find ("beta").category, "User");
}

TEST_F (PresetLibrary, UserPresetsWithEqualNamesKeepTheFolderListingOrder)
{
    writeUserFile ("a1.kitepreset", R"(<KitePreset name="Alpha"/>)");
    writeUserFile ("a2.kitepreset", R"(<KitePreset name="alpha"/>)");
    library.rescan();

    // The expected order comes from findChildFiles itself, so the test holds whatever order the
    // file system gives; presets with equal names must keep that order.
    juce::Array<juce::File> listing = userFolder().findChildFiles (juce::File::findFiles, false, "*.kitepreset");
    ASSERT_EQ (library.presets.size(), 21u);
    EXPECT_EQ (library.presets[19].file, listing[0]);
    EXPECT_EQ (library.presets[20].file, listing[1]);
}

TEST_F (PresetLibrary, InitResetsEveryBandAndRoutingButKeepsTheGlobals)
{
    library.rescan();
    // Globals, four bands and two routings are all changed before Init, so each kind of state has
    // something to reset.
    const std::pair<const char*, float> globals[] {
        { "mix", 0.4f }, { "eqMode", 3.0f }, { "vintageConsole", 2.0f }, { "punchySustain", 0.8f }, { "shelfDip", 0.2f }
    };
    for (const auto& [id, value] : globals)
        setPlain (processor, id, value);
    for (int band : { 0, 37, 60, 120 })
        setBand (processor, band, 5.0f, 2.0f, 2, 0.5f);
    // A document with only ch attributes routes band 7 to channel 1 and band 100 to channel 2 and
    // leaves their values alone.
    library.applyXml (*xml (R"(<KitePreset><Band idx="7" ch="1"/><Band idx="100" ch="2"/></KitePreset>)"));
    ASSERT_EQ (processor.getAudioEngine().getNumRoutedBands(), 2);

    ASSERT_TRUE (load ("Init"));

    for (int band = 0; band < kNumBands; ++band)
        expectBandAtDefault (band);
    EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), 0);
    for (int band = 0; band < kNumBands; ++band)
        EXPECT_EQ (processor.getDisplayDesigner().getBandChannel (band), 0) << "band " << band;
    // Routing is also stored as a state property holding one digit per band, so after Init it is
    // 121 zeros.
    EXPECT_EQ (processor.parameters.state.getProperty ("bandChannel").toString(), juce::String::repeatedString ("0", kNumBands));
    for (const auto& [id, value] : globals)
        EXPECT_NEAR (plain (processor, id), value, 1e-6f) << id;
    EXPECT_EQ (processor.getDisplayDesigner().getBandType (60), Bell);
    EXPECT_EQ (processor.getDisplayDesigner().getBandGain (60), 0.0f);

    // The loaded name is kept both in the library and in the state, where
    // restoreSnapshotFromState() reads it back.
    EXPECT_EQ (library.currentName, "Init");
    EXPECT_EQ (processor.parameters.state.getProperty ("kitePresetName").toString(), "Init");

    // The snapshot describes the document, whose absent globals are defaults,
    // not the globals the parameters kept.
    ASSERT_EQ (library.snapshot.size(), 489u);
    EXPECT_FLOAT_EQ (library.snapshot[0], processor.parameters.getParameter ("mix")->getDefaultValue());
    EXPECT_FLOAT_EQ (library.snapshot[1], processor.parameters.getParameter ("eqMode")->getDefaultValue());
    // With the globals back at their defaults, the parameters now equal what the snapshot holds.
    for (const auto& [id, value] : globals)
        setPlain (processor, id, processor.parameters.getParameter (id)->convertFrom0to1 (
                                     processor.parameters.getParameter (id)->getDefaultValue()));
    expectSnapshotMatchesParameters ("Init with the globals back at their defaults");
}

TEST_F (PresetLibrary, LoadingAPresetAfterAnotherLeavesNoBandBehind)
{
    library.rescan();
    int hooks = 0;
    // onPresetLoaded runs once per successful load, so the two loads below give 2.
    library.onPresetLoaded = [&] { ++hooks; };

    ASSERT_TRUE (load ("Vocal - Male Lead"));
    EXPECT_EQ (plain (processor, "bandType22"), (float) LowCut);
    EXPECT_NEAR (plain (processor, "bandSlope22"), 0.14f, 1e-6f) << "0.143 snaps to the 0.01 grid";
    EXPECT_NEAR (plain (processor, "band45"), -2.5f, 1e-5f);
    EXPECT_EQ (processor.getDisplayDesigner().getBandType (22), LowCut);

    // Bands 22 and 45, set by the previous preset, must come back to their defaults instead of
    // keeping those values.
    ASSERT_TRUE (load ("Master - Tilt Bright"));
    expectBandAtDefault (22);
    expectBandAtDefault (45);
    EXPECT_EQ (processor.getDisplayDesigner().getBandType (22), Bell);
    EXPECT_NEAR (plain (processor, "band34"), -1.0f, 1e-5f);
    EXPECT_EQ (plain (processor, "bandType34"), (float) LowShelf);
    EXPECT_NEAR (processor.getDisplayDesigner().getBandGain (34), -1.0f, 1e-5f);
    EXPECT_EQ (processor.getDisplayDesigner().getBandType (86), HighShelf);
    EXPECT_EQ (hooks, 2);
    expectSnapshotMatchesParameters ("Tilt Bright");

    // Every factory preset, loaded in turn, leaves parameters equal to its snapshot.
    for (const auto& info : std::vector<PresetManager::Info> (library.presets))
    {
        ASSERT_TRUE (library.loadPreset (info));
        expectSnapshotMatchesParameters (info.name);
    }
}

TEST_F (PresetLibrary, ReadsDocumentsForgivingly)
{
    struct Case
    {
        const char* what;
        const char* document;
        std::vector<std::pair<juce::String, float>> expected; // plain values
        std::vector<std::pair<int, int>> channels;           // band, routing
    };
    // idx="4294967296" (2^32) is skipped: band0 stays 0 instead of the value wrapping to index 0,
    // while "  7 " is read despite its spaces. Routing ch="7" clamps to 2, "-3" clamps to 0, and
    // "2junk" reads its leading 2. Text values read as 0 and are then clamped, so q="wide" becomes
    // 0.5. Gain 99 clamps to 12, type 2.6 rounds to 3 and slope 0.456 snaps to 0.46. idx="x" reads
    // as 0, so its q="3" lands on band 0, unlike a missing idx. eqMode="9" clamps to 5.
    const Case cases[] {
        { "out-of-range and missing indices are skipped",
          R"(<KitePreset><Band idx="121" gain="5"/><Band idx="-1" gain="5"/><Band idx="4294967296" gain="5"/>
             <Band gain="5"/><Band idx="120" gain="6"/><Band idx="  7 " gain="1"/></KitePreset>)",
          { { "band0", 0.0f }, { "band120", 6.0f }, { "band7", 1.0f } }, {} },
        { "channel routing is clamped",
          R"(<KitePreset><Band idx="3" ch="7"/><Band idx="4" ch="1"/><Band idx="5" ch="-3"/><Band idx="6" ch="2junk"/></KitePreset>)",
          {}, { { 3, 2 }, { 4, 1 }, { 5, 0 }, { 6, 2 } } },
        { "non-numbers read as 0 and are then clamped and snapped",
          R"(<KitePreset><Band idx="10" gain="loud" q="wide" type="bell" slope="nan"/>
             <Band idx="11" gain="99" q="0.1" type="2.6" slope="0.456"/><Band idx="x" q="3"/></KitePreset>)",
          { { "bandQ0", 3.0f }, { "band10", 0.0f }, { "bandQ10", 0.5f }, { "bandType10", 0.0f }, { "bandSlope10", 0.0f },
            { "band11", 12.0f }, { "bandQ11", 0.5f }, { "bandType11", 3.0f }, { "bandSlope11", 0.46f } }, {} },
        { "duplicate indices: the later element wins attribute by attribute",
          R"(<KitePreset><Band idx="5" gain="3" q="2" slope="0.5"/><Band idx="5" gain="-4" type="1"/></KitePreset>)",
          { { "band5", -4.0f }, { "bandQ5", 2.0f }, { "bandType5", 1.0f }, { "bandSlope5", 0.5f } }, {} },
        { "element names ignore case, unknown content is ignored",
          R"(<KitePreset><GLOBAL mix="0.25" eqMode="9" bogus="1"/><band idx="8" gain="2.5" colour="red"/><Knob idx="9" gain="3"/></KitePreset>)",
          { { "mix", 0.25f }, { "eqMode", 5.0f }, { "band8", 2.5f }, { "band9", 0.0f } }, {} },
    };

    library.rescan();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Init resets every band and all routing first, so each case starts from the same state
        // and nothing leaks in from the previous case.
        ASSERT_TRUE (load ("Init"));
        auto document = xml (c.document);
        ASSERT_NE (document, nullptr);
        library.applyXml (*document);
        // The snapshot comes from the same document, so after the apply it must equal the
        // parameters, clamped and snapped values included.
        library.captureSnapshotFromXml (*document);

        for (const auto& [id, value] : c.expected)
            EXPECT_NEAR (plain (processor, id), value, 1e-4f) << id;
        int routed = 0;
        for (const auto& [band, channel] : c.channels)
        {
            EXPECT_EQ (processor.getAudioEngine().getBandChannel (band), channel) << band;
            EXPECT_EQ (processor.getDisplayDesigner().getBandChannel (band), channel) << band;
            // The routing string holds one digit per band: '0' plus the channel.
            EXPECT_EQ (processor.parameters.state.getProperty ("bandChannel").toString()[band], '0' + channel) << band;
            routed += channel != 0 ? 1 : 0;
        }
        // Only bands with a non-zero channel count as routed.
        EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), routed);
        expectSnapshotMatchesParameters (c.what);
    }
}

TEST_F (PresetLibrary, AnUnreadablePresetChangesNothing)
{
    // This file parses at scan time and is then broken in three ways after the scan.
    writeUserFile ("ok.kitepreset", R"(<KitePreset name="ok"><Band idx="2" gain="3"/></KitePreset>)");
    library.rescan();
    ASSERT_TRUE (load ("Utility - Mud Cut"));
    const auto snapshotBefore = library.snapshot;

    // The file breaks between the scan and the click.
    userFolder().getChildFile ("ok.kitepreset").replaceWithText ("<KitePreset name=\"ok\"><Band");
    // Truncated XML, a different root element and a missing file each make loadPreset return
    // false.
    EXPECT_FALSE (load ("ok"));
    userFolder().getChildFile ("ok.kitepreset").replaceWithText ("<Other/>");
    EXPECT_FALSE (load ("ok"));
    userFolder().getChildFile ("ok.kitepreset").deleteFile();
    EXPECT_FALSE (load ("ok"));

    // None of the failed loads changed the name, the snapshot or the parameters: band46 keeps Mud
    // Cut's −3 dB, and band2 never gets the file's 3 dB.
    EXPECT_EQ (library.currentName, "Utility - Mud Cut");
    EXPECT_EQ (library.snapshot, snapshotBefore);
    EXPECT_NEAR (plain (processor, "band46"), -3.0f, 1e-5f);
    EXPECT_FLOAT_EQ (plain (processor, "band2"), 0.0f);
}

TEST_F (PresetLibrary, SnapshotHolds489ValuesInParameterOrder)
{
    // Capturing needs no rescan, because it reads only the given document.
    library.captureSnapshotFromXml (*xml (
        R"(<KitePreset><Global mix="0.333" eqMode="2.4"/><Band idx="0" gain="6" ch="2"/><Band idx="120" type="7" q="20"/></KitePreset>)"));
    ASSERT_EQ (library.snapshot.size(), 489u);

    const auto ids = snapshotOrder();
    auto normalised = [&] (const juce::String& id, float plainValue)
    { return processor.parameters.getParameter (id)->convertTo0to1 (plainValue); };

    // mix 0.333 snaps to 0.33 on the 0.01 grid, and eqMode 2.4 snaps to 2.
    EXPECT_NEAR (library.snapshot[0], normalised ("mix", 0.33f), 1e-6f);
    EXPECT_NEAR (library.snapshot[1], normalised ("eqMode", 2.0f), 1e-6f);
    EXPECT_NEAR (library.snapshot[3], processor.parameters.getParameter ("punchySustain")->getDefaultValue(), 1e-6f);
    // Index 5 is band0's gain; the ch="2" on the same element does not enter the snapshot.
    EXPECT_NEAR (library.snapshot[5], normalised ("band0", 6.0f), 1e-6f);
    // 5 + 4·120 + 1 is bandQ120 and + 2 is bandType120. q 20 and type 7 are the tops of their
    // ranges, so both normalise to 1.
    EXPECT_NEAR (library.snapshot[5 + 4 * 120 + 1], 1.0f, 1e-6f);
    EXPECT_NEAR (library.snapshot[5 + 4 * 120 + 2], 1.0f, 1e-6f);
    // Entries the document leaves out hold defaults; for example, index 100 = 5 + 4·23 + 3 is
    // bandSlope23.
    for (int i : { 2, 4, 6, 7, 8, 9, 100, 5 + 4 * 120, 5 + 4 * 120 + 3 })
        EXPECT_NEAR (library.snapshot[(size_t) i], processor.parameters.getParameter (ids[i])->getDefaultValue(), 1e-6f) << ids[i];

    // Capturing a snapshot never touches the parameters or the routing.
    EXPECT_FLOAT_EQ (plain (processor, "band0"), 0.0f);
    EXPECT_EQ (processor.getAudioEngine().getBandChannel (0), 0);
}

TEST_F (PresetLibrary, RestoringTheSnapshotFromTheStateLeavesParametersAlone)
{
    library.rescan();
    // Band 50 is changed so the test can show that restoring the snapshot does not apply the
    // preset.
    setBand (processor, 50, 4.0f, 1.0f);
    processor.parameters.state.setProperty ("kitePresetName", "Master - Air Lift", nullptr);

    // The name comes from the state, and the snapshot is taken from that preset's document, as a
    // fresh manager capturing the same document confirms.
    library.restoreSnapshotFromState();
    EXPECT_EQ (library.currentName, "Master - Air Lift");
    PresetManager reference (processor);
    reference.captureSnapshotFromXml (*library.readPresetXml (find ("Master - Air Lift")));
    EXPECT_EQ (library.snapshot, reference.snapshot);
    // band50 keeps its 4 dB, so the preset's values were not written into the parameters.
    EXPECT_NEAR (plain (processor, "band50"), 4.0f, 1e-5f);
    EXPECT_FLOAT_EQ (plain (processor, "band103"), 0.0f);

    // A name no longer in the library leaves nothing to compare against.
    processor.parameters.state.setProperty ("kitePresetName", "master - air lift", nullptr);
    // The lookup matches the exact spelling, so the lowercase name finds nothing and the snapshot
    // is left empty.
    library.restoreSnapshotFromState();
    EXPECT_TRUE (library.snapshot.empty());
}

TEST_F (PresetLibrary, SavingDefaultsWritesAGlobalElementAndNoBand)
{
    library.rescan();
    // With every parameter at its default, the file holds only a Global element.
    ASSERT_TRUE (library.saveUserPreset ("Plain"));

    const auto file = userFolder().getChildFile ("Plain.kitepreset");
    ASSERT_TRUE (file.existsAsFile());
    const auto text = file.loadFileAsString();
    // The declaration ends in CRLF, and the root element carries schema, name and category in that
    // order.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text;
    EXPECT_TRUE (text.contains ("<KitePreset schema=\"1\" name=\"Plain\" category=\"User\">")) << text;
    EXPECT_TRUE (text.contains ("mix=\"1.0\"")) << "whole numbers end in .0: " << text;

    auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    ASSERT_EQ (document->getNumChildElements(), 1);
    const auto* global = document->getChildElement (0);
    EXPECT_EQ (global->getTagName(), "Global");
    // All five globals are written even at their defaults, in snapshot order.
    ASSERT_EQ (global->getNumAttributes(), 5);
    const char* order[] { "mix", "eqMode", "vintageConsole", "punchySustain", "shelfDip" };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (global->getAttributeName (i), order[i]);

    EXPECT_EQ (library.currentName, "Plain");
    EXPECT_EQ (processor.parameters.state.getProperty ("kitePresetName").toString(), "Plain");
    // User presets are listed after the 19 factory ones.
    EXPECT_GE (library.indexOfName ("Plain"), 19);
    expectSnapshotMatchesParameters ("after saving");
}

TEST_F (PresetLibrary, SavedPresetsLoadBackIncludingRouting)
{
    library.rescan();
    // One change of each kind: a global, a full band with type and slope, a band whose only change
    // is Q, routing alone, bypass alone, and routing with bypass.
    setPlain (processor, "eqMode", 4.0f);
    setBand (processor, 12, -3.5f, 2.0f, LowShelf, 0.25f);
    setPlain (processor, "bandQ40", 7.0f); // changes only Q
    // The file checked below shows band 90 on channel 1, band 12 bypassed, and band 100 on channel
    // 2 and bypassed.
    processor.setBandRouting (90, 1, false);
    processor.setBandRouting (12, 0, true);
    processor.setBandRouting (100, 2, true); // bypassed and routed, its values at their defaults
    ASSERT_TRUE (library.saveUserPreset ("Mine"));

    auto document = juce::parseXML (userFolder().getChildFile ("Mine.kitepreset"));
    ASSERT_NE (document, nullptr);
    juce::StringArray bands;
    for (auto* band : document->getChildWithTagNameIterator ("Band"))
        bands.add (band->getStringAttribute ("idx") + (band->hasAttribute ("ch") ? ":" + band->getStringAttribute ("ch") : "")
                   + (band->hasAttribute ("bypass") ? "/bypass=" + band->getStringAttribute ("bypass") : ""));
    // Only bands that differ from the defaults in a value, a channel or bypass are written, in
    // index order. ch and bypass appear only when set, and band 40 is written for its Q alone.
    EXPECT_EQ (bands.joinIntoString (" "), "12/bypass=1 40 90:1 100:2/bypass=1");

    // A preset describes the whole sound: loading one brings every band back.
    ASSERT_TRUE (load ("Init"));
    EXPECT_EQ (processor.getAudioEngine().getBandChannel (90), 0);
    // Init clears bypass as well as routing, in the processor, the engine and the display
    // designer.
    for (const int band : { 12, 100 })
    {
        EXPECT_FALSE (processor.isBandBypassed (band));
        EXPECT_FALSE (processor.getAudioEngine().isBandBypassed (band));
        EXPECT_FALSE (processor.getDisplayDesigner().isBandBypassed (band));
    }

    // Loading the file brings back bypass in all three places, the routing and every value changed
    // above.
    ASSERT_TRUE (load ("Mine"));
    for (const int band : { 12, 100 })
    {
        EXPECT_TRUE (processor.isBandBypassed (band));
        EXPECT_TRUE (processor.getAudioEngine().isBandBypassed (band));
        EXPECT_TRUE (processor.getDisplayDesigner().isBandBypassed (band));
    }
    EXPECT_EQ (processor.getBandChannel (100), 2);
    EXPECT_NEAR (plain (processor, "band12"), -3.5f, 1e-5f);
    EXPECT_EQ (plain (processor, "bandType12"), (float) LowShelf);
    EXPECT_NEAR (plain (processor, "bandSlope12"), 0.25f, 1e-6f);
    EXPECT_NEAR (plain (processor, "bandQ40"), 7.0f, 1e-5f);
    EXPECT_EQ (plain (processor, "eqMode"), 4.0f);
    EXPECT_EQ (processor.getAudioEngine().getBandChannel (90), 1);
    EXPECT_EQ (processor.getDisplayDesigner().getBandChannel (90), 1);
}

TEST_F (PresetLibrary, SavingKeepsTheFileInsideTheFolderWhateverTheName)
{
    library.rescan();
    // Slashes, backslashes and colons are dropped from the file name so the file stays in the
    // folder; the preset itself keeps the name as given.
    ASSERT_TRUE (library.saveUserPreset ("Drums/Kick"));
    ASSERT_TRUE (library.saveUserPreset ("../../escape"));
    ASSERT_TRUE (library.saveUserPreset ("a\\b:c"));

    juce::StringArray files;
    for (const auto& f : userFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
        files.add (f.getFileName());
    files.sort (true);
    // The sort ignores case. "../../escape" becomes "....escape" because only the slashes are
    // removed and the dots stay.
    EXPECT_EQ (files.joinIntoString ("|"), "....escape.kitepreset|abc.kitepreset|DrumsKick.kitepreset");
    // Neither parent folder that the name points at received a file.
    EXPECT_FALSE (home.home.getChildFile ("Documents/escape.kitepreset").exists());
    EXPECT_FALSE (home.home.getChildFile ("Documents/KITE EQ/escape.kitepreset").exists());

    // find looks up the preset name, which keeps its slash even though the file name does not.
    EXPECT_EQ (find ("Drums/Kick").file, userFolder().getChildFile ("DrumsKick.kitepreset"));
    EXPECT_EQ (find ("../../escape").file.getParentDirectory(), userFolder());
    EXPECT_FALSE (library.saveUserPreset ("   ")) << "a blank name is never saved";
}

TEST_F (PresetLibrary, SavingTheSameNameTwiceKeepsOneFileWithTheSecondVersion)
{
    library.rescan();
    setPlain (processor, "band10", 3.0f);
    ASSERT_TRUE (library.saveUserPreset ("Twice"));
    setPlain (processor, "band10", -2.0f);
    // Saving the same name again replaces the first file, so there is one file and 19 + 1 presets.
    ASSERT_TRUE (library.saveUserPreset ("Twice"));

    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 1);
    EXPECT_EQ (library.presets.size(), 20u);

    // Loading Init in between means the final check sees the file's −2 dB and not a value left in
    // the parameter.
    ASSERT_TRUE (load ("Init"));
    ASSERT_TRUE (load ("Twice"));
    EXPECT_NEAR (plain (processor, "band10"), -2.0f, 1e-5f);
}

TEST_F (PresetLibrary, AFailedSaveChangesNothing)
{
    library.rescan();
    ASSERT_TRUE (load ("Utility - Mud Cut"));
    // band70 now differs from the loaded preset, so a save would have something new to write.
    setPlain (processor, "band70", 5.0f);
    const auto snapshotBefore = library.snapshot;

    // A name whose file name is too long for the file system.
    const auto longName = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 128);
    ASSERT_TRUE (userFolder().createDirectory().wasOk());

    // A failed save keeps the name, snapshot, list and stored name, and the empty folder shows
    // that no partial file was left.
    EXPECT_FALSE (library.saveUserPreset (longName));
    EXPECT_EQ (library.currentName, "Utility - Mud Cut");
    EXPECT_EQ (library.snapshot, snapshotBefore);
    EXPECT_EQ (library.presets.size(), 19u);
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0)
        << "no temporary file is left behind";
    EXPECT_EQ (processor.parameters.state.getProperty ("kitePresetName").toString(), "Utility - Mud Cut");

    // The documents path is a file, so the folder cannot be made.
    userFolder().deleteRecursively();
    home.home.getChildFile ("Documents/KITE EQ").replaceWithText ("not a folder");
    // The folder cannot be created, so the save fails before anything is written, and the current
    // name stays.
    EXPECT_FALSE (library.saveUserPreset ("Nowhere"));
    EXPECT_EQ (library.currentName, "Utility - Mud Cut");
}

// File names are a lossy image of preset names; a save must never replace a
// file that holds a different preset.
TEST_F (PresetLibrary, NamesSharingAFileNameGetNumberedFilesInsteadOfReplacingEachOther)
{
    library.rescan();
    // A folder holding the plain file name forces the save to choose another name.
    ASSERT_TRUE (userFolder().getChildFile ("Blocked.kitepreset").createDirectory().wasOk());
    const auto longStem = juce::String::repeatedString ("A", 128);

    struct Save
    {
        juce::String name, expectedFile;
    };
    // When two names map to one file name, the first gets the plain name and the later one gets "
    // (2)"; saving a name again reuses its own file. A name left empty by stripping becomes
    // "Preset". Stems are cut to 128 characters, so names sharing their first 128 characters
    // collide too.
    const Save saves[] = {
        { "Bass: Sub", "Bass Sub.kitepreset" },
        { "Bass Sub", "Bass Sub (2).kitepreset" },
        { "Bass: Sub", "Bass Sub.kitepreset" }, // same name again: replaced
        { "Bass Sub", "Bass Sub (2).kitepreset" },
        { "///", "Preset.kitepreset" },
        { "\\:", "Preset (2).kitepreset" },
        { longStem + "one", longStem + ".kitepreset" },
        { longStem + "two", longStem + " (2).kitepreset" },
        { "Blocked", "Blocked (2).kitepreset" }, // a folder holds the plain name
    };

    for (size_t i = 0; i < std::size (saves); ++i)
    {
        const auto& save = saves[i];
        // band30 holds the save's index, so on load each file's last save can be told apart.
        setPlain (processor, "band30", (float) i);
        ASSERT_TRUE (library.saveUserPreset (save.name)) << save.name;

        const auto& info = find (save.name);
        EXPECT_EQ (info.file.getFileName(), save.expectedFile) << save.name;
        auto stored = juce::parseXML (info.file);
        ASSERT_NE (stored, nullptr) << save.expectedFile;
        // The name stored in the file keeps the characters that were removed from the file name.
        EXPECT_EQ (stored->getStringAttribute ("name"), save.name);
    }

    // Each distinct name is listed once and loads its own last save.
    const std::pair<juce::String, float> lastGain[] = {
        { "Bass: Sub", 2.0f }, { "Bass Sub", 3.0f }, { "///", 4.0f }, { "\\:", 5.0f },
        { longStem + "one", 6.0f }, { longStem + "two", 7.0f }, { "Blocked", 8.0f },
    };
    // Seven distinct names, each listed once. The gain is the index of that name's last save; for
    // example, "Bass: Sub" was last saved at index 2 and "Blocked" at 8.
    EXPECT_EQ (library.presets.size(), 19u + std::size (lastGain));
    for (const auto& [name, gain] : lastGain)
    {
        ASSERT_TRUE (load (name)) << name;
        EXPECT_NEAR (plain (processor, "band30"), gain, 1e-5f) << name;
    }
}
