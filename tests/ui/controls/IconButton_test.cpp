/*
 * Tests Icon placement and the drawing, colour and click behaviour of IconButton and its
 * ToggleControl subclass, plus the stock Icons set. Icon::placement maps an icon's path bounds, or
 * its viewBox when set, into a w x h box by a uniform fit with centring, then scales about the
 * centre; a table of hand-worked points checks this. Rendering tests snapshot buttons through
 * uitest helpers and read pixels to confirm the icon colour in each toggle and enabled state, the
 * pressed disc, on-colour changes reaching the next paint, and SVG drawables in the fitted area. A
 * click table checks toggling and onClick counts.
 */
#include "ui/controls/IconButton.h"
#include "ui/controls/Icons.h"
#include "ui/controls/ToggleControl.h"
#include "ui/support/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// With no viewBox the bounds equal side x side, so at scale 1 the fit makes the square fill the
// whole button; the colour tests rely on this to read the icon colour at the centre.
Icon squareIcon (float side = 10.0f)
{
    Icon icon;
    icon.path.addRectangle (0.0f, 0.0f, side, side);
    return icon;
}

const juce::Colour white (0xFFFFFFFF);
const juce::Colour green (0xFF20C040);
// The off colour is read from ToggleControl itself, so the toggle-off expectations follow whatever
// the class defines.
const juce::Colour grey (ToggleControl::offColour);

// pathBounds is the rectangle put into the icon path; an empty viewBox makes the fit use the path
// bounds; in is a point in icon units and expected is where it must land in the w x h button.
struct PlacementCase
{
    const char* name;
    juce::Rectangle<float> pathBounds, viewBox;
    float w, h, scaleX, scaleY;
    juce::Point<float> in, expected;
};

class IconPlacement : public ::testing::TestWithParam<PlacementCase> {};
} // namespace

