/*
 * Converts the parameter tree's values into the exported DSP's parameters. Each change a listener
 * hears, each LFO refresh and each full resend is mapped by ID to a group. The group's conversion
 * reads its inputs (the LFO's current value for modulatable IDs, the raw value otherwise) and
 * writes the results by index into a DSP state pinned for the call. The constructor ties the ID
 * tables to the Input and Output enums by position and looks up the DSP's indices by name before
 * it listens. A 15 ms timer clears a stale undo history, passes a pending MIDI note to the host
 * and runs requested resends and LFO updates.
 */
#include "core/ValueTreeHandle.h"

#include "core/StateLock.h"

#include "core/DspConversion.h"
#include "core/ParameterTable.h"

using namespace dsp_conversion;

namespace
{
// Host order; must match ValueTreeHandler::Input.
constexpr std::array<const char*, 37> inputIds {
    "InputGain", "HighPassFreq", "LowPassFreq", "Prefilter", "DryWet", "DelayChooser", "OverdriverLimit",
    "StereoMode", "PitchNoteMIDI", "Del1", "Del2", "Delay", "Var", "Pitch", "VarPitch", "GainFreq",
    "ScrubFreq", "Randomness", "Overdrive", "Feedback", "FeedbackAtten", "BandWidth", "Color", "OutputGain",
    "Thresh", "Minimum", "Release", "DuckGate", "DuckLinExp", "GateFbk", "Cross", "Glide", "MidiTrans",
    "DelayMod", "Triplet", "Dotted", "Percentage"
};

// Must match ValueTreeHandler::Output.
constexpr std::array<const char*, 39> outputNames {
    "a0", "a1", "a2", "b1", "b2", "c0", "c1", "c2", "ceiling", "color", "cross", "d1", "d2", "del1", "del2",
    "delaymod", "drywet", "duckgate", "explin", "fbkdamp", "feedback", "freq", "gateatten", "gatefbk", "glide",
    "grainfreq", "grainfreq1", "ingain", "inmult", "limit", "outgain", "outmult", "panfreq", "prefilter",
    "randfact", "release", "scrubfreq", "stereomode", "thresh"
};

// Listener registration order (removal uses the same order).
constexpr std::array<const char*, 37> listenedIds {
    "InputGain", "LowPassFreq", "HighPassFreq", "Prefilter", "DryWet", "Del1", "Del2", "Delay", "Var", "Pitch",
    "VarPitch", "GainFreq", "ScrubFreq", "Randomness", "Overdrive", "OverdriverLimit", "PitchNoteMIDI",
    "Feedback", "FeedbackAtten", "BandWidth", "DelayChooser", "Color", "StereoMode", "OutputGain", "DuckGate",
    "DuckLinExp", "Thresh", "Minimum", "Release", "GateFbk", "Cross", "Glide", "MidiTrans", "DelayMod",
    "Triplet", "Dotted", "Percentage"
};

// The order in which the modulation engine rebuilds its target lists.
juce::StringArray makeModulatableIds()
{
    // Holds 23 parameter IDs followed by freq_lfo-1 to freq_lfo-8 and rate_lfo-1 to rate_lfo-8, 39
    // in all. The LFO IDs have no entry in groupOfId, so setParameterGen ignores refreshes for
    // them.
    juce::StringArray ids { "Del1", "Del2", "Delay", "Var", "Pitch", "VarPitch", "GainFreq", "ScrubFreq",
                            "Randomness", "InputGain", "HighPassFreq", "LowPassFreq", "Prefilter", "Feedback",
                            "FeedbackAtten", "Overdrive", "BandWidth", "DryWet", "Color", "OutputGain", "Thresh",
                            "Minimum", "Release" };
    for (int n = 1; n <= 8; ++n)
        ids.add ("freq_lfo-" + juce::String (n));
    for (int n = 1; n <= 8; ++n)
        ids.add ("rate_lfo-" + juce::String (n));
    return ids;
}
} // namespace

