/*
 * Owns eight modulation sources, named "1" to "8", and maps host parameters onto them and onto a
 * list of modulatable parameter IDs. Each source gets a default tree in the parameter state, raw
 * parameter pointers and one listener per field. Listener calls write a source field at once or
 * set pending flags that runPendingUpdates handles under reloadLock. Target lists are published as
 * immutable tables through an atomic pointer and kept until destruction. rebuildTargetLists stores
 * each table's two 64-bit masks: targets with a source assigned, and targets whose source is on.
 */
#include "modulation/LFOProcessor.h"

#include <cmath>

#include "core/StateLock.h"
#include "modulation/SourceTree.h"

namespace
{
// Both masks of a table are 64-bit words, so setModulatableIds cuts longer lists to this count.
constexpr int maxTargets = 64;   // one bit per modulatable ID in a published list

// index must stay in 0..63; a shift by 64 or more is undefined in C++.
std::uint64_t bitFor (int index) noexcept
{
    return std::uint64_t { 1 } << (unsigned) index;
}

// Index of the least significant set bit, e.g. 0b1000 gives 3; bits must be non-zero, which every
// caller's loop condition ensures.
int lowestBit (std::uint64_t bits) noexcept
{
    return __builtin_ctzll (bits);
}

// A tree number as an int without undefined conversions (hostile texts like "1e30" or "nan").
int toInt (double v) noexcept
{
    // NaN is the only value unequal to itself, so NaN maps to 0.
    if (! (v == v))
        return 0;
    // Clamping before the cast keeps the conversion inside int range: 1e30 becomes 1000000 and
    // -2.7 truncates to -2.
    return (int) juce::jlimit (-1.0e6, 1.0e6, std::trunc (v));
}

float raw (const std::atomic<float>* value) noexcept
{
    // Relaxed load, with no ordering against other parameters; a parameter the state lacks reads
    // as 0.
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}

// The kind a "shape_lfo-" value selects: 0 the drawn wave, 2 the steps, 1 the random kind "ChaosMode"
// names. -1 leaves the kind as it is (another shape, or a "ChaosMode" outside 1..3).
int kindForShape (int shape, int chaosMode) noexcept
{
    if (shape == 0)
        return 0;
    if (shape == 2)
        return 1;
    // Modes 1..3 index chaosModeKinds at 0..2.
    if (shape == 1 && chaosMode >= 1 && chaosMode <= 3)
        return chaosModeKinds[chaosMode - 1];
    return -1;
}
} // namespace

//==============================================================================
struct LFOProcessor::ParameterListener final : juce::AudioProcessorValueTreeState::Listener
{
    // Binds one parameter ID to a source slot and a field. Assignment companions carry slot -1,
    // which applyHostChange handles before looking up any source.
    ParameterListener (LFOProcessor& ownerToUse, int sourceIndexToUse, Field fieldToUse) noexcept
        : owner (ownerToUse), sourceIndex (sourceIndexToUse), field (fieldToUse) {}

    void parameterChanged (const juce::String&, float newValue) override
    {
        // Runs on whichever thread changes the parameter, so applyHostChange takes no lock and
        // reads no tree.
        owner.applyHostChange (sourceIndex, field, newValue);
    }

    LFOProcessor& owner;
    const int sourceIndex;
    const Field field;
};

//==============================================================================
bool LFOProcessor::TargetList::contains (const juce::String& id) const noexcept
{
    // Reads the table published last; the masks below are loaded with acquire to pair with the
    // release stores of rebuildTargetLists.
    const auto& table = owner.currentTable();
    const int index = owner.findHandle (table, id);
    if (index < 0)
        return false;

    // active selects the mask of targets whose driving source is on; otherwise every target with a
    // source assigned counts.
    const auto bits = (active ? table.activeBits : table.assignedBits).load (std::memory_order_acquire);
    return (bits & bitFor (index)) != 0;
}

int LFOProcessor::TargetList::size() const noexcept
{
    const auto& table = owner.currentTable();
    // Counts set bits, e.g. mask 0b1011 gives 3 targets.
    return __builtin_popcountll ((active ? table.activeBits : table.assignedBits).load (std::memory_order_acquire));
}

