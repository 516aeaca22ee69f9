// One gesture of the person's is one undo step and one host gesture; what the host writes is never an undo
// step, also when it lands while a knob is held; a state without some source trees plays their defaults and the window never writes them.

#include "core/ProcessorTestSupport.h"
#include "core/StateLock.h"
#include "modulation/SourceTree.h"
#include "presets/PresetService.h"
#include "support/HostRecorder.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/modulation/ChaosContainer.h"
#include "ui/modulation/DrawContainer.h"
#include "ui/modulation/StepSeqContainer.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace
{
juce::String stateText (juce::AudioProcessor& p) { return savedStateText (p); }

using Mods = juce::ModifierKeys;

class GestureUndo : public ::testing::Test
{
public:
    GestureUndo() { prepare (processor, 48000.0, 256); }

    ~GestureUndo() override
    {
        if (window != nullptr && window->isOnDesktop())
            window->removeFromDesktop();
        window.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    void open()
    {
        window = std::make_unique<MainWindow> (*processor.processorObj);
        window->setBounds (0, 0, 820, 620);
        uitest::showOnDesktop (*window);
        settle();
    }

    static void settle (int ms = 60) { uitest::pumpUntil ([] { return false; }, ms); }

    ValueTreeHandler& bridge() { return bridgeOf (processor); }

    juce::Point<float> centreOf (juce::Component& c)
    {
        return window->getLocalArea (&c, c.getLocalBounds()).getCentre().toFloat();
    }

    // A press, a drag upwards and a release on a knob, through the window's peer.
    void turnKnob (const juce::String& id, float pixelsUp)
    {
        auto& knob = *window->mainPanel.knobFor (id)->knob;
        const auto at = centreOf (knob);
        const Mods left (Mods::leftButtonModifier);
        uitest::sendToWindow (*window, at);
        uitest::sendToWindow (*window, at, left);
        for (int i = 1; i <= 4; ++i)
            uitest::sendToWindow (*window, at.translated (0.0f, -pixelsUp * (float) i / 4.0f), left);
        uitest::sendToWindow (*window, at.translated (0.0f, -pixelsUp));
        settle (20);
    }

    void shiftClick (const juce::String& id)
    {
        auto& knob = *window->mainPanel.knobFor (id)->knob;
        const auto at = centreOf (knob);
        const Mods shift (Mods::shiftModifier);
        uitest::sendToWindow (*window, at, shift);
        uitest::sendToWindow (*window, at, shift.withFlags (Mods::leftButtonModifier));
        uitest::sendToWindow (*window, at, shift);
        juce::ModifierKeys::currentModifiers = {};
        settle (20);
    }

    void drop (int source, const juce::String& id)
    {
        juce::Label sourceButton;
        window->mainPanel.knobFor (id)->itemDropped ({ juce::var (juce::String (source)), &sourceButton, {} });
        settle (20);
    }

    // Opens the box's text entry with a key, as a person does, and types the value with Return.
    void type (juce::Slider& box, const juce::String& text)
    {
        box.keyPressed (juce::KeyPress ('1', 0, (juce::juce_wchar) '1'));
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                if (auto* editor = label->getCurrentTextEditor())
                {
                    editor->setText (text);
                    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                }
        settle (20);
    }

    void show (int source)
    {
        window->lfoPanel.lfoChooser->setSelectedId (source, juce::sendNotificationSync);
        settle();
    }

    void clickButton (juce::Button& b) { uitest::click (b, { 3.0f, 3.0f }); settle (20); }

    DrawContainer& drawEditor() { return *dynamic_cast<DrawContainer*> (window->lfoPanel.drawContainer.get()); }
    StepSeqContainer& stepEditor() { return *dynamic_cast<StepSeqContainer*> (window->lfoPanel.stepSeqContainer.get()); }
    ChaosContainer& chaosEditor() { return *dynamic_cast<ChaosContainer*> (window->lfoPanel.chaosContainer.get()); }

    // The host restores a fresh instance's state, which the host hears nothing of.
    void startFresh()
    {
        OrvanelAudioProcessor fresh;
        juce::MemoryBlock block;
        fresh.getStateInformation (block);
        host.expecting = true;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        host.expecting = false;
        settle();
        host.clear();
    }

    void undo() { window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false); settle (20); }
    void redo() { window->getCommandManager().invokeDirectly (MainWindow::redoCommand, false); settle (20); }

    // Every event the host heard is part of one begin, change(s), end of one parameter.
    void expectWholeGestures (const std::vector<std::string>& events, const std::string& label)
    {
        std::string open;
        for (const auto& e : events)
        {
            if (e.rfind ("begin ", 0) == 0)
            {
                EXPECT_TRUE (open.empty()) << label << ": nested " << e;
                open = e.substr (6);
            }
            else if (e.rfind ("end ", 0) == 0)
            {
                EXPECT_EQ (e.substr (4), open) << label;
                open.clear();
            }
            else
            {
                EXPECT_FALSE (open.empty()) << label << ": outside a gesture: " << e;
                EXPECT_EQ (e.rfind ("change " + open + " ", 0), 0u) << label << ": " << e;
            }
        }
        EXPECT_TRUE (open.empty()) << label;
    }

    maintest::ScopedHome home;
    uitest::PaletteRestorer palette;
    OrvanelAudioProcessor processor;
    HostRecorder host { processor };
    std::unique_ptr<MainWindow> window;
};

struct Gesture
{
    const char* name;
    std::function<void (GestureUndo&)> run;
};
} // namespace

