/*
 * Tests the editor's look-and-feel classes: LookAndFeelCustom and the two value-box variants,
 * CustomNumerBoxLookAndFeel and CustomLookAndFeel. It checks that the embedded Open Sans face is
 * resolved once an editor look-and-feel is installed and is one shared typeface object, then
 * checks the spelled-out dark colour scheme and the font sizes. Text buttons, rotary knobs, popup
 * menus, tooltips, text editors and call-out backgrounds are drawn into images, and their pixels
 * are compared with Palette colours and hand-worked blends. Tests that assign Palette colours
 * first create a uitest::PaletteRestorer. The value-box tests compare the labels each variant
 * creates and the height of the digits they render.
 */
#include "ui/controls/CustomLookAndFeel.h"
#include "ui/controls/CustomNumerBoxLookAndFeel.h"
#include "ui/controls/LookAndFeelCustom.h"
#include "ui/controls/NumberBoxComplex.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

using juce::Colour;

namespace
{
const Colour black (0xFF000000);

// The face name comes from the typeface the font resolves to, so it depends on the default
// look-and-feel in force at call time.
juce::String typefaceNameOf (const juce::Font& font)
{
    return font.getTypefacePtr()->getName();
}
} // namespace

//==============================================================================
TEST (LookAndFeelCustom, EmbeddedFaceAppliesOnceInstalledAsDefault)
{
    {
        // The baseline installs a plain LookAndFeel_V4 and clears the typeface cache, so a face
        // cached by an earlier test can't make the check pass; the default is reset to nullptr
        // before the local goes out of scope.
        juce::LookAndFeel_V4 plain;
        juce::LookAndFeel::setDefaultLookAndFeel (&plain);
        juce::Typeface::clearTypefaceCache();
        EXPECT_NE (typefaceNameOf (juce::Font (14.0f)), "Open Sans");
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    uitest::EditorLookAndFeel editor;
    // Clearing again forces the fonts made below, including a bold one, to be resolved afresh
    // under the editor look-and-feel.
    juce::Typeface::clearTypefaceCache();
    EXPECT_EQ (typefaceNameOf (juce::Font (14.0f)), "Open Sans");
    EXPECT_EQ (typefaceNameOf (juce::Font (20.0f).boldened()), "Open Sans");
}

TEST (LookAndFeelCustom, EveryEditorLookAndFeelCarriesTheEmbeddedFace)
{
    LookAndFeelCustom custom;
    CustomNumerBoxLookAndFeel numberBoxes;
    CustomLookAndFeel valueBoxes;
    // shared is the reference face; each look-and-feel must return this same object, compared by
    // pointer.
    const auto shared = custom.getTypefaceForFont (juce::Font (12.0f));
    for (juce::LookAndFeel* lf : std::initializer_list<juce::LookAndFeel*> { &custom, &numberBoxes, &valueBoxes })
    {
        const auto face = lf->getTypefaceForFont (juce::Font (12.0f));
        EXPECT_EQ (face->getName(), "Open Sans");
        EXPECT_EQ (face.get(), shared.get());   // the font file is parsed once, not per look-and-feel
    }
}

// Only these nine scheme entries are checked, each against an exact ARGB value, with the entry's
// index printed on failure.
TEST (LookAndFeelCustom, UsesTheDarkSchemeSpelledOut)
{
    using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;
    LookAndFeelCustom lf;
    const std::pair<UI, juce::uint32> expected[] = {
        { UI::windowBackground, 0xFF323E44 }, { UI::widgetBackground, 0xFF263238 },
        { UI::menuBackground, 0xFF323E44 },   { UI::outline, 0xFF8E989B },
        { UI::defaultText, 0xFFFFFFFF },      { UI::defaultFill, 0xFF42A2C8 },
        { UI::highlightedText, 0xFFFFFFFF },  { UI::highlightedFill, 0xFF181F22 },
        { UI::menuText, 0xFFFFFFFF },
    };
    for (auto [ui, argb] : expected)
        EXPECT_EQ (lf.getCurrentColourScheme().getUIColour (ui), Colour (argb)) << (int) ui;
}

// 0.6 x 40 = 24 comes back as 18, so the text-button font is capped; the combo-box font is 24 for
// a default-sized box.
TEST (LookAndFeelCustom, FontSizes)
{
    LookAndFeelCustom lf;
    juce::TextButton button;
    juce::ComboBox box;
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 20).getHeight(), 12.0f);  // 0.6 x 20
    EXPECT_FLOAT_EQ (lf.getTextButtonFont (button, 40).getHeight(), 18.0f);  // capped
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 24.0f);
}