std::vector<juce::String> LFOProcessor::TargetList::getIds() const
{
    const auto& table = owner.currentTable();
    auto bits = (active ? table.activeBits : table.assignedBits).load (std::memory_order_acquire);

    std::vector<juce::String> ids;
    // bits &= bits - 1 clears the lowest set bit each pass, so IDs come out in table order: 0b0110
    // yields handles 1 then 2.
    for (; bits != 0; bits &= bits - 1)
        ids.push_back (table.handles[(size_t) lowestBit (bits)].id);
    return ids;
}

//==============================================================================
LFOProcessor::LFOProcessor (juce::AudioProcessorValueTreeState* stateToUse)
    : apvts (stateToUse)
{
    // An empty table is published first, so the table pointer is set before any reader loads it.
    tables.push_back (std::make_unique<TargetTable>());
    targetTable.store (tables.back().get(), std::memory_order_release);

    // A source's slot in lfos is its name minus one; drivingSource and drivenSource rely on that
    // numbering.
    for (int n = 1; n <= 8; ++n)
        addLfo (juce::Identifier (juce::String (n)));
}

LFOProcessor::~LFOProcessor()
{
    // First, so that no change on another thread reaches a source being deleted: removal waits for a
    // listener call in progress.
    if (apvts != nullptr)
        for (auto& [id, listener] : listeners)
            apvts->removeParameterListener (id, listener.get());
    // Listener objects are destroyed only after every one has been unregistered.
    listeners.clear();

    // Sources were allocated with new in addLfo and are deleted only once no listener can reach
    // them.
    for (auto* source : lfos)
        delete source;
    lfos.clear();
}

//==============================================================================
void LFOProcessor::addLfo (juce::Identifier id)
{
    const auto name = id.toString();
    // The default tree is built even without a state, so loadSource always has texts to read.
    const auto tree = SourceTree::createDefaultTree (name);

    if (apvts != nullptr)
        apvts->state.appendChild (tree, nullptr);

    SourceParameters params;
    // Without a state the pointers stay null and raw reads every field as 0.
    if (apvts != nullptr)
    {
        params.isOn = apvts->getRawParameterValue ("isOn_lfo-" + name);
        params.syncChoice = apvts->getRawParameterValue ("syncChoice_lfo-" + name);
        params.freq = apvts->getRawParameterValue ("freq_lfo-" + name);
        params.shape = apvts->getRawParameterValue ("shape_lfo-" + name);
        params.rate = apvts->getRawParameterValue ("rate_lfo-" + name);
    }

    // The shape value goes through toInt, so a NaN or huge raw value cannot reach an undefined
    // conversion.
    lfos.add (new VRX_LFO (name.toStdString(), raw (params.isOn) != 0.0f, (double) raw (params.freq),
                           toInt ((double) raw (params.shape))));
    sourceParameters.push_back (params);

    // lfos and sourceParameters grow together, so this index addresses both.
    const int index = lfos.size() - 1;
    // The first load happens before any listener is registered, so no host change can race it.
    loadSource (index, textsOf (tree));

    listen ("isOn_lfo-" + name, index, Field::isOn);
    listen ("syncChoice_lfo-" + name, index, Field::syncChoice);
    listen ("freq_lfo-" + name, index, Field::freq);
    listen ("shape_lfo-" + name, index, Field::shape);
    listen ("rate_lfo-" + name, index, Field::rate);
}

void LFOProcessor::listen (const juce::String& id, int sourceIndex, Field field)
{
    // Parameters the state does not have get no listener.
    if (apvts == nullptr || apvts->getParameter (id) == nullptr)
        return;

    auto listener = std::make_unique<ParameterListener> (*this, sourceIndex, field);
    apvts->addParameterListener (id, listener.get());
    // The listener is kept with its ID so it can be unregistered later.
    listeners.emplace_back (id, std::move (listener));
}

VRX_LFO* LFOProcessor::getLfo (juce::String name) const
{
    // Linear search by name; null when no source matches.
    for (auto* source : lfos)
        if (source != nullptr && name == source->sourceName.c_str())
            return source;
    return nullptr;
}

VRX_LFO* LFOProcessor::sourceAt (int index) const noexcept
{
    // Negative or too-large indices yield null, including the -1 of assignment listeners.
    return juce::isPositiveAndBelow (index, lfos.size()) ? lfos.getUnchecked (index) : nullptr;
}

