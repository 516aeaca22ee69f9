#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "modulation/VRX_LFO.h"

//==============================================================================
// The modulation engine of one plug-in instance: eight sources "1" to "8", their binding to the
// modulatable parameters and the modulated values.
//
// Set-up, by the owner (the parameter bridge), on the message thread and before any audio block or
// host automation reaches the instance:
//     LFOProcessor lfo (&apvts);                 // creates the trees "LFO_1".."LFO_8" and the sources
//     lfo.setModulatableIds (ids);               // the 39 modulatable IDs, resolved once
//     lfo.onParameterRefresh = [this] (const juce::String& id) { setParameterGen (id); };
// onParameterRefresh and the ID list are not meant to change while audio runs.
//
// Binding: a modulatable parameter X has companions X + "LFOnum" (1..8 a source, 9 none) and
// X + "LFOamount" (-100..100, percent of X's normalised range). "freq_lfo-" n and "rate_lfo-" n
// targets are applied to source n (freqHz / rateBeats), never sent through onParameterRefresh.
//
// The sources follow their own parameters ("isOn_lfo-", "syncChoice_lfo-", "freq_lfo-", "shape_lfo-",
// "rate_lfo-" n) and the "LFOnum" companions from whatever sets them, the host included, with or
// without an editor: the engine listens to them itself. A change is written into the source at once,
// on the changing thread; what needs the source tree or a list rebuild (a "Chaos" shape's random kind,
// a redraw, the target lists after an on switch or an assignment) waits for runPendingUpdates on the
// message thread. An amount needs nothing: each tick reads it.
//
// Threads:
// - advanceLFOs, refreshParametersLFO: audio thread. No allocation, no lock, no string building.
// - getCurrentVal: any thread (audio, host automation, message). No allocation, no lock.
// - The parameter listeners: any thread, the audio thread included. No allocation, no lock.
// - checkParametersWithActiveLfo, refreshLFOProp, runPendingUpdates: message thread, or the host's
//   thread for a state restore. They take turns on one mutex (never taken on the audio thread), read
//   the source trees under the parameter tree's own lock (stateLockOf) and publish new target lists
//   atomically; readers never wait. The mutex is always taken before the tree's lock: never call them
//   from a parameter or tree listener that may run while the tree's lock is held (replaceState).
// - setModulatableIds: message thread, during set-up.
class LFOProcessor
{
public:
    //==============================================================================
    // A published target list. Each rebuild publishes the whole list at once (one bit per modulatable
    // ID in one atomic word), so every reader sees a complete list, never one being rebuilt. Each
    // call below reads one snapshot; two calls may see two different rebuilds.
    class TargetList
    {
    public:
        bool contains (const juce::String& id) const noexcept;   // any thread, allocation-free
        int size() const noexcept;                               // any thread, allocation-free
        std::vector<juce::String> getIds() const;                // the IDs in list order; allocates (not on the audio thread)

    private:
        friend class LFOProcessor;
        TargetList (const LFOProcessor& ownerToUse, bool activeList) noexcept : owner (ownerToUse), active (activeList) {}
        const LFOProcessor& owner;
        const bool active;
    };

    //==============================================================================
    explicit LFOProcessor (juce::AudioProcessorValueTreeState* stateToUse);
    ~LFOProcessor();

    LFOProcessor (const LFOProcessor&) = delete;
    LFOProcessor& operator= (const LFOProcessor&) = delete;

    // IDs whose assigned source exists and is on: the targets each tick re-sends.
    TargetList activeTargets { *this, true };
    // IDs whose "LFOnum" companion is not 9 (e.g. for repainting knobs that carry a source).
    TargetList assignedTargets { *this, false };

    // The IDs examined by a rebuild, in order. Filled by setModulatableIds; read it, don't write it.
    juce::StringArray modulatableParameterIds;

    // Re-sends one parameter to the DSP (the bridge's setParameterGen). Skipped while empty.
    // Called on the audio thread by refreshParametersLFO, so the callee must be real-time safe.
    std::function<void (const juce::String&)> onParameterRefresh;

