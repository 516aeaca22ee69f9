#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

// What a host hears from the plug-in: every parameter change and every gesture start and end it is told
// about, on whatever thread they come, in order. While `expecting` is set the changes are the test's own
// (it plays the host, or a user's gesture) and are not recorded.
struct HostRecorder final : juce::AudioProcessorListener
{
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostRecorder() override { processor.removeListener (this); }

    HostRecorder (const HostRecorder&) = delete;
    HostRecorder& operator= (const HostRecorder&) = delete;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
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
        expecting = true;
        parameter.setValueNotifyingHost (normalised);
        expecting = false;
    }

    std::atomic<bool> expecting { false };

private:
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
};
