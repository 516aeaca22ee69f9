// The editor is a view. Building it (on the message thread or, as a Linux VST3 host does, on another thread
// under the message-manager lock), showing and hiding its parts, following the host, preset loads, state
// restores, undo and redo and palette changes write no parameter, tell the host nothing and change no
// modulation source's sound. Only a person's gesture writes.

#include "core/PluginEditor.h"
#include "core/ProcessorTestSupport.h"
#include "modulation/SourceTree.h"
#include "presets/PresetService.h"
#include "support/HostRecorder.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/modulation/DrawContainer.h"
#include "ui/modulation/DrawModel.h"
#include "ui/modulation/StepSeqContainer.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

namespace
{
juce::String stateText (juce::AudioProcessor& p) { return savedStateText (p); }

class EditorView : public ::testing::Test
{
protected:
    EditorView() { prepare (processor, 48000.0, 256); }

    ~EditorView() override
    {
        window.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    ValueTreeHandler& bridge() { return bridgeOf (processor); }
    LFOProcessor& engine() { return bridge().lfoProcessor; }
    VRX_LFO& source (int n) { return *engine().getLfo (juce::String (n)); }
    juce::ValueTree sourceTree (int n) { return bridge().apvts.state.getChildWithName ("LFO_" + juce::String (n)); }
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *bridge().apvts.getParameter (id); }

    void hostSets (const juce::String& id, float plain) { host.hostSets (parameter (id), plain); }

    void open (int settleMilliseconds = 80)
    {
        window = std::make_unique<MainWindow> (*processor.processorObj);
        window->setBounds (0, 0, 820, 620);
        settle (settleMilliseconds);
    }

    // Lets every timer of the editor and the engine run a few times.
    static void settle (int milliseconds = 80)
    {
        uitest::pumpUntil ([] { return false; }, milliseconds);
    }

    // Chooses the shown source as the source selector does.
    void show (int n)
    {
        window->lfoPanel.lfoChooser->setSelectedId (n, juce::sendNotificationSync);
        settle();
    }

    // Host-side work that tells the host about its own changes (a load, a restore): not the editor's.
    template <typename Work>
    void asHost (Work&& work)
    {
        host.expecting = true;
        work();
        host.expecting = false;
    }

    void expectHostHeardNothing()
    {
        EXPECT_TRUE (host.events().empty()) << ::testing::PrintToString (host.events());
    }

    maintest::ScopedHome home;
    uitest::PaletteRestorer palette;
    OrvanelAudioProcessor processor;
    HostRecorder host { processor };
    std::unique_ptr<MainWindow> window;
};
} // namespace

//==============================================================================
// The Linux VST3 wrapper's way: the host's thread builds the editor under the message-manager lock while
// the message loop runs on its own thread; right after, the host moves an amount from 50 (every value box's
// starting value) to 40 off the message thread. Nothing the editor queued while being built reaches a
// parameter: the amount stays 40, everything else as it was, and the host hears only its own change.
TEST_F (EditorView, ConcurrencyBuiltUnderTheLockOnTheHostsThreadWritesNothing)
{
    hostSets ("InputGainLFOamount", 50.0f);
    hostSets ("DelayChooser", 1.0f);
    hostSets ("Delay", 14.504f);
    hostSets ("MidiTrans", -3.0f);
    const auto before = stateText (processor);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::atomic<bool> built { false }, done { false };
    std::thread hostThread ([&]
    {
        {
            const juce::MessageManagerLock lock;
            editor.reset (processor.createEditorIfNeeded());
        }
        host.hostSets (parameter ("InputGainLFOamount"), 40.0f);
        built = true;
        juce::Thread::sleep (200);
        {
            const juce::MessageManagerLock lock;
            editor.reset();
        }
        done = true;
    });
    ASSERT_TRUE (uitest::pumpUntil ([&] { return done.load(); }, 10000));
    hostThread.join();
    settle();

    EXPECT_TRUE (built);
    EXPECT_EQ (plainOf (processor, "InputGainLFOamount"), 40.0f);
    const auto expected = before.replace ("id=\"InputGainLFOamount\" value=\"50.0\"", "id=\"InputGainLFOamount\" value=\"40.0\"");
    ASSERT_NE (expected, before);
    EXPECT_EQ (stateText (processor), expected);
    expectHostHeardNothing();
}

