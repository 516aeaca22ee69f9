#include "core/PluginEditor.h"
#include "core/ProcessorTestSupport.h"
#include "presets/PresetComponentSimple.h"
#include "presets/PresetService.h"
#include "ui/controls/NumberBox.h"
#include "ui/main/LockSections.h"
#include "ui/main/MainWindow.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <thread>
#include <typeinfo>
#include <vector>

namespace
{
// The run: this many events from this seed. ORVANEL_HOSTILE_SEED and ORVANEL_HOSTILE_EVENTS try others;
// ORVANEL_HOSTILE_VERBOSE=1 prints every event as it is sent (for a crash, which leaves no test report).
constexpr juce::int64 hostileSeed = 0x0A5E1106;
constexpr int hostileEvents = 3000;

juce::int64 environmentNumber (const char* name, juce::int64 fallback)
{
    const char* text = std::getenv (name);
    return text != nullptr ? juce::String (text).getLargeIntValue() : fallback;
}

//==============================================================================
// Dialogs answered a moment later with a random choice, as a user clicking through them would.
struct RandomDialogs : PresetDialogs
{
    RandomDialogs (juce::int64 seed, juce::File saveFolder, int& askedSoFar)
        : random (seed), folder (std::move (saveFolder)), asked (askedSoFar)
    {
    }

    void chooseFileToSave (const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen) override
    {
        ++asked;
        const auto chosen = random.nextBool() ? folder.getChildFile ("Hostile " + juce::String (asked) + ".brv")
                                              : juce::File();
        juce::MessageManager::callAsync ([onChosen, chosen] { onChosen (chosen); });
    }
    void askYesNo (const juce::String&, const juce::String&, std::function<void (bool)> onAnswer) override
    {
        ++asked;
        const bool yes = random.nextBool();
        juce::MessageManager::callAsync ([onAnswer, yes] { onAnswer (yes); });
    }
    void warn (const juce::String&, const juce::String&) override { ++asked; }
    void reveal (const juce::File&) override { ++asked; }

    juce::Random random;
    juce::File folder;
    int& asked;
};

// Every visible T in the tree.
template <typename T>
void collect (juce::Component& root, std::vector<T*>& found)
{
    if (! root.isVisible())
        return;
    if (auto* t = dynamic_cast<T*> (&root))
        found.push_back (t);
    for (auto* child : root.getChildren())
        collect (*child, found);
}

template <typename T>
T* findIn (juce::Component& root)
{
    if (auto* t = dynamic_cast<T*> (&root))
        return t;
    for (auto* child : root.getChildren())
        if (auto* t = findIn<T> (*child))
            return t;
    return nullptr;
}

//==============================================================================
// Audio as a host runs it while the editor is open: blocks of a test signal, a note now and then.
struct AudioThread
{
    AudioThread (OrvanelAudioProcessor& p, juce::int64 seed) : processor (p), random (seed)
    {
        thread = std::thread ([this] {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            long offset = 0;
            int note = -1;
            while (! stop.load())
            {
                fillSignal (buffer, 2, offset);
                offset += buffer.getNumSamples();
                midi.clear();
                if (random.nextInt (20) == 0)
                {
                    if (note >= 0)
                        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
                    note = 24 + random.nextInt (84);
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) (1 + random.nextInt (127))),
                                   random.nextInt (256));
                }
                processor.processBlock (buffer, midi);
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
        });
    }
    ~AudioThread()
    {
        stop = true;
        thread.join();
    }

    OrvanelAudioProcessor& processor;
    juce::Random random;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

//==============================================================================
// Sends random mouse and key events to whatever component lies under a random point of the main window, through
// the components' own handlers (not through the window's peer), as the framework's dispatch would call them.
class InputMonkey
{
public:
    explicit InputMonkey (juce::int64 seed) : random (seed) {}

    // The main window of a newly opened editor.
    void aimAt (MainWindow& newWindow)
    {
        window = &newWindow;
        underMouse = nullptr;
    }

