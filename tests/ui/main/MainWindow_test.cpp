/*
 * Drives MainWindow against a prepared processor: child placement and order, the 16 ms timer that
 * consumes the processor's uiRefreshPending flag, the areas each refresh repaints, undo and redo
 * commands and keys, and source drags onto knobs. It also covers the Ctrl+Alt lock masks and
 * outlines, palettes and the shared look-and-feel. The fixture swaps the Draw editor factory for a
 * CountingEditor, so a test can see when the shown editor reloads. Most tests call timerCallback
 * by hand instead of waiting. Tests that need a real peer skip when no display is present.
 */
#include "ui/main/MainWindow.h"

#include "core/PluginEditor.h"
#include "core/ProcessorTestSupport.h"
#include "presets/PresetService.h"
#include "ui/controls/ParamPanel.h"
#include "ui/main/Palettes.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/main/UserSettings.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using Rect = juce::Rectangle<int>;

namespace
{
// A source editor that counts its reloads; onReload runs inside each one.
struct CountingEditor : SourceEditor
{
    // changeLFO only records the number it is given; refreshUI counts each call, so a test
    // compares reloads before and after an action.
    void changeLFO (int n) override { source = n; }
    void refreshUI() override
    {
        ++reloads;
        // onReload runs inside the reload, which lets a test act while the window is still
        // reloading, as a restore landing at that moment would.
        if (onReload)
            onReload();
    }

    int source = 0, reloads = 0;
    std::function<void()> onReload;
};

struct MainWindowTest : ::testing::Test
{
    MainWindowTest()
    {
        // Prepared at 48 kHz with 256-sample blocks before the window is built from the
        // processor's ProcessorObj.
        prepare (processor, 48000.0, 256);
        // The standard factories are kept except draw, which builds a CountingEditor and keeps a
        // raw pointer to it in drawEditor while the returned unique_ptr hands ownership on.
        auto editors = standardSourceEditors();
        editors.draw = [this] (LFOProcessor&, juce::AudioProcessorValueTreeState&, juce::UndoManager&) {
            auto e = std::make_unique<CountingEditor>();
            drawEditor = e.get();
            return e;
        };
        window = std::make_unique<MainWindow> (obj(), editors);
        window->setBounds (0, 0, 820, 620);
        // Without this pump the chooser's first choice has not run, and no source editor is shown
        // yet.
        uitest::pumpPending();  // the source chooser's first choice
    }

