#include "ui/modulation/DrawContainer.h"
#include "ui/modulation/SourceEditorTestSupport.h"

#include "modulation/SourceTree.h"

#include <atomic>
#include <iterator>
#include <thread>
#include <limits>

using juce::Point;

namespace
{
class DrawEditor : public uitest::SourceEditorTest
{
protected:
    DrawEditor()
    {
        container.setSize (638, 227);
        container.changeLFO (2);
        uitest::pumpPending();
        undo.clearUndoHistory();
    }

    Draw& view() { return container.draw; }
    void pressPreset (int index)
    {
        container.presetButtons[index]->onClick();
        uitest::pumpPending();
    }
    juce::String points() { return prop (2, SourceTree::wtPoints); }
    juce::String curve() { return prop (2, SourceTree::wtExp); }

    // The view's curve as the texts it would write.
    juce::String shownPoints() { return DrawModel::pointsText (view().getState()); }
    juce::String shownCurve() { return DrawModel::curveText (view().getState()); }

    DrawContainer container { bridge.lfoProcessor, bridge.apvts, bridge.undoManager };
};
} // namespace

TEST_F (DrawEditor, LayoutOfTheModulationPanelsContainer)
{
    EXPECT_EQ (container.resetButton.getBounds(), juce::Rectangle<int> (548, 0, 90, 36));
    EXPECT_EQ (container.presetButtons[0]->getBounds(), juce::Rectangle<int> (308, 35, 36, 36));
    EXPECT_EQ (container.presetButtons[7]->getBounds(), juce::Rectangle<int> (602, 35, 36, 36));
    EXPECT_EQ (container.curveTypeSelector->getBounds(), juce::Rectangle<int> (308, 0, 150, 36));
    EXPECT_EQ (container.getReadoutBounds(), juce::Rectangle<int> (463, 0, 80, 35));
    EXPECT_EQ (view().getBounds(), juce::Rectangle<int> (0, 70, 638, 157));
}

TEST_F (DrawEditor, ShowsTheSourcesCurveAndLaw)
{
    EXPECT_EQ (shownPoints(), SourceTree::defaultPoints);
    EXPECT_EQ (shownCurve(), SourceTree::defaultCurve);
    EXPECT_EQ (container.curveTypeCombo.getSelectedId(), 2);   // "POL;" is the quadratic law
    EXPECT_TRUE (container.curveTypeSelector->getButton (1)->getToggleState()) << "the strip shows the law";
    EXPECT_FALSE (container.curveTypeSelector->getButton (0)->getToggleState());
    EXPECT_FALSE (view().expMode);
}

// Each shape button from the default curve: the shape's points and handles, under the law the button
// selects ("Parabolic" for the two waves, "Expon" for the rest).
TEST_F (DrawEditor, ShapeButtonsWriteTheirExactTexts)
{
    struct Case { const char* points; const char* curve; };
    const Case cases[] = {
        { "0,0.5;128,1;256,0.5;384,0;511,0.5;", "POL;64,0.85;192,0.85;320,0.15;448,0.15;" },
        { "0,1;128,0.5;256,0;384,0.5;511,1;", "POL;64,0.85;192,0.15;320,0.15;448,0.85;" },
        { "0,0.5;128,1;384,0;511,0.5;", "EXP;64,0.75;256,0.5;447.5,0.25;" },
        { "0,1;256,0;511,1;", "EXP;128,0.5;383.5,0.5;" },
        { "0,1;256,1;256,0;511,0;", "EXP;128,1;256,0.5;383.5,0;" },
        { "0,1;128,1;128,0;384,0;384,1;511,1;", "EXP;64,1;128,0.5;256,0;384,0.5;447.5,1;" },
        { "0,0;511,1;", "EXP;255.5,0.5;" },
        { "0,0.5;256,1;256,0;511,0.5;", "EXP;128,0.75;256,0.5;383.5,0.25;" },
    };
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE (container.presetButtons[i]->getName());
        pressPreset (i);
        EXPECT_EQ (points(), cases[i].points);
        EXPECT_EQ (curve(), cases[i].curve);
        EXPECT_EQ (shownCurve(), cases[i].curve);
        EXPECT_EQ (container.curveTypeCombo.getSelectedId(), i < 2 ? 2 : 1);
        EXPECT_EQ (container.presetButtons[i]->getTooltip(), container.presetButtons[i]->getName());
    }
}

