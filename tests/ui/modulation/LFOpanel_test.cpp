#include "ui/modulation/ModulationPanelFixture.h"

#include "modulation/VRX_LFO.h"
#include "ui/main/LockSections.h"
#include "ui/controls/Palette.h"
#include "ui/modulation/SourceEditorPlaceholder.h"

#include <thread>

using paneltest::ModulationPanel;
using Strings = std::vector<std::string>;

//==============================================================================
// top = (int) (h x 0.2); strips (8, top, 120, h - top); drawn editor (154, 4, w - 162, h - 8); the other two
// the drawn editor's bounds less 6 left and right, 4 top and bottom.
TEST (ModulationPanelLayout, StripsAndEditorsAtTheMainWindowsSizeAndWhenSqueezed)
{
    const auto l = LFOpanel::layoutFor (800, 235);
    EXPECT_EQ (l.strip, juce::Rectangle<int> (8, 47, 120, 188));
    EXPECT_EQ (l.drawEditor, juce::Rectangle<int> (154, 4, 638, 227));
    EXPECT_EQ (l.otherEditors, juce::Rectangle<int> (160, 8, 626, 219));

    const auto tiny = LFOpanel::layoutFor (100, 5);
    EXPECT_EQ (tiny.strip, juce::Rectangle<int> (8, 1, 120, 4));
    EXPECT_EQ (tiny.drawEditor, juce::Rectangle<int> (154, 4, 0, 0));
    EXPECT_TRUE (tiny.otherEditors.isEmpty());
}

// row = (h - 100) / 2, s = min (row, h), k = min (95, h - s): shape buttons (0, 2, w, s - 4), knobs
// (w - 70, s, 70, k), on switch (13, s + k / 2 - 13, 32, 32), Free/Sync (0, s + k, w, min (h - s - k, row)).
TEST (SourceStripLayout, PartsOfTheStripAtThePanelsSizeAndWhenSqueezed)
{
    const auto l = LfoControls::layoutFor (120, 188);
    EXPECT_EQ (l.shapeSelector, juce::Rectangle<int> (0, 2, 120, 40));
    EXPECT_EQ (l.knob, juce::Rectangle<int> (50, 44, 70, 95));
    EXPECT_EQ (l.enableToggle, juce::Rectangle<int> (13, 78, 32, 32));
    EXPECT_EQ (l.syncSelector, juce::Rectangle<int> (0, 139, 120, 44));

    // h 60: row -20, s -20, k 80; nothing gets a negative size.
    const auto small = LfoControls::layoutFor (120, 60);
    EXPECT_EQ (small.shapeSelector, juce::Rectangle<int> (0, 2, 120, 0));
    EXPECT_EQ (small.knob, juce::Rectangle<int> (50, -20, 70, 80));
    EXPECT_EQ (small.syncSelector.getHeight(), 0);
}

//==============================================================================
TEST_F (ModulationPanel, OpensOnSourceOneWithItsStripAndTheEditorOfItsShape)
{
    SourceEditorFactories factories;
    factories.draw = [this] (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&)
    { return std::make_unique<paneltest::RecordingEditor> ("draw", log); };
    factories.stepSeq = [this] (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&)
    { return std::make_unique<paneltest::RecordingEditor> ("step", log); };
    panel = std::make_unique<LFOpanel> (engine(), tree(), bridge().undoManager, line, factories);

    // Shown as soon as it is built, by the editor of the shape alone; nothing is left queued.
    EXPECT_EQ (panel->currentName, "1");
    EXPECT_EQ (visibleStrips(), std::vector<int> { 1 });
    EXPECT_EQ (panel->visibleEditor(), panel->drawContainer.get());
    EXPECT_EQ (log, (Strings { "draw show 1" }));
    uitest::pumpPending();
    EXPECT_EQ (log, (Strings { "draw show 1" }));

    // The slot without a factory holds the placeholder.
    EXPECT_NE (dynamic_cast<SourceEditorPlaceholder*> (panel->chaosContainer.get()), nullptr);
}

struct ShapeCase
{
    const char* name;
    float shape;
    int chaosMode;
    const char* editor;
    int kind;
};

class ChoosingASource : public ModulationPanel, public ::testing::WithParamInterface<ShapeCase> {};

