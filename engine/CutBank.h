#pragma once

struct CutBankDesign;

// What a cut bank's design sets besides its sections' coefficients: how many
// sections run, the blend of the last one, the kind of output and its gain.
struct CutBankShape
{
    int numCutSections = 0;
    int blendIndex = 0;
    double blendAmount = 0.0;
    bool isHighPass = false;
    double cutOutputGain = 1.0;
    bool isBandPass = false;
};

// Butterworth state-variable cascade used by the cut and band-pass types.
struct CutBank : CutBankShape
{
    static constexpr int kMaxCutSections = 18;

    struct SectionChannel
    {
        double ic1 = 0.0, ic2 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, g = 0.0, k = 0.0;
    };

    struct Section
    {
        SectionChannel channel[2];
    };

    Section sections[kMaxCutSections];

    void clearState() noexcept;
    bool hasFiniteState() const noexcept;
    void setSection (int index, double w, double k) noexcept;
    // Takes a design's coefficients; the integrators keep their state.
    void setDesign (const CutBankDesign& design) noexcept;
    // One channel's block, in double, each sample rounded to float once.
    void processChannel (int channel, float* data, int numSamples) noexcept;
    // Both channels at once, two doubles per vector: the same operations in
    // the same order as processChannel on each channel.
    void processStereo (float* left, float* right, int numSamples) noexcept;
};

// A CutBank's coefficients as a design returns them (engine/BandDesigns.h):
// per section the prewarped cutoff w and the damping k.
struct CutBankDesign : CutBankShape
{
    struct Section
    {
        double w = 0.0, k = 0.0;
    };

    Section sections[CutBank::kMaxCutSections];
};