// Worked by hand: s = min(w / b.w, h / b.h), centred; then scaled about the centre.
INSTANTIATE_TEST_SUITE_P (
    Cases, IconPlacement,
    ::testing::Values (
        PlacementCase { "squareFitsExactly", { 0, 0, 24, 24 }, {}, 48, 48, 1, 1, { 12, 12 }, { 24, 24 } },
        PlacementCase { "wideIsCentredVertically", { 0, 0, 24, 12 }, {}, 48, 48, 1, 1, { 0, 0 }, { 0, 12 } },
        PlacementCase { "wideFarCorner", { 0, 0, 24, 12 }, {}, 48, 48, 1, 1, { 24, 12 }, { 48, 36 } },
        PlacementCase { "viewBoxWinsOverBounds", { -2, -2, 4, 4 }, { -10, -10, 20, 20 }, 40, 40, 1, 1, { 0, 0 }, { 20, 20 } },
        PlacementCase { "viewBoxCorner", { -2, -2, 4, 4 }, { -10, -10, 20, 20 }, 40, 40, 1, 1, { 10, 10 }, { 40, 40 } },
        PlacementCase { "halfScaleAboutCentre", { 0, 0, 24, 24 }, {}, 48, 48, 0.5f, 0.5f, { 0, 0 }, { 12, 12 } },
        PlacementCase { "halfScaleFarCorner", { 0, 0, 24, 24 }, {}, 48, 48, 0.5f, 0.5f, { 24, 24 }, { 36, 36 } },
        PlacementCase { "verticalSquash", { 0, 0, 24, 24 }, {}, 48, 48, 1, 0.5f, { 0, 0 }, { 0, 12 } },
        PlacementCase { "flatPathCollapses", { 0, 5, 24, 0 }, {}, 48, 48, 1, 1, { 20, 5 }, { 24, 24 } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Traces: wideIsCentredVertically fits 24 x 12 into 48 x 48 with s = min(2, 4) = 2, giving 48 x 24
// with a 12 px top margin, so (0, 0) lands on (0, 12) and (24, 12) on (48, 36).
// viewBoxWinsOverBounds fits the 20 x 20 box into 40 with s = 2, so (0, 0) maps to (20, 20).
// halfScaleFarCorner maps (24, 24) to (48, 48), then halving about (24, 24) gives (36, 36).
// flatPathCollapses expects the button centre.
TEST_P (IconPlacement, MapsIconPointsIntoTheButton)
{
    const auto& c = GetParam();
    Icon icon;
    // The flat case is built from a zero-thickness line segment along the top edge, so the path's
    // bounds keep zero height.
    if (c.pathBounds.getHeight() > 0.0f)
        icon.path.addRectangle (c.pathBounds);
    else
        icon.path.addLineSegment ({ c.pathBounds.getX(), c.pathBounds.getY(), c.pathBounds.getRight(), c.pathBounds.getY() }, 0.0f);
    icon.viewBox = c.viewBox;

    auto p = c.in;
    // placement returns an AffineTransform, and transformPoint rewrites p's coordinates in place.
    icon.placement (c.w, c.h, c.scaleX, c.scaleY).transformPoint (p.x, p.y);
    EXPECT_NEAR (p.x, c.expected.x, 1.0e-4f);
    EXPECT_NEAR (p.y, c.expected.y, 1.0e-4f);
}

namespace
{
// toggling picks ToggleControl over a plain IconButton; disabledSelf and disabledParent disable
// the button or its parent separately.
struct ColourCase
{
    const char* name;
    bool toggling, on, disabledSelf, disabledParent;
    juce::Colour expected;
};

class IconButtonColour : public ::testing::TestWithParam<ColourCase> {};
} // namespace

// A square icon fills the whole button, so its centre pixel is the icon colour over nothing.
INSTANTIATE_TEST_SUITE_P (
    Cases, IconButtonColour,
    ::testing::Values (ColourCase { "plain", false, false, false, false, white },
                       ColourCase { "disabledHalfAlpha", false, false, true, false, white.withAlpha ((juce::uint8) 0x80) },
                       ColourCase { "disabledParentHalfAlpha", false, false, false, true, white.withAlpha ((juce::uint8) 0x80) },
                       ColourCase { "toggleOff", true, false, false, false, grey },
                       ColourCase { "toggleOn", true, true, false, false, green },
                       ColourCase { "toggleOnDisabledKeepsOnColour", true, true, true, false, green },
                       ColourCase { "toggleOffDisabled", true, false, true, false, grey.withAlpha ((juce::uint8) 0x80) }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Per the table, a disabled parent alone halves alpha just like a disabled button; a toggled-on
// button keeps its on colour at full alpha even when disabled, while toggled-off drops to half.
TEST_P (IconButtonColour, DrawsTheIconInTheColourForItsState)
{
    const auto& c = GetParam();
    juce::Component parent;
    parent.setSize (40, 40);
    // Held through the base type so both variants take the same state calls below.
    std::unique_ptr<IconButton> button;
    if (c.toggling)
        button = std::make_unique<ToggleControl> (squareIcon(), 1.0f, green);
    else
        button = std::make_unique<IconButton> (squareIcon(), 1.0f, 1.0f, white);
    // The button is made a child of parent so that parent.setEnabled can affect it.
    parent.addAndMakeVisible (*button);
    button->setBounds (0, 0, 40, 40);
    button->setToggleState (c.on, juce::dontSendNotification);
    button->setEnabled (! c.disabledSelf);
    parent.setEnabled (! c.disabledParent);

    const auto image = uitest::snapshot (*button, juce::String ("iconbutton-") + c.name);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 20, 20), c.expected, 3))
        << uitest::pixelAt (image, 20, 20).toDisplayString (true);
    // The pixel allows 3 per channel for rendering, but the colour the button reports must match
    // exactly.
    EXPECT_TRUE (uitest::near (button->currentIconColour(), c.expected, 0));
}

// At scale 0.25 the icon covers only the middle, so (8, 20) sees just the pressed disc and (1, 1)
// lies outside the disc; after mouseUp the disc pixel is fully clear again.
TEST (IconButton, PressShowsADarkerDiscBehindTheIcon)
{
    IconButton button (squareIcon(), 0.25f, 0.25f, white);
    button.setBounds (0, 0, 40, 40);
    button.setVisible (true);
    // The Component-level handler is called directly with a synthetic left-button event at the
    // centre, so no desktop mouse is needed.
    static_cast<juce::Component&> (button).mouseDown (uitest::mouseEvent (button, { 20, 20 }, juce::ModifierKeys::leftButtonModifier));

    // Taken at scale 2, so each pixelAt below passes the same scale to read logical coordinates.
    const auto image = uitest::snapshot (button, "iconbutton-pressed", 2.0f);
    // 255 * 5 / 6 truncates to 212; the disc is at alpha 0x40; the icon covers only the middle tenth.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, 20, 2.0f), juce::Colour ((juce::uint8) 212, (juce::uint8) 212, (juce::uint8) 212, (juce::uint8) 0x40), 3))
        << uitest::pixelAt (image, 8, 20, 2.0f).toDisplayString (true);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 20, 20, 2.0f), white));
    EXPECT_EQ (uitest::pixelAt (image, 1, 1, 2.0f).getAlpha(), 0) << "outside the disc";

    static_cast<juce::Component&> (button).mouseUp (uitest::mouseEvent (button, { 20, 20 }));
    // Default scale here, so pixelAt is called without a scale.
    const auto released = uitest::snapshot (button, "iconbutton-released");
    EXPECT_EQ (uitest::pixelAt (released, 8, 20).getAlpha(), 0);
}

