#include "ui/modulation/ChaosContainer.h"
#include "ui/modulation/ChaosModel.h"
#include "ui/modulation/SourceEditorTestSupport.h"

#include "modulation/SourceTree.h"

#include <functional>

#include <limits>

namespace
{
// A 600 x 200 panel: the view is 600 x 160 and draws within hh = 158 rows.
class ChaosEditor : public uitest::SourceEditorTest
{
protected:
    // Source 4 set to "Chaos" as a host or the strip would set it; the engine gives it the kind its stored law
    // ("Hold" by default) names.
    ChaosEditor()
    {
        auto* shape = bridge.apvts.getParameter ("shape_lfo-4");
        shape->setValueNotifyingHost (shape->convertTo0to1 (1.0f));
        bridge.lfoProcessor.runPendingUpdates();
        container.setSize (600, 200);
        container.changeLFO (4);
        uitest::pumpPending();
        undo.clearUndoHistory();
    }

    void chooseLaw (int index)
    {
        container.curveTypeSelector->getButton (index)->triggerClick();
        uitest::pumpUntil ([this, index] { return prop (4, SourceTree::chaosMode) == juce::String (index + 1); });
        uitest::pumpPending();
    }

    ChaosContainer container { bridge.lfoProcessor, bridge.apvts, bridge.undoManager };
};
} // namespace

TEST_F (ChaosEditor, Layout)
{
    EXPECT_EQ (container.curveTypeSelector->getBounds(), juce::Rectangle<int> (300, 0, 300, 35));
    EXPECT_EQ (container.chaos.getBounds(), juce::Rectangle<int> (0, 40, 600, 160));
}

// "Hold", "Linear", "Curve" store 1, 2, 3 and give the source the kinds 2, 4, 3.
TEST_F (ChaosEditor, LawStripSetsModeAndKind)
{
    struct Case { int button; const char* mode; int kind; };
    for (const auto c : { Case { 1, "2", 4 }, Case { 2, "3", 3 }, Case { 0, "1", 2 } })
    {
        chooseLaw (c.button);
        EXPECT_EQ (prop (4, SourceTree::chaosMode), c.mode);
        EXPECT_EQ (source (4).sourceKind, c.kind);
        EXPECT_EQ (container.chaos.drawnKind, c.kind);
        EXPECT_EQ (container.curveTypeCombo.getSelectedId(), c.button + 1);
    }
}

// A "Chaos" source stored with "Linear" plays ramps (the engine's kind 4, from its restore); showing it
// shows the law and the ramps it plays, and changes nothing: same kind, same random values, same tree, no
// undo step, even after the message loop has run.
TEST_F (ChaosEditor, ShowingASourceShowsItsLawAndChangesNothing)
{
    auto* shape = bridge.apvts.getParameter ("shape_lfo-6");
    shape->setValueNotifyingHost (shape->convertTo0to1 (1.0f));
    setProp (6, SourceTree::chaosMode, 2);
    bridge.lfoProcessor.refreshLFOProp();
    ASSERT_EQ (source (6).sourceKind, 4);
    double history[5];
    for (int i = 0; i < 5; ++i)
        history[i] = source (6).randomHistory[i];
    undo.clearUndoHistory();

    container.changeLFO (6);
    uitest::pumpPending();

    EXPECT_EQ (container.curveTypeCombo.getSelectedId(), 2);
    EXPECT_TRUE (container.curveTypeSelector->getButton (1)->getToggleState()) << "the strip shows the law";
    EXPECT_FALSE (container.curveTypeSelector->getButton (0)->getToggleState());
    EXPECT_EQ (container.chaos.drawnKind, 4);
    EXPECT_EQ (source (6).sourceKind, 4);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (source (6).randomHistory[i], history[i]) << i;
    EXPECT_EQ (prop (6, SourceTree::chaosMode), "2");
    EXPECT_FALSE (undo.canUndo());
}

// The law joins the open transaction; undoing it brings back the tree and the strip follows it. The source
// takes the law's kind from the engine, which the main window's Undo and Redo commands ask for.
TEST_F (ChaosEditor, UndoAndRedoOfALawChange)
{
    undo.beginNewTransaction ("Law");
    chooseLaw (2);
    ASSERT_EQ (source (4).sourceKind, 3);

    undo.undo();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return container.curveTypeCombo.getSelectedId() == 1; }));
    EXPECT_EQ (prop (4, SourceTree::chaosMode), "1");
    bridge.lfoProcessor.reloadSources();
    EXPECT_EQ (source (4).sourceKind, 2);

    undo.redo();
    ASSERT_TRUE (uitest::pumpUntil ([this] { return container.curveTypeCombo.getSelectedId() == 3; }));
    bridge.lfoProcessor.reloadSources();
    EXPECT_EQ (source (4).sourceKind, 3);
}