// Pairs of gestures through the window: after the second, one Undo gives back exactly the state the first
// left, one Redo the state the second left; each parameter the two steps move reaches the host inside one
// begin/end of its own, never nested.
TEST_F (GestureUndo, OneUndoTakesBackExactlyTheLastGesture)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    const std::vector<std::pair<Gesture, Gesture>> pairs {
        { { "turn Feedback", [] (GestureUndo& t) { t.turnKnob ("Feedback", 40.0f); } },
          { "drop source 2 on DryWet", [] (GestureUndo& t) { t.drop (2, "DryWet"); } } },
        { { "drop source 4 on Feedback", [] (GestureUndo& t) { t.drop (4, "Feedback"); } },
          { "drop source 5 on DryWet", [] (GestureUndo& t) { t.drop (5, "DryWet"); } } },
        { { "drop source 3 on Feedback", [] (GestureUndo& t) { t.drop (3, "Feedback"); } },
          { "Shift-click Feedback", [] (GestureUndo& t) { t.shiftClick ("Feedback"); } } },
        { { "turn DryWet (source 1 set to Chaos by the host)", [] (GestureUndo& t)
            {
                t.host.hostSets (*t.bridge().apvts.getParameter ("shape_lfo-1"), 1.0f);
                t.settle();
                t.turnKnob ("DryWet", 30.0f);
            } },
          { "Chaos law Linear", [] (GestureUndo& t) { t.clickButton (*t.chaosEditor().curveTypeSelector->getButton (1)); } } },
        { { "type 7 into the transpose box (Pitch mode, source 1 Chaos, set by the host)", [] (GestureUndo& t)
            {
                t.host.hostSets (*t.bridge().apvts.getParameter ("DelayChooser"), 2.0f);
                t.host.hostSets (*t.bridge().apvts.getParameter ("shape_lfo-1"), 1.0f);
                t.settle();
                t.type (*t.window->mainPanel.transposeBox, "7");
            } },
          { "Chaos law Linear", [] (GestureUndo& t) { t.clickButton (*t.chaosEditor().curveTypeSelector->getButton (1)); } } },
        { { "type 0.3 into the DryWet box", [] (GestureUndo& t) { t.type (*t.window->mainPanel.dryWet->numberBox, "0.3"); } },
          { "type 0.8 into the DryWet box", [] (GestureUndo& t) { t.type (*t.window->mainPanel.dryWet->numberBox, "0.8"); } } },
        { { "step Random", [] (GestureUndo& t)
            {
                t.host.hostSets (*t.bridge().apvts.getParameter ("shape_lfo-1"), 2.0f);
                t.settle();
                t.clickButton (t.stepEditor().randomButton);
            } },
          { "step Random again", [] (GestureUndo& t) { t.clickButton (t.stepEditor().randomButton); } } },
        { { "step slide", [] (GestureUndo& t)
            {
                t.host.hostSets (*t.bridge().apvts.getParameter ("shape_lfo-1"), 2.0f);
                t.settle();
                t.clickButton (t.stepEditor().slideUpButton);
            } },
          { "step count 12", [] (GestureUndo& t)
            {
                t.stepEditor().numStepsBox.setValue (12.0, juce::sendNotificationSync);
                t.settle (20);
            } } },
        { { "Make Square 2 (Expon) from Parabolic", [] (GestureUndo& t) { t.clickButton (*t.drawEditor().presetButtons[5]); } },
          { "drawn Reset", [] (GestureUndo& t) { t.clickButton (t.drawEditor().resetButton); } } },
        { { "drawn Reset", [] (GestureUndo& t) { t.clickButton (t.drawEditor().resetButton); } },
          { "Make Square 2 with Expon", [] (GestureUndo& t) { t.clickButton (*t.drawEditor().presetButtons[5]); } } },
    };

    for (const auto& [first, second] : pairs)
    {
        SCOPED_TRACE (std::string (first.name) + ", then " + second.name);
        processor.setStateInformation (nullptr, 0);
        open();
        const auto atStart = stateText (processor);
        first.run (*this);
        const auto afterFirst = stateText (processor);
        ASSERT_NE (atStart, afterFirst) << "the first gesture changed something";
        second.run (*this);
        const auto afterSecond = stateText (processor);
        ASSERT_NE (afterFirst, afterSecond) << "the second gesture changed something";

        host.clear();
        undo();
        EXPECT_EQ (stateText (processor), afterFirst);
        redo();
        EXPECT_EQ (stateText (processor), afterSecond);
        expectWholeGestures (host.events(), "undo and redo");

        window->removeFromDesktop();
        window.reset();
        // The next pair starts from a fresh instance's state.
        startFresh();
    }
}

// Source 8 switched on, sources 4 to 8 dropped on five knobs: two Undos take back the last two drops only.
TEST_F (GestureUndo, EachDropIsAStepOfItsOwn)
{
    open();
    host.hostSets (*bridge().apvts.getParameter ("isOn_lfo-8"), 1.0f);
    const char* knobs[] = { "Feedback", "DryWet", "Color", "Overdrive", "InputGain" };
    for (int i = 0; i < 5; ++i)
        drop (4 + i, knobs[i]);
    undo();
    undo();
    EXPECT_FLOAT_EQ (plainOf (processor, "FeedbackLFOnum"), 4.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "DryWetLFOnum"), 5.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "ColorLFOnum"), 6.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "OverdriveLFOnum"), 9.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "InputGainLFOnum"), 9.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "isOn_lfo-8"), 1.0f) << "the host's switch is no undo step";
}

// The host moves DryWet to 0.25, the person drops source 4 on Feedback, Undo: the drop goes, DryWet stays.
TEST_F (GestureUndo, HostAutomationIsNeverUndone)
{
    open();
    host.hostSets (*bridge().apvts.getParameter ("DryWet"), 0.25f);
    settle (150);   // the tree follows the parameter
    drop (4, "Feedback");
    undo();
    EXPECT_FLOAT_EQ (plainOf (processor, "FeedbackLFOnum"), 9.0f);
    EXPECT_FLOAT_EQ (plainOf (processor, "DryWet"), 0.25f);
    undo();   // nothing older is there
    EXPECT_FLOAT_EQ (plainOf (processor, "DryWet"), 0.25f);
}

// A Shift-click through the window on a knob with source 3 tells the host one gesture, on the source's
// parameter only: begin, change to "none" (9, normalised 1), end. A second Shift-click changes nothing and
// tells the host nothing.
TEST_F (GestureUndo, ShiftClickIsOneGestureOnTheSourceParameter)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";
    host.hostSets (*bridge().apvts.getParameter ("FeedbackLFOnum"), 3.0f);
    open();
    host.clear();
    shiftClick ("Feedback");
    const std::vector<std::string> expected { "begin FeedbackLFOnum", "change FeedbackLFOnum 1.000000",
                                              "end FeedbackLFOnum" };
    EXPECT_EQ (host.events(), expected);
    host.clear();
    shiftClick ("Feedback");
    EXPECT_TRUE (host.events().empty()) << ::testing::PrintToString (host.events());
}