//==============================================================================
void LFOProcessor::setModulatableIds (const juce::StringArray& ids)
{
    // Checked only in debug builds; the loops below cap at maxTargets anyway.
    jassert (ids.size() <= maxTargets);
    modulatableParameterIds = ids;

    // Listeners of an earlier ID list go; each companion of the new list gets one.
    for (auto it = listeners.begin(); it != listeners.end();)
    {
        if (it->second->field == Field::assignment)
        {
            // Assignment listeners only exist when apvts is set, because listen returns early
            // without it.
            apvts->removeParameterListener (it->first, it->second.get());
            it = listeners.erase (it);
        }
        else
        {
            ++it;
        }
    }
    // IDs past maxTargets get neither a listener nor a handle.
    for (int i = 0; i < juce::jmin (ids.size(), maxTargets); ++i)
        listen (ids[i] + "LFOnum", -1, Field::assignment);

    // The new table is filled aside and published whole, so readers never see a half-built list.
    auto table = std::make_unique<TargetTable>();

    for (int i = 0; i < juce::jmin (ids.size(), maxTargets); ++i)
    {
        const auto& id = ids.getReference (i);
        TargetHandle handle;
        handle.id = id;

        if (apvts != nullptr)
        {
            handle.parameter = apvts->getParameter (id);
            handle.value = apvts->getRawParameterValue (id);
            handle.sourceNumber = apvts->getRawParameterValue (id + "LFOnum");
            handle.amount = apvts->getRawParameterValue (id + "LFOamount");
        }
        jassert (handle.parameter != nullptr && handle.sourceNumber != nullptr && handle.amount != nullptr);

        // IDs naming a source's own frequency or rate are marked so that rebuilds and refreshes
        // write into that source. Other IDs are reported through onParameterRefresh instead.
        if (id.contains ("freq_lfo-") || id.contains ("rate_lfo-"))
        {
            handle.kind = id.contains ("freq_lfo-") ? TargetHandle::Kind::sourceFrequency : TargetHandle::Kind::sourceRate;
            // The last digit picks the slot: "freq_lfo-3" drives slot 2.
            handle.drivenSource = (int) (id.getLastCharacter() - '1');
            jassert (sourceAt (handle.drivenSource) != nullptr);
        }

        table->handles.push_back (std::move (handle));
    }

    // Readers holding the previous table keep using it safely: tables live until destruction.
    tables.push_back (std::move (table));
    // The release store pairs with the readers' acquire, so they see the handles pushed above.
    targetTable.store (tables.back().get(), std::memory_order_release);
}

int LFOProcessor::findHandle (const TargetTable& table, const juce::String& id) const noexcept
{
    // Linear search; if the list repeats an ID, the first match wins. The result is -1 when the ID
    // is absent.
    for (size_t i = 0; i < table.handles.size(); ++i)
        if (table.handles[i].id == id)
            return (int) i;
    return -1;
}

float LFOProcessor::rawValue (const juce::String& id) const noexcept
{
    return apvts != nullptr ? raw (apvts->getRawParameterValue (id)) : 0.0f;
}

VRX_LFO* LFOProcessor::drivingSource (const TargetHandle& handle) const noexcept
{
    // The companion "LFOnum" value picks the source.
    const float n = raw (handle.sourceNumber);
    // Values from 1 up to, but excluding, 9 map to slots 0..7. The cast truncates, so 3.0 and 3.7
    // both give slot 2. NaN fails both comparisons and returns null.
    if (! (n >= 1.0f && n < 9.0f))
        return nullptr;

    auto* source = sourceAt ((int) n - 1);
    return source != nullptr && source->isOn ? source : nullptr;
}

//==============================================================================
double LFOProcessor::getCurrentVal (const juce::String& id) const noexcept
{
    const auto& table = currentTable();
    const int index = findHandle (table, id);

    // An ID that is not a target returns its own raw value, unmodulated.
    if (index < 0)
        return (double) rawValue (id);

    // isActive reflects the last rebuild, and drivingSource still re-checks the current source
    // number and on flag.
    const bool isActive = (table.activeBits.load (std::memory_order_acquire) & bitFor (index)) != 0;
    return modulatedValue (table.handles[(size_t) index], isActive);
}

double LFOProcessor::getCurrentVal (const juce::String& id, float plainValue) const noexcept
{
    const auto& table = currentTable();
    const int index = findHandle (table, id);

    // Like the overload above, but starting from a value the caller supplies.
    if (index < 0)
        return (double) plainValue;

    const bool isActive = (table.activeBits.load (std::memory_order_acquire) & bitFor (index)) != 0;
    return modulatedValue (table.handles[(size_t) index], isActive, plainValue);
}

