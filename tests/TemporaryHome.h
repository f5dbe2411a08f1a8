#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace testing_helpers
{
// Points JUCE's documents folder at a fresh temporary home for the lifetime of
// the object. JUCE reads ~/.config/user-dirs.dirs and falls back to
// ~/Documents, "~" being $HOME, so the real home is never touched.
class TemporaryHome
{
public:
    TemporaryHome()
    {
        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("vela-presets-" + juce::String::toHexString (juce::Random().nextInt64()));
        home.createDirectory();
        saveEnv ("HOME", oldHome);
        saveEnv ("XDG_CONFIG_HOME", oldConfig);
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        restoreEnv ("HOME", oldHome);
        restoreEnv ("XDG_CONFIG_HOME", oldConfig);
        home.deleteRecursively();
    }

    juce::File home;

private:
    static void saveEnv (const char* name, std::optional<std::string>& into)
    {
        if (const char* value = std::getenv (name))
            into = value;
    }

    static void restoreEnv (const char* name, const std::optional<std::string>& value)
    {
        if (value)
            setenv (name, value->c_str(), 1);
        else
            unsetenv (name);
    }

    std::optional<std::string> oldHome, oldConfig;
};
} // namespace testing_helpers