//==============================================================================
// Text buttons follow the palette whatever colour the button asks for. On a black ground, the resting
// fill is primary (252, 55, 63) at alpha 64 (0.25 x 255 rounded), hovered at alpha 38 (64 x 0.6).
struct ButtonCase
{
    const char* name;
    // toggled sets the button's own state; over and down go straight to drawButtonBackground as
    // its highlighted and down flags.
    bool toggled, over, down;
    Colour expected;
};

// Named by its case (the struct has padding bytes that the default printer would read).
void PrintTo (const ButtonCase& c, std::ostream* os) { *os << c.name; }

class TextButtonBackground : public ::testing::TestWithParam<ButtonCase> {};

// drawButtonBackground is called directly on an offscreen image filled black, so the expected
// values are plain blends over black.
TEST_P (TextButtonBackground, FillFollowsState)
{
    const auto& c = GetParam();
    uitest::EditorLookAndFeel editor;
    juce::TextButton button;
    button.setColour (juce::TextButton::buttonColourId, Colour (0xFF00FF00));   // never used
    button.setSize (80, 30);
    button.setToggleState (c.toggled, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, 80, 30, true);
    {
        juce::Graphics g (image);
        g.fillAll (black);
        editor.lookAndFeel.drawButtonBackground (g, button, Colour (0xFF00FF00), c.over, c.down);
    }
    EXPECT_TRUE (uitest::near (image.getPixelAt (40, 15), c.expected, 2))
        << c.name << ": " << image.getPixelAt (40, 15).toDisplayString (true);
    // Inset by 3 px all round.
    EXPECT_TRUE (uitest::near (image.getPixelAt (40, 1), black, 0)) << c.name;
}

// Over black a blend is just channel x alpha / 255: rest gives 252 x 64/255 = 63.2, 55 to 13.8 and
// 63 to 15.8, so (63, 14, 16); hover at alpha 38 gives 37.6, 8.2 and 9.4, so (38, 8, 9). Down and
// toggled draw opaque primary.
INSTANTIATE_TEST_SUITE_P (
    States, TextButtonBackground,
    ::testing::Values (ButtonCase { "rest", false, false, false, Colour (63, 14, 16) },
                       ButtonCase { "hover", false, true, false, Colour (38, 8, 9) },
                       ButtonCase { "down", false, true, true, Colour (252, 55, 63) },
                       ButtonCase { "toggledNotHovered", true, false, false, Colour (252, 55, 63) }),
    [] (const auto& param) { return std::string (param.param.name); });

// At 6 px high the 3 px inset top and bottom leaves no height, so all 480 pixels must stay black.
TEST (LookAndFeelCustom, ButtonOfSixPixelsOrLessDrawsNothing)
{
    uitest::EditorLookAndFeel editor;
    juce::TextButton button;
    button.setToggleState (true, juce::dontSendNotification);
    button.setSize (80, 6);
    uitest::Backdrop ground (button, black);
    auto image = uitest::snapshot (ground, "laf-button-6px");
    EXPECT_EQ (uitest::countNear (image, { 0, 0, 80, 6 }, black, 0), 80 * 6);
}

// Two adjacent buttons in one row, one toggled, show the opaque toggled fill next to the resting
// tint in a single snapshot.
TEST (LookAndFeelCustom, TextButtonSnapshot)
{
    uitest::EditorLookAndFeel editor;
    juce::TextButton on ("Sync"), off ("Free");
    on.setToggleState (true, juce::dontSendNotification);
    juce::Component row;
    row.setSize (200, 36);
    row.addAndMakeVisible (on);
    row.addAndMakeVisible (off);
    on.setBounds (0, 0, 100, 36);
    off.setBounds (100, 0, 100, 36);
    uitest::Backdrop ground (row);
    auto image = uitest::snapshot (ground, "laf-text-buttons", 2.0f);
    // Left of the text, inside the fill: full primary for the toggled one, the resting tint for the other.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 12, 18, 2.0f), Palette::primaryColour, 2));
    // Resting fill on the panel ground (51, 55, 57): 51 + (252 - 51) x 64/255 = 101.4, 55, 57 + 6 x 0.251 = 58.5
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 112, 18, 2.0f), Colour (101, 55, 58), 2))
        << uitest::pixelAt (image, 112, 18, 2.0f).toDisplayString (true);
}

