// The host's own display connection (its XWindowSystem) and the X functions the framework loaded come with
// the X headers, which only this file needs.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "host/HostWindow.h"

namespace orvanel::host
{
namespace
{
// Puts the X input focus on the host's own top-level window, where keys come to the host itself: the
// framework would not, as it counts the focus in the plug-in's window (a child of its own) as its own.
void focusHostWindow (juce::Component& inWindow)
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = inWindow.getPeer();
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windows != nullptr ? windows->getDisplay() : nullptr;
    if (peer == nullptr || display == nullptr)
        return;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSetInputFocus (display, (::Window) peer->getNativeHandle(), RevertToParent, CurrentTime);
    juce::X11Symbols::getInstance()->xFlush (display);
#else
    juce::ignoreUnused (inWindow);
#endif
}

class Strip final : public juce::Component
{
public:
    Strip() { setWantsKeyboardFocus (true); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        g.setColour (juce::Colours::white);
        g.drawText ("Host", getLocalBounds().reduced (8, 0), juce::Justification::centredLeft);
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        grabKeyboardFocus();
        focusHostWindow (*this);
    }
};
} // namespace

class HostEditorWindow::Content final : public juce::Component, private juce::ComponentListener
{
public:
    explicit Content (juce::AudioProcessorEditor& e) : editor (e)
    {
        addAndMakeVisible (hostStrip);
        addAndMakeVisible (editor);
        editor.addComponentListener (this);
        fitToEditor();
    }

    ~Content() override { editor.removeComponentListener (this); }

    void resized() override
    {
        hostStrip.setBounds (0, 0, getWidth(), stripHeight);
        editor.setTopLeftPosition (0, stripHeight);
    }

    Strip hostStrip;

private:
    void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
    {
        if (wasResized)
            fitToEditor();
    }

    void fitToEditor() { setSize (editor.getWidth(), editor.getHeight() + stripHeight); }

    static constexpr int stripHeight = 28;
    juce::AudioProcessorEditor& editor;
};

HostEditorWindow::HostEditorWindow (const juce::String& title, juce::AudioProcessorEditor& editor)
    : juce::DocumentWindow (title, juce::Colours::black, 0)
{
    setContentOwned (new Content (editor), true);
    // The window itself takes the keyboard when the host has it (a top-level window wants the focus);
    // keys that reach it, or anything inside it that lets them pass, end here.
    addKeyListener (this);
}

HostEditorWindow::~HostEditorWindow()
{
    removeKeyListener (this);
    clearContentComponent();
}

juce::Component& HostEditorWindow::strip() noexcept
{
    return static_cast<Content*> (getContentComponent())->hostStrip;
}

bool HostEditorWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    received.add (key.getTextDescription());
    return true;
}
} // namespace orvanel::host