//==============================================================================
ValueTreeHandler::ValueTreeHandler (juce::AudioProcessor& processorToUse,
                                    std::unique_ptr<GenHandler>& genHandlerToUse,
                                    juce::Optional<juce::AudioPlayHead::PositionInfo>& lastPositionInfoToUse)
    : apvts (processorToUse, nullptr, "Orvanel", createParameterLayout()),
      gestureHistory (processorToUse, undoManager, stateLockOf (apvts)),
      modulatableParameterIds (makeModulatableIds()),
      lfoProcessor (&apvts),
      processor (processorToUse),
      genHandler (genHandlerToUse),
      lastPositionInfo (lastPositionInfoToUse)
{
    // Judged from the host executable's file name only; an empty path leaves both flags false.
    const auto flags = hostFlagsForPath (
        juce::File::getSpecialLocation (juce::File::hostApplicationPath).getFullPathName());
    hostIsMax = flags.isMax;
    hostIsOwnApp = flags.isOwnApp;

    // The DSP's names and indices are fixed: read them once from the state built before the bridge.
    if (genHandler != nullptr)
    {
        // Without a DSP handler or a usable state, the name map stays empty, every outputIndex
        // becomes -1 and send writes nothing.
        const GenHandler::StateUse use (*genHandler);
        if (use)
            for (long i = 0; i < gen_exported::num_params(); ++i)
                if (const char* name = gen_exported::getparametername (use.get(), i))
                    genParamIndex[juce::String (name)] = (int) i;
    }
    for (size_t o = 0; o < outputNames.size(); ++o)
    {
        const auto found = genParamIndex.find (juce::String (outputNames[o]));
        // -1 marks an output for which the DSP has no parameter of that name; send skips it.
        outputIndex[o] = found != genParamIndex.end() ? found->second : -1;
    }

    for (size_t i = 0; i < inputIds.size(); ++i)
    {
        // Bound by position: inputs[i] is the enum value i, so inputIds must list the IDs in the
        // Input enum's order.
        auto& h = inputs[i];
        h.id = inputIds[i];
        h.raw = apvts.getRawParameterValue (h.id);
        h.modulatable = modulatableParameterIds.contains (h.id);
        // In release builds a missing ID leaves raw null, and raw() then reads 0.
        jassert (h.raw != nullptr);
    }

    // One entry per listened ID. IDs share a group when one conversion computes them together, so
    // a change to any of them rewrites all of the group's outputs.
    const std::pair<const char*, Group> groups[] = {
        { "HighPassFreq", Group::filters },      { "LowPassFreq", Group::filters },
        { "Overdrive", Group::overdrive },       { "OverdriverLimit", Group::overdrive },
        { "Color", Group::colour },              { "OutputGain", Group::outputGain },
        { "StereoMode", Group::stereoMode },     { "Prefilter", Group::prefilter },
        { "DelayChooser", Group::delay },        { "Del1", Group::delay },
        { "Del2", Group::delay },                { "Delay", Group::delay },
        { "Var", Group::delay },                 { "Pitch", Group::delay },
        { "VarPitch", Group::delay },            { "ScrubFreq", Group::delay },
        { "Randomness", Group::delay },          { "Percentage", Group::delay },
        { "MidiTrans", Group::delay },           { "PitchNoteMIDI", Group::delay },
        { "Triplet", Group::delay },             { "Dotted", Group::delay },
        { "GainFreq", Group::grainFeedback },    { "Feedback", Group::grainFeedback },
        { "FeedbackAtten", Group::grainFeedback }, { "BandWidth", Group::bandWidth },
        { "InputGain", Group::inputGain },       { "DuckGate", Group::duckGate },
        { "Thresh", Group::threshold },          { "Minimum", Group::gateAttenuation },
        { "Release", Group::release },           { "DuckLinExp", Group::release },
        { "GateFbk", Group::gateFeedback },      { "Cross", Group::cross },
        { "Glide", Group::glide },               { "DelayMod", Group::delayModulation },
        { "DryWet", Group::dryWet },
    };
    for (const auto& [id, group] : groups)
        groupOfId.emplace (juce::String (id), group);
    // emplace keeps the first of a duplicate ID, so a repeated or missing entry shows here as a
    // count other than 37.
    jassert (groupOfId.size() == 37);

    // May be null; notifyHostOfMidiPitch and pitchValue check it.
    pitchParameter = apvts.getParameter ("Pitch");

    // An LFO refresh goes through the same group conversion as a host change.
    lfoProcessor.onParameterRefresh = [this] (const juce::String& id) { setParameterGen (id); };
    lfoProcessor.setModulatableIds (modulatableParameterIds);

    // Registered only after every table above is filled, so that no change can reach
    // setParameterGen before the tables it reads exist.
    for (const char* id : listenedIds)
        apvts.addParameterListener (id, this);

    startTimer (15);
}

ValueTreeHandler::~ValueTreeHandler()
{
    shutDown();
}

