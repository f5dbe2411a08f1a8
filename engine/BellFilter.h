#pragma once

// One unit delay replaced by z^-1·(c0 − z^-1)/(1 − c0·z^-1): shifts a low-pass
// prototype section to the band frequency.
struct ModifiedDelay
{
    double c0 = 0.0, d = 0.0, u1 = 0.0, u2 = 0.0;

    double output() const noexcept { return c0 * d + c0 * u1 - u2; }

    void advance (double currentOutput, double input) noexcept
    {
        d = currentOutput;
        u2 = u1;
        u1 = input;
    }

    void clear() noexcept { d = u1 = u2 = 0.0; }
};

// One realisation of a bell: the plain HPEQ (an optional first-order section
// and up to five second-order ones, each on modified delays) or a matched
// cascade of biquads, for up to two channels.
struct HpeqInstance
{
    static constexpr int kMaxHpeqSections = 5;
    static constexpr int kMaxMatchedBiquads = 6;

    struct FirstOrder
    {
        double b0 = 1.0, b1 = 0.0, a1 = 0.0;
        ModifiedDelay delay[2];
    };

    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        ModifiedDelay delays[2][2]; // [channel][first, second]
    };

    struct MatchedBiquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        double s1[2] {}, s2[2] {};
    };

    FirstOrder first;
    Section sections[kMaxHpeqSections];
    bool odd = false;
    int numSections = 0;
    bool matched = false;
    int numBiquads = 0;
    MatchedBiquad biquads[kMaxMatchedBiquads];

    void reset() noexcept;
    void setCentre (double c0) noexcept;
    double processSample (int channel, double x) noexcept;
    // Same sections or biquads, so new coefficients can run on the old state.
    bool hasStructureOf (const HpeqInstance& other) const noexcept;
    // Takes other's coefficients and structure and keeps this instance's state.
    void takeCoefficientsFrom (const HpeqInstance& other) noexcept;
    // Samples until the slowest pole has decayed to exp(-1) of its value.
    double slowestDecaySamples() const noexcept;

private:
    double processMatched (int channel, double x) noexcept;
    double processSections (int channel, double x) noexcept;
};

// A bell's running realisation follows its newest design without a step in
// the output: new coefficients of the same structure run on in place; a new
// structure (another order, a matched result) starts in the other instance,
// runs unheard until it has rung in, and is then crossfaded in. Starting it
// from silence right under the crossfade would dip a narrow boost by many dB.
struct HpeqBand
{
    // Samples over which the old realisation hands over to the new one.
    static constexpr int kCrossfadeLength = 128;

    HpeqInstance instances[2];
    HpeqInstance regular; // the newest plain design
    HpeqInstance design;  // the newest realisation asked for: regular or a matched result
    int current = 0;
    int prerollRemaining[2] {};
    int fadeRemaining[2] {};
    bool adoptPending = false; // design changed structure while a crossfade ran
    bool active = false;

    void clear() noexcept;
    // Lets the running instances follow `design`; a new structure rings in
    // for at most maxPreroll samples before its crossfade.
    void adopt (bool fromSilence, int maxPreroll) noexcept;
    bool isSwitching (int numChannels) const noexcept;
    double processSample (int channel, double x) noexcept;

private:
    void startSwitch (int maxPreroll) noexcept;
};