// Triangle 2 under the power law, then its middle point (256, 0) dragged to pixel (200, 109.9) of the
// 638 x 157 view: x = 200 / 638 * 511 = 160.188, y = (157 - 109.9) / 157 = 0.3. The handles move to the
// segments' middles, x = 160.188 / 2 = 80.094 and (160.188 + 511) / 2 = 335.594, and keep the segments'
// curvature 0: y = y0 + 0.5 (y1 - y0) = 0.65 on both sides. Five-character texts.
TEST_F (DrawEditor, DraggedPointWritesItsTextsAsOneUndoStep)
{
    pressPreset (3);
    const auto before = std::make_pair (points(), curve());
    ASSERT_EQ (before.first, "0,1;256,0;511,1;");
    ASSERT_EQ (before.second, "EXP;128,0.5;383.5,0.5;");

    dragGesture (view(), { 320.0f, 150.0f }, { { 300.0f, 140.0f }, { 250.0f, 120.0f }, { 200.0f, 109.9f } });

    const auto after = std::make_pair (points(), curve());
    EXPECT_EQ (after.first, "0,1;160.1,0.3;511,1;");
    EXPECT_EQ (after.second, "EXP;80.09,0.65;335.5,0.65;");
    EXPECT_EQ (shownPoints(), after.first);

    EXPECT_EQ (undo.getUndoDescription(), "Draw");
    ASSERT_TRUE (undo.undo());
    uitest::pumpPending();
    EXPECT_EQ (std::make_pair (points(), curve()), before);
    EXPECT_EQ (shownPoints(), before.first);
    EXPECT_EQ (shownCurve(), before.second);

    ASSERT_TRUE (undo.redo());
    uitest::pumpPending();
    EXPECT_EQ (std::make_pair (points(), curve()), after);
    EXPECT_EQ (shownPoints(), after.first);
    EXPECT_EQ (shownCurve(), after.second);
}

// A shape button whose law differs writes the shape and switches the law as one gesture: one undo step
// ("Gen Draw Shape") brings the tree, the view and the law selector back, and one redo takes them again.
TEST_F (DrawEditor, PresetAndLawChangeUndoAndRedo)
{
    pressPreset (5);   // "Make Square 2", "Expon"
    EXPECT_EQ (points(), "0,1;128,1;128,0;384,0;384,1;511,1;");
    EXPECT_EQ (curve(), "EXP;64,1;128,0.5;256,0;384,0.5;447.5,1;");
    EXPECT_EQ (container.curveTypeCombo.getSelectedId(), 1);

    EXPECT_EQ (undo.getUndoDescription(), "Gen Draw Shape");
    undo.undo();
    uitest::pumpPending();
    EXPECT_EQ (points(), SourceTree::defaultPoints);
    EXPECT_EQ (curve(), SourceTree::defaultCurve);
    EXPECT_EQ (shownPoints(), SourceTree::defaultPoints);
    EXPECT_EQ (shownCurve(), SourceTree::defaultCurve);
    EXPECT_EQ (container.curveTypeCombo.getSelectedId(), 2);
    EXPECT_TRUE (container.curveTypeSelector->getButton (1)->getToggleState());
    EXPECT_FALSE (container.curveTypeSelector->getButton (0)->getToggleState());
    EXPECT_FALSE (undo.canUndo());

    ASSERT_TRUE (undo.redo());
    uitest::pumpPending();
    EXPECT_EQ (points(), "0,1;128,1;128,0;384,0;384,1;511,1;");
    EXPECT_EQ (shownCurve(), "EXP;64,1;128,0.5;256,0;384,0.5;447.5,1;");
    EXPECT_EQ (container.curveTypeCombo.getSelectedId(), 1);
    EXPECT_TRUE (view().expMode);
}

// Choosing "Parabolic" on the strip keeps the points and rewrites the law as one "Draw" step.
TEST_F (DrawEditor, LawStripSwitchesTheLaw)
{
    pressPreset (6);   // "Make Ramp 1": "0,0;511,1;", "EXP;255.5,0.5;"
    undo.clearUndoHistory();

    container.curveTypeSelector->getButton (1)->triggerClick();
    uitest::pumpUntil ([this] { return curve().startsWith ("POL;"); });
    EXPECT_EQ (curve(), "POL;255.5,0.5;");
    EXPECT_EQ (points(), "0,0;511,1;");
    EXPECT_EQ (undo.getUndoDescription(), "Draw");
    EXPECT_FALSE (view().expMode);
}

