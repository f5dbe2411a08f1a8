// The compiled-in resource table, the shared interface typefaces and fonts,
// and the factory preset documents.

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "VelaData.h"
#include "style/VelaLookAndFeel.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Pairs a generated resource symbol name with the file name it was built from.
struct ResourceEntry
{
    const char* name;
    const char* originalFilename;
};

// The table order: plate map, the three Archivo weights, the 19 factory presets.
// (The logo, the mark and the Georgia and Barlow faces are not embedded.)
constexpr std::array<ResourceEntry, 23> kExpectedResources { {
    { "vela_plate_map_png", "vela_plate_map.png" },
    { "ArchivoRegular_ttf", "Archivo-Regular.ttf" },
    { "ArchivoMedium_ttf", "Archivo-Medium.ttf" },
    { "ArchivoSemiBold_ttf", "Archivo-SemiBold.ttf" },
    { "_01_Init_kitepreset", "01_Init.kitepreset" },
    { "_02_Vocal_Male_Lead_kitepreset", "02_Vocal_Male_Lead.kitepreset" },
    { "_03_Vocal_Female_Lead_kitepreset", "03_Vocal_Female_Lead.kitepreset" },
    { "_04_Kick_Punch_Click_kitepreset", "04_Kick_Punch_Click.kitepreset" },
    { "_05_Snare_Crack_Body_kitepreset", "05_Snare_Crack_Body.kitepreset" },
    { "_06_Bass_Electric_kitepreset", "06_Bass_Electric.kitepreset" },
    { "_07_Acoustic_Strum_Shine_kitepreset", "07_Acoustic_Strum_Shine.kitepreset" },
    { "_08_Piano_Pads_Sit_Back_kitepreset", "08_Piano_Pads_Sit_Back.kitepreset" },
    { "_09_Master_Gentle_Glue_kitepreset", "09_Master_Gentle_Glue.kitepreset" },
    { "_10_Master_Tilt_Bright_kitepreset", "10_Master_Tilt_Bright.kitepreset" },
    { "_11_Mud_Cut_kitepreset", "11_Mud_Cut.kitepreset" },
    { "_12_Telephone_FX_kitepreset", "12_Telephone_FX.kitepreset" },
    { "_13_Vocal_Radio_Lead_kitepreset", "13_Vocal_Radio_Lead.kitepreset" },
    { "_14_Drum_Bus_Glue_kitepreset", "14_Drum_Bus_Glue.kitepreset" },
    { "_15_Bass_808_Sub_kitepreset", "15_Bass_808_Sub.kitepreset" },
    { "_16_Electric_Amp_Focus_kitepreset", "16_Electric_Amp_Focus.kitepreset" },
    { "_17_Master_Air_Lift_kitepreset", "17_Master_Air_Lift.kitepreset" },
    { "_18_Harshness_Tamer_kitepreset", "18_Harshness_Tamer.kitepreset" },
    { "_19_Pultec_Low_End_kitepreset", "19_Pultec_Low_End.kitepreset" },
} };

// The length check comes first, so text + n - m never points before the start. An empty suffix
// matches any text.
bool endsWith (const char* text, const char* suffix)
{
    const auto n = std::strlen (text), m = std::strlen (suffix);
    return n >= m && std::strcmp (text + n - m, suffix) == 0;
}
} // namespace

//==============================================================================
// Resource table

TEST (ResourceTable, NamesAndSourceFileNamesInTableOrder)
{
    // The count is asserted before the loop indexes the generated arrays with the expected table's
    // size.
    ASSERT_EQ (VelaData::namedResourceListSize, (int) kExpectedResources.size());

    for (size_t i = 0; i < kExpectedResources.size(); ++i)
    {
        SCOPED_TRACE (kExpectedResources[i].name);
        // EXPECT_STREQ compares contents, so the generated strings need not share storage with the
        // literals.
        EXPECT_STREQ (VelaData::namedResourceList[i], kExpectedResources[i].name);
        EXPECT_STREQ (VelaData::originalFilenames[i], kExpectedResources[i].originalFilename);
    }
}

