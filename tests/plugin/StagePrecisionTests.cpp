// Shelf and all-pass stages run in double precision: their response must not
// depend on the signal level or on how the host cuts the stream into blocks.

#include "EngineTestAccess.h"
#include "TestHelpers.h"

#include <cmath>

using namespace testing_helpers;

namespace
{
// Amplitude of the component at frequency in x[from..] (an integer number of periods).
double amplitudeAt (const std::vector<float>& x, int from, double frequency, double sampleRate)
{
    // Correlates the samples from `from` to the end with a complex exponential at `frequency`,
    // which is one bin of a DFT, and scales the result by 2/N to get the amplitude of a real
    // sinusoid. This only holds when the span covers a whole number of periods. For example, at 96
    // kHz the second half of a two-second signal is 96000 samples, which is exactly 20 periods at
    // 20 Hz and 25 at 25 Hz.
    std::complex<double> sum {};
    for (size_t n = (size_t) from; n < x.size(); ++n)
        sum += (double) x[n] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * (double) n / sampleRate);
    return 2.0 * std::abs (sum) / (double) (x.size() - (size_t) from);
}
} // namespace

// Each filter case runs at two levels 60 dB apart. The measured gain must match the designed gain
// within 0.05 dB at both levels, so quantisation at the quiet level cannot bend the response.
TEST (StagePrecision, ResponseNearDcDoesNotDependOnTheLevel)
{
    struct Case { int type; float gain; double frequency; };
    const Case cases[] { { LowShelf, 6.0f, 20.0 }, { LowShelf, -9.0f, 25.0 }, { HighShelf, 6.0f, 20.0 }, { AllPass, 0.0f, 20.0 } };
    constexpr double kRate = 96000.0;
    constexpr int kBand = 10;

    for (const auto& c : cases)
        for (const double amplitude : { 1.0e-2, 1.0e-5 }) // -40 and -100 dBFS
        {
            VelaEngine engine (false);
            engine.setBandFilterType (kBand, c.type);
            engine.setBandGain (kBand, c.gain);
            engine.setBandQ (kBand, 0.7071);
            engine.prepare ({ kRate, 512, 2 });

            // The stages run in cascade, so the designed gain is the product of every stage's
            // magnitude at the test frequency.
            double designed = 1.0;
            for (int k = 0; k < VelaEngineTestAccess::stageCoefficientCount (engine, kBand); ++k)
                designed *= VelaEngineTestAccess::stageCoefficients (engine, kBand, (size_t) k).getMagnitudeForFrequency (c.frequency, kRate);

            // This is two seconds of signal. Only the second half is measured, so the filter's
            // onset transient near DC has died out by then.
            const int length = (int) kRate * 2;
            auto input = sine (2, length, c.frequency, kRate, (float) amplitude);
            juce::dsp::AudioBlock<float> block (input);
            // 192000 samples is exactly 375 blocks of 512, so every sub-block is full and none
            // runs past the end.
            for (int start = 0; start < length; start += 512)
            {
                auto sub = block.getSubBlock ((size_t) start, 512);
                engine.process (sub);
            }
            const std::vector<float> out (input.getReadPointer (0), input.getReadPointer (0) + length);
            // Dividing by the input amplitude turns the measured amplitude into a linear gain,
            // which is then compared in dB.
            const double measured = amplitudeAt (out, length / 2, c.frequency, kRate) / amplitude;
            EXPECT_NEAR (20.0 * std::log10 (measured), 20.0 * std::log10 (designed), 0.05)
                << "type " << c.type << " gain " << c.gain << " at amplitude " << amplitude;
        }
}

// Each block size is compared with the 512-sample render using exact equality, not a tolerance.
// The size 333 does not divide 8192, so that run also ends on a short block of 200 samples.
TEST (StagePrecision, OutputDoesNotDependOnTheHostBlockSize)
{
    for (const int type : { LowShelf, HighShelf, AllPass })
    {
        const auto render = [type] (int blockSize)
        {
            VelaProcessor processor;
            setBand (processor, 10, 6.0f, 0.9f, type, 0.6f);
            prepare (processor, 96000.0, blockSize);
            auto buffer = noise (2, 8192, 3);
            // Scaling the noise to 1e-4 (-80 dBFS) keeps the state values small, which is where
            // rounding differences between block splits would show up.
            buffer.applyGain (1.0e-4f);
            processInBlocks (processor, buffer, blockSize);
            return buffer;
        };

        const auto reference = render (512);
        for (const int blockSize : { 1, 64, 333 })
        {
            const auto other = render (blockSize);
            for (int i = 0; i < 8192; ++i)
                ASSERT_EQ (other.getSample (0, i), reference.getSample (0, i)) << "type " << type << " block " << blockSize << " sample " << i;
        }
    }
}
