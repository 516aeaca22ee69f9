#include "ui/modulation/SourceTreeAccess.h"

#include "core/StateLock.h"
#include "core/UndoHistory.h"
#include "modulation/SourceTree.h"

namespace
{
// One property change of a source's tree, done, undone and redone under the tree's lock; undone and redone
// only while the history it belongs to is current (a restore on another thread makes it stale).
class SourcePropertyChange final : public juce::UndoableAction
{
public:
    SourcePropertyChange (juce::AudioProcessorValueTreeState& a, juce::UndoManager* h, juce::String id,
                          juce::Identifier k, juce::var v)
        : apvts (a), history (h), sourceId (std::move (id)), key (k), newValue (std::move (v)) {}

    bool perform() override
    {
        const juce::ScopedLock lock (stateLockOf (apvts));
        if (isRedo && ! UndoHistory::mayApply (history))
            return false;
        auto tree = treeToWrite();
        if (! isRedo)
        {
            hadValue = tree.hasProperty (key);
            oldValue = tree.getProperty (key);
            isRedo = true;
        }
        tree.setProperty (key, newValue, nullptr);
        UndoHistory::noteApplied (history);
        return true;
    }

    bool undo() override
    {
        const juce::ScopedLock lock (stateLockOf (apvts));
        if (! UndoHistory::mayApply (history))
            return false;
        auto tree = treeToWrite();
        if (hadValue)
            tree.setProperty (key, oldValue, nullptr);
        else
            tree.removeProperty (key, nullptr);
        UndoHistory::noteApplied (history);
        return true;
    }

    int getSizeInUnits() override { return (int) sizeof (*this) + 16; }

    // A drag writes the same property at every move: like a tree's own property action, the step keeps one
    // action from the value before the first write to the value after the last.
    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        auto* later = dynamic_cast<SourcePropertyChange*> (next);
        if (later == nullptr || &later->apvts != &apvts || later->sourceId != sourceId || later->key != key)
            return nullptr;

        auto* merged = new SourcePropertyChange (apvts, history, sourceId, key, later->newValue);
        merged->hadValue = hadValue;
        merged->oldValue = oldValue;
        merged->isRedo = true;
        return merged;
    }

private:
    // The source's tree, added at its defaults where the state lacks it: a person's edit completes it.
    juce::ValueTree treeToWrite()
    {
        const auto type = SourceTree::treeType (sourceId);
        auto tree = apvts.state.getChildWithName (type);
        if (! tree.isValid())
        {
            tree = SourceTree::createDefaultTree (sourceId);
            apvts.state.appendChild (tree, nullptr);
        }
        return tree;
    }

    juce::AudioProcessorValueTreeState& apvts;
    juce::UndoManager* const history;
    const juce::String sourceId;
    const juce::Identifier key;
    const juce::var newValue;
    juce::var oldValue;
    bool hadValue = false, isRedo = false;
};
} // namespace

juce::var SourceTreeAccess::read (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId,
                                  const juce::Identifier& key, const juce::var& fallback)
{
    const auto type = SourceTree::treeType (sourceId);
    {
        const juce::ScopedLock lock (stateLockOf (apvts));
        const auto tree = apvts.state.getChildWithName (type);
        if (tree.isValid())
            return tree.getProperty (key, fallback);
    }
    return SourceTree::createDefaultTree (sourceId).getProperty (key, fallback);
}

void SourceTreeAccess::write (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId,
                              const juce::Identifier& key, const juce::var& value, juce::UndoManager* undoManager)
{
    {
        // As a tree does: writing the value it already holds is no change, and no undo step.
        const juce::ScopedLock lock (stateLockOf (apvts));
        const auto tree = apvts.state.getChildWithName (SourceTree::treeType (sourceId));
        if (tree.isValid() && tree.hasProperty (key) && tree.getProperty (key) == value)
            return;
    }
    auto change = std::make_unique<SourcePropertyChange> (apvts, undoManager, sourceId, key, value);
    if (undoManager != nullptr)
    {
        UndoHistory::clearIfStale (undoManager);
        undoManager->perform (change.release());
    }
    else
    {
        change->perform();
    }
    LiveState::tellHostItChanged (apvts.processor);
}

//==============================================================================
SourceTreeFollower::SourceTreeFollower (juce::AudioProcessorValueTreeState& a, juce::StringArray props,
                                        std::function<void()> callback)
    : apvts (a), properties (std::move (props)), onChange (std::move (callback))
{
    LiveState::addListener (apvts, this);
}

SourceTreeFollower::~SourceTreeFollower()
{
    LiveState::removeListener (apvts, this);
    cancelPendingUpdate();
}

void SourceTreeFollower::follow (const juce::String& sourceId)
{
    auto type = sourceId.isEmpty() || sourceId == "0" ? juce::String() : SourceTree::treeType (sourceId).toString();
    const juce::ScopedLock lock (stateLockOf (apvts));
    followedType = std::move (type);
}

void SourceTreeFollower::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Every parameter of the state reports here too: only the shown source's own properties count.
    if (tree.getType().toString() == followedType && properties.contains (property.toString()))
        triggerAsyncUpdate();
}

void SourceTreeFollower::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    // A restore or preset load hands over new source trees.
    if (child.getType().toString() == followedType)
        triggerAsyncUpdate();
}

void SourceTreeFollower::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.getType().toString() == followedType)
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