//==============================================================================
namespace
{
// Rotary slider at 0.5 of 0 to 1 with no text box, so the pointer is vertical and only the
// look-and-feel draws.
struct Knob
{
    explicit Knob (juce::LookAndFeel& lf, int size = 70)
    {
        slider.setLookAndFeel (&lf);
        slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (0.0, 1.0);
        slider.setValue (0.5);   // the pointer straight up
        slider.setSize (size, size);
    }
    // The look-and-feel pointer is cleared before the slider is destroyed.
    ~Knob() { slider.setLookAndFeel (nullptr); }

    juce::Slider slider;
};

// Knob 70 x 70: centre (35, 35), R = 25, track radius 24.25 and 1.5 wide (covers y 10.0 to 11.5 at the
// top, so its pixels are anti-aliased a little: checked with a wider tolerance); the pointer straight up
// covers x 33.5 to 36.6 from y 15 to 31.25.
const juce::Point<int> trackTop { 35, 10 }, pointerMiddle { 34, 25 }, inside { 25, 45 };
constexpr int trackTolerance = 12;
} // namespace

// Only the track top and the middle of the pointer are lit, while (25, 45) inside the dial stays
// black; after Palette writes, the same lf object must paint with the new colours, read here at
// scale 2.
TEST (LookAndFeelCustom, RotaryKnobTrackAndPointer)
{
    uitest::PaletteRestorer restore;
    LookAndFeelCustom lf;
    Knob knob (lf);
    uitest::Backdrop ground (knob.slider, black);

    auto image = uitest::snapshot (ground, "laf-knob");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, trackTop.x, trackTop.y), Palette::secondaryColour, trackTolerance))
        << uitest::pixelAt (image, trackTop.x, trackTop.y).toDisplayString (true);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, pointerMiddle.x, pointerMiddle.y), Palette::primaryColour, 3));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, inside.x, inside.y), black, 0));   // no value arc, no thumb

    // A palette change shows on the next paint, same look-and-feel object.
    Palette::secondaryColour = Colour (0xFF00FF00);
    Palette::primaryColour = Colour (0xFF0000FF);
    auto changed = uitest::snapshot (ground, "laf-knob-palette-changed", 2.0f);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (changed, trackTop.x, trackTop.y + 1, 2.0f), Colour (0xFF00FF00), trackTolerance));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (changed, pointerMiddle.x, pointerMiddle.y, 2.0f), Colour (0xFF0000FF), 3));
}

TEST (LookAndFeelCustom, DisabledKnobDrawsAtHalfAlpha)
{
    LookAndFeelCustom lf;
    Knob knob (lf);
    juce::Component parent;
    parent.setSize (70, 70);
    parent.addAndMakeVisible (knob.slider);
    parent.setEnabled (false);   // a disabled parent is enough
    uitest::Backdrop ground (parent, black);

    auto image = uitest::snapshot (ground, "laf-knob-disabled");
    // Alpha 128 on black: 245 x 128/255 = 123; (252, 55, 63) x 128/255 = (126.5, 27.6, 31.6).
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, trackTop.x, trackTop.y), Colour (123, 123, 123), trackTolerance));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, pointerMiddle.x, pointerMiddle.y), Colour (126, 28, 32), 3));
}

// A 20 px knob leaves no room for a radius, so only a tiny stub near the centre may light up.
TEST (LookAndFeelCustom, KnobOfTwentyPixelsCollapsesToItsCentre)
{
    LookAndFeelCustom lf;
    Knob knob (lf, 20);
    uitest::Backdrop ground (knob.slider, black);
    auto image = uitest::snapshot (ground, "laf-knob-20px", 4.0f);
    // R = 0: no track; the pointer is a 3 px wide stub of length 0.15 at the centre (10, 10).
    int lit = 0, farLit = 0;
    // Counts every pixel visibly off black at scale 4, and requires some lit but none more than 2
    // px from (10, 10) on either axis.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (! uitest::near (uitest::pixelAt (image, x, y, 4.0f), black, 8))
            {
                ++lit;
                if (std::abs (x - 10) > 2 || std::abs (y - 10) > 2)
                    ++farLit;
            }
    EXPECT_GT (lit, 0);
    EXPECT_EQ (farLit, 0);
}

