/*
 * Rewrites the Turtle text from JUCE's LV2 helper and builds the presets file. patchDspTtl and
 * patchManifestTtl edit the text in place through replaceOnce, which requires each pattern to
 * appear exactly once. When the text has another shape they return a message instead of editing.
 * The manifest's preset entries and presetsTtl both use presetHeader, so each preset gets the same
 * URI, type, plug-in link and label in both files. The manifest reaches the state stored in
 * presets.ttl through rdfs:seeAlso.
 */
#include "tools/Lv2Bundle.h"

namespace lv2_bundle
{
namespace
{
const juce::String kPrefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                               "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                               "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                               "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

std::optional<juce::String> replaceOnce (juce::String& text, const juce::String& from, const juce::String& to, const char* what)
{
    const int at = text.indexOf (from);
    // A second match, searched from one past the first, also counts as a changed shape, so an edit
    // never lands on the wrong copy.
    if (at < 0 || text.indexOf (at + 1, from) >= 0)
        return juce::String ("JUCE's LV2 output changed: expected exactly one ") + what;
    text = text.replaceSection (at, from.length(), to);
    return std::nullopt;
}

juce::String presetHeader (const juce::String& pluginUri, const Preset& preset)
{
    return "<" + presetUri (pluginUri, preset.name) + ">\n"
         + "\ta pset:Preset ;\n"
         + "\tlv2:appliesTo <" + pluginUri + "> ;\n"
         + "\trdfs:label " + quoteTurtle (preset.name) + " ;\n";
}
} // namespace

juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName)
{
    juce::String slug;
    for (const auto c : presetName.toLowerCase())
    {
        // The c < 128 test keeps only ASCII letters and digits. Every other run of characters
        // becomes one dash, and none is added before the first kept character. For example, "Tilt
        // / Air 2" gives "tilt-air-2".
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            slug += juce::String::charToString (c);
        else if (slug.isNotEmpty() && ! slug.endsWithChar ('-'))
            slug += "-";
    }
    // Trims the dash left by a name that ends in punctuation. A name with no ASCII letter or digit
    // gives an empty slug.
    return pluginUri + "/presets/" + slug.trimCharactersAtEnd ("-");
}

juce::String quoteTurtle (const juce::String& text)
{
    // Backslashes are escaped first; escaping them later would double the backslashes the quote
    // and line-break replacements add.
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").replace ("\n", "\\n").replace ("\r", "\\r") + "\"";
}

std::optional<juce::String> patchDspTtl (juce::String& ttl)
{
    // Hosts sort plug-ins by class; lv2:EQPlugin puts this one under equalizers.
    if (auto error = replaceOnce (ttl, "\ta lv2:Plugin ;\n", "\ta lv2:Plugin , lv2:EQPlugin ;\n", "plug-in class line"))
        return error;
    // Without a configured e-mail JUCE writes "<>", which resolves to the TTL
    // file's own path; no address is better than that one.
    return replaceOnce (ttl, "\t\tfoaf:mbox <> ;\n", "", "empty maintainer e-mail line");
}

std::optional<juce::String> patchManifestTtl (juce::String& ttl, const juce::String& pluginUri, const std::vector<Preset>& presets)
{
    // JUCE lists the processor's programs as presets that restore a program
    // number; this processor has one unnamed program, which is no preset.
    const auto programPreset = "<" + pluginUri + ":preset1>\n";
    const int start = ttl.indexOf (programPreset);
    if (start < 0)
        return juce::String ("JUCE's LV2 output changed: the manifest has no program preset to replace");
    const juce::String blockEnd = " .\n";
    const int end = ttl.indexOf (start, blockEnd);
    // The block must end before any further ":preset" entry, because removing one block would
    // leave a second program preset behind.
    if (end < 0 || ttl.indexOf (end, ":preset") >= 0)
        return juce::String ("JUCE's LV2 output changed: the manifest's program presets have an unexpected shape");
    // Cuts from the block's start through its closing " .", then trims trailing whitespace so each
    // appended preset follows after one blank line.
    ttl = ttl.replaceSection (start, end + blockEnd.length() - start, {}).trimEnd() + "\n";

    for (const auto& preset : presets)
        ttl << "\n" << presetHeader (pluginUri, preset) << "\trdfs:seeAlso <presets.ttl> .\n";
    return std::nullopt;
}

juce::String presetsTtl (const juce::String& pluginUri, const std::vector<Preset>& presets)
{
    const auto stateKey = pluginUri + ":StateString";
    auto ttl = kPrefixes;
    for (const auto& preset : presets)
        ttl << presetHeader (pluginUri, preset) << "\tstate:state [\n"
            << "\t\t<" << stateKey << "> " << quoteTurtle (preset.stateText) << "\n"
            << "\t] .\n\n";
    return ttl;
}
} // namespace lv2_bundle
