#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Inside a host, the plug-in's window is a child of one of the host's windows, and a click into it moves
// the X keyboard focus three times over: the window manager focuses the host's top-level window, the host's
// toolkit puts the focus where it keeps it, and the framework asks for it for the plug-in's window. The
// last request wins, and it is not always the framework's. When the focus does come back to the plug-in's
// window, the framework hands the keyboard to the component that had it when the window last lost the
// focus, not to the one just clicked. Either way the letters typed into a text field go elsewhere.
//
// So inside a plug-in wrapper the editor claims the keyboard for a click on anything that takes text (a
// text editor, a value box that opens one when typed into, a label edited on a click): the plug-in's
// top-level X window gets the input focus, and for half a second the keyboard is handed back to the
// clicked field whenever anything takes it away. When the edit ends (Enter, Escape, or the field loses the
// keyboard to nothing or to something outside the plug-in's window) the X focus goes back to the host's window, so
// that the host's own keys (its transport, its shortcuts) work again. A click elsewhere in the editor
// that moves the keyboard to another of its components leaves it with the plug-in.
//
// Message thread only. Requests go through the plug-in's own X display, whose errors stay in the plug-in
// (HostXErrors); every window is looked up again before it is used, as the host may destroy it any time.
class HostKeyboardFocus final : private juce::MouseListener,
                                private juce::FocusChangeListener,
                                private juce::KeyListener,
                                private juce::Timer
{
public:
    // Watches the clicks inside the window that shows `editor`, which must outlive this object.
    explicit HostKeyboardFocus (juce::Component& editor);
    ~HostKeyboardFocus() override;

    // The plug-in formats that show the editor in a host's window; the Standalone keeps the framework's way.
    static bool appliesTo (juce::AudioProcessor::WrapperType wrapper) noexcept;

    // How long after a click the keyboard is handed back to the clicked field.
    static constexpr double claimMilliseconds = 500.0;

private:
    static constexpr int claimInterval = 20, watchInterval = 100;

    void mouseDown (const juce::MouseEvent&) override;
    void globalFocusChanged (juce::Component*) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    void timerCallback() override;

    // What the plug-in's window shows: the editor, inside the wrapper's own component, and what the
    // editor opens beside itself there (the save dialog).
    juce::Component& window() const;
    // The component a click on `clicked` types into, or nullptr.
    juce::Component* textTakerFor (juce::Component* clicked) const;
    void begin (juce::Component& taker);
    void claim();
    void end();
    void followFocus();
    void listenTo (juce::TextEditor* focusedEditor);

    juce::Component& editor;
    juce::Component::SafePointer<juce::Component> field;        // what the click typed into
    juce::Component::SafePointer<juce::Component> lastInField;  // the field or its own editor, last focused
    juce::Component::SafePointer<juce::TextEditor> listened;    // whose Enter and Escape end the edit
    double claimUntil = 0.0;
    bool editing = false, endRequested = false;

    JUCE_DECLARE_NON_COPYABLE (HostKeyboardFocus)
};
