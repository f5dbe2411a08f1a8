// Shelves, cuts, band-passes, notches and all-passes, measured (impulse in, DFT
// out) and compared with physical facts and with the transfer function of the
// coefficients the engine stored.

#include "EngineTestAccess.h"
#include "TestHelpers.h"

using namespace testing_helpers;

namespace
{
using Complex = std::complex<double>;
using CutBank = VelaEngine::CutBank;

double db (double linear) { return 20.0 * std::log10 (std::max (linear, 1e-300)); }
double db (Complex h) { return db (std::abs (h)); }

// Bilinear second-order Butterworth-family section with prewarped cutoff w and damping k,
// the transfer function a trapezoidal state-variable section realises.
Complex sectionResponse (const CutBank::SectionChannel& s, Complex zInv, bool highPass)
{
    const double w = s.g, k = s.k;
    const Complex denominator = (1.0 + w * (w + k)) + 2.0 * (w * w - 1.0) * zInv + (1.0 - k * w + w * w) * zInv * zInv;
    const Complex numerator = highPass ? (1.0 - zInv) * (1.0 - zInv) : w * w * (1.0 + zInv) * (1.0 + zInv);
    return numerator / denominator;
}

// The cascade a CutBank describes: plain sections, an optional blended last one,
// then the output gain.
Complex designedCutBankResponse (const CutBank& bank, double frequency, double sampleRate)
{
    const Complex zInv = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    const bool blended = bank.blendAmount > 0.001 && bank.blendIndex < bank.numCutSections;
    const int plain = bank.numCutSections - (blended ? 1 : 0);

    Complex h { 1.0, 0.0 };
    for (int i = 0; i < plain; ++i)
    {
        const bool highPass = bank.isBandPass ? i < plain / 2 : bank.isHighPass;
        h *= sectionResponse (bank.sections[i].channel[0], zInv, highPass);
    }
    if (blended)
        h *= (1.0 - bank.blendAmount) + bank.blendAmount * sectionResponse (bank.sections[bank.blendIndex].channel[0], zInv, bank.isHighPass);
    return h * bank.cutOutputGain;
}

double sectionCutoff (const CutBank& bank, int index, double sampleRate)
{
    return std::atan (bank.sections[index].channel[0].g) * sampleRate / juce::MathConstants<double>::pi;
}

// Product of the stage coefficient sets the engine keeps for display, which are the
// ones its stage filters run.
double designedStageMagnitude (const VelaEngine& engine, int band, double frequency)
{
    double m = 1.0;
    for (int k = 0; k < VelaEngineTestAccess::stageCoefficientCount (engine, band); ++k)
        m *= VelaEngineTestAccess::stageCoefficients (engine, band, k).getMagnitudeForFrequency (frequency, engine.getSampleRate());
    return m;
}

std::unique_ptr<VelaEngine> preparedEngine (double sampleRate)
{
    auto engine = std::make_unique<VelaEngine> (false);
    engine->prepare ({ sampleRate, 512, 2 });
    return engine;
}

// Flushes denormals as the audio callback does: a decayed double-precision cascade
// would otherwise crawl through subnormal states.
std::vector<float> engineImpulse (VelaEngine& engine, int length)
{
    juce::ScopedNoDenormals noDenormals;
    return impulseResponse (engine, length);
}

// Back to a flat bell, so the next case measures one band alone.
void flattenBand (VelaEngine& engine, int band)
{
    engine.setBandFilterType (band, Bell);
    engine.setBandGain (band, 0.0f);
    engine.skipCrossfades();
}

// Sections a cut of this slope runs before any blended extra one: 7.5·slope + 0.5, a
// partial one counted whole.
int cutSectionsForSlope (float slope)
{
    const double x = 7.5 * (double) slope + 0.5;
    return (int) std::ceil (x - 0.001);
}

const char* typeName (int type) { return type == HighCut ? "HighCut" : type == LowCut ? "LowCut" : "?"; }
} // namespace