double LFOProcessor::modulatedValue (const TargetHandle& handle, bool isActive) const noexcept
{
    return modulatedValue (handle, isActive, raw (handle.value));
}

// Maps plain into 0..1, then moves between base and base plus amount percent by the source output.
// Example, for a linear 0..1000 range: plain 200 gives base 0.2. Amount 50 gives top 0.7. An
// output of 0.5 gives m 0.45, which returns 450. A negative amount makes top lie below base.
double LFOProcessor::modulatedValue (const TargetHandle& handle, bool isActive, float plain) const noexcept
{
    if (! isActive || handle.parameter == nullptr)
        return (double) plain;

    const auto* source = drivingSource (handle);
    if (source == nullptr)
        return (double) plain;

    const auto& range = handle.parameter->getNormalisableRange();
    // Clamping first keeps convertTo0to1 inside the range.
    const float base = range.convertTo0to1 (juce::jlimit (range.start, range.end, plain));
    const float amount = raw (handle.amount);

    const float top = juce::jlimit (0.0f, 1.0f, base + amount / 100.0f);
    const float bottom = juce::jlimit (0.0f, 1.0f, base);
    const float m = (top - bottom) * (float) source->outputValue.load() + bottom;

    // A NaN amount or output passes through jlimit unchanged, so it is caught here and returns 0.
    if (std::isnan (m))
        return 0.0;

    return (double) range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, m));
}

void LFOProcessor::applyToDrivenSource (const TargetHandle& handle, double value) noexcept
{
    auto* source = sourceAt (handle.drivenSource);
    if (source == nullptr)
        return;

    // Frequency targets take the value as Hz directly; rate targets turn the choice into beats.
    if (handle.kind == TargetHandle::Kind::sourceFrequency)
    {
        source->freqHz = value;
    }
    else if (handle.kind == TargetHandle::Kind::sourceRate)
    {
        // A free-running source keeps its cycle length; it only matters once synced.
        const double beats = rateBeatsForChoice (value);
        if (beats != source->rateBeats && source->isSynced)
            source->rateBeats = beats;
    }
}

//==============================================================================
void LFOProcessor::checkParametersWithActiveLfo()
{
    // reloadLock keeps a rebuild from overlapping a reload or runPendingUpdates.
    const std::lock_guard<std::mutex> turn (reloadLock);
    rebuildTargetLists();
}

// Callers hold reloadLock.
void LFOProcessor::rebuildTargetLists()
{
    const auto& table = currentTable();
    std::uint64_t active = 0, assigned = 0;

    for (size_t i = 0; i < table.handles.size(); ++i)
    {
        const auto& handle = table.handles[i];
        if (handle.sourceNumber == nullptr)
            continue;

        const float k = raw (handle.sourceNumber);
        // 9 means no source: the target enters neither mask.
        if (k == 9.0f)
            continue;

        assigned |= bitFor ((int) i);

        // Only whole numbers 1..8 whose source is on make a target active; 2.5, or a source that
        // is off, leaves it assigned only.
        if (k >= 1.0f && k <= 8.0f && k == std::floor (k))
            if (auto* source = sourceAt ((int) k - 1); source != nullptr && source->isOn)
                active |= bitFor ((int) i);
    }

    // Published before anything is re-sent, so the re-sends below already read the new lists.
    table.activeBits.store (active, std::memory_order_release);
    table.assignedBits.store (assigned, std::memory_order_release);

    for (size_t i = 0; i < table.handles.size(); ++i)
    {
        const auto& handle = table.handles[i];
        const auto bit = bitFor ((int) i);

        // Assigned to a source that is off: undo whatever modulation the DSP still holds.
        if ((assigned & bit) != 0 && (active & bit) == 0 && onParameterRefresh)
            onParameterRefresh (handle.id);

        // Source targets get their value written every rebuild, modulated or plain, so dropping
        // the modulation restores the plain frequency or rate.
        if (handle.kind != TargetHandle::Kind::effect)
            applyToDrivenSource (handle, modulatedValue (handle, (active & bit) != 0));
    }
}