void ValueTreeHandler::shutDown()
{
    // Some hosts destroy the plug-in on their own thread while the message thread runs timers. A
    // timer callback runs with the timer list unlocked, so stopping a timer from another thread does
    // not wait for it: hold the message manager's lock until the last member (the tree and its own
    // timer included) is gone.
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    // Taken before the isShutDown check, so the destructor's call holds the lock while the members
    // go, even after an earlier shutDown.
    if (mm != nullptr && ! mm->currentThreadHasLockedMessageManager())
        teardownLock.emplace();

    // A second call, such as the destructor's after an explicit shutDown, does nothing more.
    if (isShutDown)
        return;
    isShutDown = true;

    // First, so that no re-send can start while the bridge is going.
    stopTimer();

    // Waits for a host thread's change that is being converted right now.
    for (const char* id : listenedIds)
        apvts.removeParameterListener (id, this);
}

const std::array<const char*, 37>& ValueTreeHandler::listenedParameterIds() noexcept
{
    return listenedIds;
}

ValueTreeHandler::HostFlags ValueTreeHandler::hostFlagsForPath (const juce::String& hostPath)
{
    HostFlags flags;
    if (hostPath.isEmpty())
        return flags;
    const auto name = juce::File (hostPath).getFileName();
    // Substring matches ignoring case: a host file named "Max.app" sets isMax and leaves isOwnApp
    // false.
    flags.isMax = name.containsIgnoreCase ("Max");
    flags.isOwnApp = name.containsIgnoreCase ("Orvanel");
    return flags;
}

//============================================================================== refresh
void ValueTreeHandler::refreshParameters() noexcept
{
    // Only sets a flag, so it is cheap from any thread. The timer runs the resend on the message
    // thread, so several requests between two ticks give one resend.
    refreshPending.store (true, std::memory_order_release);
}

bool ValueTreeHandler::runPendingRefresh()
{
    // exchange clears the flag as it reads it, so a request made during the resend survives for
    // the next tick.
    if (! refreshPending.exchange (false, std::memory_order_acq_rel))
        return false;

    resendAllParameters();
    // Counts completed resends, whichever path ran them.
    refreshCount.fetch_add (1);
    return true;
}

void ValueTreeHandler::refreshParametersNow()
{
    // Cleared before the resend rather than after, so a request arriving during it is kept.
    refreshPending.store (false, std::memory_order_release);
    resendAllParameters();
    refreshCount.fetch_add (1);
}

void ValueTreeHandler::replaceState (const juce::ValueTree& newState, const std::function<void()>& alongside)
{
    // Off the message thread the history is only marked stale, before the replacement and again
    // inside its lock. On the message thread it is cleared outright once the replacement is done.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    if (! onMessageThread)
        undoManager.markStale();

    LiveState::replace (apvts, newState, {}, [&]
    {
        if (! onMessageThread)
            undoManager.markStale();   // again: the message thread may have cleared it since
        // A control the person holds starts its step from the new values.
        gestureHistory.hostChangedAll();
        if (alongside)
            alongside();
    });

    if (onMessageThread)
        undoManager.clearAll();
}

bool ValueTreeHandler::replaceStateKeepingHistory (const juce::ValueTree& newState, const std::function<bool()>& mayReplace,
                                                   const std::function<void()>& alongside,
                                                   const LiveState::KeepCurrent& keepCurrent)
{
    // Unlike replaceState, this leaves the undo history alone; it returns false when mayReplace
    // refuses, with nothing changed.
    return LiveState::replace (apvts, newState, mayReplace, [&]
    {
        gestureHistory.hostChangedAll();
        if (alongside)
            alongside();
    }, keepCurrent);
}

juce::ValueTree ValueTreeHandler::copyState (const std::function<void()>& alongside)
{
    return LiveState::snapshot (apvts, alongside);
}

void ValueTreeHandler::clearStaleUndoHistory()
{
    undoManager.clearIfStale();
}

void ValueTreeHandler::timerCallback()
{
    clearStaleUndoHistory();
    notifyHostOfMidiPitch();
    runPendingRefresh();
    // What host changes of the sources' parameters left for the message thread.
    lfoProcessor.runPendingUpdates();
}

void ValueTreeHandler::refreshDelayGroup() noexcept
{
    // Recomputes the delay group so that a new MIDI note takes effect without waiting for the
    // tree; nothing happens without a DSP handler or state.
    if (genHandler == nullptr)
        return;
    const GenHandler::StateUse use (*genHandler);
    if (use)
        convertDelay (use.get(), use.get()->sampleRate);
}

void ValueTreeHandler::applyMidiPitch (float normalisedPitch) noexcept
{
    // NaN in midiPitch means no note is waiting for the host; a number is a normalised Pitch value
    // that pitchValue uses before the tree holds it.
    midiPitch.store (normalisedPitch, std::memory_order_release);
    refreshDelayGroup();
}