    double tickIncrement = 0.0;    // 300 / sample rate; 0 until prepareToPlay, so nothing ticks before
    double tickAccumulator = 0.0;  // fraction of a tick carried between samples by the tick driver

    juce::Array<VRX_LFO*> lfos;    // sources "1".."8" in order; owned, deleted in the destructor

    juce::AudioProcessorValueTreeState* apvts = nullptr;

    //==============================================================================
    // Copies ids into modulatableParameterIds and resolves each one, once, into precomputed handles:
    // its parameter, raw value, the two companions' raw values, its range and, for "freq_lfo-"/
    // "rate_lfo-" IDs, the source it drives. An ID the tree lacks is kept but never modulated.
    // Listens to each ID's "LFOnum" companion from then on.
    // At most 64 IDs. Both target lists are empty afterwards until the next
    // checkParametersWithActiveLfo(). Message thread, during set-up.
    void setModulatableIds (const juce::StringArray& ids);

    // Appends the source tree "LFO_" + id (defaults, without undo) and a new source named id, taking
    // isOn, freqHz and the kind from "isOn_lfo-" id, "freq_lfo-" id and "shape_lfo-" id, and loads the
    // source's drawn curve and steps from that default tree, so a fresh source already has its wave.
    // Starts listening to the source's own parameters. The constructor calls it for "1".."8"; not needed
    // elsewhere.
    void addLfo (juce::Identifier id);

    // The source whose sourceName is name ("1".."8"), or nullptr.
    VRX_LFO* getLfo (juce::String name) const;

    // The modulated plain value of parameter id: its normalised value moved toward normalised value +
    // amount / 100 (both limited to 0..1) by the source's output 0..1, converted back through the
    // parameter's range. A NaN result gives 0. For an ID that is not an active target, or whose source
    // is off, the plain value. Unknown IDs give 0. Any thread; allocation-free, lock-free.
    double getCurrentVal (const juce::String& id) const noexcept;
    // The same with plainValue in place of the parameter's stored plain value.
    double getCurrentVal (const juce::String& id, float plainValue) const noexcept;

    // Rebuilds both target lists from the "LFOnum" companions and publishes them. An assigned target
    // whose source is off is re-sent once with its plain value. Also carries every source's
    // "freq_lfo-" value into its freqHz and, for synced sources, "rate_lfo-" into rateBeats.
    void checkParametersWithActiveLfo();

    // Re-sends every active target: "freq_lfo-"/"rate_lfo-" targets move their source's freqHz /
    // rateBeats (the latter only while that source is synced), every other ID goes through
    // onParameterRefresh. Audio thread after each tick; also fine on other threads.
    void refreshParametersLFO();

    // Reloads all eight sources from their trees and parameters: drawn curve, steps with their step
    // mode from "StepsSeqMode", kind from "shape_lfo-" n and "ChaosMode" (with a redraw), the
    // sync choice, phase 0 and the on switch. freqHz/rateBeats come with the next rebuild.
    void refreshLFOProp();

    // Derives source n (1..8) again from its tree and shape, the way a restore does, but leaves its phase,
    // on switch and sync alone: the drawn curve ("WTpoints", "WTexp"; keepCurvatures keeps the curvatures
    // of the last rebuild, for a point dragged under the power law), the steps with their count and step
    // mode ("Steps", "NumSteps", "StepsSeqMode"), and the kind its shape and "ChaosMode" name (with fresh
    // random values when that kind is a new one). The editors call it after each edit they write into the
    // tree; nothing else about a source is decided anywhere else. Same threads and lock rules as
    // refreshLFOProp.
    void reloadSource (int sourceNumber, bool keepCurvatures = false);

    // reloadSource for all eight: after undo or redo, which may have rewritten any source's tree.
    void reloadSources();

    // Applies what the parameter listeners left for the message thread: the kind and a fresh draw for
    // each source whose shape changed ("Chaos" takes the kind its tree's "ChaosMode" names), then one
    // rebuild of the target lists if a source was switched or an assignment changed. True when anything
    // was pending. The bridge's timer calls it.
    bool runPendingUpdates();

