#include "ui/modulation/SourceTreeAccess.h"

#include "core/StateLock.h"
#include "modulation/SourceTree.h"

juce::ValueTree SourceTreeAccess::get (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId)
{
    const juce::ScopedLock lock (stateLockOf (apvts));
    return apvts.state.getOrCreateChildWithName (SourceTree::treeType (sourceId), nullptr);
}

juce::var SourceTreeAccess::read (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId,
                                  const juce::Identifier& key, const juce::var& fallback)
{
    const juce::ScopedLock lock (stateLockOf (apvts));
    return get (apvts, sourceId).getProperty (key, fallback);
}

void SourceTreeAccess::write (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId,
                              const juce::Identifier& key, const juce::var& value, juce::UndoManager* undoManager)
{
    const juce::ScopedLock lock (stateLockOf (apvts));
    get (apvts, sourceId).setProperty (key, value, undoManager);
}

//==============================================================================
SourceTreeFollower::SourceTreeFollower (juce::AudioProcessorValueTreeState& a, juce::StringArray props,
                                        std::function<void()> callback)
    : apvts (a), properties (std::move (props)), onChange (std::move (callback))
{
    apvts.state.addListener (this);
}

SourceTreeFollower::~SourceTreeFollower()
{
    apvts.state.removeListener (this);
    cancelPendingUpdate();
}

void SourceTreeFollower::follow (const juce::String& sourceId)
{
    followedType = sourceId.isEmpty() || sourceId == "0" ? juce::String() : SourceTree::treeType (sourceId).toString();
}

void SourceTreeFollower::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Off the message thread (a host restoring or loading on its own thread) the shown source is not
    // looked at here: the message thread reloads later.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        triggerAsyncUpdate();
    // Every parameter of the state reports here too: only the shown source's own properties count.
    else if (tree.getType().toString() == followedType && properties.contains (property.toString()))
        triggerAsyncUpdate();
}

void SourceTreeFollower::valueTreeRedirected (juce::ValueTree&)
{
    triggerAsyncUpdate();
}

void SourceTreeFollower::handleAsyncUpdate()
{
    if (followedType.isNotEmpty() && onChange != nullptr)
        onChange();
}
