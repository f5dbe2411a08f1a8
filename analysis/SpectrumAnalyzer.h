#pragma once

// The processor's output spectrum for the graph. The audio thread only writes
// the mono output into the ring (pushOutput); the editor's display frame pulls
// hops of 256 new samples, transforms the 4096 samples ending at each hop and
// moves the displayed levels with the display ballistics (runDisplayFrame).
//
// Ownership of the fields is split by thread: ring, writeIndex, sampleRate and
// resetCount belong to the audio thread; readIndex, frame, fftData, levelsDb
// and velocity to the message thread. A reset on the audio thread (prepare,
// release) clears its own side and bumps resetCount; the display frame clears
// the reader side when it sees the new count, so neither thread ever writes
// the other's data.

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

class SpectrumAnalyzer
{
public:
    static constexpr int kFftOrder = 12;
    static constexpr int kFftSize = 1 << kFftOrder; // 4096
    static constexpr int kRingSize = 16384;
    static constexpr int kHopSize = 256;
    static constexpr int kNumBins = kFftSize / 2;   // 2048
    static constexpr float kFloorDb = -100.0f;
    static constexpr float kCeilingDb = 6.0f;

    SpectrumAnalyzer();

    // Audio thread: new sample rate (prepare) or same rate (release). Clears the
    // ring and the write index; the displayed levels follow at the next frame.
    void reset (double newSampleRate);
    void reset();

    // Audio thread, once per block: the block's final output reduced to mono
    // ((L + R)·0.5 when right is given). One store per sample, the index once.
    // Once a whole ring has gone unread (no display frame ran, e.g. the editor
    // is closed), it stops writing until the next display frame.
    void pushOutput (const float* left, const float* right, int numSamples) noexcept;

    // Message thread: one display frame of the analyser. Runs a transform for
    // every 256 unread samples, or lets the display decay when none are
    // waiting. Returns true when the displayed levels changed: a silent
    // input, once its levels rest on the floor, changes nothing.
    bool runDisplayFrame() noexcept;

    // Unread samples (0..16383) as the display frame would measure them.
    int pendingSamples() const noexcept;

    double getSampleRate() const noexcept { return sampleRate.load (std::memory_order_acquire); }

    // True while pushOutput skips its blocks because nothing reads the ring.
    bool isWriterPaused() const noexcept { return writerPaused.load (std::memory_order_acquire); }

    // Number of transforms the display side has run since construction.
    int getTransformCount() const noexcept { return transformCount; }

    juce::dsp::FFT fft { kFftOrder };
    std::array<float, kFftSize> window {};
    std::array<std::atomic<float>, kRingSize> ring;
    std::atomic<int> writeIndex { 0 };
    int readIndex = 0;
    std::array<float, kFftSize> frame {};
    std::array<float, 2 * kFftSize> fftData {};
    std::array<float, kNumBins> levelsDb {};
    std::array<float, kNumBins> velocity {};
    std::atomic<double> sampleRate { 44100.0 };

private:
    void clearWriterSide() noexcept;
    void clearReaderSide() noexcept;
    bool nobodyReads (int numSamples) noexcept;
    bool analyseHop() noexcept; // true when a displayed level moved
    bool decay() noexcept;
    // Every level rests on the floor: frames without audio have nothing to
    // move, and skip the bins until a transform or a reset.
    bool levelsRest = true;

    std::atomic<int> resetCount { 0 };
    std::atomic<unsigned> displayFrames { 0 };
    std::atomic<bool> writerPaused { false };
    unsigned displayFramesSeen = 0;  // audio thread
    int samplesWithoutDisplay = 0;   // audio thread
    int resetCountSeen = 0;
    int transformCount = 0;
};
