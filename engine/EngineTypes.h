#pragma once

// Values carried by the "bandType", "eqMode" and "vintageConsole" parameters and
// by preset files; the numbers are part of the stored formats.
enum FilterType : int
{
    Bell = 0,
    LowShelf = 1,
    HighShelf = 2,
    HighCut = 3,
    LowCut = 4,
    Notch = 5,
    BandPass = 6,
    AllPass = 7
};

enum EqMode : int
{
    Normal = 0,
    Console = 1,
    Punchy = 2,
    Modern = 3,
    MasterClean = 4,
    MasterTube = 5
};

enum ConsoleVoice : int
{
    British = 0,
    American = 1,
    Air = 2
};

constexpr int kNumBands = 121;