// Undo and Redo of a source's shape on the message thread, racing a restore on the host's thread: the step
// was made on the state before the restore, so it either lands before the restore (which then replaces it)
// or not at all. Afterwards the instance saves exactly what a twin without an editor saves after the same
// restore, and the strip and the shown editor show the restored shape. Half of the rounds press Undo or Redo
// at once, the other half the moment the restore's values can be seen, while the host's thread is still
// telling the listeners. The strip hears the shape inside the parameter's listener, whose lock the restore
// takes inside the tree's lock, so the rounds also show that the two threads never wait for each other.
TEST_F (EditorView, ConcurrencyUndoingAShapeWhileTheHostRestores)
{
    // What the host restores: source 1 on Chaos (1) or on Step (2), and more that the person's state lacks.
    const auto restoredState = [] (int shape)
    {
        OrvanelAudioProcessor other;
        setPlain (other, "shape_lfo-1", (float) shape);
        setPlain (other, "Feedback", 0.3f * (float) shape);
        bridgeOf (other).apvts.state.getChildWithName ("LFO_1").setProperty (SourceTree::numSteps, 5 + shape, nullptr);
        other.processorObj->presetService->setLockedIds ({ "DryWet", "LFO_" + juce::String (2 + shape) });
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    };
    const juce::MemoryBlock restored[] = { {}, restoredState (1), restoredState (2) };

    open();
    show (1);
    juce::MemoryBlock start;
    processor.getStateInformation (start);
    ASSERT_EQ (plainOf (processor, "shape_lfo-1"), 0.0f);
    auto& strip = *window->lfoPanel.stripFor (1);
    auto& shape = parameter ("shape_lfo-1");
    OrvanelAudioProcessor twin;
    prepare (twin, 48000.0, 256);

    host.expecting = true;
    constexpr int rounds = 40;
    for (int round = 0; round < rounds; ++round)
    {
        // The person picks Chaos or Step on the drawn shape; a Redo round takes it back first. The host then
        // restores the third shape, so neither the undone nor the redone shape can pass for the restored one.
        processor.setStateInformation (start.getData(), (int) start.getSize());
        settle (10);
        const int picked = 1 + round % 2, hostShape = 3 - picked;
        const bool redo = round % 4 >= 2, whenSeen = round % 8 >= 4;
        uitest::click (*strip.shapeSelector->getButton (picked), { 5.0f, 5.0f });
        uitest::pumpPending();
        ASSERT_EQ (plainOf (processor, "shape_lfo-1"), (float) picked) << "round " << round;
        if (redo)
        {
            window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false);
            ASSERT_EQ (plainOf (processor, "shape_lfo-1"), 0.0f) << "round " << round;
        }

        const auto& state = restored[hostShape];
        const float hostShapeValue = shape.convertTo0to1 ((float) hostShape);
        std::atomic<bool> go { false }, done { false };
        std::thread hostThread ([&]
        {
            while (! go)
                std::this_thread::yield();
            processor.setStateInformation (state.getData(), (int) state.getSize());
            done = true;
        });
        go = true;
        if (whenSeen)
            while (shape.getValue() != hostShapeValue && ! done)
                std::this_thread::yield();
        window->getCommandManager().invokeDirectly (redo ? MainWindow::redoCommand : MainWindow::undoCommand, false);
        ASSERT_TRUE (uitest::pumpUntil ([&] { return done.load(); }, 10000)) << "round " << round;
        hostThread.join();
        settle (20);

        twin.setStateInformation (state.getData(), (int) state.getSize());
        bridgeOf (twin).lfoProcessor.runPendingUpdates();
        const auto where = juce::String (redo ? "Redo" : "Undo") + (whenSeen ? " once the restore shows" : " at once")
                         + ", round " + juce::String (round);
        ASSERT_EQ (stateText (processor), stateText (twin)) << where;
        EXPECT_EQ (plainOf (processor, "shape_lfo-1"), (float) hostShape) << where;
        EXPECT_EQ (strip.shapeCombo->getSelectedItemIndex(), hostShape) << where;
        for (int button = 0; button < 3; ++button)
            EXPECT_EQ (strip.shapeSelector->getButton (button)->getToggleState(), button == hostShape) << where;
        // The panel follows a shape set on another thread at its timer's next turn.
        auto* const shownEditor = hostShape == 1 ? window->lfoPanel.chaosContainer.get() : window->lfoPanel.stepSeqContainer.get();
        EXPECT_TRUE (uitest::pumpUntil ([&] { return window->lfoPanel.visibleEditor() == shownEditor; }, 5000))
            << where << ": shows " << (window->lfoPanel.visibleEditor() == window->lfoPanel.drawContainer.get() ? "Draw"
                                       : window->lfoPanel.visibleEditor() == window->lfoPanel.chaosContainer.get() ? "Chaos"
                                       : window->lfoPanel.visibleEditor() == window->lfoPanel.stepSeqContainer.get() ? "Step" : "none");
        EXPECT_EQ (source (1).sourceKind, bridgeOf (twin).lfoProcessor.getLfo ("1")->sourceKind) << where;
        if (HasFailure())
            break;
    }
    host.expecting = false;
}

