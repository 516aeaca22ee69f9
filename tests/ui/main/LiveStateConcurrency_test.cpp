// A host saves, restores, automates and loads presets on threads of its own while a person works in the
// open window: the two sides share the live state (tree, listener lists, undo history) without a race, a
// crash or a deadlock, and what is saved is always one whole state.

#include "core/HostState.h"
#include "core/PluginEditor.h"
#include "core/ProcessorTestSupport.h"
#include "core/StateLock.h"
#include "modulation/SourceTree.h"
#include "presets/PresetService.h"
#include "ui/main/MainWindow.h"
#include "ui/modulation/DrawContainer.h"
#include "ui/modulation/StepSeqContainer.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <random>
#include <thread>

namespace
{
juce::MemoryBlock saveOf (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
{
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// Parameters that mark which state an instance holds: no step of the person's below touches them, and the
// host's automation here leaves them alone.
const char* const markerIds[] = { "OutputGain", "Minimum", "MidiTrans" };

bool isMarker (const juce::String& id)
{
    for (auto* marker : markerIds)
        if (id == marker)
            return true;
    return false;
}

// States a host hands back: "DryWet" off its grid, other lock lists, other source trees, marker values of
// their own and, when given, the preset each names as its current one.
std::vector<juce::MemoryBlock> hostStates (const std::vector<juce::File>& presetPaths = {})
{
    std::vector<juce::MemoryBlock> states;
    for (int variant = 0; variant < 3; ++variant)
    {
        OrvanelAudioProcessor other;
        setPlain (other, "Feedback", 0.2f + 0.3f * (float) variant);
        setPlain (other, "shape_lfo-" + juce::String (variant + 1), (float) variant);
        setPlain (other, "OutputGain", -10.0f - 10.0f * (float) variant);
        setPlain (other, "Minimum", -20.0f - 5.0f * (float) variant);
        setPlain (other, "MidiTrans", 1.0f + (float) variant);
        auto block = saveOf (other);
        auto xml = xmlOf (block);
        for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == "DryWet")
                param->setAttribute ("value", 0.12345);
        xml->setAttribute ("UI_BYPASSED", variant == 0 ? "" : (variant == 1 ? "Feedback;LFO_2;" : "LFO_1;DryWet;"));
        if ((size_t) variant < presetPaths.size())
            xml->setAttribute (PresetService::presetLastPathProperty, presetPaths[(size_t) variant].getFullPathName());
        if (auto* source = xml->getChildByName ("LFO_" + juce::String (variant + 1)))
        {
            source->setAttribute (SourceTree::wtPoints, "0,0.1;200,0.9;511,0.3;");
            source->setAttribute (SourceTree::steps, variant == 2 ? "1;-1;0.5;" : "0.25;");
        }
        juce::MemoryBlock out;
        juce::AudioProcessor::copyXmlToBinary (*xml, out);
        states.push_back (out);
    }
    return states;
}

// What a save says of the state it came from: the marker values, the lock list, the current preset.
struct Marks
{
    juce::String markers, locks, preset;
};

Marks marksOf (const juce::XmlElement& xml)
{
    Marks marks;
    for (auto* id : markerIds)
    {
        juce::String value = "(none)";
        for (auto* param : xml.getChildWithTagNameIterator ("PARAM"))
            if (param->getStringAttribute ("id") == id)
                value = param->getStringAttribute ("value");
        marks.markers << id << "=" << value << " ";
    }
    marks.locks = xml.getStringAttribute ("UI_BYPASSED");
    marks.preset = xml.getStringAttribute (PresetService::presetLastPathProperty);
    return marks;
}

// A press, drag and release through a component's own handlers, as the peer delivers them.
void dragAcross (juce::Component& c, juce::Point<float> from, juce::Point<float> to)
{
    const auto left = juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier);
    c.mouseDown (uitest::mouseEvent (c, from, left, 1, from));
    c.mouseDrag (uitest::mouseEvent (c, (from + to) / 2.0f, left, 1, from, true));
    c.mouseDrag (uitest::mouseEvent (c, to, left, 1, from, true));
    c.mouseUp (uitest::mouseEvent (c, to, {}, 1, from, true));
}

juce::TextEditor* textEditorOf (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label->getCurrentTextEditor();
    return nullptr;
}

class LiveStateConcurrency : public ::testing::Test
{
protected:
    LiveStateConcurrency()
    {
        prepare (processor, 48000.0, 256);
        presets = processor.processorObj->presetService.get();
        presets->showWarning = [] (const juce::String&, const juce::String&) {};
        const auto root = presets->getPresetRoot();
        root.createDirectory();
        for (int i = 0; i < 3; ++i)
        {
            OrvanelAudioProcessor source;
            setPlain (source, "DryWet", 0.1f + 0.2f * (float) i);
            setPlain (source, "shape_lfo-1", (float) i);
            setPlain (source, "OutputGain", -40.0f - 10.0f * (float) i);
            setPlain (source, "Minimum", -50.0f - 5.0f * (float) i);
            setPlain (source, "MidiTrans", -1.0f - (float) i);
            const auto file = root.getChildFile ("Concurrent " + juce::String (i) + ".brv");
            EXPECT_TRUE (bridgeOf (source).copyState().createXml()->writeTo (file));
            presetFiles.push_back (file);
        }
        presets->buildPresetsTree (root);
    }

