#include "style/StyleGallery.h"

#include "style/VelaLookAndFeel.h"

#include <functional>

namespace
{
using Painter = std::function<void (juce::Graphics&)>;

// One picture: the base of its file name, its size in logical pixels at scale 1, and the painter
// that draws it in those logical coordinates.
struct Sheet
{
    juce::String name;
    int width, height;
    Painter paint;
};

// Start and end angles in radians handed to drawVelaKnob, a sweep of 1.6 pi.
constexpr float kRotaryStart = juce::MathConstants<float>::pi * 1.2f;
constexpr float kRotaryEnd = juce::MathConstants<float>::pi * 2.8f;

// The image is the logical size times the scale, rounded, so the 560 x 250 controls sheet at scale
// 2 becomes 1120 x 500. The transform is added before anything is drawn, so the background fill
// and the painter both work in logical coordinates.
juce::Image renderSheet (const Sheet& sheet, float scale, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) sheet.width * scale),
                       juce::roundToInt ((float) sheet.height * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (background);
    sheet.paint (g);
    return image;
}

// Small captions under the samples, in the program's own face.
void caption (juce::Graphics& g, const juce::String& text, float x, float y, float w)
{
    g.setColour (juce::Colour (0xFF707078));
    g.setFont (VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiRegularTypeface(), 10.0f));
    g.drawText (text, juce::Rectangle<float> (x, y, w, 12.0f), juce::Justification::centred, false);
}

// Paints a component and its children at a position of the sheet.
void paintAt (juce::Graphics& g, juce::Component& c, int x, int y)
{
    // Restores the origin on return, so successive calls on the same Graphics do not add their
    // offsets together.
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (x, y);
    // Draws the component with its children, ignoring its alpha level.
    c.paintEntireComponent (g, true);
}

// One column of the button sheet: hovered and pressed go straight to the draw calls, on sets the
// button's toggle state.
struct ButtonState
{
    const char* name;
    bool hovered, pressed, on;
};

constexpr ButtonState kButtonStates[] = {
    { "normal", false, false, false },
    { "hover", true, false, false },
    { "pressed", true, true, false },
    { "on", false, false, true },
    { "on+hover", true, false, true },
};

// Calls the look and feel directly instead of painting the component, because an off-screen button
// never sees the mouse and could not show hover or press. The background colour follows the toggle
// state: buttonOnColourId when on, buttonColourId otherwise.
void paintButton (juce::Graphics& g, VelaLookAndFeel& lnf, juce::TextButton& b, const ButtonState& s, int x, int y)
{
    b.setToggleState (s.on, juce::dontSendNotification);
    juce::Graphics::ScopedSaveState state (g);
    g.setOrigin (x, y);
    const auto colour = b.findColour (s.on ? juce::TextButton::buttonOnColourId : juce::TextButton::buttonColourId);
    lnf.drawButtonBackground (g, b, colour, s.hovered, s.pressed);
    lnf.drawButtonText (g, b, s.hovered, s.pressed);
}

// An editor that shows the focused or unfocused frame on request, since
// keyboard focus needs a window on screen.
struct FramedEditor : juce::TextEditor
{
    FramedEditor (VelaLookAndFeel& l, bool f) : lnf (l), focused (f) {}
    // The outline is drawn over the children, and its focus comes from the flag fixed at
    // construction, not from real keyboard focus.
    void paintOverChildren (juce::Graphics& g) override { lnf.paintTextEditorOutline (g, getWidth(), getHeight(), focused); }
    VelaLookAndFeel& lnf;
    bool focused;
};