//==============================================================================
TEST (CutFilters, BandFrequencyIsThreeDbDownAndTheMeasuredResponseIsTheDesignedOne)
{
    const float slopes[] { 0.0f, 0.3f, 0.5f, 1.0f };
    const float qs[] { 0.5f, 0.707f };
    const int bands[] { 29, 77 }; // 110 Hz, 1760 Hz

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const int type : { HighCut, LowCut })
            for (const int band : bands)
                for (const float slope : slopes)
                    for (const float q : qs)
                    {
                        VelaProcessor processor;
                        setBand (processor, band, 0.0f, q, type, slope);
                        prepare (processor, sampleRate, 512);
                        const auto h = impulseResponse (processor, 1 << 16);

                        const auto& engine = processor.getAudioEngine();
                        const auto& bank = VelaEngineTestAccess::cutBank (engine, band);
                        const double f = bandFrequency (band);
                        const auto where = ::testing::Message() << "fs " << sampleRate << ' ' << typeName (type) << " band " << band
                                                                << " slope " << slope << " q " << q;

                        ASSERT_EQ (bank.numCutSections, cutSectionsForSlope (slope)) << where;
                        EXPECT_EQ (bank.blendAmount, 0.0) << where;
                        EXPECT_NEAR (magnitudeDbAt (h, f, sampleRate), -3.0, 0.02) << where;

                        // The running cascade is the designed one wherever the float output can resolve it.
                        for (const double ratio : { 0.125, 0.5, 0.8, 1.25, 2.0, 8.0 })
                        {
                            const double expected = db (designedCutBankResponse (bank, f * ratio, sampleRate));
                            if (expected > -100.0)
                            {
                                EXPECT_NEAR (magnitudeDbAt (h, f * ratio, sampleRate), expected, 0.02) << where << " at " << f * ratio;
                            }
                        }
                    }
}

TEST (CutFilters, FallTwelveDbPerOctavePerSectionFarPastTheBand)
{
    // Slopes whose 7.5·slope + 0.5 is whole, so every section shares one cutoff.
    struct Case { float slope; int sections; };
    const Case cases[] { { 0.0f, 1 }, { 1.0f / 15.0f, 1 }, { 0.2f, 2 }, { 7.0f / 15.0f, 4 }, { 1.0f, 8 } };

    // 96 kHz and bands far from both 5 Hz and Nyquist keep 4..5 octaves past the band free
    // of the 5 Hz floor and of the bilinear warping.
    auto engine = preparedEngine (96000.0);
    const int lowCutBand = 77;  // 1760 Hz, measured at 110 and 55 Hz
    const int highCutBand = 17; // 55 Hz, measured at 880 and 1760 Hz

    for (const auto& c : cases)
    {
        shapeBand (*engine, lowCutBand, LowCut, 0.0f, 0.7071, c.slope);
        shapeBand (*engine, highCutBand, HighCut, 0.0f, 0.7071, c.slope);

        const double fLow = bandFrequency (lowCutBand);
        const double fHigh = bandFrequency (highCutBand);
        const auto& lowBank = VelaEngineTestAccess::cutBank (*engine, lowCutBand);
        const auto& highBank = VelaEngineTestAccess::cutBank (*engine, highCutBand);

        const double lowFall = db (designedCutBankResponse (lowBank, fLow / 16.0, 96000.0))
                             - db (designedCutBankResponse (lowBank, fLow / 32.0, 96000.0));
        const double highFall = db (designedCutBankResponse (highBank, fHigh * 16.0, 96000.0))
                              - db (designedCutBankResponse (highBank, fHigh * 32.0, 96000.0));

        // A second-order section's asymptote is 40·log10(2) = 12.04 dB per octave; the
        // high cut's bilinear warping adds about 0.015 dB per section at 1.8 kHz / 96 kHz.
        const double perSection = 40.0 * std::log10 (2.0);
        EXPECT_NEAR (lowFall, perSection * c.sections, 0.02 * c.sections) << "LowCut slope " << c.slope;
        EXPECT_NEAR (highFall, perSection * c.sections, 0.02 * c.sections) << "HighCut slope " << c.slope;
    }

    // Slope 0 is a single section whose own cutoff lands on the band frequency (within the
    // 0.01 dB between the −3 dB target and a Butterworth section's −3.01 dB at its cutoff).
    shapeBand (*engine, highCutBand, HighCut, 0.0f, 0.7071, 0.0f);
    shapeBand (*engine, lowCutBand, LowCut, 0.0f, 0.7071, 0.0f);
    EXPECT_NEAR (sectionCutoff (VelaEngineTestAccess::cutBank (*engine, highCutBand), 0, 96000.0), bandFrequency (highCutBand), 0.005 * bandFrequency (highCutBand));
    EXPECT_NEAR (sectionCutoff (VelaEngineTestAccess::cutBank (*engine, lowCutBand), 0, 96000.0), bandFrequency (lowCutBand), 0.005 * bandFrequency (lowCutBand));
}