    ~LiveStateConcurrency() override
    {
        window.reset();
        juce::ModifierKeys::currentModifiers = {};
    }

    void open()
    {
        window = std::make_unique<MainWindow> (*processor.processorObj);
        window->setBounds (0, 0, 820, 620);
    }

    // One step of what a person does in the open window, through the window's own code.
    void personStep (int step, std::mt19937& random)
    {
        auto& panel = window->lfoPanel;
        const int source = 1 + (int) (random() % 8);
        switch (step % 12)
        {
            case 0: panel.lfoChooser->setSelectedId (source, juce::sendNotificationSync); break;
            case 1:
            {
                juce::Label sourceButton;
                window->mainPanel.feedback->itemDropped ({ juce::var (juce::String (source)), &sourceButton, {} });
                break;
            }
            case 2:
                uitest::click (*window->mainPanel.feedback->knob, { 10.0f, 10.0f },
                               juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
                break;
            case 3:
                if (auto* draw = dynamic_cast<DrawContainer*> (panel.drawContainer.get()))
                    dragAcross (draw->draw, { 30.0f, 20.0f }, { 120.0f, 80.0f });
                break;
            case 4:
                if (auto* steps = dynamic_cast<StepSeqContainer*> (panel.stepSeqContainer.get()))
                    dragAcross (steps->stepSeq, { 12.0f, 10.0f }, { 200.0f, 60.0f });
                break;
            case 5:
            {
                auto& box = *window->mainPanel.dryWet->numberBox;
                if (box.keyPressed (juce::KeyPress ('0', 0, (juce::juce_wchar) '0')))
                    if (auto* editor = textEditorOf (box))
                    {
                        editor->setText ("0." + juce::String (1 + random() % 9));
                        editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                    }
                break;
            }
            case 6: window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false); break;
            case 7: window->getCommandManager().invokeDirectly (MainWindow::redoCommand, false); break;
            case 8: window->menu.perform (1 + (int) (random() % 5)); break;
            case 9:
                for (auto* child : window->presetBar.getChildren())
                    if (auto* next = dynamic_cast<juce::Button*> (child); next != nullptr && next->getName() == "Next")
                        next->triggerClick();
                break;
            case 10: window->timerCallback(); break;
            case 11:
                window.reset();
                uitest::pumpPending();
                open();
                break;
        }
        uitest::pumpPending();
    }

    maintest::ScopedHome home;
    uitest::PaletteRestorer palette;
    OrvanelAudioProcessor processor;
    PresetService* presets = nullptr;
    std::vector<juce::File> presetFiles;
    std::unique_ptr<MainWindow> window;
};
} // namespace

