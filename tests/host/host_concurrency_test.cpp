// The built plug-in in a host that saves, restores and automates it from a thread of its own while a person
// works in its shown editor: real pointer drags and clicks and Undo/Redo keys (xdotool, on the X display)
// reach the editor window, which is closed and shown again on the way. Nothing may crash or hang, and the
// last state the host's thread saved must restore, sound, and come back the same from a fresh instance.
// And quick knob turns while the host's audio thread hands every edit back to the plug-in with its next block:
// each turn is one step of Undo.

#include "HostDesktop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvanel::host::test
{
namespace
{
using Clock = std::chrono::steady_clock;
using namespace desktop;

// A hung run must not hang CI: past the limit it fails and ends the process.
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds limit)
        : thread ([this, limit]
                  {
                      std::unique_lock<std::mutex> lock (mutex);
                      if (cv.wait_for (lock, limit, [this] { return done; }))
                          return;
                      ADD_FAILURE() << "still running after " << limit.count() << " s: a deadlock or a hang";
                      std::fflush (stdout);
                      std::fflush (stderr);
                      std::_Exit (1);
                  })
    {
    }

    ~Watchdog()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        cv.notify_all();
        thread.join();
    }

    Watchdog (const Watchdog&) = delete;
    Watchdog& operator= (const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread thread;
};

// The plug-in's own state block inside what the host saves. JUCE's VST3 host keeps the component's state as
// base64 in <VST3PluginState><IComponent>; JUCE's LV2 host writes Turtle in which the JUCE LV2 wrapper's
// state is one base64 string. The block starts with copyXmlToBinary's header (magic, length of the XML);
// whatever a wrapper appends after the XML is kept when the block is rewritten.
struct PluginBlock
{
    juce::MemoryBlock block;
    std::unique_ptr<juce::XmlElement> xml;
    // The host's state with another block (as base64) in this one's place.
    std::function<juce::MemoryBlock (const juce::String&)> rebuild;
};

PluginBlock decodePluginBlock (const juce::String& base64)
{
    PluginBlock result;
    if (result.block.fromBase64Encoding (base64.trim()))
        result.xml = juce::AudioProcessor::getXmlFromBinary (result.block.getData(), (int) result.block.getSize());
    return result;
}

// Nothing (xml null) when the host's state holds no block of the plug-in's.
PluginBlock findPluginBlock (const juce::MemoryBlock& hostState)
{
    if (std::shared_ptr<juce::XmlElement> wrapper = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
    {
        auto* component = wrapper->getChildByName ("IComponent");
        if (component == nullptr)
            return {};
        auto found = decodePluginBlock (component->getAllSubText());
        found.rebuild = [wrapper, component] (const juce::String& base64)
        {
            component->deleteAllTextElements();
            component->addTextElement (base64);
            juce::MemoryBlock result;
            juce::AudioProcessor::copyXmlToBinary (*wrapper, result);
            return result;
        };
        return found;
    }

    const auto turtle = hostState.toString();
    for (int start = turtle.indexOfChar ('"'); start >= 0;)
    {
        const int end = turtle.indexOfChar (start + 1, '"');
        if (end < 0)
            break;
        auto found = decodePluginBlock (turtle.substring (start + 1, end));
        if (found.xml != nullptr)
        {
            found.rebuild = [turtle, start, end] (const juce::String& base64)
            {
                const auto edited = turtle.substring (0, start + 1) + base64 + turtle.substring (end);
                return juce::MemoryBlock (edited.toRawUTF8(), edited.getNumBytesAsUTF8());
            };
            return found;
        }
        start = turtle.indexOfChar (end + 1, '"');
    }
    return {};
}

std::unique_ptr<juce::XmlElement> pluginXmlIn (const juce::MemoryBlock& hostState)
{
    return findPluginBlock (hostState).xml;
}

// The host's state with the plug-in's block edited by `edit` (unchanged when it holds none).
juce::MemoryBlock withEditedBlock (const juce::MemoryBlock& hostState, const std::function<void (juce::XmlElement&)>& edit)
{
    const auto found = findPluginBlock (hostState);
    if (found.xml == nullptr)
        return hostState;

    edit (*found.xml);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*found.xml, block);
    const auto* original = static_cast<const char*> (found.block.getData());
    const auto xmlEnd = (size_t) 8 + (size_t) juce::ByteOrder::littleEndianInt (original + 4);
    if (xmlEnd < found.block.getSize())
        block.append (original + xmlEnd, found.block.getSize() - xmlEnd);
    return found.rebuild (block.toBase64Encoding());
}

