/*
 * Tests ComboBoxWrapper, a strip of radio-grouped toggle buttons built from a juce::ComboBox's
 * items, and ComboBoxWrapperImage, which uses image buttons in their place. The parameterised
 * StripLayout cases check how button bounds follow from the strip's size, and BoxDrivesStrip
 * checks that a selection made in the box lights exactly its button without the buttons telling
 * their listeners. The single tests cover button texts and group ids, clicks selecting items, a
 * strip destroyed after its box, and a rendered snapshot. Because the box announces changes
 * asynchronously, every check that follows a change first runs uitest::pumpPending().
 */
#include "ui/controls/ComboBoxWrapper.h"
#include "ui/controls/ComboBoxWrapperImage.h"
#include "ui/support/ControlsTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Ids start at 1 because a ComboBox uses id 0 for no selection; item i + 1 is named "Item i + 1".
std::unique_ptr<juce::ComboBox> boxWith (int items)
{
    auto box = std::make_unique<juce::ComboBox>();
    for (int i = 0; i < items; ++i)
        box->addItem ("Item " + juce::String (i + 1), i + 1);
    return box;
}

// One layout case: the strip's size, its item count and the bounds each button should get, in
// order; name becomes the case's name in the test output.
struct LayoutCase
{
    const char* name;
    int w, h, items;
    std::vector<juce::Rectangle<int>> expected;
};

class StripLayout : public ::testing::TestWithParam<LayoutCase> {};

// Counts what the strip's buttons tell their own listeners.
struct ButtonSpy : juce::Button::Listener
{
    int clicks = 0, stateChanges = 0;
    void buttonClicked (juce::Button*) override { ++clicks; }
    void buttonStateChanged (juce::Button*) override { ++stateChanges; }
};

struct BoxSpy : juce::ComboBox::Listener
{
    // Counts comboBoxChanged calls, which the box sends asynchronously, so the count moves only
    // once the loop is pumped.
    int changes = 0;
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
};

// The toggle state of each button in order, so a whole expected pattern can be compared at once.
std::vector<bool> litButtons (const ComboBoxWrapper& strip)
{
    std::vector<bool> lit;
    for (int i = 0; i < strip.getNumButtons(); ++i)
        lit.push_back (strip.getButton (i)->getToggleState());
    return lit;
}
} // namespace

// Items: (w - 20) / n by h - 20 in a row when wider than high, else w - 20 by (h - 20) / n in a column;
// square items become 36 x 36; the group is centred both ways.
INSTANTIATE_TEST_SUITE_P (
    Cases, StripLayout,
    ::testing::Values (
        LayoutCase { "rowOfThree", 200, 40, 3, { { 10, 10, 60, 20 }, { 70, 10, 60, 20 }, { 130, 10, 60, 20 } } },
        LayoutCase { "squareStripIsAColumn", 100, 100, 2, { { 10, 10, 80, 40 }, { 10, 50, 80, 40 } } },
        LayoutCase { "squareItemsAre36", 60, 100, 2, { { 12, 14, 36, 36 }, { 12, 50, 36, 36 } } },
        LayoutCase { "singleWideItem", 120, 50, 1, { { 10, 10, 100, 30 } } }),
    [] (const auto& testCase) { return std::string (testCase.param.name); });

// Worked case rowOfThree: 200 x 40 is wider than high, so each item is (200 - 20) / 3 = 60 by 40 -
// 20 = 20 from (10, 10). In squareItemsAre36, 60 x 100 makes a column of 40 x 40 items, which are
// square and shrink to 36 x 36; the 36 x 72 group centred in 60 x 100 starts at (12, 14).
TEST_P (StripLayout, LaysOutItemsCentredInTheStrip)
{
    const auto& c = GetParam();
    auto box = boxWith (c.items);
    // The second argument becomes every button's radio group id.
    ComboBoxWrapper strip (box.get(), 45);
    strip.setSize (c.w, c.h);

    ASSERT_EQ (strip.getNumButtons(), (int) c.expected.size());
    for (int i = 0; i < strip.getNumButtons(); ++i)
        EXPECT_EQ (strip.getButton (i)->getBounds(), c.expected[(size_t) i]) << "button " << i;
}

