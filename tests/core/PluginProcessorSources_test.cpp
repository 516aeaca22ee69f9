#include <gtest/gtest.h>

#include <algorithm>

#include "core/ProcessorTestSupport.h"
#include "engine/gen_exported.h"

namespace juce
{
// The framework's own dispatcher (juce_events): runs posted messages and timers without a modal loop.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// Runs the message thread's queue (timers included) until pred holds; false if it never does.
template <class Pred>
bool runMessagesUntil(Pred pred, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!pred())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        while (juce::dispatchNextMessageOnSystemQueue(true)) {}
        juce::Thread::sleep(1);
    }
    return true;
}

// The processor's own parameter list, as a host sees it.
juce::RangedAudioParameter* hostParameter(OrvanelAudioProcessor& p, const juce::String& id)
{
    for (auto* parameter : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter); ranged != nullptr && ranged->paramID == id)
            return ranged;
    return nullptr;
}

double dspDryWet(OrvanelAudioProcessor& p)
{
    const GenHandler::StateUse use(*p.processorObj->genHandler);
    return gen_exported::getparameter(use.get(), gen_exported::kDrywet);
}
} // namespace

// No editor exists: the host switches source 1 on and assigns it to "DryWet" through its parameter interface.
TEST(ProcessorSources, FollowTheHostWithNoEditor)
{
    OrvanelAudioProcessor processor;
    prepare(processor, 48000.0, 512);

    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    long offset = 0;
    const auto runBlock = [&] {
        fillSignal(buffer, 2, offset);
        offset += buffer.getNumSamples();
        processor.processBlock(buffer, midi);
    };
    runBlock();

    auto* isOn = hostParameter(processor, "isOn_lfo-1");
    auto* source = hostParameter(processor, "DryWetLFOnum");
    ASSERT_NE(isOn, nullptr);
    ASSERT_NE(source, nullptr);
    isOn->setValueNotifyingHost(1.0f);
    source->setValueNotifyingHost(source->convertTo0to1(1.0f));

    auto& lfo = bridgeOf(processor).lfoProcessor;
    ASSERT_TRUE(runMessagesUntil([&] { return lfo.activeTargets.contains("DryWet"); }));

    // "DryWet" 0.5 with amount 25 moves between 0.5 (curve at 0, at index 384) and 0.75 (curve at 1, at
    // index 128); at 1 Hz the top comes after a quarter of a second, the bottom after three quarters.
    double lowest = 1.0, highest = 0.0;
    for (int b = 0; b < 94; ++b)   // 94 x 512 = 48128 frames: one second
    {
        runBlock();
        const double v = dspDryWet(processor);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_NEAR(highest, 0.75, 2.0e-3);
    EXPECT_NEAR(lowest, 0.5, 2.0e-3);
}