TEST (CutFilters, QAboveThresholdBlendsAnExtraFullSection)
{
    // Slope 1: eight identical sections put the band at −3 dB, each −3/8 dB there, so a
    // fully blended ninth one takes the band to −3.375 dB.
    struct Case { float q; bool blended; double blend; };
    const Case cases[] { { 0.5f, false, 0.0 },  { 0.707f, false, 0.0 }, { 0.75f, false, 0.0 },
                         { 2.0f, true, std::log (2.0 / 0.7071) / std::log (20.0 / 0.7071) }, { 20.0f, true, 1.0 } };
    const double sampleRate = 48000.0;
    const int band = 60;
    const double f = bandFrequency (band);

    for (const int type : { HighCut, LowCut })
        for (const auto& c : cases)
        {
            VelaProcessor processor;
            setBand (processor, band, 0.0f, c.q, type, 1.0f);
            prepare (processor, sampleRate, 512);
            const auto h = impulseResponse (processor, 1 << 16);
            const auto& bank = VelaEngineTestAccess::cutBank (processor.getAudioEngine(), band);
            const auto where = ::testing::Message() << typeName (type) << " q " << c.q;

            ASSERT_EQ (bank.numCutSections, c.blended ? 9 : 8) << where;
            EXPECT_NEAR (bank.blendAmount, c.blend, 1e-4) << where;
            if (c.blended)
            {
                EXPECT_EQ (bank.blendIndex, 8) << where;
                EXPECT_NEAR (sectionCutoff (bank, 8, sampleRate), sectionCutoff (bank, 0, sampleRate), 1e-9) << where;
            }

            const double measured = magnitudeDbAt (h, f, sampleRate);
            EXPECT_NEAR (measured, db (designedCutBankResponse (bank, f, sampleRate)), 0.02) << where;
            if (! c.blended)
            {
                EXPECT_NEAR (measured, -3.0, 0.02) << where;
            }
            if (c.q == 20.0f)
            {
                EXPECT_NEAR (measured, -3.375, 0.02) << where;
            }
        }
}

TEST (CutFilters, GainTrimsTheOutput)
{
    auto engine = preparedEngine (48000.0);
    const int band = 60;
    const double f = bandFrequency (band);
    for (const float gain : { -12.0f, -4.5f, 6.0f, 12.0f })
    {
        shapeBand (*engine, band, LowCut, gain, 0.7071, 0.5f);
        const auto h = engineImpulse (*engine, 1 << 15);
        EXPECT_NEAR (magnitudeDbAt (h, f, 48000.0), gain - 3.0, 0.02) << gain;
        EXPECT_NEAR (magnitudeDbAt (h, 8.0 * f, 48000.0), gain, 0.05) << gain;
    }
}