void setSavedValue (juce::XmlElement& state, const juce::String& id, double value)
{
    for (auto* param : state.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            param->setAttribute ("value", value);
}

// What the host hears of the person's work: gestures begin only when someone handles a control (the host's
// own writes and restores start none).
struct GestureCounter final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

    std::atomic<int> begun { 0 }, ended { 0 };
};

// Holds the message thread still while it lives: a message posted to the loop parks the message thread
// until the holder lets go. JUCE's VST3 hosting does the same with its message-manager lock; this hand-off
// is made of standard mutexes in instrumented code, so ThreadSanitizer sees every step of it (the host is
// built without instrumentation and the framework lock's own atomics are invisible to it, which made the
// lock's teardown look like a race whenever the message thread got there first on a loaded machine).
// Runs on any thread but the message thread, while that thread runs its loop.
class MessageThreadHold
{
public:
    MessageThreadHold()
    {
        juce::MessageManager::callAsync ([hand = hand]
                                         {
                                             std::unique_lock<std::mutex> lock (hand->mutex);
                                             hand->held = true;
                                             hand->changed.notify_all();
                                             hand->changed.wait (lock, [&] { return hand->released; });
                                         });
        std::unique_lock<std::mutex> lock (hand->mutex);
        hand->changed.wait (lock, [this] { return hand->held; });
    }

    ~MessageThreadHold()
    {
        {
            const std::lock_guard<std::mutex> lock (hand->mutex);
            hand->released = true;
        }
        hand->changed.notify_all();
    }

    MessageThreadHold (const MessageThreadHold&) = delete;
    MessageThreadHold& operator= (const MessageThreadHold&) = delete;

private:
    struct Hand
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, released = false;
    };
    // Shared with the posted message, which may outlive this object by the time the loop lets it go.
    std::shared_ptr<Hand> hand = std::make_shared<Hand>();
};

// The host's thread: turns of a random parameter write and a save, with a restore of one of the given
// states every fourth turn, until it is asked to stop. Keeps the last state it saved. A VST3 is saved
// through its component, as a DAW's engine does, while the person goes on editing: JUCE's own VST3 calls
// would hold the message thread still for each save, so the plug-in's saves would never meet the edits.
// Its restores hold the message thread still, as VST3 asks.
class HostThread
{
public:
    HostThread (juce::AudioPluginInstance& p, const std::vector<juce::MemoryBlock>& s,
                const juce::AudioProcessorParameter* mix)
        : plugin (p), componentState (p), states (s), dryWet (mix), thread ([this] { run(); })
    {
    }

    // Never leaves with the thread running; the watchdog ends a run that cannot stop.
    ~HostThread()
    {
        while (! finish())
        {
        }
    }

    HostThread (const HostThread&) = delete;
    HostThread& operator= (const HostThread&) = delete;

    // Stops after the current turn, running the loop meanwhile: whatever the turn posted to the message
    // thread is handled as in a host.
    bool finish()
    {
        stop = true;
        const bool ended = pumpMessagesUntil ([this] { return finished.load(); }, 30000);
        if (ended && thread.joinable())
            thread.join();
        return ended;
    }

    juce::MemoryBlock lastSaved() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return saved;
    }

    std::atomic<int> turns { 0 }, restores { 0 }, refused { 0 };

private:
    void run()
    {
        juce::Random random (20270117);
        const auto& parameters = plugin.getParameters();
        // Runs for as long as the person works, however slow the machine; the watchdog ends a run that hangs.
        for (int turn = 0; ! stop; ++turn)
        {
            auto* parameter = parameters[random.nextInt (parameters.size())];
            // A mix short of all-wet keeps the dry sine in the final render whatever else is drawn.
            parameter->setValueNotifyingHost (random.nextFloat() * (parameter == dryWet ? 0.9f : 1.0f));

            juce::MemoryBlock block;
            if (componentState.isValid())
            {
                if (! componentState.save (block))
                    ++refused;
            }
            else
            {
                plugin.getStateInformation (block);
            }
            {
                const std::lock_guard<std::mutex> lock (mutex);
                saved = block;
            }

            if (turn % 4 == 3)
            {
                const auto& state = states[(size_t) (turn / 4) % states.size()];
                if (componentState.isValid())
                {
                    const MessageThreadHold hold;
                    if (! componentState.restore (state.getData(), (int) state.getSize()))
                        ++refused;
                }
                else
                {
                    plugin.setStateInformation (state.getData(), (int) state.getSize());
                }
                ++restores;
            }
            ++turns;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        finished = true;
    }

    juce::AudioPluginInstance& plugin;
    const Vst3ComponentState componentState;
    const std::vector<juce::MemoryBlock>& states;
    const juce::AudioProcessorParameter* dryWet;
    std::atomic<bool> stop { false }, finished { false };
    mutable std::mutex mutex;
    juce::MemoryBlock saved;
    std::thread thread;
};

