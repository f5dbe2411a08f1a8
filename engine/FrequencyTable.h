#pragma once

#include <array>
#include <string>

// Equal-tempered pitch classes and their texts (sharps only), shared by the
// band table and everything that names a band.
struct FrequencyTable
{
    enum NoteName : int { C = 0, Cs, D, Ds, E, F, Fs, G, Gs, A, As, B };

    static constexpr std::array<const char*, 12> kNoteNames { "C", "C#", "D", "D#", "E", "F",
                                                              "F#", "G", "G#", "A", "A#", "B" };

    static std::string noteToString (NoteName note, int octave)
    {
        return std::string (kNoteNames[(size_t) note]) + std::to_string (octave);
    }
};
