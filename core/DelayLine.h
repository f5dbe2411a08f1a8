#pragma once

#include <algorithm>
#include <vector>

// One-channel circular delay of a fixed number of samples; a length of 0 passes
// the signal through unchanged. Sized outside the audio thread by resize().
struct DelayLine
{
    std::vector<float> storage { 0.0f };
    int length = 0;
    int writeIndex = 0;

    void resize (int newLength)
    {
        length = std::max (0, newLength);
        storage.assign ((size_t) std::max (1, newLength), 0.0f);
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill (storage.begin(), storage.end(), 0.0f);
        writeIndex = 0;
    }

    void process (float* samples, int numSamples) noexcept
    {
        if (length == 0)
            return;
        for (int i = 0; i < numSamples; ++i)
        {
            const float delayed = storage[(size_t) writeIndex];
            storage[(size_t) writeIndex] = samples[i];
            writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;
            samples[i] = delayed;
        }
    }
};