    ~InputMonkey() { juce::ModifierKeys::currentModifiers = {}; }

    void step (int index)
    {
        const auto kind = random.nextInt (100);
        const auto at = randomPoint();
        const auto mods = randomModifiers();
        if (kind < 30)
            click (at, mods, 1);
        else if (kind < 38)
            click (at, mods, 2);
        else if (kind < 56)
            drag (at, randomPoint(), mods);
        else if (kind < 68)
            wheel (at, mods);
        else if (kind < 78)
            move (at, mods);
        else if (kind < 90)
            key (at, randomKey());
        else if (kind < 95)
            typeIntoOpenEditor();
        else
            intoOpenMenu();
        juce::ModifierKeys::currentModifiers = {};

        if (index % 10 == 0)
            uitest::pumpPending();
        if (index % 40 == 39)
            juce::PopupMenu::dismissAllActiveMenus();
    }

    void note (const juce::String& what)
    {
        recent.push_back (what.toStdString());
        if (recent.size() > 24)
            recent.pop_front();
        if (environmentNumber ("ORVANEL_HOSTILE_VERBOSE", 0) != 0)
            std::cerr << what << std::endl;
    }

    std::deque<std::string> recent;  // the last events, for the failure report
    int sent[8] {};                   // click, double-click, drag, wheel, move, key, menu, typing

private:
    juce::Point<float> randomPoint()
    {
        return { random.nextFloat() * (float) content().getWidth(), random.nextFloat() * (float) content().getHeight() };
    }

    juce::ModifierKeys randomModifiers()
    {
        using M = juce::ModifierKeys;
        static constexpr int sets[] = { 0, 0, 0, 0, M::shiftModifier, M::ctrlModifier | M::altModifier,
                                        M::ctrlModifier | M::altModifier, M::commandModifier, M::altModifier,
                                        M::shiftModifier | M::ctrlModifier };
        return M (sets[random.nextInt ((int) std::size (sets))]);
    }

    juce::KeyPress randomKey()
    {
        using K = juce::KeyPress;
        using M = juce::ModifierKeys;
        const K keys[] = { K ('z', M::commandModifier, 0), K ('z', M::commandModifier | M::shiftModifier, 0),
                           K ('z', M::commandModifier, 0), K ('z', M::commandModifier | M::shiftModifier, 0),
                           K (K::escapeKey), K (K::returnKey), K (K::upKey), K (K::downKey), K (K::leftKey),
                           K (K::rightKey), K (K::pageUpKey), K (K::pageDownKey), K (K::homeKey), K (K::endKey),
                           K (K::spaceKey), K (K::tabKey), K (K::deleteKey), K (K::backspaceKey), K ('5', 0, '5'),
                           K ('-', 0, '-'), K ('a', M::commandModifier, 0), K ('x', 0, 'x') };
        return keys[random.nextInt ((int) std::size (keys))];
    }

    static juce::String describe (juce::Component* c)
    {
        return c == nullptr ? juce::String ("nothing") : juce::String (typeid (*c).name()) + " '" + c->getName() + "'";
    }

    // The component under a point of the window, and the point in its own coordinates.
    std::pair<juce::Component::SafePointer<juce::Component>, juce::Point<float>> hit (juce::Point<float> at)
    {
        auto* c = content().getComponentAt (at.roundToInt());
        if (c == nullptr)
            return {};
        return { c, c->getLocalPoint (&content(), at) };
    }

    // Enter, exit and move, as the framework sends them when the pointer comes over a component.
    void hover (juce::Component::SafePointer<juce::Component> c, juce::Point<float> local, juce::ModifierKeys mods)
    {
        if (underMouse != c)
        {
            if (auto* old = underMouse.getComponent())
                old->mouseExit (uitest::mouseEvent (*old, old->getLocalPoint (&content(), lastPoint), mods));
            underMouse = c;
            if (c != nullptr)
                c->mouseEnter (uitest::mouseEvent (*c, local, mods));
        }
        if (c != nullptr)
        {
            c->mouseMove (uitest::mouseEvent (*c, local, mods));
            lastPoint = content().getLocalPoint (c, local);
        }
    }