// Held steps at known values: 0.75, 0.25, 1, 0 on the quarters of the 600-wide view, y = (1 - v) x 158
// scaled by 156 / 158, so (1 - v) x 156: 39, 117, 0, 156 (+ 40 in the panel).
TEST_F (ChaosEditor, SnapshotOfHeldSteps)
{
    auto& lfo = source (4);
    const double values[] = { 0.75, 0.25, 1.0, 0.0, 0.5 };
    for (int i = 0; i < 5; ++i)
        lfo.randomHistory[i] = values[i];
    lfo.isOn = true;
    lfo.phase = 0.6;
    lfo.outputValue = 1.0;
    container.chaos.drawBackground();

    const auto image = uitest::snapshot (container, "ChaosContainer");
    ASSERT_EQ (image.getBounds(), container.getLocalBounds());
    EXPECT_GT (uitest::countNear (image, { 20, 77, 100, 4 }, Palette::primaryColour, 40), 50);    // 0.75
    EXPECT_GT (uitest::countNear (image, { 170, 155, 100, 4 }, Palette::primaryColour, 40), 50);  // 0.25
    EXPECT_GT (uitest::countNear (image, { 470, 194, 100, 3 }, Palette::primaryColour, 40), 50);  // 0
    // The playhead's dot on the curve at x = 360, y = 40 + 0, the dot at the centre (300, 40 + 79).
    EXPECT_GT (uitest::countNear (image, { 356, 40, 8, 4 }, Palette::secondaryColour, 40), 0);
    EXPECT_GT (uitest::countNear (image, { 296, 115, 8, 8 }, Palette::secondaryColour, 40), 20);
}

TEST_F (ChaosEditor, SourceOffShowsTheCurveWithoutPlayhead)
{
    chooseLaw (2);   // smooth curve
    source (4).isOn = false;
    const auto image = uitest::snapshot (container, "ChaosContainerOff");
    EXPECT_GT (uitest::countNear (image, container.chaos.getBounds(), Palette::primaryColour, 40), 300);
    EXPECT_EQ (uitest::countNear (image, container.chaos.getBounds(), Palette::secondaryColour, 10), 0);
}

// Random values, phases and outputs that no running source holds, and a stored law out of range: the
// picture and the playhead stay inside the view and the tree keeps what it holds.
TEST_F (ChaosEditor, HostileValuesPaintWithinBounds)
{
    auto& lfo = source (4);
    lfo.isOn = true;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double odd[] = { 1e30, nan, -4.0, 2.0, -1e30 };

    setProp (4, SourceTree::chaosMode, "1e30");
    uitest::pumpPending();
    EXPECT_EQ (prop (4, SourceTree::chaosMode), "1e30");

    for (int kind : { 2, 3, 4, 7 })
        for (double phase : { -0.5, 1.5, nan })
        {
            lfo.sourceKind = kind;
            for (int i = 0; i < 5; ++i)
                lfo.randomHistory[i] = odd[i];
            for (int i = 0; i < 512; ++i)
                lfo.curveTable[i] = (float) odd[i % 5];
            lfo.phase = phase;
            lfo.outputValue = odd[(size_t) kind % 5];
            container.chaos.drawBackground();

            const auto image = uitest::snapshot (container, "ChaosContainerHostile");
            EXPECT_EQ (image.getBounds(), container.getLocalBounds());
            const auto p = ChaosModel::playhead (lfo.phase, lfo.outputValue, 600, 158);
            EXPECT_TRUE (juce::Rectangle<float> (0, 0, 600, 158).expanded (0.01f).contains (p.dot));
            EXPECT_LE (p.arcDiameter, 158.0f);
        }
}

// A view 20 pixels high draws within hh = 18 rows, the curve within y = 0..16: held values 1 and 0 give
// lines at rows 0 and 16 (panel rows 40 and 56) and nothing below.
TEST_F (ChaosEditor, LowViewKeepsTheCurveInItsDrawingHeight)
{
    auto& lfo = source (4);
    const double values[] = { 1.0, 0.0, 1.0, 0.0, 0.5 };
    for (int i = 0; i < 5; ++i)
        lfo.randomHistory[i] = values[i];
    lfo.isOn = false;
    container.setSize (600, 60);
    ASSERT_EQ (container.chaos.getHeight(), 20);

    const auto image = uitest::snapshot (container, "ChaosContainerLow");
    EXPECT_GT (uitest::countNear (image, { 10, 40, 130, 1 }, Palette::primaryColour, 60), 100);
    EXPECT_GT (uitest::countNear (image, { 160, 55, 130, 2 }, Palette::primaryColour, 60), 100);
    EXPECT_EQ (uitest::countNear (image, { 0, 58, 600, 2 }, Palette::primaryColour, 60), 0);
}