    ~MainWindowTest() override
    {
        // The window goes first; the global current modifiers are then reset, because a test below
        // sets them and that state outlives the test.
        window.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    ProcessorObj& obj() { return *processor.processorObj; }
    PresetService& presets() { return *obj().presetService; }
    // Numbered from 1 like the sources, while getButton takes a zero-based index.
    juce::Button& selectorButton (int n) { return *window->lfoSelector->getButton (n - 1); }

    // The masks of the sections that are showing now, by section number.
    std::vector<int> shownMasks() const
    {
        // A mask counts only when it is visible and has a parent; sections are scanned in order,
        // so the result is ascending.
        std::vector<int> shown;
        for (int k = 0; k < LockSections::numSections; ++k)
            if (const auto& m = window->mainPanel.sectionPanels[(size_t) k]; m.isVisible() && m.getParentComponent() != nullptr)
                shown.push_back (k);
        return shown;
    }

    maintest::ScopedHome home;  // presets and settings of this test only: other test programs run alongside
    OrvanelAudioProcessor processor;
    uitest::PaletteRestorer palette;
    CountingEditor* drawEditor = nullptr;  // the shown source's editor: source 1 starts on "Draw"
    std::unique_ptr<MainWindow> window;
};
} // namespace

//==============================================================================
TEST_F (MainWindowTest, ChildrenSitWhereTheLayoutPutsThem)
{
    // Same width as the fixture's bounds, so the layout must match the children exactly.
    const auto l = MainWindowLayout::compute (820);
    auto& w = *window;
    const std::pair<juce::Component*, Rect> expected[] = {
        { &w.presetBar, l.presetBar },       { &w.mainPanel, l.mainPanel },
        { &w.oscilloscope, l.oscilloscope }, { &w.lfoPanel, l.lfoPanel },
        { w.lfoSelector.get(), l.lfoSelector }, { &w.aboutButton, l.aboutButton },
        { &w.infoLine, l.infoLine },         { w.burgerButton.get(), l.burgerButton },
    };
    for (const auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    // Later children lie in front: the scope over the main panel, the burger over everything.
    const juce::Component* order[] = { &w.mainPanel, &w.presetBar, &w.oscilloscope, &w.aboutButton, &w.lfoPanel,
                                       w.burgerButton.get() };
    // The index check fixes the order of these six children; lfoSelector and infoLine are not
    // direct children of the window, as checked just below.
    for (size_t i = 0; i < std::size (order); ++i)
        EXPECT_EQ (w.getIndexOfChildComponent (order[i]), (int) i);

    EXPECT_EQ (w.lfoSelector->getParentComponent(), &w.lfoPanel);
    EXPECT_EQ (w.infoLine.getParentComponent(), &w.presetBar);
    EXPECT_FALSE (w.infoLine.isVisible()) << "hidden until a knob writes into it";
    // Opaque, so the window paints its whole area itself.
    EXPECT_TRUE (w.isOpaque());
}

TEST_F (MainWindowTest, SelectorButtonsAreDragSources)
{
    ASSERT_EQ (window->lfoSelector->getNumButtons(), 8);
    for (int n = 1; n <= 8; ++n)
    {
        auto& b = selectorButton (n);
        EXPECT_EQ (b.getName(), "LFO_dragMe");
        // Only compared with the normal cursor; any other cursor passes.
        EXPECT_TRUE (b.getMouseCursor() != juce::MouseCursor::NormalCursor) << "a hand shows it can be dragged";
        // The tooltip numbers sources from 1, like the button names in the tests.
        EXPECT_EQ (b.getTooltip(), "Drag & Drop MOD " + juce::String (n) + " to Add\nShift+Click to Delete");
    }
}

//==============================================================================
TEST_F (MainWindowTest, RefreshConsumesTheFlagOnce)
{
    // setLockedIds changes the preset service's list without raising the flag, so the window's
    // section flags stay as they were until a flagged tick.
    presets().setLockedIds ({ "Del1" });
    EXPECT_FALSE (window->sectionLockFlags()[2]) << "the list changed behind the window's back";

    ASSERT_TRUE (drawEditor->isVisible());
    const int reloadsBefore = drawEditor->reloads;
    // Stands in for a restore: one tick clears the flag, re-reads the locked list and reloads the
    // visible editor, each once.
    obj().uiRefreshPending = true;
    window->timerCallback();
    EXPECT_FALSE (obj().uiRefreshPending.load());
    EXPECT_TRUE (window->sectionLockFlags()[2]) << "a list holding Del1 locks the delay section";
    EXPECT_EQ (drawEditor->reloads, reloadsBefore + 1) << "the visible editor reloads once";
    // A second tick finds the flag down and reloads nothing.
    window->timerCallback();
    EXPECT_EQ (drawEditor->reloads, reloadsBefore + 1);

    // The list is emptied without the flag, so section 2 still shows as locked until the flag is
    // raised at the next step.
    presets().clearLockedIds();
    window->timerCallback();
    EXPECT_TRUE (window->sectionLockFlags()[2]) << "no reload without the flag";

    obj().uiRefreshPending = true;
    window->timerCallback();
    EXPECT_FALSE (window->sectionLockFlags()[2]);
}

TEST_F (MainWindowTest, RefreshRunsEvery16ms)
{
    EXPECT_TRUE (window->isTimerRunning());
    EXPECT_EQ (window->getTimerInterval(), 16);

    presets().setLockedIds ({ "LFO_4" });
    obj().uiRefreshPending = true;
    // Up to 1000 ms of message loop, so here the window's own timer, not a manual call, has to
    // consume the flag.
    EXPECT_TRUE (uitest::pumpUntil ([&] { return ! obj().uiRefreshPending.load(); }, 1000));
    // LFO_4 belongs to source 4's section, 10 + 4 = 14.
    EXPECT_TRUE (window->sectionLockFlags()[14]);
}

TEST_F (MainWindowTest, IndicatorsTakeTheProcessorsLevelsHeldToZeroToOne)
{
    // Both levels are clamped to [0, 1]: 1.7 gives 1, -0.2 gives 0, 0.25 and 0.75 pass unchanged,
    // -3 gives 0 and 9 gives 1.
    const std::tuple<float, float, float, float> cases[] = {
        // led, indicator -> shown led, shown indicator
        { 1.7f, -0.2f, 1.0f, 0.0f },
        { 0.25f, 0.75f, 0.25f, 0.75f },
        { -3.0f, 9.0f, 0.0f, 1.0f },
    };
    for (const auto& [led, ind, shownLed, shownInd] : cases)
    {
        obj().ledLevel = led;
        obj().indicatorLevel = ind;
        window->timerCallback();
        // Exact equality holds because the clamped values 0, 1, 0.25 and 0.75 are exactly
        // representable.
        EXPECT_EQ (window->mainPanel.levelLed->getValue(), shownLed) << led;
        EXPECT_EQ (window->mainPanel.modIndicator->getValue(), shownInd) << ind;
    }
}

using uitest::RepaintLog;

// Idle, the refresh repaints nothing. A knob repaints when what it draws changes: the overlay when a source is
// assigned, the dot when the running source moves it, and once more when the source stops and the dot goes. A
// source that is on but stands still (no audio) repaints nothing.
TEST_F (MainWindowTest, RefreshRepaintsOnlyWhatMoves)
{
    // The window's repaints end at a holder instead of a peer; each tick's areas are then painted, as a
    // peer would.
    juce::Component holder;
    // The RepaintLog set as the holder's cached image collects the areas the window asks to
    // repaint; the holder owns it, hence the bare new.
    auto* log = new RepaintLog();
    holder.setCachedComponentImage (log);  // owned by the holder
    holder.addAndMakeVisible (*window);
    holder.setSize (820, 620);
    holder.setVisible (true);
    juce::Image image (juce::Image::ARGB, 820, 620, true);
    // Clears the log before the refresh, so only that refresh's requests are returned and painted
    // onto image.
    auto tick = [&] {
        log->dirty.clear();
        window->timerCallback();
        const auto dirty = log->dirty;
        juce::Graphics g (image);
        g.reduceClipRegion (dirty);
        window->paintEntireComponent (g, true);
        return dirty;
    };

    // The first tick takes whatever the newly built window still asks for; only the second has to
    // be empty.
    tick();
    EXPECT_TRUE (tick().isEmpty()) << "nothing moves";

    auto& engine = bridgeOf (processor).lfoProcessor;
    auto& two = *engine.getLfo ("2");
    setPlain (processor, "FeedbackLFOnum", 2.0f);
    two.isOn = true;  // as the source strip does when its switch goes on
    // Rebuilds the engine's target lists from the parameters, so Feedback is now assigned to a
    // running source 2.
    engine.checkParametersWithActiveLfo();
    auto& knob = *window->mainPanel.knobFor ("Feedback");
    // Converted to window coordinates, the same space as the log's dirty areas.
    const auto knobArea = window->getLocalArea (&knob, knob.getLocalBounds());
    EXPECT_EQ (tick().getBounds(), knobArea) << "the source's overlay appears";
    EXPECT_TRUE (tick().isEmpty()) << "on, but its output stands still";

    for (const double output : { 0.2, 0.7, 0.9 })
    {
        // Each new output moves the dot, so each tick repaints just the knob; with no change after
        // the last one, the following tick repaints nothing.
        two.outputValue = output;  // as the modulation tick moves it
        EXPECT_EQ (tick().getBounds(), knobArea) << output;
    }
    EXPECT_TRUE (tick().isEmpty());

    // Turning source 2 off repaints the knob once more to remove the dot, then nothing.
    two.isOn = false;
    engine.checkParametersWithActiveLfo();
    EXPECT_EQ (tick().getBounds(), knobArea) << "the stopped source's dot goes";
    EXPECT_TRUE (tick().isEmpty());

    // A step sequence shown: only its bars view follows the current step, not the buttons around it.
    setPlain (processor, "shape_lfo-3", 2.0f);
    // Shape 2 is the step sequence, so choosing source 3 makes the step sequencer the visible
    // editor.
    window->lfoPanel.lfoChooser->setSelectedId (3, juce::sendNotificationSync);
    auto* steps = dynamic_cast<StepSeqContainer*> (window->lfoPanel.visibleEditor());
    ASSERT_NE (steps, nullptr);
    const auto stepsArea = window->getLocalArea (&steps->stepSeq, steps->stepSeq.getLocalBounds());
    // Absorbs the repaint from switching editors before source 3 is turned on.
    tick();
    auto& three = *engine.getLfo ("3");
    three.isOn = true;
    EXPECT_EQ (tick().getBounds(), stepsArea) << "the current step lights up";
    EXPECT_TRUE (tick().isEmpty());
    // Moving to step 1 repaints only the bars view, not the buttons around it.
    three.curStep = 1;
    EXPECT_EQ (tick().getBounds(), stepsArea) << "the next step";
    three.isOn = false;
    EXPECT_EQ (tick().getBounds(), stepsArea) << "the light goes";
    EXPECT_TRUE (tick().isEmpty());
    // holder is destroyed at the end of this test while the window lives on in the fixture, so the
    // window is detached first.
    holder.removeChildComponent (window.get());
}

// A restore that lands while the editors reload raises the flag again: the next tick serves it.
TEST_F (MainWindowTest, RestoreDuringTheReloadIsServedAtTheNextTick)
{
    bool restoreArrived = false;
    // Only the first reload acts: it changes the list to Thresh and raises the flag again, as a
    // restore landing mid-reload would.
    drawEditor->onReload = [&] {
        if (! restoreArrived)
        {
            restoreArrived = true;
            presets().setLockedIds ({ "Thresh" });
            obj().uiRefreshPending = true;
        }
    };
    obj().uiRefreshPending = true;
    window->timerCallback();
    // The flag raised inside the reload survives the tick that started that reload.
    EXPECT_TRUE (obj().uiRefreshPending.load()) << "the second restore is still waiting";

    window->timerCallback();
    EXPECT_FALSE (obj().uiRefreshPending.load());
    // Thresh is one of section 9's IDs.
    EXPECT_TRUE (window->sectionLockFlags()[9]) << "its lock list is shown";
}

// A state restore on another thread may land while the window is reloading. Whatever the timing, the window
// must end up showing the last restored lock list: a restore is never swallowed by the one before it.
TEST_F (MainWindowTest, ConcurrencyRestoreDuringRefreshIsNotLost)
{
    // The restores alternate between Feedback and an empty list; the last one, i = 1999, is odd
    // and leaves the list empty.
    constexpr int restores = 2000;
    std::atomic<bool> done { false };
    std::thread restorer ([&] {
        for (int i = 0; i < restores; ++i)
        {
            presets().setLockedIds (i % 2 == 0 ? juce::StringArray { "Feedback" } : juce::StringArray {});
            obj().uiRefreshPending = true;
        }
        done = true;
    });

    // The message thread keeps ticking while the restorer thread races it.
    while (! done.load())
        window->timerCallback();
    restorer.join();
    // One more tick after join serves a flag raised after the loop's last check of done.
    window->timerCallback();

    // (2000 - 1) % 2 is 1, so section 4 is expected unlocked.
    const bool lastRestoreLocks = (restores - 1) % 2 == 0;
    EXPECT_EQ (window->sectionLockFlags()[4], lastRestoreLocks);
    EXPECT_FALSE (obj().uiRefreshPending.load());
}

//==============================================================================
namespace
{
// Moves a parameter as one gesture of the person's, the way the knob's attachment does: one undo step.
void changeAsOneStep (OrvanelAudioProcessor& p, const juce::String& id, float plain)
{
    auto& parameter = *bridgeOf (p).apvts.getParameter (id);
    parameter.beginChangeGesture();
    {
        // The PersonEdit guard spans only the write, inside the gesture's begin and end.
        const GestureHistory::PersonEdit person;
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plain));
    }
    parameter.endChangeGesture();
}
} // namespace

