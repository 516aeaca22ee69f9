#include "core/ParameterTable.h"
#include "support/ParameterTestProcessor.h"
#include "ui/controls/InfoLine.h"
#include "ui/controls/ParamPanel.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using juce::Colour;

//==============================================================================
struct LayoutCase
{
    int w, h;
    juce::Rectangle<int> strip, knob, amount;
};

class ParamPanelLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P (ParamPanelLayout, StripKnobAndAmountBox)
{
    const auto& c = GetParam();
    const auto layout = ParamPanel::layoutFor (c.w, c.h);
    EXPECT_EQ (layout.valueStrip, c.strip);
    EXPECT_EQ (layout.knob, c.knob);
    EXPECT_EQ (layout.amountBox, c.amount);
}

// strip = min (h, 18); boxes (6, 2, w - 12, strip - 4) and (6, h - strip + 2, ...); knob (0, strip - 6, w, min (h, w)).
INSTANTIATE_TEST_SUITE_P (
    Sizes, ParamPanelLayout,
    ::testing::Values (LayoutCase { 70, 92, { 6, 2, 58, 14 }, { 0, 12, 70, 70 }, { 6, 76, 58, 14 } },
                       LayoutCase { 60, 120, { 6, 2, 48, 14 }, { 0, 12, 60, 60 }, { 6, 104, 48, 14 } },
                       LayoutCase { 40, 12, { 6, 2, 28, 8 }, { 0, 6, 40, 12 }, { 6, 2, 28, 8 } },
                       LayoutCase { 10, 3, { 6, 2, 0, 0 }, { 0, -3, 10, 3 }, { 6, 2, 0, 0 } }));

//==============================================================================
namespace
{
// A 70 x 92 panel on the plug-in's real parameter tree and modulation engine, with the editor's
// look-and-feel installed as the main window installs it.
class KnobPanel : public ::testing::Test
{
protected:
    KnobPanel()
    {
        engine.setModulatableIds (ParameterTable::modulatableParameterIds());
        engine.onParameterRefresh = [this] (const juce::String& id) { refreshed.add (id); };
        line.setSize (400, 30);
    }

    ParamPanel& makePanel (const juce::String& id, bool acceptsDrop = true)
    {
        panel = std::make_unique<ParamPanel> (processor.apvts, engine, id, acceptsDrop, line);
        panel->setSize (70, 92);
        backdrop = std::make_unique<uitest::Backdrop> (*panel);
        return *panel;
    }

    void assign (const juce::String& id, int source, float amount)
    {
        processor.setPlain (id + "LFOamount", amount);
        processor.setPlain (id + "LFOnum", (float) source);
        engine.checkParametersWithActiveLfo();
    }

    juce::Image snap (const juce::String& name, float scale = 1.0f)
    {
        return uitest::snapshot (*backdrop, name, scale);
    }

    juce::MouseEvent event (juce::Component& on, juce::Point<float> panelPos, juce::ModifierKeys mods = {})
    {
        auto e = uitest::mouseEvent (*panel, panelPos, mods);
        return e.getEventRelativeTo (&on);
    }

    juce::DragAndDropTarget::SourceDetails drag (const juce::var& description)
    {
        return { description, nullptr, { 35, 40 } };
    }

    uitest::PaletteRestorer restorePalette;
    uitest::EditorLookAndFeel editorLookAndFeel;
    ParameterTestProcessor processor;
    LFOProcessor engine { &processor.apvts };
    InfoLine line;
    juce::StringArray refreshed;
    std::unique_ptr<ParamPanel> panel;
    std::unique_ptr<uitest::Backdrop> backdrop;
};

// Overlay geometry of a 70 x 92 panel: knob (0, 12, 70, 70), centre (35, 47), range radius 28, stroke 4.
// The knob's default travel runs from 1.2 pi to 2.8 pi (0 is straight up).
// At 0.75 of the travel (2.4 pi) the arc passes (35 + 28 sin 0.4 pi, 47 - 28 cos 0.4 pi) = (61.6, 38.3),
// 3.8 px outside the knob's own track (radius 24.25). The "MOD n" mark sits in (0, 65, 70, 15); its middle
// part (x 25 to 45) is clear of the track's ends (x 20.7 and 49.3).
const juce::Point<int> arcAtThreeQuarters { 61, 38 };
const juce::Point<int> arcTop { 35, 19 };   // 0.5 of the travel
const juce::Point<int> belowKnob { 35, 88 };
const juce::Rectangle<int> markMiddle { 25, 65, 20, 15 };

// Panel ground (51, 55, 57) under the range colour (245, 245, 245) at alpha 0x66 (0.4):
// (51 + 194 x 0.4, 55 + 190 x 0.4, 57 + 188 x 0.4) = (128.6, 131, 132.2).
const Colour arcOnPanel (129, 131, 132);
} // namespace

