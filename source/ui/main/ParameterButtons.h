#pragma once

#include "core/GestureHistory.h"
#include "ui/controls/ToggleControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The main panel's buttons that are bound to a parameter: the framework button (or toggle) plus the ID of
// that parameter, which the lock sections read to build their lists.

class BVTextButton : public juce::TextButton
{
public:
    BVTextButton (const juce::String& buttonText, juce::String parameterId)
        : juce::TextButton (buttonText, {}), paramId (std::move (parameterId))
    {
    }

    // True while a click of the user's own (pointer, Return key, accessibility press) is being handled.
    // The parameter's attachment reports the host's changes through the same click callbacks.
    bool isHandlingUserClick() const noexcept { return handlingUserClick; }

    // A user's click is one undo step, whatever else its handler moves with the button's own parameter.
    void mouseDown (const juce::MouseEvent& e) override
    {
        const juce::ScopedValueSetter<bool> user (handlingUserClick, true);
        const GestureHistory::Step oneStep;
        juce::TextButton::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        const juce::ScopedValueSetter<bool> user (handlingUserClick, true);
        const GestureHistory::Step oneStep;
        juce::TextButton::mouseUp (e);
    }

    // triggerClick() arrives here (Return, accessibility).
    void handleCommandMessage (int commandId) override
    {
        const juce::ScopedValueSetter<bool> user (handlingUserClick, true);
        const GestureHistory::Step oneStep;
        juce::TextButton::handleCommandMessage (commandId);
    }

    const juce::String paramId;

private:
    bool handlingUserClick = false;
};

class BVDrawableButton : public juce::DrawableButton
{
public:
    BVDrawableButton (const juce::String& name, ButtonStyle buttonStyle, juce::String parameterId)
        : juce::DrawableButton (name, buttonStyle), paramId (std::move (parameterId))
    {
    }

    const juce::String paramId;
};

class BVToggleControl : public ToggleControl
{
public:
    BVToggleControl (const Icon& iconToUse, float scale, juce::Colour onColourToUse, juce::String parameterId)
        : ToggleControl (iconToUse, scale, onColourToUse), paramId (std::move (parameterId))
    {
    }

    const juce::String paramId;
};
