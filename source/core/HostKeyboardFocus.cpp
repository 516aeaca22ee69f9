// The X11 declarations of the framework (its XWindowSystem, which owns the plug-in's display, and the
// libX11 functions it loaded) come with the X headers, which only this file needs.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/HostKeyboardFocus.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
#if JUCE_LINUX || JUCE_BSD
// The plug-in's own display, or nullptr before its first window or after its last.
::Display* pluginDisplay()
{
    auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
    return windows != nullptr ? windows->getDisplay() : nullptr;
}

::Window windowOf (juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (::Window) peer->getNativeHandle() : 0;
}

bool isViewable (::Display* display, ::Window w)
{
    XWindowAttributes attributes;
    return w != 0 && juce::X11Symbols::getInstance()->xGetWindowAttributes (display, w, &attributes) != 0
           && attributes.map_state == IsViewable;
}

// The window with the X input focus, or 0 (none, or the pointer's root).
::Window focusedWindow (::Display* display)
{
    ::Window focused = 0;
    int revert = 0;
    juce::X11Symbols::getInstance()->xGetInputFocus (display, &focused, &revert);
    return focused == PointerRoot ? 0 : focused;
}

// `w` and its ancestors, up to the root window (not included); empty when `w` is gone.
std::vector<::Window> ancestry (::Display* display, ::Window w)
{
    std::vector<::Window> chain;
    auto* x = juce::X11Symbols::getInstance();
    while (w != 0 && chain.size() < 64)
    {
        chain.push_back (w);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (x->xQueryTree (display, w, &root, &parent, &children, &count) == 0)
            return {};
        if (children != nullptr)
            x->xFree (children);
        if (parent == root)
            break;
        w = parent;
    }
    return chain;
}

bool contains (::Display* display, ::Window outer, ::Window inner)
{
    const auto chain = ancestry (display, inner);
    return std::find (chain.begin(), chain.end(), outer) != chain.end();
}

// The atoms of a window's WM_PROTOCOLS; empty when it has none (or is gone).
std::vector<Atom> protocolsOf (::Display* display, ::Window w)
{
    const auto& atoms = juce::XWindowSystem::getInstance()->getAtoms();
    juce::XWindowSystemUtilities::GetXProperty property (display, w, atoms.protocols, 0, 32, false, XA_ATOM);
    std::vector<Atom> result;
    if (property.success && property.actualFormat == 32 && property.data != nullptr)
    {
        const auto* list = reinterpret_cast<const Atom*> (property.data);
        result.assign (list, list + property.numItems);
    }
    return result;
}

void focusPluginWindow (juce::Component& editor)
{
    auto* display = pluginDisplay();
    const auto window = windowOf (editor);
    if (display == nullptr || window == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    if (contains (display, window, focusedWindow (display)) || ! isViewable (display, window))
        return;
    // Asked for straight after a person's click into the window: no later request may be overtaken by it.
    juce::X11Symbols::getInstance()->xSetInputFocus (display, window, RevertToParent, CurrentTime);
    juce::X11Symbols::getInstance()->xFlush (display);
}

bool pluginWindowHasFocus (juce::Component& editor)
{
    auto* display = pluginDisplay();
    const auto window = windowOf (editor);
    if (display == nullptr || window == 0)
        return false;
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return contains (display, window, focusedWindow (display));
}

// Gives the keyboard back to the host, as a window manager would hand it to the host's window: the host's
// top-level window (the highest of the plug-in window's ancestors that speaks the window-manager protocols)
// gets the focus and, if it takes it that way, a WM_TAKE_FOCUS message, on which the host's toolkit puts
// the focus where it keeps it (its own focus window rather than the plug-in's). A host without such a
// window gets the focus on the window it gave the plug-in. Only while the focus is still the plug-in's.
void giveFocusToHost (juce::Component& editor)
{
    auto* display = pluginDisplay();
    const auto window = windowOf (editor);
    if (display == nullptr || window == 0)
        return;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    if (! contains (display, window, focusedWindow (display)))
        return;

    const auto chain = ancestry (display, window);
    if (chain.size() < 2)
        return;

    const auto& atoms = juce::XWindowSystem::getInstance()->getAtoms();
    const auto takeFocus = atoms.protocolList[juce::XWindowSystemUtilities::Atoms::TAKE_FOCUS];
    ::Window topLevel = 0;
    bool takesFocus = false;
    for (auto it = chain.rbegin(); it != chain.rend() && topLevel == 0; ++it)
    {
        if (*it == window)
            break;
        const auto protocols = protocolsOf (display, *it);
        if (! protocols.empty())
        {
            topLevel = *it;
            takesFocus = takeFocus != None && std::find (protocols.begin(), protocols.end(), takeFocus) != protocols.end();
        }
    }

    const auto target = topLevel != 0 ? topLevel : chain[1];
    if (! isViewable (display, target))
        return;

    x->xSetInputFocus (display, target, RevertToParent, CurrentTime);
    if (takesFocus)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.display = display;
        event.xclient.window = target;
        event.xclient.message_type = atoms.protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) takeFocus;
        event.xclient.data.l[1] = CurrentTime;
        x->xSendEvent (display, target, False, NoEventMask, &event);
    }
    x->xFlush (display);
}
#else
void focusPluginWindow (juce::Component&) {}
bool pluginWindowHasFocus (juce::Component&) { return true; }
void giveFocusToHost (juce::Component&) {}
#endif