// A new palette: the curve already in the picture is stroked again in the new accent colour at once, with no
// new random values needed. The source is left as it was and nothing is written.
TEST_F (ChaosEditor, PaletteChangeRedrawsTheCurveAndTouchesNothing)
{
    uitest::PaletteRestorer restorePalette;
    auto& lfo = source (4);
    const double values[] = { 0.75, 0.25, 1.0, 0.0, 0.5 };
    for (int i = 0; i < 5; ++i)
        lfo.randomHistory[i] = values[i];
    lfo.isOn = false;
    container.chaos.drawBackground();
    lfo.tablesChanged = false;
    const int kind = lfo.sourceKind;
    const auto oldAccent = Palette::primaryColour;
    const juce::Rectangle<int> heldAtThreeQuarters { 20, 77, 100, 4 };   // see SnapshotOfHeldSteps
    ASSERT_GT (uitest::countNear (uitest::snapshot (container, "ChaosContainerPaletteBefore"), heldAtThreeQuarters,
                                  oldAccent, 40), 50);

    Palette::primaryColour = juce::Colour (0xFF20C0F0);
    container.paletteChanged();
    const auto image = uitest::snapshot (container, "ChaosContainerPaletteAfter");
    EXPECT_GT (uitest::countNear (image, heldAtThreeQuarters, Palette::primaryColour, 40), 50);
    EXPECT_EQ (uitest::countNear (image, container.chaos.getBounds(), oldAccent, 40), 0);

    EXPECT_EQ ((int) lfo.sourceKind, kind);
    EXPECT_FALSE (lfo.tablesChanged);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ ((double) lfo.randomHistory[i], values[i]);
    EXPECT_EQ (prop (4, SourceTree::chaosMode), "1");
    EXPECT_FALSE (undo.canUndo());
}

// The refresh timer asks the view after each paint: it repaints for a moved playhead, new random values or
// another kind, and not while nothing it draws has changed.
TEST_F (ChaosEditor, ViewRepaintsOnlyForAMovedPlayheadOrNewValues)
{
    auto& lfo = source (4);
    lfo.isOn = true;
    lfo.phase = 0.2;
    lfo.outputValue = 0.4;

    uitest::expectRepaintsOnlyOnChange (container, [this] { return container.repaintWhatMoved(); }, {
        { "nothing", [] {}, false },
        { "phase", [&] { lfo.phase = 0.3; }, true },
        { "output", [&] { lfo.outputValue = 0.8; }, true },
        { "new random values", [&] { lfo.generateRandomNumbers(); }, true },
        { "another kind, given by the engine", [&] { lfo.sourceKind = 3; }, true },
        { "switched off", [&] { lfo.isOn = false; }, true },
        { "phase while off", [&] { lfo.phase = 0.6; }, false },
    }, "ChaosContainerRefresh");
}

// Painting only reads the source: the flag the engine raises for new random values stays as it was, raised
// or not. The view keeps its own record of what it drew, so it still repaints once for each new draw of the
// engine, and the picture shows the values drawn.
TEST_F (ChaosEditor, PaintingLeavesTheSourceAsItWasAndFollowsNewDraws)
{
    auto& lfo = source (4);
    lfo.isOn = false;
    ASSERT_EQ ((int) lfo.sourceKind, 2);   // "Hold"

    for (bool raised : { true, false })
    {
        lfo.tablesChanged = raised;
        uitest::snapshot (container, "ChaosContainerFlags");
        EXPECT_EQ ((bool) lfo.tablesChanged, raised);
        EXPECT_FALSE (container.chaos.repaintIfMoved()) << "the picture shows what the source holds";
    }

    for (int draw = 0; draw < 3; ++draw)
    {
        lfo.generateRandomNumbers();
        EXPECT_TRUE (container.chaos.repaintIfMoved()) << draw;
        const auto image = uitest::snapshot (container, "ChaosContainerNewDraw");
        EXPECT_TRUE (lfo.tablesChanged) << draw;
        EXPECT_FALSE (container.chaos.repaintIfMoved()) << draw;

        // The first held value across the first quarter, at y = 40 + (1 - v) x 156 (see SnapshotOfHeldSteps).
        const int row = 40 + juce::roundToInt ((1.0 - lfo.randomHistory[0]) * 156.0);
        EXPECT_GT (uitest::countNear (image, { 20, row - 2, 100, 4 }, Palette::primaryColour, 40), 50) << draw;
    }
}