TEST (ResourceTable, EveryNameFindsItsOwnBytesAndSourceFileName)
{
    for (int i = 0; i < VelaData::namedResourceListSize; ++i)
    {
        const char* name = VelaData::namedResourceList[i];
        SCOPED_TRACE (name);

        // size starts at -1, so a lookup that failed to write it would fail the size check.
        int size = -1;
        const char* data = VelaData::getNamedResource (name, size);
        ASSERT_NE (data, nullptr);
        EXPECT_GT (size, 0);
        EXPECT_STREQ (VelaData::getNamedResourceOriginalFilename (name), VelaData::originalFilenames[i]);

        // No two entries share bytes (each name resolves to its own resource).
        for (int j = 0; j < i; ++j)
        {
            int otherSize = 0;
            // Only addresses are compared. Each pair is checked once, because j runs below i.
            EXPECT_NE (VelaData::getNamedResource (VelaData::namedResourceList[j], otherSize), data);
        }
    }
}

TEST (ResourceTable, DirectSymbolsMatchTheLookup)
{
    int size = 0;
    // size is written through the reference, so the pointer and the length can both be matched
    // against the directly exported symbols.
    EXPECT_EQ (VelaData::getNamedResource ("ArchivoMedium_ttf", size), VelaData::ArchivoMedium_ttf);
    EXPECT_EQ (size, VelaData::ArchivoMedium_ttfSize);

    EXPECT_EQ (VelaData::getNamedResource ("vela_plate_map_png", size), VelaData::vela_plate_map_png);
    EXPECT_EQ (size, VelaData::vela_plate_map_pngSize);

    EXPECT_STREQ (VelaData::getNamedResourceOriginalFilename ("_11_Mud_Cut_kitepreset"), "11_Mud_Cut.kitepreset");
}

TEST (ResourceTable, NamesNotInTheTableGiveNullAndSizeZero)
{
    // The list includes a null pointer, so the lookups must accept null as well as near-miss
    // spellings.
    const char* const badNames[] = {
        nullptr,
        "",
        "NoSuchResource",
        "Archivo-Medium.ttf",      // a source file name is not a resource name
        "11_Mud_Cut_kitepreset",   // without the leading underscore
        "archivomedium_ttf",       // names are case-sensitive
        "ArchivoMedium_ttf ",      // trailing blank
        "GeorgiaRegular_ttf",      // not embedded
        "kite_logo_svg",           // not embedded
    };

    for (const char* name : badNames)
    {
        SCOPED_TRACE (name == nullptr ? "(null)" : name);
        // 12345 is a sentinel. A miss must overwrite it with 0, not leave it untouched.
        int size = 12345;
        EXPECT_EQ (VelaData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (VelaData::getNamedResourceOriginalFilename (name), nullptr);
    }
}

TEST (ResourceTable, PlateMapIsA192By2880RgbImage)
{
    // Image decoding runs with JUCE initialised for this test only.
    juce::ScopedJuceInitialiser_GUI juce;

    int size = 0;
    const char* data = VelaData::getNamedResource ("vela_plate_map_png", size);
    ASSERT_NE (data, nullptr);

    // loadFrom detects the format from the bytes. An invalid image here stops the test before any
    // pixel is read.
    auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 192);
    EXPECT_EQ (image.getHeight(), 2880);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);

    // The red glow ramp rises to its peak about 62 % of the way down and falls
    // off toward both ends; the edge bevel darkens the left edge but not the right.
    const int x = 96;
    const auto red = [&] (int y) { return image.getPixelAt (x, y).getRed(); };
    // 0.62 × 2879 = 1784.98, which rounds to row 1785.
    const int peak = (int) std::lround (0.62 * 2879);
    EXPECT_GT (red (peak), red (720));
    EXPECT_GT (red (720), red (40));
    EXPECT_GT (red (peak), red (2600));
    EXPECT_GT (image.getPixelAt (0, 1500).getBlue(), image.getPixelAt (191, 1500).getBlue());
    // At the peak the colour stays mostly red, with green below 32.
    EXPECT_LT (image.getPixelAt (x, peak).getGreen(), 32);
}