//==============================================================================
TEST (LookAndFeelCustom, PopupMenuBackgroundAndHighlight)
{
    uitest::PaletteRestorer restore;
    uitest::EditorLookAndFeel editor;
    auto& lf = editor.lookAndFeel;
    bool active = true;
    // The lambda captures active and the Palette by reference, so the second snapshot draws the
    // highlighted item as inactive and in the new colours.
    uitest::Canvas menu (200, 72, [&] (juce::Graphics& g)
    {
        lf.drawPopupMenuBackground (g, 200, 72);
        lf.drawPopupMenuSectionHeader (g, { 0, 48, 200, 24 }, "Section");
        // Arguments in JUCE order: not a separator, active per the flag, highlighted, ticked and
        // with a submenu, plus a shortcut text.
        lf.drawPopupMenuItem (g, { 0, 0, 200, 24 }, false, active, true, true, true, "Highlighted", "Ctrl+Z",
                              nullptr, nullptr);
        lf.drawPopupMenuItem (g, { 0, 24, 200, 24 }, false, true, false, false, false, "Plain", {}, nullptr, nullptr);
    });

    auto image = uitest::snapshot (menu, "laf-popup-menu", 2.0f);
    // The highlight fills the item less 1 px all round; the rest is the panel colour.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 100, 2, 2.0f), Palette::selectionColour, 0));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 100, 0, 2.0f), Palette::panelColour, 0));
    // (195, 40) falls in the plain, unhighlighted item, where only the menu background shows.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 195, 40, 2.0f), Palette::panelColour, 0));

    // An inactive highlighted item keeps the full-strength fill; a changed palette shows at once.
    active = false;
    Palette::selectionColour = Colour (0xFF204060);
    Palette::panelColour = Colour (0xFF605040);
    auto inactive = uitest::snapshot (menu, "laf-popup-menu-inactive");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (inactive, 100, 2), Colour (0xFF204060), 0));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (inactive, 195, 40), Colour (0xFF605040), 0));
}

// Each pass paints a separator over grey; both areas put the dark line on row 3 and the light line
// on row 4, with 5 px left plain at each end.
TEST (LookAndFeelCustom, PopupMenuSeparatorIsAnEngravedLine)
{
    LookAndFeelCustom lf;
    const Colour grey (0xFF808080);
    // Two areas whose lines land on the same rows: 8 px from y 0 (rows 4 - 1 and 4) and 1 px at y 4
    // (rows 4 - 1 and 4: offsets -1 and 0 from its top).
    for (auto area : { juce::Rectangle<int> (0, 0, 100, 8), juce::Rectangle<int> (0, 4, 100, 1) })
    {
        juce::Image image (juce::Image::ARGB, 100, 8, true);
        {
            juce::Graphics g (image);
            g.fillAll (grey);
            // Separator flag set, with empty text and shortcut.
            lf.drawPopupMenuItem (g, area, true, true, false, false, false, {}, {}, nullptr, nullptr);
        }
        // 128 darkened by black at 0x33 (0.2): 102.4; lightened by white at 0x66 (0.4): 128 + 127 x 0.4 = 178.8.
        EXPECT_TRUE (uitest::near (image.getPixelAt (50, 3), Colour (102, 102, 102), 1)) << area.toString();
        EXPECT_TRUE (uitest::near (image.getPixelAt (50, 4), Colour (179, 179, 179), 1)) << area.toString();
        EXPECT_TRUE (uitest::near (image.getPixelAt (50, 2), grey, 0));
        EXPECT_TRUE (uitest::near (image.getPixelAt (50, 5), grey, 0));
        EXPECT_TRUE (uitest::near (image.getPixelAt (4, 3), grey, 0));    // 5 px clear at each end
        EXPECT_TRUE (uitest::near (image.getPixelAt (95, 4), grey, 0));
    }
}

