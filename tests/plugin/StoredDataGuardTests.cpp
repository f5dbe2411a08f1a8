// Stored text that JUCE's own readers cannot survive: XML nesting deep enough
// to overflow the recursive parser, and base64 state text claiming a size that
// cannot be allocated.

#include "TestHelpers.h"
#include "core/SafeXml.h"
#include "core/WrapperGuards.h"
#include "presets/PresetManager.h"

using namespace testing_helpers;

namespace
{
// Builds `depth` opening tags followed by as many closing tags; for example, nested (2) gives
// "<a><a></a></a>".
std::string nested (int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open;
    for (int i = 0; i < depth; ++i)
        text += close;
    return text;
}
} // namespace

TEST (XmlNesting, DepthIsCountedOnElementsOnly)
{
    // These cases pin down what raises the depth. A self-closing child stays within limit 1, while
    // an open-and-close child exceeds it. Markup inside quoted attribute values, comments, CDATA,
    // the XML declaration and DOCTYPE never counts.
    struct Case { std::string text; int limit; bool tooDeep; };
    const Case cases[] {
        { "<a><b/><c x='1'/></a>", 1, false },
        { "<a><b></b></a>", 1, true },
        { nested (3), 3, false },
        { nested (4), 3, true },
        { "<a x=\"/>\"><b/></a>", 1, false },          // '>' and '/' inside a quoted value
        { "<a><!-- <b><c><d> --></a>", 1, false },     // markup inside a comment
        { "<a><![CDATA[<b><c><d>]]></a>", 1, false },  // and inside CDATA
        { "<?xml version=\"1.0\"?><!DOCTYPE a><a/>", 1, false },
        { nested (50000, "<a x='1'>"), kMaxStoredXmlDepth, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (nestsDeeperThan (c.text.data(), c.text.size(), c.limit), c.tooDeep) << c.text.substr (0, 60);
}

TEST (XmlNesting, DeepDocumentsAreRefusedEverywhereTheyAreRead)
{
    // The deep document starts with an XML declaration, like real stored state. The shallow one,
    // 101 levels including PARAMETERS, must still parse, so the limit does not reject ordinary
    // documents.
    const auto deep = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><PARAMETERS>" + nested (50000, "<PARAM>", "</PARAM>")
                    + "</PARAMETERS>";
    const auto shallow = "<PARAMETERS>" + nested (100, "<PARAM>", "</PARAM>") + "</PARAMETERS>";
    EXPECT_EQ (parseStoredXml (deep.data(), deep.size()), nullptr);
    EXPECT_NE (parseStoredXml (shallow.data(), shallow.size()), nullptr);

    // Host state: refused, nothing changes.
    VelaProcessor processor;
    // band40 is set to a known value first, so an unchanged value afterwards shows that the
    // refused state touched nothing.
    setPlain (processor, "band40", 5.0f);
    juce::MemoryOutputStream block;
    // This block follows the layout JUCE's copyXmlToBinary writes: magic number, text length, the
    // text, then a terminating zero byte. Because of that, setStateInformation reaches the XML
    // parse step.
    block.writeInt (0x21324356);
    block.writeInt ((int) deep.size());
    block.write (deep.data(), deep.size());
    block.writeByte (0);
    processor.setStateInformation (block.getData(), (int) block.getDataSize());
    EXPECT_EQ (processor.parameters.getRawParameterValue ("band40")->load(), 5.0f);

    // Preset files.
    const auto preset = "<KitePreset>" + nested (50000, "<Band>", "</Band>") + "</KitePreset>";
    // Preset text goes through its own parse entry point, which also refuses deep nesting.
    EXPECT_EQ (PresetManager::parsePresetText (preset.data(), preset.size()), nullptr);
}

// The text takes the form "size.payload". It is decodable only when the size is plain digits with
// no sign or leading space, there is a dot, the size is not empty, and the payload can actually
// fill that many bytes. "0." passes with an empty payload, while "1000.ABCD" claims far more than
// four characters can hold.
TEST (Base64State, OnlyTextWhoseSizeThePayloadCanFillIsDecoded)
{
    juce::MemoryBlock original;
    original.append ("VC2!state bytes of some length", 30);
    const auto valid = original.toBase64Encoding();

    struct Case { juce::String text; bool decodable; };
    const Case cases[] {
        { valid, true },
        { "0.", true },
        { "4000000000.", false },
        { "-5.ABC", false },
        { "+5.ABCDEFGH", false },
        { " 5.ABCDEFGH", false },
        { "99999999999.AAAA", false },
        { "1000.ABCD", false },
        { "no dot at all", false },
        { ".ABCD", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (vela::isDecodableBase64Block (c.text), c.decodable) << c.text;

    // A guarded decode of valid text gives the original bytes back.
    juce::MemoryBlock decoded;
    // Round-tripping the 30 bytes through JUCE's base64 text must give them back unchanged.
    ASSERT_TRUE (decoded.fromBase64Encoding (valid));
    EXPECT_EQ (decoded, original);
}

TEST (Base64State, OverNestedSettingsFileIsDiscardedAndOthersKept)
{
    // createTempFile returns an unused path, which is then made into a folder. deleteRecursively
    // at the end removes it along with whatever file survived.
    const auto folder = juce::File::createTempFile ("settings");
    ASSERT_TRUE (folder.createDirectory());
    const auto deepFile = folder.getChildFile ("deep.settings");
    const auto goodFile = folder.getChildFile ("good.settings");
    ASSERT_TRUE (deepFile.replaceWithText ("<PROPERTIES>" + nested (50000, "<VALUE>", "</VALUE>") + "</PROPERTIES>"));
    ASSERT_TRUE (goodFile.replaceWithText ("<PROPERTIES><VALUE name=\"filterState\" val=\"0.\"/></PROPERTIES>"));

    // Only the file whose XML nests too deeply is deleted; the shallow settings file is left in
    // place.
    vela::discardOverNestedSettingsFile (deepFile);
    vela::discardOverNestedSettingsFile (goodFile);
    EXPECT_FALSE (deepFile.exists());
    EXPECT_TRUE (goodFile.existsAsFile());
    folder.deleteRecursively();
}