class HostConcurrency : public ::testing::TestWithParam<PluginKind>
{
protected:
    void TearDown() override
    {
        closeEditor();
        if (plugin != nullptr)
        {
            plugin->removeListener (&gestures);
            plugin->releaseResources();
        }
    }

    void processSilentBlock()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(),
                                                     plugin->getTotalNumOutputChannels()), 256);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin->processBlock (buffer, midi);
    }

    // The host hands its values over with the next block (an LV2 reads them from its ports only then).
    void handOver()
    {
        processSilentBlock();
        pumpMessages (100);
    }

    // Hands blocks over and runs the loop until `condition` holds (a bound for a change that never comes,
    // long enough for a loaded machine).
    bool handOverUntil (const std::function<bool()>& condition)
    {
        const auto end = Clock::now() + std::chrono::seconds (20);
        while (! condition() && Clock::now() < end)
        {
            processSilentBlock();
            pumpMessages (20);
        }
        return condition();
    }

    juce::MemoryBlock saveAfter (std::initializer_list<std::pair<const char*, const char*>> values)
    {
        for (const auto& [id, value] : values)
            set (*plugin, GetParam(), id, value);
        handOver();
        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        return state;
    }

    // Returns once the window holds still on the display and the plug-in's own window inside it is mapped
    // at the editor's place (see showAndSettle).
    void showEditor()
    {
        editor.reset (plugin->createEditor());
        ASSERT_NE (editor, nullptr);
        window = std::make_unique<juce::DocumentWindow> (windowTitle, juce::Colours::black, 0);
        window->setContentNonOwned (editor.get(), true);
        showAndSettle (*window, windowTitle, *editor, origin, [this]
                       {
                           const auto id = foreignWindowInside (window.get());
                           return id && coversEditor (*id, *editor);
                       });
    }

    // Clicks the editor's title bar, which brings the window to the front and gives it the keyboard, and
    // waits until the X server says the focus is inside it (with the plug-in's window or with the host's
    // embedding, which hands the keys on): keys sent before would go elsewhere.
    bool takeFocus()
    {
        if (! click ({ 140, 30 }))
            return false;
        return waitForFocusIn (window.get());
    }

    void closeEditor()
    {
        if (window != nullptr)
        {
            window->setVisible (false);
            window->clearContentComponent();
            window.reset();
        }
        editor.reset();
        pumpMessages (200);
    }

    // Pointer positions in the editor's 820 x 620 layout, on the screen.
    juce::String x (int editorX) const { return juce::String (origin.x + editorX); }
    juce::String y (int editorY) const { return juce::String (origin.y + editorY); }

    // Press, `moves` moves in even steps and release in one run of xdotool, `pause` seconds apart (none
    // when null: as fast as X takes them).
    bool drag (juce::Point<int> from, juce::Point<int> to, int moves = 5, const char* pause = "0.01")
    {
        juce::StringArray arguments { "mousemove", x (from.x), y (from.y), "mousedown", "1" };
        const auto wait = [&]
        {
            if (pause != nullptr)
                arguments.addArray ({ "sleep", pause });
        };
        for (int step = 1; step <= moves; ++step)
        {
            const auto p = from + (to - from) * step / moves;
            wait();
            arguments.addArray ({ "mousemove", x (p.x), y (p.y) });
        }
        wait();
        arguments.add ("mouseup");
        arguments.add ("1");
        ++edits;
        return xdotool (arguments);
    }

    bool click (juce::Point<int> at)
    {
        ++edits;
        // Press and release as they come (xdotool's "click" waits a tenth of a second between them).
        return xdotool ({ "mousemove", x (at.x), y (at.y), "mousedown", "1", "mouseup", "1" });
    }

    bool keys (const char* combination)
    {
        ++edits;
        return xdotool ({ "key", "--clearmodifiers", combination });
    }

    // A person's second or two in the editor: knob drags, a drag over the modulation editor, clicks on a button
    // or the delay-mode strip and on the source selector, and Undo/Redo from the keyboard.
    void personEdits (juce::Random& random)
    {
        // Knob centres (Del1/Delay/Pitch, Var, grain, scrub, randomness, filters, feedback); the gains and the
        // mix stay out so the final render keeps its dry sine.
        const juce::Point<int> knobs[] { { 50, 114 },  { 230, 114 }, { 50, 216 },  { 140, 216 }, { 230, 216 },
                                         { 590, 114 }, { 680, 114 }, { 770, 114 }, { 50, 318 },  { 140, 318 } };
        // The Triplet, Glide, DelayMod and GateFbk buttons and the delay-mode strip.
        const juce::Point<int> buttons[] { { 95, 96 }, { 95, 198 }, { 95, 234 }, { 95, 318 }, { 140, 114 } };

        // On the title first: the window comes to the front and the editor takes the keyboard.
        EXPECT_TRUE (takeFocus()) << "the editor's window never took the keyboard focus after a click on it";
        for (int round = 0; round < 2; ++round)
        {
            for (int i = 0; i < 2; ++i)
            {
                const auto knob = knobs[random.nextInt ((int) std::size (knobs))];
                EXPECT_TRUE (drag (knob, knob + juce::Point<int> (random.nextInt ({ -6, 7 }), random.nextInt ({ -40, 41 }))));
            }
            // The modulation editor: the panel below the source selector.
            const juce::Point<int> from { random.nextInt ({ 30, 790 }), random.nextInt ({ 430, 600 }) };
            const juce::Point<int> to { random.nextInt ({ 30, 790 }), random.nextInt ({ 430, 600 }) };
            EXPECT_TRUE (drag (from, to));
            EXPECT_TRUE (click (buttons[random.nextInt ((int) std::size (buttons))]));
            EXPECT_TRUE (click ({ 40 + 50 * random.nextInt (8), 393 }));
            EXPECT_TRUE (keys ("ctrl+z"));
            EXPECT_TRUE (keys ("ctrl+z"));
            EXPECT_TRUE (keys ("ctrl+shift+z"));
        }
    }

    // Renders 0.1 s of a 440 Hz sine at half scale in 256-sample blocks.
    juce::AudioBuffer<float> renderSine()
    {
        juce::AudioBuffer<float> sine (2, 4800);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < sine.getNumSamples(); ++i)
                sine.setSample (ch, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / 48000.0));
        RenderSettings settings;
        settings.sampleRate = 48000.0;
        settings.blockSize = 256;
        settings.settleMilliseconds = 100;
        settings.preRollSeconds = 0.0;
        plugin->releaseResources();
        return render (*plugin, sine, settings);
    }

    static constexpr const char* windowTitle = "Orvanel Delay";
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::Point<int> origin;
    GestureCounter gestures;
    int edits = 0;
};

