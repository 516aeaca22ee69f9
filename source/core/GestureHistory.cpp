#include "core/GestureHistory.h"

#include <chrono>
#include <cmath>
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
        return apply (valueAfter, valueBefore);
    }

    bool undo() override { return apply (valueBefore, valueAfter); }

    int getSizeInUnits() override { return 8; }

private:
    // One host gesture per parameter, which the recorder does not take for the person's. The value is set
    // under the state's lock, and only while no restore has made the history stale meanwhile (false: the
    // step is refused) and while the parameter still holds what this step left (else the host changed it
    // since, and its value stays). The host hears the value the parameter then holds, outside the lock.
    bool apply (float value, float left)
    {
        if (! UndoHistory::mayApply (&history.undoManager))
            return false;
        if (! history.stillHolds (parameter, left))
            return true;

        ++history.replaying;
        parameter.beginChangeGesture();
        bool current = false, landed = false;
        {
            const juce::ScopedLock lock (history.stateLock);
            current = UndoHistory::mayApply (&history.undoManager);
            landed = current && history.stillHolds (parameter, left);
            if (landed)
                parameter.setValue (value);
        }
        if (landed)
        {
            history.rememberEcho (parameter.getParameterIndex(), value);
            parameter.sendValueChangedMessageToListeners (parameter.getValue());
        }
        parameter.endChangeGesture();
        --history.replaying;
        if (landed)
            UndoHistory::noteApplied (&history.undoManager);
        return current;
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
// The PersonEdit scopes open on the message thread.
int openPersonEdits = 0;

// Two values this close are one: a value that crosses a host and comes back may lose a last bit.
constexpr float echoTolerance = 1.0e-6f;

std::uint32_t serialOf (std::uint64_t word) noexcept { return (std::uint32_t) (word >> 32); }

float valueOf (std::uint64_t word) noexcept
{
    const auto bits = (std::uint32_t) (word & 0xffffffffu);
    float value;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

std::uint64_t wordOf (std::uint32_t serial, float value) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &value, sizeof bits);
    return ((std::uint64_t) serial << 32) | bits;
}

// Milliseconds on the steady clock, never 0. Lock-free, any thread.
std::uint32_t nowMs() noexcept
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds> (
        std::chrono::steady_clock::now().time_since_epoch()).count();
    return (std::uint32_t) ms | 1u;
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

GestureHistory::PersonEdit::PersonEdit()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());
    ++openPersonEdits;
}

GestureHistory::PersonEdit::~PersonEdit()
{
    --openPersonEdits;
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
    const auto count = (size_t) parameters.size();
    entries.resize (count);
    hostValues = std::make_unique<std::atomic<std::uint64_t>[]> (count);
    echoes = std::make_unique<Echoes[]> (count);
    for (size_t i = 0; i < count; ++i)
    {
        hostValues[i].store (0);
        for (auto& slot : echoes[i].values)
            slot.store (0);
    }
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
    if (juce::isPositiveAndBelow (parameterIndex, (int) entries.size()))
        hostValues[(size_t) parameterIndex].store (wordOf (serial, normalised));
}

void GestureHistory::hostChangedAll()
{
    const auto serial = hostSerial.fetch_add (1) + 1;
    for (auto* parameter : processor.getParameters())
        recordHostValue (parameter->getParameterIndex(), parameter->getValue(), serial);
}

//==============================================================================
void GestureHistory::beginEchoGesture (int parameterIndex)
{
    auto& memory = echoes[(size_t) parameterIndex];
    memory.endedAt.store (0);
    memory.gesture.store (++echoGestures == 0 ? ++echoGestures : echoGestures);
}

