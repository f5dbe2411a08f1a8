// The rack hardware: faceplate, rack plates from the plate map, silkscreen,
// and the area-averaging resampler the plates are built with.

#include "style/VelaLookAndFeel.h"

#include "VelaData.h"

#include <array>
#include <cmath>
#include <vector>

const juce::Image& VelaLookAndFeel::velaPlateMap()
{
    static const juce::Image map = juce::ImageCache::getFromMemory (VelaData::vela_plate_map_png,
                                                                    VelaData::vela_plate_map_pngSize);
    return map;
}

void VelaLookAndFeel::paintFaceplate (juce::Graphics& g, juce::Rectangle<int> area) const
{
    const auto a = area.toFloat();
    g.setColour (plateColour);
    g.fillRect (area);

    // A fixed seed: the grain is part of the metal, not an animation.
    juce::Random random (99);
    for (int i = 0; i < 600; ++i)
    {
        const auto r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat(), r4 = random.nextFloat();
        g.setColour (r4 > 0.5f ? juce::Colours::white.withAlpha (0.025f * r3)
                               : juce::Colours::black.withAlpha (0.05f * r3));
        g.fillRect (a.getX() + r1 * a.getWidth(), a.getY() + r2 * a.getHeight(), 1.0f, 1.0f);
    }

    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.08f), a.getY(),
                                                       juce::Colours::black.withAlpha (0.0f), a.getY() + 80.0f));
    g.fillRect (a.withHeight (80.0f));
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::black.withAlpha (0.0f), a.getBottom() - 80.0f,
                                                       juce::Colours::black.withAlpha (0.12f), a.getBottom()));
    g.fillRect (a.withTop (a.getBottom() - 80.0f));
}

void VelaLookAndFeel::paintVelaRackPlate (juce::Graphics& g, juce::Rectangle<float> area, int side) const
{
    paintVelaRackPlate (g, area, side, velaPlateMap());
}