// A project or preset without "LFO_1" and "LFO_3": the engine plays the default curves, and opening the
// window and showing every source leaves the saved state as the restore left it, to the byte.
TEST_F (GestureUndo, StatesLackingSourceTreesPlayDefaultsAndTheWindowWritesNothing)
{
    OrvanelAudioProcessor reference;
    const auto& defaultSource = *bridgeOf (reference).lfoProcessor.getLfo ("3");

    juce::MemoryBlock full;
    reference.getStateInformation (full);
    auto xml = juce::AudioProcessor::getXmlFromBinary (full.getData(), (int) full.getSize());
    xml->removeChildElement (xml->getChildByName ("LFO_1"), true);
    xml->removeChildElement (xml->getChildByName ("LFO_3"), true);
    juce::MemoryBlock lacking;
    juce::AudioProcessor::copyXmlToBinary (*xml, lacking);
    const auto presetFile = home.home.folder.getChildFile ("Lacking.brv");
    ASSERT_TRUE (xml->writeTo (presetFile));

    const std::function<void()> loads[] = {
        [&] { processor.setStateInformation (lacking.getData(), (int) lacking.getSize()); },
        [&] { ASSERT_TRUE (processor.processorObj->presetService->loadPreset (presetFile)); },
    };
    for (const auto& load : loads)
    {
        host.expecting = true;
        load();
        host.expecting = false;
        settle();
        const auto& source = *bridge().lfoProcessor.getLfo ("3");
        for (int i = 0; i < VRX_LFO::tableSize; ++i)
            ASSERT_EQ (source.drawnTable[i].load(), defaultSource.drawnTable[i].load()) << "entry " << i;

        const auto before = stateText (processor);
        open();
        for (int n = 1; n <= 8; ++n)
            show (n);
        window->removeFromDesktop();
        window.reset();
        settle();
        EXPECT_EQ (stateText (processor), before);
        host.clear();
    }
}

// The window goes away in the middle of a knob drag: the host hears the gesture end, and the drag so far is
// one undo step that a new window's Undo takes back.
TEST_F (GestureUndo, ADragCutShortByClosingTheWindowEndsAndIsUndoable)
{
    open();
    auto& knob = *window->mainPanel.knobFor ("Feedback")->knob;
    const float before = plainOf (processor, "Feedback");
    const juce::Point<float> from { knob.getWidth() / 2.0f, knob.getHeight() / 2.0f };
    const Mods left (Mods::leftButtonModifier);
    host.clear();
    knob.mouseDown (uitest::mouseEvent (knob, from, left, 1, from));
    knob.mouseDrag (uitest::mouseEvent (knob, from.translated (0.0f, -40.0f), left, 1, from, true));
    const float dragged = plainOf (processor, "Feedback");
    ASSERT_NE (dragged, before);

    window->removeFromDesktop();
    window.reset();
    settle();
    const auto events = host.events();
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front(), "begin Feedback");
    EXPECT_EQ (events.back(), "end Feedback");
    EXPECT_FLOAT_EQ (plainOf (processor, "Feedback"), dragged);

    open();
    undo();
    EXPECT_FLOAT_EQ (plainOf (processor, "Feedback"), before);
}

// In Sync mode a click on "3" puts the triplet switch on and moves "Delay" onto the new grid: one click, one
// undo step, which gives both back, each to the host inside a gesture of its own.
TEST_F (GestureUndo, ASwitchClickThatAlsoMovesTheDelayIsOneStep)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";
    host.hostSets (*bridge().apvts.getParameter ("DelayChooser"), 1.0f);
    host.hostSets (*bridge().apvts.getParameter ("Triplet"), 0.0f);
    host.hostSets (*bridge().apvts.getParameter ("Dotted"), 0.0f);
    host.hostSets (*bridge().apvts.getParameter ("Delay"), 14.504f);
    open();
    const auto before = stateText (processor);

    auto& triplet = *window->mainPanel.triplet;
    const auto at = centreOf (triplet);
    uitest::sendToWindow (*window, at);
    uitest::sendToWindow (*window, at, Mods (Mods::leftButtonModifier));
    uitest::sendToWindow (*window, at);
    settle (20);
    ASSERT_FLOAT_EQ (plainOf (processor, "Triplet"), 1.0f);
    ASSERT_NE (plainOf (processor, "Delay"), 14.504f) << "the delay moved onto the triplet grid";

    host.clear();
    undo();
    EXPECT_EQ (stateText (processor), before);
    expectWholeGestures (host.events(), "undo of the click");
    EXPECT_FALSE (bridge().undoManager.canUndo());
}

//==============================================================================
// What the host changes while the person holds a knob, and around Undo, is never undone.
namespace
{
// Counts the times the plug-in tells the host its state changed, so that the host marks its project modified.
struct ProjectModified final : juce::AudioProcessorListener
{
    explicit ProjectModified (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~ProjectModified() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++told;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> told { 0 };
};

class HostUnderGesture : public GestureUndo
{
public:
    juce::RangedAudioParameter& parameter (const char* id) { return *bridge().apvts.getParameter (id); }
    float normalised (const char* id) { return parameter (id).getValue(); }
    // The value a parameter holds once it is set to normalised: on its grid.
    float onGrid (const char* id, float normalisedValue)
    {
        return parameter (id).convertTo0to1 (parameter (id).convertFrom0to1 (normalisedValue));
    }

    juce::Point<float> knobCentre (const juce::String& id) { return centreOf (*window->mainPanel.knobFor (id)->knob); }

    // A press on the knob, held: moves with the button down, then the release.
    void press (const juce::String& id)
    {
        const auto at = knobCentre (id);
        uitest::sendToWindow (*window, at);
        uitest::sendToWindow (*window, at, Mods (Mods::leftButtonModifier));
        heldAt = at;
        settle (20);
    }

    void moveHeld (float pixelsUp)
    {
        for (int i = 1; i <= 4; ++i)
            uitest::sendToWindow (*window, heldAt.translated (0.0f, -pixelsUp * (float) i / 4.0f),
                                  Mods (Mods::leftButtonModifier));
        heldAt = heldAt.translated (0.0f, -pixelsUp);
        settle (20);
    }

    void release()
    {
        uitest::sendToWindow (*window, heldAt);
        juce::ModifierKeys::currentModifiers = {};
        settle (20);
    }