    void click (juce::Point<float> at, juce::ModifierKeys mods, int clicks)
    {
        ++sent[clicks == 1 ? 0 : 1];
        auto [c, local] = hit (at);
        note ((clicks == 1 ? "click " : "double-click ") + at.toString() + " mods " + juce::String (mods.getRawFlags())
              + " on " + describe (c));
        hover (c, local, mods);
        const auto button = random.nextInt (8) == 0 ? juce::ModifierKeys::rightButtonModifier
                                                    : juce::ModifierKeys::leftButtonModifier;
        const auto down = mods.withFlags (button);
        for (int n = 1; n <= clicks && c != nullptr; ++n)
        {
            juce::ModifierKeys::currentModifiers = down;
            c->mouseDown (uitest::mouseEvent (*c, local, down, n, local));
            if (c == nullptr)
                break;
            juce::ModifierKeys::currentModifiers = mods;
            c->mouseUp (uitest::mouseEvent (*c, local, down, n, local));
            if (n == 2 && c != nullptr)
                c->mouseDoubleClick (uitest::mouseEvent (*c, local, mods, n, local));
        }
        // A click may have opened a menu (they open at the next message-loop turn): now and then, go into it.
        if (random.nextInt (4) == 0)
        {
            uitest::pumpPending();
            intoOpenMenu();
        }
    }

    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods)
    {
        ++sent[2];
        auto [c, local] = hit (from);
        note ("drag " + from.toString() + " -> " + to.toString() + " mods " + juce::String (mods.getRawFlags())
              + " on " + describe (c));
        hover (c, local, mods);
        if (c == nullptr)
            return;
        const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
        juce::ModifierKeys::currentModifiers = down;
        c->mouseDown (uitest::mouseEvent (*c, local, down, 1, local));
        const int steps = 2 + random.nextInt (8);
        auto end = local;
        for (int s = 1; s <= steps && c != nullptr; ++s)
        {
            end = c->getLocalPoint (&content(), from + (to - from) * ((float) s / (float) steps));
            c->mouseDrag (uitest::mouseEvent (*c, end, down, 1, local, true));
        }
        juce::ModifierKeys::currentModifiers = mods;
        if (c != nullptr)
            c->mouseUp (uitest::mouseEvent (*c, end, down, 1, local, true));
    }

    void wheel (juce::Point<float> at, juce::ModifierKeys mods)
    {
        ++sent[3];
        auto [c, local] = hit (at);
        juce::MouseWheelDetails details {};
        details.deltaX = random.nextInt (4) == 0 ? random.nextFloat() - 0.5f : 0.0f;
        details.deltaY = (random.nextFloat() - 0.5f) * (random.nextInt (10) == 0 ? 40.0f : 1.0f);
        details.isReversed = random.nextBool();
        details.isSmooth = random.nextBool();
        note ("wheel " + at.toString() + " dy " + juce::String (details.deltaY) + " on " + describe (c));
        hover (c, local, mods);
        juce::ModifierKeys::currentModifiers = mods;
        if (c != nullptr)
            c->mouseWheelMove (uitest::mouseEvent (*c, local, mods), details);
    }

    // A move, with the modifiers pressed or let go on the way, as holding Ctrl and Alt over the window does.
    void move (juce::Point<float> at, juce::ModifierKeys mods)
    {
        ++sent[4];
        auto [c, local] = hit (at);
        note ("move " + at.toString() + " mods " + juce::String (mods.getRawFlags()) + " on " + describe (c));
        hover (c, local, mods);
        juce::ModifierKeys::currentModifiers = mods;
        if (c != nullptr)
            c->modifierKeysChanged (mods);
    }

    // To the component under the point, then up through its parents until one takes it.
    void key (juce::Point<float> at, const juce::KeyPress& k)
    {
        ++sent[5];
        auto [c, local] = hit (at);
        note ("key " + k.getTextDescription() + " on " + describe (c));
        juce::ModifierKeys::currentModifiers = k.getModifiers();
        for (auto target = c; target != nullptr;)
        {
            if (target->keyPressed (k))
                return;
            target = target != nullptr ? target->getParentComponent() : nullptr;
        }
        // What no component took goes to the window's key mappings, as the framework's key listeners get it.
        window->getCommandManager().getKeyMappings()->keyPressed (k, window);
    }

    // Random text into a value box's open text editor (a digit or minus on a box opens one), then most often
    // Return, sometimes Escape, sometimes nothing.
    void typeIntoOpenEditor()
    {
        auto* editor = findIn<juce::TextEditor> (content());
        if (editor == nullptr)
        {
            // None open (a value update closes it): a digit or minus on a box opens one.
            std::vector<NumberBox*> boxes;
            collect (content(), boxes);
            if (boxes.empty())
                return;
            auto* box = boxes[(size_t) random.nextInt ((int) boxes.size())];
            const juce::juce_wchar first = random.nextBool() ? '-' : (juce::juce_wchar) ('0' + random.nextInt (10));
            note ("open the text box of " + describe (box) + " with " + juce::String::charToString (first));
            juce::Component::SafePointer<juce::Component> opened (box);
            box->keyPressed (juce::KeyPress ((int) first, 0, first));
            if (opened == nullptr)
                return;
            editor = findIn<juce::TextEditor> (*box);
        }
        note ("typing into " + describe (editor));
        if (editor == nullptr)
            return;
        ++sent[7];
        static const juce::String characters ("0123456789-.,eE+x ");
        juce::Component::SafePointer<juce::TextEditor> target (editor);
        for (int n = random.nextInt (10); --n >= 0 && target != nullptr;)
        {
            const auto c = characters[random.nextInt (characters.length())];
            target->keyPressed (juce::KeyPress (c, 0, c));
        }
        const int end = random.nextInt (8);
        if (target != nullptr && end < 6)
            target->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else if (target != nullptr && end == 6)
            target->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }

    // A few keys into an open popup menu: moves through its items and picks one or closes it.
    void intoOpenMenu()
    {
        // Any other window on the desktop but a tooltip is an open menu.
        auto& desktop = juce::Desktop::getInstance();
        for (int i = desktop.getNumComponents(); --i >= 0;)
        {
            juce::Component::SafePointer<juce::Component> menu (desktop.getComponent (i));
            if (menu == nullptr || ! menu->isVisible() || menu == content().getTopLevelComponent()
                || dynamic_cast<juce::TooltipWindow*> (menu.getComponent()) != nullptr)
                continue;
            ++sent[6];
            note ("menu keys into " + describe (menu));
            for (int n = random.nextInt (12); --n >= 0 && menu != nullptr;)
                menu->keyPressed (juce::KeyPress (random.nextInt (5) == 0 ? juce::KeyPress::rightKey
                                                                          : juce::KeyPress::downKey));
            if (menu != nullptr)
                menu->keyPressed (juce::KeyPress (random.nextInt (4) == 0 ? juce::KeyPress::escapeKey
                                                                          : juce::KeyPress::returnKey));
            return;
        }
    }

    MainWindow* window = nullptr;
    juce::Component& content() const { return *window; }  // where the events land
    juce::Random random;
    juce::Component::SafePointer<juce::Component> underMouse;
    juce::Point<float> lastPoint;  // in the window's coordinates
};

