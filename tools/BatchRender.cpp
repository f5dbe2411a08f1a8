/*
 * Renders many input files with the same options into one output folder on worker threads.
 * runBatch resolves inputs against the working directory, and planOutputs gives each item its
 * output path or a refusal. The lengths of the accepted files are summed for the progress total.
 * Workers claim items through a shared atomic index and update per-item atomic frame counts. The
 * main thread polls those counts every 100 ms to draw progress until every item is finished, then
 * joins the workers and returns non-zero if any item failed or was refused.
 */
#include "tools/BatchRender.h"

#include "tools/ProgressLine.h"
#include "tools/RenderJob.h"

#include <atomic>
#include <iostream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
// refusal is written only during planning and read by workers. framesDone is written by a worker's
// render callback and summed by the polling main thread, so it is atomic.
struct BatchItem
{
    juce::File input, output;
    juce::String refusal; // set when the file must not be rendered at all
    juce::int64 frames = 0;
    std::atomic<juce::int64> framesDone { 0 };
};

// An output that exists (without --overwrite), that would replace an input or
// that another input of the batch already claims is refused before anything is
// rendered.
void planOutputs (std::vector<BatchItem>& items, const juce::File& outDir, bool overwrite)
{
    // The first reason found wins. If the output coincides with any input, including the item's
    // own, the item is refused. If an earlier item that is not itself refused already claims the
    // output, this one is refused too. For example, a/song.flac and b/song.aiff both map to
    // song.wav, so only the first renders. An existing output without overwrite is also refused.
    for (size_t i = 0; i < items.size(); ++i)
    {
        auto& item = items[i];
        item.output = batchOutputFile (outDir, item.input);
        const auto outName = "'" + item.output.getFullPathName() + "'";

        for (size_t j = 0; j < items.size() && item.refusal.isEmpty(); ++j)
            if (render_job::sameFile (item.output, items[j].input))
                item.refusal = outName + " would replace an input file";
        for (size_t j = 0; j < i && item.refusal.isEmpty(); ++j)
            if (items[j].refusal.isEmpty() && items[j].output == item.output)
                item.refusal = "'" + item.input.getFullPathName() + "' and '" + items[j].input.getFullPathName()
                             + "' would both be written to " + outName;
        if (item.refusal.isEmpty() && item.output.exists() && ! overwrite)
            item.refusal = outName + " exists (use --overwrite to replace it)";
    }
}

juce::int64 lengthOf (const juce::File& input)
{
    juce::String ignored;
    const auto reader = render_job::openInput (input, ignored);
    // A file that cannot be opened adds 0 frames to the progress total.
    return reader != nullptr ? reader->lengthInSamples : 0;
}

int threadCount (const RenderOptions& options, size_t numItems)
{
    // hardware_concurrency may return 0, so it is raised to 1. An explicit jobs count takes
    // precedence, and the result is capped at the item count; for example, 8 cores and 3 files
    // give 3 threads.
    const int cores = (int) std::max (1u, std::thread::hardware_concurrency());
    return (int) std::min<size_t> ((size_t) (options.jobs > 0 ? options.jobs : cores), numItems);
}
} // namespace

juce::File batchOutputFile (const juce::File& outDir, const juce::File& input)
{
    return outDir.getChildFile (input.getFileNameWithoutExtension() + ".wav");
}

int runBatch (const RenderOptions& options)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto outDir = cwd.getChildFile (options.outDir);
    // createDirectory also succeeds when the folder already exists. A plain file at that path is
    // rejected first.
    if (outDir.existsAsFile() || ! outDir.createDirectory())
    {
        std::cerr << "vela-render: cannot use '" << outDir.getFullPathName() << "' as the output folder" << std::endl;
        return render_job::kExitRuntimeError;
    }

    std::vector<BatchItem> items ((size_t) options.inputs.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i].input = cwd.getChildFile (options.inputs[(int) i]);
    planOutputs (items, outDir, options.overwrite);

    juce::int64 totalFrames = 0;
    for (auto& item : items)
        totalFrames += item.frames = item.refusal.isEmpty() ? lengthOf (item.input) : 0;

    ProgressLine progress (! options.quiet && isatty (STDERR_FILENO) != 0);
    std::atomic<size_t> nextItem { 0 };
    std::atomic<int> finished { 0 }, failed { 0 };

    const auto fail = [&] (const juce::String& message)
    {
        ++failed;
        progress.printMessage ("vela-render: " + message);
    };

    const auto worker = [&]
    {
        // The atomic post-increment hands out each index to exactly one worker. A worker stops
        // once the index it draws passes the end.
        for (size_t i = nextItem++; i < items.size(); i = nextItem++)
        {
            auto& item = items[i];
            if (item.refusal.isNotEmpty())
                fail (item.refusal);
            else if (auto failure = render_job::renderFile (options, item.input, item.output,
                                                            [&item] (juce::int64 done, juce::int64) { item.framesDone = done; }))
                fail (failure->message);
            // Refused and failed items also count as finished; otherwise the polling loop below
            // would never end.
            ++finished;
        }
    };

    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount (options, items.size()); ++t)
        threads.emplace_back (worker);

    const int total = (int) items.size();
    while (finished.load() < total)
    {
        juce::int64 framesDone = 0;
        for (const auto& item : items)
            framesDone += item.framesDone.load();
        // If no frames are known, for example when all items are refused or unreadable, the bar
        // shows 0 rather than dividing by zero.
        progress.show (totalFrames > 0 ? (double) framesDone / (double) totalFrames : 0.0,
                       juce::String (finished.load()) + "/" + juce::String (total) + " files");
        juce::Thread::sleep (100);
    }
    // Every item is finished here, so each worker has left its loop and join returns promptly.
    for (auto& thread : threads)
        thread.join();
    progress.show (1.0, juce::String (total) + "/" + juce::String (total) + " files");

    if (! options.quiet)
        progress.printMessage ("vela-render: rendered " + juce::String (total - failed) + " of " + juce::String (total)
                               + " files into '" + outDir.getFullPathName() + "'"
                               + (failed > 0 ? "; " + juce::String (failed.load()) + " failed" : juce::String()));

    return failed > 0 ? render_job::kExitRuntimeError : 0;
}
