/*
 * Checks the processor's host state: a full round trip of every parameter and the root properties,
 * how the routing and bypass texts are read, what a load does to parameters it leaves out, and
 * that a malformed block changes nothing. The helpers build blocks either through copyXmlToBinary
 * or by framing raw text by hand, and allValues reads every ranged parameter in the processor's
 * own order, so two processors' vectors can be compared index by index.
 */
#include "TestHelpers.h"

using namespace testing_helpers;

namespace
{
juce::MemoryBlock blockFor (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    VelaProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

// A block around raw text, for text that no XmlElement would write.
juce::MemoryBlock rawBlock (const std::string& text)
{
    // Lays the text out as the round trip test below expects a state block to look: the same
    // four-byte header value, the text's length, the text, then a zero byte. This lets a case feed
    // text that parseXML would reject or rewrite.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Plain values, as the state stores them.
std::vector<float> allValues (VelaProcessor& processor)
{
    std::vector<float> values;
    // Parameters that are not RangedAudioParameter are skipped, so the vector's length is the
    // count of ranged parameters, asserted as 491 below.
    for (auto* param : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
            values.push_back (processor.parameters.getRawParameterValue (ranged->getParameterID())->load());
    return values;
}

void load (VelaProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (HostState, RoundTripsEveryParameterAndTheRootProperties)
{
    VelaProcessor source;
    juce::Random random (11);
    // Seed 11 makes the random normalised values repeat from run to run.
    for (auto* param : source.getParameters())
        param->setValueNotifyingHost (random.nextFloat());
    source.parameters.state.setProperty ("kitePresetName", "Bright Vox", nullptr);
    source.parameters.state.setProperty ("guiScale", 1.25, nullptr);
    // 121 characters of '0','1','2' repeated: band 4 falls on '1' and band 5 on '2', and the 80
    // characters that are not '0' are the 80 routed bands expected below.
    source.parameters.state.setProperty ("bandChannel", juce::String::repeatedString ("012", 41).substring (0, 121), nullptr);

    juce::MemoryBlock block;
    source.getStateInformation (block);
    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());
    // The block opens with the header value rawBlock writes and ends in a zero byte, which is the
    // layout rawBlock copies.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    VelaProcessor target;
    load (target, block);
    const auto expected = allValues (source);
    const auto actual = allValues (target);
    ASSERT_EQ (actual.size(), 491u);
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_FLOAT_EQ (actual[i], expected[i]) << "parameter " << i;
    EXPECT_EQ (target.parameters.state.getProperty ("kitePresetName").toString(), "Bright Vox");
    EXPECT_DOUBLE_EQ ((double) target.parameters.state.getProperty ("guiScale"), 1.25);
    // The engine and the display designer both pick up the routing text on load.
    EXPECT_EQ (target.getAudioEngine().getBandChannel (4), 1);
    EXPECT_EQ (target.getDisplayDesigner().getBandChannel (5), 2);
    EXPECT_EQ (target.getAudioEngine().getNumRoutedBands(), 80);
}

TEST (HostState, RoutingAndBypassTextsArePaddedAndClamped)
{
    VelaProcessor processor;
    // The routing text is shorter than the band count and the bypass text has an 'x'. The missing
    // bands read as '0', and only '1' marks a band bypassed, so bands 0 and 2 are bypassed and
    // band 1 is not.
    load (processor, blockFor (R"(<PARAMETERS bandChannel="012" bandBypass="1x1"/>)"));
    auto& engine = processor.getAudioEngine();
    EXPECT_EQ (engine.getBandChannel (0), 0);
    EXPECT_EQ (engine.getBandChannel (1), 1);
    EXPECT_EQ (engine.getBandChannel (2), 2);
    for (int band = 3; band < kNumBands; ++band)
        ASSERT_EQ (engine.getBandChannel (band), 0) << band;
    EXPECT_EQ (engine.getNumRoutedBands(), 2);
    EXPECT_TRUE (engine.isBandBypassed (0));
    EXPECT_FALSE (engine.isBandBypassed (1));
    EXPECT_TRUE (processor.getDisplayDesigner().isBandBypassed (2));

    // A second load into the same processor: '9' is above '2' and '/' below '0', and each is
    // clamped to the nearest valid channel. Bands 0 and 2 end up routed, which gives the count of
    // 2.
    load (processor, blockFor (R"(<PARAMETERS bandChannel="9/1"/>)"));
    EXPECT_EQ (engine.getBandChannel (0), 2) << "above '2' clamps to side";
    EXPECT_EQ (engine.getBandChannel (1), 0) << "below '0' clamps to both";
    EXPECT_EQ (engine.getBandChannel (2), 1);
    EXPECT_EQ (engine.getNumRoutedBands(), 2);
    EXPECT_FALSE (engine.isBandBypassed (0)) << "a state without bypass clears every flag";
}

TEST (HostState, MissingParametersTakeTheirDefaults)
{
    VelaProcessor processor;
    // Both are moved away from their defaults first, so the test can tell a load that resets a
    // parameter from one that only leaves it alone.
    setPlain (processor, "bandSlope5", 0.7f);
    setPlain (processor, "band5", 6.0f);
    load (processor, blockFor (R"(<PARAMETERS><PARAM id="band5" value="-3.0"/><PARAM id="mix" value="0.5"/></PARAMETERS>)"));
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("band5")->load(), -3.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("mix")->load(), 0.5f);
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("bandSlope5")->load(), 0.0f);
}

TEST (HostState, MalformedBlocksChangeNothing)
{
    // A valid block that would route three bands and set band9 to 7. Every case below is this
    // block damaged, or text close to it, so a load that got through would show in band9 or in the
    // routed count.
    const auto good = blockFor (R"(<PARAMETERS bandChannel="111"><PARAM id="band9" value="7.0"/></PARAMETERS>)");
    const auto* goodBytes = static_cast<const char*> (good.getData());

    struct Case { const char* what; juce::MemoryBlock block; };
    std::vector<Case> cases;
    cases.push_back ({ "eight bytes", juce::MemoryBlock (goodBytes, 8) });
    juce::MemoryBlock reversed (good);
    // Reverses the header's four bytes in place, so the size and text stay valid and only the
    // header value is wrong.
    std::reverse (static_cast<char*> (reversed.getData()), static_cast<char*> (reversed.getData()) + 4);
    cases.push_back ({ "reversed magic", reversed });
    juce::MemoryBlock zeroLength (good);
    juce::ByteOrder::littleEndianInt (static_cast<char*> (zeroLength.getData()) + 4);
    // Clears the length field that follows the header.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    cases.push_back ({ "zero length", zeroLength });
    cases.push_back ({ "truncated text", juce::MemoryBlock (goodBytes, good.getSize() / 2) });
    cases.push_back ({ "foreign root", blockFor (R"(<KitePreset bandChannel="111"><PARAM id="band9" value="7.0"/></KitePreset>)") });
    cases.push_back ({ "empty", juce::MemoryBlock() });
    // JUCE's parser never returns from a processing instruction followed by text
    // inside an element, and reads past the end of text that is not UTF-8.
    cases.push_back ({ "instruction inside the root", rawBlock ("<PARAMETERS bandChannel=\"111\"> <?x?> text</PARAMETERS>") });
    cases.push_back ({ "invalid UTF-8", rawBlock ("<PARAMETERS bandChannel=\"111\" a=\"\xC3\"/>") });

    for (const auto& c : cases)
    {
        VelaProcessor processor;
        // band9 is set to -2 so that band9 differs from its default, and a load that reset it
        // would also fail the comparison.
        setPlain (processor, "band9", -2.0f);
        const auto before = allValues (processor);
        load (processor, c.block);
        EXPECT_EQ (allValues (processor), before) << c.what;
        // A fresh processor routes no bands, so any count other than 0 means part of the block was
        // applied.
        EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), 0) << c.what;
    }

    VelaProcessor processor;
    load (processor, blockFor (R"(<Parameters bandChannel="1"><PARAM id="band9" value="7.0"/></Parameters>)"));
    EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue ("band9")->load(), 7.0f) << "the root is matched ignoring case";
    EXPECT_EQ (processor.getAudioEngine().getNumRoutedBands(), 1);
    // The block's root was "Parameters", but the processor's state keeps its own type name.
    EXPECT_EQ (processor.parameters.state.getType().toString(), "PARAMETERS");
}