TEST_F (KnobPanel, BuildsItsChildrenFromTheParameter)
{
    auto& p = makePanel ("HighPassFreq");
    EXPECT_EQ (p.knob->getName(), "HighPassFreq");
    EXPECT_EQ (p.knob->getTextValueSuffix(), " Hz");
    EXPECT_EQ (p.knob->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (p.numberBox->getName(), "HighPassFreq_number_box");
    EXPECT_EQ (p.nameLabel->getText(), "HighPassFreq");
    EXPECT_TRUE (p.nameLabel->isVisible());
    EXPECT_FALSE (p.numberBox->isVisible());
    EXPECT_FALSE (p.amountBox->isVisible());
    EXPECT_EQ (p.lfoNumId, "HighPassFreqLFOnum");
    EXPECT_EQ (p.lfoAmountId, "HighPassFreqLFOamount");

    // The attachments gave both controls their parameters' ranges; the hover box copies the knob's.
    EXPECT_EQ (p.knob->getRange(), juce::Range<double> (10.0, 22000.0));
    EXPECT_EQ (p.amountBox->getRange(), juce::Range<double> (-100.0, 100.0));
    EXPECT_EQ (p.numberBox->getRange(), juce::Range<double> (10.0, 22000.0));
    EXPECT_DOUBLE_EQ (p.numberBox->getSkewFactor(), p.knob->getSkewFactor());

    EXPECT_EQ (p.knob->getTextFromValue (10.0), "10.00 Hz");
    EXPECT_EQ (p.numberBox->getTextFromValue (1500.0), "1.50 kHz");
    EXPECT_EQ (p.numberBox->getValue(), 10.0);

    EXPECT_EQ (p.knob->getBounds(), juce::Rectangle<int> (0, 12, 70, 70));
    EXPECT_EQ (p.nameLabel->getBounds(), juce::Rectangle<int> (6, 2, 58, 14));
    EXPECT_EQ (p.amountBox->getBounds(), juce::Rectangle<int> (6, 76, 58, 14));
}

TEST_F (KnobPanel, KnobAndHoverBoxFollowEachOther)
{
    auto& p = makePanel ("Feedback");
    p.numberBox->setValue (1.5, juce::sendNotificationSync);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return processor.raw ("Feedback") == 1.5f; }));
    EXPECT_EQ (p.knob->getValue(), 1.5);

    processor.setPlain ("Feedback", 0.25f);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return std::abs (p.knob->getValue() - 0.25) < 1.0e-6; }));
    EXPECT_NEAR (p.numberBox->getValue(), 0.25, 1.0e-6);
}

TEST_F (KnobPanel, DoubleClickOnTheHoverBoxRestoresTheDefault)
{
    auto& p = makePanel ("Feedback");   // 0..2, default 0.5
    processor.setPlain ("Feedback", 1.5f);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return std::abs (p.numberBox->getValue() - 1.5) < 1.0e-6; }));
    p.numberBox->mouseDoubleClick (uitest::mouseEvent (*p.numberBox, { 20.0f, 7.0f }, {}, 2));
    ASSERT_TRUE (uitest::pumpUntil ([&] { return processor.raw ("Feedback") == 0.5f; }));
    EXPECT_NEAR (p.knob->getValue(), 0.5, 1.0e-6);
}

namespace
{
// What a host sees of one parameter: gesture starts and ends, and values.
struct HostView : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { events.add ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
    juce::StringArray events;
};
} // namespace