// Opening the editor with the synced delay between the dotted-triplet grid's points, and following the
// host's Triplet and Dotted switches, leave "Delay" where the host put it.
TEST_F (EditorView, OpeningAndFollowingTheTempoGridLeaveTheDelay)
{
    hostSets ("DelayChooser", 1.0f);
    hostSets ("Delay", 14.504f);
    open();
    EXPECT_EQ (plainOf (processor, "Delay"), 14.504f);

    std::thread ([this] { hostSets ("Dotted", 0.0f); }).join();
    settle();
    hostSets ("Triplet", 0.0f);
    settle();
    EXPECT_EQ (window->mainPanel.delay->knob->getTextValueSuffix(), "simple");
    EXPECT_EQ (plainOf (processor, "Delay"), 14.504f);
    window.reset();
    settle();
    EXPECT_EQ (plainOf (processor, "Delay"), 14.504f);
    expectHostHeardNothing();
}

// Source 2 shown as "Chaos", then source 1; a preset whose source 2 is "Draw" but whose tree keeps
// "ChaosMode" 2 makes source 2 a drawn wave again (kind 0), however long the editor stays open.
TEST_F (EditorView, AHiddenRandomEditorLeavesADrawSourceAloneAfterAPresetLoad)
{
    OrvanelAudioProcessor other;
    setPlain (other, "shape_lfo-2", 0.0f);
    bridgeOf (other).apvts.state.getChildWithName ("LFO_2").setProperty (SourceTree::chaosMode, 2, nullptr);
    const auto presetFile = home.home.folder.getChildFile ("DrawTwo.brv");
    ASSERT_TRUE (bridgeOf (other).apvts.copyState().createXml()->writeTo (presetFile));

    hostSets ("shape_lfo-2", 1.0f);
    sourceTree (2).setProperty (SourceTree::chaosMode, 2, nullptr);
    open();
    show (2);
    ASSERT_EQ (window->lfoPanel.visibleEditor(), window->lfoPanel.chaosContainer.get());
    ASSERT_EQ (source (2).sourceKind, 4);
    show (1);

    asHost ([&] { ASSERT_TRUE (processor.processorObj->presetService->loadPreset (presetFile)); });
    settle (200);
    EXPECT_EQ (source (2).sourceKind, 0);
    expectHostHeardNothing();
}

namespace
{
// Source 1 on "Step" in "Cycle" (step mode 0), shown.
class ShownCycleSource : public EditorView
{
protected:
    ShownCycleSource()
    {
        hostSets ("shape_lfo-1", 2.0f);
        sourceTree (1).setProperty (SourceTree::stepsSeqMode, 1, nullptr);
        engine().refreshLFOProp();
        open();
        show (1);
    }

    void expectCycle (const char* after, int round)
    {
        ASSERT_EQ (window->lfoPanel.visibleEditor(), window->lfoPanel.stepSeqContainer.get()) << after << " " << round;
        ASSERT_EQ (source (1).stepMode, 0) << after << " " << round;
    }
};
} // namespace

// Neither state restores nor preset loads of that state leave the shown step sequence in "Step" mode.
TEST_F (ShownCycleSource, StaysInCycleModeThroughRestoresAndPresetLoads)
{
    ASSERT_EQ (source (1).stepMode, 0);
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const auto presetFile = home.home.folder.getChildFile ("Cycle.brv");
    ASSERT_TRUE (bridge().apvts.copyState().createXml()->writeTo (presetFile));

    for (int round = 0; round < 50; ++round)
    {
        asHost ([&] { processor.setStateInformation (saved.getData(), (int) saved.getSize()); });
        settle (round % 5 == 0 ? 40 : 5);
        expectCycle ("restore", round);
    }
    for (int round = 0; round < 50; ++round)
    {
        asHost ([&] { ASSERT_TRUE (processor.processorObj->presetService->loadPreset (presetFile)); });
        settle (round % 5 == 0 ? 40 : 5);
        expectCycle ("preset load", round);
    }
    expectHostHeardNothing();
}