TEST_F (MainWindowTest, UndoAndRedoCommands)
{
    auto& commands = window->getCommandManager();
    juce::Array<juce::CommandID> ids;
    window->getAllCommands (ids);
    // Only undo (1) and redo (2) are offered.
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({ 1, 2 }));

    // Id 3 is not a command of the window; its info stays empty and perform refuses it.
    juce::ApplicationCommandInfo undoInfo (1), redoInfo (2), other (3);
    window->getCommandInfo (1, undoInfo);
    window->getCommandInfo (2, redoInfo);
    window->getCommandInfo (3, other);
    EXPECT_EQ (undoInfo.shortName, "Undo");
    EXPECT_EQ (undoInfo.description, "Undo last operation");
    EXPECT_EQ (undoInfo.categoryName, "Menu");
    EXPECT_EQ (redoInfo.shortName, "Redo");
    EXPECT_EQ (redoInfo.description, "Redo last operation");
    ASSERT_EQ (undoInfo.defaultKeypresses.size(), 1);
    ASSERT_EQ (redoInfo.defaultKeypresses.size(), 1);
    EXPECT_EQ (undoInfo.defaultKeypresses[0], juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (redoInfo.defaultKeypresses[0],
               juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0));
    EXPECT_TRUE (other.shortName.isEmpty());
    EXPECT_FALSE (window->perform (juce::ApplicationCommandTarget::InvocationInfo (3)));

    // Two separate steps, 0.5 then 1.5, so undo goes back to 0.5 and not to the default.
    changeAsOneStep (processor, "Feedback", 0.5f);
    changeAsOneStep (processor, "Feedback", 1.5f);

    auto& knob = *window->mainPanel.knobFor ("Feedback")->knob;
    const int reloadsBefore = drawEditor->reloads;
    // invokeDirectly with asynchronous false runs the command at once, so the value and the reload
    // can be checked right after.
    EXPECT_TRUE (commands.invokeDirectly (MainWindow::undoCommand, false));
    EXPECT_EQ (drawEditor->reloads, reloadsBefore + 1) << "the visible editor reloads from the tree";
    EXPECT_NEAR (plainOf (processor, "Feedback"), 0.5f, 1.0e-4f);
    // The knob's value is expected only after a pump, so the knob is checked after pending
    // messages run.
    uitest::pumpPending();
    EXPECT_NEAR (knob.getValue(), 0.5, 1.0e-4) << "the knob shows the undone value";
    EXPECT_TRUE (commands.invokeDirectly (MainWindow::redoCommand, false));
    EXPECT_NEAR (plainOf (processor, "Feedback"), 1.5f, 1.0e-4f);
    EXPECT_EQ (drawEditor->reloads, reloadsBefore + 2);
    uitest::pumpPending();
    EXPECT_NEAR (knob.getValue(), 1.5, 1.0e-4);
}

