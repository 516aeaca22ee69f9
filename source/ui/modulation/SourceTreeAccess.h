#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

// How the modulation editors reach a source's tree ("LFO_" + n) inside the parameter tree's state.
// Every read and write holds the state's own lock (see core/StateLock.h), so a host saving or restoring
// on another thread never meets a tree half written. A state without a source's tree (an older or
// hand-made file) reads as that source's default tree; reading never adds the tree.
namespace SourceTreeAccess
{
// A property of the source's tree; the default tree's value when the state lacks the tree, fallback when
// the property is absent.
juce::var read (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId,
                const juce::Identifier& key, const juce::var& fallback);

// Sets a property as part of the person's open undo step: the tree's lock is held while the step is done,
// undone and redone (so nothing else is ever done under it). A missing source tree is added, at its
// defaults, first. Message thread.
void write (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId, const juce::Identifier& key,
            const juce::var& value, juce::UndoManager* undoManager);
} // namespace SourceTreeAccess

//==============================================================================
// Tells an editor, on the message thread, that some of the shown source's properties changed (undo,
// redo, a preset load) or that the state was replaced (a state restore). Always at the next turn of the
// message loop, never inside the change: a change may come on the host's thread or while the tree's lock
// is held, and the editor's reload reads the tree and repaints, work that must not run inside another
// thread's change or under the locks it holds. Registers and unregisters under the tree's lock.
class SourceTreeFollower : private juce::ValueTree::Listener, private juce::AsyncUpdater
{
public:
    SourceTreeFollower (juce::AudioProcessorValueTreeState& apvts, juce::StringArray properties,
                        std::function<void()> onChange);
    ~SourceTreeFollower() override;

    // The source whose tree is followed; "0" or empty follows none.
    void follow (const juce::String& sourceId);

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& apvts;
    const juce::StringArray properties;
    std::function<void()> onChange;
    juce::String followedType;   // message thread; compared on other threads only under the tree's lock

    JUCE_DECLARE_NON_COPYABLE (SourceTreeFollower)
};