// The stereo block path must give each channel exactly what the one-channel
// path gives it one sample at a time, across cuts, band-passes, blended sections and output gains,
// with the states carried on from one block to the next.
TEST (CutFilters, StereoBlockPathIsBitIdenticalToThePerSamplePath)
{
    struct Case { int type; float gainDb; double q; float slope; };
    const Case cases[] { { LowCut, 0.0f, 0.7071, 0.143f }, { HighCut, -4.5f, 0.7071, 1.0f },
                         { LowCut, 6.0f, 5.0, 0.5f },      { HighCut, 0.0f, 20.0, 0.3f },
                         { BandPass, 3.0f, 2.0, 0.6f },    { BandPass, -6.0f, 0.5, 0.0f } };
    const auto input = noise (2, 300, 7);
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (48000.0);
        shapeBand (*engine, 50, c.type, c.gainDb, c.q, c.slope);
        auto stereo = VelaEngineTestAccess::cutBank (*engine, 50);
        auto reference = stereo;
        ASSERT_GT (reference.numCutSections, 0);

        juce::AudioBuffer<float> block (input);
        for (const int length : { 1, 7, 128, 164 })
        {
            const int start = length == 1 ? 0 : length == 7 ? 1 : length == 128 ? 8 : 136;
            stereo.processStereo (block.getWritePointer (0, start), block.getWritePointer (1, start), length);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                auto expected = input.getSample (ch, i);
                reference.processChannel (ch, &expected, 1);
                ASSERT_EQ (block.getSample (ch, i), expected) << "type " << c.type << " slope " << c.slope
                                                              << " channel " << ch << " sample " << i;
            }
    }
}

TEST (CutFilters, SearchThatCannotBracketEndsAtItsBound)
{
    // A LowCut at slope 0 needs its full-section cutoff 2.83× above the band, which for
    // a band above 0.45·fs / 2.83 is out of reach: the search pins the cutoff at 0.45·fs
    // and the single (fractional) section lands at 0.45·fs / √8, below the band.
    // A HighCut at slope 1 on the top band (21.1 kHz) needs its eight cutoffs past
    // 0.478·fs and is pinned there, well below −3 dB at the band.
    struct Case { int type; int band; float slope; double sectionCutoff; };
    const double sampleRate = 44100.0;
    const Case cases[] { { LowCut, 103, 0.0f, 0.45 * sampleRate / std::sqrt (8.0) },
                         { HighCut, 120, 1.0f, 0.478 * sampleRate } };

    auto engine = preparedEngine (sampleRate);
    for (const auto& c : cases)
    {
        shapeBand (*engine, c.band, c.type, 0.0f, 0.7071, c.slope);
        const auto& bank = VelaEngineTestAccess::cutBank (*engine, c.band);
        const double f = engine->effectiveBandFrequency (c.band);
        const auto where = ::testing::Message() << typeName (c.type) << " band " << c.band;

        EXPECT_NEAR (sectionCutoff (bank, 0, sampleRate), c.sectionCutoff, 1e-6 * c.sectionCutoff) << where;

        const auto h = engineImpulse (*engine, 1 << 15);
        const double measured = magnitudeDbAt (h, f, sampleRate);
        EXPECT_NEAR (measured, db (designedCutBankResponse (bank, f, sampleRate)), 0.02) << where;
        if (c.type == LowCut)
            EXPECT_GT (measured, -3.0) << where << ": the cut sits below the band it could not reach";
        else
            EXPECT_LT (measured, -3.0) << where << ": the cut could not climb above the band";
        flattenBand (*engine, c.band);
    }
}

