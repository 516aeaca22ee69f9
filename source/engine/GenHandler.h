#pragma once

#include <atomic>
#include <thread>

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/gen_exported.h"

// The DSP state and its double-precision buffers.
//
// The state is re-created by each preparation on the host's thread while parameter conversions may run on
// other threads (automation, the message thread's refresh). Conversions therefore reach the state only
// through a StateUse, which pins it; a preparation publishes the new state and retires the old one only
// once no conversion can still hold it. The audio thread never waits: processBlock and prepareToPlay are
// never concurrent, and a StateUse only touches two atomics.
struct GenHandler
{
    GenHandler() = default;
    GenHandler(const GenHandler&) = delete;
    GenHandler& operator=(const GenHandler&) = delete;

    // Waits until no conversion holds the state any more.
    ~GenHandler()
    {
        replaceState(nullptr);
        outputBuffer.setSize(0, 0);
        inputBuffer.setSize(0, 0);
    }

    // Publishes `next` and destroys the previous state once no conversion uses it any more.
    void replaceState(gen_exported::CommonState* next)
    {
        auto* old = genState.exchange(next);
        while (users.load() != 0)
            std::this_thread::yield();
        if (old != nullptr)
            gen_exported::destroy(old);
    }

    // Pins the current state for the lifetime of the object. state may be null.
    class StateUse
    {
    public:
        explicit StateUse(GenHandler& h) : handler(h)
        {
            handler.users.fetch_add(1);
            state = handler.genState.load();
        }
        ~StateUse() { handler.users.fetch_sub(1); }
        StateUse(const StateUse&) = delete;
        StateUse& operator=(const StateUse&) = delete;

        gen_exported::CommonState* get() const noexcept { return state; }
        explicit operator bool() const noexcept { return state != nullptr; }

    private:
        GenHandler& handler;
        gen_exported::CommonState* state = nullptr;
    };

    std::atomic<gen_exported::CommonState*> genState { nullptr };
    int numInputs = 1;
    int numOutputs = 1;
    juce::AudioBuffer<double> inputBuffer;
    juce::AudioBuffer<double> outputBuffer;

private:
    std::atomic<int> users { 0 };
};