void VelaLookAndFeel::paintVelaRackPlate (juce::Graphics& g, juce::Rectangle<float> area, int side,
                                            const juce::Image& plateMap) const
{
    if (! plateMap.isValid())
    {
        g.setColour (plateColour);
        g.fillRect (area);
        return;
    }

    // Compose at the physical resolution so the grooves stay crisp on
    // scaled displays.
    const float scale = juce::jmax (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int W = juce::jmax (1, juce::roundToInt (area.getWidth() * scale));
    const int H = juce::jmax (1, juce::roundToInt (area.getHeight() * scale));

    const auto& resampled = resampledPlateMap (plateMap, W, H);
    juce::Image plate (juce::Image::ARGB, W, H, false);

    // The colour the red channel alone gives, for each of its levels: the
    // same for every texel with that red, so worked out once, not per pixel.
    const juce::Colour steel (0xFF121316);
    std::array<juce::Colour, 256> glow;
    for (int red = 0; red < 256; ++red)
    {
        const float u = 1.2f * ((float) red / 255.0f);
        glow[(size_t) red] = u <= 1.0f ? steel.interpolatedWith (accentColour, u)
                                       : accentColour.interpolatedWith (accentLightColour, juce::jmin (u - 1.0f, 1.0f));
    }

    const juce::Image::BitmapData src (resampled, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (plate, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < H; ++y)
    {
        for (int x = 0; x < W; ++x)
        {
            const auto texel = src.getPixelColour (side == 1 ? W - 1 - x : x, y);
            const auto c = glow[texel.getRed()].interpolatedWith (juce::Colours::white, texel.getFloatGreen())
                               .interpolatedWith (juce::Colours::black, texel.getFloatBlue());
            dst.setPixelColour (x, y, c.withAlpha ((juce::uint8) 255));
        }
    }

    g.drawImage (plate, area, juce::RectanglePlacement::stretchToFit);
}

namespace
{
// The unpremultiplied channels of one source row, read straight from its
// pixels: the resampler reads every source pixel once, so a per-pixel call
// through the image's format would cost more than the averaging itself.
void readUnpremultipliedRow (const juce::Image::BitmapData& data, int y, std::vector<juce::PixelARGB>& row)
{
    const auto* line = data.getLinePointer (y);
    for (int x = 0; x < data.width; ++x)
    {
        const auto* pixel = line + x * data.pixelStride;
        switch (data.pixelFormat)
        {
            case juce::Image::ARGB:
                row[(size_t) x] = reinterpret_cast<const juce::PixelARGB*> (pixel)->getUnpremultiplied();
                break;
            case juce::Image::RGB:
            {
                const auto& rgb = *reinterpret_cast<const juce::PixelRGB*> (pixel);
                row[(size_t) x] = juce::PixelARGB (255, rgb.getRed(), rgb.getGreen(), rgb.getBlue());
                break;
            }
            case juce::Image::SingleChannel:
                row[(size_t) x] = juce::PixelARGB (*pixel, *pixel, *pixel, *pixel); // as the image reads it
                break;
            case juce::Image::UnknownFormat:
            default:
                row[(size_t) x] = juce::PixelARGB();
                break;
        }
    }
}
}

const juce::Image& VelaLookAndFeel::resampledPlateMap (const juce::Image& plateMap, int width, int height) const
{
    // Holding the source keeps its pixels alive, so the same pixel data is
    // the same map.
    if (plateMap.getPixelData() != resampledPlateSource.getPixelData() || resampledPlate.getWidth() != width
        || resampledPlate.getHeight() != height)
    {
        resampledPlateSource = plateMap;
        resampledPlate = areaDownsample (plateMap, width, height);
    }
    return resampledPlate;
}

juce::Image VelaLookAndFeel::areaDownsample (const juce::Image& source, int width, int height)
{
    width = juce::jmax (1, width);
    height = juce::jmax (1, height);
    juce::Image result (juce::Image::ARGB, width, height, true);

    if (! source.isValid())
        return result;

    const int sw = source.getWidth(), sh = source.getHeight();
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (result, juce::Image::BitmapData::writeOnly);

    // Source span [first, end) of target cell i; at least one pixel, so that
    // enlarging repeats pixels instead of leaving holes.
    const auto span = [] (int i, int sourceSize, int targetSize)
    {
        const int first = (int) ((juce::int64) i * sourceSize / targetSize);
        const int end = juce::jmax (first + 1, (int) ((juce::int64) (i + 1) * sourceSize / targetSize));
        return std::pair<int, int> (first, juce::jmin (end, sourceSize));
    };

    std::vector<std::pair<int, int>> columns ((size_t) width);
    for (int i = 0; i < width; ++i)
        columns[(size_t) i] = span (i, sw, width);

    // Whole channel sums per target column, rounded to the nearest level at
    // the end.
    std::vector<juce::PixelARGB> row ((size_t) sw);
    std::vector<std::array<juce::uint64, 4>> sums ((size_t) width);
    const auto mean = [] (juce::uint64 sum, juce::uint64 n) { return (juce::uint8) ((2 * sum + n) / (2 * n)); };
    for (int j = 0; j < height; ++j)
    {
        const auto [y0, y1] = span (j, sh, height);
        std::fill (sums.begin(), sums.end(), std::array<juce::uint64, 4> {});
        for (int y = y0; y < y1; ++y)
        {
            readUnpremultipliedRow (src, y, row);
            for (int i = 0; i < width; ++i)
            {
                auto& sum = sums[(size_t) i];
                for (int x = columns[(size_t) i].first; x < columns[(size_t) i].second; ++x)
                {
                    const auto& c = row[(size_t) x];
                    sum[0] += c.getAlpha();
                    sum[1] += c.getRed();
                    sum[2] += c.getGreen();
                    sum[3] += c.getBlue();
                }
            }
        }
        for (int i = 0; i < width; ++i)
        {
            const auto& sum = sums[(size_t) i];
            const auto n = (juce::uint64) ((columns[(size_t) i].second - columns[(size_t) i].first) * (y1 - y0));
            dst.setPixelColour (i, j, juce::Colour (mean (sum[1], n), mean (sum[2], n), mean (sum[3], n), mean (sum[0], n)));
        }
    }

    return result;
}

void VelaLookAndFeel::paintSilkscreen (juce::Graphics& g, const juce::Path& legend, float shadowOffset) const
{
    if (legend.isEmpty())
        return;

    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillPath (legend, juce::AffineTransform::translation (0.0f, shadowOffset));

    const auto bounds = legend.getBounds();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFFEDEFF3), bounds.getY(),
                                                       juce::Colour (0xFFB4B8C1), bounds.getBottom()));
    g.fillPath (legend);
}