TEST_F (KnobPanel, HoverBoxEditsAreWholeGestures)
{
    auto& p = makePanel ("Feedback");
    auto& parameter = *processor.apvts.getParameter ("Feedback");
    HostView host;
    parameter.addListener (&host);

    // A drag of the box: 100 px up moves 0.02 of its 0..2 range per event (see the value-box tests).
    auto& box = *p.numberBox;
    const juce::ModifierKeys button (juce::ModifierKeys::leftButtonModifier);
    box.mouseDown (uitest::mouseEvent (box, { 20.0f, 7.0f }, button, 1, { 20.0f, 7.0f }));
    box.mouseDrag (uitest::mouseEvent (box, { 20.0f, 7.0f }, button, 1, { 20.0f, 7.0f }, true));
    box.mouseDrag (uitest::mouseEvent (box, { 20.0f, -93.0f }, button, 1, { 20.0f, 7.0f }, true));
    box.mouseDrag (uitest::mouseEvent (box, { 20.0f, -193.0f }, button, 1, { 20.0f, 7.0f }, true));
    box.mouseUp (uitest::mouseEvent (box, { 20.0f, -193.0f }, {}, 1, { 20.0f, 7.0f }, true));
    uitest::pumpPending();

    EXPECT_NEAR (processor.raw ("Feedback"), 0.58f, 1.0e-6f);   // 0.5 + 2 x 0.04
    ASSERT_GE (host.events.size(), 3);
    EXPECT_EQ (host.events[0], "begin");
    EXPECT_EQ (host.events[host.events.size() - 1], "end") << host.events.joinIntoString (" ");
    EXPECT_EQ (host.events.indexOf ("end"), host.events.size() - 1);
    parameter.removeListener (&host);
}

//==============================================================================
TEST_F (KnobPanel, DroppedSourceIsWrittenToItsCompanion)
{
    auto& p = makePanel ("Feedback");
    ASSERT_TRUE (p.isInterestedInDragSource (drag ("3")));
    p.itemDragEnter (drag ("3"));
    EXPECT_TRUE (p.dragHover);

    // Highlight while hovering: the ground under the range colour at alpha 0x33 (0.2):
    // (51 + 194 x 0.2, 55 + 190 x 0.2, 57 + 188 x 0.2) = (89.8, 93, 94.6).
    auto hovering = snap ("param-panel-drag-hover");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (hovering, belowKnob.x, belowKnob.y), Colour (90, 93, 95), 2))
        << uitest::pixelAt (hovering, belowKnob.x, belowKnob.y).toDisplayString (true);

    p.itemDropped (drag ("3"));
    EXPECT_FALSE (p.dragHover);
    EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 3.0f);
    EXPECT_TRUE (engine.assignedTargets.contains ("Feedback"));
}

// A drop and a Shift-click each reach the host as one whole gesture on the companion.
TEST_F (KnobPanel, DropAndShiftClickAreWholeGestures)
{
    auto& p = makePanel ("Feedback");
    auto& companion = *processor.apvts.getParameter ("FeedbackLFOnum");
    HostView host;
    companion.addListener (&host);

    p.itemDropped (drag ("3"));
    EXPECT_EQ (host.events.joinIntoString (" "), "begin value end");

    host.events.clear();
    p.mouseDown (event (*p.knob, { 35.0f, 40.0f }, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (host.events.joinIntoString (" "), "begin value end");
    companion.removeListener (&host);
}

struct RefusedCase
{
    const char* name;
    bool acceptsDrop;
    bool disabled;
};

// Named by its case (the struct has padding bytes that the default printer would read).
void PrintTo (const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedDrop : public KnobPanel, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P (RefusedDrop, NoHighlightNothingWritten)
{
    auto& p = makePanel ("Feedback", GetParam().acceptsDrop);
    p.panelDisabled = GetParam().disabled;
    p.setEnabled (! GetParam().disabled);
    // A drag container only highlights and drops on targets that are interested.
    EXPECT_FALSE (p.isInterestedInDragSource (drag ("3")));
    auto image = snap (juce::String ("param-panel-refused-") + GetParam().name);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, belowKnob.x, belowKnob.y), Palette::panelColour, 0));
    EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 9.0f);
}

INSTANTIATE_TEST_SUITE_P (Panels, RefusedDrop,
                          ::testing::Values (RefusedCase { "notATarget", false, false },
                                             RefusedCase { "disabled", true, true }),
                          [] (const auto& param) { return std::string (param.param.name); });

TEST_F (KnobPanel, UnknownDropDescriptionsAssignNothing)
{
    auto& p = makePanel ("Feedback");
    for (auto* description : { "abc", "", "0", "9", "12", "-3", "3x" })
    {
        p.itemDropped (drag (description));
        EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 9.0f) << description;
    }
    p.itemDropped (drag (8));
    EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 8.0f);
}