    // The host's own call, on a thread of its own or on this one; nothing it makes the plug-in say is the
    // person's.
    void asHost (bool onHostThread, const std::function<void()>& call)
    {
        host.expecting = true;
        if (onHostThread)
        {
            // The message loop runs meanwhile, as in a host: nothing the call does may wait for it in vain.
            std::atomic<bool> done { false };
            std::thread hostThread ([&] { call(); done = true; });
            const bool finished = uitest::pumpUntil ([&] { return done.load(); }, 20000);
            hostThread.join();
            EXPECT_TRUE (finished) << "the host's call took over 20 s";
        }
        else
        {
            call();
        }
        host.expecting = false;
        // The window follows (an attachment updates its knob at the next turn of the loop).
        settle (60);
    }

    // A state whose Feedback and DryWet differ from the defaults and from anything a turn gives. Made on the
    // message thread: an instance going away takes the message manager's lock.
    static juce::MemoryBlock makeRestoredState()
    {
        OrvanelAudioProcessor other;
        bridgeOf (other).apvts.getParameter ("Feedback")->setValueNotifyingHost (restoredFeedback);
        bridgeOf (other).apvts.getParameter ("DryWet")->setValueNotifyingHost (restoredDryWet);
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    }

    const juce::MemoryBlock& restoredState() const { return restored; }

    // The same state as a preset of the user's.
    juce::File presetFile()
    {
        const auto file = processor.processorObj->presetService->userFolder.getChildFile ("Held.brv");
        if (! file.existsAsFile())
        {
            auto xml = juce::AudioProcessor::getXmlFromBinary (restored.getData(), (int) restored.getSize());
            EXPECT_TRUE (xml != nullptr && xml->writeTo (file));
        }
        return file;
    }

    void chooseInitialize()
    {
        for (auto* child : window->presetBar.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                for (juce::PopupMenu::MenuItemIterator it (*box->getRootMenu(), true); it.next();)
                    if (it.getItem().text == "Initialize" && it.getItem().action != nullptr)
                    {
                        auto action = it.getItem().action;
                        action();
                        settle (20);
                        return;
                    }
        ADD_FAILURE() << "no Initialize in the preset menu";
    }

    // Begin and end of one parameter never nest, every begin ends, and the person's changes lie inside.
    static void expectBalancedGestures (const std::vector<std::string>& events)
    {
        std::map<std::string, int> open;
        for (const auto& e : events)
        {
            if (e.rfind ("begin ", 0) == 0)
            {
                EXPECT_EQ (open[e.substr (6)]++, 0) << "nested " << e << " in " << ::testing::PrintToString (events);
            }
            else if (e.rfind ("end ", 0) == 0)
            {
                EXPECT_EQ (open[e.substr (4)]--, 1) << "unbalanced " << e << " in " << ::testing::PrintToString (events);
            }
        }
        for (const auto& [id, depth] : open)
            EXPECT_EQ (depth, 0) << id << " left open";
    }

    static constexpr float restoredFeedback = 0.3125f, restoredDryWet = 0.875f, automatedFeedback = 0.4375f;
    const juce::MemoryBlock restored = makeRestoredState();
    juce::File preset;
    juce::Point<float> heldAt;
};

struct HostChangeCase
{
    const char* name;
    bool onHostThread;
    std::function<void (HostUnderGesture&)> run;
    enum Kind { automation, replacement, initialize } kind;
};
} // namespace

// DryWet is turned (an older step), then Feedback is pressed and moved, the host changes Feedback while it
// is held, the person moves on or not, and lets go. One Undo: Feedback holds the host's value in every case
// (never the value from before the press or from before the host's change), and only what the person did
// after the host's change is taken back: with no move after it, Undo takes back the older step (automation),
// finds nothing (a restore or preset load cleared the history) or takes back "Initialize" itself.
TEST_F (HostUnderGesture, AHostChangeUnderAHeldKnobIsNeverUndone)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    const std::vector<HostChangeCase> cases {
        { "automation on a host thread", true,
          [] (HostUnderGesture& t) { t.host.hostSetsNormalised (t.parameter ("Feedback"), automatedFeedback); },
          HostChangeCase::automation },
        { "restore on a host thread", true, [] (HostUnderGesture& t)
          { t.processor.setStateInformation (t.restored.getData(), (int) t.restored.getSize()); },
          HostChangeCase::replacement },
        { "restore on the message thread", false, [] (HostUnderGesture& t)
          { t.processor.setStateInformation (t.restored.getData(), (int) t.restored.getSize()); },
          HostChangeCase::replacement },
        { "preset load on a host thread", true,
          [] (HostUnderGesture& t) { EXPECT_TRUE (t.processor.processorObj->presetService->loadPreset (t.preset)); },
          HostChangeCase::replacement },
        { "preset load on the message thread", false,
          [] (HostUnderGesture& t) { EXPECT_TRUE (t.processor.processorObj->presetService->loadPreset (t.preset)); },
          HostChangeCase::replacement },
        { "Initialize from the preset menu", false, [] (HostUnderGesture& t) { t.chooseInitialize(); },
          HostChangeCase::initialize },
    };