//==============================================================================
TEST (BandFilterStages, ShelvesRoundSlopeHalfAwayButBandPassesRoundToEven)
{
    // 9·slope lands exactly on .5 (in float) for 1.5/9, 0.5, 6.5/9 and 8.5/9, where the two rules part.
    struct Case { float slope; int shelfStages; int bandPassStages; };
    const Case cases[] { { 0.0f, 1, 1 },         { 0.1f, 1, 1 },          { 1.5f / 9.0f, 2, 2 }, { 0.5f, 4, 3 },
                         { 6.5f / 9.0f, 6, 5 }, { 8.5f / 9.0f, 8, 7 }, { 1.0f, 8, 8 } };

    auto engine = preparedEngine (48000.0);
    const int shelf = 40, bandPass = 70;
    const float gain = 8.0f;
    engine->setBandFilterType (shelf, LowShelf);
    engine->setBandGain (shelf, gain);
    engine->setBandFilterType (bandPass, BandPass);

    for (const auto& c : cases)
    {
        engine->setBandSlope (shelf, c.slope);
        engine->setBandSlope (bandPass, c.slope);

        ASSERT_EQ (VelaEngineTestAccess::stageCount (*engine, shelf), c.shelfStages) << c.slope;
        ASSERT_EQ (VelaEngineTestAccess::stageCoefficientCount (*engine, shelf), c.shelfStages) << c.slope;
        EXPECT_EQ (VelaEngineTestAccess::cutBank (*engine, bandPass).numCutSections, 2 * c.bandPassStages) << c.slope;

        // Each identical shelf stage carries g/S at the far end.
        for (int k = 0; k < c.shelfStages; ++k)
            EXPECT_NEAR (db (VelaEngineTestAccess::stageCoefficients (*engine, shelf, k).getMagnitudeForFrequency (5.0, 48000.0)),
                         gain / (float) c.shelfStages, 0.01) << c.slope << " stage " << k;
    }
}

TEST (BandFilterStages, SwitchingTypesResetsCutQAndRunsTheNewStructure)
{
    struct Case { int from; int to; bool qReset; };
    const Case cases[] { { Bell, HighCut, true },     { LowShelf, LowCut, true }, { BandPass, HighCut, true },
                         { HighCut, LowCut, false }, { LowCut, BandPass, false }, { LowCut, Bell, false } };

    for (const bool prepareFirst : { true, false })
        for (const auto& c : cases)
        {
            VelaEngine engine (false);
            if (prepareFirst)
                engine.prepare ({ 48000.0, 512, 2 });
            const int band = 60;
            engine.setBandFilterType (band, c.from);
            engine.setBandQ (band, 3.0);
            engine.setBandFilterType (band, c.to);
            EXPECT_EQ (engine.getBandQ (band), c.qReset ? 0.7070999741554260 : 3.0)
                << c.from << " -> " << c.to << (prepareFirst ? " prepared" : " unprepared");
        }

    // A band that was a band-pass becomes a plain high cut, not a band-pass with cut sections.
    auto engine = preparedEngine (48000.0);
    const int band = 60;
    shapeBand (*engine, band, BandPass, 0.0f, 4.318, 0.5f);
    engine->setBandFilterType (band, HighCut);
    const auto h = engineImpulse (*engine, 1 << 15);
    EXPECT_FALSE (VelaEngineTestAccess::cutBank (*engine, band).isBandPass);
    EXPECT_NEAR (magnitudeDbAt (h, bandFrequency (band), 48000.0), -3.0, 0.02);
    EXPECT_NEAR (magnitudeDbAt (h, bandFrequency (band) / 8.0, 48000.0), 0.0, 0.05);

    // A cut band turned back into a shelf runs clean stages again.
    engine->setBandFilterType (band, HighShelf);
    engine->setBandGain (band, 6.0f);
    EXPECT_EQ (VelaEngineTestAccess::stageCount (*engine, band), 4);
    const auto shelf = engineImpulse (*engine, 1 << 15);
    EXPECT_NEAR (magnitudeDbAt (shelf, 2000.0, 48000.0), db (designedStageMagnitude (*engine, band, 2000.0)), 0.02);
}

