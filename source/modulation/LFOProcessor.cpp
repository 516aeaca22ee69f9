#include "modulation/LFOProcessor.h"

#include <cmath>

#include "modulation/SourceTree.h"

namespace
{
constexpr int maxTargets = 64;   // one bit per modulatable ID in a published list

std::uint64_t bitFor (int index) noexcept
{
    return std::uint64_t { 1 } << (unsigned) index;
}

int lowestBit (std::uint64_t bits) noexcept
{
    return __builtin_ctzll (bits);
}

// A tree number as an int without undefined conversions (hostile texts like "1e30" or "nan").
int toInt (double v) noexcept
{
    if (! (v == v))
        return 0;
    return (int) juce::jlimit (-1.0e6, 1.0e6, std::trunc (v));
}

float raw (const std::atomic<float>* value) noexcept
{
    return value != nullptr ? value->load (std::memory_order_relaxed) : 0.0f;
}
} // namespace

//==============================================================================
bool LFOProcessor::TargetList::contains (const juce::String& id) const noexcept
{
    const auto& table = owner.currentTable();
    const int index = owner.findHandle (table, id);
    if (index < 0)
        return false;

    const auto bits = (active ? table.activeBits : table.assignedBits).load (std::memory_order_acquire);
    return (bits & bitFor (index)) != 0;
}

int LFOProcessor::TargetList::size() const noexcept
{
    const auto& table = owner.currentTable();
    return __builtin_popcountll ((active ? table.activeBits : table.assignedBits).load (std::memory_order_acquire));
}

std::vector<juce::String> LFOProcessor::TargetList::getIds() const
{
    const auto& table = owner.currentTable();
    auto bits = (active ? table.activeBits : table.assignedBits).load (std::memory_order_acquire);

    std::vector<juce::String> ids;
    for (; bits != 0; bits &= bits - 1)
        ids.push_back (table.handles[(size_t) lowestBit (bits)].id);
    return ids;
}

//==============================================================================
LFOProcessor::LFOProcessor (juce::AudioProcessorValueTreeState* stateToUse)
    : apvts (stateToUse)
{
    tables.push_back (std::make_unique<TargetTable>());
    targetTable.store (tables.back().get(), std::memory_order_release);

    for (int n = 1; n <= 8; ++n)
        addLfo (juce::Identifier (juce::String (n)));
}

LFOProcessor::~LFOProcessor()
{
    for (auto* source : lfos)
        delete source;
    lfos.clear();
}

//==============================================================================
void LFOProcessor::addLfo (juce::Identifier id)
{
    const auto name = id.toString();

    if (apvts != nullptr)
        apvts->state.appendChild (SourceTree::createDefaultTree (name), nullptr);

    SourceParameters params;
    if (apvts != nullptr)
    {
        params.isOn = apvts->getRawParameterValue ("isOn_lfo-" + name);
        params.syncChoice = apvts->getRawParameterValue ("syncChoice_lfo-" + name);
        params.freq = apvts->getRawParameterValue ("freq_lfo-" + name);
        params.shape = apvts->getRawParameterValue ("shape_lfo-" + name);
        params.rate = apvts->getRawParameterValue ("rate_lfo-" + name);
    }

    lfos.add (new VRX_LFO (name.toStdString(), raw (params.isOn) != 0.0f, (double) raw (params.freq),
                           toInt ((double) raw (params.shape))));
    sourceParameters.push_back (params);
}

VRX_LFO* LFOProcessor::getLfo (juce::String name) const
{
    for (auto* source : lfos)
        if (source != nullptr && name == source->sourceName.c_str())
            return source;
    return nullptr;
}

VRX_LFO* LFOProcessor::sourceAt (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, lfos.size()) ? lfos.getUnchecked (index) : nullptr;
}

//==============================================================================
void LFOProcessor::setModulatableIds (const juce::StringArray& ids)
{
    jassert (ids.size() <= maxTargets);
    modulatableParameterIds = ids;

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

        if (id.contains ("freq_lfo-") || id.contains ("rate_lfo-"))
        {
            handle.kind = id.contains ("freq_lfo-") ? TargetHandle::Kind::sourceFrequency : TargetHandle::Kind::sourceRate;
            handle.drivenSource = (int) (id.getLastCharacter() - '1');
            jassert (sourceAt (handle.drivenSource) != nullptr);
        }

        table->handles.push_back (std::move (handle));
    }

    // Readers holding the previous table keep using it safely: tables live until destruction.
    tables.push_back (std::move (table));
    targetTable.store (tables.back().get(), std::memory_order_release);
}

