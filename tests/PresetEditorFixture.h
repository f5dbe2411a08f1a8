#pragma once

// An editor without a window on a processor of its own, in a temporary home:
// the preset bar, the save-preset overlay, the cards and hover help are
// driven through it the way the window drives them.
#include "TemporaryHome.h"
#include "TestHelpers.h"
#include "editor/VelaEditor.h"
#include "editor/panels/AbSwitch.h"
#include "editor/panels/ControlPanel.h"
#include "editor/panels/OverlayLayer.h"
#include "editor/panels/PresetBar.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace testing_helpers
{
class PresetEditor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv ("KITEEQ_NO_GL", "1", 1);
        ASSERT_TRUE (TutorialController::writeMarker());
    }

    void TearDown() override { editor.reset(); }

    VelaEditor& open()
    {
        editor.reset(); // one editor per processor at a time, as in a host
        editor = std::make_unique<VelaEditor> (processor);
        editor->setVisible (true); // as the host shows it; hit-testing skips hidden components
        return *editor;
    }

    PresetManager& library() { return *editor->presetManager; }
    PresetBar& bar() { return *editor->presetBar; }
    juce::File userFolder() const { return home.home.getChildFile ("Documents/KITE EQ/Presets"); }

    void writeUserPreset (const juce::String& name)
    {
        ASSERT_TRUE (userFolder().createDirectory().wasOk());
        ASSERT_TRUE (userFolder().getChildFile (name + ".kitepreset").replaceWithText ("<KitePreset name=\"" + name + "\"/>"));
    }

    void load (const juce::String& name)
    {
        const int index = library().indexOfName (name);
        ASSERT_GE (index, 0) << name;
        ASSERT_TRUE (library().loadPreset (library().presets[(size_t) index]));
    }

    float normalised (const juce::String& id) { return processor.parameters.getParameter (id)->getValue(); }
    float plain (const juce::String& id) { return processor.parameters.getRawParameterValue (id)->load(); }

    static juce::MouseEvent mouseAt (juce::Component& target, juce::Point<float> position)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &target, &target, now, position, now, 1, false);
    }

    // A click at a point of the editor, delivered the way the window does it:
    // to the front-most child under the point.
    void clickAt (juce::Point<float> editorPoint)
    {
        auto* target = editor->getComponentAt (editorPoint);
        ASSERT_NE (target, nullptr);
        const auto local = target->getLocalPoint (editor.get(), editorPoint);
        juce::Component::SafePointer<juce::Component> alive (target);
        target->mouseDown (mouseAt (*target, local));
        if (alive != nullptr)
            target->mouseUp (mouseAt (*target, local));
        pump();
    }

    void clickCentreOf (juce::Component& c) { clickAt (editor->getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat())); }

    // The field reports Return and Escape through the message queue.
    void press (int keyCode)
    {
        auto* field = editor->overlays->nameField();
        ASSERT_NE (field, nullptr) << "the save overlay is not open";
        field->keyPressed (juce::KeyPress (keyCode));
        pump();
    }

    static void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (20); }

    juce::ScopedJuceInitialiser_GUI juceInit;
    TemporaryHome home;
    VelaProcessor processor;
    std::unique_ptr<VelaEditor> editor;
};
} // namespace testing_helpers