//==============================================================================
juce::MemoryBlock stateOf (OrvanelAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

juce::String sourceTreeText (OrvanelAudioProcessor& p, int n)
{
    return bridgeOf (p).apvts.state.getChildWithName ("LFO_" + juce::String (n)).toXmlString();
}

// Every parameter: normalised within 0 .. 1, plain within its range, both finite.
void expectEveryParameterInRange (OrvanelAudioProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto id = ranged->getParameterID();
        const float normalised = ranged->getValue();
        EXPECT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f) << id << " = " << normalised;
        const float plain = plainOf (p, id);
        const auto& range = ranged->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (plain) && plain >= range.start && plain <= range.end)
            << id << " = " << plain << ", range " << range.start << " .. " << range.end;
    }
}

// The state saved by a restores into b: the same parameter values, source trees, locked sections and
// current preset.
void expectStateLoadsBackEqual (OrvanelAudioProcessor& a, OrvanelAudioProcessor& b)
{
    const auto saved = stateOf (a);
    b.setStateInformation (saved.getData(), (int) saved.getSize());
    uitest::pumpPending();
    for (auto* parameter : a.getParameters())
    {
        const auto id = dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID();
        EXPECT_EQ (plainOf (a, id), plainOf (b, id)) << id;
    }
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ (sourceTreeText (a, n), sourceTreeText (b, n)) << "source " << n;
    // The lock list loads back without repeats, which say nothing: the same sections are locked.
    auto& presetsA = *a.processorObj->presetService;
    auto& presetsB = *b.processorObj->presetService;
    EXPECT_EQ (LockSections::lockedFlags (presetsA.getLockedIds()), LockSections::lockedFlags (presetsB.getLockedIds()));
    EXPECT_EQ (presetsA.getCurrentPresetPath(), presetsB.getCurrentPresetPath());
}