TEST_P (HostConcurrency, SavesAndRestoresOnAHostThreadWhileAPersonEditsTheShownEditor)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: the editor cannot be shown";
    if (! xdotool ({ "getmouselocation" }))
        GTEST_SKIP() << "no xdotool: no input can reach the editor";

    // Under ThreadSanitizer on a loaded machine a run takes over a minute; CTest's own limit is 300 s.
    const Watchdog watchdog (std::chrono::seconds (240));
    const auto started = Clock::now();
    const auto kind = GetParam();

    plugin = loadBuilt (kind, 48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 256);
    plugin->addListener (&gestures);
    handOver();

    // The states the host restores: a free delay, a pitched one with a source on, the first with its mix off
    // the 0.001 grid (as a hand-edited or foreign project could hold it), the second with sections locked.
    std::vector<juce::MemoryBlock> states;
    states.push_back (saveAfter ({ { "DelayChooser", "0" }, { "Del1", "375" }, { "Feedback", "0.3" }, { "DryWet", "0.25" } }));
    states.push_back (saveAfter ({ { "DelayChooser", "2" }, { "Pitch", "60" }, { "GainFreq", "40" },
                                   { "isOn_lfo-1", "1" }, { "DryWet", "0.6" } }));
    states.push_back (withEditedBlock (states[0], [] (juce::XmlElement& xml) { setSavedValue (xml, "DryWet", 0.12345); }));
    states.push_back (withEditedBlock (states[1], [] (juce::XmlElement& xml) { xml.setAttribute ("UI_BYPASSED", "LFO_1;DryWet;"); }));
    ASSERT_FALSE (states[2] == states[0]);
    ASSERT_FALSE (states[3] == states[1]);
    plugin->setStateInformation (states[2].getData(), (int) states[2].getSize());
    handOver();
    ASSERT_NEAR (savedParameterValue (*plugin, "DryWet").value_or (-1.0), 0.12345, 1.0e-3)
        << "the edited state was taken (its mix kept or put on the grid)";

    ASSERT_NO_FATAL_FAILURE (showEditor());

    // Before the host's thread starts, the person's way in is checked once: the Feedback knob (0.3 of 0..2,
    // 0.15 normalised, from the restored state) dragged 40 pixels up rises, and Undo from the keyboard takes
    // the drag back.
    auto* feedback = findParameter (*plugin, "Feedback");
    ASSERT_NE (feedback, nullptr);
    ASSERT_NEAR (feedback->getValue(), 0.15f, 1.0e-6f);
    ASSERT_TRUE (takeFocus()) << "the editor's window never took the keyboard focus after a click on it";
    // A press that X delivers before the plug-in's loop is ready for it (seen once in twenty runs under
    // ThreadSanitizer on a loaded machine, the knob not moved at all) is lost as a person's would be: the
    // drag is tried again, at most three times, each given 20 s to arrive.
    bool dragged = false;
    for (int attempt = 1; attempt <= 3 && ! dragged; ++attempt)
    {
        ASSERT_TRUE (drag ({ 50, 318 }, { 50, 278 }));
        dragged = handOverUntil ([&] { return feedback->getValue() > 0.2f; });
        if (! dragged)
            std::printf ("[          ] drag %d did not reach the plug-in (Feedback at %f)\n", attempt, (double) feedback->getValue());
    }
    EXPECT_TRUE (dragged) << "the drag reached the plug-in: " << feedback->getValue();
    // Undo waits while a control is held: the release must have reached the editor first (a VST3 tells its
    // host the gesture's end; JUCE's LV2 host hears none).
    if (kind == PluginKind::vst3)
    {
        EXPECT_TRUE (handOverUntil ([&] { return gestures.begun.load() > 0 && gestures.ended.load() == gestures.begun.load(); }))
            << "the drag's release reached the editor: " << gestures.begun.load() << " gestures begun, "
            << gestures.ended.load() << " ended";
    }
    ASSERT_TRUE (keyboardFocusSettled()) << "the keyboard focus kept moving after the drag";
    // An LV2 host hears no gesture's end, so Ctrl+Z may come while the editor still holds the press (then
    // Undo waits, as it must, and the key does nothing), or X may drop it on a loaded machine. A person
    // presses it again; the drag is the only step, so a second Undo has nothing older to take back.
    const auto undone = [&] { return std::abs (feedback->getValue() - 0.15f) < 1.0e-6f; };
    for (int attempt = 1; attempt <= 3 && ! undone(); ++attempt)
    {
        // Again as a person would: a click on the editor first, which gives it the keys (and ends a press
        // whose release X lost).
        if (attempt > 1)
        {
            ASSERT_TRUE (takeFocus()) << "the editor's window never took the keyboard focus after a click on it";
        }
        ASSERT_TRUE (keyboardFocusSettled()) << "the keyboard focus kept moving before Ctrl+Z";
        ASSERT_TRUE (keys ("ctrl+z"));
        if (! handOverUntil (undone))
            std::printf ("[          ] Ctrl+Z %d did not reach the editor (Feedback at %f)\n", attempt, (double) feedback->getValue());
    }
    EXPECT_TRUE (undone()) << "Undo reached the editor: " << feedback->getValue();

    if (kind == PluginKind::vst3)
    {
        ASSERT_TRUE (Vst3ComponentState (*plugin).isValid()) << "the host reaches the VST3's component";
    }

    juce::Random random (20270118);
    {
        const int gesturesBefore = gestures.begun.load();
        HostThread host (*plugin, states, findParameter (*plugin, "DryWet"));

        personEdits (random);
        for (int reopen = 0; reopen < 2; ++reopen)
        {
            closeEditor();
            ASSERT_NO_FATAL_FAILURE (showEditor());
            personEdits (random);
        }

        ASSERT_TRUE (host.finish()) << "the host's thread ended";
        EXPECT_GT (host.turns.load(), 0);
        EXPECT_EQ (host.refused.load(), 0) << "the plug-in took every save and restore of the host's thread";
        closeEditor();

        const auto last = host.lastSaved();
        ASSERT_FALSE (last.isEmpty());
        std::printf ("[          ] %s: %d host turns (%d restores), %d edits, %d gestures heard, %.1f s\n",
                     kindName (kind), host.turns.load(), host.restores.load(), edits,
                     gestures.begun.load() - gesturesBefore, std::chrono::duration<double> (Clock::now() - started).count());

        // The VST3 tells the host of the person's gestures as they happen (JUCE's LV2 host hears of them
        // only through processed blocks, which this host's thread does not run).
        if (kind == PluginKind::vst3)
        {
            EXPECT_GT (gestures.begun.load(), gesturesBefore) << "the person's edits reached the editor";
        }

        plugin->setStateInformation (last.getData(), (int) last.getSize());
        const auto lastXml = pluginXmlIn (last);
        ASSERT_NE (lastXml, nullptr);
        const auto restored = savedPluginState (*plugin);
        ASSERT_NE (restored, nullptr);
        EXPECT_TRUE (restored->isEquivalentTo (lastXml.get(), false)) << "the plug-in took the last saved state";

        const auto output = renderSine();
        EXPECT_TRUE (allFinite (output));
        EXPECT_GT (peakOf (output), 0.0f);

        auto fresh = loadBuilt (kind, 48000.0, 256);
        ASSERT_NE (fresh, nullptr);
        fresh->setStateInformation (last.getData(), (int) last.getSize());
        pumpMessages (50);
        const auto again = savedPluginState (*fresh);
        ASSERT_NE (again, nullptr);
        EXPECT_TRUE (again->isEquivalentTo (lastXml.get(), false))
            << "saved back:\n" << again->toString() << "\nlast saved:\n" << lastXml->toString();
    }
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostConcurrency, ::testing::Values (PluginKind::vst3, PluginKind::lv2),
                          [] (const ::testing::TestParamInfo<PluginKind>& p) { return std::string (kindName (p.param)); });

