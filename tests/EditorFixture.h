#pragma once

// A headless editor on a fresh processor, shared by the editor test suites.
#include "editor/VelaEditor.h"
#include "editor/graph/GraphView.h"
#include "editor/panels/ControlPanel.h"
#include "editor/panels/OverlayLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

// Every editor here runs without OpenGL and with its own configuration
// folder, so the tutorial marker of the user running the tests is untouched.
class EditorFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv ("KITEEQ_NO_GL", "1", 1);
        setenv ("XDG_CONFIG_HOME", configDir.getFullPathName().toRawUTF8(), 1);
        configDir.createDirectory();
        markTutorialSeen();
    }

    void TearDown() override
    {
        editor.reset();
        configDir.deleteRecursively();
    }

    void markTutorialSeen() { ASSERT_TRUE (TutorialController::writeMarker()); }

    VelaEditor& open()
    {
        editor = std::make_unique<VelaEditor> (processor);
        return *editor;
    }

    void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    void click (juce::Button& b)
    {
        b.triggerClick();
        pump (20);
    }

    float plain (const juce::String& id)
    {
        auto* p = processor.parameters.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    void setPlain (const juce::String& id, float v)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (v));
    }

    // A band's settings written as the host would, and shown at once.
    void setBand (int band, float gain, int type = Bell, float q = 4.318f, float slope = 0.0f)
    {
        setPlain (VelaProcessor::getBandTypeParamID (band), (float) type);
        setPlain (VelaProcessor::getBandParamID (band), gain);
        setPlain (VelaProcessor::getBandQParamID (band), q);
        setPlain (VelaProcessor::getBandSlopeParamID (band), slope);
        editor->mirrorParametersIntoDisplayDesigner();
    }

    // One full paint of the editor into an image of its size times scale.
    juce::Image paintEditor (float scale = 1.0f)
    {
        juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) editor->getWidth() * scale),
                           juce::roundToInt ((float) editor->getHeight() * scale), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        editor->paint (g);
        return image;
    }

    // An opened editor whose display designer has been prepared and mirrored.
    VelaEditor& openPrepared()
    {
        auto& e = open();
        e.timerCallback();
        return e;
    }

    juce::ScopedJuceInitialiser_GUI juceInit;
    juce::File configDir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getChildFile ("vela-editor-tests-" + juce::String::toHexString (juce::Random().nextInt64()));
    VelaProcessor processor;
    std::unique_ptr<VelaEditor> editor;
};

using Rect = juce::Rectangle<int>;

// A band's side-only routing and bypass carried from `from` to `to`: the audio
// engine and the display designer both follow the move.
inline void expectSideBypassCarried (const VelaProcessor& processor, int from, int to)
{
    const auto expectCarried = [from, to] (const auto& engine)
    {
        EXPECT_EQ (engine.getBandChannel (to), 2);
        EXPECT_TRUE (engine.isBandBypassed (to));
        EXPECT_EQ (engine.getBandChannel (from), 0);
        EXPECT_FALSE (engine.isBandBypassed (from));
    };
    expectCarried (processor.getAudioEngine());
    expectCarried (processor.getDisplayDesigner());
}

inline double bandFrequency (int band)
{
    return VelaEngine::getBandTable()[(size_t) band].frequency;
}

// The index of the grid frequency nearest hz, on a logarithmic scale.
inline int pointNearest (const std::vector<double>& frequencies, double hz)
{
    int best = 0;
    for (int i = 1; i < (int) frequencies.size(); ++i)
        if (std::abs (std::log (frequencies[(size_t) i] / hz)) < std::abs (std::log (frequencies[(size_t) best] / hz)))
            best = i;
    return best;
}

// A mouse event on a component as JUCE would deliver it, in the component's
// coordinates; downPosition is where the press began.
inline juce::MouseEvent mouseEventOn (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                                      juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &c, &c, now, downPosition, now, clicks, position != downPosition };
}

// A mouse event on the graph view for points in the editor's coordinates,
// where the graph maps its bands and gains.
inline juce::MouseEvent graphMouseEvent (GraphView& graph, juce::Point<float> position, juce::Point<float> downPosition,
                                         juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
{
    const auto offset = graph.getPosition().toFloat();
    return mouseEventOn (graph, position - offset, downPosition - offset, mods, clicks);
}