//==============================================================================
TEST_F (KnobPanel, ShiftClickRemovesTheSource)
{
    auto& p = makePanel ("Feedback");
    assign ("Feedback", 3, 25.0f);
    p.mouseEnter (event (p, { 35.0f, 40.0f }));
    EXPECT_TRUE (p.amountBox->isVisible());
    snap ("param-panel-hover-assigned");
    EXPECT_TRUE (line.isVisible());

    // The press arrives from the knob, as the panel listens to its children.
    refreshed.clear();
    p.mouseDown (event (*p.knob, { 35.0f, 40.0f }, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 9.0f);
    EXPECT_FALSE (p.amountBox->isVisible());
    EXPECT_FALSE (engine.assignedTargets.contains ("Feedback"));
    EXPECT_TRUE (refreshed.contains ("Feedback")) << refreshed.joinIntoString (",");   // plain value re-sent
    EXPECT_TRUE (line.getText().isEmpty());
    EXPECT_FALSE (line.isVisible());
    EXPECT_FALSE (p.mouseOver);

    auto image = snap ("param-panel-after-shift-click");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, arcAtThreeQuarters.x, arcAtThreeQuarters.y),
                               Palette::panelColour, 0));
    EXPECT_TRUE (line.getText().isEmpty());
}

TEST_F (KnobPanel, PlainClickKeepsTheSource)
{
    auto& p = makePanel ("Feedback");
    assign ("Feedback", 2, 25.0f);
    p.mouseDown (event (*p.knob, { 35.0f, 40.0f }));
    EXPECT_TRUE (p.mouseOver);
    EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 2.0f);
    p.mouseUp (event (*p.knob, { 35.0f, 40.0f }));
    EXPECT_FALSE (p.mouseOver);
}

TEST_F (KnobPanel, HoverSwapsNameForValueBox)
{
    auto& p = makePanel ("Feedback");
    p.mouseEnter (event (p, { 3.0f, 50.0f }));
    EXPECT_TRUE (p.numberBox->isVisible());
    EXPECT_FALSE (p.nameLabel->isVisible());
    EXPECT_FALSE (p.amountBox->isVisible());   // no source: never shown
    p.mouseMove (event (p, { 3.0f, 52.0f }));
    EXPECT_FALSE (p.amountBox->isVisible());

    // Leaving the margin for the knob is an exit inside the panel: the box stays.
    p.mouseExit (event (p, { 4.0f, 50.0f }));
    EXPECT_TRUE (p.numberBox->isVisible());
    p.mouseEnter (event (*p.knob, { 10.0f, 50.0f }));

    p.mouseExit (event (*p.knob, { -5.0f, 50.0f }));
    EXPECT_FALSE (p.numberBox->isVisible());
    EXPECT_TRUE (p.nameLabel->isVisible());
    EXPECT_FALSE (p.mouseOver);
}

TEST_F (KnobPanel, DisabledPanelIgnoresTheMouse)
{
    auto& p = makePanel ("Feedback");
    assign ("Feedback", 4, 25.0f);
    p.panelDisabled = true;
    p.setEnabled (false);
    p.mouseEnter (event (p, { 35.0f, 40.0f }));
    p.mouseDown (event (p, { 35.0f, 40.0f }, juce::ModifierKeys::shiftModifier));
    EXPECT_FALSE (p.numberBox->isVisible());
    EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 4.0f);

    auto image = snap ("param-panel-disabled");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, arcAtThreeQuarters.x, arcAtThreeQuarters.y),
                               Palette::panelColour, 0));
}

TEST_F (KnobPanel, PointerThroughAWindow)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "enter and exit come from a window";

    auto& p = makePanel ("Feedback");
    assign ("Feedback", 6, 25.0f);
    uitest::showOnDesktop (*backdrop, 0);
    const juce::ModifierKeys none, shiftPress (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);

    uitest::sendToWindow (*backdrop, { 3.0f, 50.0f });      // the panel's margin
    EXPECT_TRUE (p.numberBox->isVisible());
    EXPECT_TRUE (p.amountBox->isVisible());
    uitest::sendToWindow (*backdrop, { 35.0f, 45.0f });     // onto the knob: still inside the panel
    EXPECT_TRUE (p.numberBox->isVisible());

    uitest::sendToWindow (*backdrop, { 35.0f, 45.0f }, shiftPress);
    uitest::sendToWindow (*backdrop, { 35.0f, 45.0f }, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (processor.raw ("FeedbackLFOnum"), 9.0f);
    EXPECT_FALSE (p.amountBox->isVisible());

    uitest::sendToWindow (*backdrop, { 200.0f, 45.0f }, none);   // off the window
    EXPECT_FALSE (p.numberBox->isVisible());
    EXPECT_TRUE (p.nameLabel->isVisible());
    backdrop->removeFromDesktop();
    juce::ModifierKeys::currentModifiers = {};
}

