#pragma once

#include "engine/VelaEngine.h"

// The band designs: each turns a band's settings into the coefficients of the
// structure its filter type runs, and touches no running filter. The engine
// installs a result where its state lives (VelaEngine::installStages,
// CutBank::setDesign, HpeqBand::adopt), so a design can also be made for a
// band that is not playing, and checked on its own.

// The Q a band is designed with in the EQ mode (and console voice): the modes
// that colour the sound narrow boosts and widen cuts, or the other way round.
double applyModeQ (double q, float gainDb, int mode, int voice) noexcept;

// Frequency a band is designed at: its table frequency kept inside 20 Hz .. 0.499·fs.
double bandDesignFrequency (int band, double sampleRate) noexcept;

// Whether a band lies below Nyquist: one at or above it has nothing to act on.
bool isBandBelowNyquist (int band, double sampleRate) noexcept;

// How many identical stages a shelf's slope (0 .. 1) asks for, and a bell's
// order (1 .. 10).
int shelfStagesForSlope (float slope) noexcept;
int bellOrderForSlope (float slope) noexcept;

// One second-order stage of any type: cookbook shelves, peak and band-pass;
// the bilinear cuts, notch and all-pass.
StageCoefficients makeStageCoefficients (int type, double frequency, double q, float gainDb,
                                                       double sampleRate);

// A shelf as `stages` identical stages sharing its gain, plus in Modern mode a
// bell dip at the corner and a correction that puts the far end at the gain.
// q is the band's Q after the mode's scaling.
VelaEngine::StageDesign designShelfStages (int type, double frequency, double q, float gainDb, int stages,
                                             const VelaEngine::DesignContext& context);

VelaEngine::StageDesign designAllPassStage (double frequency, double q, double sampleRate);

// High Cut (lowCut false) or Low Cut: Butterworth sections whose common cutoff
// puts the band frequency 3 dB down, with a fractional section for the slope
// between whole ones and a resonant one blended in for a Q above 0.75.
CutBankDesign designCutBank (bool lowCut, double frequency, double q, float gainDb, float slope,
                                           double sampleRate);

// High-pass and low-pass halves around the band, levelled so that the centre
// passes at exactly the gain.
CutBankDesign designBandPassBank (double frequency, double q, float gainDb, float slope, double sampleRate);

// The plain (not matched) realisation of a bell of the given order: a
// Butterworth-type HPEQ whose unit delays are shifted to the band centre. The
// instance comes with a cleared state; only its coefficients and structure are
// meant to be taken. q is the band's Q after the mode's scaling.
HpeqInstance designBellSections (double frequency, double q, float gainDb, int order,
                                               const VelaEngine::DesignContext& context);