//==============================================================================
// Typefaces and fonts

class TypefaceTest : public ::testing::Test
{
protected:
    // Each typeface test gets its own GUI initialiser around the font calls.
    juce::ScopedJuceInitialiser_GUI juce;
};

TEST_F (TypefaceTest, AccessorsReturnTheSameHandleEveryTime)
{
    using Accessor = const juce::Typeface::Ptr& (*)();
    const Accessor accessors[] = { &VelaLookAndFeel::getUiRegularTypeface,
                                   &VelaLookAndFeel::getUiMediumTypeface,
                                   &VelaLookAndFeel::getUiSemiBoldTypeface };

    for (auto accessor : accessors)
    {
        const auto& first = accessor();
        const auto& second = accessor();
        EXPECT_EQ (&first, &second);          // the same static handle
        EXPECT_EQ (first.get(), second.get()); // holding the same typeface
        ASSERT_NE (first, nullptr);
    }

    // The weights must be different typeface objects, not one face shared between them.
    EXPECT_NE (VelaLookAndFeel::getUiRegularTypeface(), VelaLookAndFeel::getUiMediumTypeface());
    EXPECT_NE (VelaLookAndFeel::getUiMediumTypeface(), VelaLookAndFeel::getUiSemiBoldTypeface());
}

TEST_F (TypefaceTest, EmbeddedFacesLoadAndHaveGlyphs)
{
    // Each case holds a reference to the accessor's handle, not a copy of the Ptr.
    struct Case { const juce::Typeface::Ptr& face; const char* style; };
    const Case cases[] = { { VelaLookAndFeel::getUiRegularTypeface(), "Regular" },
                           { VelaLookAndFeel::getUiMediumTypeface(), "Medium" },
                           { VelaLookAndFeel::getUiSemiBoldTypeface(), "SemiBold" } };

    // Starts at 0 and is raised per case, so the order Regular, Medium, SemiBold is part of the
    // check.
    float previousWidth = 0.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.style);
        ASSERT_NE (c.face, nullptr);
        EXPECT_EQ (c.face->getName(), "Archivo");
        EXPECT_EQ (c.face->getStyle(), juce::String (c.style));

        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // One glyph per character of the seven-letter word, each with a nonzero index.
        c.face->getGlyphPositions ("Hamburg", glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 7);
        for (auto g : glyphs)
            EXPECT_GT (g, 0); // not the missing-glyph index

        const float width = c.face->getStringWidth ("Hamburg");
        EXPECT_GT (width, 0.0f);
        EXPECT_GT (width, previousWidth); // heavier weights of Archivo run wider
        previousWidth = width;

        juce::Path outline;
        // The first glyph, H, must have a drawable outline, so the face's glyphs carry outline
        // data.
        c.face->getOutlineForGlyph (glyphs[0], outline);
        EXPECT_FALSE (outline.isEmpty());
    }
}

