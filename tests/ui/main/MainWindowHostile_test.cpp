#include "ui/main/MainWindow.h"

#include "core/HostState.h"
#include "core/ProcessorTestSupport.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
// Runs the processor's audio on its own thread, as a host does while the editor is open.
struct AudioThread
{
    explicit AudioThread (OrvanelAudioProcessor& p) : processor (p)
    {
        thread = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            long offset = 0;
            while (! stop.load())
            {
                fillSignal (buffer, 2, offset);
                offset += buffer.getNumSamples();
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });
    }
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    OrvanelAudioProcessor& processor;
    std::atomic<bool> stop { false };
    std::thread thread;
};
} // namespace

// Thousands of seeded mouse and key events on the open window while audio runs: clicks, drags (from the
// source selector too), wheel turns, Ctrl+Alt lock clicks, Shift-clicks, undo and redo keys, and menus
// opened and dismissed. Nothing may crash, every parameter must stay in range, and the state saved afterwards
// must load back with the same parameters, source trees and locks.
TEST (MainWindowHostile, RandomInputWithAudioRunning)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "events go through the window's peer";

    maintest::ScopedHome home;
    OrvanelAudioProcessor processor;
    prepare (processor, 48000.0, 256);
    auto window = std::make_unique<MainWindow> (*processor.processorObj);
    window->setBounds (0, 0, 820, 620);
    uitest::showOnDesktop (*window);
    uitest::pumpPending();
    // A click on the About box's link must not start a browser here.
    window->aboutButton.aboutComponent.onOpenLink = [] (const juce::URL&) {};
    juce::MemoryBlock before;
    processor.getStateInformation (before);

    juce::Random random (20261213);
    {
        AudioThread audio (processor);
        using Mods = juce::ModifierKeys;
        const int modifierSets[] = { 0, Mods::shiftModifier, Mods::ctrlModifier,
                                     Mods::ctrlModifier | Mods::altModifier, Mods::altModifier };
        auto randomPoint = [&] {
            return juce::Point<float> ((float) random.nextInt (820), (float) random.nextInt (620));
        };

        for (int i = 0; i < 3000; ++i)
        {
            const Mods mods (modifierSets[random.nextInt ((int) std::size (modifierSets))]);
            const auto at = randomPoint();
            switch (random.nextInt (6))
            {
                case 0:  // click
                case 1:
                    uitest::sendToWindow (*window, at, mods.withFlags (Mods::leftButtonModifier));
                    uitest::sendToWindow (*window, at, mods);
                    break;
                case 2:  // drag
                {
                    auto to = randomPoint();
                    uitest::sendToWindow (*window, at, mods.withFlags (Mods::leftButtonModifier));
                    uitest::sendToWindow (*window, (at + to) / 2.0f, mods.withFlags (Mods::leftButtonModifier));
                    uitest::sendToWindow (*window, to, mods.withFlags (Mods::leftButtonModifier));
                    uitest::sendToWindow (*window, to, mods);
                    break;
                }
                case 3:  // wheel
                {
                    juce::MouseWheelDetails wheel {};
                    wheel.deltaY = random.nextFloat() - 0.5f;
                    juce::ModifierKeys::currentModifiers = mods;
                    window->getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, at,
                                                         juce::Time::currentTimeMillis(), wheel);
                    break;
                }
                case 4:  // move, with the modifiers pressed or let go on the way
                    uitest::sendToWindow (*window, at, mods);
                    window->modifierKeysChanged (mods);
                    break;
                default:  // keys, undo and redo among them
                {
                    const juce::KeyPress keys[] = {
                        { 'z', Mods::ctrlModifier, 0 }, { 'z', Mods::ctrlModifier | Mods::shiftModifier, 0 },
                        juce::KeyPress (juce::KeyPress::escapeKey), juce::KeyPress (juce::KeyPress::returnKey),
                        juce::KeyPress (juce::KeyPress::upKey), juce::KeyPress (juce::KeyPress::downKey),
                        juce::KeyPress (juce::KeyPress::spaceKey), juce::KeyPress ('5'),
                        juce::KeyPress (juce::KeyPress::tabKey),
                    };
                    window->getPeer()->handleKeyPress (keys[random.nextInt ((int) std::size (keys))]);
                    break;
                }
            }

            if (i % 50 == 0)
                juce::PopupMenu::dismissAllActiveMenus();
            if (i % 10 == 0)
                uitest::pumpUntil ([] { return false; }, 2);
        }
        juce::PopupMenu::dismissAllActiveMenus();
        juce::ModifierKeys::currentModifiers = {};
        uitest::pumpUntil ([] { return false; }, 50);
    }

    for (auto* parameter : processor.getParameters())
    {
        const float v = parameter->getValue();
        EXPECT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << parameter->getName (64) << " = " << v;
    }

    // Saved, loaded into a fresh instance and saved again: the same state. Only the lock list may differ, as
    // the restore keeps each entry once (repeats never change what is locked).
    juce::MemoryBlock saved, savedAgain;
    processor.getStateInformation (saved);
    OrvanelAudioProcessor reloaded;
    prepare (reloaded, 48000.0, 256);
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    reloaded.getStateInformation (savedAgain);

    auto first = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    auto second = juce::AudioProcessor::getXmlFromBinary (savedAgain.getData(), (int) savedAgain.getSize());
    ASSERT_TRUE (first != nullptr && second != nullptr);
    EXPECT_NE (first->toString(), juce::AudioProcessor::getXmlFromBinary (before.getData(), (int) before.getSize())->toString())
        << "the input reached the controls";

    juce::StringArray locks, locksAgain;
    locks.addTokens (first->getStringAttribute (HostState::lockListAttribute), ";", {});
    locksAgain.addTokens (second->getStringAttribute (HostState::lockListAttribute), ";", {});
    locks.removeDuplicates (false);
    EXPECT_EQ (locksAgain, locks);
    first->removeAttribute (HostState::lockListAttribute);
    second->removeAttribute (HostState::lockListAttribute);
    EXPECT_EQ (second->toString(), first->toString());

    window->removeFromDesktop();
    window.reset();
}
