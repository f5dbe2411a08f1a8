/*
 * Parses the render tool's command line into RenderOptions. parse walks the arguments once and
 * fills the text, number, flag and --set fields, using two option tables for the ones that take
 * values. Everything else is collected as a positional argument. Afterwards it picks the command
 * by action and checks that the positional files and the remaining options fit that command.
 * parseNumber and parseWholeNumber accept only fully numeric text, and snapshotError refuses
 * settings that only file renders use.
 */
#include "tools/RenderOptions.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

// strtod must consume the whole trimmed text, so "1.5dB" and "3 4" fail. An overflow reported as
// ERANGE fails, and so do "inf" and "nan", which strtod accepts.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // errno is cleared first because strtod only sets it and never resets it.
    errno = 0;
    const double value = std::strtod (utf8.c_str(), &end);
    if (end != utf8.c_str() + utf8.size() || errno == ERANGE || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

juce::String RenderOptions::usage()
{
    return "usage: vela-render IN OUT [--state-in FILE] [--state-out FILE] [--preset NAME_OR_FILE] [--set ID=VALUE]... [--block N] [--compensate-latency] [--quiet]\n"
           "       vela-render --out-dir DIR [-j N] [--overwrite] [options] IN...\n"
           "       vela-render --list-parameters\n"
           "       vela-render --list-presets\n"
           "       vela-render --gallery DIR\n"
           "       vela-render --snapshot DIR [--state-in FILE] [--preset NAME_OR_FILE] [--set ID=VALUE]...\n"
           "       vela-render --help | --version\n"
           "\n"
           "Runs VELA EQ Iris over a WAV or AIFF file (mono or stereo) and writes a 32-bit float WAV\n"
           "with the input's sample rate and channel count.\n"
           "\n"
           "  --preset NAME_OR_FILE load a factory or user preset by name, or a .kitepreset file,\n"
           "                        before the --set values\n"
           "  --set ID=VALUE        set a parameter to a plain value before processing (repeatable)\n"
           "  --block N             host block size, 1..65536 (default 512)\n"
           "  --compensate-latency  remove the plug-in latency so the output lines up with the input\n"
           "  --quiet               print nothing but errors\n"
           "  --list-parameters     print index, ID, name, minimum, maximum, default and default text\n"
           "  --state-in FILE       load a saved plug-in state first (presets and --set apply on top)\n"
           "  --state-out FILE      write the plug-in state once every setting is applied\n"
           "  --out-dir DIR         render every IN with the same settings into DIR, as NAME.wav\n"
           "  -j, --jobs N          render N files at once (1..256; default: one per core)\n"
           "  --overwrite           let --out-dir replace existing files\n"
           "  --list-presets        print name, category and factory/user of every preset in menu order\n"
           "  --gallery DIR         paint every control of the look and feel into PNG sheets in DIR\n"
           "                        (NAME@1x.png and NAME@2x.png; no display needed)\n"
           "  --snapshot DIR        paint the editor window in the states the manual shows into\n"
           "                        NAME.png files in DIR at 1280 x 720, starting from the given\n"
           "                        settings (no display needed)\n"
           "  --version             print the version\n";
}

namespace
{
// A whole number within [low, high] written as a plain decimal; nothing otherwise.
std::optional<int> parseWholeNumber (const juce::String& text, int low, int high)
{
    const auto number = parseNumber (text);
    // "4.0" passes as 4, while "4.5" fails the floor test and "0" fails the range; both tests run
    // on the double, before the cast.
    if (! number || *number != std::floor (*number) || *number < low || *number > high)
        return std::nullopt;
    return (int) *number;
}
} // namespace

// The pictures start from the settings options; what only a render of audio
// files uses is refused rather than silently ignored.
std::optional<juce::String> RenderOptions::snapshotError (const juce::StringArray& positional) const
{
    // Refuses the first misplaced setting in a fixed order: a stray file, then the batch options,
    // then --state-out.
    if (! positional.isEmpty())
        return juce::String ("--snapshot takes only its directory and settings, not '" + positional[0] + "'");
    if (isBatch() || jobs != 0 || overwrite)
        return juce::String ("--out-dir, -j and --overwrite do not apply to --snapshot");
    if (stateOut.isNotEmpty())
        return juce::String ("--state-out does not apply to --snapshot");
    return std::nullopt;
}

std::optional<juce::String> RenderOptions::parse (const juce::StringArray& args)
{
    struct TextOption { const char* name; juce::String* target; const char* needs; };
    const TextOption textOptions[] {
        { "--gallery", &galleryDir, "a directory" },
        { "--snapshot", &snapshotDir, "a directory" },
        { "--preset", &preset, "a preset name or a .kitepreset file" },
        { "--state-in", &stateIn, "a file" },
        { "--state-out", &stateOut, "a file" },
        { "--out-dir", &outDir, "a directory" },
    };
    struct NumberOption { const char* name; int* target; int maximum; };
    const NumberOption numberOptions[] {
        { "--block", &blockSize, kMaxBlockSize },
        { "--jobs", &jobs, kMaxJobs },
    };

    juce::StringArray positional;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // nextValue advances i, so the value it returns is never parsed again as an option; at the
        // last argument it returns nothing.
        const auto nextValue = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= args.size())
                return std::nullopt;
            return args[++i];
        };
        // "-j 4" and "-j4", as make and ninja accept, stand for "--jobs 4".
        const bool attachedJobs = arg.startsWith ("-j") && arg.length() > 2;
        // "-j", "-j4" and "--jobs" share one table entry under the name "--jobs", while arg keeps
        // the typed form for messages.
        const auto name = arg == "-j" || attachedJobs ? juce::String ("--jobs") : arg;
        const auto named = [&name] (const auto& option) { return name == option.name; };
        const auto* textOption = std::find_if (std::begin (textOptions), std::end (textOptions), named);
        const auto* numberOption = std::find_if (std::begin (numberOptions), std::end (numberOptions), named);

        // --help and --version end parsing at once, so later arguments are never checked, while an
        // earlier bad argument has already failed.
        if (arg == "--help" || arg == "-h")
        {
            action = Action::help;
            return std::nullopt;
        }
        if (arg == "--version")
        {
            action = Action::version;
            return std::nullopt;
        }
        // The list actions do not stop the loop; stray files given with them are refused after it.
        if (arg == "--list-parameters")
            action = Action::listParameters;
        else if (arg == "--list-presets")
            action = Action::listPresets;
        else if (textOption != std::end (textOptions))
        {
            const auto text = nextValue();
            if (! text || text->trim().isEmpty())
                return arg + " needs " + textOption->needs;
            *textOption->target = *text;
            // A later --gallery or --snapshot replaces the action, but both directories stay set,
            // and the check after the loop refuses that.
            if (name == "--gallery")
                action = Action::gallery;
            else if (name == "--snapshot")
                action = Action::snapshot;
        }
        else if (numberOption != std::end (numberOptions))
        {
            // "-j4" takes its number from the same argument, while "-j", "--jobs" and "--block"
            // read the next one. A repeated option keeps its last value.
            const auto text = attachedJobs ? std::optional<juce::String> (arg.substring (2)) : nextValue();
            if (! text)
                return arg + " needs a number";
            const auto number = parseWholeNumber (*text, 1, numberOption->maximum);
            if (! number)
                return arg + " must be a whole number from 1 to " + juce::String (numberOption->maximum) + ", not '" + *text + "'";
            *numberOption->target = *number;
        }
        else if (arg == "--quiet")
            quiet = true;
        else if (arg == "--compensate-latency")
            compensateLatency = true;
        else if (arg == "--overwrite")
            overwrite = true;
        else if (arg == "--set")
        {
            const auto text = nextValue();
            if (! text || ! text->containsChar ('='))
                return juce::String ("--set needs ID=VALUE");
            const auto id = text->upToFirstOccurrenceOf ("=", false, false).trim();
            // Only the first "=" splits, so any later "=" stays in the value, which then fails as
            // a number. The ID is trimmed here, and parseNumber trims the value.
            const auto valueText = text->fromFirstOccurrenceOf ("=", false, false);
            const auto number = parseNumber (valueText);
            if (id.isEmpty())
                return "--set needs a parameter ID before '=' in '" + *text + "'";
            if (! number)
                return "--set " + id + ": '" + valueText + "' is not a number";
            // configure applies the assignments in this order.
            assignments.push_back ({ id, *number });
        }
        else if (arg.startsWith ("-") && arg.length() > 1)
            return "unknown option '" + arg + "' (see --help)";
        else
            positional.add (arg);
    }

    if (action == Action::listParameters)
        return positional.isEmpty() ? std::nullopt : std::optional<juce::String> ("--list-parameters takes no files");
    if (action == Action::listPresets)
        return positional.isEmpty() ? std::nullopt : std::optional<juce::String> ("--list-presets takes no files");

    // Checked before the action tests, so mixing the two commands fails whichever one came last.
    if (galleryDir.isNotEmpty() && snapshotDir.isNotEmpty())
        return juce::String ("--gallery and --snapshot are separate commands");
    if (action == Action::gallery)
        return positional.isEmpty() ? std::nullopt : std::optional<juce::String> ("--gallery takes only its directory");
    if (action == Action::snapshot)
        return snapshotError (positional);

    // A batch takes every positional argument as input; a single-file render below needs exactly
    // two.
    if (isBatch())
    {
        if (positional.isEmpty())
            return juce::String ("--out-dir needs at least one input file");
        inputs = positional;
        return std::nullopt;
    }

    // A parsed job count is at least 1, so a nonzero jobs value means -j was given.
    if (jobs != 0 || overwrite)
        return juce::String ("-j and --overwrite apply only to --out-dir");
    if (positional.size() != 2)
        return juce::String ("expected an input and an output file (see --help)");

    input = positional[0];
    output = positional[1];
    return std::nullopt;
}