// One host thread automates random parameters, restores states with other values, locks, source trees and
// current presets, and loads presets; a second one saves all the while. Meanwhile the message thread drives
// every kind of gesture of the window, Undo and Redo, palette changes, the preset bar and closing and
// reopening the window. Every save is one whole state: its marker values are those of exactly one state
// the host restored or a preset loaded, as a twin holding that state saves them; a restored state's save
// has its lock list and preset, a loaded preset's has that preset and one of the lock lists a restore set.
// Rounds are bounded by count, and every pairing of a host action with a person's step is met many times.
TEST_F (LiveStateConcurrency, ConcurrencyHostSavesRestoresAndLoadsWhileAPersonEdits)
{
    const auto states = hostStates (presetFiles);

    // What each state's save carries, from a twin without an editor: as built, then after each preset load
    // (with no lock, so each preset whole), then after each restore.
    struct Known
    {
        juce::String name;
        Marks marks;
        bool restored;   // a restore sets its lock list; a preset load keeps the list it finds
    };
    std::vector<Known> known;
    {
        OrvanelAudioProcessor twin;
        known.push_back ({ "the initial state", marksOf (*xmlOf (saveOf (twin))), true });
        for (const auto& file : presetFiles)
        {
            EXPECT_TRUE (twin.processorObj->presetService->loadPreset (file));
            known.push_back ({ file.getFileName(), marksOf (*xmlOf (saveOf (twin))), false });
        }
        for (size_t i = 0; i < states.size(); ++i)
        {
            twin.setStateInformation (states[i].getData(), (int) states[i].getSize());
            known.push_back ({ "host state " + juce::String ((int) i), marksOf (*xmlOf (saveOf (twin))), true });
        }
    }
    juce::StringArray lockLists;
    for (const auto& k : known)
    {
        for (const auto& other : known)
            ASSERT_TRUE (&k == &other || k.marks.markers != other.marks.markers) << k.name << ", " << other.name;
        if (k.restored)
            lockLists.addIfNotAlreadyThere (k.marks.locks);
    }
    ASSERT_EQ (lockLists.size(), 3);   // "", and those of host states 1 and 2
    ASSERT_EQ (known[4].marks.preset, presetFiles[0].getFullPathName());

    const auto wrongIn = [&] (const Marks& marks) -> juce::String
    {
        for (const auto& k : known)
            if (marks.markers == k.marks.markers)
            {
                if (marks.preset != k.marks.preset)
                    return k.name + "'s values with the preset " + marks.preset.quoted();
                if (k.restored ? marks.locks != k.marks.locks : ! lockLists.contains (marks.locks))
                    return k.name + "'s values with the lock list " + marks.locks.quoted();
                return {};
            }
        return "values of no single state: " + marks.markers;
    };

    open();

    std::atomic<bool> stop { false };
    std::atomic<int> hostTurns { 0 }, saves { 0 }, wholeSaves { 0 };
    std::mutex turnLock;
    std::condition_variable turnTaken;
    juce::MemoryBlock lastSaved;
    juce::String firstWrong;

    std::thread hostThread ([&]
    {
        std::mt19937 random (20261213);
        auto& parameters = processor.getParameters();
        for (int turn = 0; ! stop; ++turn)
        {
            auto* parameter = parameters[(int) (random() % (unsigned) parameters.size())];
            if (! isMarker (dynamic_cast<juce::AudioProcessorParameterWithID&> (*parameter).paramID))
                parameter->setValueNotifyingHost ((float) (random() % 1000) / 999.0f);

            if (turn % 4 == 3)
            {
                const auto& state = states[(size_t) (turn / 4) % states.size()];
                processor.setStateInformation (state.getData(), (int) state.getSize());
            }
            if (turn % 7 == 6)
                presets->loadPreset (presetFiles[(size_t) (turn / 7) % presetFiles.size()]);
            {
                const std::lock_guard<std::mutex> guard (turnLock);
                ++hostTurns;
            }
            turnTaken.notify_one();
        }
        turnTaken.notify_one();
    });

    // One save as each of the other thread's turns begins, so that saves meet every part of a turn.
    std::thread saverThread ([&]
    {
        for (int seen = 0; ! stop;)
        {
            {
                std::unique_lock<std::mutex> guard (turnLock);
                turnTaken.wait (guard, [&] { return stop || hostTurns != seen; });
                seen = hostTurns;
            }
            auto saved = saveOf (processor);
            const auto xml = xmlOf (saved);
            const auto wrong = xml == nullptr ? juce::String ("no state") : wrongIn (marksOf (*xml));
            if (wrong.isEmpty())
                ++wholeSaves;
            else if (firstWrong.isEmpty())
                firstWrong = wrong;
            ++saves;
            lastSaved = std::move (saved);
        }
    });

    std::mt19937 random (4242);
    constexpr int rounds = 12, stepsPerRound = 24;
    for (int round = 0; round < rounds; ++round)
        for (int step = 0; step < stepsPerRound; ++step)
            personStep (step, random);

    {
        const std::lock_guard<std::mutex> guard (turnLock);
        stop = true;
    }
    turnTaken.notify_one();
    hostThread.join();
    saverThread.join();
    uitest::pumpPending();
    EXPECT_GT (hostTurns.load(), rounds);
    EXPECT_TRUE (firstWrong.isEmpty()) << saves.load() - wholeSaves.load() << " of " << saves.load()
                                       << " saves torn; the first: " << firstWrong;
    EXPECT_GT (wholeSaves.load(), 0);

    // The last state saved is a whole one: a fresh instance takes it and saves it back unchanged, and this
    // instance takes it back and sounds.
    OrvanelAudioProcessor twin;
    prepare (twin, 48000.0, 256);
    twin.setStateInformation (lastSaved.getData(), (int) lastSaved.getSize());
    const auto again = saveOf (twin);
    auto a = xmlOf (lastSaved), b = xmlOf (again);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    EXPECT_TRUE (a->isEquivalentTo (b.get(), false));

    window.reset();
    processor.setStateInformation (lastSaved.getData(), (int) lastSaved.getSize());
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    for (int block = 0; block < 200; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (block * 256 + i)));
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
                peak = std::max (peak, std::abs (buffer.getSample (ch, i)));
            }
    }
    EXPECT_GT (peak, 0.0f);
}

