#pragma once

#include <array>
#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/GestureHistory.h"
#include "core/StateLock.h"
#include "core/UndoHistory.h"
#include "engine/GenHandler.h"
#include "modulation/LFOProcessor.h"

//==============================================================================
// The parameter bridge of one plug-in instance: owns the parameter tree, the undo manager and the
// modulation engine, listens to the 37 effect parameters and turns every change into DSP parameters
// (setParameterGen, the one road from a parameter to the DSP).
//
// Threads:
// - setParameterGen / parameterChanged run at once on the caller's thread: host automation, the audio
//   thread (MIDI pitch, every modulation tick) or the message thread. They allocate nothing, take no
//   lock and reach the DSP state only through GenHandler::StateUse, so a preparation on another
//   thread may swap the state at any time.
// - refreshParameters() may be called from any thread, the audio thread included: it only raises a
//   flag. A message-thread timer owned by the bridge sees the flag and re-sends every parameter but
//   "Delay". Requests made before the timer fires are served by one re-send. The same timer serves the
//   modulation engine's pending updates (LFOProcessor::runPendingUpdates).
// - The audio thread itself re-sends the delay group after a tempo change and converts a MIDI note
//   into it (refreshDelayGroup, applyMidiPitch): both lock-free and allocation-free. The note reaches
//   the tree and the host later, from the same message-thread timer.
class ValueTreeHandler : public juce::AudioProcessorValueTreeState::Listener,
                         private juce::Timer
{
    // First member, so gone last: held while the bridge is torn down off the message thread (see the
    // destructor).
    std::optional<juce::MessageManagerLock> teardownLock;

public:
    ValueTreeHandler (juce::AudioProcessor& processor,
                      std::unique_ptr<GenHandler>& genHandler,
                      juce::Optional<juce::AudioPlayHead::PositionInfo>& lastPositionInfo);
    ~ValueTreeHandler() override;

    ValueTreeHandler (const ValueTreeHandler&) = delete;
    ValueTreeHandler& operator= (const ValueTreeHandler&) = delete;

    // Listener: recomputes the parameter's group from the current values; newValue is not used.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Recomputes the group that id belongs to and writes its DSP parameters. IDs in no group (the
    // companions, the sources' own parameters) change nothing; so does a missing DSP handler or state.
    void setParameterGen (const juce::String& id);

    // Asks for one re-send of every parameter but "Delay" on the message thread. Any thread; lock-free.
    void refreshParameters() noexcept;

    // Runs a requested re-send now, on the calling thread (the message thread), and reports whether
    // one was pending. The timer uses it; tests call it to avoid waiting for the timer.
    bool runPendingRefresh();

    // Whether a re-send is asked for and not yet taken up.
    bool isRefreshPending() const noexcept { return refreshPending.load (std::memory_order_acquire); }

    // Re-sends every parameter but "Delay" now, on the calling thread (not the audio thread), and
    // serves a pending request with it. A preparation calls it, so the new DSP state sounds at once.
    void refreshParametersNow();

    // Recomputes the delay group now. Audio thread after a tempo change; lock-free, allocation-free.
    void refreshDelayGroup() noexcept;

    // A MIDI note's pitch ("Pitch", normalised): converted into the delay group at once and kept for the
    // delay group until the host and the tree have been told on the message thread. Audio thread.
    void applyMidiPitch (float normalisedPitch) noexcept;

    // Tells the host and the tree about the last MIDI pitch, if one is waiting. The timer calls it on
    // the message thread; reports whether there was one.
    bool notifyHostOfMidiPitch();

    // Forgets a note that the host has not been told of yet: a state restore or preset load decides "Pitch"
    // from then on.
    void discardPendingMidiPitch() noexcept { midiPitch.store (std::numeric_limits<float>::quiet_NaN()); }

    // Stops the timer and detaches the parameter listeners, holding the message manager's lock (taken
    // off the message thread) until the bridge is gone, so that nothing converts any more. The owner
    // calls it before tearing down what the conversions use; the destructor calls it too.
    void shutDown();

    // How many re-sends have run since construction.
    int getRefreshCount() const noexcept { return refreshCount.load(); }

    // The 37 effect parameters the bridge listens to, in registration order.
    static const std::array<const char*, 37>& listenedParameterIds() noexcept;

    struct HostFlags
    {
        bool isMax = false;    // the host's file name contains "Max", any letter case
        bool isOwnApp = false; // the host's file name contains "Orvanel", any letter case
    };
    // The flags for a host application's full path; only its file name counts (a user's home folder
    // called "max" says nothing about the host).
    static HostFlags hostFlagsForPath (const juce::String& hostPath);

    //==============================================================================
    // The person's undo history; message thread only. Parameter changes reach it only through the
    // person's gestures (gestureHistory), never through the tree: the parameter tree has no undo manager,
    // so what the host writes (automation, restores, presets, MIDI) is never an undo step, and the
    // framework's flush of parameter values into the tree, which runs on the host's thread when it
    // saves, never touches the undo manager.
    UndoHistory undoManager;
    juce::AudioProcessorValueTreeState apvts;
    GestureHistory gestureHistory;

    // Replaces the live state from any thread but the audio thread (LiveState::replace: parameters and
    // source trees in one step) and clears the undo history. The history belongs to the message thread,
    // where the editor's Undo and Redo run: a replacement made on another thread (a host restoring its
    // project) marks it stale from before it begins and again in the swap itself, under the state's lock,
    // so no Undo or Redo lands on the new state; the message thread clears it (clearStaleUndoHistory).
    // alongside runs under the lock with the swap: what else belongs to the state (the lock list, the
    // current preset) is set there, so a save on another thread sees all of it or none.
    void replaceState (const juce::ValueTree& newState, const std::function<void()>& alongside = {});

    // The same, the undo history kept ("Initialize", its Undo and Redo): mayReplace decides under the lock
    // whether the replacement still lands, keepCurrent which parameters keep their values. True when it did.
    bool replaceStateKeepingHistory (const juce::ValueTree& newState, const std::function<bool()>& mayReplace,
                                     const std::function<void()>& alongside, const LiveState::KeepCurrent& keepCurrent = {});

    // The whole state as it stands now (LiveState::snapshot); alongside reads, under the same lock, what
    // else belongs to it. Any thread but the audio thread.
    juce::ValueTree copyState (const std::function<void()>& alongside = {});

    // Message thread: clears the undo history when a replacement on another thread asked for it. The timer
    // calls it, and the editor before each Undo and Redo, so no step recorded before the restore is replayed.
    void clearStaleUndoHistory();

    // The 39 modulatable IDs in the order the modulation engine rebuilds its target lists.
    juce::StringArray modulatableParameterIds;

    // Pitch mode takes its note from MIDI. Set by every delay-group conversion; read on the audio thread.
    std::atomic<bool> pitchFromMidi { false };
    // From the host application's file name, once at construction.
    bool hostIsMax = false;
    bool hostIsOwnApp = false;
    // Tempo of the synced delay, BPM. Written by the engine host on the audio thread.
    std::atomic<double> hostTempo { 120.0 };

    // DSP parameter name -> index. Built once at construction, never written afterwards.
    std::map<juce::String, int> genParamIndex;

    LFOProcessor lfoProcessor;

    juce::AudioProcessor& processor;
    std::unique_ptr<GenHandler>& genHandler;
    juce::Optional<juce::AudioPlayHead::PositionInfo>& lastPositionInfo;

private:

    // The effect parameters a conversion reads, in host order.
    enum Input
    {
        inInputGain, inHighPassFreq, inLowPassFreq, inPrefilter, inDryWet, inDelayChooser, inOverdriverLimit,
        inStereoMode, inPitchNoteMIDI, inDel1, inDel2, inDelay, inVar, inPitch, inVarPitch, inGainFreq,
        inScrubFreq, inRandomness, inOverdrive, inFeedback, inFeedbackAtten, inBandWidth, inColor, inOutputGain,
        inThresh, inMinimum, inRelease, inDuckGate, inDuckLinExp, inGateFbk, inCross, inGlide, inMidiTrans,
        inDelayMod, inTriplet, inDotted, inPercentage,
        numInputs
    };

    // The DSP parameters, in the DSP's own (alphabetical) order.
    enum Output
    {
        outA0, outA1, outA2, outB1, outB2, outC0, outC1, outC2, outCeiling, outColor, outCross, outD1, outD2,
        outDel1, outDel2, outDelaymod, outDrywet, outDuckgate, outExplin, outFbkdamp, outFeedback, outFreq,
        outGateatten, outGatefbk, outGlide, outGrainfreq, outGrainfreq1, outIngain, outInmult, outLimit,
        outOutgain, outOutmult, outPanfreq, outPrefilter, outRandfact, outRelease, outScrubfreq, outStereomode,
        outThresh,
        numOutputs
    };

    enum class Group
    {
        filters, overdrive, colour, outputGain, stereoMode, prefilter, delay, grainFeedback, bandWidth,
        inputGain, duckGate, threshold, gateAttenuation, release, gateFeedback, cross, glide, delayModulation,
        dryWet
    };

    struct InputHandle
    {
        juce::String id;
        std::atomic<float>* raw = nullptr;
        bool modulatable = false;
    };

    void timerCallback() override;
    void resendAllParameters();

    double v (Input) const noexcept;       // modulated plain value
    float raw (Input) const noexcept;      // plain value as stored
    double pitchValue() const noexcept;    // v (inPitch), or a MIDI note's pitch the tree does not hold yet
    void send (gen_exported::CommonState*, Output, double value) const noexcept;

    void convertFilters (gen_exported::CommonState*, double sampleRate);
    void convertOverdrive (gen_exported::CommonState*);
    void convertDelay (gen_exported::CommonState*, double sampleRate);
    void convertGrainFeedback (gen_exported::CommonState*);
    void convertBandWidth (gen_exported::CommonState*);
    void convertRelease (gen_exported::CommonState*);

    std::array<InputHandle, numInputs> inputs;
    std::array<int, numOutputs> outputIndex {};   // -1: the DSP has no such parameter
    std::map<juce::String, Group> groupOfId;       // built once, only read afterwards

    juce::RangedAudioParameter* pitchParameter = nullptr;
    // Normalised pitch of the last MIDI note until the message thread has told the host; NaN: none.
    std::atomic<float> midiPitch { std::numeric_limits<float>::quiet_NaN() };
    bool isShutDown = false;

    std::atomic<bool> refreshPending { false };
    std::atomic<int> refreshCount { 0 };
};