namespace
{
struct ClickCase
{
    const char* name;
    bool toggling, enabled;
    int clicks;
    bool expectOn;
    int expectClicks;
};

class IconButtonClicks : public ::testing::TestWithParam<ClickCase> {};
} // namespace

INSTANTIATE_TEST_SUITE_P (Cases, IconButtonClicks,
                          ::testing::Values (ClickCase { "toggleOnce", true, true, 1, true, 1 },
                                             ClickCase { "toggleTwice", true, true, 2, false, 2 },
                                             ClickCase { "toggleThrice", true, true, 3, true, 3 },
                                             ClickCase { "plainButtonStaysOff", false, true, 2, false, 2 },
                                             ClickCase { "disabledToggleIgnoresClicks", true, false, 2, false, 0 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

// Each uitest::click is a full press and release at the centre: a toggle flips per click, so odd
// counts end on; a plain button never latches; a disabled toggle neither flips nor calls onClick.
TEST_P (IconButtonClicks, MouseClicksToggleAndNotify)
{
    const auto& c = GetParam();
    std::unique_ptr<IconButton> button;
    if (c.toggling)
        button = std::make_unique<ToggleControl> (Icons::getOnOffIcon(), 0.7f, green);
    else
        button = std::make_unique<IconButton> (Icons::getBurgerIcon(), 0.5f, 0.5f, white);
    button->setBounds (0, 0, 30, 30);
    button->setVisible (true);
    button->setEnabled (c.enabled);
    int clicked = 0;
    // clicked is captured by reference; the button is used only inside this test's scope.
    button->onClick = [&clicked] { ++clicked; };

    for (int i = 0; i < c.clicks; ++i)
        uitest::click (*button, { 15, 15 });

    EXPECT_EQ (button->getToggleState(), c.expectOn);
    EXPECT_EQ (clicked, c.expectClicks);
}

// Only setOnColour runs between the snapshots, with no explicit repaint, yet the second paint must
// already use the new colour.
TEST (ToggleControl, OnColourWrittenLaterShowsOnTheNextPaint)
{
    ToggleControl toggle (squareIcon(), 1.0f, green);
    toggle.setBounds (0, 0, 20, 20);
    toggle.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (uitest::snapshot (toggle, "toggle-on-green"), 10, 10), green));

    // What the main window does after a palette change.
    toggle.setOnColour (juce::Colour (0xFF3050FF));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (uitest::snapshot (toggle, "toggle-on-blue"), 10, 10),
                               juce::Colour (0xFF3050FF)));
}