//==============================================================================
// What the host hears of one parameter: its gestures (and those of every other parameter), and whether a
// value was set on it since the host's last block, which JUCE's VST3 hosting then hands back to the plug-in
// with the next block.
struct WatchedParameter final : juce::AudioProcessorListener
{
    explicit WatchedParameter (int parameterIndex) : index (parameterIndex) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int i, float) override
    {
        if (i == index)
            setSinceBlock = true;
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int i) override
    {
        ++(i == index ? begun : othersBegun);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int i) override
    {
        ++(i == index ? ended : othersEnded);
    }

    // The host's audio thread, around each block: counts the blocks that hand a value of the person's back,
    // those among them that did while the person held the knob, and those during which the editor had
    // already set the next value (the plug-in then gets a value older than its own).
    void aroundBlock (bool before)
    {
        if (before)
        {
            handing = setSinceBlock.exchange (false);
            if (handing)
            {
                ++handedBack;
                if (begun.load() > ended.load())
                    ++handedBackWhileHeld;
            }
        }
        else if (handing && setSinceBlock.load())
        {
            ++overtaken;
        }
    }

    const int index;
    std::atomic<bool> setSinceBlock { false };
    std::atomic<int> begun { 0 }, ended { 0 }, othersBegun { 0 }, othersEnded { 0 };
    std::atomic<int> handedBack { 0 }, handedBackWhileHeld { 0 }, overtaken { 0 };
    bool handing = false;   // audio thread only
};