std::vector<Sheet> makeSheets (VelaLookAndFeel& lnf)
{
    std::vector<Sheet> sheets;

    // Knobs: rows of sizes (both sides of the 30 px inset switch), columns of positions.
    {
        static const int sizes[] = { 20, 29, 30, 44, 64 };
        static const float positions[] = { 0.0f, 0.0005f, 0.002f, 0.25f, 0.5f, 0.75f, 1.0f };
        // Height is 10 plus, for each size, the knob, the row gap and 4 px for the caption: 10 +
        // 187 + 5 * 22 = 307. Width is 7 cells of 80 plus a 60 px column of size captions, so 620.
        const int cell = 80, rowGap = 18;
        int height = 10;
        for (int s : sizes)
            height += s + rowGap + 4;
        // sizes and positions are static locals, so the lambda can use them without capturing
        // them; only lnf is captured.
        sheets.push_back ({ "knobs", cell * 7 + 60, height, [&lnf] (juce::Graphics& g)
        {
            int y = 10;
            for (int s : sizes)
            {
                caption (g, juce::String (s) + " px", 0.0f, (float) y + (float) s * 0.5f - 6.0f, 56.0f);
                for (int i = 0; i < 7; ++i)
                {
                    const int x = 60 + i * cell;
                    // Centres the knob in its 80 px cell: a 64 px knob sits (80 - 64) / 2 = 8 px
                    // in.
                    lnf.drawVelaKnob (g, x + (cell - s) / 2, y, s, s, positions[i], kRotaryStart, kRotaryEnd);
                    caption (g, juce::String (positions[i]), (float) x, (float) (y + s + 2), (float) cell);
                }
                y += s + rowGap + 4;
            }
        } });
    }

    // Buttons: each style in each state.
    sheets.push_back ({ "buttons", 110 + 5 * 96, 40 + 13 * 40, [&lnf] (juce::Graphics& g)
    {
        // Headers of the five state columns, each 88 px wide and 96 px apart after the 110 px
        // label column.
        for (int i = 0; i < 5; ++i)
            caption (g, kButtonStates[i].name, 110.0f + (float) i * 96.0f, 10.0f, 88.0f);

        int row = 0;
        // Reads row by reference, so each call gives the current row's top: 32 for row 0, 72 for
        // row 1. The sheet's 13 rows (4 utility, 4 coloured, 5 flat) fit its height of 40 + 13 *
        // 40.
        const auto rowY = [&row] { return 32 + row * 40; };
        // Captions the row at the button's vertical middle, paints the same button in all five
        // states centred in each column (a 26 px button is offset (88 - 26) / 2 = 31), then moves
        // to the next row.
        const auto rowOf = [&] (const juce::String& label, juce::TextButton& b)
        {
            caption (g, label, 0.0f, (float) rowY() + (float) b.getHeight() * 0.5f - 6.0f, 104.0f);
            for (int i = 0; i < 5; ++i)
                paintButton (g, lnf, b, kButtonStates[i], 110 + i * 96 + (88 - b.getWidth()) / 2, rowY());
            ++row;
        };

        // Utility buttons.
        for (auto [label, text, glyph] : { std::tuple<const char*, const char*, const char*> { "util ...", "...", "" },
                                            { "util expand", "\xe2\xa4\xa2", "" },
                                            { "util reset", "reset", "reset" },
                                            { "util text", "A", "" } })
        {
            // The text literals are UTF-8 bytes, so they are read as UTF-8 rather than as plain
            // characters.
            juce::TextButton b (juce::String::fromUTF8 (text));
            b.setLookAndFeel (&lnf);
            // The properties are set before painting, so every draw call of the row sees them.
            b.getProperties().set ("kiteUtil", true);
            b.getProperties().set ("kiteHitPadY", 2);
            // An empty glyph string means the property is not set at all.
            if (*glyph != 0)
                b.getProperties().set ("kiteGlyph", glyph);
            b.setSize (26, 24);
            rowOf (label, b);
            // Detaches the look and feel before the button is destroyed at the end of this
            // iteration.
            b.setLookAndFeel (nullptr);
        }

        // Coloured buttons: warm amber, grey, blue and the accent itself.
        for (auto [label, colour, textColour] : { std::tuple<const char*, juce::uint32, juce::uint32> { "amber (warm)", 0xFFFFB030, 0xFF1A1208 },
                                                   { "grey", 0xFF5A5B62, 0xFFE6E6EA },
                                                   { "blue", 0xFF2F6BD8, 0xFFF0F4FF },
                                                   { "accent", 0xFFFF2896, 0xFFFFFFFF } })
        {
            juce::TextButton b ("APPLY");
            b.setLookAndFeel (&lnf);
            // Off and on take the same colour, so the "on" columns differ only in what the look
            // and feel draws for the state.
            b.setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
            b.setColour (juce::TextButton::buttonOnColourId, juce::Colour (colour));
            b.setColour (juce::TextButton::textColourOffId, juce::Colour (textColour));
            b.setColour (juce::TextButton::textColourOnId, juce::Colour (textColour));
            b.setSize (80, 26);
            rowOf (label, b);
            b.setLookAndFeel (nullptr);
        }

        // Flat buttons: a short and a tall one (the accent "on" face needs more
        // than 22 px), the overlay glyph and the bars.
        for (auto [label, text, glyph, w, h] : { std::tuple<const char*, const char*, const char*, int, int> { "flat 22 px", "A/B", "", 56, 23 },
                                                  { "flat 30 px", "PRESETS", "", 80, 31 },
                                                  { "flat overlay", "", "overlay", 30, 23 },
                                                  { "flat bars", "\xe2\x89\xa1", "", 30, 23 },
                                                  { "flat bars tall", "=", "", 30, 31 } })
        {
            juce::TextButton b (juce::String::fromUTF8 (text));
            b.setLookAndFeel (&lnf);
            // Flat buttons get a transparent fill colour in both toggle states.
            b.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
            b.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);
            if (*glyph != 0)
                b.getProperties().set ("velaGlyph", glyph);
            b.setSize (w, h);
            rowOf (label, b);
            b.setLookAndFeel (nullptr);
        }
    } });

    // Toggles, text editors, combo boxes and labels.
    sheets.push_back ({ "controls", 560, 250, [&lnf] (juce::Graphics& g)
    {
        // One toggle is reused for all four samples; only its toggle state changes, and hover is
        // passed straight to drawToggleButton.
        juce::ToggleButton toggle;
        toggle.setLookAndFeel (&lnf);
        toggle.setSize (20, 20);
        int x = 20;
        for (auto [on, hovered, label] : { std::tuple<bool, bool, const char*> { false, false, "off" },
                                           { false, true, "off+hover" },
                                           { true, false, "on" },
                                           { true, true, "on+hover" } })
        {
            toggle.setToggleState (on, juce::dontSendNotification);
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (x, 14);
            lnf.drawToggleButton (g, toggle, hovered, false);
            // The caption runs from -20 to 40 relative to the toggle, so its centre lines up with
            // the 20 px toggle's centre at 10.
            caption (g, label, -20.0f, 24.0f, 60.0f);
            x += 70;
        }
        toggle.setLookAndFeel (nullptr);

        for (auto [focused, y] : { std::pair<bool, int> { false, 60 }, { true, 100 } })
        {
            FramedEditor editor (lnf, focused);
            editor.setLookAndFeel (&lnf);
            editor.setFont (lnf.getValueFont (14.0f));
            // textColour is read from the look and feel so the sample matches its palette.
            editor.setColour (juce::TextEditor::textColourId, lnf.textColour);
            editor.setBounds (0, 0, 220, 28);
            editor.setJustification (juce::Justification::centredLeft);
            editor.setText ("My Vocal Chain", false);
            paintAt (g, editor, 20, y);
            caption (g, focused ? "focused" : "not focused", 250.0f, (float) y + 8.0f, 80.0f);
            editor.setLookAndFeel (nullptr);
        }

        for (auto [highlighted, y] : { std::pair<bool, int> { false, 150 }, { true, 190 } })
        {
            juce::ComboBox box;
            box.setLookAndFeel (&lnf);
            box.addItem ("Master Tube", 1);
            box.setSelectedId (1, juce::dontSendNotification);
            box.setColour (juce::ComboBox::textColourId, lnf.textColour);
            box.setBounds (0, 0, 160, 26);
            // The highlighted box is drawn by hand so that true can be passed as the button-down
            // flag of drawComboBox; painting the component would use its real, idle mouse state.
            // Its children, such as the text label, are then painted at their own positions on
            // top.
            if (highlighted)
            {
                juce::Graphics::ScopedSaveState state (g);
                g.setOrigin (20, y);
                lnf.drawComboBox (g, box.getWidth(), box.getHeight(), true, 0, 0, 0, 0, box);
                for (auto* child : box.getChildren())
                    paintAt (g, *child, child->getX(), child->getY());
            }
            else
            {
                paintAt (g, box, 20, y);
            }
            caption (g, highlighted ? "highlighted" : "normal", 190.0f, (float) y + 7.0f, 80.0f);
            box.setLookAndFeel (nullptr);
        }

        int ly = 60;
        for (auto [name, text] : { std::pair<const char*, const char*> { "knobTitle", "Gain" },
                                   { "knobValue", "+3.5 dB" },
                                   { "", "A plain label that wraps onto a second line" } })
        {
            juce::Label label (name, text);
            label.setLookAndFeel (&lnf);
            label.setFont (lnf.getValueFont (13.0f));
            // A scale of 1 keeps the text from being squeezed horizontally; the taller plain label
            // leaves room for the second line instead.
            label.setMinimumHorizontalScale (1.0f);
            // An empty name marks the plain label, which gets 34 px instead of 20.
            label.setBounds (0, 0, 160, *name != 0 ? 20 : 34);
            paintAt (g, label, 370, ly);
            caption (g, *name != 0 ? name : "plain", 370.0f, (float) ly + (float) label.getHeight() + 1.0f, 160.0f);
            // Each label starts 24 px below the last one: y 60, 104, then 148.
            ly += label.getHeight() + 24;
            label.setLookAndFeel (nullptr);
        }
    } });

    // A popup menu with a section header, ticked, highlighted and inactive items and a separator.
    sheets.push_back ({ "popup-menu", 260, 220, [&lnf] (juce::Graphics& g)
    {
        struct Row { const char* text; bool header, separator, active, highlighted, ticked; };
        static const Row rows[] = {
            { "FACTORY", true, false, true, false, false },
            { "Init", false, false, true, false, true },
            { "Vocal Male Lead", false, false, true, true, false },
            { "Kick Punch Click", false, false, true, false, false },
            { "", false, true, true, false, false },
            { "Delete preset", false, false, false, false, false },
            { "Save preset...", false, false, true, false, false },
        };

        // Height starts at 8 and adds each row's ideal height, 26 for the header; width is the
        // widest ideal width but at least 200. Items start at y 4, which leaves a 4 px margin at
        // the top and bottom of the background.
        int width = 0, height = 8;
        for (auto& r : rows)
        {
            int w = 0, h = 0;
            lnf.getIdealPopupMenuItemSize (r.text, r.separator, 24, w, h);
            width = juce::jmax (width, w);
            height += r.header ? 26 : h;
        }
        width = juce::jmax (width, 200);

        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (20, 16);
        lnf.drawPopupMenuBackground (g, width, height);
        int y = 4;
        for (auto& r : rows)
        {
            if (r.header)
            {
                lnf.drawPopupMenuSectionHeader (g, { 0, y, width, 26 }, r.text);
                y += 26;
                continue;
            }
            int w = 0, h = 0;
            lnf.getIdealPopupMenuItemSize (r.text, r.separator, 24, w, h);
            // The flags after the bounds are: separator, active, highlighted, ticked and no
            // submenu; the shortcut text is empty and there is no icon or text colour.
            lnf.drawPopupMenuItem (g, { 0, y, width, h }, r.separator, r.active, r.highlighted, r.ticked, false,
                                   r.text, {}, nullptr, nullptr);
            y += h;
        }
    } });

    // Tooltips: a short one and one cut at the long-text width.
    sheets.push_back ({ "tooltips", 400, 110, [&lnf] (juce::Graphics& g)
    {
        int y = 16;
        for (auto* text : { "Band gain", "Drag up or down to boost or cut the band; double-click to reset it, "
                                         "right-click to choose the filter type of the band." })
        {
            // A 4000 px square parent area keeps placement from constraining the tooltip; only the
            // returned size is used, for drawing and to step y down by its height plus 24.
            const auto bounds = lnf.getTooltipBounds (text, { 0, 0 }, { 0, 0, 4000, 4000 });
            juce::Graphics::ScopedSaveState state (g);
            g.setOrigin (20, y);
            lnf.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
            y += bounds.getHeight() + 24;
        }
    } });

    // Key caps: a light and a dark colour in each state.
    sheets.push_back ({ "key-caps", 420, 120, [] (juce::Graphics& g)
    {
        int y = 14;
        for (auto colour : { juce::Colour (0xFFFF2896), juce::Colour (0xFF2A2B31) })
        {
            int x = 20;
            for (auto [pressed, hovered, label] : { std::tuple<bool, bool, const char*> { false, false, "normal" },
                                                    { false, true, "hover" },
                                                    { true, true, "pressed" } })
            {
                VelaLookAndFeel::paintKeyCap (g, { (float) x, (float) y, 110.0f, 30.0f }, colour, pressed, hovered);
                caption (g, label, (float) x, (float) y + 36.0f, 110.0f);
                x += 130;
            }
            y += 56;
        }
    } });

    // Hardware: the faceplate, both rack plates and a silkscreened legend.
    sheets.push_back ({ "hardware", 520, 460, [&lnf] (juce::Graphics& g)
    {
        // The 400 px faceplate sits between two 60 px rack plates, which take 0 and 1 as their
        // last argument, left and right.
        lnf.paintFaceplate (g, { 60, 0, 400, 460 });
        lnf.paintVelaRackPlate (g, { 0.0f, 0.0f, 60.0f, 460.0f }, 0);
        lnf.paintVelaRackPlate (g, { 460.0f, 0.0f, 60.0f, 460.0f }, 1);

        juce::GlyphArrangement glyphs;
        const auto font = VelaLookAndFeel::fontFor (VelaLookAndFeel::getUiSemiBoldTypeface(), 28.0f)
                              .withExtraKerningFactor (0.12f);
        // The legend is laid out centred in a 400 x 60 box, turned into a path and handed to
        // paintSilkscreen.
        glyphs.addJustifiedText (font, "VELA EQ IRIS", 60.0f, 60.0f, 400.0f, juce::Justification::centred);
        juce::Path legend;
        glyphs.createPath (legend);
        lnf.paintSilkscreen (g, legend, 1.0f);
    } });

    return sheets;
}
} // namespace