TEST_F (TypefaceTest, FontAccessorsUseTheirFaceAndHeight)
{
    VelaLookAndFeel lnf;
    // The combo box is needed only as the argument to getComboBoxFont.
    juce::ComboBox combo;

    const auto& regular = VelaLookAndFeel::getUiRegularTypeface();
    const auto& medium = VelaLookAndFeel::getUiMediumTypeface();

    struct Case { const char* what; juce::Font font; const juce::Typeface::Ptr& face; float height; };
    // The regular face backs the value, Georgia, subtitle and popup fonts; the medium face backs
    // the label and combo box fonts. velaLabelFont has a fixed height of 10.5.
    const Case cases[] = {
        { "getValueFont", lnf.getValueFont (17.0f), regular, 17.0f },
        { "getGeorgiaFont", lnf.getGeorgiaFont (18.0f), regular, 18.0f },
        { "getSubtitleFont", lnf.getSubtitleFont (19.0f), regular, 19.0f },
        { "getCustomLabelFont", lnf.getCustomLabelFont (13.0f), medium, 13.0f },
        { "velaLabelFont", lnf.velaLabelFont(), medium, 10.5f },
        { "getComboBoxFont", lnf.getComboBoxFont (combo), medium, 12.0f },
        { "getPopupMenuFont", lnf.getPopupMenuFont(), regular, 14.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.font.getTypefacePtr(), c.face);
        EXPECT_FLOAT_EQ (c.font.getHeight(), c.height);
    }

    // Only velaLabelFont adds tracking. getCustomLabelFont at the same height has none, so the two
    // are not interchangeable.
    EXPECT_FLOAT_EQ (lnf.velaLabelFont().getExtraKerningFactor(), 0.08f);
    EXPECT_FLOAT_EQ (lnf.getCustomLabelFont (10.5f).getExtraKerningFactor(), 0.0f);
}

TEST_F (TypefaceTest, GeorgiaAndSubtitleFontsEqualTheValueFont)
{
    VelaLookAndFeel lnf;

    // Font equality is checked as a whole, then face and height separately, so a mismatch in
    // either one is reported.
    EXPECT_EQ (lnf.getGeorgiaFont (20.0f), lnf.getValueFont (20.0f));
    EXPECT_EQ (lnf.getGeorgiaFont (20.0f).getTypefacePtr(), lnf.getValueFont (20.0f).getTypefacePtr());
    EXPECT_FLOAT_EQ (lnf.getGeorgiaFont (20.0f).getHeight(), 20.0f);
    EXPECT_EQ (lnf.getSubtitleFont (20.0f), lnf.getValueFont (20.0f));
}

TEST_F (TypefaceTest, MissingFaceFallsBackToTheDefaultTypeface)
{
    // With a null face, fontFor still returns a font of the requested height, built on a non-null
    // face other than the regular UI face.
    const auto font = VelaLookAndFeel::fontFor (nullptr, 15.0f);
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    ASSERT_NE (font.getTypefacePtr(), nullptr);
    EXPECT_NE (font.getTypefacePtr(), VelaLookAndFeel::getUiRegularTypeface());
}

//==============================================================================
// Factory presets

namespace
{
struct FactoryPreset
{
    // resourceName is the generated symbol; name and category are the root attributes; numBands is
    // the expected number of Band children.
    const char* resourceName;
    const char* name;
    const char* category;
    int numBands;
};

// The presets in table order. Init has no bands.
constexpr std::array<FactoryPreset, 19> kFactoryPresets { {
    { "_01_Init_kitepreset", "Init", "Essentials", 0 },
    { "_02_Vocal_Male_Lead_kitepreset", "Vocal - Male Lead", "Vocals", 5 },
    { "_03_Vocal_Female_Lead_kitepreset", "Vocal - Female Lead", "Vocals", 5 },
    { "_04_Kick_Punch_Click_kitepreset", "Kick - Punch & Click", "Drums", 3 },
    { "_05_Snare_Crack_Body_kitepreset", "Snare - Crack & Body", "Drums", 4 },
    { "_06_Bass_Electric_kitepreset", "Bass - Electric Definition", "Bass", 4 },
    { "_07_Acoustic_Strum_Shine_kitepreset", "Acoustic - Strum Shine", "Guitars & Keys", 4 },
    { "_08_Piano_Pads_Sit_Back_kitepreset", "Piano / Pads - Sit Back", "Guitars & Keys", 4 },
    { "_09_Master_Gentle_Glue_kitepreset", "Master - Gentle Glue", "Master", 4 },
    { "_10_Master_Tilt_Bright_kitepreset", "Master - Tilt Bright", "Master", 2 },
    { "_11_Mud_Cut_kitepreset", "Utility - Mud Cut", "Utility", 2 },
    { "_12_Telephone_FX_kitepreset", "Utility - Telephone FX", "Utility", 3 },
    { "_13_Vocal_Radio_Lead_kitepreset", "Vocal - Radio Lead", "Vocals", 5 },
    { "_14_Drum_Bus_Glue_kitepreset", "Drum Bus - Glue & Energy", "Drums", 4 },
    { "_15_Bass_808_Sub_kitepreset", "Bass - 808 & Sub", "Bass", 4 },
    { "_16_Electric_Amp_Focus_kitepreset", "Electric - Amp Focus", "Guitars & Keys", 5 },
    { "_17_Master_Air_Lift_kitepreset", "Master - Air Lift", "Master", 2 },
    { "_18_Harshness_Tamer_kitepreset", "Utility - Harshness Tamer", "Utility", 3 },
    { "_19_Pultec_Low_End_kitepreset", "Utility - Pultec Low End", "Utility", 3 },
} };

juce::String resourceText (const char* resourceName)
{
    int size = 0;
    const char* data = VelaData::getNamedResource (resourceName, size);
    // A missing resource gives an empty string. The text is decoded using the length from the
    // lookup, so it ends at the resource's size and does not depend on a terminator.
    return data == nullptr ? juce::String() : juce::String::fromUTF8 (data, size);
}

std::unique_ptr<juce::XmlElement> parseResource (const char* resourceName)
{
    // XmlDocument::parse returns null when the text does not parse, which includes empty text from
    // a missing resource.
    return juce::XmlDocument::parse (resourceText (resourceName));
}
} // namespace

