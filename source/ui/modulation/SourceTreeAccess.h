#pragma once

#include <functional>

#include <juce_audio_processors/juce_audio_processors.h>

// How the modulation editors reach a source's tree ("LFO_" + n) inside the parameter tree's state.
// Reads and writes hold the state's own lock, so a host saving its project on another thread never
// copies a tree half written.
namespace SourceTreeAccess
{
// The source's tree, appended (without undo) when the state lacks it.
juce::ValueTree get (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId);

// A property of the source's tree, or fallback when it is absent.
juce::var read (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId,
                const juce::Identifier& key, const juce::var& fallback);

// Sets a property through the undo manager, joining its open transaction.
void write (juce::AudioProcessorValueTreeState& apvts, const juce::String& sourceId, const juce::Identifier& key,
            const juce::var& value, juce::UndoManager* undoManager);
} // namespace SourceTreeAccess

//==============================================================================
// Tells an editor, on the message thread, that some of the shown source's properties changed (undo,
// redo, a preset load) or that the whole state was replaced (a state restore). Always at the next turn
// of the message loop, never inside the change: a change may come on the host's thread or while the
// tree's lock is held, and the editor's reload reads the tree and repaints, work that must not run inside
// another thread's change or under the locks it holds.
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
    void valueTreeRedirected (juce::ValueTree&) override;
    void handleAsyncUpdate() override;

    juce::AudioProcessorValueTreeState& apvts;
    const juce::StringArray properties;
    std::function<void()> onChange;
    juce::String followedType;

    JUCE_DECLARE_NON_COPYABLE (SourceTreeFollower)
};
