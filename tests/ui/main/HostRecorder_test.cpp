// The recorder the editor tests listen with: of a host's change it leaves out only the host's own value told
// back, so whatever the plug-in writes while following the host is heard, even inside the host's call.

#include "support/HostRecorder.h"
#include "support/ParameterTestProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Events = std::vector<std::string>;

// Reacts to a parameter's changes made on the message thread, as an editor's listener does; not to its own.
struct Follower final : juce::AudioProcessorParameter::Listener
{
    Follower (juce::AudioProcessorParameter& p, std::function<void()> r) : parameter (p), reaction (std::move (r))
    {
        parameter.addListener (this);
    }
    ~Follower() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        if (reacting || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;
        reacting = true;
        reaction();
        reacting = false;
    }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessorParameter& parameter;
    std::function<void()> reaction;
    bool reacting = false;
};

struct HostRecorderTest : ::testing::Test
{
    juce::AudioProcessorParameter& parameter (const char* id) { return *processor.apvts.getParameter (id); }

    ParameterTestProcessor processor;
    HostRecorder host { processor };
};
} // namespace

// The host sets DryWet to 0.25 on the message thread; inside that call a listener writes what an editor
// might. Exactly that is heard, and the host's own 0.25 is not, once.
TEST_F (HostRecorderTest, HearsWhatTheListenerWritesInsideTheHostsChangeButNotTheHostsOwnValue)
{
    auto& dryWet = parameter ("DryWet");
    auto& feedback = parameter ("Feedback");
    struct Case
    {
        const char* name;
        std::function<void()> reaction;
        Events heard;
    };
    const Case cases[] = {
        { "nothing", [] {}, {} },
        { "another parameter", [&] { feedback.setValueNotifyingHost (0.5f); }, { "change Feedback 0.500000" } },
        { "the same parameter, another value", [&] { dryWet.setValueNotifyingHost (0.75f); },
          { "change DryWet 0.750000" } },
        // Told twice: one is the host's own, the other the listener's.
        { "the same parameter, the same value", [&] { dryWet.setValueNotifyingHost (0.25f); },
          { "change DryWet 0.250000" } },
        { "a whole gesture",
          [&] {
              feedback.beginChangeGesture();
              feedback.setValueNotifyingHost (0.5f);
              feedback.endChangeGesture();
          },
          { "begin Feedback", "change Feedback 0.500000", "end Feedback" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dryWet.setValueNotifyingHost (0.0f);
        feedback.setValueNotifyingHost (0.0f);
        host.clear();
        {
            const Follower follower (dryWet, c.reaction);
            host.hostSetsNormalised (dryWet, 0.25f);
        }
        EXPECT_EQ (host.events(), c.heard);
    }
}

// Hosts set values from several threads at once while the plug-in writes another parameter on the message
// thread: every one of the plug-in's writes is heard, in order, and none of the hosts' values.
TEST_F (HostRecorderTest, ConcurrencyHostsOnSeveralThreadsAndThePluginWritingMeanwhile)
{
    constexpr int writes = 400;
    std::atomic<bool> stop { false };
    std::atomic<int> hostCalls { 0 };
    std::vector<std::thread> hosts;
    for (auto* id : { "DryWet", "Feedback", "Color" })
        hosts.emplace_back ([this, id, &stop, &hostCalls] {
            auto& p = parameter (id);
            for (int i = 0; ! stop; i = (i + 1) % 100, ++hostCalls)
                host.hostSetsNormalised (p, (float) i / 100.0f);
        });

    Events expected;
    auto& release = parameter ("Release");
    for (int i = 1; i <= writes; ++i)
    {
        // Each write while the hosts are busy.
        for (const auto calls = hostCalls.load(); hostCalls.load() < calls + 3;)
            std::this_thread::yield();
        const auto value = (float) i / (float) writes;
        release.setValueNotifyingHost (value);
        expected.push_back ("change Release " + std::to_string (value));
    }
    stop = true;
    for (auto& t : hosts)
        t.join();

    EXPECT_EQ (host.events(), expected);
}