void GestureHistory::rememberEcho (int parameterIndex, float normalised)
{
    if (! juce::isPositiveAndBelow (parameterIndex, (int) entries.size()))
        return;
    auto& memory = echoes[(size_t) parameterIndex];
    if (memory.gesture.load() == 0)
        beginEchoGesture (parameterIndex);
    memory.values[(size_t) memory.next].store (wordOf (memory.gesture.load(), normalised));
    memory.next = (memory.next + 1) % Echoes::slots;
    // A value written outside a held gesture (an Undo, a Redo) opens the window anew.
    if (entries[(size_t) parameterIndex].depth == 0)
        memory.endedAt.store (nowMs());
}

void GestureHistory::endEchoGesture (int parameterIndex)
{
    echoes[(size_t) parameterIndex].endedAt.store (nowMs());
}

bool GestureHistory::isEcho (int parameterIndex, float normalised) const noexcept
{
    if (! juce::isPositiveAndBelow (parameterIndex, (int) entries.size()))
        return false;
    const auto& memory = echoes[(size_t) parameterIndex];
    const auto gesture = memory.gesture.load();
    if (gesture == 0)
        return false;
    const auto endedAt = memory.endedAt.load();
    if (endedAt != 0 && nowMs() - endedAt > echoWindowMs)
        return false;
    for (const auto& slot : memory.values)
    {
        const auto word = slot.load();
        if (serialOf (word) == gesture && std::abs (valueOf (word) - normalised) <= echoTolerance)
            return true;
    }
    return false;
}

bool GestureHistory::sameValue (const juce::AudioProcessorParameter& parameter, float a, float b) noexcept
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
    {
        // Compared in the parameter's own units: a stored value lies on its grid, a remembered one may not.
        const auto& range = ranged->getNormalisableRange();
        const float tolerance = echoTolerance * std::abs (range.end - range.start);
        return std::abs (ranged->convertFrom0to1 (a) - ranged->convertFrom0to1 (b)) <= tolerance;
    }
    return std::abs (a - b) <= echoTolerance;
}

bool GestureHistory::stillHolds (const juce::AudioProcessorParameter& parameter, float expected) const
{
    const float now = parameter.getValue();
    return sameValue (parameter, now, expected) || isEcho (parameter.getParameterIndex(), now);
}

//==============================================================================
void GestureHistory::parameterValueChanged (int parameterIndex, float newValue)
{
    if (! juce::isPositiveAndBelow (parameterIndex, (int) entries.size()))
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (openPersonEdits > 0)
        {
            auto& entry = entries[(size_t) parameterIndex];
            entry.personWrote = true;
            entry.lastPersonValue = newValue;
            rememberEcho (parameterIndex, newValue);
            return;
        }
        if (replaying > 0)
            return;   // an Undo or Redo of this recorder's own
    }

    // Everything else is the host's, but what only hands the person's own value back. The value kept is
    // the one the host set: the parameter may hold a later one by now.
    if (! isEcho (parameterIndex, newValue))
        recordHostValue (parameterIndex, newValue, hostSerial.fetch_add (1) + 1);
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
            entry.personWrote = false;
            beginEchoGesture (parameterIndex);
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
    if (--entry.depth != 0)
        return;
    endEchoGesture (parameterIndex);
    if (! recordStep)
        return;

    auto* parameter = processor.getParameters()[parameterIndex];

    // A host change while the control was held is where the person's step starts.
    auto start = entry.startValue;
    const auto hostWord = hostValues[(size_t) parameterIndex].load();
    if (serialOf (hostWord) != entry.hostSerialAtStart)
        start = valueOf (hostWord);

    // Where the gesture left the parameter: what it holds, unless that is an echo of the drag still on its
    // way back from the host, which the person's last value follows.
    float now = parameter->getValue();
    if (entry.personWrote && isEcho (parameterIndex, now))
        now = entry.lastPersonValue;

    if (! sameValue (*parameter, now, start))
    {
        UndoHistory::clearIfStale (&undoManager);
        undoManager.perform (new ParameterChange (*this, *parameter, start, now));
        LiveState::tellHostItChanged (processor);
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