// A palette change repaints; it reloads nothing into a source.
TEST_F (ShownCycleSource, KeepsCycleModeThroughAPaletteChange)
{
    for (int paletteItem = 1; paletteItem <= 5; ++paletteItem)
    {
        ASSERT_TRUE (window->menu.perform (paletteItem));
        settle (20);
        expectCycle ("palette", paletteItem);
    }
    expectHostHeardNothing();
}

// A step drawn into source 1, then source 2 shown: Undo takes the step back out of source 1's sound, though
// its editor is hidden, and Redo puts it in again.
TEST_F (ShownCycleSource, UndoAndRedoReachAHiddenSourcesSound)
{
    auto& view = dynamic_cast<StepSeqContainer&> (*window->lfoPanel.stepSeqContainer).stepSeq;
    ASSERT_EQ (source (1).stepTable[0], 0.5f);
    const auto button = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const juce::Point<float> top (4.0f, 1.0f);
    view.mouseDown (uitest::mouseEvent (view, top, button, 1, top));
    view.mouseDrag (uitest::mouseEvent (view, top, button, 1, top, true));
    view.mouseUp (uitest::mouseEvent (view, top, {}, 1, top, true));
    const float drawn = source (1).stepTable[0];
    ASSERT_GT (drawn, 0.9f);

    show (2);
    asHost ([&] { window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false); });
    EXPECT_EQ (source (1).stepTable[0], 0.5f);
    asHost ([&] { window->getCommandManager().invokeDirectly (MainWindow::redoCommand, false); });
    EXPECT_EQ (source (1).stepTable[0], drawn);
    expectHostHeardNothing();
}

// Source 3 was shown on "Draw" (its drawn editor loaded its curve) and is hidden again; the host switches it
// to "Step" from its own thread. It steps as its tree says ("Cycle"), shown or not.
TEST_F (EditorView, AHiddenSourceSwitchedToStepByTheHostPlaysItsStoredStepMode)
{
    open();
    show (3);
    ASSERT_EQ (window->lfoPanel.visibleEditor(), window->lfoPanel.drawContainer.get());
    show (1);

    std::thread ([this] { hostSets ("shape_lfo-3", 2.0f); }).join();
    settle();
    EXPECT_EQ (source (3).sourceKind, 1);
    EXPECT_EQ (source (3).stepMode, 0);
    show (3);
    EXPECT_EQ (source (3).stepMode, 0);
    expectHostHeardNothing();
}

//==============================================================================
// Random sequences of what hosts and users do around an editor, checked against a twin instance that has no
// editor. Both receive the same host-side events: state restores and preset loads (from the host's thread
// too), automation of any parameter, saves. The windowed one also receives what only a view sees: showing
// each source, palette changes, resizing, closing and reopening the window, the Ctrl+Alt masks, Undo with
// nothing to undo. After every such event the two save the same state to the byte, their sources play the
// same tables (random draws aside), and the windowed one's host has heard nothing. The person's gestures
// (knob drags, drops, Shift-clicks, typed values, drawn and step edits, Undo, Redo) go to the windowed one
// only: its host hears each changed parameter inside one begin/end, with the value the saved state holds,
// and the twin then takes the saved state. Each Undo takes back exactly the last gesture not yet taken back
// (the state is the one saved just before it), each Redo gives back exactly the state after it, and with
// nothing to take back or give back they change nothing. Restores and preset loads end the history. Host
// automation does not, and is never undone: where the host set a parameter since a gesture, what that
// gesture changed takes its value from before (after, for Redo) the gesture, a parameter the host set left
// out, and everything else stays as it was just before the Undo or Redo.
namespace
{
const char* const sourceBases[] = { "isOn_lfo-", "syncChoice_lfo-", "freq_lfo-", "shape_lfo-", "rate_lfo-" };

struct Snapshot
{
    juce::MemoryBlock state;
    juce::File preset;
};

std::vector<float> normalisedValues (juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// A saved state as one entry per value: the root's attributes, each parameter's value by its ID, and every
// attribute of every other tree by its path.
using FlatState = std::map<juce::String, juce::String>;

void flattenInto (FlatState& flat, const juce::XmlElement& element, const juce::String& path)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
        flat[path + "@" + element.getAttributeName (i)] = element.getAttributeValue (i);
    int index = 0;
    for (auto* child : element.getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
            flat["PARAM " + child->getStringAttribute ("id")] = child->getStringAttribute ("value");
        else
            flattenInto (flat, *child, path + "/" + child->getTagName() + "[" + juce::String (index) + "]");
        ++index;
    }
}

FlatState flatten (const juce::String& stateText)
{
    FlatState flat;
    if (const auto xml = juce::parseXML (stateText))
        flattenInto (flat, *xml, {});
    return flat;
}

juce::String valueIn (const FlatState& flat, const juce::String& key)
{
    const auto found = flat.find (key);
    return found != flat.end() ? found->second : juce::String ("(absent)");
}

// One of the person's gestures as the history should hold it: the states saved just before and just after
// it, and the parameters the host has set since it was made.
struct RecordedGesture
{
    juce::String before, after;
    std::set<juce::String> setByHost;
};

juce::TextEditor* textEditorOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getCurrentTextEditor();
    return nullptr;
}