// Each stock icon must be a filled path with stroke width 1, no viewBox and no drawable, drawn at
// scale 0.7 in a 48 px cell over the panel colour.
TEST (Icons, EachIconIsAWhiteSilhouetteFittedIntoItsButton)
{
    // A dark strip so the white silhouettes can be looked at.
    struct Gallery : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Palette::panelColour); }
    } gallery;
    const Icon icons[] = { Icons::getOnOffIcon(), Icons::getMidiIcon(), Icons::getBurgerIcon(), Icons::getCloseIcon() };
    juce::OwnedArray<IconButton> buttons;
    gallery.setSize (4 * 48, 48);
    for (int i = 0; i < 4; ++i)
    {
        // buttons owns each IconButton; gallery only lists them as children.
        auto* b = buttons.add (new IconButton (icons[i], 0.7f, 0.7f, white));
        gallery.addAndMakeVisible (b);
        b->setBounds (i * 48, 0, 48, 48);
    }
    const auto image = uitest::snapshot (gallery, "icons-gallery", 2.0f);

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        const auto& icon = icons[i];
        EXPECT_EQ (icon.style, Icon::fill);
        EXPECT_FLOAT_EQ (icon.strokeWidth, 1.0f);
        EXPECT_TRUE (icon.viewBox.isEmpty());
        EXPECT_EQ (icon.drawable, nullptr);

        // Scaled by 0.7 about the centre, the silhouette stays inside the middle 70 % and leaves the rim dark.
        const juce::Rectangle<int> cell (i * 48, 0, 48, 48);
        // cell.reduced (8) is 32 x 32 logical pixels; more than 40 near-white matches there means
        // a visible silhouette rather than a stray pixel.
        EXPECT_GT (uitest::countNear (image, cell.reduced (8), white, 8, 2.0f), 40);
        // 0.7 x 48 = 33.6 leaves a 7.2 px rim each side, so all 6 x 48 logical pixels of the top
        // strip must match; the count is per logical pixel even though the snapshot is at scale 2.
        EXPECT_EQ (uitest::countNear (image, cell.withHeight (6), Palette::panelColour, 2, 2.0f), 6 * 48);
    }
}

// The viewBox equals the button size, so the fit is the identity and only the 0.5 scale about the
// centre moves the picture.
TEST (IconButton, DrawablePictureFillsTheFittedArea)
{
    // A picture written as SVG: a green square over the whole 10 x 10 view box.
    const auto svg = juce::parseXML (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">
                                          <rect x="0" y="0" width="10" height="10" fill="#00ff00"/></svg>)");
    ASSERT_NE (svg, nullptr);
    Icon icon;
    icon.viewBox = { 0.0f, 0.0f, 40.0f, 40.0f }; // in button units: the fit is the identity
    // createFromSVG returns an owning raw pointer; the shared_ptr takes over ownership for the
    // icon.
    icon.drawable = std::shared_ptr<juce::Drawable> (juce::Drawable::createFromSVG (*svg));
    ASSERT_NE (icon.drawable, nullptr);

    // The picture goes into the button's rectangle under the icon's transform: halved about the centre,
    // (10, 10, 20, 20).
    IconButton button (icon, 0.5f, 0.5f, white);
    button.setSize (40, 40);
    const auto image = uitest::snapshot (button, "iconbutton-drawable");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 20, 20), juce::Colour (0xFF00FF00)));
    // The halved square spans 10 to 30: (11, 28) lies just inside it, and (8, 20) and (31, 20) lie
    // just outside on either side.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 11, 28), juce::Colour (0xFF00FF00)));
    EXPECT_EQ (uitest::pixelAt (image, 8, 20).getAlpha(), 0);
    EXPECT_EQ (uitest::pixelAt (image, 31, 20).getAlpha(), 0);
}
