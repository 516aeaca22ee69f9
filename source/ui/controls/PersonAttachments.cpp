/*
 * Binds a slider, a button or a combo box to one tree parameter through a framework
 * ParameterAttachment, whose callback pushes each parameter change into the control through show.
 * show sets the following flag around its synchronous write, so the listener callback that write
 * triggers returns early and nothing echoes back to the parameter. Values the control produces
 * itself reach the attachment inside a GestureHistory::PersonEdit scope. Sliders bracket drags
 * with begin and end gesture, while buttons and combo boxes write each change as a complete
 * gesture. For an ID the tree lacks, the constructors return before making an attachment or adding
 * a listener.
 */
#include "ui/controls/PersonAttachments.h"

#include "core/GestureHistory.h"

namespace
{
// The parameter's range in the slider's terms: the slider may narrow start and end (the delay's tempo grid
// does), and the parameter's own mapping follows them.
juce::NormalisableRange<double> sliderRangeOf (const juce::RangedAudioParameter& parameter)
{
    const auto range = parameter.getNormalisableRange();
    // Each lambda gets the slider's current start and end and rebuilds the parameter's own range
    // with those ends, so the parameter's mapping, including any custom functions, is applied over
    // the narrowed span.
    const auto with = [range] (double start, double end)
    {
        auto narrowed = range;
        narrowed.start = (float) start;
        narrowed.end = (float) end;
        return narrowed;
    };
    juce::NormalisableRange<double> result {
        (double) range.start, (double) range.end,
        [with] (double start, double end, double normalised) { return (double) with (start, end).convertFrom0to1 ((float) normalised); },
        [with] (double start, double end, double plain) { return (double) with (start, end).convertTo0to1 ((float) plain); },
        [with] (double start, double end, double plain) { return (double) with (start, end).snapToLegalValue ((float) plain); }
    };
    // The function-based constructor takes no interval or skew, so they are copied from the
    // parameter's range to keep snapping and skew the same as the parameter's.
    result.interval = range.interval;
    result.skew = range.skew;
    result.symmetricSkew = range.symmetricSkew;
    return result;
}
} // namespace

//==============================================================================
PersonSliderAttachment::PersonSliderAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& id, juce::Slider& s)
    : slider (s)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float plain) { show (plain); });

    // Typed text goes through the parameter's own parsing: text to a normalised value, then to the
    // plain value the slider holds.
    slider.valueFromTextFunction = [parameter] (const juce::String& text)
    {
        return (double) parameter->convertFrom0to1 (parameter->getValueForText (text));
    };
    slider.textFromValueFunction = [parameter] (double plain)
    {
        return parameter->getText (parameter->convertTo0to1 ((float) plain), 0);
    };
    // A double-click returns to the parameter's default, converted from normalised to plain.
    slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    // The range is set before the initial update so the value written by show is not clamped to
    // the slider's previous range.
    slider.setNormalisableRange (sliderRangeOf (*parameter));

    attachment->sendInitialUpdate();
    // show notifies only when the value changes, so the slider's own valueChanged hook is called
    // once here to run even when the initial value equals the slider's old one.
    slider.valueChanged();
    // Listening starts last, so setup itself never produces an edit.
    slider.addListener (this);
}

PersonSliderAttachment::~PersonSliderAttachment()
{
    slider.removeListener (this);
}

void PersonSliderAttachment::show (float plainValue)
{
    // The flag is restored when show returns, so it covers only the synchronous notification from
    // setValue.
    const juce::ScopedValueSetter<bool> follow (following, true);
    slider.setValue (plainValue, juce::sendNotificationSync);
}

void PersonSliderAttachment::sliderValueChanged (juce::Slider*)
{
    // following blocks the echo of a parameter change; a null attachment means the ID was not
    // found.
    if (following || attachment == nullptr)
        return;
    // The scope object lives until the write below returns, so the write happens inside the
    // person's edit.
    const GestureHistory::PersonEdit person;
    attachment->setValueAsPartOfGesture ((float) slider.getValue());
}

void PersonSliderAttachment::sliderDragStarted (juce::Slider*)
{
    if (attachment != nullptr)
        attachment->beginGesture();
}

void PersonSliderAttachment::sliderDragEnded (juce::Slider*)
{
    if (attachment != nullptr)
        attachment->endGesture();
}

//==============================================================================
PersonButtonAttachment::PersonButtonAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& id, juce::Button& b)
    : button (b)
{
    auto* parameter = tree.getParameter (id);
    if (parameter == nullptr)
        return;
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float plain) { show (plain); });
    attachment->sendInitialUpdate();
    button.addListener (this);
}

PersonButtonAttachment::~PersonButtonAttachment()
{
    button.removeListener (this);
}

void PersonButtonAttachment::show (float plainValue)
{
    const juce::ScopedValueSetter<bool> follow (following, true);
    // The parameter's value becomes a toggle state at a 0.5 threshold.
    button.setToggleState (plainValue >= 0.5f, juce::sendNotificationSync);
}

void PersonButtonAttachment::buttonClicked (juce::Button*)
{
    if (following || attachment == nullptr)
        return;
    const GestureHistory::PersonEdit person;
    // Each click is a whole gesture that writes 1 or 0.
    attachment->setValueAsCompleteGesture (button.getToggleState() ? 1.0f : 0.0f);
}

//==============================================================================
PersonComboBoxAttachment::PersonComboBoxAttachment (juce::AudioProcessorValueTreeState& tree, const juce::String& id, juce::ComboBox& c)
    : box (c), parameter (tree.getParameter (id))
{
    if (parameter == nullptr)
        return;
    attachment = std::make_unique<juce::ParameterAttachment> (*parameter, [this] (float plain) { show (plain); });
    attachment->sendInitialUpdate();
    box.addListener (this);
}

PersonComboBoxAttachment::~PersonComboBoxAttachment()
{
    box.removeListener (this);
}

void PersonComboBoxAttachment::show (float plainValue)
{
    // The items spread evenly over the parameter's range.
    const auto index = juce::roundToInt (parameter->convertTo0to1 (plainValue) * (float) (box.getNumItems() - 1));
    // With 5 items a normalised 0.5 gives round(0.5 * 4) = index 2; when that item is already
    // selected nothing is set or sent.
    if (index == box.getSelectedItemIndex())
        return;
    const juce::ScopedValueSetter<bool> follow (following, true);
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
}

void PersonComboBoxAttachment::comboBoxChanged (juce::ComboBox*)
{
    if (following || attachment == nullptr)
        return;
    const auto items = box.getNumItems();
    // The inverse of show: index 2 of 5 items gives 2 / 4 = 0.5; a box with one item or none gives
    // 0.
    const auto normalised = items > 1 ? (float) box.getSelectedItemIndex() / (float) (items - 1) : 0.0f;
    const GestureHistory::PersonEdit person;
    // The attachment takes plain values, so the normalised position is converted back.
    attachment->setValueAsCompleteGesture (parameter->convertFrom0to1 (normalised));
}
