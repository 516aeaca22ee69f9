#include "ui/modulation/SourceEditorTestSupport.h"
#include "ui/modulation/StepSeqContainer.h"

#include "modulation/SourceTree.h"

#include <functional>

using juce::Point;

namespace
{
// The text of 64 steps: the given ones, then zeros.
juce::String stepsText (std::initializer_list<const char*> first)
{
    juce::String text;
    for (auto* v : first)
        text << v << ";";
    for (size_t i = first.size(); i < 64; ++i)
        text << "0;";
    return text;
}

// A 640 x 230 panel: its view is 640 x 160, so 8 steps are 80 pixels wide and the centre is at y 80.
class StepEditor : public uitest::SourceEditorTest
{
protected:
    StepEditor()
    {
        container.setSize (640, 230);
        container.changeLFO (3);
        uitest::pumpPending();
        undo.clearUndoHistory();
    }

    StepSeq& view() { return container.stepSeq; }
    juce::String steps() { return prop (3, SourceTree::steps); }
    juce::String shownSteps() { return StepSeqModel::stepsText (view().state.steps); }
    void stroke (Point<float> from, std::initializer_list<Point<float>> path) { dragGesture (view(), from, path); }

    StepSeqContainer container { bridge.apvts, bridge.lfoProcessor, bridge.undoManager };
};
} // namespace

TEST_F (StepEditor, Layout)
{
    EXPECT_EQ (container.resetButton.getBounds(), juce::Rectangle<int> (550, 0, 90, 35));
    EXPECT_EQ (container.slideUpButton.getBounds(), juce::Rectangle<int> (507, 0, 35, 35));
    EXPECT_EQ (container.slideRightButton.getBounds(), juce::Rectangle<int> (378, 0, 35, 35));
    EXPECT_EQ (container.numStepsBox.getBounds(), juce::Rectangle<int> (320, 5, 50, 25));
    EXPECT_EQ (container.randomButton.getBounds(), juce::Rectangle<int> (550, 35, 90, 35));
    EXPECT_EQ (container.scrambleButton.getBounds(), juce::Rectangle<int> (452, 35, 90, 35));
    EXPECT_EQ (container.modeSelector->getBounds(), juce::Rectangle<int> (312, 35, 132, 35));
    EXPECT_EQ (view().getBounds(), juce::Rectangle<int> (0, 70, 640, 160));
}

// x = 80 is still step 0 (x must lie beyond 1 x 80), x = 80.5 step 1, x = 700 the last step. The value is
// -(y - 80) / 80: y 40 gives 0.5, y 120 gives -0.5, y 0 gives 1.
TEST_F (StepEditor, WritePositionsThroughTheMouse)
{
    stroke ({ 80.0f, 40.0f }, { { 80.0f, 40.0f } });
    stroke ({ 80.5f, 120.0f }, { { 80.5f, 120.0f } });
    stroke ({ 700.0f, 0.0f }, { { 700.0f, 0.0f } });
    EXPECT_EQ (steps(), stepsText ({ "0.5", "-0.5", "0", "0", "0", "0", "0", "1" }));
    EXPECT_EQ (shownSteps(), steps());
    // The source plays them: (v + 1) / 2.
    EXPECT_FLOAT_EQ (source (3).stepTable[0], 0.75f);
    EXPECT_FLOAT_EQ (source (3).stepTable[7], 1.0f);
}

TEST_F (StepEditor, PressWithoutMovingChangesNothing)
{
    stroke ({ 100.0f, 10.0f }, {});
    EXPECT_EQ (steps(), SourceTree::defaultStepsText());
    EXPECT_FALSE (undo.canUndo());
}

// From step 1 at 0 straight to step 5 at 1: steps 2, 3 and 4 lie on the line, 0.25, 0.5, 0.75. The drag
// is one "Step" undo step; undo and redo bring back the tree and the bars.
TEST_F (StepEditor, FastDragFillsTheGapAsOneUndoStep)
{
    stroke ({ 100.0f, 80.0f }, { { 100.0f, 80.0f }, { 420.0f, 0.0f } });
    const auto drawn = stepsText ({ "0", "0", "0.25", "0.5", "0.75", "1" });
    EXPECT_EQ (steps(), drawn);

    EXPECT_EQ (undo.getUndoDescription(), "Step");
    ASSERT_TRUE (undo.undo());
    uitest::pumpPending();
    EXPECT_EQ (steps(), SourceTree::defaultStepsText());
    EXPECT_EQ (shownSteps(), SourceTree::defaultStepsText());
    EXPECT_FALSE (undo.canUndo());

    ASSERT_TRUE (undo.redo());
    uitest::pumpPending();
    EXPECT_EQ (shownSteps(), drawn);
    EXPECT_FLOAT_EQ (source (3).stepTable[5], 1.0f);
}