TEST_F (MainWindowTest, CtrlZAndCtrlShiftZReachTheCommands)
{
    changeAsOneStep (processor, "DryWet", 0.25f);
    changeAsOneStep (processor, "DryWet", 0.75f);

    auto* keys = window->getCommandManager().getKeyMappings();
    const juce::KeyPress ctrlZ ('z', juce::ModifierKeys::ctrlModifier, 0);
    const juce::KeyPress ctrlShiftZ ('z', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0);

    // keyPressed returns true only when the key is mapped to a command that ran.
    EXPECT_TRUE (keys->keyPressed (ctrlZ, window.get()));
    EXPECT_NEAR (plainOf (processor, "DryWet"), 0.25f, 1.0e-4f);
    EXPECT_TRUE (keys->keyPressed (ctrlShiftZ, window.get()));
    EXPECT_NEAR (plainOf (processor, "DryWet"), 0.75f, 1.0e-4f);
    EXPECT_FALSE (keys->keyPressed (juce::KeyPress ('z'), window.get())) << "plain z is no command";
}

//==============================================================================
TEST_F (MainWindowTest, DraggingSelectorButtonThreeOntoAKnobAssignsSourceThree)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "a drag starts from a real press";

    auto& knob = *window->mainPanel.knobFor ("Feedback");
    // The knob must not lie under the scope, which sits in front of the main panel, or the drop
    // would land on the scope.
    ASSERT_FALSE (window->getLocalArea (&knob, knob.getLocalBounds()).intersects (window->oscilloscope.getBounds()));
    ASSERT_EQ (plainOf (processor, "FeedbackLFOnum"), 9.0f) << "no source at first";

    uitest::showOnDesktop (*window);
    const auto press = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto button = window->getLocalArea (&selectorButton (3), selectorButton (3).getLocalBounds()).getCentre();
    const auto onKnob = window->getLocalArea (&knob, knob.getLocalBounds()).getCentre();

    // The press alone starts the drag, and its description is the source's number as text.
    uitest::sendToWindow (*window, button.toFloat(), press);
    EXPECT_TRUE (window->isDragAndDropActive());
    EXPECT_EQ (window->getCurrentDragDescription().toString(), "3");

    // A move away and then onto the knob, followed by a release with no buttons, carries the drag
    // to the drop.
    uitest::sendToWindow (*window, button.toFloat() + juce::Point<float> (20.0f, -20.0f), press);
    uitest::sendToWindow (*window, onKnob.toFloat(), press);
    uitest::sendToWindow (*window, onKnob.toFloat(), {});
    // The drop completes asynchronously, so the loop runs until the drag ends.
    uitest::pumpUntil ([&] { return ! window->isDragAndDropActive(); }, 1000);

    EXPECT_EQ (plainOf (processor, "FeedbackLFOnum"), 3.0f);
    window->removeFromDesktop();
}

