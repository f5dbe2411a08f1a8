/*
 * Checks the band table and the processor's host parameter layout. The table holds 121
 * semitone-spaced bands from E0 to E10, with A4 at index 53. The layout puts the seven globals
 * first and then four parameters per band, so there are 7 + 4·121 = 491 entries. The last two
 * tests turn plain values into text and text back into plain values through each parameter's
 * normalised range, so range, skew and text functions are checked together.
 */
#include "TestHelpers.h"

using namespace testing_helpers;

TEST (BandTable, AnchorRowsAndSemitoneSpacing)
{
    const auto& table = VelaEngine::getBandTable();
    ASSERT_EQ (table.size(), 121u);

    struct Row { int index; int note; int octave; const char* name; double frequency; };
    // Each row gives the index, the note number within the octave, the octave, the name and the
    // frequency. Octaves start at C, so index 7 is still B0 and index 8 is C1.
    const Row rows[] { { 0, 4, 0, "E0", 20.60 },     { 7, 11, 0, "B0", 30.87 },     { 8, 0, 1, "C1", 32.70 },
                       { 53, 9, 4, "A4", 440.00 },   { 56, 0, 5, "C5", 523.25 },    { 60, 4, 5, "E5", 659.26 },
                       { 108, 4, 9, "E9", 10548.08 }, { 116, 0, 10, "C10", 16744.04 }, { 120, 4, 10, "E10", 21096.16 } };
    for (const auto& row : rows)
    {
        const auto& band = table[(size_t) row.index];
        EXPECT_EQ ((int) band.note, row.note) << row.index;
        EXPECT_EQ (band.octave, row.octave) << row.index;
        EXPECT_EQ (band.name, row.name) << row.index;
        EXPECT_NEAR (band.frequency, row.frequency, 0.005) << row.index;
    }
    // Exact equality here. Index 53 is the anchor, and the ratio check below ties every other row
    // to it.
    EXPECT_EQ (table[53].frequency, 440.0);

    // Neighbours must differ by 2^(1/12) to within 1e-12; for example, 440 Hz at index 53 gives
    // about 466.16 Hz at index 54.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_NEAR (table[i].frequency / table[i - 1].frequency, std::pow (2.0, 1.0 / 12.0), 1e-12);
    // Index 8 + 12·(octave − 1) is the C of each octave: octave 1 gives 8 (C1) and octave 10 gives
    // 116 (C10), matching the anchor rows above.
    for (int octave = 1; octave <= 10; ++octave)
        EXPECT_EQ (table[(size_t) (8 + 12 * (octave - 1))].name, "C" + std::to_string (octave));
}

TEST (BandTable, FilterTypeNamesFallBackToBell)
{
    const char* names[] { "Bell", "Low Shelf", "High Shelf", "High Cut", "Low Cut", "Notch", "Band Pass", "All Pass" };
    for (int type = 0; type < 8; ++type)
        EXPECT_EQ (VelaEngine::getFilterTypeName (type), names[type]);
    // Type numbers outside 0..7, on either side, give the first name instead of failing.
    EXPECT_EQ (VelaEngine::getFilterTypeName (-1), "Bell");
    EXPECT_EQ (VelaEngine::getFilterTypeName (8), "Bell");
}

class ParameterLayout : public ::testing::Test
{
protected:
    VelaProcessor processor;

    // Returns the parameter at a host index, in the order getParameters() reports them.
    juce::RangedAudioParameter& param (int index)
    {
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }
};

TEST_F (ParameterLayout, HostOrderIdsNamesAndVersionHints)
{
    const auto& params = processor.getParameters();
    // 7 globals plus 4 parameters for each of the 121 bands.
    ASSERT_EQ (params.size(), 491);

    const char* globals[] { "selectedBand", "active", "mix", "eqMode", "vintageConsole", "punchySustain", "shelfDip" };
    const char* globalNames[] { "Selected Band", "Active", "Mix", "EQ Mode", "Console", "Punchy Sustain", "Shelf Dip" };
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ (param (i).getParameterID(), globals[i]);
        EXPECT_EQ (param (i).getName (100), globalNames[i]);
        EXPECT_EQ (param (i).getVersionHint(), 1);
    }

    for (int band = 0; band < kNumBands; ++band)
    {
        const juce::String name (VelaEngine::getBandTable()[(size_t) band].name);
        // Band b's four parameters start at 7 + 4·b, in the order gain, Q, type, slope. Band 120
        // therefore ends at 7 + 480 + 3 = 490, which is checked below.
        const int base = 7 + 4 * band;
        EXPECT_EQ (param (base).getParameterID(), "band" + juce::String (band));
        EXPECT_EQ (param (base + 1).getParameterID(), "bandQ" + juce::String (band));
        EXPECT_EQ (param (base + 2).getParameterID(), "bandType" + juce::String (band));
        EXPECT_EQ (param (base + 3).getParameterID(), "bandSlope" + juce::String (band));
        EXPECT_EQ (param (base).getName (100), name);
        EXPECT_EQ (param (base + 1).getName (100), name + " Q");
        EXPECT_EQ (param (base + 2).getName (100), name + " Type");
        EXPECT_EQ (param (base + 3).getName (100), name + " Slope");
        // Only gain and slope hints are checked for bands: slope carries 2, while gain and the
        // globals carry 1.
        EXPECT_EQ (param (base).getVersionHint(), 1);
        EXPECT_EQ (param (base + 3).getVersionHint(), 2);
    }

    EXPECT_EQ (VelaProcessor::getBandQParamID (7), "bandQ7");
    EXPECT_EQ (VelaProcessor::getBandTypeParamID (120), "bandType120");
    EXPECT_EQ (param (490).getParameterID(), "bandSlope120");
}