//==============================================================================
TEST (Shelves, ReachTheirGainAtTheFarEndInEveryModeAndMatchTheirStages)
{
    struct Mode { int mode; float dip; };
    const Mode modes[] { { Normal, 0.5f }, { Modern, 0.0f }, { Modern, 0.5f }, { Modern, 1.0f } };
    const float gains[] { 6.0f, -9.0f, 12.0f };
    const float slopes[] { 0.0f, 0.5f, 1.0f };
    const double sampleRate = 48000.0;

    for (const auto& m : modes)
        for (const int type : { LowShelf, HighShelf })
            for (const float gain : gains)
                for (const float slope : slopes)
                {
                    auto engine = std::make_unique<VelaEngine> (false);
                    engine->applyGlobalSettings (m.mode, British, 0.5f, m.dip);
                    engine->prepare ({ sampleRate, 512, 2 });

                    const int band = type == LowShelf ? 41 : 77; // 220 Hz, 1760 Hz
                    shapeBand (*engine, band, type, gain, 4.318, slope); // the default Q: a plain shelf
                    const auto h = engineImpulse (*engine, 1 << 15);
                    const auto where = ::testing::Message() << "mode " << m.mode << " dip " << m.dip << " type " << type
                                                            << " gain " << gain << " slope " << slope;

                    const bool withDip = m.mode == Modern && m.dip > 0.001f;
                    const int stages = VelaEngine::getShelfStagesForSlope ((int) std::round (9.0f * slope));
                    ASSERT_EQ (VelaEngineTestAccess::stageCount (*engine, band), stages + (withDip ? 1 : 0)) << where;

                    const double farEnd = type == LowShelf ? 20.0 : 0.499 * sampleRate - 100.0;
                    EXPECT_NEAR (magnitudeDbAt (h, farEnd, sampleRate), gain, 0.1) << where;

                    const double f = bandFrequency (band);
                    for (const double ratio : { 0.25, 0.7, 1.0, 1.4, 4.0 })
                        EXPECT_NEAR (magnitudeDbAt (h, f * ratio, sampleRate), db (designedStageMagnitude (*engine, band, f * ratio)), 0.02)
                            << where << " at " << f * ratio;

                    if (withDip)
                    {
                        // The dip bell at the shelf frequency, Q 1.8, 0.3·dip of the gain, same sign.
                        const auto& bell = VelaEngineTestAccess::stageCoefficients (*engine, band, stages);
                        EXPECT_NEAR (db (bell.getMagnitudeForFrequency (f, sampleRate)), 0.3 * m.dip * gain, 0.01) << where;
                    }
                }
}

//==============================================================================
TEST (BandPass, PassesItsCentreAtExactlyItsGain)
{
    const float qs[] { 0.1f, 0.3f, 0.7071f, 4.318f, 30.0f };
    const float slopes[] { 0.0f, 0.5f, 1.0f };
    const float gains[] { 0.0f, -6.0f, 9.0f };

    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        auto engine = preparedEngine (sampleRate);
        for (const int band : { 41, 65 }) // 220 Hz, 880 Hz
        {
            for (const float q : qs)
                for (const float slope : slopes)
                    for (const float gain : gains)
                    {
                        engine->reset();
                        shapeBand (*engine, band, BandPass, gain, q, slope);
                        const auto h = engineImpulse (*engine, 1 << 17);
                        const auto& bank = VelaEngineTestAccess::cutBank (*engine, band);
                        const double f = bandFrequency (band);
                        const auto where = ::testing::Message() << "fs " << sampleRate << " band " << band << " q " << q
                                                                << " slope " << slope << " gain " << gain;

                        ASSERT_TRUE (bank.isBandPass) << where;
                        EXPECT_NEAR (magnitudeDbAt (h, f, sampleRate), gain, 0.02) << where;
                        for (const double ratio : { 0.25, 0.5, 0.9, 1.1, 2.0, 4.0 })
                        {
                            const double expected = db (designedCutBankResponse (bank, f * ratio, sampleRate));
                            if (expected > -100.0)
                            {
                                EXPECT_NEAR (magnitudeDbAt (h, f * ratio, sampleRate), expected, 0.02) << where << " at " << f * ratio;
                            }
                        }
                    }
            flattenBand (*engine, band);
        }
    }
}

