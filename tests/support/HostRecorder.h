#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// What a host hears from the plug-in: every parameter change and every gesture start and end it is told
// about, on whatever thread they come, in order. A value the host sets itself (hostSets) is told back to it
// once, on the host's thread, as "change" of that parameter to that value: that one notification is the
// host's own and is not recorded; whatever else is told meanwhile (another parameter, another value, a
// gesture, anything on another thread) is, since the plug-in did that while following the host. While
// `expecting` is set nothing is recorded at all: the test plays the host through a whole load or restore,
// or a user's gesture.
struct HostRecorder final : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    HostRecorder (const HostRecorder&) = delete;
    HostRecorder& operator= (const HostRecorder&) = delete;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! isHostsOwn (index, value))
            record ("change", index, value);
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        record ("begin", index, 0.0f);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        record ("end", index, 0.0f);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // "change Delay 0.75", "begin Delay", ... for what was recorded so far.
    std::vector<std::string> events() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return log;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        log.clear();
    }

    // Sets a parameter as the host does, without recording it.
    void hostSets (juce::RangedAudioParameter& parameter, float plain)
    {
        hostSetsNormalised (parameter, parameter.convertTo0to1 (plain));
    }

    void hostSetsNormalised (juce::AudioProcessorParameter& parameter, float normalised)
    {
        std::uint64_t token = 0;
        {
            const std::lock_guard<std::mutex> lock (mutex);
            token = ++lastToken;
            pending.push_back ({ token, std::this_thread::get_id(), parameter.getParameterIndex(), normalised, false });
        }
        parameter.setValueNotifyingHost (normalised);
        // Whether or not it was told back (a parameter of no processor is not), the host's call is over.
        const std::lock_guard<std::mutex> lock (mutex);
        for (auto it = pending.begin(); it != pending.end(); ++it)
            if (it->token == token)
            {
                pending.erase (it);
                break;
            }
    }

    std::atomic<bool> expecting { false };

private:
    // One host call in progress: the one notification it expects back.
    struct HostChange
    {
        std::uint64_t token;
        std::thread::id thread;
        int index;
        float value;
        bool heard;
    };

    // Takes the first matching notification of a host call in progress as that call's own.
    bool isHostsOwn (int index, float value)
    {
        const auto thread = std::this_thread::get_id();
        const std::lock_guard<std::mutex> lock (mutex);
        for (auto& change : pending)
            if (! change.heard && change.thread == thread && change.index == index && change.value == value)
            {
                change.heard = true;
                return true;
            }
        return false;
    }

    void record (const char* what, int index, float value)
    {
        if (expecting)
            return;
        auto params = processor.getParameters();
        std::string entry = what;
        if (auto* p = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[index]))
            entry += " " + p->paramID.toStdString();
        else if (auto* hosted = params[index])
            entry += " " + hosted->getName (64).toStdString();
        if (entry.rfind ("change", 0) == 0)
            entry += " " + std::to_string (value);
        const std::lock_guard<std::mutex> lock (mutex);
        log.push_back (entry);
    }

    juce::AudioProcessor& processor;
    mutable std::mutex mutex;
    std::vector<std::string> log;
    std::vector<HostChange> pending;
    std::uint64_t lastToken = 0;
};
