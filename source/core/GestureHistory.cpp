#include "core/GestureHistory.h"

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
// The Step scopes open on the message thread, and whether one of them has begun its undo step yet.
int openStepScopes = 0;
bool scopeStepBegun = false;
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
}

GestureHistory::~GestureHistory()
{
    for (auto* parameter : processor.getParameters())
        parameter->removeListener (this);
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
