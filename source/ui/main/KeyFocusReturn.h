#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps the keys with the editor's main window, so that its Undo and Redo keys reach their commands without
// a click. A text edit that ends takes its editor away (a value box committed, cancelled or left, a dialog
// closed), and the keyboard focus goes to nothing or to the top-level window that held the dialog (the
// Standalone's frame, a host's wrapper), where keys never reach the window's key mappings. Whenever the
// focus is left like that while the window's own system window has the keys, the window takes it back.
// It never takes the keys from the host or another program, and a component inside the editor keeps the
// focus it was given. Message thread only.
class KeyFocusReturn : private juce::FocusChangeListener,
                       private juce::Timer
{
public:
    explicit KeyFocusReturn (juce::Component& window);
    ~KeyFocusReturn() override;

    // The news that the system window has the keys may reach the process after the window around the
    // editor took the focus, and then the focus does not move again: the window asks again this often, for
    // at most this long.
    static constexpr int retryIntervalMs = 100;
    static constexpr int retryForMs = 3000;

private:
    void globalFocusChanged (juce::Component* focusedComponent) override;
    void timerCallback() override;

    bool focusIsLost() const;
    void takeBackIfOurs();

    juce::Component& window;
    int retriesLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (KeyFocusReturn)
};
