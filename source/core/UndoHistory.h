#pragma once

#include <atomic>

#include <juce_data_structures/juce_data_structures.h>

// The person's undo history of one instance. It belongs to the message thread; what other threads may do
// is mark it stale: a restore or preset load on a host's thread replaced the state its steps were made on.
// The mark is set under the state's lock in the same step as the replacement, and every undo or redo step
// applies itself under that lock only while the history is not stale, so no step recorded before a
// restore ever lands after it. The message thread clears a stale history before its next Undo or Redo.
class UndoHistory : public juce::UndoManager
{
public:
    UndoHistory() : juce::UndoManager (30000, 30) {}

    // Any thread.
    void markStale() noexcept { stale.store (true); }

    // Message thread: clears the history when it was marked stale; true when it did.
    bool clearIfStale()
    {
        if (! stale.exchange (false))
            return false;
        clearUndoHistory();
        return true;
    }

    // Message thread: clears the history, stale or not (a restore or preset load made on this thread).
    void clearAll()
    {
        stale.store (false);
        clearUndoHistory();
    }

    // For an undo or redo step about to apply itself (under the state's lock, so no replacement can come
    // between this answer and the step's write): false when the history it belongs to is stale. An undo
    // manager that is no UndoHistory never is.
    static bool mayApply (juce::UndoManager* history) noexcept
    {
        auto* own = dynamic_cast<UndoHistory*> (history);
        return own == nullptr || ! own->stale.load();
    }

    // Message thread, before a new step is recorded: a stale history is cleared first, so the step starts the
    // new history instead of being dropped with the old one.
    static void clearIfStale (juce::UndoManager* history)
    {
        if (auto* own = dynamic_cast<UndoHistory*> (history))
            own->clearIfStale();
    }

    // For an undo or redo step that changed something of the state: counted, so that the one who stepped
    // knows whether the host is to hear of it. Message thread.
    static void noteApplied (juce::UndoManager* history) noexcept
    {
        if (auto* own = dynamic_cast<UndoHistory*> (history))
            ++own->applied;
    }

    enum class Outcome
    {
        nothing,    // no step to take
        refused,    // the step did not land (the history was stale); the history is gone with it
        unchanged,  // the step was taken, but the host had changed all it would move: nothing changed
        changed
    };

    // Message thread: one Undo or Redo, and what came of it.
    Outcome undoStep() { return step (true); }
    Outcome redoStep() { return step (false); }

private:
    Outcome step (bool backwards)
    {
        if (backwards ? ! canUndo() : ! canRedo())
            return Outcome::nothing;
        const auto appliedBefore = applied;
        if (backwards)
            undo();
        else
            redo();
        if (applied != appliedBefore)
            return Outcome::changed;
        // A step that fails clears the whole history; one taken always leaves itself to redo or undo.
        return ! canUndo() && ! canRedo() ? Outcome::refused : Outcome::unchanged;
    }

    std::atomic<bool> stale { false };
    int applied = 0;
};