// The engine gives source 5 the kind of its shape, shown or not ("Chaos" by ChaosMode 1 Hold -> 2,
// 2 Linear -> 4, 3 Curve -> 3). Choosing source 5 then swaps strip 1 for strip 5 and shows the editor of its
// shape, which alone loads the source; the source keeps its kind and its random values.
TEST_P (ChoosingASource, SwapsStripAndEditorSlotAndLeavesTheSource)
{
    const auto& c = GetParam();
    open();
    setChaosMode (5, c.chaosMode);
    setPlain ("shape_lfo-5", c.shape);
    engine().runPendingUpdates();
    ASSERT_EQ (source (5).sourceKind.load(), c.kind);
    double history[5];
    for (int i = 0; i < 5; ++i)
        history[i] = source (5).randomHistory[i];

    choose (5);

    EXPECT_EQ (panel->currentName, "5");
    EXPECT_EQ (visibleStrips(), std::vector<int> { 5 });
    const std::string shown = c.editor;
    EXPECT_EQ (log, (Strings { shown + " show 5" }));
    auto* expected = shown == "draw" ? panel->drawContainer.get()
                   : shown == "step" ? panel->stepSeqContainer.get() : panel->chaosContainer.get();
    EXPECT_EQ (panel->visibleEditor(), expected);
    EXPECT_EQ (source (5).sourceKind.load(), c.kind);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (source (5).randomHistory[i], history[i]) << i;
}