TEST (FactoryPresets, PresetEntriesOfTheTableAreTheNineteenInOrder)
{
    // Preset entries are recognised by their source file's suffix, so the plate map and the fonts
    // are skipped.
    size_t found = 0;

    for (int i = 0; i < VelaData::namedResourceListSize; ++i)
    {
        if (! endsWith (VelaData::originalFilenames[i], ".kitepreset"))
            continue;

        // Asserted before indexing, so a twentieth preset entry stops the test instead of reading
        // past the expected array.
        ASSERT_LT (found, kFactoryPresets.size());
        EXPECT_STREQ (VelaData::namedResourceList[i], kFactoryPresets[found].resourceName);
        ++found;
    }

    // Catches the opposite case, fewer presets than expected.
    EXPECT_EQ (found, kFactoryPresets.size());
}

TEST (FactoryPresets, EveryDocumentParsesWithItsNameCategoryAndFullBands)
{
    for (const auto& preset : kFactoryPresets)
    {
        SCOPED_TRACE (preset.resourceName);
        const auto text = resourceText (preset.resourceName);

        // The embedded files use LF line ends and two-space indentation.
        EXPECT_FALSE (text.containsChar ('\r'));
        EXPECT_FALSE (text.containsChar ('\t'));

        auto xml = juce::XmlDocument::parse (text);
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getTagName(), "KitePreset");
        EXPECT_EQ (xml->getStringAttribute ("schema"), "1");
        EXPECT_EQ (xml->getStringAttribute ("name"), juce::String (preset.name));
        EXPECT_EQ (xml->getStringAttribute ("category"), juce::String (preset.category));

        // Root attribute order: schema, name, category.
        ASSERT_EQ (xml->getNumAttributes(), 3);
        EXPECT_EQ (xml->getAttributeName (0), "schema");
        EXPECT_EQ (xml->getAttributeName (1), "name");
        EXPECT_EQ (xml->getAttributeName (2), "category");

        // No Global element, no channel routing; every Band has all five
        // attributes, in the order idx, gain, q, type, slope.
        EXPECT_EQ (xml->getChildByName ("Global"), nullptr);
        // Every child is then checked to be a Band, so the child count is the band count.
        EXPECT_EQ (xml->getNumChildElements(), preset.numBands);

        // Starting at -1 lets index 0 come first.
        int previousIdx = -1;
        for (auto* band : xml->getChildIterator())
        {
            EXPECT_EQ (band->getTagName(), "Band");
            ASSERT_EQ (band->getNumAttributes(), 5);
            const char* order[] = { "idx", "gain", "q", "type", "slope" };
            for (int a = 0; a < 5; ++a)
                EXPECT_EQ (band->getAttributeName (a), order[a]);

            // The default -1 makes a missing idx fail the strictly-increasing check.
            const int idx = band->getIntAttribute ("idx", -1);
            EXPECT_GT (idx, previousIdx); // bands listed low to high, no duplicates
            EXPECT_LE (idx, 120);
            previousIdx = idx;

            const double gain = band->getDoubleAttribute ("gain"), q = band->getDoubleAttribute ("q");
            const double type = band->getDoubleAttribute ("type"), slope = band->getDoubleAttribute ("slope");
            EXPECT_TRUE (gain >= -12.0 && gain <= 12.0) << gain;
            EXPECT_TRUE (q >= 0.5 && q <= 20.0) << q;
            // The type must be a whole number from 0 to 7, one of the eight filter types.
            EXPECT_TRUE (type >= 0.0 && type <= 7.0 && type == std::floor (type)) << type;
            EXPECT_TRUE (slope >= 0.0 && slope <= 1.0) << slope;
        }
    }
}