bool isInside (const juce::Component* c, const juce::Component& container)
{
    return c != nullptr && (c == &container || container.isParentOf (c));
}

// Where the keyboard is now, when it is with `c` or inside it.
juce::Component* focusedWithin (juce::Component& c)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return isInside (focused, c) ? focused : nullptr;
}
} // namespace

HostKeyboardFocus::HostKeyboardFocus (juce::Component& editorToWatch) : editor (editorToWatch)
{
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

HostKeyboardFocus::~HostKeyboardFocus()
{
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    listenTo (nullptr);
}

juce::Component& HostKeyboardFocus::window() const
{
    return *editor.getTopLevelComponent();
}

bool HostKeyboardFocus::appliesTo (juce::AudioProcessor::WrapperType wrapper) noexcept
{
    return wrapper == juce::AudioProcessor::wrapperType_VST3 || wrapper == juce::AudioProcessor::wrapperType_LV2;
}

juce::Component* HostKeyboardFocus::textTakerFor (juce::Component* clicked) const
{
    for (auto* c = clicked; c != nullptr; c = c->getParentComponent())
    {
        if (auto* text = dynamic_cast<juce::TextEditor*> (c))
            if (! text->isReadOnly() && text->isEnabled())
                return text;
        if (auto* slider = dynamic_cast<juce::Slider*> (c))
            if (slider->isTextBoxEditable() && slider->getTextBoxPosition() != juce::Slider::NoTextBox
                && slider->getWantsKeyboardFocus() && slider->isEnabled())
                return slider;
        if (auto* label = dynamic_cast<juce::Label*> (c))
            if (label->isEditableOnSingleClick() && label->isEnabled())
                return label;
        if (c == &window())
            break;
    }
    return nullptr;
}

void HostKeyboardFocus::mouseDown (const juce::MouseEvent& e)
{
    auto* clicked = e.eventComponent;
    if (! isInside (clicked, window()))
        return;

    if (auto* taker = textTakerFor (clicked))
    {
        begin (*taker);
        return;
    }
    // A click elsewhere in the editor is the person's own move: the field keeps the keyboard only if the
    // framework leaves it there.
    claimUntil = 0.0;
}

void HostKeyboardFocus::begin (juce::Component& taker)
{
    if (field.getComponent() != &taker)
        listenTo (nullptr);
    field = &taker;
    lastInField = focusedWithin (taker);
    claimUntil = juce::Time::getMillisecondCounterHiRes() + claimMilliseconds;
    editing = true;
    endRequested = false;
    claim();
    startTimer (claimInterval);
}

void HostKeyboardFocus::claim()
{
    auto* taker = field.getComponent();
    if (taker == nullptr)
        return;

    focusPluginWindow (editor);
    if (focusedWithin (*taker) != nullptr)
        return;

    // Back to where the keyboard was inside the field (a value box's own text editor), else the field.
    if (auto* inner = lastInField.getComponent(); inner != nullptr && inner->isShowing() && inner->getWantsKeyboardFocus())
        inner->grabKeyboardFocus();
    else if (taker->isShowing() && taker->getWantsKeyboardFocus())
        taker->grabKeyboardFocus();
}

void HostKeyboardFocus::timerCallback()
{
    auto* taker = field.getComponent();
    if (taker == nullptr || ! taker->isShowing())
    {
        end();
        return;
    }

    followFocus();

    if (endRequested)
    {
        end();
        return;
    }

    if (juce::Time::getMillisecondCounterHiRes() < claimUntil)
    {
        if (focusedWithin (*taker) == nullptr || ! pluginWindowHasFocus (editor))
            claim();
        return;
    }

    if (focusedWithin (*taker) == nullptr)
    {
        end();
        return;
    }
    // The claim is over: only the end of the edit is watched for now, at a slower pace.
    if (getTimerInterval() != watchInterval)
        startTimer (watchInterval);
}

void HostKeyboardFocus::globalFocusChanged (juce::Component*)
{
    followFocus();
}

void HostKeyboardFocus::followFocus()
{
    // A value box opens its text editor when typed into: its Enter and Escape end the edit too.
    auto* taker = field.getComponent();
    if (auto* focused = taker != nullptr ? focusedWithin (*taker) : nullptr)
    {
        lastInField = focused;
        listenTo (dynamic_cast<juce::TextEditor*> (focused));
    }
}

bool HostKeyboardFocus::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Ends once the field has handled the key (and perhaps closed): on the next tick, soon.
    if (key.isKeyCode (juce::KeyPress::returnKey) || key.isKeyCode (juce::KeyPress::escapeKey))
    {
        endRequested = true;
        startTimer (claimInterval);
    }
    return false;
}

void HostKeyboardFocus::listenTo (juce::TextEditor* focusedEditor)
{
    if (listened.getComponent() == focusedEditor)
        return;
    if (auto* previous = listened.getComponent())
        previous->removeKeyListener (this);
    listened = focusedEditor;
    if (focusedEditor != nullptr)
        focusedEditor->addKeyListener (this);
}

void HostKeyboardFocus::end()
{
    stopTimer();
    listenTo (nullptr);
    const bool wasEditing = std::exchange (editing, false);
    const bool confirmed = std::exchange (endRequested, false);
    field = nullptr;
    lastInField = nullptr;
    claimUntil = 0.0;

    // The keyboard stays with the plug-in while another of its components holds it after a click there.
    if (wasEditing && (confirmed || ! isInside (juce::Component::getCurrentlyFocusedComponent(), window())))
        giveFocusToHost (editor);
}
