#include "core/StateLock.h"

#include "core/Lv2HostView.h"

namespace
{
juce::CriticalSection& privateStateLock (juce::AudioProcessorValueTreeState&) noexcept;

// An explicit instantiation may name a private member; the friend defined here hands out that member.
// Tied to the framework's own member name: a JUCE without it fails to build here, never silently.
template <juce::CriticalSection juce::AudioProcessorValueTreeState::*member>
struct StateLockAccess
{
    friend juce::CriticalSection& privateStateLock (juce::AudioProcessorValueTreeState& tree) noexcept
    {
        return tree.*member;
    }
};

template struct StateLockAccess<&juce::AudioProcessorValueTreeState::valueTreeChanging>;
} // namespace

juce::CriticalSection& stateLockOf (juce::AudioProcessorValueTreeState& tree) noexcept
{
    return privateStateLock (tree);
}

//==============================================================================
namespace
{
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };

// The parameters that own a "PARAM" tree of the state, in the processor's order.
juce::Array<juce::RangedAudioParameter*> treeParameters (juce::AudioProcessorValueTreeState& tree)
{
    juce::Array<juce::RangedAudioParameter*> found;
    for (auto* parameter : tree.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (tree.getParameter (withId->paramID) == withId)
                found.add (withId);
    return found;
}

bool isParameterTree (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& child)
{
    return child.hasType (paramType) && tree.getParameter (child.getProperty (idProperty).toString()) != nullptr;
}
} // namespace

float LiveState::plainValueOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::ValueTree LiveState::snapshot (juce::AudioProcessorValueTreeState& tree, const std::function<void()>& alongside)
{
    juce::ValueTree copy;
    {
        const juce::ScopedLock lock (stateLockOf (tree));
        copy = tree.state.createCopy();

        // The values the parameters hold now. Not the framework's raw values: those follow only when the
        // parameters tell their listeners, after a replacement has released the lock, so they could pair
        // the new source trees with the old knobs. The tree itself may lag by a timer tick as well.
        for (auto child : copy)
            if (child.hasType (paramType))
                if (auto* parameter = tree.getParameter (child.getProperty (idProperty).toString()))
                    child.setProperty (valueProperty, plainValueOf (*parameter), nullptr);

        if (alongside)
            alongside();
    }
    return copy;
}

bool LiveState::replace (juce::AudioProcessorValueTreeState& tree, const juce::ValueTree& newState,
                         const std::function<bool()>& mayReplace, const std::function<void()>& alongside,
                         const KeepCurrent& keepCurrent)
{
    const auto parameters = treeParameters (tree);

    // The values newState gives, found before the lock is taken: the last "PARAM" of each ID counts, as
    // when the framework binds a tree; one without a value, or without a "PARAM", takes the default.
    std::vector<float> targets;
    targets.reserve ((size_t) parameters.size());
    for (auto* parameter : parameters)
    {
        juce::ValueTree source;
        for (const auto& child : newState)
            if (child.hasType (paramType) && child.getProperty (idProperty).toString() == parameter->paramID)
                source = child;
        const float defaultPlain = parameter->convertFrom0to1 (parameter->getDefaultValue());
        targets.push_back ((float) source.getProperty (valueProperty, defaultPlain));
    }

    std::vector<juce::RangedAudioParameter*> changed;
    {
        const juce::ScopedLock lock (stateLockOf (tree));
        if (mayReplace && ! mayReplace())
            return false;

        // Silently: the listeners and the host are told below, outside the lock.
        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = parameters.getUnchecked (i);
            if (keepCurrent && keepCurrent (*parameter))
                continue;
            const float before = parameter->getValue();
            auto& asBase = static_cast<juce::AudioProcessorParameter&> (*parameter);
            asBase.setValue (parameter->convertTo0to1 (targets[(size_t) i]));
            if (parameter->getValue() != before)
                changed.push_back (parameter);
        }

        auto& live = tree.state;
        live.copyPropertiesFrom (newState, nullptr);
        for (int i = live.getNumChildren(); --i >= 0;)
            if (! isParameterTree (tree, live.getChild (i)))
                live.removeChild (i, nullptr);
        for (const auto& child : newState)
            if (! isParameterTree (tree, child))
                live.appendChild (child.createCopy(), nullptr);

        if (alongside)
            alongside();
    }

    // An LV2 host learns values only from what it is told, so it hears of every one (Lv2HostView.h).
    if (Lv2HostView::applies (tree.processor))
    {
        Lv2HostView::tellAll (tree.processor);
        return true;
    }
    for (auto* parameter : changed)
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
    return true;
}

void LiveState::tellHostItChanged (juce::AudioProcessor& processor)
{
    processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

void LiveState::addListener (juce::AudioProcessorValueTreeState& tree, juce::ValueTree::Listener* listener)
{
    const juce::ScopedLock lock (stateLockOf (tree));
    tree.state.addListener (listener);
}

void LiveState::removeListener (juce::AudioProcessorValueTreeState& tree, juce::ValueTree::Listener* listener)
{
    const juce::ScopedLock lock (stateLockOf (tree));
    tree.state.removeListener (listener);
}
