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

    // Each sample leaves with what was stored at the write position and takes its
    // place: the whole block moves by swapping contiguous runs.
    void process (float* samples, int numSamples) noexcept
    {
        if (length == 0)
            return;
        for (int done = 0; done < numSamples;)
        {
            const int run = std::min (numSamples - done, length - writeIndex);
            std::swap_ranges (samples + done, samples + done + run, storage.data() + writeIndex);
            done += run;
            writeIndex = writeIndex + run < length ? writeIndex + run : 0;
        }
    }
};