TEST_F (ParameterLayout, RangesSkewsAndDefaults)
{
    // Start, end, interval and default are in plain units; the default is read back through
    // convertFrom0to1 so that it compares with the plain value.
    struct Row { const char* id; float start, end, interval, skew, defaultValue; };
    const Row rows[] { { "selectedBand", 0, 120, 1, 1, 60 },  { "active", 0, 1, 1, 1, 1 },
                       { "mix", 0, 1, 0.01f, 1, 1 },          { "eqMode", 0, 5, 1, 1, 0 },
                       { "vintageConsole", 0, 2, 1, 1, 0 },   { "punchySustain", 0.4f, 0.9f, 0.01f, 1, 0.6f },
                       { "shelfDip", 0, 1, 0.01f, 1, 0.5f },  { "band17", -12, 12, 0.1f, 1, 0 },
                       { "bandQ17", 0.5f, 20, 0.001f, 0.4f, 4.318f }, { "bandType17", 0, 7, 1, 1, 0 },
                       { "bandSlope17", 0, 1, 0.01f, 1, 0 } };
    for (const auto& row : rows)
    {
        auto* p = processor.parameters.getParameter (row.id);
        ASSERT_NE (p, nullptr) << row.id;
        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start) << row.id;
        EXPECT_FLOAT_EQ (range.end, row.end) << row.id;
        // The interval of "active" is not checked; every other row checks it.
        if (juce::String (row.id) != "active")
        {
            EXPECT_FLOAT_EQ (range.interval, row.interval) << row.id;
        }
        // Only bandQ has a skew other than 1. Its 0.4 gives more of the normalised range to the
        // low end of 0.5..20.
        EXPECT_FLOAT_EQ (range.skew, row.skew) << row.id;
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue, 1e-5) << row.id;
        EXPECT_EQ (p->getLabel(), "") << row.id;
        EXPECT_EQ (p->getCategory(), juce::AudioProcessorParameter::genericParameter) << row.id;
    }
}

TEST_F (ParameterLayout, ValueToText)
{
    struct Row { const char* id; float plain; const char* text; };
    const Row rows[] { { "mix", 0.6f, "60%" },           { "mix", 1.0f, "100%" },          { "punchySustain", 0.6f, "60%" },
                       { "shelfDip", 0.0f, "0%" },       { "eqMode", 0, "Normal" },       { "eqMode", 1, "Console" },
                       { "eqMode", 2, "Punchy" },        { "eqMode", 3, "Modern" },       { "eqMode", 4, "Master Clean" },
                       { "eqMode", 5, "Master Tube" },   { "vintageConsole", 0, "British" }, { "vintageConsole", 1, "American" },
                       { "vintageConsole", 2, "Air" },   { "band3", -3.5f, "-3.5 dB" },   { "band3", 0.0f, "0.0 dB" },
                       { "band3", 12.0f, "12.0 dB" },    { "bandQ3", 4.318f, "4.3" },     { "bandQ3", 20.0f, "20.0" },
                       { "bandType3", 0, "Bell" },       { "bandType3", 5, "Notch" },     { "bandType3", 7, "All Pass" },
                       { "bandSlope3", 0.0f, "12 dB/oct" }, { "bandSlope3", 1.0f, "96 dB/oct" }, { "bandSlope3", 0.5f, "54 dB/oct" } };
    for (const auto& row : rows)
    {
        auto* p = processor.parameters.getParameter (row.id);
        // Each plain value goes to normalised and then to text, so the range mapping is covered
        // too. Slope text is linear, 12 + 84·s dB/oct, so 0.5 gives 12 + 42 = 54.
        EXPECT_EQ (p->getText (p->convertTo0to1 (row.plain), 100), row.text) << row.id << " " << row.plain;
    }
}

TEST_F (ParameterLayout, TextToValue)
{
    struct Row { const char* id; const char* text; float plain; };
    // Text is parsed back to a plain value, within 0.006 to allow for grid snapping. "48 dB/oct"
    // gives (48 − 12) / 84 = 36/84, a bare "45" for mix is read as 45 %, and unparsable gain text
    // reads as 0 dB. Names for type, mode and console read as 0, not as their index.
    const Row rows[] { { "mix", "60%", 0.6f },                 { "mix", "45", 0.45f },
                       { "band0", "-6 dB", -6.0f },            { "band0", "3.5 dB", 3.5f },
                       { "band0", "garbage", 0.0f },           { "bandQ0", "2.5", 2.5f },
                       { "bandSlope0", "48 dB/oct", 36.0f / 84.0f }, { "bandSlope0", "96 dB/oct", 1.0f },
                       { "bandType0", "Notch", 0.0f },         { "eqMode", "Master Tube", 0.0f },
                       { "vintageConsole", "Air", 0.0f } };
    for (const auto& row : rows)
    {
        auto* p = processor.parameters.getParameter (row.id);
        const float normalised = p->getValueForText (row.text);
        EXPECT_NEAR (p->convertFrom0to1 (normalised), row.plain, 0.006f) << row.id << " '" << row.text << "'";
    }
}