void LFOProcessor::refreshParametersLFO()
{
    const auto& table = currentTable();

    // Takes no lock and walks only the published active mask.
    for (auto bits = table.activeBits.load (std::memory_order_acquire); bits != 0; bits &= bits - 1)
    {
        const auto& handle = table.handles[(size_t) lowestBit (bits)];

        // Skips targets whose source was switched off or reassigned since the last rebuild.
        if (drivingSource (handle) == nullptr)
            continue;

        if (handle.kind != TargetHandle::Kind::effect)
            applyToDrivenSource (handle, modulatedValue (handle, true));
        else if (onParameterRefresh)
            onParameterRefresh (handle.id);
    }
}

void LFOProcessor::refreshLFOProp()
{
    // Every source is fully reloaded: phase back to 0 and a fresh random draw even for an
    // unchanged kind.
    const std::lock_guard<std::mutex> turn (reloadLock);

    const auto texts = readSourceTrees();
    for (int i = 0; i < lfos.size(); ++i)
        loadSource (i, texts[(size_t) i]);
}

LFOProcessor::SourceTexts LFOProcessor::textsOf (const juce::ValueTree& tree)
{
    SourceTexts texts;
    texts.points = tree.getProperty (SourceTree::wtPoints).toString();
    texts.curve = tree.getProperty (SourceTree::wtExp).toString();
    texts.steps = tree.getProperty (SourceTree::steps).toString();
    texts.numSteps = SourceTree::readNumber (tree, SourceTree::numSteps);
    texts.stepsSeqMode = SourceTree::readNumber (tree, SourceTree::stepsSeqMode);
    texts.chaosMode = SourceTree::readNumber (tree, SourceTree::chaosMode);
    return texts;
}

std::vector<LFOProcessor::SourceTexts> LFOProcessor::readSourceTrees()
{
    // One entry per source, left default-constructed when there is no state.
    std::vector<SourceTexts> texts ((size_t) lfos.size());
    if (apvts == nullptr)
        return texts;

    std::vector<juce::Identifier> types;
    for (auto* source : lfos)
        types.push_back (SourceTree::treeType (juce::String (source->sourceName)));

    // The host may replace the state on its thread meanwhile: all eight are copied out of one tree,
    // under the tree's own lock.
    std::vector<bool> missing (types.size(), false);
    {
        const juce::ScopedLock stateLock (stateLockOf (*apvts));
        for (size_t i = 0; i < types.size(); ++i)
        {
            const auto tree = apvts->state.getChildWithName (types[i]);
            missing[i] = ! tree.isValid();
            if (tree.isValid())
                texts[i] = textsOf (tree);
        }
    }

    // A state without a source's tree (an older or hand-made file) plays that source's defaults.
    for (size_t i = 0; i < types.size(); ++i)
        if (missing[i])
            texts[i] = textsOf (SourceTree::createDefaultTree (juce::String (lfos[(int) i]->sourceName)));
    return texts;
}

void LFOProcessor::loadTables (VRX_LFO& source, const SourceTexts& texts, bool keepCurvatures)
{
    // The third argument is passed as the negation of keepCurvatures.
    source.setCustomTableFromString (texts.points, texts.curve, ! keepCurvatures);
    // The tree's step mode is one-based and is passed zero-based, so 2 becomes 1.
    source.setStepTableFromString (texts.steps, (float) toInt (texts.numSteps), toInt (texts.stepsSeqMode) - 1);
}

void LFOProcessor::loadSource (int sourceIndex, const SourceTexts& texts)
{
    auto* source = sourceAt (sourceIndex);
    if (source == nullptr)
        return;

    const auto& params = sourceParameters[(size_t) sourceIndex];

    loadTables (*source, texts, false);
    // true forces a fresh random draw even when the kind stays the same.
    applyShape (sourceIndex, texts.chaosMode, true);

    source->isSynced = raw (params.syncChoice) != 0.0f;
    // Phase restarts at 0 on every full load; rateBeats is left as it was.
    source->phase = 0.0;
    source->isOn = raw (params.isOn) != 0.0f;
}

void LFOProcessor::applyShape (int sourceIndex, double chaosMode, bool redrawSameKind)
{
    auto* source = sourceAt (sourceIndex);
    if (source == nullptr)
        return;

    const int shape = toInt ((double) raw (sourceParameters[(size_t) sourceIndex].shape));
    // Shape 1 takes its kind from the tree's ChaosMode; a result of -1 changes nothing.
    const int kind = kindForShape (shape, toInt (chaosMode));

    // Without redrawSameKind the same kind keeps its random values: the sound goes on as it was.
    if (kind >= 0 && (redrawSameKind || kind != source->sourceKind))
    {
        source->sourceKind = kind;
        source->generateRandomNumbers();
    }
}