TEST_F (MainWindowTest, PressesOnOtherChildrenStartNoDrag)
{
    // Presses that come from the scope or the burger button do not start a drag, unlike presses on
    // a selector button.
    window->mouseDown (uitest::mouseEvent (window->oscilloscope, { 100.0f, 100.0f }));
    window->mouseDown (uitest::mouseEvent (*window->burgerButton, { 5.0f, 5.0f }));
    EXPECT_FALSE (window->isDragAndDropActive());
}

//==============================================================================
TEST_F (MainWindowTest, CtrlAltShowsTenMasksAndReleaseHidesThem)
{
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    ASSERT_EQ (window->lfoPanel.currentName, "1");

    // A move with Ctrl+Alt shows sections 2 to 10 and 11, the section of source 1 (10 + 1).
    window->mouseMove (uitest::mouseEvent (*window, { 400.0f, 300.0f }, ctrlAlt));
    const std::vector<int> expected { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
    EXPECT_EQ (shownMasks(), expected);
    const auto& sourceMask = window->mainPanel.sectionPanels[11];
    // The shown source's mask is moved onto the window and given the modulation panel's rectangle,
    // while main-panel masks stay in the panel at their panel coordinates.
    EXPECT_EQ (sourceMask.getParentComponent(), window.get());
    EXPECT_EQ (sourceMask.getBounds(), Rect (10, 373, 800, 235));
    const auto& delayMask = window->mainPanel.sectionPanels[2];
    EXPECT_EQ (delayMask.getParentComponent(), &window->mainPanel);
    EXPECT_EQ (delayMask.getBounds(), MainPanelLayout::compute (820).sections[2]);

    // Releasing Alt while Ctrl stays down hides all masks.
    window->modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
    EXPECT_TRUE (shownMasks().empty()) << "Alt released";

    window->modifierKeysChanged (ctrlAlt);
    EXPECT_EQ (shownMasks().size(), 10u);
    // A mouse-up hides the masks even with both keys still held.
    window->mouseUp (uitest::mouseEvent (*window, { 400.0f, 300.0f }, ctrlAlt));
    EXPECT_TRUE (shownMasks().empty()) << "a mouse-up hides them";

    window->mouseMove (uitest::mouseEvent (*window, { 400.0f, 300.0f }, juce::ModifierKeys::commandModifier));
    window->mouseMove (uitest::mouseEvent (*window, { 400.0f, 300.0f }, juce::ModifierKeys::altModifier));
    EXPECT_TRUE (shownMasks().empty()) << "Ctrl or Alt alone shows nothing";
}

// Through the window's peer, as a user does it: Ctrl+Alt held while the pointer moves over a knob shows the
// masks, a click on the feedback section's mask locks it and leaves the masks up, letting the keys go hides them.
TEST_F (MainWindowTest, LockingThroughTheWindow)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    uitest::showOnDesktop (*window);
    using Mods = juce::ModifierKeys;
    const Mods ctrlAlt (Mods::ctrlModifier | Mods::altModifier);
    auto& knob = *window->mainPanel.knobFor ("Feedback");
    const auto onKnob = window->getLocalArea (&knob, knob.getLocalBounds()).getCentre().toFloat();

    uitest::sendToWindow (*window, onKnob, ctrlAlt);
    EXPECT_EQ (shownMasks().size(), 10u);

    // A press and release with Ctrl+Alt on the knob reach the mask over it and lock section 4.
    uitest::sendToWindow (*window, onKnob, ctrlAlt.withFlags (Mods::leftButtonModifier));
    uitest::sendToWindow (*window, onKnob, ctrlAlt);
    EXPECT_EQ (presets().getLockedIds(), LockSections::sectionIds (4));
    EXPECT_FLOAT_EQ (plainOf (processor, "FeedbackLFOnum"), 9.0f) << "the click went to the mask, not the knob";

    EXPECT_EQ (shownMasks().size(), 10u) << "while the keys are held, more sections can be clicked";

    // The keys let go, as the windowing system reports it.
    juce::ModifierKeys::currentModifiers = Mods();
    window->getPeer()->handleModifierKeysChange();
    EXPECT_TRUE (shownMasks().empty());
    window->removeFromDesktop();
}

