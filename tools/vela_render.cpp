// vela-render: runs the plug-in's processor over audio files, exactly as a host
// would call it, one file or a batch of them, for batch work and end-to-end tests.

#include "core/VelaProcessor.h"
#include "presets/PresetManager.h"
#include "style/StyleGallery.h"
#include "tools/BatchRender.h"
#include "tools/EditorSnapshots.h"
#include "tools/InterruptCleanup.h"
#include "tools/ProgressLine.h"
#include "tools/RenderJob.h"
#include "tools/RenderOptions.h"

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
using render_job::kExitRuntimeError;
using render_job::kExitUsageError;

int fail (const juce::String& message, int code = kExitRuntimeError)
{
    std::cerr << "vela-render: " << message << std::endl;
    return code;
}

int fail (const render_job::Failure& failure)
{
    return fail (failure.message, failure.exitCode);
}

void printParameters (VelaProcessor& processor)
{
    const auto& params = processor.getParameters();
    for (int index = 0; index < params.size(); ++index)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[index]);
        if (param == nullptr)
            continue;
        const auto& range = param->getNormalisableRange();
        const float defaultValue = param->getDefaultValue();
        std::cout << index << '\t' << param->getParameterID() << '\t' << param->getName (256) << '\t'
                  << juce::String (range.start) << '\t' << juce::String (range.end) << '\t'
                  << juce::String (param->convertFrom0to1 (defaultValue)) << '\t'
                  << param->getText (defaultValue, 256) << '\n';
    }
}

void printFiles (const juce::Array<juce::File>& files)
{
    for (const auto& file : files)
        std::cout << file.getFullPathName() << "\n";
}

// The settings are checked once, on a processor of their own, so that a bad
// preset name or state file fails before any picture is painted.
int writeSnapshots (const RenderOptions& options)
{
    VelaProcessor probe;
    if (auto failure = render_job::configure (probe, options, ! options.quiet))
        return fail (*failure);

    juce::String error;
    const auto files = EditorSnapshots::write (juce::File::getCurrentWorkingDirectory().getChildFile (options.snapshotDir), options, error);
    if (error.isNotEmpty())
        return fail (error);
    if (! options.quiet)
        printFiles (files);
    return 0;
}

void printPresets (VelaProcessor& processor)
{
    PresetManager library (processor);
    library.rescan();
    for (const auto& info : library.presets)
        std::cout << info.name << '\t' << info.category << '\t' << (info.isFactory ? "factory" : "user") << '\n';
}

// Every file this command writes audio to; the state file must not be one of
// them, nor an input.
juce::Array<juce::File> filesOfTheRender (const RenderOptions& options)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    juce::Array<juce::File> files;
    if (options.isBatch())
    {
        const auto outDir = cwd.getChildFile (options.outDir);
        for (const auto& input : options.inputs)
        {
            files.add (cwd.getChildFile (input));
            files.add (batchOutputFile (outDir, cwd.getChildFile (input)));
        }
    }
    else
    {
        files.add (cwd.getChildFile (options.input));
        files.add (cwd.getChildFile (options.output));
    }
    return files;
}

std::optional<render_job::Failure> saveState (VelaProcessor& processor, const RenderOptions& options)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (options.stateOut);
    for (const auto& audioFile : filesOfTheRender (options))
        if (render_job::sameFile (file, audioFile))
            return render_job::Failure { "--state-out must not name an audio file of the render ('" + audioFile.getFullPathName() + "')",
                                         kExitUsageError };

    juce::MemoryBlock data;
    processor.getStateInformation (data);
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    const interrupt_cleanup::PendingFile pending (temp.getFile());
    if (! temp.getFile().replaceWithData (data.getData(), data.getSize()) || ! temp.overwriteTargetFileWithTemporary())
        return render_job::Failure { "cannot write state file '" + file.getFullPathName() + "'" };
    return std::nullopt;
}

// Settings errors (a state file, a preset, a parameter) are the same for every
// file, so they are found once, on a processor of their own, before any audio
// is touched; the same processor then provides --state-out.
int render (const RenderOptions& options)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (! options.isBatch())
    {
        juce::String error;
        if (render_job::openInput (cwd.getChildFile (options.input), error) == nullptr)
            return fail (error);
    }

    VelaProcessor probe;
    if (auto failure = render_job::configure (probe, options, ! options.quiet))
        return fail (*failure);

    if (options.stateOut.isNotEmpty())
        if (auto failure = saveState (probe, options))
            return fail (*failure);

    if (options.isBatch())
        return runBatch (options);

    std::optional<render_job::Failure> failure;
    {
        ProgressLine progress (! options.quiet && isatty (STDERR_FILENO) != 0);
        const auto report = [&progress] (juce::int64 done, juce::int64 total)
        {
            // Short files finish before a bar would be worth drawing.
            constexpr juce::int64 kFramesWorthABar = 5 * 48000;
            if (total > kFramesWorthABar)
                progress.show ((double) done / (double) total);
        };
        failure = render_job::renderFile (options, cwd.getChildFile (options.input), cwd.getChildFile (options.output), report);
    }
    return failure ? fail (*failure) : 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    RenderOptions options;
    if (auto error = options.parse (args))
        return fail (*error, kExitUsageError);

    if (options.action == RenderOptions::Action::help)
    {
        std::cout << RenderOptions::usage();
        return 0;
    }
    if (options.action == RenderOptions::Action::version)
    {
        std::cout << "vela-render " << VELA_VERSION << " (VELA EQ Iris)\n";
        return 0;
    }

    // Pictures are painted offscreen and must not depend on the desktop they
    // are made on (its scale, or an X server that comes and goes meanwhile):
    // a display name that cannot be opened keeps JUCE off any X server.
    if (options.action == RenderOptions::Action::gallery || options.action == RenderOptions::Action::snapshot)
        setenv ("DISPLAY", ":-1", 1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    if (options.action == RenderOptions::Action::gallery)
    {
        juce::String error;
        const auto files = StyleGallery::write (juce::File::getCurrentWorkingDirectory().getChildFile (options.galleryDir), error);
        if (error.isNotEmpty())
            return fail (error);
        if (! options.quiet)
            printFiles (files);
        return 0;
    }

    if (options.action == RenderOptions::Action::snapshot)
        return writeSnapshots (options);

    if (options.action == RenderOptions::Action::listParameters || options.action == RenderOptions::Action::listPresets)
    {
        VelaProcessor processor;
        if (options.action == RenderOptions::Action::listParameters)
            printParameters (processor);
        else
            printPresets (processor);
        return 0;
    }

    interrupt_cleanup::install();
    return render (options);
}