//==============================================================================
TEST_F (KnobPanel, ModulationOverlay)
{
    auto& p = makePanel ("Feedback");
    processor.setPlain ("Feedback", 1.0f);   // half of 0..2
    assign ("Feedback", 3, 50.0f);           // to the end of the travel
    auto& source = *engine.lfos[2];
    source.isOn = true;
    source.outputValue = 0.0;                // live value at the knob's own value
    uitest::pumpPending();

    const auto m = p.readModulation();
    EXPECT_EQ (m.source, 3);
    EXPECT_DOUBLE_EQ (m.base, 0.5);
    EXPECT_DOUBLE_EQ (m.top, 1.0);
    EXPECT_DOUBLE_EQ (m.position, 0.5);

    auto image = snap ("param-panel-modulated");
    snap ("param-panel-modulated-x2", 2.0f);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, arcAtThreeQuarters.x, arcAtThreeQuarters.y), arcOnPanel, 3))
        << uitest::pixelAt (image, arcAtThreeQuarters.x, arcAtThreeQuarters.y).toDisplayString (true);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, arcTop.x, arcTop.y), Palette::primaryColour, 3));   // the dot
    // The range stops at the knob's value: the mirror point at 0.25 of the travel is bare.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 70 - arcAtThreeQuarters.x, arcAtThreeQuarters.y),
                               Palette::panelColour, 0));
    // "MOD3" under the knob, in the range colour.
    EXPECT_GT (uitest::countNear (image, markMiddle, Palette::secondaryColour, 30), 5);

    // The dot moves with the source; a source that is off shows no dot.
    source.outputValue = 1.0;
    auto moved = snap ("param-panel-modulated-dot-at-end");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (moved, arcTop.x, arcTop.y), arcOnPanel, 3));
    source.isOn = false;
    source.outputValue = 0.0;
    auto off = snap ("param-panel-modulated-source-off");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (off, arcTop.x, arcTop.y), arcOnPanel, 3));
}

TEST_F (KnobPanel, PaletteChangeShowsOnTheNextPaint)
{
    makePanel ("Feedback");
    processor.setPlain ("Feedback", 1.0f);
    assign ("Feedback", 1, 50.0f);
    uitest::pumpPending();
    snap ("param-panel-palette-before");

    Palette::secondaryColour = Colour (0xFF00FF00);
    auto image = snap ("param-panel-palette-changed");
    // Ground (51, 55, 57) under green at 0.4: (30.6, 135, 34.2).
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, arcAtThreeQuarters.x, arcAtThreeQuarters.y),
                               Colour (31, 135, 34), 3))
        << uitest::pixelAt (image, arcAtThreeQuarters.x, arcAtThreeQuarters.y).toDisplayString (true);
}

// The refresh timer's question, asked after each paint: only what changes the overlay's picture asks for a
// repaint. A source that is off draws no dot, so its output moving changes nothing on screen.
TEST_F (KnobPanel, RefreshAsksForARepaintOnlyWhenTheOverlayChanges)
{
    auto& p = makePanel ("Feedback");
    processor.setPlain ("Feedback", 1.0f);
    auto& source = *engine.lfos[2];
    source.isOn = false;
    uitest::pumpPending();

    uitest::expectRepaintsOnlyOnChange (*backdrop, [&p] { return p.refreshModulation(); }, {
        { "nothing", [] {}, false },
        { "source 3 assigned", [&] { assign ("Feedback", 3, 25.0f); }, true },
        { "its amount", [&] { processor.setPlain ("FeedbackLFOamount", -40.0f); }, true },
        { "output of a source that is off", [&] { source.outputValue = 0.9; }, false },
        { "the source switched on", [&] { source.isOn = true; }, true },
        { "its output", [&] { source.outputValue = 0.1; }, true },
        { "the same output again", [&] { source.outputValue = 0.1; }, false },
        { "the knob disabled", [&] { p.panelDisabled = true; }, true },
        { "output while disabled", [&] { source.outputValue = 0.5; }, false },
        { "the knob enabled", [&] { p.panelDisabled = false; }, true },
        { "the source removed", [&] { processor.setPlain ("FeedbackLFOnum", 9.0f); }, true },
        { "output of the removed source", [&] { source.outputValue = 0.7; }, false },
    }, "param-panel-refresh");

    // A hidden panel asks for nothing; showing it repaints it anyway.
    p.setVisible (false);
    processor.setPlain ("FeedbackLFOnum", 2.0f);
    EXPECT_FALSE (p.refreshModulation());
}