TEST (StripLayout, AnEmptyStripOrSizeLaysOutNothing)
{
    auto box = boxWith (2);
    ComboBoxWrapper strip (box.get(), 45);
    // With zero width the buttons still exist but get empty bounds.
    strip.setSize (0, 40);
    EXPECT_TRUE (strip.getButton (0)->getBounds().isEmpty());

    // A box without items gives a strip without buttons, even at a usable size.
    auto empty = boxWith (0);
    ComboBoxWrapper none (empty.get(), 46);
    none.setSize (200, 40);
    EXPECT_EQ (none.getNumButtons(), 0);
}

TEST (ComboBoxWrapper, ButtonsCarryTheItemTextsAndTheCurrentSelection)
{
    auto box = boxWith (3);
    // Selected before the strip is built: the strip picks up the box's current selection when it
    // is made.
    box->setSelectedId (3, juce::dontSendNotification);
    ComboBoxWrapper strip (box.get(), 21);

    ASSERT_EQ (strip.getNumButtons(), 3);
    EXPECT_EQ (strip.getButton (1)->getButtonText(), "Item 2");
    EXPECT_EQ (strip.getButton (1)->getRadioGroupId(), 21);
    EXPECT_TRUE (strip.getButton (1)->getClickingTogglesState());
    EXPECT_EQ (litButtons (strip), (std::vector<bool> { false, false, true }));
}

namespace
{
struct SelectionCase
{
    const char* name;
    int selectedId;
    std::vector<bool> lit;
};
class BoxDrivesStrip : public ::testing::TestWithParam<SelectionCase> {};
} // namespace

INSTANTIATE_TEST_SUITE_P (Cases, BoxDrivesStrip,
                          ::testing::Values (SelectionCase { "first", 1, { true, false, false } },
                                             SelectionCase { "last", 3, { false, false, true } },
                                             SelectionCase { "nothingSelected", 0, { false, false, false } }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_P (BoxDrivesStrip, SelectionInTheBoxLightsExactlyItsButtonSilently)
{
    const auto& c = GetParam();
    auto box = boxWith (3);
    // Item 2 is selected by none of the cases, so each case is a real change of selection.
    box->setSelectedId (2, juce::dontSendNotification);
    ComboBoxWrapper strip (box.get(), 12);
    ButtonSpy spy;
    for (int i = 0; i < strip.getNumButtons(); ++i)
        strip.getButton (i)->addListener (&spy);

    // As a parameter attachment does it: an asynchronous change.
    box->setSelectedId (c.selectedId);
    // setSelectedId without a notification argument notifies asynchronously; the pump delivers it
    // to the strip before the check.
    uitest::pumpPending();

    EXPECT_EQ (litButtons (strip), c.lit);
    // Zero clicks and zero state changes: the strip lights its button silently.
    EXPECT_EQ (spy.clicks, 0);
    EXPECT_EQ (spy.stateChanges, 0);
    // The spy is destroyed before the strip, so it is taken off the buttons first.
    for (int i = 0; i < strip.getNumButtons(); ++i)
        strip.getButton (i)->removeListener (&spy);
}

TEST (ComboBoxWrapper, ClickingAButtonSelectsItsItemOnTheNextLoopTurn)
{
    auto box = boxWith (3);
    box->setSelectedId (1, juce::dontSendNotification);
    ComboBoxWrapper strip (box.get(), 1234);
    // Size and visibility give the button that the click below aims at real bounds on a showing
    // strip.
    strip.setSize (300, 40);
    strip.setVisible (true);
    BoxSpy spy;
    box->addListener (&spy);

    auto& third = *strip.getButton (2);
    uitest::click (third, third.getLocalBounds().getCentre().toFloat());

    EXPECT_EQ (litButtons (strip), (std::vector<bool> { false, false, true })) << "the radio group lights it at once";
    EXPECT_EQ (box->getSelectedId(), 3);
    EXPECT_EQ (spy.changes, 0) << "the box notifies asynchronously";
    uitest::pumpPending();
    EXPECT_EQ (spy.changes, 1);
    EXPECT_EQ (litButtons (strip), (std::vector<bool> { false, false, true }));

    // The lit button again: the same id, no change, still lit.
    uitest::click (third, third.getLocalBounds().getCentre().toFloat());
    uitest::pumpPending();
    EXPECT_EQ (spy.changes, 1);
    EXPECT_EQ (box->getSelectedId(), 3);
    EXPECT_EQ (litButtons (strip), (std::vector<bool> { false, false, true }));
    box->removeListener (&spy);
}

TEST (ComboBoxWrapper, StripOutlivingItsBoxLetsGoCleanly)
{
    auto box = boxWith (2);
    auto strip = std::make_unique<ComboBoxWrapper> (box.get(), 5);
    // The box is destroyed first, so the strip's destructor runs with its box already gone.
    box.reset();
    strip.reset();
    SUCCEED() << "no listener removal on a destroyed box";
}

TEST (ComboBoxWrapper, SnapshotShowsTheLitItem)
{
    // A ground in the panel's colour, so pixels outside the buttons can be checked against
    // Palette::panelColour.
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (Palette::panelColour); }
    } panel;
    auto box = boxWith (3);
    box->setSelectedId (2, juce::dontSendNotification);
    ComboBoxWrapper strip (box.get(), 7);
    panel.setSize (200, 40);
    panel.addAndMakeVisible (strip);
    strip.setBounds (panel.getLocalBounds());

    // Three buttons of 60 x 20 fill x 10 .. 190 and y 10 .. 30, so (5, 20) is in the left margin
    // and (100, 4) above the row. Points (73, 12) and (13, 12) sit 3 pixels in from the left and 2
    // down from the top of the second and first button.
    const auto image = uitest::snapshot (panel, "combostrip-row-second-lit", 2.0f);
    // Outside the centred row of buttons the panel shows.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 5, 20, 2.0f), Palette::panelColour));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 100, 4, 2.0f), Palette::panelColour));
    // The lit middle button is drawn differently from the unlit first one at the same spot of its pill.
    EXPECT_NE (uitest::pixelAt (image, 73, 12, 2.0f), uitest::pixelAt (image, 13, 12, 2.0f));
}

