#include "core/GestureHistory.h"

#include <algorithm>

// One parameter's change in a recorded gesture. The first perform is the gesture itself, already done.
class GestureHistory::ParameterChange final : public juce::UndoableAction
{
public:
    ParameterChange (GestureHistory& h, juce::AudioProcessorParameter& p, float before, float after)
        : history (h), parameter (p), valueBefore (before), valueAfter (after) {}

    bool perform() override
    {
        if (! done)
            done = true;
        else
            apply (valueAfter);
        return true;
    }

    bool undo() override
    {
        apply (valueBefore);
        return true;
    }

    int getSizeInUnits() override { return 8; }

private:
    // One host gesture per parameter, which the recorder does not take for the person's.
    void apply (float value)
    {
        ++history.replaying;
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (value);
        parameter.endChangeGesture();
        --history.replaying;
    }

    GestureHistory& history;
    juce::AudioProcessorParameter& parameter;
    const float valueBefore, valueAfter;
    bool done = false;
};

//==============================================================================
namespace
{
// Which history records into which undo manager. Instances are built and destroyed on hosts' threads.
juce::SpinLock registryLock;
std::vector<std::pair<juce::UndoManager*, GestureHistory*>>& registry()
{
    static std::vector<std::pair<juce::UndoManager*, GestureHistory*>> entries;
    return entries;
}
} // namespace

GestureHistory* GestureHistory::find (juce::UndoManager& um)
{
    const juce::SpinLock::ScopedLockType lock (registryLock);
    for (const auto& [manager, h] : registry())
        if (manager == &um)
            return h;
    return nullptr;
}

void GestureHistory::beginStep (juce::UndoManager& um, const juce::String& name)
{
    if (auto* history = find (um))
        history->beginStep (name);
    else
        um.beginNewTransaction (name);
}

//==============================================================================
GestureHistory::GestureHistory (juce::AudioProcessor& processorToUse, juce::UndoManager& um)
    : processor (processorToUse), undoManager (um)
{
    const auto& parameters = processor.getParameters();
    entries.resize ((size_t) parameters.size());
    for (auto* parameter : parameters)
        parameter->addListener (this);

    const juce::SpinLock::ScopedLockType lock (registryLock);
    registry().emplace_back (&undoManager, this);
}

GestureHistory::~GestureHistory()
{
    {
        const juce::SpinLock::ScopedLockType lock (registryLock);
        auto& all = registry();
        all.erase (std::remove_if (all.begin(), all.end(), [this] (const auto& e) { return e.second == this; }),
                   all.end());
    }
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

GestureHistory::Step::Step (GestureHistory& h, const juce::String& name) : history (&h)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    history->beginStep (name);
    ++history->openSteps;
}

GestureHistory::Step::Step (juce::UndoManager& um, const juce::String& name) : history (find (um))
{
    if (history == nullptr)
    {
        um.beginNewTransaction (name);
        return;
    }
    history->beginStep (name);
    ++history->openSteps;
}

GestureHistory::Step::~Step()
{
    if (history != nullptr)
        --history->openSteps;
}

void GestureHistory::beginStep (const juce::String& name)
{
    if (openSteps == 0 && replaying == 0)
        undoManager.beginNewTransaction (name);
}

void GestureHistory::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (replaying > 0 || ! juce::MessageManager::existsAndIsCurrentThread()
        || ! juce::isPositiveAndBelow (parameterIndex, (int) entries.size()))
        return;

    if (gestureIsStarting)
    {
        auto* parameter = processor.getParameters()[parameterIndex];
        auto& entry = entries[(size_t) parameterIndex];
        if (openGestures == 0)
            beginStep();
        ++openGestures;
        if (entry.depth++ == 0)
            entry.startValue = parameter->getValue();
        return;
    }

    gestureEnded (parameterIndex, true);
}

void GestureHistory::gestureEnded (int parameterIndex, bool recordStep)
{
    auto& entry = entries[(size_t) parameterIndex];

    // An end without a begin (a gesture begun before this recorder listened) records nothing.
    if (entry.depth == 0)
        return;
    --openGestures;
    if (--entry.depth == 0 && recordStep)
    {
        auto* parameter = processor.getParameters()[parameterIndex];
        const float now = parameter->getValue();
        if (now != entry.startValue)
            undoManager.perform (new ParameterChange (*this, *parameter, entry.startValue, now));
    }
}

void GestureHistory::endOpenGestures()
{
    // Off the message thread (an editor deleted on a host's thread under the message manager's lock) the
    // bookkeeping closes, but the undo manager, the message thread's, is left alone.
    const bool onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < (int) entries.size(); ++i)
        while (entries[(size_t) i].depth > 0)
        {
            gestureEnded (i, onMessageThread);
            ++replaying;
            parameters[i]->endChangeGesture();
            --replaying;
        }
}