TEST_F (KnobPanel, NoSourceNoOverlay)
{
    makePanel ("Feedback");
    processor.setPlain ("Feedback", 1.0f);
    uitest::pumpPending();
    auto image = snap ("param-panel-plain");
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, arcAtThreeQuarters.x, arcAtThreeQuarters.y),
                               Palette::panelColour, 0));
    EXPECT_EQ (uitest::countNear (image, markMiddle, Palette::secondaryColour, 30), 0);
}

//==============================================================================
struct RangeTextCase
{
    const char* id;
    float value, amount;
    const char* expected;
};

class RangeText : public KnobPanel, public ::testing::WithParamInterface<RangeTextCase> {};

TEST_P (RangeText, HoveredPanelWritesItsRange)
{
    const auto& c = GetParam();
    auto& p = makePanel (c.id);
    processor.setPlain (c.id, c.value);
    assign (c.id, 5, c.amount);
    uitest::pumpPending();

    p.mouseEnter (event (p, { 35.0f, 40.0f }));
    snap (juce::String ("param-panel-range-") + c.id);
    EXPECT_EQ (line.getText(), juce::String (c.expected));
    EXPECT_TRUE (line.isVisible());

    p.mouseExit (event (p, { 100.0f, 40.0f }));
    EXPECT_TRUE (line.getText().isEmpty());
    EXPECT_FALSE (line.isVisible());
}

// Feedback 0..2 (the parameter's own two-decimal text), Release 1..3000 ms, Pitch 12..96 step 1 (notes,
// truncated): Pitch 48 is 36/84 of the range; + 10 % is 56.4, shown as note 56 = G#2. A source's rate (choice
// 0..31, step 1): 13 ("1/4") + 10 % of 31 = 16.1, truncated to 16 ("1/2").
INSTANTIATE_TEST_SUITE_P (
    Cases, RangeText,
    ::testing::Values (RangeTextCase { "Feedback", 1.0f, 25.0f, "Feedback MOD: min 1.00 max 1.50" },
                       RangeTextCase { "Feedback", 1.0f, -25.0f, "Feedback MOD: min 1.00 max 0.50" },
                       RangeTextCase { "Feedback", 0.0f, -100.0f, "Feedback MOD: min 0.00 max 0.00" },
                       RangeTextCase { "Feedback", 1.6f, 100.0f, "Feedback MOD: min 1.60 max 2.00" },
                       RangeTextCase { "Release", 1.0f, 50.0f, "Release MOD: min 1.00 ms max 1.50 s" },
                       RangeTextCase { "Pitch", 48.0f, 10.0f, "Pitch MOD: min C2 max G#2" },
                       RangeTextCase { "rate_lfo-2", 13.0f, 10.0f, "rate_lfo-2 MOD: min 1/4 max 1/2" }));

//==============================================================================
TEST (InfoLine, ShownOnlyWithText)
{
    uitest::PaletteRestorer restore;
    uitest::EditorLookAndFeel editor;
    InfoLine line;
    line.setSize (300, 30);
    EXPECT_TRUE (line.getText().isEmpty());

    line.showText ("Feedback MOD: min 1.00 max 1.50");
    EXPECT_TRUE (line.isVisible());
    auto image = uitest::snapshot (line, "info-line", 2.0f);
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 8, 15, 2.0f), Palette::panelColour, 0));   // left of the text
    EXPECT_EQ (uitest::pixelAt (image, 0, 0, 2.0f).getAlpha(), 0);                               // round end
    EXPECT_GT (uitest::countNear (image, { 15, 0, 270, 30 }, Colour (0xFFFFFFFF), 30, 2.0f), 50);

    line.showText ({});
    EXPECT_FALSE (line.isVisible());
}
