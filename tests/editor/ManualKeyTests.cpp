// The manual's key table against the keys the window really acts on: every
// key and key combination is sent to each part of the window that takes keys,
// and the ones it takes must be exactly the ones the table lists for it. A key
// added to the program without a line in the manual, or a line for a key the
// program no longer takes, fails here.
#include "EditorFixture.h"

#include "editor/RadialFilterMenu.h"
#include "editor/panels/TutorialOverlay.h"

#include <set>

namespace
{
using KeySet = std::set<juce::String>;

struct DocumentedKey
{
    juce::String key, where;
};

juce::String cell (const juce::String& text)
{
    return text.removeCharacters ("`").trim();
}

// The rows of the table under the "## Keys" heading of docs/manual.md.
std::vector<DocumentedKey> manualKeyTable()
{
    juce::StringArray lines;
    lines.addLines (juce::File (VELA_MANUAL).loadFileAsString());

    std::vector<DocumentedKey> rows;
    const int heading = lines.indexOf ("## Keys");
    for (int i = heading + 1; heading >= 0 && i < lines.size() && ! lines[i].startsWith ("#"); ++i)
    {
        juce::StringArray cells;
        cells.addTokens (lines[i].trim(), "|", "");
        cells.removeEmptyStrings (false);
        if (! lines[i].trimStart().startsWith ("|") || cells.size() < 3 || cells[0].containsOnly ("-: "))
            continue;
        rows.push_back ({ cell (cells[0]), cell (cells[1]) });
    }
    return rows;
}

KeySet documentedFor (const std::vector<DocumentedKey>& table, const juce::String& where)
{
    KeySet keys;
    for (const auto& row : table)
        if (row.where == where)
            keys.insert (row.key);
    return keys;
}

// A key as the manual writes it: "Ctrl+Shift+Z", "Escape", "S".
juce::String keyName (const juce::KeyPress& key)
{
    static const std::pair<int, const char*> named[] {
        { juce::KeyPress::spaceKey, "Space" }, { juce::KeyPress::escapeKey, "Escape" }, { juce::KeyPress::returnKey, "Return" },
        { juce::KeyPress::tabKey, "Tab" }, { juce::KeyPress::deleteKey, "Delete" }, { juce::KeyPress::backspaceKey, "Backspace" },
        { juce::KeyPress::insertKey, "Insert" }, { juce::KeyPress::upKey, "Up" }, { juce::KeyPress::downKey, "Down" },
        { juce::KeyPress::leftKey, "Left" }, { juce::KeyPress::rightKey, "Right" }, { juce::KeyPress::pageUpKey, "Page Up" },
        { juce::KeyPress::pageDownKey, "Page Down" }, { juce::KeyPress::homeKey, "Home" }, { juce::KeyPress::endKey, "End" },
    };
    const auto mods = key.getModifiers();
    juce::String name;
    if (mods.isCtrlDown())
        name << "Ctrl+";
    if (mods.isAltDown())
        name << "Alt+";
    if (mods.isShiftDown())
        name << "Shift+";

    const int code = key.getKeyCode();
    for (const auto& [c, text] : named)
        if (c == code)
            return name + text;
    if (code >= juce::KeyPress::F1Key && code <= juce::KeyPress::F12Key)
        return name + "F" + juce::String (code - juce::KeyPress::F1Key + 1);
    return name + juce::String::charToString ((juce::juce_wchar) code).toUpperCase();
}

// Every printable character and named key, with every combination of Shift,
// Ctrl and Alt; letters both as JUCE reports them with and without Caps Lock.
std::vector<juce::KeyPress> everyKey()
{
    std::vector<int> codes;
    for (int c = 32; c < 127; ++c)
        codes.push_back (c);
    for (int c : { juce::KeyPress::escapeKey, juce::KeyPress::returnKey, juce::KeyPress::tabKey, juce::KeyPress::deleteKey,
                   juce::KeyPress::backspaceKey, juce::KeyPress::insertKey, juce::KeyPress::upKey, juce::KeyPress::downKey,
                   juce::KeyPress::leftKey, juce::KeyPress::rightKey, juce::KeyPress::pageUpKey, juce::KeyPress::pageDownKey,
                   juce::KeyPress::homeKey, juce::KeyPress::endKey })
        codes.push_back (c);
    for (int f = juce::KeyPress::F1Key; f <= juce::KeyPress::F12Key; ++f)
        codes.push_back (f);

    std::vector<juce::KeyPress> keys;
    for (int code : codes)
        for (int m = 0; m < 8; ++m)
        {
            const bool shift = (m & 1) != 0;
            const juce::ModifierKeys mods ((shift ? juce::ModifierKeys::shiftModifier : 0)
                                           | ((m & 2) != 0 ? juce::ModifierKeys::ctrlModifier : 0)
                                           | ((m & 4) != 0 ? juce::ModifierKeys::altModifier : 0));
            const bool printable = code >= 32 && code < 127;
            const auto character = (juce::juce_wchar) code;
            const juce::juce_wchar text = printable ? (shift ? juce::CharacterFunctions::toUpperCase (character) : character) : 0;
            keys.emplace_back (code, mods, text);
        }
    return keys;
}

KeySet keysTakenBy (juce::Component& component)
{
    KeySet taken;
    for (const auto& key : everyKey())
        if (component.keyPressed (key))
            taken.insert (keyName (key));
    return taken;
}

juce::String listed (const KeySet& keys)
{
    juce::StringArray names;
    for (const auto& k : keys)
        names.add (k);
    return names.joinIntoString (", ");
}

using ManualKeys = EditorFixture;
} // namespace

TEST_F (ManualKeys, TheKeyTableListsExactlyTheKeysEachPartOfTheWindowTakes)
{
    const auto table = manualKeyTable();
    ASSERT_FALSE (table.empty()) << "no key table under '## Keys' in " << VELA_MANUAL;

    auto& window = openPrepared();
    // Each part is swept while it is the one in front, as the user meets it:
    // the window alone, then the filter-type menu, then the tour.
    const auto expectDocumented = [&table] (const juce::String& where, juce::Component& component)
    {
        const auto taken = keysTakenBy (component);
        const auto documented = documentedFor (table, where);
        EXPECT_FALSE (taken.empty()) << where;
        EXPECT_EQ (taken, documented) << where << "\n  takes:      " << listed (taken) << "\n  documented: " << listed (documented);
    };

    expectDocumented ("Window", window);

    window.showFilterTypeMenu (60);
    ASSERT_NE (window.filterMenu, nullptr);
    expectDocumented ("Filter-type menu", *window.filterMenu);

    window.tutorialControl.start();
    ASSERT_TRUE (window.tutorial->isVisible());
    expectDocumented ("Tour", *window.tutorial);
}