TEST_F (MainWindowTest, ShownSourcesMaskFollowsTheChooser)
{
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    // Source 6 shown, so its section 16 replaces 11 among the masks.
    window->lfoPanel.lfoChooser->setSelectedId (6, juce::sendNotificationSync);
    window->modifierKeysChanged (ctrlAlt);
    const std::vector<int> expected { 2, 3, 4, 5, 6, 7, 8, 9, 10, 16 };
    EXPECT_EQ (shownMasks(), expected);
}

TEST_F (MainWindowTest, MaskClicksAppendAndRemoveIdsAndOutlinesFollow)
{
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
    window->modifierKeysChanged (ctrlAlt);

    auto& delay = window->mainPanel.sectionPanels[2];
    // A click on the delay mask with Ctrl+Alt appends that section's IDs.
    uitest::click (delay, { 20.0f, 20.0f }, ctrlAlt);
    const auto locked = presets().getLockedIds();
    EXPECT_EQ (locked, LockSections::sectionIds (2));
    // The section's list holds repeats: 26 entries, DelayChooser three times.
    EXPECT_EQ (locked.size(), 26);
    EXPECT_EQ (std::count (locked.begin(), locked.end(), juce::String ("DelayChooser")), 3);
    EXPECT_TRUE (window->sectionLockFlags()[2]);

    auto& source = window->mainPanel.sectionPanels[11];
    uitest::click (source, { 400.0f, 100.0f }, ctrlAlt);
    // The source's IDs follow at index 26, right after the delay section's 26, starting with its
    // tree name.
    EXPECT_EQ (presets().getLockedIds()[26], "LFO_1") << "a source's tree name comes first";

    // The masks are hidden so the snapshot shows only the outlines.
    window->addRemoveMaskPanels (false);
    auto image = uitest::snapshot (*window, "main-window-locked");
    const auto red = juce::Colours::red;
    // Section 2 is (10, 0, 260, 92) in the panel: its outline runs 1 pixel inside, at y = 68 + 1 along the top.
    EXPECT_GT (uitest::countNear (image, Rect (30, 68, 220, 3), red, 90), 20) << "delay section outlined";
    // Source 1's outline top lies 1 pixel inside the modulation panel's top at 373.
    EXPECT_GT (uitest::countNear (image, Rect (30, 373, 300, 3), red, 90), 20) << "source 1 outlined";
    EXPECT_EQ (uitest::countNear (image, Rect (300, 68, 400, 3), red, 90), 0) << "nothing else";

    // The masks were hidden above, so they are shown again before the second click.
    window->modifierKeysChanged (ctrlAlt);
    // A second click on a locked section unlocks it.
    uitest::click (delay, { 20.0f, 20.0f }, ctrlAlt);
    EXPECT_EQ (presets().getLockedIds(), juce::StringArray ("LFO_1", "isOn_lfo-1", "freq_lfo-1", "freq_lfo-1LFOnum",
                                                            "freq_lfo-1LFOamount", "rate_lfo-1", "rate_lfo-1LFOnum",
                                                            "rate_lfo-1LFOamount", "shape_lfo-1", "syncChoice_lfo-1"))
        << "unlocking removes every repeat and only the section's own IDs";
    EXPECT_FALSE (window->sectionLockFlags()[2]);

    window->addRemoveMaskPanels (false);
    image = uitest::snapshot (*window, "main-window-source-locked");
    EXPECT_EQ (uitest::countNear (image, Rect (30, 68, 220, 3), red, 90), 0) << "delay outline gone";
}

TEST_F (MainWindowTest, SelectorMarksLockedSourcesInTheSamePaint)
{
    presets().setLockedIds (LockSections::sourceIds (3));
    // Applies the list at once, without waiting for a flagged tick.
    window->updateBypassPanels();
    const auto image = uitest::snapshot (*window, "main-window-source3-locked");
    // Index 2 is source 3's button; no other button is marked.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (window->lfoSelector->lockedMarks[i], i == 2) << "source " << i + 1;

    auto& button = selectorButton (3);
    const auto area = window->getLocalArea (&button, button.getLocalBounds());
    // The red mark is already in this snapshot; no later paint is needed to show it.
    EXPECT_GT (uitest::countNear (image, area, juce::Colours::red, 90), 10) << "drawn in the snapshot's own pass";
    const auto four = window->getLocalArea (&selectorButton (4), selectorButton (4).getLocalBounds());
    EXPECT_EQ (uitest::countNear (image, four, juce::Colours::red, 90), 0);
}

