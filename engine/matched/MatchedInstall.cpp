// Installs finished matched bell designs on the audio thread, and lets offline
// callers wait until the worker has caught up.

#include "engine/VelaEngine.h"
#include "engine/matched/MatchedDesignThread.h"

static_assert (VelaEngine::kMaxMatchedBiquads == MatchedBellDesigner::kMaxBiquads,
               "an HPEQ instance must hold every section a matched design can produce");

void VelaEngine::installMatchedDesigns()
{
    // Generation first, then the sequence numbers, then the result: the worker
    // publishes in the opposite order.
    const int generation = matchedGeneration.load (std::memory_order_acquire);
    if (generation == matchedGenerationSeen)
        return;
    matchedGenerationSeen = generation;

    for (int band = 0; band < kNumBands; ++band)
    {
        auto& slot = matchedSlots[(size_t) band];
        const int done = slot.doneSeq.load (std::memory_order_acquire);
        if (done == slot.installedSeq || done != slot.requestSeq.load (std::memory_order_relaxed))
            continue; // nothing new, or designed from a request that has since been replaced

        slot.installedSeq = done;

        // A band whose latest design no longer asks for a matched realisation
        // (Modern mode, moved below 0.07·fs) must not pick up a result that was
        // still in flight when it stopped asking.
        if (! slot.requested || bandType[(size_t) band] != Bell || ! hpeq[(size_t) band].active)
            continue;

        if (slot.result.ok)
            installMatchedDesign (band);
        else
            leaveFailedMatchedDesign (band);
    }
}

void VelaEngine::installMatchedDesign (int band)
{
    auto& filter = hpeq[(size_t) band];
    const auto& result = matchedSlots[(size_t) band].result;
    auto& design = filter.design;

    design.matched = true;
    design.numBiquads = juce::jlimit (0, kMaxMatchedBiquads, result.numBiquads);
    for (int i = 0; i < design.numBiquads; ++i)
    {
        const auto& section = result.sections[i];
        auto& biquad = design.biquads[i];
        biquad.b0 = section.b0;
        biquad.b1 = section.b1;
        biquad.b2 = section.b2;
        biquad.a1 = section.a1;
        biquad.a2 = section.a2;
    }

    filter.adopt (false, maxPrerollSamples());
}

void VelaEngine::leaveFailedMatchedDesign (int band)
{
    // A band that is still running an earlier matched cascade would otherwise
    // keep that cascade (with its old gain) after its newest design failed.
    auto& filter = hpeq[(size_t) band];
    if (! filter.design.matched)
        return;

    filter.design = filter.regular;
    filter.adopt (false, maxPrerollSamples());
}

//==============================================================================
bool VelaEngine::matchedDesignsSettled() const noexcept
{
    if (matchedDesignThread == nullptr)
        return true; // nobody designs: nothing will arrive later

    for (const auto& slot : matchedSlots)
        if (slot.requested
            && slot.doneSeq.load (std::memory_order_acquire) != slot.requestSeq.load (std::memory_order_acquire))
            return false;
    return true;
}

bool VelaEngine::waitForMatchedDesigns (int timeoutMs)
{
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        if (matchedDesignsSettled())
        {
            // The worker announces a result (doneSeq) a moment before it bumps
            // the generation the next process() looks at; the next block must
            // install what was waited for either way, or an offline bounce would
            // depend on that moment.
            matchedGenerationSeen = matchedGeneration.load (std::memory_order_acquire) - 1;
            return true;
        }
        const int remainingMs = timeoutMs - (int) (juce::Time::getMillisecondCounter() - start);
        if (remainingMs <= 0)
            return false;
        // An announcement that came before this wait leaves the event set, so
        // none is missed between the check above and the wait.
        matchedDesignThread->waitForAnnouncement (remainingMs);
    }
}

void VelaEngine::replaceMatchedDesignThread (std::unique_ptr<MatchedDesignThread> worker)
{
    if (matchedDesignThread != nullptr)
        matchedDesignThread->stopThread (2000);
    matchedDesignThread = std::move (worker);
    if (matchedDesignThread != nullptr)
        matchedDesignThread->startThread (juce::Thread::Priority::background);
}