// One open editor on a window of its own, as a host shows it (a value box's text editor is modal, and a modal
// component off every window would make the framework's modal ordering run in circles once a menu opens), its
// preset bar's dialogs answered at random.
struct OpenEditor
{
    OpenEditor (OrvanelAudioProcessor& p, juce::int64 seed, int& dialogsAsked)
        : shell (dynamic_cast<OrvanelAudioProcessorEditor*> (p.createEditor())),
          window (dynamic_cast<MainWindow*> (&shell->getMainWindow()))
    {
        shell->addToDesktop (juce::ComponentPeer::windowIsTemporary);  // takes no focus from other programs
        shell->setVisible (true);
        window->presetBar.setDialogs (std::make_unique<RandomDialogs> (
            seed, PresetService::presetDefaultRootDirectory().getChildFile ("User"), dialogsAsked));
    }
    ~OpenEditor() { shell->removeFromDesktop(); }

    std::unique_ptr<OrvanelAudioProcessorEditor> shell;
    MainWindow* window;
};

// Counts the parameter changes the host hears of, from any thread.
struct ChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::atomic<int> changes { 0 };
};

// A fresh home with a few presets to step through, and an xdg-open that opens nothing.
class HostileEditorInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto bin = home.home.folder.getChildFile ("bin");
        ASSERT_TRUE (bin.createDirectory());
        const auto opener = bin.getChildFile ("xdg-open");
        ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nexit 0\n", false, false, "\n"));
        ASSERT_TRUE (opener.setExecutePermission (true));
        path = std::make_unique<maintest::ScopedEnvironment> ("PATH", bin.getFullPathName() + ":/usr/bin:/bin");

        // A first instance makes the preset folders; two presets go in them.
        OrvanelAudioProcessor scratch;
        const auto root = PresetService::presetDefaultRootDirectory();
        auto tree = bridgeOf (scratch).apvts.copyState();
        for (auto [file, gain] : { std::pair { "User/Hostile A.brv", -6.0f }, std::pair { "Mine/Deep/Hostile B.brv", 3.0f } })
        {
            tree.getChildWithProperty ("id", "InputGain").setProperty ("value", gain, nullptr);
            root.getChildFile (file).getParentDirectory().createDirectory();
            ASSERT_TRUE (tree.createXml()->writeTo (root.getChildFile (file)));
        }
    }

    maintest::ScopedHome home;
    std::unique_ptr<maintest::ScopedEnvironment> path;
};
} // namespace

