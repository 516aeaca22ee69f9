#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// Runs one pending message or timer (JUCE's Linux message loop; runDispatchLoopUntil is not compiled in).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace test_support
{
// Runs the message loop on the calling (message) thread until pred() holds or the time is up. The time is
// generous: a loaded machine must never turn a wait into a failure.
template <typename Pred>
bool pumpMessagesUntil (Pred pred, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! pred())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (2);
    }
    return true;
}
} // namespace test_support