bool ValueTreeHandler::notifyHostOfMidiPitch()
{
    const float value = midiPitch.load (std::memory_order_acquire);
    // Nothing is pending, or there is no Pitch parameter to carry the note.
    if (std::isnan (value) || pitchParameter == nullptr)
        return false;

    // The tree takes the value and its listener (this bridge) converts it once more, to the same times.
    // The note comes from the host (the undo recorder hears it as such): a person holding the Pitch knob
    // meanwhile starts their step from it.
    pitchParameter->setValueNotifyingHost (value);

    // A newer note that arrived meanwhile stays for the next round.
    auto expected = value;
    midiPitch.compare_exchange_strong (expected, std::numeric_limits<float>::quiet_NaN());
    return true;
}

void ValueTreeHandler::resendAllParameters()
{
    // "Delay" is left out: every other delay-group ID recomputes its group anyway.
    for (auto* parameter : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->paramID != "Delay")
                if (auto* value = apvts.getRawParameterValue (withId->paramID))
                    parameterChanged (withId->paramID, value->load());
}

//============================================================================== conversion
void ValueTreeHandler::parameterChanged (const juce::String& parameterID, float)
{
    // The value is not used: the group's conversion reads all its inputs afresh, raw or modulated.
    setParameterGen (parameterID);
}

double ValueTreeHandler::v (Input i) const noexcept
{
    const auto& h = inputs[(size_t) i];
    // Modulatable inputs are read through the LFO processor, the others straight from the tree's
    // atomic value.
    return h.modulatable ? lfoProcessor.getCurrentVal (h.id) : (double) raw (i);
}

double ValueTreeHandler::pitchValue() const noexcept
{
    const float note = midiPitch.load (std::memory_order_acquire);
    // With no note waiting, the Pitch input is read like any other.
    if (std::isnan (note) || pitchParameter == nullptr)
        return v (inPitch);
    // Modulated around the note, as it will be once the tree holds it.
    return lfoProcessor.getCurrentVal (inputs[(size_t) inPitch].id, pitchParameter->convertFrom0to1 (note));
}