int LFOProcessor::findHandle (const TargetTable& table, const juce::String& id) const noexcept
{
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
    const float n = raw (handle.sourceNumber);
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

    if (index < 0)
        return (double) rawValue (id);

    const bool isActive = (table.activeBits.load (std::memory_order_acquire) & bitFor (index)) != 0;
    return modulatedValue (table.handles[(size_t) index], isActive);
}

double LFOProcessor::getCurrentVal (const juce::String& id, float plainValue) const noexcept
{
    const auto& table = currentTable();
    const int index = findHandle (table, id);

    if (index < 0)
        return (double) plainValue;

    const bool isActive = (table.activeBits.load (std::memory_order_acquire) & bitFor (index)) != 0;
    return modulatedValue (table.handles[(size_t) index], isActive, plainValue);
}

double LFOProcessor::modulatedValue (const TargetHandle& handle, bool isActive) const noexcept
{
    return modulatedValue (handle, isActive, raw (handle.value));
}

double LFOProcessor::modulatedValue (const TargetHandle& handle, bool isActive, float plain) const noexcept
{
    if (! isActive || handle.parameter == nullptr)
        return (double) plain;

    const auto* source = drivingSource (handle);
    if (source == nullptr)
        return (double) plain;

    const auto& range = handle.parameter->getNormalisableRange();
    const float base = range.convertTo0to1 (juce::jlimit (range.start, range.end, plain));
    const float amount = raw (handle.amount);

    const float top = juce::jlimit (0.0f, 1.0f, base + amount / 100.0f);
    const float bottom = juce::jlimit (0.0f, 1.0f, base);
    const float m = (top - bottom) * (float) source->outputValue.load() + bottom;

    if (std::isnan (m))
        return 0.0;

    return (double) range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, m));
}

void LFOProcessor::applyToDrivenSource (const TargetHandle& handle, double value) noexcept
{
    auto* source = sourceAt (handle.drivenSource);
    if (source == nullptr)
        return;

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
    const auto& table = currentTable();
    std::uint64_t active = 0, assigned = 0;

    for (size_t i = 0; i < table.handles.size(); ++i)
    {
        const auto& handle = table.handles[i];
        if (handle.sourceNumber == nullptr)
            continue;

        const float k = raw (handle.sourceNumber);
        if (k == 9.0f)
            continue;

        assigned |= bitFor ((int) i);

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

        if (handle.kind != TargetHandle::Kind::effect)
            applyToDrivenSource (handle, modulatedValue (handle, (active & bit) != 0));
    }
}

void LFOProcessor::refreshParametersLFO()
{
    const auto& table = currentTable();

    for (auto bits = table.activeBits.load (std::memory_order_acquire); bits != 0; bits &= bits - 1)
    {
        const auto& handle = table.handles[(size_t) lowestBit (bits)];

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
    for (int n = 1; n <= 8; ++n)
    {
        const auto name = juce::String (n);
        auto* source = getLfo (name);
        if (source == nullptr)
            continue;

        const auto& params = sourceParameters[(size_t) (n - 1)];
        const auto tree = apvts != nullptr ? apvts->state.getChildWithName (SourceTree::treeType (name)) : juce::ValueTree();

        source->setCustomTableFromString (tree.getProperty (SourceTree::wtPoints).toString(),
                                          tree.getProperty (SourceTree::wtExp).toString(), true);

        // Steps after the drawn curve: the step mode comes from the tree, not from the curve law.
        source->setStepTableFromString (tree.getProperty (SourceTree::steps).toString(),
                                        (float) toInt (SourceTree::readNumber (tree, SourceTree::numSteps)),
                                        toInt (SourceTree::readNumber (tree, SourceTree::stepsSeqMode)) - 1);

        const int shape = toInt ((double) raw (params.shape));
        int kind = -1;

        if (shape == 0)
            kind = 0;
        else if (shape == 2)
            kind = 1;
        else if (shape == 1)
            if (const int chaos = toInt (SourceTree::readNumber (tree, SourceTree::chaosMode)); chaos >= 1 && chaos <= 3)
                kind = chaosModeKinds[chaos - 1];

        if (kind >= 0)
        {
            source->sourceKind = kind;
            source->generateRandomNumbers();
        }

        source->isSynced = raw (params.syncChoice) != 0.0f;
        source->phase = 0.0;
        source->isOn = raw (params.isOn) != 0.0f;
    }
}

void LFOProcessor::advanceLFOs (VRX_LFO& source, double beatsPerTick, double position, bool playing) noexcept
{
    source.advance (beatsPerTick, position, playing);
}