// The Linux VST3 wrapper builds and deletes the editor on the host's thread under the message-manager lock
// while the message loop runs elsewhere; a second host thread restores and saves meanwhile. Neither may wait
// for the other for long: a watchdog fails the test instead of letting it hang.
TEST_F (LiveStateConcurrency, ConcurrencyEditorBuiltUnderTheLockWhileAnotherHostThreadRestores)
{
    const auto states = hostStates();
    std::atomic<bool> stop { false };
    std::atomic<int> restores { 0 }, editors { 0 };

    std::thread restorer ([&]
    {
        for (int turn = 0; ! stop; ++turn)
        {
            const auto& state = states[(size_t) turn % states.size()];
            processor.setStateInformation (state.getData(), (int) state.getSize());
            saveOf (processor);
            ++restores;
        }
    });

    std::thread builder ([&]
    {
        for (int i = 0; i < 30; ++i)
        {
            const juce::MessageManagerLock lock;
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            editor.reset();
            ++editors;
        }
    });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);
    while (editors < 30 && std::chrono::steady_clock::now() < deadline)
        uitest::pumpUntil ([] { return false; }, 20);

    const bool finished = editors == 30;
    stop = true;
    if (! finished)
    {
        ADD_FAILURE() << "deadlock: " << editors.load() << " editors and " << restores.load()
                      << " restores after 120 s";
        std::_Exit (1);   // the threads are stuck for good; nothing can be joined
    }
    builder.join();
    restorer.join();
    EXPECT_GT (restores.load(), 0);
}
