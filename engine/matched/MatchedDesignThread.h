#pragma once

#include "engine/VelaEngine.h"

#include <juce_core/juce_core.h>

// The audio engine's background designer. It sleeps until a band posts a
// request on the engine's matchedWork, then scans the matched slots and designs
// each band whose latest request has not been designed yet, so the audio thread
// never runs the (multi-millisecond) design itself.
//
// Hand-off per band, without locks:
//   designing thread: writes the request fields, then bumps requestSeq;
//   worker:           reads requestSeq, copies the request, re-reads requestSeq
//                     (a changed value means the copy may be torn: try later),
//                     designs, writes the result, then doneSeq = the number it
//                     read (release), then bumps matchedGeneration (release),
//                     then signals `designAnnounced` for offline waiters;
//   audio thread:     on a new matchedGeneration, installs a result only while
//                     doneSeq == requestSeq, i.e. no newer request exists.
// A request that arrives while its predecessor is being designed therefore
// leaves doneSeq behind requestSeq: the stale result is never installed and the
// next scan designs the band again. Every request also posts matchedWork, and
// the worker scans until a scan finds nothing before it sleeps again, so no
// request waits for a wake-up that already happened.
class VelaEngine::MatchedDesignThread : public juce::Thread,
                                          private juce::Thread::Listener
{
public:
    explicit MatchedDesignThread (VelaEngine& owner);
    ~MatchedDesignThread() override;

    void run() override;

    // Sleeps until the worker announces a design or timeoutMs pass; returns
    // false on the timeout. For offline callers waiting for designs to settle.
    bool waitForAnnouncement (int timeoutMs) const;

    // One scan over all bands, designing every band with an undesigned request.
    // Returns true when anything was designed or a request changed under the
    // copy, i.e. when the caller should scan again at once.
    bool designPendingBands();

protected:
    // Designs one request; a request that was never filled in (sample rate 0)
    // yields the initial, failed result. Overridable so tests can interleave a
    // new request with a design in a deterministic way.
    virtual MatchedBellDesigner::Result designRequest (const MatchedRequest& request);
    // Between announcing a result and telling the audio thread to look for it;
    // tests widen that moment to prove nothing depends on it.
    virtual void resultAnnounced() {}

private:
    bool designBandIfPending (MatchedSlot& slot);
    void exitSignalSent() override;

    VelaEngine& engine;
    juce::WaitableEvent designAnnounced; // locks, so only the worker signals it
    MatchedBellDesigner designer; // owns all working memory; designs allocate nothing

    JUCE_DECLARE_NON_COPYABLE (MatchedDesignThread)
};