// Without a source shown yet (empty name) no mask may go over the modulation panel, and certainly not the
// band width section's.
TEST_F (MainWindowTest, NoSourceShownMeansNoSourceMask)
{
    window->lfoPanel.currentName = {};
    // Shows the masks directly, as the Ctrl+Alt handling does.
    window->addRemoveMaskPanels (true);
    const std::vector<int> expected { 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    EXPECT_EQ (shownMasks(), expected);
    // Section 10's mask stays in the main panel; it is not moved onto the modulation panel.
    EXPECT_EQ (window->mainPanel.sectionPanels[10].getParentComponent(), &window->mainPanel);

    // The band width section locked: outlined where it is, and no outline goes round the modulation panel.
    window->addRemoveMaskPanels (false);
    presets().setLockedIds (LockSections::sectionIds (10));
    window->updateBypassPanels();
    const auto image = uitest::snapshot (*window, "main-window-no-source-shown");
    const auto red = juce::Colours::red;
    // The band width outline's top lies near y 171 in window coordinates.
    EXPECT_GT (uitest::countNear (image, Rect (740, 170, 60, 3), red, 90), 10) << "band width outlined";
    EXPECT_EQ (uitest::countNear (image, Rect (30, 373, 760, 3), red, 90), 0);
}

//==============================================================================
TEST_F (MainWindowTest, DefaultLookAndFeelGoesWithTheLastWindow)
{
    // While a window exists, the global default look-and-feel is the editor's.
    auto isEditors = [] { return dynamic_cast<LookAndFeelCustom*> (&juce::LookAndFeel::getDefaultLookAndFeel()); };
    ASSERT_NE (isEditors(), nullptr);

    auto second = std::make_unique<MainWindow> (obj());
    // Both windows use one look-and-feel object.
    EXPECT_EQ (&second->getEditorLookAndFeel(), &window->getEditorLookAndFeel()) << "one object for all windows";
    second.reset();
    EXPECT_EQ (isEditors(), &window->getEditorLookAndFeel()) << "the first window still draws with it";

    window.reset();
    // Once the last window is gone, the default no longer points at the editor's look-and-feel.
    EXPECT_EQ (isEditors(), nullptr) << "nothing is left pointing at a deleted look-and-feel";
}

//==============================================================================
TEST_F (MainWindowTest, SnapshotsAtThreeScales)
{
    // With the source editors the window builds itself.
    window.reset();
    // Built with the standard editor factories this time, without the counting draw editor.
    MainWindow shown (obj());
    shown.setBounds (0, 0, 820, 620);
    uitest::pumpPending();
    for (const float scale : { 0.5f, 1.0f, 2.0f })
    {
        const auto image = uitest::snapshot (shown, "main-window-x" + juce::String (scale), scale);
        EXPECT_EQ (image.getWidth(), juce::roundToInt (820 * scale));
        EXPECT_EQ (image.getHeight(), juce::roundToInt (620 * scale));
        // y 612 lies between the modulation panel's bottom at 608 and the window's bottom at 620.
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 200, 612, scale), Palette::backgroundColour))
            << "below the modulation panel";
        // (400, 500) lies inside the modulation panel, which spans y 373 to 608.
        EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 400, 500, scale), Palette::panelColour, 12))
            << "the modulation panel";
    }
}

// The palette stored by an earlier editor comes back in a new window, also in the toggles that copied the
// accent colour when they were built.
TEST_F (MainWindowTest, NewWindowAppliesTheStoredPaletteEverywhere)
{
    // Stores palette 3 in the user settings; apply(0) then resets the current palette, so the new
    // window has to read the stored choice itself.
    ASSERT_TRUE (UserSettings().choosePalette (3));
    const auto pastel2 = juce::Colour (Palettes::schemes()[3].primary);
    Palettes::apply (0);

    MainWindow second (obj());
    EXPECT_EQ (Palette::primaryColour, pastel2);
    // The toggle copies the accent colour when it is built, so it must already carry the stored
    // palette.
    EXPECT_EQ (second.mainPanel.midiNoteToggle->getOnColour(), pastel2);
    for (auto& strip : second.lfoPanel.lfoControls)
        EXPECT_EQ (strip->enableToggle->getOnColour(), pastel2);
}

