#include "core/GestureHistory.h"

#include <cstring>

#include "core/StateLock.h"
#include "core/UndoHistory.h"

// One parameter's change in a recorded gesture. The first perform is the gesture itself, already done.
class GestureHistory::ParameterChange final : public juce::UndoableAction
{
public:
    ParameterChange (GestureHistory& h, juce::AudioProcessorParameter& p, float before, float after)
        : history (h), parameter (p), valueBefore (before), valueAfter (after) {}

    bool perform() override
    {
        if (! done)
        {
            done = true;
            return true;
        }
        return apply (valueAfter);
    }

    bool undo() override { return apply (valueBefore); }

    int getSizeInUnits() override { return 8; }

private:
    // One host gesture per parameter, which the recorder does not take for the person's. The value is set
    // under the state's lock, and only while no restore has made the history stale meanwhile; the host
    // hears the value the parameter then holds, outside the lock.
    bool apply (float value)
    {
        if (! UndoHistory::mayApply (&history.undoManager))
            return false;

        ++history.replaying;
        parameter.beginChangeGesture();
        bool landed = false;
        {
            const juce::ScopedLock lock (history.stateLock);
            landed = UndoHistory::mayApply (&history.undoManager);
            if (landed)
                parameter.setValue (value);
        }
        if (landed)
            parameter.sendValueChangedMessageToListeners (parameter.getValue());
        parameter.endChangeGesture();
        --history.replaying;
        return landed;
    }

    GestureHistory& history;
    juce::AudioProcessorParameter& parameter;
    const float valueBefore, valueAfter;
    bool done = false;
};

//==============================================================================
namespace
{
// The Step scopes open on the message thread, and whether one of them has begun its undo step yet.
int openStepScopes = 0;
bool scopeStepBegun = false;

std::uint32_t serialOf (std::uint64_t word) noexcept { return (std::uint32_t) (word >> 32); }

float valueOf (std::uint64_t word) noexcept
{
    const auto bits = (std::uint32_t) (word & 0xffffffffu);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}
} // namespace

GestureHistory::Step::Step()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    if (openStepScopes++ == 0)
        scopeStepBegun = false;
}

GestureHistory::Step::~Step()
{
    --openStepScopes;
}

void GestureHistory::beginStep (juce::UndoManager& um, const juce::String& name)
{
    if (openStepScopes > 0)
    {
        if (scopeStepBegun)
            return;
        scopeStepBegun = true;
    }
    // A step recorded into a history that a restore made stale would be dropped with it.
    UndoHistory::clearIfStale (&um);
    um.beginNewTransaction (name);
}

//==============================================================================
GestureHistory::GestureHistory (juce::AudioProcessor& processorToUse, juce::UndoManager& um, juce::CriticalSection& lock)
    : processor (processorToUse), undoManager (um), stateLock (lock)
{
    const auto& parameters = processor.getParameters();
    entries.resize ((size_t) parameters.size());
    hostValues = std::make_unique<std::atomic<std::uint64_t>[]> ((size_t) parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
        hostValues[(size_t) i].store (0);
    for (auto* parameter : parameters)
        parameter->addListener (this);
}

GestureHistory::~GestureHistory()
{
    cancelPendingUpdate();
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
}

void GestureHistory::recordHostValue (int parameterIndex, float normalised, std::uint32_t serial) noexcept
{
    if (! juce::isPositiveAndBelow (parameterIndex, (int) entries.size()))
        return;
    std::uint32_t bits;
    std::memcpy (&bits, &normalised, sizeof bits);
    hostValues[(size_t) parameterIndex].store (((std::uint64_t) serial << 32) | bits);
}

void GestureHistory::hostChanged (const juce::AudioProcessorParameter& parameter)
{
    recordHostValue (parameter.getParameterIndex(), parameter.getValue(), hostSerial.fetch_add (1) + 1);
}

void GestureHistory::hostChangedAll()
{
    const auto serial = hostSerial.fetch_add (1) + 1;
    for (auto* parameter : processor.getParameters())
        recordHostValue (parameter->getParameterIndex(), parameter->getValue(), serial);
}

void GestureHistory::parameterValueChanged (int parameterIndex, float)
{
    // Off the message thread only the host sets parameters (automation, a restore's notification). On the
    // message thread the person's controls, Undo and Redo do; what the host does there is told explicitly.
    // The value kept is the one the parameter holds (the host's may lie between its steps).
    if (! juce::MessageManager::existsAndIsCurrentThread())
        if (auto* parameter = processor.getParameters()[parameterIndex])
            recordHostValue (parameterIndex, parameter->getValue(), hostSerial.fetch_add (1) + 1);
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
            beginStep (undoManager);
        ++openGestures;
        if (entry.depth++ == 0)
        {
            entry.hostSerialAtStart = serialOf (hostValues[(size_t) parameterIndex].load());
            entry.startValue = parameter->getValue();
        }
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

        // A host change while the control was held is where the person's step starts.
        auto start = entry.startValue;
        const auto hostWord = hostValues[(size_t) parameterIndex].load();
        if (serialOf (hostWord) != entry.hostSerialAtStart)
            start = valueOf (hostWord);

        const float now = parameter->getValue();
        if (now != start)
        {
            UndoHistory::clearIfStale (&undoManager);
            undoManager.perform (new ParameterChange (*this, *parameter, start, now));
            LiveState::tellHostItChanged (processor);
        }
    }
}

void GestureHistory::endOpenGestures()
{
    // Formats pass a gesture's end on to the host only from the message thread (the VST3 wrapper drops it
    // anywhere else), and the undo history is the message thread's: an editor deleted on a host's thread
    // leaves the ending to the next turn of the message loop.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        triggerAsyncUpdate();
        return;
    }

    cancelPendingUpdate();
    const auto& parameters = processor.getParameters();
    for (int i = 0; i < (int) entries.size(); ++i)
        while (entries[(size_t) i].depth > 0)
        {
            gestureEnded (i, true);
            ++replaying;
            parameters[i]->endChangeGesture();
            --replaying;
        }
}

void GestureHistory::handleAsyncUpdate()
{
    endOpenGestures();
}
