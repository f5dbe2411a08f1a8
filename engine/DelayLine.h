#pragma once

#include <algorithm>
#include <vector>

// One-channel circular delay of a fixed number of samples; a length of 0 passes
// the signal through unchanged. Sized outside the audio thread by resize().
// The storage holds the history in its first `length` samples and, behind it,
// room for the next history while a whole block moves.
struct DelayLine
{
    std::vector<float> storage { 0.0f };
    int length = 0;
    int writeIndex = 0;

    void resize (int newLength)
    {
        length = std::max (0, newLength);
        storage.assign ((size_t) std::max (1, 2 * newLength), 0.0f);
        writeIndex = 0;
    }

    void clear() noexcept
    {
        std::fill (storage.begin(), storage.end(), 0.0f);
        writeIndex = 0;
    }

    // Each sample leaves with what was stored at the write position and takes its
    // place. A block at least as long as the delay moves as a whole: the stored
    // history comes out first, the block's tail becomes the new history.
    void process (float* samples, int numSamples) noexcept
    {
        if (length == 0 || numSamples <= 0)
            return;
        if (numSamples >= length)
        {
            moveWholeBlock (samples, numSamples);
            return;
        }
        for (int done = 0; done < numSamples;)
        {
            const int run = std::min (numSamples - done, length - writeIndex);
            std::swap_ranges (samples + done, samples + done + run, storage.data() + writeIndex);
            done += run;
            writeIndex = writeIndex + run < length ? writeIndex + run : 0;
        }
    }

private:
    // The stored history comes out first, the block's tail becomes the new
    // history: plain copies, no per-sample index.
    void moveWholeBlock (float* samples, int numSamples) noexcept
    {
        float* history = storage.data();
        float* nextHistory = history + length;
        std::rotate (history, history + writeIndex, nextHistory);
        writeIndex = 0;
        std::copy (samples + numSamples - length, samples + numSamples, nextHistory);
        std::copy_backward (samples, samples + numSamples - length, samples + numSamples);
        std::copy (history, nextHistory, samples);
        std::copy (nextHistory, nextHistory + length, history);
    }
};
