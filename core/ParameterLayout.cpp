// The 491 host parameters: seven globals, then gain, Q, type and slope per band.
// Their order, IDs, ranges and texts are what hosts and saved sessions rely on.

#include "core/VelaProcessor.h"

#include <cmath>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;
using FloatAttributes = juce::AudioParameterFloatAttributes;

// Version hints for each ParameterID: every parameter carries 1 except the per-band slopes, which
// carry 2.
constexpr int kBaseVersion = 1;
constexpr int kSlopeVersion = 2;

// Under the default rounding mode, halves go to the even neighbour: 12.5 gives 12 and 13.5 gives
// 14.
int roundHalfToEven (double v) { return (int) std::nearbyint (v); }

double parseLeadingNumber (const juce::String& text, const juce::String& suffix)
{
    // trimCharactersAtEnd treats suffix as a set of characters and strips any trailing run of
    // them, and getDoubleValue reads the leading number. So "-3.5 dB" gives -3.5, and text typed
    // without the suffix still parses.
    return text.trimCharactersAtEnd (suffix).getDoubleValue();
}

// Shows a 0..1 value as a whole percentage, so 0.6 shows as "60%", and reads "60%" back as 0.6.
FloatAttributes percentAttributes()
{
    return FloatAttributes()
        .withStringFromValueFunction ([] (float v, int) { return juce::String (roundHalfToEven (100.0 * v)) + "%"; })
        .withValueFromStringFunction ([] (const juce::String& t) { return (float) (parseLeadingNumber (t, "%") / 100.0); });
}

// Shows a stepped value as the name nameOf gives for its value truncated to an integer.
FloatAttributes namedChoiceAttributes (juce::String (*nameOf) (int))
{
    return FloatAttributes()
        .withStringFromValueFunction ([nameOf] (float v, int) { return nameOf ((int) v); })
        .withValueFromStringFunction ([] (const juce::String&) { return 0.0f; });
}

// Values matching none of the listed modes, including any out of range, read as Normal.
juce::String eqModeName (int mode)
{
    switch (mode)
    {
        case Console: return "Console";
        case Punchy: return "Punchy";
        case Modern: return "Modern";
        case MasterClean: return "Master Clean";
        case MasterTube: return "Master Tube";
        default: return "Normal";
    }
}

juce::String consoleVoiceName (int voice)
{
    switch (voice)
    {
        case American: return "American";
        case Air: return "Air";
        default: return "British";
    }
}

juce::String filterTypeName (int type) { return VelaEngine::getFilterTypeName (type); }

// Every float parameter goes through here, so its ID, version hint, range, default and both text
// conversions are set in one call.
void addFloat (Layout& layout, const juce::String& id, int version, const juce::String& name,
               juce::NormalisableRange<float> range, float defaultValue, FloatAttributes attributes)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, version }, name, range,
                                                             defaultValue, std::move (attributes)));
}

void addGlobalParameters (Layout& layout)
{
    // The integer range covers every band index, from 0 to kNumBands - 1.
    layout.add (std::make_unique<juce::AudioParameterInt> (juce::ParameterID { "selectedBand", kBaseVersion },
                                                           "Selected Band", 0, kNumBands - 1, 60));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "active", kBaseVersion }, "Active", true));
    // Ranges are start, end, step and skew; a skew of 1 keeps the mapping linear, so mix moves in
    // 1% steps.
    addFloat (layout, "mix", kBaseVersion, "Mix", { 0.0f, 1.0f, 0.01f, 1.0f }, 1.0f, percentAttributes());
    addFloat (layout, "eqMode", kBaseVersion, "EQ Mode", { 0.0f, 5.0f, 1.0f, 1.0f }, 0.0f, namedChoiceAttributes (eqModeName));
    addFloat (layout, "vintageConsole", kBaseVersion, "Console", { 0.0f, 2.0f, 1.0f, 1.0f }, 0.0f,
              namedChoiceAttributes (consoleVoiceName));
    addFloat (layout, "punchySustain", kBaseVersion, "Punchy Sustain", { 0.4f, 0.9f, 0.01f, 1.0f }, 0.6f, percentAttributes());
    addFloat (layout, "shelfDip", kBaseVersion, "Shelf Dip", { 0.0f, 1.0f, 0.01f, 1.0f }, 0.5f, percentAttributes());
}

void addBandParameters (Layout& layout, int band)
{
    // The band table's name labels all four of the band's parameters, with " Q", " Type" and "
    // Slope" appended.
    const juce::String name (VelaEngine::getBandTable()[(size_t) band].name);

    addFloat (layout, VelaProcessor::getBandParamID (band), kBaseVersion, name, { -12.0f, 12.0f, 0.1f, 1.0f }, 0.0f,
              FloatAttributes()
                  .withStringFromValueFunction ([] (float v, int) { return juce::String (v, 1) + " dB"; })
                  .withValueFromStringFunction ([] (const juce::String& t) { return (float) parseLeadingNumber (t, " dB"); }));

    // A skew of 0.4, below 1, gives more of the normalised travel to low Q values. The display
    // rounds to one decimal while the value keeps 0.001 steps.
    addFloat (layout, VelaProcessor::getBandQParamID (band), kBaseVersion, name + " Q", { 0.5f, 20.0f, 0.001f, 0.4f }, 4.318f,
              FloatAttributes()
                  .withStringFromValueFunction ([] (float v, int) { return juce::String (v, 1); })
                  .withValueFromStringFunction ([] (const juce::String& t) { return (float) t.getDoubleValue(); }));

    // The type is a whole number from 0 to 7, shown through the engine's filter type name.
    addFloat (layout, VelaProcessor::getBandTypeParamID (band), kBaseVersion, name + " Type", { 0.0f, 7.0f, 1.0f, 1.0f },
              0.0f, namedChoiceAttributes (filterTypeName));

    // The slope is stored as 0..1 and shown as 12 + 84·v dB/oct: 0 shows 12, 1 shows 96 and 0.5
    // shows 54. Typing "48 dB/oct" stores (48 - 12) / 84, about 0.43.
    addFloat (layout, VelaProcessor::getBandSlopeParamID (band), kSlopeVersion, name + " Slope", { 0.0f, 1.0f, 0.01f, 1.0f },
              0.0f,
              FloatAttributes()
                  .withStringFromValueFunction ([] (float v, int)
                                                { return juce::String (roundHalfToEven (12.0 + 84.0 * v)) + " dB/oct"; })
                  .withValueFromStringFunction ([] (const juce::String& t)
                                                { return (float) ((parseLeadingNumber (t, " dB/oct") - 12.0) / 84.0); }));
}
} // namespace

// The band index sits at the end of each ID, so band 3 gives "band3", "bandQ3", "bandType3" and
// "bandSlope3".
juce::String VelaProcessor::getBandParamID (int band) { return "band" + juce::String (band); }
juce::String VelaProcessor::getBandQParamID (int band) { return "bandQ" + juce::String (band); }
juce::String VelaProcessor::getBandTypeParamID (int band) { return "bandType" + juce::String (band); }
juce::String VelaProcessor::getBandSlopeParamID (int band) { return "bandSlope" + juce::String (band); }

juce::AudioProcessorValueTreeState::ParameterLayout VelaProcessor::createParameterLayout()
{
    Layout layout;
    addGlobalParameters (layout);
    for (int band = 0; band < kNumBands; ++band)
        addBandParameters (layout, band);
    return layout;
}