// Reset writes the straight curve at 0.5 into the transaction that is open (here the preset's).
TEST_F (DrawEditor, ResetJoinsTheOpenTransaction)
{
    pressPreset (6);
    undo.clearUndoHistory();
    pressPreset (0);   // "Make Sine", "Parabolic": one "Gen Draw Shape" and one "Draw" step
    container.resetButton.onClick();
    EXPECT_EQ (points(), "0,0.5;511,0.5;");
    EXPECT_EQ (curve(), "POL;255.5,0.5;");

    undo.undo();   // the law change together with the reset after it
    undo.undo();
    uitest::pumpPending();
    EXPECT_EQ (points(), "0,0;511,1;");
    EXPECT_EQ (shownPoints(), "0,0;511,1;");
}

TEST_F (DrawEditor, DoubleClickOnAnEmptySpotInsertsAPoint)
{
    pressPreset (6);   // straight ramp, handle centred
    const auto at = Point<float> (319.0f, 78.5f);   // x = 319 / 638 * 511 = 255.5, y = 0.5
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    view().mouseDown (uitest::mouseEvent (view(), at, button, 1, at));
    view().mouseUp (uitest::mouseEvent (view(), at, {}, 1, at));
    view().mouseDoubleClick (uitest::mouseEvent (view(), at, {}, 2, at));

    // Both new segments get centred handles: (127.75, 0.25) and (383.25, 0.75).
    EXPECT_EQ (points(), "0,0;255.5,0.5;511,1;");
    EXPECT_EQ (curve(), "EXP;127.7,0.25;383.2,0.75;");
}

TEST_F (DrawEditor, SnapshotOfARunningSource)
{
    auto& lfo = source (2);
    lfo.isOn = true;
    lfo.phase = 0.3;
    lfo.outputValue = 0.8;

    const auto image = uitest::snapshot (container, "DrawContainer");
    ASSERT_EQ (image.getBounds(), container.getLocalBounds());

    // The curve of the default shape reaches its top at x = 128 / 511 * 638 = 159.8, the view's top.
    EXPECT_GT (uitest::countNear (image, { 150, 70, 20, 6 }, Palette::secondaryColour, 40), 0);
    // Its first point sits on the left border as a ring in the primary colour, at (0, 70 + 78).
    EXPECT_GT (uitest::countNear (image, { 0, 142, 6, 12 }, Palette::primaryColour, 40), 0);
    // Below the curve's lowest point the view is the panel colour.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 5, 220), Palette::panelColour));
}

// Texts from projects and presets that no editor writes: points beyond the table, huge and non-numeric
// values. The source clips them; the view paints every mark inside its bounds and a playhead whose phase
// lies outside 0..1 reads within the table.
TEST_F (DrawEditor, HostileTextsPaintWithinBounds)
{
    auto& lfo = source (2);
    lfo.isOn = true;
    const char* pointTexts[] = { "0,0.5;900,1e30;1e30,nan;511,-4;", "nan,nan;-5,2;", "", "0,0.5;511,0.5;700,1;" };
    const char* curveTexts[] = { "EXP;1e30,nan;700,0.5;-3,-1;", "POL;nan,1e30;", "XYZ", "POL;900,0.5;600,2;" };

    for (double phase : { -0.5, 1.0, 1.5, std::numeric_limits<double>::quiet_NaN() })
        for (size_t i = 0; i < std::size (pointTexts); ++i)
        {
            SCOPED_TRACE (juce::String (pointTexts[i]) + " | " + curveTexts[i]);
            setProp (2, SourceTree::wtPoints, pointTexts[i]);
            setProp (2, SourceTree::wtExp, curveTexts[i]);
            uitest::pumpPending();
            lfo.phase = phase;

            auto image = uitest::snapshot (container, "DrawContainerHostile");
            auto imageAgain = uitest::snapshot (container, "DrawContainerHostile");   // after an empty curve's reset
            EXPECT_EQ (imageAgain.getBounds(), container.getLocalBounds());

            const auto& state = view().getState();
            const auto bounds = view().getLocalBounds().toFloat();
            for (const auto& m : DrawModel::pointMarkers (state, view().getWidth(), view().getHeight()))
                EXPECT_TRUE (bounds.contains (m.centre.toFloat()) || m.onBorder);
            for (const auto& m : DrawModel::handleMarkers (state, view().getWidth(), view().getHeight(), 10.0f))
                EXPECT_TRUE (bounds.expanded (0.5f).contains (m.centre));
        }
}