    preset = presetFile();
    open();
    for (const auto& c : cases)
        for (const bool movedAfter : { false, true })
        {
            SCOPED_TRACE (std::string (c.name) + (movedAfter ? ", moved after it" : ", not moved after it"));
            startFresh();
            turnKnob ("DryWet", 30.0f);
            const float dryWetBefore = normalised ("DryWet");
            ASSERT_NE (dryWetBefore, parameter ("DryWet").getDefaultValue());

            const float feedbackAtPress = normalised ("Feedback");
            press ("Feedback");
            moveHeld (30.0f);
            const float feedbackMoved = normalised ("Feedback");
            ASSERT_NE (feedbackMoved, feedbackAtPress);

            const auto beforeChange = stateText (processor);
            asHost (c.onHostThread, [&] { c.run (*this); });
            const float hostsFeedback = normalised ("Feedback");
            ASSERT_NE (hostsFeedback, feedbackMoved) << "the host changed the held knob";
            const auto afterChange = stateText (processor);

            if (movedAfter)
            {
                moveHeld (25.0f);
                ASSERT_NE (normalised ("Feedback"), hostsFeedback);
            }
            release();
            undo();

            if (! movedAfter && c.kind == HostChangeCase::initialize)
            {
                // Nothing of the person's after it: the step undone is "Initialize" itself, whole.
                EXPECT_EQ (stateText (processor), beforeChange);
            }
            else if (! movedAfter && c.kind == HostChangeCase::automation)
            {
                EXPECT_EQ (normalised ("Feedback"), hostsFeedback);
                EXPECT_NE (normalised ("DryWet"), dryWetBefore) << "the older step, the DryWet turn, is taken back";
                EXPECT_EQ (normalised ("DryWet"), parameter ("DryWet").getDefaultValue());
            }
            else
            {
                EXPECT_EQ (normalised ("Feedback"), hostsFeedback);
                EXPECT_EQ (stateText (processor), afterChange);
            }
            expectBalancedGestures (host.events());
            host.clear();
        }
}

// "Initialize" after two turns of Feedback (a preset current, a lock set, a source curve drawn): one Undo
// brings back the whole state before it, as a save just before it held it; Redo initialises again; a second
// Undo then takes back the second turn only.
TEST_F (HostUnderGesture, InitializeIsOneUndoStepOfItsOwn)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";
    auto& presets = *processor.processorObj->presetService;
    ASSERT_TRUE (presets.loadPreset (presetFile()));
    presets.addLockedIds ({ "Color" });
    open();
    show (1);
    clickButton (*drawEditor().presetButtons[5]);
    turnKnob ("Feedback", 20.0f);
    const auto afterFirstTurn = stateText (processor);
    turnKnob ("Feedback", 20.0f);
    const auto beforeInitialize = stateText (processor);
    ASSERT_TRUE (beforeInitialize.contains ("Held.brv"));
    ASSERT_TRUE (beforeInitialize.contains ("Color;"));

    chooseInitialize();
    const auto initialized = stateText (processor);
    OrvanelAudioProcessor fresh;
    EXPECT_EQ (initialized, stateText (fresh)) << "Initialize gives the state of a new instance";

    undo();
    EXPECT_EQ (stateText (processor), beforeInitialize);
    EXPECT_EQ (presets.getCurrentPresetPath(), presetFile().getFullPathName());
    EXPECT_TRUE (presets.isLocked ("Color"));
    redo();
    EXPECT_EQ (stateText (processor), initialized);
    undo();
    undo();
    EXPECT_EQ (stateText (processor), afterFirstTurn);
    expectBalancedGestures (host.events());
}

// Ctrl+Z while the knob is held does nothing: the host hears one gesture, never nested, and every change of
// the drag inside it; after the release one Undo takes back the whole drag, the next the older turn.
TEST_F (HostUnderGesture, UndoAndRedoWaitForTheHeldKnob)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";
    open();
    turnKnob ("DryWet", 30.0f);
    const auto beforeDrag = stateText (processor);
    host.clear();

    press ("Feedback");
    moveHeld (20.0f);
    const float held = normalised ("Feedback");
    undo();
    EXPECT_EQ (normalised ("Feedback"), held);
    redo();
    EXPECT_EQ (normalised ("Feedback"), held);
    moveHeld (20.0f);
    release();

    const auto events = host.events();
    expectWholeGestures (events, "a drag with Undo and Redo pressed");
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events.front(), "begin Feedback");
    EXPECT_EQ (events.back(), "end Feedback");

    undo();
    EXPECT_EQ (stateText (processor), beforeDrag);
    undo();
    EXPECT_EQ (normalised ("DryWet"), parameter ("DryWet").getDefaultValue());
}

// The Linux VST3 wrapper deletes the editor on the host's thread under the message manager's lock. In the
// middle of a drag that ends the gesture for the host on the message thread (the only one the wrapper passes
// it on from), and the drag so far is one step that a new window's Undo takes back.
TEST_F (HostUnderGesture, AnEditorDeletedOnAHostThreadMidDragEndsTheGestureOnTheMessageThread)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    struct EndThreads final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override
        {
            const std::lock_guard<std::mutex> lock (mutex);
            onMessageThread.push_back (juce::MessageManager::existsAndIsCurrentThread());
        }
        std::mutex mutex;
        std::vector<bool> onMessageThread;
    } ends;

    open();
    const float before = normalised ("Feedback");
    press ("Feedback");
    moveHeld (30.0f);
    const float dragged = normalised ("Feedback");
    ASSERT_NE (dragged, before);
    processor.addListener (&ends);
    host.clear();

    std::atomic<bool> deleted { false };
    std::thread hostThread ([&]
    {
        const juce::MessageManagerLock lock;
        window->removeFromDesktop();
        window.reset();
        deleted = true;
    });
    ASSERT_TRUE (uitest::pumpUntil ([&] { return deleted.load(); }, 20000));
    hostThread.join();
    juce::ModifierKeys::currentModifiers = {};
    settle();
    processor.removeListener (&ends);

    EXPECT_EQ (host.events(), std::vector<std::string> { "end Feedback" });
    EXPECT_EQ (ends.onMessageThread, std::vector<bool> { true });
    EXPECT_EQ (normalised ("Feedback"), dragged);

    open();
    undo();
    EXPECT_EQ (normalised ("Feedback"), before);
    redo();
    EXPECT_EQ (normalised ("Feedback"), dragged);
}

// An Undo on the message thread right after a host thread's restore has swapped the state, before that
// thread has told anyone: the step must not land on the restored state, which then stays whole, as a twin
// instance without an editor holds it after the same restore.
TEST_F (HostUnderGesture, ConcurrencyUndoRightAfterAHostThreadsSwapNeverLandsOnTheRestoredState)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";
    open();
    turnKnob ("Feedback", 30.0f);
    ASSERT_TRUE (bridge().undoManager.canUndo());
    const auto state = restoredState();

    // Holds the host's thread inside the restore's first notification of DryWet: the swap is done, the
    // restore not yet over.
    struct Pause final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override
        {
            if (juce::MessageManager::existsAndIsCurrentThread() || reached.exchange (true))
                return;
            resume.wait (20000);
        }
        void parameterGestureChanged (int, bool) override {}
        std::atomic<bool> reached { false };
        juce::WaitableEvent resume;
    } pause;
    parameter ("DryWet").addListener (&pause);

    std::thread hostThread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); });
    const bool reached = uitest::pumpUntil ([&] { return pause.reached.load(); }, 20000);
    if (reached)
        window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false);
    pause.resume.signal();
    hostThread.join();
    parameter ("DryWet").removeListener (&pause);
    ASSERT_TRUE (reached) << "the restore never reached its notification";
    settle();

    OrvanelAudioProcessor twin;
    twin.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (normalised ("Feedback"), bridgeOf (twin).apvts.getParameter ("Feedback")->getValue());
    EXPECT_EQ (stateText (processor), stateText (twin));
    // And the history is gone with the state it was made on.
    undo();
    EXPECT_EQ (stateText (processor), stateText (twin));
}