    // Held by an editor on the message thread while it copies a source's rendered drawn curve (drawnTable,
    // curvatures) into its view, so a reload on the host's thread (refreshLFOProp during a state restore)
    // never rebuilds the same arrays meanwhile. Take it before the tree's lock and never inside a tree or
    // parameter listener; never on the audio thread.
    std::unique_lock<std::mutex> holdSourceReloads() { return std::unique_lock<std::mutex> (reloadLock); }

    // One tick of one source (see VRX_LFO::advance). Audio thread.
    void advanceLFOs (VRX_LFO& source, double beatsPerTick, double position, bool playing) noexcept;

private:
    struct TargetHandle
    {
        enum class Kind { effect, sourceFrequency, sourceRate };

        juce::String id;
        juce::RangedAudioParameter* parameter = nullptr;
        std::atomic<float>* value = nullptr;
        std::atomic<float>* sourceNumber = nullptr;  // raw(id + "LFOnum")
        std::atomic<float>* amount = nullptr;        // raw(id + "LFOamount")
        Kind kind = Kind::effect;
        int drivenSource = -1;                       // index into lfos for sourceFrequency / sourceRate
    };

    // One resolution of the ID list together with the lists built against it, so a reader always
    // pairs a list with the handles it indexes. Published once, kept until destruction.
    struct TargetTable
    {
        std::vector<TargetHandle> handles;
        mutable std::atomic<std::uint64_t> activeBits { 0 };    // the lists, rewritten by each rebuild
        mutable std::atomic<std::uint64_t> assignedBits { 0 };
    };

    // What a parameter listener stands for: one of a source's own parameters, or any "LFOnum" companion.
    enum class Field { isOn, syncChoice, freq, shape, rate, assignment };
    struct ParameterListener;

    // The texts and numbers of one source tree, copied out under the parameter tree's lock.
    struct SourceTexts
    {
        juce::String points, curve, steps;
        double numSteps = 0.0, stepsSeqMode = 0.0, chaosMode = 0.0;
    };

    struct SourceParameters
    {
        std::atomic<float>* isOn = nullptr;
        std::atomic<float>* syncChoice = nullptr;
        std::atomic<float>* freq = nullptr;
        std::atomic<float>* shape = nullptr;
        std::atomic<float>* rate = nullptr;
    };

    const TargetTable& currentTable() const noexcept { return *targetTable.load (std::memory_order_acquire); }
    int findHandle (const TargetTable&, const juce::String& id) const noexcept;
    double modulatedValue (const TargetHandle&, bool isActive) const noexcept;
    double modulatedValue (const TargetHandle&, bool isActive, float plain) const noexcept;
    VRX_LFO* sourceAt (int index) const noexcept;
    VRX_LFO* drivingSource (const TargetHandle&) const noexcept;
    void applyToDrivenSource (const TargetHandle&, double value) noexcept;
    float rawValue (const juce::String& id) const noexcept;

    void listen (const juce::String& id, int sourceIndex, Field);
    void applyHostChange (int sourceIndex, Field, float newValue) noexcept;
    static SourceTexts textsOf (const juce::ValueTree& sourceTree);
    std::vector<SourceTexts> readSourceTrees();   // one per source, in order
    void loadSource (int sourceIndex, const SourceTexts&);
    void loadTables (VRX_LFO&, const SourceTexts&, bool keepCurvatures);
    void applyShape (int sourceIndex, double chaosMode, bool redrawSameKind);
    void reloadSourceLocked (int sourceIndex, const SourceTexts&, bool keepCurvatures);
    void rebuildTargetLists();

    std::vector<std::unique_ptr<TargetTable>> tables;       // every table ever published
    std::atomic<TargetTable*> targetTable { nullptr };
    std::vector<SourceParameters> sourceParameters;          // parallel to lfos

    std::vector<std::pair<juce::String, std::unique_ptr<ParameterListener>>> listeners;  // by parameter ID
    std::mutex reloadLock;                                   // the turns of the reloads and rebuilds
    std::atomic<bool> rebuildPending { false };
    std::atomic<std::uint32_t> shapesPending { 0 };          // one bit per source
};
