#include "analysis/SpectrumAnalyzer.h"

#include <algorithm>
#include <cmath>

SpectrumAnalyzer::SpectrumAnalyzer()
{
    // Four-term Blackman-Harris, scaled so its values sum to the transform
    // length: a sine's peak bin then reads its amplitude / 2 once divided by 4096.
    double sum = 0.0;
    for (int i = 0; i < kFftSize; ++i)
    {
        const double x = juce::MathConstants<double>::twoPi * i / (kFftSize - 1);
        const double w = 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
        window[(size_t) i] = (float) w;
        sum += w;
    }
    const auto scale = (float) (kFftSize / sum);
    for (auto& w : window)
        w *= scale;

    clearWriterSide();
    clearReaderSide();
}

void SpectrumAnalyzer::clearWriterSide() noexcept
{
    for (auto& sample : ring)
        sample.store (0.0f, std::memory_order_relaxed);
    writeIndex.store (0, std::memory_order_release);
    samplesWithoutDisplay = 0;
    writerPaused.store (false, std::memory_order_release);
}

// Writing into a ring nobody reads only overwrites unread samples, and it
// costs a store per sample for as long as a session plays with the editor
// closed. A display frame resumes the writing.
bool SpectrumAnalyzer::nobodyReads (int numSamples) noexcept
{
    const unsigned frames = displayFrames.load (std::memory_order_acquire);
    if (frames != displayFramesSeen)
    {
        displayFramesSeen = frames;
        samplesWithoutDisplay = 0;
        writerPaused.store (false, std::memory_order_release);
    }
    if (samplesWithoutDisplay >= kRingSize)
    {
        writerPaused.store (true, std::memory_order_release);
        return true;
    }
    samplesWithoutDisplay += numSamples;
    return false;
}

void SpectrumAnalyzer::clearReaderSide() noexcept
{
    readIndex = 0;
    frame.fill (0.0f);
    fftData.fill (0.0f);
    levelsDb.fill (kFloorDb);
    velocity.fill (0.0f);
    levelsRest = true;
}

void SpectrumAnalyzer::reset (double newSampleRate)
{
    sampleRate.store (newSampleRate, std::memory_order_release);
    reset();
}

void SpectrumAnalyzer::reset()
{
    clearWriterSide();
    resetCount.fetch_add (1, std::memory_order_acq_rel);
}

void SpectrumAnalyzer::pushOutput (const float* left, const float* right, int numSamples) noexcept
{
    if (nobodyReads (numSamples))
        return;

    // The mix-down runs vectorised into a small buffer; the ring then takes
    // plain runs of stores without a wrap test per sample.
    constexpr int kChunk = 64;
    float mono[kChunk];
    int index = writeIndex.load (std::memory_order_relaxed);
    for (int done = 0; done < numSamples;)
    {
        const int n = std::min ({ kChunk, numSamples - done, kRingSize - index });
        if (right != nullptr)
            for (int i = 0; i < n; ++i)
                mono[i] = (left[done + i] + right[done + i]) * 0.5f;
        else
            std::copy (left + done, left + done + n, mono);

        for (int i = 0; i < n; ++i)
            ring[(size_t) (index + i)].store (mono[i], std::memory_order_relaxed);
        index = (index + n) & (kRingSize - 1);
        done += n;
    }
    writeIndex.store (index, std::memory_order_release);
}

int SpectrumAnalyzer::pendingSamples() const noexcept
{
    return (writeIndex.load (std::memory_order_acquire) - readIndex) & (kRingSize - 1);
}

bool SpectrumAnalyzer::runDisplayFrame() noexcept
{
    bool changed = false;

    const int resets = resetCount.load (std::memory_order_acquire);
    if (resets != resetCountSeen)
    {
        resetCountSeen = resets;
        clearReaderSide();
        changed = true;
    }

    // What waits in a paused writer's ring is audio from before the pause.
    if (writerPaused.load (std::memory_order_acquire))
        readIndex = writeIndex.load (std::memory_order_acquire);
    displayFrames.fetch_add (1, std::memory_order_acq_rel);

    // Silence keeps the transforms running but, once the levels rest on the
    // floor, moves nothing: the display then has nothing to redraw.
    bool hopped = false;
    while (pendingSamples() >= kHopSize)
    {
        readIndex = (readIndex + kHopSize) & (kRingSize - 1);
        changed = analyseHop() || changed;
        hopped = true;
    }

    if (! hopped)
        changed = decay() || changed;
    return changed;
}

bool SpectrumAnalyzer::analyseHop() noexcept
{
    for (int i = 0; i < kFftSize; ++i)
    {
        const int position = (readIndex - kFftSize + i) & (kRingSize - 1);
        frame[(size_t) i] = ring[(size_t) position].load (std::memory_order_relaxed) * window[(size_t) i];
    }

    std::copy (frame.begin(), frame.end(), fftData.begin());
    std::fill (fftData.begin() + kFftSize, fftData.end(), 0.0f);
    fft.performFrequencyOnlyForwardTransform (fftData.data());
    ++transformCount;
    levelsRest = false;

    bool moved = false;
    for (int k = 0; k < kNumBins; ++k)
    {
        const float m = fftData[(size_t) k] / (float) kFftSize;
        const float target = m > 0.0f ? juce::jlimit (kFloorDb, kCeilingDb, 20.0f * std::log10 (m)) : kFloorDb;
        float& d = levelsDb[(size_t) k];
        float& v = velocity[(size_t) k];
        const float previous = d;
        // Fast attack, slow release with some momentum, so peaks jump up and
        // then glide down instead of flickering. The attack stops at the level
        // it measures and the release only keeps downward momentum: carried
        // past the target, the attack's speed would pin a steady -12 dB tone
        // at the +6 dB ceiling for a quarter of a second and take seconds to
        // come back to its level.
        if (target > d)
        {
            v = 0.35f * (target - d) + 0.35f * v;
            d = std::min (d + v, target);
        }
        else
        {
            v = 0.001f * (target - d) + 0.937f * std::min (v, 0.0f);
            d += v;
            // Silence lands on the floor as the decay does, rather than
            // creeping toward it below float resolution.
            if (target == kFloorDb && d < -99.0f)
            {
                d = kFloorDb;
                v = 0.0f;
            }
        }
        d = juce::jlimit (kFloorDb, kCeilingDb, d);
        moved = moved || d != previous;
    }
    return moved;
}

bool SpectrumAnalyzer::decay() noexcept
{
    if (levelsRest)
        return false;
    bool any = false;
    for (int k = 0; k < kNumBins; ++k)
    {
        float& d = levelsDb[(size_t) k];
        float& v = velocity[(size_t) k];
        if (d <= kFloorDb && v == 0.0f)
            continue;
        any = true;
        v = 0.001f * (kFloorDb - d) + 0.937f * std::min (v, 0.0f); // as the release above
        d += v;
        if (d < -99.0f)
        {
            d = kFloorDb;
            v = 0.0f;
        }
    }
    levelsRest = ! any;
    return any;
}