// The host marks its project modified when the plug-in says its state changed: after every change of the
// person's (a host that reads no parameter messages, or any host for a source's curve, learns of it no other
// way), never for the window opening and showing sources or for what the host did itself.
TEST_F (HostUnderGesture, ThePersonsChangesMarkTheHostsProjectModifiedAndNothingElseDoes)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    ProjectModified project { processor };
    preset = presetFile();

    struct Step
    {
        const char* name;
        bool persons;
        std::function<void (HostUnderGesture&)> run;
    };
    const std::vector<Step> steps {
        { "the window opens and shows every source", false, [] (HostUnderGesture& t)
          {
              t.open();
              for (int n = 1; n <= 8; ++n)
                  t.show (n);
              t.show (1);
          } },
        { "the host restores a state", false, [] (HostUnderGesture& t)
          { t.processor.setStateInformation (t.restored.getData(), (int) t.restored.getSize()); t.settle(); } },
        { "the host automates Feedback", false, [] (HostUnderGesture& t)
          { t.asHost (true, [&t] { t.host.hostSetsNormalised (t.parameter ("Feedback"), 0.75f); }); } },
        { "a knob turn", true, [] (HostUnderGesture& t) { t.turnKnob ("DryWet", 30.0f); } },
        { "a drop of a source", true, [] (HostUnderGesture& t) { t.drop (3, "Feedback"); } },
        { "a shape of the drawn source", true,
          [] (HostUnderGesture& t) { t.clickButton (*t.drawEditor().presetButtons[5]); } },
        { "Undo", true, [] (HostUnderGesture& t) { t.undo(); } },
        { "Redo", true, [] (HostUnderGesture& t) { t.redo(); } },
        { "a preset chosen in the window", true,
          [] (HostUnderGesture& t) { EXPECT_TRUE (t.processor.processorObj->presetService->loadPreset (t.preset)); } },
        { "Initialize", true, [] (HostUnderGesture& t) { t.chooseInitialize(); } },
    };
    for (const auto& step : steps)
    {
        project.told = 0;
        step.run (*this);
        settle();
        if (step.persons)
            EXPECT_GT (project.told.load(), 0) << step.name;
        else
            EXPECT_EQ (project.told.load(), 0) << step.name;
    }
}

//==============================================================================
// Who wrote a value decides, never the thread it came on: the host may set a parameter on the plug-in's
// message thread (Ardour's GUI thread runs the plug-in's loop), and it hands the person's own values back
// during a drag, from that thread or with its next block.
namespace
{
struct WriterCase
{
    const char* name;
    // Runs with Feedback held, after two moves (first: the value after the first); returns the value one
    // Undo after the release must give, given the value at the press.
    std::function<float (HostUnderGesture&, float atPress, float first)> midDrag;
};
} // namespace

// Feedback is pressed, moved twice, something happens, moved once more and let go; then one Undo. A host
// change (on either thread) is where the person's step starts; an echo of the drag's own value changes
// nothing of it; a host write whose notification comes after a move of the person's counts with the value
// the host set. The host hears every begin and end once, never nested.
TEST_F (HostUnderGesture, OneUndoAfterAHostChangeAnEchoOrARaceMidDrag)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    static constexpr float hostsValue = 0.4375f;
    const std::vector<WriterCase> cases {
        { "the host's own control on the message thread", [] (HostUnderGesture& t, float, float)
          {
              t.asHost (false, [&t] { t.host.hostSetsNormalised (t.parameter ("Feedback"), hostsValue); });
              return hostsValue;
          } },
        { "the host's own control on a host thread", [] (HostUnderGesture& t, float, float)
          {
              t.asHost (true, [&t] { t.host.hostSetsNormalised (t.parameter ("Feedback"), hostsValue); });
              return hostsValue;
          } },
        { "an echo of the drag's first value on the message thread", [] (HostUnderGesture& t, float atPress, float first)
          {
              t.asHost (false, [&t, first] { t.host.hostSetsNormalised (t.parameter ("Feedback"), first); });
              return atPress;
          } },
        { "an echo of the drag's first value on a host thread", [] (HostUnderGesture& t, float atPress, float first)
          {
              t.asHost (true, [&t, first] { t.host.hostSetsNormalised (t.parameter ("Feedback"), first); });
              return atPress;
          } },
        { "a move of the person's between the host's write and its notification", [] (HostUnderGesture& t, float, float)
          {
              auto& feedback = static_cast<juce::AudioProcessorParameter&> (t.parameter ("Feedback"));
              std::atomic<bool> written { false }, notified { false };
              juce::WaitableEvent moved;
              t.host.expecting = true;
              std::thread hostThread ([&]
              {
                  feedback.setValue (hostsValue);
                  written = true;
                  moved.wait (20000);
                  feedback.sendValueChangedMessageToListeners (hostsValue);
                  notified = true;
              });
              while (! written.load())
                  std::this_thread::yield();
              t.moveHeld (15.0f);
              EXPECT_NE (feedback.getValue(), hostsValue) << "the person's move came after the host's write";
              moved.signal();
              EXPECT_TRUE (uitest::pumpUntil ([&] { return notified.load(); }, 20000));
              hostThread.join();
              t.host.expecting = false;
              t.settle (60);
              return hostsValue;
          } },
    };

    open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        startFresh();
        const float atPress = normalised ("Feedback");
        press ("Feedback");
        moveHeld (20.0f);
        const float first = normalised ("Feedback");
        moveHeld (20.0f);
        ASSERT_NE (first, atPress);
        ASSERT_NE (normalised ("Feedback"), first);

        const float expected = c.midDrag (*this, atPress, first);
        moveHeld (20.0f);
        const float released = normalised ("Feedback");
        ASSERT_NE (released, expected) << "the person moved after it";
        release();
        EXPECT_EQ (normalised ("Feedback"), released);

        undo();
        EXPECT_EQ (normalised ("Feedback"), onGrid ("Feedback", expected));
        redo();
        EXPECT_EQ (normalised ("Feedback"), released);
        expectBalancedGestures (host.events());
        host.clear();
    }
}