float ValueTreeHandler::raw (Input i) const noexcept
{
    const auto* value = inputs[(size_t) i].raw;
    // Returns 0 for an ID the tree did not have at construction.
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

void ValueTreeHandler::send (gen_exported::CommonState* state, Output o, double value) const noexcept
{
    const int index = outputIndex[(size_t) o];
    if (index >= 0)
        gen_exported::setparameter (state, index, value, nullptr);
}

void ValueTreeHandler::setParameterGen (const juce::String& id)
{
    const auto found = groupOfId.find (id);
    // IDs outside the 37 groups, such as the LFO rate and frequency IDs, end here, as does any
    // call without a DSP handler.
    if (found == groupOfId.end() || genHandler == nullptr)
        return;

    // Pins the state: a preparation on another thread retires the old one only after this returns.
    const GenHandler::StateUse use (*genHandler);
    if (! use)
        return;

    // The rate this DSP state was made for, read from the pinned state: the processor's own rate is a plain
    // value that a host preparing on its thread rewrites while conversions run on others.
    auto* state = use.get();
    const double sampleRate = state->sampleRate;

    switch (found->second)
    {
        case Group::filters:         convertFilters (state, sampleRate); break;
        case Group::overdrive:       convertOverdrive (state); break;
        case Group::colour:          send (state, outColor, toSingle (v (inColor))); break;
        case Group::outputGain:      send (state, outOutgain, outputGainFromDecibels (v (inOutputGain))); break;
        case Group::stereoMode:      send (state, outStereomode, toSingle (v (inStereoMode))); break;
        case Group::prefilter:       send (state, outPrefilter, toSingle (v (inPrefilter))); break;
        case Group::delay:           convertDelay (state, sampleRate); break;
        case Group::grainFeedback:   convertGrainFeedback (state); break;
        case Group::bandWidth:       convertBandWidth (state); break;
        case Group::inputGain:       send (state, outIngain, decibelsToGain (v (inInputGain))); break;
        case Group::duckGate:        send (state, outDuckgate, toSingle (v (inDuckGate))); break;
        case Group::threshold:       send (state, outThresh, decibelsToGain (v (inThresh))); break;
        case Group::gateAttenuation: send (state, outGateatten, decibelsToGain (v (inMinimum))); break;
        case Group::release:         convertRelease (state); break;
        case Group::gateFeedback:    send (state, outGatefbk, toSingle (v (inGateFbk))); break;
        case Group::cross:           send (state, outCross, toSingle (v (inCross))); break;
        case Group::glide:           send (state, outGlide, toSingle (v (inGlide))); break;
        case Group::delayModulation: send (state, outDelaymod, toSingle (v (inDelayMod))); break;
        case Group::dryWet:          send (state, outDrywet, v (inDryWet)); break;
    }
}

void ValueTreeHandler::convertFilters (gen_exported::CommonState* state, double sampleRate)
{
    // Both frequencies feed one coefficient set, so a change to either rewrites all ten outputs.
    const auto c = filterCoefficients (v (inHighPassFreq), v (inLowPassFreq), sampleRate);
    send (state, outA0, c.a0);
    send (state, outA1, c.a1);
    send (state, outA2, c.a2);
    send (state, outB1, c.b1);
    send (state, outB2, c.b2);
    send (state, outC0, c.c0);
    send (state, outC1, c.c1);
    send (state, outC2, c.c2);
    send (state, outD1, c.d1);
    send (state, outD2, c.d2);
}

void ValueTreeHandler::convertOverdrive (gen_exported::CommonState* state)
{
    const auto o = overdrive (v (inOverdrive));
    send (state, outInmult, o.inmult);
    send (state, outOutmult, o.outmult);
    send (state, outLimit, toSingle (v (inOverdriverLimit)));
}

// Computes the two delay times in one of three modes and sends them with the randomness and scrub
// values. It runs for each delay-group ID and for every MIDI note applied through
// refreshDelayGroup.
void ValueTreeHandler::convertDelay (gen_exported::CommonState* state, double sampleRate)
{
    // The mode reads the raw value and is never modulated; a value that is neither sync nor pitch
    // selects the free times.
    const int mode = (int) raw (inDelayChooser);
    bool noteFromMidi = false;
    DelayTimes t {};

    if (mode == (int) DelayMode::sync)
    {
        // With Triplet and Dotted raw at 0 or 1, f is 0 for neither, 1 for triplet, 2 for dotted
        // and 3 for both.
        const int f = (int) (raw (inTriplet) + 2.0f * raw (inDotted));
        t = syncDelayTimes (v (inDelay), f, v (inVar), hostTempo.load (std::memory_order_relaxed));
    }
    else if (mode == (int) DelayMode::pitch)
    {
        noteFromMidi = v (inPitchNoteMIDI) != 0.0; // NaN counts as on
        // The transpose applies only when the note comes from MIDI; otherwise it is 0.
        const float transpose = noteFromMidi ? raw (inMidiTrans) : 0.0f;
        t = pitchDelayTimes (pitchValue(), transpose, v (inVarPitch), sampleRate);
    }
    else
    {
        const bool percentage = (int) raw (inPercentage) != 0;
        // Var shifts the free times only in percentage mode; otherwise 0 goes in its place.
        t = freeDelayTimes (v (inDel1), v (inDel2), percentage ? v (inVar) : 0.0, percentage);
    }

    // Cleared outside Pitch mode too, or note-ons would keep rewriting "Pitch".
    pitchFromMidi.store (noteFromMidi, std::memory_order_relaxed);

    // One scrub value drives both the scrub frequency and the pan frequency.
    const double scrub = v (inScrubFreq);
    send (state, outRandfact, v (inRandomness));
    // Converted with the pinned state's rate, the same rate the pitch times were computed with.
    send (state, outDel1, msToSamples (t.d1, sampleRate));
    send (state, outDel2, msToSamples (t.d2, sampleRate));
    send (state, outScrubfreq, scrub);
    send (state, outPanfreq, panFrequency (scrub));
}

void ValueTreeHandler::convertGrainFeedback (gen_exported::CommonState* state)
{
    // Half the GainFreq value: 10 gives 5.
    const double g = v (inGainFreq) * 0.5;
    send (state, outGrainfreq, g);

    // A fresh, randomly seeded generator per call: no state shared between the calling threads.
    juce::Random random;
    // The second grain frequency varies with each call, so a resend or any change in this group
    // gives it a new value.
    send (state, outGrainfreq1, secondGrainFrequency (g, random.nextDouble()));

    const double damping = feedbackDamping (v (inFeedbackAtten));
    send (state, outFeedback, v (inFeedback));
    send (state, outFbkdamp, damping);
}

void ValueTreeHandler::convertBandWidth (gen_exported::CommonState* state)
{
    const auto b = bandWidth (v (inBandWidth));
    send (state, outFreq, b.freq);
    send (state, outCeiling, b.ceiling);
}

void ValueTreeHandler::convertRelease (gen_exported::CommonState* state)
{
    // DuckLinExp and Release share a group because the release time depends on the curve value
    // sent beside it.
    const double expLin = toSingle (v (inDuckLinExp));
    send (state, outExplin, expLin);
    send (state, outRelease, releaseSamples (v (inRelease), expLin));
}