void LFOProcessor::reloadSourceLocked (int sourceIndex, const SourceTexts& texts, bool keepCurvatures)
{
    // Caller holds reloadLock. Unlike loadSource, it leaves phase, sync and on state alone and
    // keeps the random values of an unchanged kind.
    if (auto* source = sourceAt (sourceIndex))
    {
        loadTables (*source, texts, keepCurvatures);
        applyShape (sourceIndex, texts.chaosMode, false);
    }
}

void LFOProcessor::reloadSource (int sourceNumber, bool keepCurvatures)
{
    // sourceNumber is one-based; an unknown number returns before the lock is taken.
    const int index = sourceNumber - 1;
    if (sourceAt (index) == nullptr)
        return;

    const std::lock_guard<std::mutex> turn (reloadLock);
    const auto texts = readSourceTrees();
    reloadSourceLocked (index, texts[(size_t) index], keepCurvatures);
}

void LFOProcessor::reloadSources()
{
    const std::lock_guard<std::mutex> turn (reloadLock);
    const auto texts = readSourceTrees();
    for (int i = 0; i < lfos.size(); ++i)
        reloadSourceLocked (i, texts[(size_t) i], false);
}

//==============================================================================
void LFOProcessor::applyHostChange (int sourceIndex, Field field, float newValue) noexcept
{
    if (field == Field::assignment)
    {
        // An LFOnum change only marks the masks stale; runPendingUpdates rebuilds them.
        rebuildPending.store (true, std::memory_order_release);
        return;
    }

    auto* source = sourceAt (sourceIndex);
    if (source == nullptr)
        return;

    switch (field)
    {
        case Field::isOn:
            source->phase = 0.0;
            source->isOn = newValue != 0.0f;
            // Activity depends on isOn, so the masks must be rebuilt.
            rebuildPending.store (true, std::memory_order_release);
            break;

        case Field::syncChoice:
            source->isSynced = newValue != 0.0f;
            // The rate choice is re-read so that a source switched to sync runs at the current
            // choice at once.
            source->rateBeats = rateBeatsForChoice ((double) raw (sourceParameters[(size_t) sourceIndex].rate));
            break;

        case Field::freq:
            // A host may send anything; a NaN rate would stall the source for good.
            source->freqHz = std::isfinite (newValue) ? (double) newValue : 0.0;
            break;

        case Field::rate:
            // A free source keeps its cycle; switching to "Sync" takes the choice then.
            if (source->isSynced)
                source->rateBeats = rateBeatsForChoice ((double) newValue);
            break;

        case Field::shape:
            // "Draw" and "Step" name their kinds; "Chaos" needs the tree, and every kind a fresh draw:
            // both wait for the message thread.
            if (const int kind = kindForShape (toInt ((double) newValue), 0); kind >= 0)
                source->sourceKind = kind;
            // One bit per source slot, gathered until runPendingUpdates redraws those sources.
            shapesPending.fetch_or (std::uint32_t { 1 } << (unsigned) sourceIndex, std::memory_order_acq_rel);
            break;

        case Field::assignment:
            break;
    }
}

bool LFOProcessor::runPendingUpdates()
{
    // The flags are cleared before the lock is taken, so a change arriving meanwhile sets them
    // again and is handled on the next call rather than lost.
    const auto shapes = shapesPending.exchange (0, std::memory_order_acq_rel);
    const bool rebuild = rebuildPending.exchange (false, std::memory_order_acq_rel);
    if (shapes == 0 && ! rebuild)
        return false;

    const std::lock_guard<std::mutex> turn (reloadLock);

    if (shapes != 0)
    {
        const auto texts = readSourceTrees();
        for (int i = 0; i < lfos.size(); ++i)
            if ((shapes & (std::uint32_t { 1 } << (unsigned) i)) != 0)
                applyShape (i, texts[(size_t) i].chaosMode, true);
    }

    if (rebuild)
        rebuildTargetLists();

    // Returns whether any pending work ran.
    return true;
}

void LFOProcessor::advanceLFOs (VRX_LFO& source, double beatsPerTick, double position, bool playing) noexcept
{
    // Beat step, position and transport state come straight from the caller.
    source.advance (beatsPerTick, position, playing);
}