// A step's Undo and Redo leave a parameter the host changed after the step at the host's value (the step
// passes over it, and tells the host nothing of it); what the host did not touch goes back. The same for
// "Initialize", whose Undo brings back everything else of the state before it.
TEST_F (HostUnderGesture, UndoAndRedoLeaveWhatTheHostChangedAfterTheStep)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    ProjectModified project { processor };

    open();
    for (const bool onHostThread : { false, true })
    {
        SCOPED_TRACE (onHostThread ? "automation on a host thread" : "automation on the message thread");

        // A knob turn, then the host automates the same knob: Undo keeps the host's value, and the next
        // Undo takes back the older turn.
        startFresh();
        turnKnob ("DryWet", 30.0f);
        const float dryWetTurned = normalised ("DryWet");
        turnKnob ("Feedback", 30.0f);
        asHost (onHostThread, [this] { host.hostSetsNormalised (parameter ("Feedback"), automatedFeedback); });
        host.clear();
        project.told = 0;
        undo();
        EXPECT_EQ (normalised ("Feedback"), onGrid ("Feedback", automatedFeedback));
        EXPECT_EQ (normalised ("DryWet"), dryWetTurned);
        EXPECT_TRUE (host.events().empty()) << ::testing::PrintToString (host.events());
        EXPECT_EQ (project.told.load(), 0) << "nothing changed";
        redo();
        EXPECT_EQ (normalised ("Feedback"), onGrid ("Feedback", automatedFeedback));
        undo();
        undo();
        EXPECT_EQ (normalised ("DryWet"), parameter ("DryWet").getDefaultValue());
        EXPECT_EQ (normalised ("Feedback"), onGrid ("Feedback", automatedFeedback));

        // A knob turn, then the host automates another knob: Undo takes the turn back, the host's value stays.
        startFresh();
        const float feedbackBefore = normalised ("Feedback");
        turnKnob ("Feedback", 30.0f);
        asHost (onHostThread, [this] { host.hostSetsNormalised (parameter ("DryWet"), restoredDryWet); });
        project.told = 0;
        undo();
        EXPECT_EQ (normalised ("Feedback"), feedbackBefore);
        EXPECT_EQ (normalised ("DryWet"), onGrid ("DryWet", restoredDryWet));
        EXPECT_GT (project.told.load(), 0);

        // Two turns, "Initialize", the host automates Feedback: Undo brings back the state before
        // "Initialize" (DryWet turned) but for Feedback, which keeps the host's value; Redo initialises all
        // else again and leaves Feedback once more.
        startFresh();
        turnKnob ("DryWet", 30.0f);
        turnKnob ("Feedback", 30.0f);
        const float dryWetBefore = normalised ("DryWet");
        chooseInitialize();
        ASSERT_EQ (normalised ("DryWet"), parameter ("DryWet").getDefaultValue());
        asHost (onHostThread, [this] { host.hostSetsNormalised (parameter ("Feedback"), automatedFeedback); });
        undo();
        EXPECT_EQ (normalised ("DryWet"), dryWetBefore);
        EXPECT_EQ (normalised ("Feedback"), onGrid ("Feedback", automatedFeedback));
        asHost (onHostThread, [this] { host.hostSetsNormalised (parameter ("Feedback"), restoredFeedback); });
        redo();
        EXPECT_EQ (normalised ("DryWet"), parameter ("DryWet").getDefaultValue());
        EXPECT_EQ (normalised ("Feedback"), onGrid ("Feedback", restoredFeedback));
        expectBalancedGestures (host.events());
        host.clear();
    }
}

//==============================================================================
// The two orders in which a host thread's restore meets the person's history, forced. The restored state
// holds the value the person's step left on the parameter it moved (Cross on), so only the stale mark can
// keep the step from landing on it; everything else differs (DryWet).
namespace
{
class StaleHistory : public HostUnderGesture
{
public:
    // The Cross switch clicked through the window: one step, from off to on.
    void clickCross()
    {
        auto& button = *window->mainPanel.cross;
        const auto at = centreOf (button);
        uitest::sendToWindow (*window, at);
        uitest::sendToWindow (*window, at, Mods (Mods::leftButtonModifier));
        uitest::sendToWindow (*window, at);
        juce::ModifierKeys::currentModifiers = {};
    }

    static juce::MemoryBlock crossOnState()
    {
        OrvanelAudioProcessor other;
        bridgeOf (other).apvts.getParameter ("Cross")->setValueNotifyingHost (1.0f);
        bridgeOf (other).apvts.getParameter ("DryWet")->setValueNotifyingHost (restoredDryWet);
        juce::MemoryBlock block;
        other.getStateInformation (block);
        return block;
    }

    juce::String twinStateText (const juce::MemoryBlock& state)
    {
        OrvanelAudioProcessor twin;
        twin.setStateInformation (state.getData(), (int) state.getSize());
        return stateText (twin);
    }

    juce::CriticalSection& stateLock() { return stateLockOf (bridge().apvts); }
};
} // namespace

// An Undo has found its history current and begun its gesture when a host thread restores: the step must
// look again under the state's lock and not land, and the host hears of no change of the person's.
TEST_F (StaleHistory, ConcurrencyARestoreBetweenAnUndosCheckAndItsWriteRefusesTheStep)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";
    const auto restoredState = crossOnState();
    open();
    clickCross();
    settle();
    ASSERT_EQ (plainOf (processor, "Cross"), 1.0f);
    ASSERT_TRUE (bridge().undoManager.canUndo());

    ProjectModified project { processor };
    host.clear();

    // A host thread holds the state's lock until the Undo's gesture has begun; a second one then restores,
    // and the first lets go of the lock only once the restore has marked the history stale. Whichever of
    // the Undo and the restore's swap takes the lock next, the Undo's write comes after the mark.
    std::atomic<bool> locked { false }, marked { false }, swapped { false };
    std::unique_ptr<std::thread> restoring;
    std::thread holding ([&]
    {
        const juce::ScopedLock lock (stateLock());
        locked = true;
        const auto waitFor = [] (const std::function<bool()>& condition)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + 20000;
            while (! condition() && juce::Time::getMillisecondCounter() < deadline)
                std::this_thread::yield();
            return condition();
        };
        waitFor ([&]
        {
            const auto events = host.events();
            return std::find (events.begin(), events.end(), "begin Cross") != events.end();
        });
        restoring = std::make_unique<std::thread> ([&]
        {
            processor.setStateInformation (restoredState.getData(), (int) restoredState.getSize());
            swapped = true;
        });
        marked = waitFor ([&] { return ! UndoHistory::mayApply (&bridge().undoManager); });
    });
    while (! locked.load())
        std::this_thread::yield();
    window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false);
    holding.join();
    EXPECT_TRUE (uitest::pumpUntil ([&] { return swapped.load(); }, 20000));
    restoring->join();
    ASSERT_TRUE (marked.load()) << "the restore never marked the history";
    settle();

    EXPECT_EQ (plainOf (processor, "Cross"), 1.0f) << "the Undo landed on the restored state";
    EXPECT_EQ (stateText (processor), twinStateText (restoredState));
    EXPECT_EQ (project.told.load(), 0) << "a refused step tells the host nothing";
    expectBalancedGestures (host.events());
}