// The writes at every move of a drag fold into one action of the step, as a tree's own property writes
// do, so a long drag does not crowd older steps out of the history.
TEST_F (StepEditor, ALongDragIsOneActionOfItsStep)
{
    auto& v = view();
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> from { 10.0f, 10.0f };
    v.mouseDown (uitest::mouseEvent (v, from, button, 1, from));
    for (int i = 1; i <= 40; ++i)
        v.mouseDrag (uitest::mouseEvent (v, { 10.0f + 10.0f * (float) i, 10.0f + (float) (i % 7) * 10.0f }, button, 1, from, true));
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), 1);
    v.mouseUp (uitest::mouseEvent (v, { 410.0f, 10.0f }, {}, 1, from, true));

    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (steps(), SourceTree::defaultStepsText());
}

// Each button press is a gesture of its own: one undo step each, after the stroke's own.
TEST_F (StepEditor, EachButtonEditIsAnUndoStepOfItsOwn)
{
    stroke ({ 10.0f, 0.0f }, { { 10.0f, 0.0f }, { 90.0f, 40.0f } });   // 1, 0.5
    container.slideLeftButton.onClick();    // 8 in use: the last (0) comes first
    EXPECT_EQ (steps(), stepsText ({ "0", "1", "0.5" }));
    container.slideUpButton.onClick();      // +0.05 on the 8 in use, 1 stays 1
    EXPECT_EQ (steps(), stepsText ({ "0.05", "1", "0.55", "0.05", "0.05", "0.05", "0.05", "0.05" }));

    const juce::String expected[] = { stepsText ({ "0", "1", "0.5" }), stepsText ({ "1", "0.5" }),
                                      SourceTree::defaultStepsText() };
    for (const auto& e : expected)
    {
        undo.undo();
        uitest::pumpPending();
        EXPECT_EQ (shownSteps(), e);
    }
}

TEST_F (StepEditor, StepCountIsHeldToTwoToSixtyFourAndUndoable)
{
    view().setNumBars (100);
    EXPECT_EQ (prop (3, SourceTree::numSteps), "64");
    view().setNumBars (-3);
    EXPECT_EQ (prop (3, SourceTree::numSteps), "2");

    struct Case { double typed; int stored; };
    for (const auto c : { Case { 100.0, 64 }, Case { 1.0, 2 }, Case { 0.0, 2 }, Case { 16.0, 16 } })
    {
        container.numStepsBox.setValue (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (prop (3, SourceTree::numSteps), juce::String (c.stored)) << c.typed;
        EXPECT_EQ (view().state.numBars, c.stored);
        EXPECT_EQ (source (3).numSteps, c.stored);
    }

    // A typed count is its own "StepNumBars" step.
    undo.clearUndoHistory();
    container.numStepsBox.setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (undo.getUndoDescription(), "StepNumBars");
    undo.undo();
    uitest::pumpPending();
    EXPECT_EQ (prop (3, SourceTree::numSteps), "16");
    EXPECT_EQ (view().state.numBars, 16);
    EXPECT_EQ (container.numStepsBox.getValue(), 16.0);
}

TEST_F (StepEditor, ModeStripWritesTheModeAndUndoRestoresIt)
{
    container.modeSelector->getButton (1)->triggerClick();   // "Step"
    ASSERT_TRUE (uitest::pumpUntil ([this] { return prop (3, SourceTree::stepsSeqMode) == "2"; }));
    EXPECT_EQ (source (3).stepMode, 1);
    EXPECT_EQ (undo.getUndoDescription(), "StepMode");

    // The strip follows the undone tree; the engine gives the source its mode back (the main window's Undo
    // command asks it to).
    undo.undo();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return container.modeBox.getSelectedId() == 1; }));
    EXPECT_EQ (prop (3, SourceTree::stepsSeqMode), "1");
    bridge.lfoProcessor.reloadSources();
    EXPECT_EQ (source (3).stepMode, 0);
}

