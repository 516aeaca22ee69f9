#include "ui/modulation/ModulationPanelFixture.h"

#include "ui/controls/Palette.h"
#include "ui/modulation/StandardSourceEditors.h"

using paneltest::ModulationPanel;

// The panel with its three real editors: each shape of the chosen source shows the editor that edits it,
// pointed at that source.
TEST_F (ModulationPanel, RealEditorsFollowTheShapeOfTheChosenSource)
{
    panel = std::make_unique<LFOpanel> (engine(), tree(), bridge().undoManager, line, standardSourceEditors());
    panel->setSize (800, 235);
    ASSERT_TRUE (uitest::pumpUntil ([this] { return panel->currentName == "1"; }));
    uitest::Backdrop window (*panel, Palette::backgroundColour);

    setPlain ("shape_lfo-2", 2.0f);   // Step
    setPlain ("shape_lfo-3", 1.0f);   // Chaos
    uitest::pumpPending();

    struct Case { int source; const char* snapshot; };
    for (auto c : { Case { 1, "LFOpanel_real_draw" }, Case { 2, "LFOpanel_real_step" }, Case { 3, "LFOpanel_real_chaos" } })
    {
        choose (c.source);
        uitest::pumpPending();
        auto* shown = panel->visibleEditor();
        ASSERT_NE (shown, nullptr) << c.source;
        switch (c.source)
        {
            case 1: EXPECT_NE (dynamic_cast<DrawContainer*> (shown), nullptr); break;
            case 2: EXPECT_NE (dynamic_cast<StepSeqContainer*> (shown), nullptr); break;
            default: EXPECT_NE (dynamic_cast<ChaosContainer*> (shown), nullptr); break;
        }
        EXPECT_EQ (shown->getBounds(), c.source == 1 ? LFOpanel::layoutFor (800, 235).drawEditor
                                                     : LFOpanel::layoutFor (800, 235).otherEditors);
        uitest::snapshot (window, c.snapshot);
    }
    // The engine sets the kind of a source whose shape the host changed at its next timer turn: "ChaosMode"
    // missing reads as "Hold", kind 2.
    EXPECT_TRUE (uitest::pumpUntil ([this] { return source (3).sourceKind == 2; }));
    EXPECT_EQ (source (3).sourceKind, 2);
}