// A person's quick turns of a knob in a host whose audio thread runs meanwhile and hands every edit back to
// the plug-in with its next block, as JUCE's own VST3 hosting and Ardour do: each turn, however fast, is one
// step that one Undo takes back whole, to exactly the value before it. JUCE's LV2 hosting hands nothing
// back (the plug-in's editor sets its values directly, and the host takes what the plug-in reports without
// sending it on), so this is the VST3's case.
class HostConcurrencyFastDrags : public HostConcurrency
{
protected:
    void TearDown() override
    {
        audio.reset();
        if (watched != nullptr)
            plugin->removeListener (watched.get());
        HostConcurrency::TearDown();
    }

    std::unique_ptr<WatchedParameter> watched;
    std::unique_ptr<AudioThread> audio;
};

TEST_P (HostConcurrencyFastDrags, EachFastKnobTurnIsOneUndoStepWhileTheHostEchoesIt)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display: the editor cannot be shown";
    if (! xdotool ({ "getmouselocation" }))
        GTEST_SKIP() << "no xdotool: no input can reach the editor";

    // A run takes 6 to 15 s on a loaded machine, each lost key 15 s more; one that hangs fails here rather
    // than at CTest's limit of 300 s.
    const Watchdog watchdog (std::chrono::seconds (270));
    const auto started = Clock::now();
    constexpr int turns = 20, movesPerTurn = 64;
    const juce::Point<int> feedbackKnob { 50, 318 }, dampingKnob { 140, 318 };

    plugin = loadBuilt (GetParam(), 48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 256);
    handOver();

    auto* feedback = findParameter (*plugin, "Feedback");
    auto* damping = findParameter (*plugin, "FeedbackAtten");
    ASSERT_NE (feedback, nullptr);
    ASSERT_NE (damping, nullptr);
    watched = std::make_unique<WatchedParameter> (feedback->getParameterIndex());
    plugin->addListener (watched.get());
    // A host set to its lowest latency, 32-sample blocks (0.67 ms at 48 kHz): what the editor sets comes
    // back within a fraction of a millisecond, often while the turn is still under way.
    audio = std::make_unique<AudioThread> (*plugin, 32, [w = watched.get()] (bool before) { w->aroundBlock (before); });

    ASSERT_NO_FATAL_FAILURE (showEditor());
    ASSERT_TRUE (takeFocus()) << "the editor's window never took the keyboard focus after a click on it";

    const auto waitFor = [] (const std::function<bool()>& condition) { return pumpMessagesUntil (condition, 30000); };
    const auto allGestureEnds = [&] { return watched->ended.load() + watched->othersEnded.load(); };
    const auto noGestureOpen = [&]
    {
        return watched->begun.load() == watched->ended.load() && watched->othersBegun.load() == watched->othersEnded.load();
    };

    // Undo or Redo from the keyboard, the window's title clicked first and the focus left to settle, until
    // the host hears the gesture it makes (`heard`, and no gesture open). Every Undo or Redo that reaches the
    // editor moves something the host hears: the damping knob's step lies under the turns'. Now and then X
    // delivers the keys nowhere (about one run in five loses one, and the same keys sent again without a
    // click are lost as well): keys that move nothing within 15 s never arrived and are sent again after
    // another click, at most three times.
    const auto pressUntilHeard = [&] (const char* combination, const std::function<bool()>& heard)
    {
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! takeFocus() || ! keyboardFocusSettled() || ! keys (combination))
                return false;
            if (pumpMessagesUntil ([&] { return heard() && noGestureOpen(); }, 15000))
                return true;
            std::printf ("[          ] %s, attempt %d: the keys did not reach the editor\n", combination, attempt);
        }
        return false;
    };

    // A step underneath the turns, on the knob beside: an Undo that finds no step of a turn takes this one
    // back instead, which the host hears, so that every Undo ends in something to wait for.
    const float dampingBefore = damping->getValue();
    ASSERT_TRUE (drag (dampingKnob, dampingKnob + juce::Point<int> (0, -30)));
    ASSERT_TRUE (waitFor ([&] { return watched->othersEnded.load() > 0 && noGestureOpen(); }))
        << "the first drag on the damping knob reached the editor and was let go";
    ASSERT_NE (damping->getValue(), dampingBefore) << "the damping knob turned";
    const float dampingTurned = damping->getValue();

    struct Turn
    {
        float before = 0, dragged = 0, undone = 0;
        int handedBack = 0, whileHeld = 0, overtaken = 0;
        juce::String miss;   // empty when one Undo brought the value back exactly
    };
    std::vector<Turn> done;

    for (int t = 0; t < turns; ++t)
    {
        Turn turn;
        turn.before = feedback->getValue();
        // 64 pixels are about a quarter of the knob's travel: up from the lower half, down from the upper.
        auto to = feedbackKnob + juce::Point<int> (0, turn.before < 0.5f ? -movesPerTurn : movesPerTurn);
        const int handedBefore = watched->handedBack.load(), heldBefore = watched->handedBackWhileHeld.load(),
                  overtakenBefore = watched->overtaken.load();

        // The turn's press and release reached the editor: the host heard its gesture begin and end. A press
        // that X delivers before the plug-in's loop is ready for it is lost, as a person's would be: the turn
        // is tried again, at most three times.
        bool heard = false;
        for (int attempt = 1; attempt <= 3 && ! heard; ++attempt)
        {
            if (attempt > 1)
            {
                // An attempt the host heard late may still have turned the knob, as a step of its own: the
                // next one is a drag of its own, and its Undo gives back the value from before it.
                waitFor (noGestureOpen);
                turn.before = feedback->getValue();
                to = feedbackKnob + juce::Point<int> (0, turn.before < 0.5f ? -movesPerTurn : movesPerTurn);
            }
            const int begunBefore = watched->begun.load();
            ASSERT_TRUE (drag (feedbackKnob, to, movesPerTurn, nullptr));
            heard = waitFor ([&] { return watched->begun.load() > begunBefore && noGestureOpen(); });
            if (! heard)
                std::printf ("[          ] turn %d, attempt %d: the host heard no gesture of it\n", t + 1, attempt);
        }
        ASSERT_TRUE (heard) << "turn " << t + 1 << " reached the editor";
        // The last values the turn set have reached the plug-in (and were handed back) before Undo.
        ASSERT_TRUE (waitFor ([&] { return ! watched->setSinceBlock.load(); }));
        turn.dragged = feedback->getValue();
        turn.handedBack = watched->handedBack.load() - handedBefore;
        turn.whileHeld = watched->handedBackWhileHeld.load() - heldBefore;
        turn.overtaken = watched->overtaken.load() - overtakenBefore;
        ASSERT_NE (turn.dragged, turn.before) << "turn " << t + 1 << " moved the knob";

        // Undo from the keyboard (see pressUntilHeard).
        const int feedbackEndsBefore = watched->ended.load(), endsBefore = allGestureEnds();
        ASSERT_TRUE (pressUntilHeard ("ctrl+z", [&] { return allGestureEnds() > endsBefore; }))
            << "Undo after turn " << t + 1 << " reached the editor";
        turn.undone = feedback->getValue();
        if (watched->ended.load() == feedbackEndsBefore)
        {
            // The turn left no step: Undo took back the one underneath, which Redo puts back.
            turn.miss = "the turn left no step (Undo took back the damping knob's)";
            const int othersBefore = watched->othersEnded.load();
            ASSERT_TRUE (pressUntilHeard ("ctrl+shift+z", [&] { return watched->othersEnded.load() > othersBefore; }))
                << "Redo after turn " << t + 1 << " reached the editor";
            ASSERT_EQ (damping->getValue(), dampingTurned);
        }
        else if (turn.undone != turn.before)
        {
            turn.miss = "Undo stopped partway";
        }
        done.push_back (turn);
    }

    int missed = 0, handedBack = 0, whileHeld = 0, overtaken = 0;
    juce::String report;
    for (size_t t = 0; t < done.size(); ++t)
    {
        const auto& turn = done[t];
        handedBack += turn.handedBack;
        whileHeld += turn.whileHeld;
        overtaken += turn.overtaken;
        EXPECT_GE (turn.handedBack, 1) << "turn " << t + 1 << ": the host's audio thread handed the turn's values back";
        if (turn.miss.isNotEmpty())
        {
            ++missed;
            report << "\n  turn " << (int) t + 1 << ": " << turn.miss << ": " << turn.before << " -> " << turn.dragged
                   << ", after Undo " << turn.undone << " (" << turn.handedBack << " values handed back, "
                   << turn.whileHeld << " while held, " << turn.overtaken << " overtaken by the next)";
        }
    }
    std::printf ("[          ] %d turns of %d moves, %d missed; %d values handed back by the host, %d while the knob "
                 "was held, %d overtaken by the editor's next; %lld blocks, %.1f s\n",
                 turns, movesPerTurn, missed, handedBack, whileHeld, overtaken, (long long) audio->blocks(),
                 std::chrono::duration<double> (Clock::now() - started).count());
    // The host really met the turns with values of their own while they were under way: without that, this
    // would show nothing.
    EXPECT_GT (whileHeld, 0) << "the host handed values back while a knob was held";
    EXPECT_EQ (missed, 0) << "turns one Undo did not take back exactly:" << report;
}

INSTANTIATE_TEST_SUITE_P (BuiltPlugin, HostConcurrencyFastDrags, ::testing::Values (PluginKind::vst3),
                          [] (const ::testing::TestParamInfo<PluginKind>& p) { return std::string (kindName (p.param)); });
} // namespace
} // namespace orvanel::host::test
