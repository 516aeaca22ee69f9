// One gesture of the person's is one undo step and one host gesture; what the host writes is never an undo
// step; a state without some source trees plays their defaults and the window never writes them.

#include "core/ProcessorTestSupport.h"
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

#include <functional>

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
        OrvanelAudioProcessor fresh;
        juce::MemoryBlock block;
        fresh.getStateInformation (block);
        host.expecting = true;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        host.expecting = false;
        settle();
        host.clear();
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