TEST (FactoryPresets, SpotCheckedDocumentsHoldTheTableValues)
{
    // Values are kept as text, so "2.0" and "2" count as different; the exact spelling written in
    // the file is checked.
    struct Band { int idx; const char* gain; const char* q; const char* type; const char* slope; };
    struct Case { const char* resourceName; std::vector<Band> bands; };

    // Attribute texts exactly as written in the files.
    const Case cases[] = {
        { "_02_Vocal_Male_Lead_kitepreset",
          { { 22, "0", "4.318", "4", "0.143" },
            { 45, "-2.5", "2.0", "0", "0.0" },
            { 83, "2.0", "1.2", "0", "0.0" },
            { 93, "2.5", "1.5", "0", "0.0" },
            { 110, "2.0", "4.318", "2", "0.0" } } },
        { "_12_Telephone_FX_kitepreset",
          { { 55, "0", "4.318", "4", "0.429" },
            { 74, "3.0", "1.5", "0", "0.0" },
            { 87, "0", "4.318", "3", "0.429" } } },
        { "_19_Pultec_Low_End_kitepreset",
          { { 3, "0", "4.318", "4", "0.0" },
            { 21, "3.5", "0.8", "0", "0.0" },
            { 39, "-2.5", "1.4", "0", "0.0" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.resourceName);
        auto xml = parseResource (c.resourceName);
        ASSERT_NE (xml, nullptr);
        ASSERT_EQ (xml->getNumChildElements(), (int) c.bands.size());

        for (size_t i = 0; i < c.bands.size(); ++i)
        {
            // Children are taken by position, so band order in the file must match the listed
            // order.
            const auto* band = xml->getChildElement ((int) i);
            const auto& expected = c.bands[i];
            EXPECT_EQ (band->getIntAttribute ("idx"), expected.idx);
            EXPECT_EQ (band->getStringAttribute ("gain"), expected.gain);
            EXPECT_EQ (band->getStringAttribute ("q"), expected.q);
            EXPECT_EQ (band->getStringAttribute ("type"), expected.type);
            EXPECT_EQ (band->getStringAttribute ("slope"), expected.slope);
        }
    }
}

TEST (FactoryPresets, AmpersandIsEscapedInTheFileText)
{
    const auto text = resourceText ("_04_Kick_Punch_Click_kitepreset");
    // The raw text must carry the escaped form; parsed, the name reads with a plain ampersand, as
    // the preset table expects.
    EXPECT_TRUE (text.contains ("name=\"Kick - Punch &amp; Click\""));
    // The whole line is matched, including the newline before it and its two-space indent, so
    // attribute order and number formatting are checked here as written.
    EXPECT_TRUE (text.contains ("\n  <Band idx=\"19\" gain=\"3.0\" q=\"1.0\" type=\"0\" slope=\"0.0\"/>\n"));
}