TEST_F (StepEditor, ShowingAnotherSourceShowsItsStepsCountAndMode)
{
    setProp (5, SourceTree::steps, stepsText ({ "0.25", "-1" }));
    setProp (5, SourceTree::numSteps, 4);
    setProp (5, SourceTree::stepsSeqMode, 2);
    bridge.lfoProcessor.reloadSource (5);   // as a preset load or an edit leaves it
    const auto count = source (5).numSteps.load();
    const auto last = source (5).stepTable[63].load();

    container.changeLFO (5);
    uitest::pumpPending();
    EXPECT_EQ (shownSteps(), stepsText ({ "0.25", "-1" }));
    EXPECT_EQ (view().state.numBars, 4);
    EXPECT_EQ (view().state.stepMode, 1);
    EXPECT_EQ (container.numStepsBox.getValue(), 4.0);
    EXPECT_EQ (container.modeBox.getSelectedId(), 2);
    EXPECT_TRUE (container.modeSelector->getButton (1)->getToggleState()) << "the strip shows the mode";
    EXPECT_FALSE (container.modeSelector->getButton (0)->getToggleState());
    // Showing a source writes nothing: not the tree, not the source.
    EXPECT_FALSE (undo.canUndo());
    EXPECT_EQ (source (5).stepMode, 1);
    EXPECT_EQ (source (5).numSteps.load(), count);
    EXPECT_EQ (source (5).stepTable[63].load(), last);
}

TEST_F (StepEditor, SnapshotOfARunningSource)
{
    setProp (3, SourceTree::steps, stepsText ({ "1", "0.5", "-0.5", "-1", "0.25", "0", "-0.25", "0.75" }));
    uitest::pumpPending();
    auto& lfo = source (3);
    lfo.isOn = true;
    lfo.curStep = 2;

    const auto image = uitest::snapshot (container, "StepSeqContainer");
    ASSERT_EQ (image.getBounds(), container.getLocalBounds());
    // Step 0 at 1 fills its bar from the top to the centre (y 70..150), 78 wide; step 3 at -1 from the centre down.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 40, 75), Palette::primaryColour));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 280, 220), Palette::primaryColour));
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 40, 220), Palette::panelColour));
    // The 2-pixel gap after each bar.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 79, 75), Palette::panelColour));
    // The current step's column (160..240) is lighter than the panel above the bar of -0.5.
    EXPECT_FALSE (uitest::near (uitest::pixelAt (image, 200, 80), Palette::panelColour, 10));
}

// Texts no editor writes: 200 entries, huge and non-numeric values, a count and a mode out of range, a
// current step outside the steps in use. The bars stay inside the view.
TEST_F (StepEditor, HostileTextsPaintWithinBounds)
{
    juce::String longText;
    for (int i = 0; i < 200; ++i)
        longText << (i % 3 == 0 ? "1e30" : (i % 3 == 1 ? "nan" : "-7")) << ";";

    auto& lfo = source (3);
    lfo.isOn = true;
    for (const juce::var& count : { juce::var ("1e30"), juce::var (-5), juce::var ("nan"), juce::var (64) })
        for (int curStep : { -3, 100, 63 })
        {
            setProp (3, SourceTree::steps, longText);
            setProp (3, SourceTree::numSteps, count);
            setProp (3, SourceTree::stepsSeqMode, 7);
            uitest::pumpPending();
            lfo.curStep = curStep;

            const auto image = uitest::snapshot (container, "StepSeqContainerHostile");
            EXPECT_EQ (image.getBounds(), container.getLocalBounds());

            const auto& s = view().state;
            ASSERT_TRUE (s.numBars >= 2 && s.numBars <= 64);
            const auto bounds = view().getLocalBounds().toFloat();
            for (int i = 0; i < s.numBars; ++i)
            {
                const auto bar = StepSeqModel::barBounds (i, s.steps[(size_t) i], bounds.getWidth(), bounds.getHeight(), s.numBars);
                EXPECT_TRUE (bounds.expanded (0.01f).contains (bar)) << i;
            }
            EXPECT_EQ (prop (3, SourceTree::stepsSeqMode), "7");   // loading never rewrites the tree
        }
}

// The refresh timer asks the view after each paint: only the current step's column moves, so a source that
// runs within one step asks for no repaint.
TEST_F (StepEditor, ViewRepaintsOnlyWhenTheCurrentStepMoves)
{
    auto& lfo = source (3);
    lfo.isOn = false;
    lfo.curStep = 2;

    uitest::expectRepaintsOnlyOnChange (container, [this] { return container.repaintWhatMoved(); }, {
        { "nothing", [] {}, false },
        { "switched on", [&] { lfo.isOn = true; }, true },
        { "phase and output within the step", [&] { lfo.phase = 0.3; lfo.outputValue = 0.9; }, false },
        { "next step", [&] { lfo.curStep = 3; }, true },
        { "switched off", [&] { lfo.isOn = false; }, true },
        { "step while off", [&] { lfo.curStep = 4; }, false },
    }, "StepSeqContainerRefresh");
}