// Returns the files written so far, 14 when all seven sheets succeed. On failure error holds the
// reason and the list is partial. lnf is declared before the sheets, whose painters capture it, so
// it outlives every painter call in the loop.
juce::Array<juce::File> StyleGallery::write (const juce::File& directory, juce::String& error)
{
    juce::Array<juce::File> written;

    if (! makeFolder (directory, error))
        return written;

    VelaLookAndFeel lnf;
    for (const auto& sheet : makeSheets (lnf))
    {
        for (int scale : { 1, 2 })
        {
            const auto image = renderSheet (sheet, (float) scale, lnf.windowColour);
            const auto file = directory.getChildFile (sheet.name + "@" + juce::String (scale) + "x.png");
            if (! writePng (image, file, error))
                return written;
            written.add (file);
        }
    }

    return written;
}

bool StyleGallery::writePng (const juce::Image& image, const juce::File& file, juce::String& error)
{
    // JUCE's FileOutputStream appends to an existing file, so an older image is deleted first.
    // Opening or encoding failures are both reported with the file's full path.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out))
        return true;
    error = "cannot write '" + file.getFullPathName() + "'";
    return false;
}

// An existing directory is accepted as it is; otherwise the error names the path and adds the
// message from createDirectory.
bool StyleGallery::makeFolder (const juce::File& directory, juce::String& error)
{
    if (directory.isDirectory())
        return true;
    const auto result = directory.createDirectory();
    if (result.wasOk())
        return true;
    error = "cannot create '" + directory.getFullPathName() + "': " + result.getErrorMessage();
    return false;
}