class EditorViewRandomised : public EditorView
{
protected:
    EditorViewRandomised() { prepare (twin, 48000.0, 256); }

    // A state that gives every source random parameters, texts and laws, and the delay random tempo
    // settings; saved as a state block and as a preset file.
    Snapshot makeSnapshot (juce::Random& r, int index)
    {
        OrvanelAudioProcessor p;
        auto& tree = bridgeOf (p).apvts;
        for (int n = 1; n <= 8; ++n)
        {
            const auto s = juce::String (n);
            setPlain (p, "isOn_lfo-" + s, (float) r.nextInt (2));
            setPlain (p, "syncChoice_lfo-" + s, (float) r.nextInt (2));
            setPlain (p, "freq_lfo-" + s, 0.01f + 19.99f * r.nextFloat());
            setPlain (p, "shape_lfo-" + s, (float) r.nextInt (3));
            setPlain (p, "rate_lfo-" + s, (float) r.nextInt (32));

            DrawModel::DrawState curve;
            DrawModel::makeStandardCurve (curve, 1 + r.nextInt (8));
            curve.expMode = r.nextBool();
            juce::String steps;
            for (int i = 0; i < 64; ++i)
                steps << SourceTree::formatNumber (r.nextFloat() * 2.0 - 1.0) << ";";

            auto sourceTree = tree.state.getChildWithName ("LFO_" + s);
            sourceTree.setProperty (SourceTree::wtPoints, DrawModel::pointsText (curve), nullptr);
            sourceTree.setProperty (SourceTree::wtExp, DrawModel::curveText (curve), nullptr);
            sourceTree.setProperty (SourceTree::steps, steps, nullptr);
            sourceTree.setProperty (SourceTree::numSteps, 2 + r.nextInt (63), nullptr);
            sourceTree.setProperty (SourceTree::stepsSeqMode, 1 + r.nextInt (2), nullptr);
            sourceTree.setProperty (SourceTree::chaosMode, 1 + r.nextInt (3), nullptr);
        }
        setPlain (p, "DelayChooser", (float) r.nextInt (3));
        setPlain (p, "Triplet", (float) r.nextInt (2));
        setPlain (p, "Dotted", (float) r.nextInt (2));
        setPlain (p, "Delay", 20.0f * r.nextFloat());

        Snapshot snapshot;
        p.getStateInformation (snapshot.state);
        snapshot.preset = home.home.folder.getChildFile ("Random" + juce::String (index) + ".brv");
        EXPECT_TRUE (bridgeOf (p).copyState().createXml()->writeTo (snapshot.preset));
        return snapshot;
    }

    // What the timers of the engines and the editor do at their next turns.
    void turn()
    {
        uitest::pumpPending();
        engine().runPendingUpdates();
        bridgeOf (twin).lfoProcessor.runPendingUpdates();
        if (window != nullptr)
        {
            for (auto& strip : window->lfoPanel.lfoControls)
                strip->deliverPendingShape();
            window->timerCallback();
        }
        uitest::pumpPending();
    }

    // A host-side event: the same to both instances, on the same thread.
    template <typename Work>
    void toBoth (bool ownThread, Work&& work)
    {
        asHost ([&] { ownThread ? std::thread ([&] { work (processor); }).join() : work (processor); });
        ownThread ? std::thread ([&] { work (twin); }).join() : work (twin);
    }