//==============================================================================
// Thousands of seeded mouse and key events on the open editor while audio runs on its own thread: clicks,
// double-clicks, drags, wheel turns, Shift and Ctrl+Alt held, undo and redo keys, menus opened, walked and
// dismissed, dialogs answered at random; the host resizes the editor and restores states it saved. Nothing may crash, every parameter stays in range, and the state
// saved afterwards loads back equal into a fresh instance.
TEST_F (HostileEditorInput, HostileRandomEventsWhileAudioRuns)
{
    if (! uitest::hasDisplay())
        GTEST_SKIP() << "menus the events open are windows: the run needs a display";

    const auto seed = environmentNumber ("ORVANEL_HOSTILE_SEED", hostileSeed);
    const auto events = (int) environmentNumber ("ORVANEL_HOSTILE_EVENTS", hostileEvents);
    SCOPED_TRACE ("seed " + std::to_string (seed) + ", " + std::to_string (events) + " events");

    OrvanelAudioProcessor processor;
    setLayout (processor, juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo());
    prepare (processor, 48000.0, 256);

    ChangeCounter heard;
    processor.addListener (&heard);
    int dialogs = 0, reopened = 0;
    auto open = std::make_unique<OpenEditor> (processor, seed, dialogs);
    ASSERT_NE (open->window, nullptr);
    uitest::pumpPending();

    const auto started = juce::Time::getMillisecondCounterHiRes();
    InputMonkey monkey (seed);
    monkey.aimAt (*open->window);
    int blocks = 0;
    {
        AudioThread audio (processor, seed + 1);
        juce::Random host (seed + 2);
        juce::MemoryBlock earlier = stateOf (processor);
        for (int i = 0; i < events; ++i)
        {
            monkey.step (i);
            // What the host does meanwhile: paints, resizes by the corner, now and then saves the state or
            // goes back to a state it saved before (its own undo, a project reload), and closes and reopens
            // the editor whatever is open in it (menus, text boxes, dialogs waiting for their answer).
            auto& editor = *open->shell;
            if (i % 250 == 249)
                open->window->createComponentSnapshot (open->window->getLocalBounds());
            if (i % 1000 == 500)
            {
                monkey.note ("editor closed and reopened");
                open.reset();
                open = std::make_unique<OpenEditor> (processor, seed + ++reopened, dialogs);
                monkey.aimAt (*open->window);
            }
            else if (i % 300 == 150)
            {
                // Up to the default size only: every pixel is painted for real, and time is the run's bound.
                auto bounds = editor.getBounds().withSize (EditorSize::minWidth + host.nextInt (EditorSize::logicalWidth),
                                                            EditorSize::minHeight + host.nextInt (EditorSize::logicalHeight));
                editor.getConstrainer()->checkBounds (bounds, editor.getBounds(), {}, false, false, true, true);
                editor.setBounds (bounds);
            }
            if (i % 400 == 200)
                earlier = stateOf (processor);
            if (i % 700 == 650)
                processor.setStateInformation (earlier.getData(), (int) earlier.getSize());
        }
        juce::PopupMenu::dismissAllActiveMenus();
        uitest::pumpUntil ([] { return false; }, 50);
        blocks = audio.blocks.load();
    }
    uitest::pumpPending();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    std::cout << "[ hostile  ] seed " << seed << ": " << events << " events (clicks " << monkey.sent[0]
              << ", double-clicks " << monkey.sent[1] << ", drags " << monkey.sent[2] << ", wheel " << monkey.sent[3]
              << ", moves " << monkey.sent[4] << ", keys " << monkey.sent[5] << ", menu walks " << monkey.sent[6] << ", typing " << monkey.sent[7]
              << "), " << reopened << " reopenings, " << heard.changes.load() << " parameter changes, " << dialogs << " dialogs, " << blocks << " audio blocks, " << seconds << " s" << std::endl;

    processor.removeListener (&heard);
    EXPECT_GT (heard.changes.load(), 0) << "the events reached no control";
    expectEveryParameterInRange (processor);
    {
        OrvanelAudioProcessor reloaded;
        expectStateLoadsBackEqual (processor, reloaded);
    }

    if (HasFailure())
        for (const auto& line : monkey.recent)
            std::cout << "  recent: " << line << std::endl;

    open.reset();
}
