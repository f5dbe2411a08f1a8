#include "engine/matched/MatchedDesignThread.h"

//==============================================================================
VelaEngine::SharedMatchedRequest& VelaEngine::SharedMatchedRequest::operator= (const MatchedRequest& r) noexcept
{
    // Relaxed is enough: the requestSeq bump that follows (sequentially
    // consistent) publishes these stores to the worker.
    sampleRate.store (r.sampleRate, std::memory_order_relaxed);
    frequency.store (r.frequency, std::memory_order_relaxed);
    q.store (r.q, std::memory_order_relaxed);
    gainDb.store (r.gainDb, std::memory_order_relaxed);
    order.store (r.order, std::memory_order_relaxed);
    return *this;
}

VelaEngine::MatchedRequest VelaEngine::SharedMatchedRequest::load() const noexcept
{
    MatchedRequest r;
    r.sampleRate = sampleRate.load (std::memory_order_relaxed);
    r.frequency = frequency.load (std::memory_order_relaxed);
    r.q = q.load (std::memory_order_relaxed);
    r.gainDb = gainDb.load (std::memory_order_relaxed);
    r.order = order.load (std::memory_order_relaxed);
    return r;
}

//==============================================================================
VelaEngine::MatchedDesignThread::MatchedDesignThread (VelaEngine& owner)
    : juce::Thread ("KITE MatchedBell"), engine (owner)
{
    addListener (this);
}

VelaEngine::MatchedDesignThread::~MatchedDesignThread()
{
    // The engine stops the thread before anything it reads is destroyed; this
    // only covers a thread object that is dropped on its own.
    stopThread (2000);
    removeListener (this);
}

void VelaEngine::MatchedDesignThread::run()
{
    // The first scan picks up whatever was requested before this worker started.
    while (! threadShouldExit())
        if (! designPendingBands())
            engine.matchedWork.wait();
}

void VelaEngine::MatchedDesignThread::exitSignalSent()
{
    // stopThread() only notifies the thread's own event; this worker sleeps on the engine's.
    engine.matchedWork.wakeForExit();
}

bool VelaEngine::MatchedDesignThread::waitForAnnouncement (int timeoutMs) const
{
    return designAnnounced.wait (timeoutMs);
}

bool VelaEngine::MatchedDesignThread::designPendingBands()
{
    bool again = false;
    for (auto& slot : engine.matchedSlots)
    {
        if (threadShouldExit())
            return false;
        again = designBandIfPending (slot) || again;
    }
    return again;
}

bool VelaEngine::MatchedDesignThread::designBandIfPending (MatchedSlot& slot)
{
    const int seq = slot.requestSeq.load (std::memory_order_acquire);
    if (slot.doneSeq.load (std::memory_order_relaxed) == seq)
        return false;

    const MatchedRequest request = slot.request.load();
    std::atomic_thread_fence (std::memory_order_acquire);
    if (slot.requestSeq.load (std::memory_order_relaxed) != seq)
        return true; // rewritten while copying: the next scan takes the new request

    slot.result = designRequest (request);

    // The result must be complete before doneSeq announces it, and doneSeq
    // before the generation that makes the audio thread look.
    slot.doneSeq.store (seq, std::memory_order_release);
    resultAnnounced();
    engine.matchedGeneration.fetch_add (1, std::memory_order_release);
    designAnnounced.signal();
    return true;
}

MatchedBellDesigner::Result VelaEngine::MatchedDesignThread::designRequest (const MatchedRequest& request)
{
    if (! (request.sampleRate > 0.0))
        return {};
    return designer.design (request.sampleRate, request.frequency, request.q, request.gainDb, request.order);
}
