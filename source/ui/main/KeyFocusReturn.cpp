#include "ui/main/KeyFocusReturn.h"

KeyFocusReturn::KeyFocusReturn (juce::Component& windowToUse) : window (windowToUse)
{
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyFocusReturn::~KeyFocusReturn()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

bool KeyFocusReturn::focusIsLost() const
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused == nullptr || (focused != &window && focused->isParentOf (&window));
}

void KeyFocusReturn::globalFocusChanged (juce::Component*)
{
    stopTimer();
    retriesLeft = retryForMs / retryIntervalMs;
    takeBackIfOurs();
}

void KeyFocusReturn::timerCallback()
{
    if (--retriesLeft <= 0)
        stopTimer();
    takeBackIfOurs();
}

void KeyFocusReturn::takeBackIfOurs()
{
    // A modal component in front (a dialog, a menu) has the keys; the focus moves again when it goes.
    if (! focusIsLost() || ! window.isShowing() || window.isCurrentlyBlockedByAnotherModalComponent())
    {
        stopTimer();
        return;
    }

    // Asked of the process first, which costs no round trip to the display: no window of the process has
    // the keys while it says no. When the focus is with nothing, the arrival of the keys moves it (and this
    // is asked again then); when the window around the editor holds it, the arrival may leave it there.
    if (! juce::Process::isForegroundProcess())
    {
        if (juce::Component::getCurrentlyFocusedComponent() != nullptr && retriesLeft > 0 && ! isTimerRunning())
            startTimer (retryIntervalMs);
        return;
    }
    stopTimer();

    // Only while the window's own system window has the keys already: otherwise taking the focus would
    // take it from another window.
    if (auto* peer = window.getPeer(); peer != nullptr && peer->isFocused())
        window.grabKeyboardFocus();
}