//==============================================================================
TEST_F (MainWindowTest, AboutOverlayHidesTheLockOutlines)
{
    presets().setLockedIds (LockSections::sectionIds (4));
    window->updateBypassPanels();
    // Section 4 moved down by 68 and reduced by 1, keeping only its top two rows: where its
    // outline's top edge is drawn.
    const Rect feedbackTop (MainPanelLayout::compute (820).sections[4].translated (0, 68).reduced (1).withHeight (2));
    EXPECT_GT (uitest::countNear (uitest::snapshot (*window, "main-window-feedback-locked"), feedbackTop,
                                  juce::Colours::red, 90), 10);

    // A press on the About button shows the overlay over the whole window, in front of every other
    // child.
    window->aboutButton.mouseDown (uitest::mouseEvent (window->aboutButton, { 20.0f, 20.0f }));
    ASSERT_TRUE (window->aboutButton.aboutComponent.isVisible());
    EXPECT_EQ (window->aboutButton.aboutComponent.getParentComponent(), window.get());
    EXPECT_EQ (window->aboutButton.aboutComponent.getBounds(), window->getLocalBounds());
    EXPECT_GT (window->getIndexOfChildComponent (&window->aboutButton.aboutComponent),
               window->getIndexOfChildComponent (window->burgerButton.get()))
        << "in front of the burger";
    const auto withAbout = uitest::snapshot (*window, "main-window-about");
    // With the overlay up, no outline is drawn along the section's top.
    EXPECT_EQ (uitest::countNear (withAbout, feedbackTop, juce::Colours::red, 90), 0);
}

// The burger's menu draws with the editor's look-and-feel even when the host's default is another one.
TEST_F (MainWindowTest, BurgerMenuCarriesItsLookAndFeel)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "a menu opens as a window of its own";

    uitest::showOnDesktop (*window);
    // Swaps the default look-and-feel for a plain one for the test's span; previous is declared
    // before other, so it captures the old default before the constructor replaces it.
    struct HostDefault
    {
        HostDefault() { juce::LookAndFeel::setDefaultLookAndFeel (&other); }
        ~HostDefault() { juce::LookAndFeel::setDefaultLookAndFeel (previous); }
        juce::LookAndFeel* previous = &juce::LookAndFeel::getDefaultLookAndFeel();
        juce::LookAndFeel_V4 other;
    } hostDefault;

    // The click opens the menu at once; no message loop runs here, so nothing else can close it first.
    window->burgerButton->onClick();
    auto menuWindow = [] { return juce::Component::getCurrentlyModalComponent(); };
    ASSERT_NE (menuWindow(), nullptr);
    // The open menu draws with the editor's look-and-feel, not with the default the host set.
    EXPECT_EQ (&menuWindow()->getLookAndFeel(), &window->getEditorLookAndFeel());

    juce::PopupMenu::dismissAllActiveMenus();
    // The menu closes through the message loop, so the loop runs until no modal component is left.
    uitest::pumpUntil ([&] { return menuWindow() == nullptr; }, 3000);
    window->removeFromDesktop();
}

TEST_F (MainWindowTest, MenuShowsAboutAndChoosesPalettes)
{
    EXPECT_TRUE (window->menu.perform (MainMenu::settings));
    EXPECT_TRUE (window->aboutButton.aboutComponent.isVisible());
    EXPECT_EQ (window->aboutButton.aboutComponent.getParentComponent(), window.get());

    const auto blue = juce::Colour (Palettes::schemes()[1].primary);
    // Menu items count from 1 and schemes from 0: item 2 is scheme 1, as item 1 is the default and
    // item 5 is scheme 4 in the refresh tests.
    EXPECT_TRUE (window->menu.perform (2));  // "Blue"
    EXPECT_EQ (Palette::primaryColour, blue);
    EXPECT_EQ (window->mainPanel.midiNoteToggle->getOnColour(), blue) << "copied colours follow the choice";
    for (auto& strip : window->lfoPanel.lfoControls)
        EXPECT_EQ (strip->enableToggle->getOnColour(), blue);
    // The choice is stored under scheme index 1, so a later window can restore it.
    EXPECT_EQ (UserSettings().getPaletteIndex(), 1);
}

// In the editor shell: the window is scaled with the editor, and its menu's "Default Size" reaches the editor.
TEST_F (MainWindowTest, InsideTheEditorShell)
{
    window.reset();
    OrvanelAudioProcessorEditor editor (processor, [] (OrvanelAudioProcessor& p) {
        return std::make_unique<MainWindow> (*p.processorObj);
    });
    auto* shown = dynamic_cast<MainWindow*> (&editor.getMainWindow());
    ASSERT_NE (shown, nullptr);

    // 1230 × 930 is 1.5 times 820 × 620, so the window keeps its own size and takes a 1.5 scale.
    editor.setSize (1230, 930);
    EXPECT_EQ (shown->getBounds(), Rect (0, 0, 820, 620)) << "laid out at its own size, scaled as a whole";
    EXPECT_EQ (shown->getTransform(), juce::AffineTransform::scale (1.5f));
    EXPECT_FLOAT_EQ (obj().uiScale.load(), 1.5f);

    // Default Size resizes the editor to 820 × 620 and resets the stored scale to 1.
    EXPECT_TRUE (shown->menu.perform (MainMenu::defaultSize));
    EXPECT_EQ (editor.getWidth(), 820);
    EXPECT_EQ (editor.getHeight(), 620);
    EXPECT_FLOAT_EQ (obj().uiScale.load(), 1.0f);
    uitest::pumpPending();  // the modulation panel's first source
    uitest::snapshot (editor, "main-window-in-editor");
}