    void expectTwinsAgree (const juce::String& where)
    {
        ASSERT_EQ (stateText (processor), stateText (twin)) << where;
        for (int n = 1; n <= 8; ++n)
        {
            auto& ours = source (n);
            auto& theirs = *bridgeOf (twin).lfoProcessor.getLfo (juce::String (n));
            SCOPED_TRACE (where + ", source " + juce::String (n));
            ASSERT_EQ (ours.sourceKind, theirs.sourceKind);
            ASSERT_EQ (ours.stepMode, theirs.stepMode);
            ASSERT_EQ (ours.numSteps, theirs.numSteps);
            for (int i = 0; i < VRX_LFO::tableSize; ++i)
                ASSERT_EQ (ours.drawnTable[i], theirs.drawnTable[i]) << "drawn entry " << i;
            for (int i = 0; i < VRX_LFO::maxSteps; ++i)
                ASSERT_EQ (ours.stepTable[i], theirs.stepTable[i]) << "step " << i;
        }
    }

    // The host heard each parameter the gesture changed inside one begin/end, last with the value the
    // state now holds, and nothing of the parameters it left alone but, at most, one begin/end.
    void expectOneGesturePerChange (const std::vector<float>& before, const juce::String& where)
    {
        const auto after = normalisedValues (processor);
        const auto events = host.events();
        const auto& parameters = processor.getParameters();
        for (size_t i = 0; i < after.size(); ++i)
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[(int) i])->paramID.toStdString();
            std::vector<std::string> own;
            for (const auto& e : events)
                if (e == "begin " + id || e == "end " + id || e.rfind ("change " + id + " ", 0) == 0)
                    own.push_back (e);
            if (before[i] == after[i])
            {
                ASSERT_TRUE (own.empty() || own == std::vector<std::string> ({ "begin " + id, "end " + id }))
                    << where << ": " << ::testing::PrintToString (own);
                continue;
            }
            ASSERT_GE (own.size(), 3u) << where << ": " << id << " changed unheard";
            ASSERT_EQ (own.front(), "begin " + id) << where;
            ASSERT_EQ (own.back(), "end " + id) << where;
            for (size_t k = 1; k + 1 < own.size(); ++k)
                ASSERT_EQ (own[k].rfind ("change ", 0), 0u) << where << ": " << ::testing::PrintToString (own);
            ASSERT_EQ (own[own.size() - 2], "change " + id + " " + std::to_string (after[i])) << where;
        }
    }

    // One of the person's gestures through the window's own handlers. Returns what it was.
    juce::String personGesture (juce::Random& r)
    {
        auto& panel = *knobs[(size_t) r.nextInt ((int) knobs.size())];
        const auto id = panel.knob->getName();
        const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
        switch (r.nextInt (7))
        {
            case 0:
            {
                auto& knob = *panel.knob;
                const juce::Point<float> from { knob.getWidth() / 2.0f, knob.getHeight() / 2.0f };
                const auto to = from.translated (0.0f, (float) (r.nextInt (61) - 30));
                knob.mouseDown (uitest::mouseEvent (knob, from, left, 1, from));
                knob.mouseDrag (uitest::mouseEvent (knob, to, left, 1, from, true));
                knob.mouseUp (uitest::mouseEvent (knob, to, {}, 1, from, true));
                return "drag " + id;
            }
            case 1:
            {
                const int n = 1 + r.nextInt (8);
                juce::Label sourceButton;
                panel.itemDropped ({ juce::var (juce::String (n)), &sourceButton, {} });
                return "drop source " + juce::String (n) + " on " + id;
            }
            case 2:
                uitest::click (*panel.knob, { 5.0f, 5.0f }, juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
                return "Shift-click " + id;
            case 3:
            {
                auto& box = *panel.numberBox;
                const auto range = box.getRange();
                const auto value = range.getStart() + r.nextDouble() * range.getLength();
                if (box.keyPressed (juce::KeyPress ('1', 0, (juce::juce_wchar) '1')))
                    if (auto* editor = textEditorOf (box))
                    {
                        editor->setText (juce::String (value, 2));
                        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                    }
                return "type " + juce::String (value, 2) + " into " + id;
            }
            case 4:
            {
                if (auto* draw = dynamic_cast<DrawContainer*> (window->lfoPanel.visibleEditor()))
                {
                    auto& view = draw->draw;
                    const juce::Point<float> from { view.getWidth() * r.nextFloat(), view.getHeight() * r.nextFloat() };
                    const auto to = from.translated (20.0f, -15.0f);
                    view.mouseDown (uitest::mouseEvent (view, from, left, 1, from));
                    view.mouseDrag (uitest::mouseEvent (view, to, left, 1, from, true));
                    view.mouseUp (uitest::mouseEvent (view, to, {}, 1, from, true));
                    return "draw in the drawn editor";
                }
                if (auto* steps = dynamic_cast<StepSeqContainer*> (window->lfoPanel.visibleEditor()))
                {
                    auto& view = steps->stepSeq;
                    const juce::Point<float> from { view.getWidth() * r.nextFloat(), view.getHeight() * r.nextFloat() };
                    const auto to = from.translated (30.0f, 10.0f);
                    view.mouseDown (uitest::mouseEvent (view, from, left, 1, from));
                    view.mouseDrag (uitest::mouseEvent (view, to, left, 1, from, true));
                    view.mouseUp (uitest::mouseEvent (view, to, {}, 1, from, true));
                    return "draw in the step editor";
                }
                return "nothing to draw in";
            }
            case 5:
                window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false);
                return "undo";
            default:
                window->getCommandManager().invokeDirectly (MainWindow::redoCommand, false);
                return "redo";
        }
    }

    // After an Undo (target: the state before the gesture, other: the state after it) or a Redo (the other
    // way round) of the gesture g; was: the state just before the Undo or Redo.
    void expectStepLanded (const RecordedGesture& g, const juce::String& target, const juce::String& other,
                           const juce::String& was, const juce::String& where)
    {
        const auto now = stateText (processor);
        if (g.setByHost.empty())
        {
            ASSERT_EQ (now, target) << where;
            return;
        }
        const auto wanted = flatten (target), left = flatten (other), previous = flatten (was), got = flatten (now);
        std::set<juce::String> keys;
        for (const auto* flat : { &wanted, &left, &previous, &got })
            for (const auto& entry : *flat)
                keys.insert (entry.first);
        for (const auto& key : keys)
        {
            const auto value = valueIn (wanted, key);
            const bool setByHost = key.startsWith ("PARAM ")
                                && g.setByHost.count (key.fromFirstOccurrenceOf ("PARAM ", false, false)) > 0;
            if (value == valueIn (left, key))
            {
                ASSERT_EQ (valueIn (got, key), valueIn (previous, key)) << where << ": " << key << " changed";
            }
            else if (! setByHost)
            {
                ASSERT_EQ (valueIn (got, key), value) << where << ": " << key;
            }
        }
    }

    // Keeps the history the test expects in step with one event that has run: a gesture (whatever), a
    // restore or preset load (ends the history) or host automation of a parameter (hostSet).
    void followHistory (const juce::String& what, const juce::String& before, bool gesture, bool endsHistory,
                        const juce::String& hostSet, const juce::String& where)
    {
        if (endsHistory)
        {
            undoable.clear();
            redoable.clear();
            return;
        }
        if (hostSet.isNotEmpty())
        {
            for (auto* list : { &undoable, &redoable })
                for (auto& g : *list)
                    g.setByHost.insert (hostSet);
            return;
        }
        if (! gesture)
            return;
        const auto after = stateText (processor);
        if (what == "undo" || what == "redo")
        {
            auto& from = what == "undo" ? undoable : redoable;
            auto& to = what == "undo" ? redoable : undoable;
            if (from.empty())
            {
                ASSERT_EQ (after, before) << where << ": with nothing to " << what;
                return;
            }
            auto g = from.back();
            from.pop_back();
            if (what == "undo")
                expectStepLanded (g, g.before, g.after, before, where);
            else
                expectStepLanded (g, g.after, g.before, before, where);
            to.push_back (std::move (g));
            return;
        }
        if (after != before)
        {
            undoable.push_back ({ before, after, {} });
            redoable.clear();
        }
    }

    void openWindow()
    {
        open (0);
        knobs.clear();
        for (auto* id : { "Feedback", "DryWet", "Color", "Overdrive", "InputGain", "GainFreq", "Randomness" })
            knobs.push_back (window->mainPanel.knobFor (id));
    }

    OrvanelAudioProcessor twin;
    std::vector<ParamPanel*> knobs;
    std::vector<RecordedGesture> undoable, redoable;
};
} // namespace