// Tooltip, text editor and call-out backgrounds are stacked in one canvas at different origins so
// a single snapshot checks all three.
TEST (LookAndFeelCustom, TooltipTextEditorAndCallOut)
{
    uitest::EditorLookAndFeel editor;
    auto& lf = editor.lookAndFeel;
    juce::TextEditor textEditor;
    juce::Component host, content;
    host.setSize (300, 300);
    content.setSize (20, 20);
    // The call-out box is only the component argument that drawCallOutBoxBackground needs; content
    // and host give it something to hold and a parent.
    juce::CallOutBox callOut (content, { 100, 100, 10, 10 }, &host);
    uitest::Canvas canvas (160, 120, [&] (juce::Graphics& g)
    {
        lf.drawTooltip (g, "Tooltip text", 160, 30);
        // The text editor then spans y 40 to 70 of the canvas, where (4, 55) is sampled.
        g.setOrigin (0, 40);
        lf.fillTextEditorBackground (g, 160, 30, textEditor);
        lf.drawTextEditorOutline (g, 160, 30, textEditor);
        // setOrigin is relative to the current origin, so the outline is drawn 80 px down, from y
        // 85 to 115; (80, 100) lies inside it.
        g.setOrigin (0, 40);
        juce::Path outline;
        outline.addRoundedRectangle (10.0f, 5.0f, 140.0f, 30.0f, 10.0f);
        // An empty image is passed as the cached background.
        juce::Image unused;
        lf.drawCallOutBoxBackground (callOut, g, outline, unused);
    });

    auto image = uitest::snapshot (canvas, "laf-tooltip-editor-callout", 2.0f);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 1, 1, 2.0f), Palette::backgroundColour, 0));   // square corner
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 4, 55, 2.0f), Colour (0xFF000000), 0));
    EXPECT_EQ (uitest::pixelAt (image, 0, 40, 2.0f).getAlpha(), 0);    // rounded corner, radius 12
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 80, 100, 2.0f), Palette::panelColour, 0));
}

//==============================================================================
TEST (ValueBoxLookAndFeels, TextBoxesDifferOnlyInFontHeight)
{
    juce::Slider slider;
    slider.setColour (juce::Slider::textBoxTextColourId, Colour (0xFF336699));
    CustomLookAndFeel small;
    CustomNumerBoxLookAndFeel large;
    const std::pair<juce::LookAndFeel*, float> cases[] = { { &small, 14.0f }, { &large, 20.0f } };
    for (auto [lf, height] : cases)
    {
        // createSliderTextBox returns an owning raw pointer, held in unique_ptr here.
        std::unique_ptr<juce::Label> label (lf->createSliderTextBox (slider));
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), height);
        EXPECT_EQ (label->getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (label->findColour (juce::Label::textColourId), Colour (0xFF336699));
        EXPECT_EQ (label->findColour (juce::Label::textWhenEditingColourId), Colour (0xFF336699));
        EXPECT_EQ (label->findColour (juce::Label::outlineWhenEditingColourId).getAlpha(), 0);
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}

namespace
{
// Height in pixels of the digits a step-count box shows with the given look-and-feel.
int digitHeight (juce::LookAndFeel& lf, const juce::String& snapshotName)
{
    // Zero decimals, so the start value 8 shows as a single digit to measure.
    NumberBoxComplex steps ("NumSteps", 2.0f, 64.0f, 8.0f, {}, 0, false);
    steps.setLookAndFeel (&lf);   // as the step editor does
    steps.setColour (juce::Slider::textBoxTextColourId, Palette::secondaryColour);
    steps.setSize (50, 30);
    steps.setVisible (true);
    uitest::Backdrop ground (steps);
    auto image = uitest::snapshot (ground, snapshotName, 3.0f);
    // The corner check confirms the ground shows at (1, 1) around the digits.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 1, 1, 3.0f), Palette::panelColour, 0));
    // top and bottom start past either end, so if no row is lit the result is -1 - 30 + 1 = -30
    // and both range checks fail.
    int top = 30, bottom = -1;
    for (int y = 0; y < 30; ++y)
        if (uitest::countNear (image, { 0, y, 50, 1 }, Palette::secondaryColour, 40, 3.0f) > 0)
        {
            top = juce::jmin (top, y);
            bottom = juce::jmax (bottom, y);
        }
    // The look-and-feel is detached before steps is destroyed.
    steps.setLookAndFeel (nullptr);
    return bottom - top + 1;
}
} // namespace

// The ranges leave about a pixel either side of the estimates below, so glyph rasterising may vary
// a little without failing the test.
TEST (ValueBoxLookAndFeels, StepCountBoxSnapshot)
{
    uitest::EditorLookAndFeel editor;
    CustomNumerBoxLookAndFeel large;
    CustomLookAndFeel small;
    // Open Sans digits stand about 0.52 of the font height: 10.5 px at 20, 7.3 px at 14.
    const int largeDigits = digitHeight (large, "step-count-box");
    const int smallDigits = digitHeight (small, "step-count-box-small-font");
    EXPECT_GE (largeDigits, 10);
    EXPECT_LE (largeDigits, 12);
    EXPECT_GE (smallDigits, 7);
    EXPECT_LE (smallDigits, 9);
}