// A host thread has marked the history stale and waits for the state's lock to swap; meanwhile the message
// thread clears the stale history and the person makes a new step on the old state. The swap must mark the
// history stale again, so that the step is never replayed on the restored state.
TEST_F (StaleHistory, ConcurrencyAStepMadeWhileARestoreWaitsForTheLockIsNeverReplayedOnIt)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";
    const auto restoredState = crossOnState();
    open();
    ASSERT_EQ (plainOf (processor, "Cross"), 0.0f);

    std::atomic<bool> swapped { false };
    std::unique_ptr<std::thread> hostThread;
    bool marked = false, clicked = false;
    {
        // The message thread holds the lock: the restore marks the history stale, then waits at its swap.
        const juce::ScopedLock lock (stateLock());
        hostThread = std::make_unique<std::thread> ([&]
        {
            processor.setStateInformation (restoredState.getData(), (int) restoredState.getSize());
            swapped = true;
        });
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (UndoHistory::mayApply (&bridge().undoManager) && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::yield();
        marked = ! UndoHistory::mayApply (&bridge().undoManager);
        if (marked)
        {
            bridge().clearStaleUndoHistory();
            clickCross();
            clicked = plainOf (processor, "Cross") == 1.0f && bridge().undoManager.canUndo();
        }
    }
    host.expecting = true;
    EXPECT_TRUE (uitest::pumpUntil ([&] { return swapped.load(); }, 20000));
    hostThread->join();
    host.expecting = false;
    settle();
    ASSERT_TRUE (marked) << "the restore never marked the history";
    ASSERT_TRUE (clicked) << "the click is a step of the new history";

    undo();
    EXPECT_EQ (plainOf (processor, "Cross"), 1.0f) << "the click was undone on the restored state";
    EXPECT_EQ (stateText (processor), twinStateText (restoredState));
}

//==============================================================================
// A press held in a source editor (a stroke of the drawn or the step editor, a press on a law of the random
// one), with Ctrl+Z and Ctrl+Shift+Z typed while it is held: neither does anything, the stroke goes on, and
// one Undo after the release takes back the whole stroke and nothing else.
namespace
{
struct HeldStroke
{
    const char* name;
    int shape;   // of source 1: 0 drawn, 1 random, 2 step
    std::function<juce::Component& (GestureUndo&)> target;
    juce::Point<float> from, to;   // in the target, as fractions of its size
};
} // namespace

TEST_F (HostUnderGesture, UndoAndRedoWaitForAHeldStrokeInEverySourceEditor)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    const std::vector<HeldStroke> strokes {
        { "drawn", 0, [] (GestureUndo& t) -> juce::Component& { return t.drawEditor().draw; }, { 0.3f, 0.2f }, { 0.6f, 0.9f } },
        { "step", 2, [] (GestureUndo& t) -> juce::Component& { return t.stepEditor().stepSeq; }, { 0.1f, 0.1f }, { 0.9f, 0.9f } },
        { "random", 1, [] (GestureUndo& t) -> juce::Component& { return *t.chaosEditor().curveTypeSelector->getButton (1); },
          { 0.5f, 0.5f }, { 0.5f, 0.5f } },
    };

    const juce::KeyPress ctrlZ ('z', Mods::commandModifier, 'z');
    const juce::KeyPress ctrlShiftZ ('z', Mods::commandModifier | Mods::shiftModifier, 'Z');

    open();
    for (const auto& s : strokes)
    {
        SCOPED_TRACE (s.name);
        startFresh();
        host.hostSets (parameter ("shape_lfo-1"), (float) s.shape);
        show (1);
        turnKnob ("DryWet", 30.0f);   // an older step, which the Undos must leave alone
        const auto beforeStroke = stateText (processor);

        auto& target = s.target (*this);
        const auto point = [&] (juce::Point<float> f)
        {
            return window->getLocalPoint (&target, juce::Point<float> (f.x * (float) target.getWidth(),
                                                                       f.y * (float) target.getHeight()));
        };
        const Mods left (Mods::leftButtonModifier);
        uitest::sendToWindow (*window, point (s.from));
        uitest::sendToWindow (*window, point (s.from), left);
        for (int i = 1; i <= 3; ++i)
            uitest::sendToWindow (*window, point (s.from + (s.to - s.from) * ((float) i / 6.0f)), left);
        settle (20);

        const auto midStroke = stateText (processor);
        for (const auto& key : { ctrlZ, ctrlShiftZ })
        {
            juce::ModifierKeys::currentModifiers = key.getModifiers().withFlags (Mods::leftButtonModifier);
            window->getPeer()->handleKeyPress (key);
            settle (20);
            EXPECT_EQ (stateText (processor), midStroke) << key.getTextDescription() << " mid-stroke";
        }
        juce::ModifierKeys::currentModifiers = left;

        for (int i = 4; i <= 6; ++i)
            uitest::sendToWindow (*window, point (s.from + (s.to - s.from) * ((float) i / 6.0f)), left);
        uitest::sendToWindow (*window, point (s.to));
        juce::ModifierKeys::currentModifiers = {};
        settle (60);
        const auto afterStroke = stateText (processor);
        ASSERT_NE (afterStroke, beforeStroke) << "the stroke changed the source";

        undo();
        EXPECT_EQ (stateText (processor), beforeStroke);
        redo();
        EXPECT_EQ (stateText (processor), afterStroke);
    }
}
