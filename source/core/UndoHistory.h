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

private:
    std::atomic<bool> stale { false };
};