TEST (ComboBoxWrapperImage, ImageButtonsReplaceTheTextButtonsAndSelectTheSameWay)
{
    auto box = boxWith (3);
    ComboBoxWrapperImage strip (box.get(), 639);
    strip.setSize (150, 60);
    strip.setVisible (true);

    ASSERT_EQ (strip.getNumButtons(), 3);
    // Three children for three items: the image buttons stand in for the text buttons rather than
    // beside them.
    EXPECT_EQ (strip.getNumChildComponents(), 3);
    for (int i = 0; i < 3; ++i)
    {
        auto* b = strip.getImageButton (i);
        ASSERT_NE (b, nullptr);
        EXPECT_EQ (b->getName(), "Item " + juce::String (i + 1));
        EXPECT_EQ (b->getStyle(), juce::DrawableButton::ImageOnButtonBackground);
        EXPECT_EQ (b->getRadioGroupId(), 639);
        // (150 - 20) / 3 = 43.33 wide from x = 10, truncated to whole pixels.
        EXPECT_NEAR (b->getX(), 10 + 43.333 * i, 1.0);
        EXPECT_NEAR (b->getWidth(), 43.333, 1.0);
        // 150 x 60 is wider than high, so the buttons form a row 60 - 20 = 40 high starting at y =
        // 10.
        EXPECT_EQ (b->getY(), 10);
        EXPECT_EQ (b->getHeight(), 40);
    }

    // The owner's attachment sets the box later; the image buttons follow it.
    box->setSelectedId (2);
    uitest::pumpPending();
    EXPECT_EQ (litButtons (strip), (std::vector<bool> { false, true, false }));

    auto& first = *strip.getButton (0);
    // (5, 5) lies inside the first button, which is about 43 x 40.
    uitest::click (first, { 5, 5 });
    uitest::pumpPending();
    // The click gives the box the first item's id 1, and after the pump the strip shows it lit
    // alone.
    EXPECT_EQ (box->getSelectedId(), 1);
    EXPECT_EQ (litButtons (strip), (std::vector<bool> { true, false, false }));
}