INSTANTIATE_TEST_SUITE_P (Shapes, ChoosingASource,
                          ::testing::Values (ShapeCase { "Draw", 0.0f, 1, "draw", 0 },
                                             ShapeCase { "ChaosHold", 1.0f, 1, "chaos", 2 },
                                             ShapeCase { "ChaosLinear", 1.0f, 2, "chaos", 4 },
                                             ShapeCase { "ChaosCurve", 1.0f, 3, "chaos", 3 },
                                             ShapeCase { "Step", 2.0f, 1, "step", 1 }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (ModulationPanel, AChaosModeOutsideItsRangeKeepsTheKindAndStillShowsTheRandomEditor)
{
    open();
    setChaosMode (4, 9);
    setPlain ("shape_lfo-4", 1.0f);
    engine().runPendingUpdates();
    source (4).sourceKind = 1;

    choose (4);
    EXPECT_EQ (panel->visibleEditor(), panel->chaosContainer.get());
    EXPECT_EQ (source (4).sourceKind.load(), 1);
}

TEST_F (ModulationPanel, NothingChosenShowsNoStripAndNoEditor)
{
    open();
    panel->lfoChooser->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_TRUE (visibleStrips().empty());
    EXPECT_EQ (panel->visibleEditor(), nullptr);
    EXPECT_EQ (panel->currentName, "1");
}

//==============================================================================
// Clicking the shown source's "Chaos" button with ChaosMode 2: kind 4 (linear), new random values, and the
// random curve editor instead of the drawn one.
TEST_F (ModulationPanel, ClickingTheShownSourcesChaosButtonShowsTheRandomEditor)
{
    open();
    setChaosMode (1, 2);
    auto& strip = *panel->stripFor (1);
    auto* chaosButton = strip.shapeSelector->getButton (1);
    source (1).tablesChanged = false;

    paneltest::click (*chaosButton, { 10.0f, 10.0f });
    ASSERT_TRUE (uitest::pumpUntil ([&] { return plainOf ("shape_lfo-1") == 1.0f; }));
    uitest::pumpPending();

    // The engine takes the kind the stored law names, with new random values, at its next turn on the
    // message thread.
    EXPECT_EQ (panel->visibleEditor(), panel->chaosContainer.get());
    ASSERT_TRUE (uitest::pumpUntil ([&] { return source (1).sourceKind.load() == 4; }));
    EXPECT_TRUE (source (1).tablesChanged.load());
    EXPECT_EQ (log, (Strings { "chaos show 1" }));
    EXPECT_TRUE (chaosButton->getToggleState());
}

// Host automation of "shape_lfo-3" from the host's own thread while source 1 is shown: the panel's editors
// and the shown source stay as they are; showing source 3 later brings its new shape's editor.
TEST_F (ModulationPanel, HostAutomationOfAHiddenSourcesShapeChangesNothingUntilItIsShown)
{
    open();
    std::thread host ([this] {
        auto* shape = tree().getParameter ("shape_lfo-3");
        shape->setValueNotifyingHost (shape->convertTo0to1 (2.0f));
    });
    host.join();

    auto& strip3 = *panel->stripFor (3);
    ASSERT_TRUE (uitest::pumpUntil ([&] { return strip3.shapeCombo->getSelectedId() == 3; }));
    // Several rounds of the panel's hand-over timer.
    const auto until = juce::Time::getMillisecondCounter() + 6 * LFOpanel::shapeHandOverMs;
    uitest::pumpUntil ([&] { return juce::Time::getMillisecondCounter() > until; });

    EXPECT_TRUE (log.empty());
    EXPECT_EQ (panel->currentName, "1");
    EXPECT_EQ (visibleStrips(), std::vector<int> { 1 });
    EXPECT_EQ (panel->visibleEditor(), panel->drawContainer.get());

    choose (3);
    EXPECT_EQ (panel->visibleEditor(), panel->stepSeqContainer.get());
    EXPECT_EQ (log.back(), "step show 3");
}

// The same automation of the shown source: nothing happens on the host's thread; the message thread then
// shows the new editor.
TEST_F (ModulationPanel, HostAutomationOfTheShownSourcesShapeIsShownFromTheMessageThread)
{
    open();
    auto* editorSeenByHost = (SourceEditor*) nullptr;
    std::thread host ([&] {
        auto* shape = tree().getParameter ("shape_lfo-1");
        shape->setValueNotifyingHost (shape->convertTo0to1 (2.0f));
        editorSeenByHost = panel->visibleEditor();
    });
    host.join();

    EXPECT_EQ (editorSeenByHost, panel->drawContainer.get());
    EXPECT_TRUE (log.empty());
    ASSERT_TRUE (uitest::pumpUntil ([this] { return panel->visibleEditor() == panel->stepSeqContainer.get(); }));
    EXPECT_EQ (log, (Strings { "step show 1" }));
    EXPECT_EQ (source (1).sourceKind.load(), 1);
}

//==============================================================================
struct SyncCase
{
    const char* name;
    float sync;
    bool rateShown;
};

class FreeOrSync : public ModulationPanel, public ::testing::WithParamInterface<SyncCase> {};

// "Sync" shows the Rate knob in place of the Freq knob, "Free" the Freq knob; the source follows the choice,
// taking its cycle from the rate index (index 5 is 0.166667 beats).
TEST_P (FreeOrSync, ShowsExactlyOneKnobAndTheSourceFollows)
{
    const auto& c = GetParam();
    open();
    choose (2);
    setPlain ("rate_lfo-2", 5.0f);
    setPlain ("syncChoice_lfo-2", 1.0f - c.sync);
    setPlain ("syncChoice_lfo-2", c.sync);
    uitest::pumpPending();

    const auto& strip = *panel->stripFor (2);
    EXPECT_EQ (strip.ratePanel->isVisible(), c.rateShown);
    EXPECT_EQ (strip.freqPanel->isVisible(), ! c.rateShown);
    EXPECT_EQ (strip.ratePanel->getBounds(), strip.freqPanel->getBounds());
    EXPECT_EQ (source (2).isSynced.load(), c.rateShown);
    if (c.rateShown)
    {
        EXPECT_DOUBLE_EQ (source (2).rateBeats.load(), 0.166667);
    }
}

INSTANTIATE_TEST_SUITE_P (Choices, FreeOrSync,
                          ::testing::Values (SyncCase { "Free", 0.0f, false }, SyncCase { "Sync", 1.0f, true }),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST_F (ModulationPanel, KnobRangesOfFreqAndRate)
{
    open();
    const auto& strip = *panel->stripFor (6);
    EXPECT_DOUBLE_EQ (strip.freqPanel->knob->getMinimum(), 0.01);
    EXPECT_DOUBLE_EQ (strip.freqPanel->knob->getMaximum(), 20.0);
    EXPECT_DOUBLE_EQ (strip.freqPanel->knob->getInterval(), 0.01);
    EXPECT_DOUBLE_EQ (strip.ratePanel->knob->getMinimum(), 0.0);
    EXPECT_DOUBLE_EQ (strip.ratePanel->knob->getMaximum(), 31.0);
    EXPECT_DOUBLE_EQ (strip.ratePanel->knob->getInterval(), 1.0);
    EXPECT_EQ (strip.freqPanel->nameLabel->getText(), "Freq");
    EXPECT_EQ (strip.ratePanel->nameLabel->getText(), "Rate");
}

// A click on source 4's on switch: the source restarts from phase 0 and knobs assigned to it follow it.
TEST_F (ModulationPanel, TheOnSwitchStartsTheSourceAndItsTargets)
{
    open();
    choose (4);
    setPlain ("DryWetLFOnum", 4.0f);
    source (4).phase = 0.6;
    ASSERT_TRUE (uitest::pumpUntil ([this] { return engine().assignedTargets.contains ("DryWet"); }));
    EXPECT_FALSE (engine().activeTargets.contains ("DryWet"));

    auto& toggle = *panel->stripFor (4)->enableToggle;
    paneltest::click (toggle, { 16.0f, 16.0f });
    ASSERT_TRUE (uitest::pumpUntil ([this] { return engine().activeTargets.contains ("DryWet"); }));
    EXPECT_EQ (plainOf ("isOn_lfo-4"), 1.0f);
    EXPECT_TRUE (source (4).isOn.load());
    EXPECT_EQ (source (4).phase.load(), 0.0);
}

//==============================================================================
TEST_F (ModulationPanel, EachStripNamesItsLockSectionIds)
{
    open();
    EXPECT_EQ (panel->stripFor (3)->getParameterIds(),
               juce::StringArray ({ "LFO_3", "isOn_lfo-3", "freq_lfo-3", "freq_lfo-3LFOnum", "freq_lfo-3LFOamount",
                                    "rate_lfo-3", "rate_lfo-3LFOnum", "rate_lfo-3LFOamount", "shape_lfo-3",
                                    "syncChoice_lfo-3" }));
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ (panel->stripFor (n)->getParameterIds(), LockSections::sourceIds (n)) << n;
    EXPECT_EQ (panel->stripFor (8)->getParameterIds()[0], "LFO_8");
    EXPECT_EQ (panel->stripFor (8)->getParameterIds()[9], "syncChoice_lfo-8");
}

TEST_F (ModulationPanel, ComponentNamesOfTheStripsControls)
{
    open();
    const auto& strip = *panel->stripFor (7);
    EXPECT_EQ (strip.enableToggle->getName(), "Enable7");
    EXPECT_EQ (strip.syncCombo->getName(), "SyncChoice7");
    EXPECT_EQ (strip.shapeCombo->getName(), "shapeCombo7");
    EXPECT_EQ (panel->lfoChooser->getName(), "LfoChoice");
    EXPECT_EQ (panel->lfoChooser->getParentComponent(), nullptr);
    EXPECT_EQ (strip.shapeSelector->getButton (1)->getTooltip(), "Chaos");
}

//==============================================================================
// The panel as the main window shows it, with the source selector over it, once per source. Sources differ:
// shape (n - 1) mod 3, even sources synced, odd ones on. Saved for review; the checks find the lit shape
// and Free/Sync buttons of the shown strip and the title.
TEST_F (ModulationPanel, SnapshotsWithEachSourceShown)
{
    open (false);
    layOverSelector();
    uitest::Backdrop window (*panel, Palette::backgroundColour);

    for (int n = 1; n <= 8; ++n)
    {
        const juce::String s (n);
        setPlain ("shape_lfo-" + s, (float) ((n - 1) % 3));
        setPlain ("syncChoice_lfo-" + s, n % 2 == 0 ? 1.0f : 0.0f);
        setPlain ("isOn_lfo-" + s, n % 2 == 1 ? 1.0f : 0.0f);
        setPlain ("rate_lfo-" + s, (float) (10 + n));
        source (n).phase = 0.125 * (n - 1);
    }
    uitest::pumpPending();

    const auto strip = LFOpanel::layoutFor (800, 235).strip;
    for (int n = 1; n <= 8; ++n)
    {
        choose (n);
        uitest::pumpPending();
        const int shape = (n - 1) % 3;
        const bool synced = n % 2 == 0;
        const auto image = uitest::snapshot (window, "LFOpanel_source_" + juce::String (n));

        EXPECT_GT (uitest::countNear (image, { 5, 0, 50, 40 }, juce::Colours::white, 24), 20) << "title";
        for (int k = 0; k < 3; ++k)
        {
            const auto b = panel->stripFor (n)->shapeSelector->getButton (k)->getBounds() + strip.getPosition();
            EXPECT_EQ (uitest::countNear (image, b, Palette::primaryColour, 8) > 200, k == shape)
                << "source " << n << " shape button " << k;
        }
        for (int k = 0; k < 2; ++k)
        {
            const auto b = panel->stripFor (n)->syncSelector->getButton (k)->getBounds()
                           + panel->stripFor (n)->syncSelector->getPosition() + strip.getPosition();
            EXPECT_EQ (uitest::countNear (image, b, Palette::primaryColour, 8) > 200, k == (synced ? 1 : 0))
                << "source " << n << " sync button " << k;
        }
        auto* editor = dynamic_cast<SourceEditorPlaceholder*> (panel->visibleEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->title, (juce::StringArray { "Draw", "Chaos", "Step" })[shape]);
        EXPECT_EQ (editor->sourceNumber, n);
    }
}