TEST_F (EditorViewRandomised, EverySourcePlaysAsARestoreOfTheSavedStateWouldMakeIt)
{
    constexpr int sequences = 200, eventsPerSequence = 30;
    juce::Random poolRandom (7);
    std::vector<Snapshot> pool;
    for (int i = 0; i < 6; ++i)
        pool.push_back (makeSnapshot (poolRandom, i));

    for (int sequence = 0; sequence < sequences; ++sequence)
    {
        const auto seed = (juce::int64) 20261213 + sequence;
        juce::Random r (seed);
        window.reset();
        const auto& start = pool[(size_t) r.nextInt ((int) pool.size())];
        toBoth (false, [&] (juce::AudioProcessor& p) { p.setStateInformation (start.state.getData(), (int) start.state.getSize()); });
        openWindow();
        host.clear();
        turn();
        undoable.clear();
        redoable.clear();

        for (int event = 0; event < eventsPerSequence; ++event)
        {
            juce::String what, hostSet;
            bool gesture = false, endsHistory = false;
            const auto before = normalisedValues (processor);
            const auto stateBefore = stateText (processor);
            switch (r.nextInt (12))
            {
                case 0:
                {
                    const auto& s = pool[(size_t) r.nextInt ((int) pool.size())];
                    const bool ownThread = r.nextBool();
                    what = "preset load of " + s.preset.getFileName() + (ownThread ? " on the host's thread" : "");
                    toBoth (ownThread, [&] (juce::AudioProcessor& p)
                    {
                        dynamic_cast<OrvanelAudioProcessor&> (p).processorObj->presetService->loadPreset (s.preset);
                    });
                    endsHistory = true;
                    break;
                }
                case 1:
                {
                    const auto& s = pool[(size_t) r.nextInt ((int) pool.size())];
                    const bool ownThread = r.nextBool();
                    what = "state restore of " + s.preset.getFileName() + (ownThread ? " from the host's thread" : "");
                    toBoth (ownThread, [&] (juce::AudioProcessor& p) { p.setStateInformation (s.state.getData(), (int) s.state.getSize()); });
                    endsHistory = true;
                    break;
                }
                case 2:
                case 3:
                {
                    const int index = r.nextInt (processor.getParameters().size());
                    const float value = r.nextFloat();
                    const bool ownThread = r.nextBool();
                    auto& ours = *processor.getParameters()[index];
                    auto& theirs = *twin.getParameters()[index];
                    what = "host sets " + ours.getName (64) + " to " + juce::String (value) + (ownThread ? " from its thread" : "");
                    const auto set = [&] { host.hostSetsNormalised (ours, value); theirs.setValueNotifyingHost (value); };
                    ownThread ? std::thread (set).join() : set();
                    hostSet = dynamic_cast<juce::AudioProcessorParameterWithID&> (ours).paramID;
                    break;
                }
                case 4:
                {
                    const int n = 1 + r.nextInt (8);
                    what = "show source " + juce::String (n);
                    if (window != nullptr)
                        window->lfoPanel.lfoChooser->setSelectedId (n, juce::sendNotificationSync);
                    break;
                }
                case 5:
                    what = "palette " + juce::String (event % 5) + ", resize, Ctrl+Alt masks";
                    if (window != nullptr)
                    {
                        window->menu.perform (1 + event % 5);
                        window->setSize (400 + r.nextInt (800), 300 + r.nextInt (600));
                        window->setSize (820, 620);
                        const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier);
                        window->modifierKeysChanged (ctrlAlt);
                        window->modifierKeysChanged ({});
                    }
                    break;
                case 6:
                    what = window != nullptr ? "close the editor" : "open the editor";
                    if (window != nullptr)
                        window.reset();
                    else
                        openWindow();
                    break;
                case 7:
                    what = "undo with nothing to undo";
                    if (window != nullptr && ! bridge().undoManager.canUndo())
                        window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false);
                    break;
                default:
                    if (window == nullptr)
                    {
                        what = "open the editor";
                        openWindow();
                        break;
                    }
                    gesture = true;
                    what = personGesture (r);
                    break;
            }
            turn();

            const auto where = "seed " + juce::String (seed) + ", event " + juce::String (event) + ": " + what;
            followHistory (what, stateBefore, gesture, endsHistory, hostSet, where);
            if (HasFailure())
                return;
            if (gesture)
            {
                expectOneGesturePerChange (before, where);
                host.clear();
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                twin.setStateInformation (saved.getData(), (int) saved.getSize());
                turn();
            }
            expectTwinsAgree (where);
            ASSERT_TRUE (host.events().empty()) << where << ": " << ::testing::PrintToString (host.events());
            if (HasFailure())
                return;
        }
    }
}