TEST (BandPass, WideDesignsAreThreeDbDownHalfTheirBandwidthBelowTheCentre)
{
    // Wide (Butterworth) designs spread their corners until the response 1/(2q) octaves
    // below the centre is 3 dB under it; q ≤ 0.2 aims at five octaves (2.5 each side).
    struct Case { float q; float slope; double halfWidthOctaves; };
    const Case cases[] { { 0.5f, 0.0f, 1.0 }, { 0.35f, 0.5f, 1.0 / 0.7 }, { 1.0f, 1.0f, 0.5 },
                         { 0.2f, 0.0f, 2.5 }, { 0.1f, 0.5f, 2.5 } };
    const double sampleRate = 48000.0;
    auto engine = preparedEngine (sampleRate);
    const int band = 77; // 1760 Hz
    const double f = bandFrequency (band);

    for (const auto& c : cases)
    {
        engine->reset();
        shapeBand (*engine, band, BandPass, 0.0f, c.q, c.slope);
        const auto& bank = VelaEngineTestAccess::cutBank (*engine, band);
        const int n = bank.numCutSections / 2;
        ASSERT_NEAR (bank.sections[0].channel[0].k, 1.0 / 0.7071, 1e-9) << "q " << c.q << " is a wide design";
        EXPECT_LT (sectionCutoff (bank, 0, sampleRate), f) << c.q;
        EXPECT_GT (sectionCutoff (bank, n, sampleRate), f) << c.q;

        const auto h = engineImpulse (*engine, 1 << 16);
        EXPECT_NEAR (magnitudeDbAt (h, f / std::pow (2.0, c.halfWidthOctaves), sampleRate), -3.0, 0.02)
            << "q " << c.q << " slope " << c.slope;
    }
}

//==============================================================================
TEST (NotchAndAllPass, NotchIsThirtyDbDownAtItsCentreAndAllPassIsFlat)
{
    const float qs[] { 0.5f, 4.318f, 20.0f };
    const float slopes[] { 0.0f, 0.5f, 1.0f };

    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        auto engine = preparedEngine (sampleRate);
        for (const int band : { 30, 65, 100 }) // 117 Hz, 880 Hz, 6.6 kHz (a matched-range frequency)
            for (const float q : qs)
                for (const float slope : slopes)
                {
                    const auto where = ::testing::Message() << "fs " << sampleRate << " band " << band << " q " << q << " slope " << slope;
                    const double f = bandFrequency (band);

                    shapeBand (*engine, band, Notch, 3.0f, q, slope);
                    engine->reset(); // the bell's redesigns start crossfades; measure the settled filter
                    EXPECT_EQ (engine->getBandType (band), Notch) << where;
                    EXPECT_EQ (engine->getBandGain (band), 3.0f) << where << ": the band keeps its own gain";
                    // An order-10, Q 20 notch at 117 Hz rings for seconds; the DFT needs all of it.
                    const auto notch = engineImpulse (*engine, q > 10.0f ? 1 << 19 : 1 << 17);
                    EXPECT_NEAR (magnitudeDbAt (notch, f, sampleRate), -30.0, 0.05) << where;
                    if (q >= 4.0f) // a narrow notch leaves the far spectrum alone
                    {
                        EXPECT_NEAR (magnitudeDbAt (notch, f * 16.0 < 0.45 * sampleRate ? f * 16.0 : f / 16.0, sampleRate), 0.0, 0.1) << where;
                    }

                    shapeBand (*engine, band, AllPass, 3.0f, q, slope);
                    engine->reset();
                    EXPECT_EQ (VelaEngineTestAccess::stageCount (*engine, band), 1) << where;
                    // Flat up to the float stage filter's own rounding noise, which reaches a few
                    // hundredths of a dB for a Q 20 pole pair at 117 Hz / 96 kHz.
                    const auto allPass = engineImpulse (*engine, 1 << 16);
                    for (const double ratio : { 0.1, 0.5, 0.9, 1.0, 1.1, 2.0 })
                        if (f * ratio < 0.49 * sampleRate)
                        {
                            EXPECT_NEAR (magnitudeDbAt (allPass, f * ratio, sampleRate), 0.0, 0.05) << where << " at " << f * ratio;
                        }

                    flattenBand (*engine, band);
                }
    }
}