// A press grabs segment 3 of the default curve (x = 600 / 638 x 511 = 480.6); the curve is then
// replaced from outside (a preset load) by a two-point curve. The drag that follows moves nothing.
TEST_F (DrawEditor, StaleGrabAfterAReloadMovesNothing)
{
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto at = Point<float> (600.0f, 100.0f);
    view().mouseDown (uitest::mouseEvent (view(), at, button, 1, at));

    setProp (2, SourceTree::wtPoints, "0,0.5;511,0.5;");
    setProp (2, SourceTree::wtExp, "POL;255.5,0.5;");
    uitest::pumpPending();   // the reload comes at the next turn of the message loop, before any later event
    view().mouseDrag (uitest::mouseEvent (view(), { 600.0f, 10.0f }, button, 1, at, true));
    view().mouseUp (uitest::mouseEvent (view(), { 600.0f, 10.0f }, {}, 1, at, true));

    EXPECT_EQ (points(), "0,0.5;511,0.5;");
    EXPECT_EQ (curve(), "POL;255.5,0.5;");
    EXPECT_EQ (shownCurve(), "POL;255.5,0.5;");
}

// A state restore replaces the whole tree: the shown curve follows it.
TEST_F (DrawEditor, StateRestoreShowsTheRestoredCurve)
{
    pressPreset (6);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    pressPreset (3);
    ASSERT_EQ (shownPoints(), "0,1;256,0;511,1;");

    processor.setStateInformation (saved.getData(), (int) saved.getSize());
    uitest::pumpPending();
    EXPECT_EQ (shownPoints(), "0,0;511,1;");
    EXPECT_EQ (shownCurve(), "EXP;255.5,0.5;");
}

// A host restoring its project on its own thread while the editor is shown: the editor takes the
// restored curve on the message thread.
TEST_F (DrawEditor, ConcurrencyStateRestoreOnAHostThread)
{
    pressPreset (6);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    pressPreset (3);

    std::atomic<bool> restored { false };
    std::thread host ([&]
    {
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        restored = true;
    });
    const bool finished = uitest::pumpUntil ([&] { return restored.load(); }, 20000);
    host.join();
    ASSERT_TRUE (finished);

    EXPECT_TRUE (uitest::pumpUntil ([this] { return shownPoints() == "0,0;511,1;"; }, 5000)) << shownPoints() << " tree " << points();
    EXPECT_EQ (shownCurve(), "EXP;255.5,0.5;");
}

// A new palette redraws the cached picture in the new colours from the curve the view holds. Nothing is
// reloaded: the tree, the undo history and the source (its rendered table, kind and step mode) stay as
// they were.
TEST_F (DrawEditor, PaletteChangeRedrawsThePictureAndTouchesNothing)
{
    uitest::PaletteRestorer restorePalette;
    auto& lfo = source (2);
    lfo.isOn = false;
    lfo.stepMode = 1;
    lfo.drawnTable[0] = 0.123f;   // a reload would render the table again from the tree
    const int kind = lfo.sourceKind;
    const auto oldLine = Palette::secondaryColour;
    const juce::Rectangle<int> curveTop { 150, 70, 20, 6 };   // see SnapshotOfARunningSource
    ASSERT_GT (uitest::countNear (uitest::snapshot (container, "DrawContainerPaletteBefore"), curveTop, oldLine, 40), 0);
    const auto pointsBefore = points(), curveBefore = curve();

    Palette::secondaryColour = juce::Colour (0xFF20C0F0);
    container.paletteChanged();
    const auto image = uitest::snapshot (container, "DrawContainerPaletteAfter");
    EXPECT_GT (uitest::countNear (image, curveTop, Palette::secondaryColour, 40), 0);
    EXPECT_EQ (uitest::countNear (image, view().getBounds(), oldLine, 4), 0);

    EXPECT_EQ ((float) lfo.drawnTable[0], 0.123f);
    EXPECT_EQ ((int) lfo.stepMode, 1);
    EXPECT_EQ ((int) lfo.sourceKind, kind);
    EXPECT_EQ (points(), pointsBefore);
    EXPECT_EQ (curve(), curveBefore);
    EXPECT_FALSE (undo.canUndo());
}
