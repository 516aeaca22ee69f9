#include "ui/controls/ParamPanel.h"

#include "core/GestureHistory.h"
#include "core/ParameterTable.h"
#include "ui/controls/Palette.h"

#include <cmath>

using namespace juce;

namespace
{
RangedAudioParameter& parameterOf (AudioProcessorValueTreeState& tree, const String& id)
{
    auto* p = tree.getParameter (id);
    jassert (p != nullptr);   // a panel is only built for a parameter of the tree
    return *p;
}

std::atomic<float>& rawOf (AudioProcessorValueTreeState& tree, const String& id)
{
    auto* raw = tree.getRawParameterValue (id);
    jassert (raw != nullptr);
    return *raw;
}
} // namespace

ParamPanel::ParamPanel (AudioProcessorValueTreeState& treeToUse, LFOProcessor& lfoToUse, const String& id,
                        bool acceptsDrop, InfoLine& line)
    : paramId (id),
      lfoNumId (id + ParameterTable::lfoNumSuffix),
      lfoAmountId (id + ParameterTable::lfoAmountSuffix),
      acceptsLfoDrop (acceptsDrop),
      tree (treeToUse),
      lfo (lfoToUse),
      infoLine (line),
      parameter (parameterOf (treeToUse, id)),
      rawValue (rawOf (treeToUse, id)),
      rawSource (rawOf (treeToUse, lfoNumId)),
      rawAmount (rawOf (treeToUse, lfoAmountId))
{
    nameLabel = std::make_unique<Label>();
    addAndMakeVisible (*nameLabel);
    nameLabel->setJustificationType (Justification::centred);
    nameLabel->setText (paramId, dontSendNotification);
    nameLabel->setEditable (false);

    knob = std::make_unique<KnobSlider> (paramId);
    addAndMakeVisible (*knob);
    knob->setSliderStyle (Slider::RotaryVerticalDrag);
    knob->setTextBoxStyle (Slider::NoTextBox, false, 80, 15);
    knob->onValueChange = [this]
    {
        if (numberBox != nullptr)
            numberBox->setValue (knob->getValue(), dontSendNotification);
    };

    // The parameter's unit picks the knob's display mode.
    const auto label = parameter.getLabel();
    if (knob->getTextValueSuffix() != label)
        knob->setTextValueSuffix (label);
    knob->setNumDecimalPlacesToDisplay (2);

    amountBox = std::make_unique<NumberBoxComplex> ("AmountLfo", 0.0f, 100.0f, 50.0f, " %", 2, true);
    amountBox->setColour (Slider::textBoxTextColourId, Colours::white);
    amountBox->setColour (Slider::textBoxOutlineColourId, Colours::white);
    addChildComponent (*amountBox);
    amountBox->setNumDecimalPlacesToDisplay (0);

    knobAttachment = std::make_unique<PersonSliderAttachment> (tree, paramId, *knob);
    amountAttachment = std::make_unique<PersonSliderAttachment> (tree, lfoAmountId,
                                                                                        *amountBox);

    numberBox = std::make_unique<NumberBox>();
    numberBox->setName (paramId + "_number_box");
    const auto range = knob->getRange();
    numberBox->setRange (range.getStart(), jmax (range.getEnd(), range.getStart()), knob->getInterval());
    numberBox->setSkewFactor (knob->getSkewFactor(), false);
    numberBox->setNumDecimalPlacesToDisplay (jmax (knob->getNumDecimalPlacesToDisplay(), 0));
    // Double-click resets to the parameter's default, as on the knob (a value box's own 50 would lie
    // outside most ranges and do nothing).
    numberBox->setDoubleClickReturnValue (knob->isDoubleClickReturnEnabled(), knob->getDoubleClickReturnValue());
    addChildComponent (*numberBox);
    numberBox->textFromValueFunction = [this] (double v) { return knob->getTextFromValue (v); };
    numberBox->setValue (knob->getValue(), dontSendNotification);
    numberBox->onValueChange = [this] { knob->setValue (numberBox->getValue(), sendNotificationAsync); };
    // A drag or a typed value in the box is one gesture for the host, as a drag of the knob is. The knob
    // hears the box asynchronously, so the last value is handed to the parameter before the gesture ends
    // (the knob's late update then finds nothing to change).
    numberBox->onDragStart = [this] { parameter.beginChangeGesture(); };
    numberBox->onDragEnd = [this]
    {
        // A value the parameter already holds is no change: the host hears none.
        const float normalised = parameter.convertTo0to1 ((float) knob->getValue());
        if (normalised != parameter.getValue())
        {
            const GestureHistory::PersonEdit person;
            parameter.setValueNotifyingHost (normalised);
        }
        parameter.endChangeGesture();
    };
    nameLabel->setVisible (! numberBox->isVisible());

    // The panel follows the pointer over its children too; its own events reach it directly.
    for (auto* child : getChildren())
        child->addMouseListener (this, true);
}

ParamPanel::~ParamPanel()
{
    for (auto* child : getChildren())
        child->removeMouseListener (this);
}

//==============================================================================
ParamPanel::Layout ParamPanel::layoutFor (int w, int h)
{
    const int strip = jmin (h, 18);
    const int boxWidth = jmax (w - 12, 0), boxHeight = jmax (strip - 4, 0);
    return { { 6, 2, boxWidth, boxHeight },
             { 0, strip - 6, w, jmin (h, w) },   // overlaps the name strip by 6 px
             { 6, h - strip + 2, boxWidth, boxHeight } };
}

void ParamPanel::resized()
{
    const auto layout = layoutFor (getWidth(), getHeight());
    numberBox->setBounds (layout.valueStrip);
    nameLabel->setBounds (layout.valueStrip);
    knob->setBounds (layout.knob);
    amountBox->setBounds (layout.amountBox);
}

//==============================================================================
bool ParamPanel::isAssigned() const noexcept
{
    return (int) rawSource.load() != ParameterTable::noSource;
}

ParamPanel::Modulation ParamPanel::readModulation() const
{
    Modulation m;
    const int n = (int) rawSource.load();
    if (n == ParameterTable::noSource)
        return m;

    const auto& range = parameter.getNormalisableRange();
    const float v = range.getRange().clipValue (rawValue.load());
    const double norm = range.convertTo0to1 (v);
    const double amount = rawAmount.load();

    m.source = n;
    m.base = jlimit (0.0, 1.0, norm);
    m.top = jlimit (0.0, 1.0, norm + amount / 100.0);
    m.position = m.base;

    // Plain values written by the audio thread at each tick; a stale one only misplaces the dot a frame.
    // The engine keeps source n at n - 1; looked up by index, as no name needs to be built.
    if (auto* source = lfo.lfos[n - 1])
    {
        m.position = m.base + (m.top - m.base) * (double) source->outputValue;
        m.sourceOn = source->isOn;
    }
    return m;
}

bool ParamPanel::Modulation::drawsSameAs (const Modulation& o) const noexcept
{
    return source == o.source && base == o.base && top == o.top && sourceOn == o.sourceOn
           && (! sourceOn || position == o.position);
}

ParamPanel::Modulation ParamPanel::shownModulation() const
{
    // A disabled panel draws no overlay at all.
    return panelDisabled ? Modulation() : readModulation();
}

bool ParamPanel::refreshModulation()
{
    if (! isVisible() || shownModulation().drawsSameAs (painted))
        return false;
    repaint();
    return true;
}

float ParamPanel::Arc::angleAt (double p) const noexcept
{
    return (float) (startAngle + p * (endAngle - startAngle));
}

Point<float> ParamPanel::Arc::pointAt (double p) const noexcept
{
    const double a = angleAt (p) - MathConstants<double>::halfPi;
    auto point = centre + Point<float> ((float) (radius * std::cos (a)), (float) (radius * std::sin (a)));
    if (std::isfinite (point.x) && std::isfinite (point.y))
    {
        const float limit = knobWidth / 2.0f, distance = centre.getDistanceFrom (point);
        if (distance > limit && distance > 0.0f)
            point = centre + (point - centre) * (limit / distance);
    }
    return point;
}

ParamPanel::Arc ParamPanel::arcGeometry() const
{
    const auto k = knob->getBounds().toFloat();
    const auto rotary = knob->getRotaryParameters();
    Arc arc;
    arc.knobWidth = k.getWidth();
    arc.centre = { k.getWidth() / 2.0f, k.getY() + k.getHeight() / 2.0f };
    arc.radius = k.getWidth() / 2.0f - 7.0f;
    arc.startAngle = rotary.startAngleRadians;
    arc.endAngle = rotary.endAngleRadians;
    arc.markArea = { 0, (int) (2.33f * arc.radius), (int) arc.knobWidth, 15 };
    return arc;
}

//==============================================================================
void ParamPanel::paintOverChildren (Graphics& g)
{
    const auto m = shownModulation();
    // Only a paint of the whole panel shows the overlay everywhere; after a partial one the refresh still
    // compares with the older picture.
    if (g.getClipBounds().contains (getLocalBounds()))
        painted = m;

    if (panelDisabled)
        return;

    if (dragHover)
    {
        g.setColour (Palette::secondaryColour.withAlpha ((uint8) 0x33));
        g.fillRoundedRectangle (2.0f, 2.0f, (float) jmax (getWidth() - 4, 0), (float) jmax (getHeight() - 4, 0),
                                12.0f);
    }

    if (m.source == 0)
        return;

    drawModulation (g, m);
    if (mouseOver)
        refreshRangeText (m);
}

void ParamPanel::drawModulation (Graphics& g, const Modulation& m)
{
    const auto arc = arcGeometry();

    Path range;
    range.addCentredArc (arc.centre.x, arc.centre.y, arc.radius, arc.radius, 0.0f, arc.angleAt (m.base),
                         arc.angleAt (m.top), true);
    g.setColour (Palette::secondaryColour.withAlpha ((uint8) 0x66));
    g.strokePath (range, PathStrokeType (4.0f, PathStrokeType::curved, PathStrokeType::rounded));

    g.setColour (Palette::secondaryColour);
    g.setFont (Font (12.0f));
    g.drawFittedText ("MOD" + String (m.source), arc.markArea, Justification::centred, 1);

    if (m.sourceOn)
    {
        const auto p = arc.pointAt (m.position);
        g.setColour (Palette::primaryColour);
        g.fillEllipse (p.x - 3.0f, p.y - 3.0f, 6.0f, 6.0f);
    }
}

void ParamPanel::refreshRangeText (const Modulation& m)
{
    const auto& range = parameter.getNormalisableRange();
    double lo = range.convertFrom0to1 ((float) m.base);
    double hi = range.convertFrom0to1 ((float) m.top);
    if (knob->getInterval() == 1.0)
    {
        lo = std::trunc (lo);
        hi = std::trunc (hi);
    }
    infoLine.showText (nameLabel->getText() + " MOD: min " + knob->getTextFromValue (lo) + " max "
                       + knob->getTextFromValue (hi));
}

//==============================================================================
void ParamPanel::showAmountBoxIfAssigned()
{
    if (! isAssigned())
        return;
    amountBox->setColour (Slider::textBoxTextColourId, Palette::secondaryColour);
    amountBox->setColour (Slider::textBoxOutlineColourId, Palette::secondaryColour);
    amountBox->setVisible (true);
}

void ParamPanel::mouseEnter (const MouseEvent&)
{
    if (panelDisabled)
        return;
    numberBox->setVisible (true);
    nameLabel->setVisible (false);
    showAmountBoxIfAssigned();
    mouseOver = true;
}

void ParamPanel::mouseMove (const MouseEvent&)
{
    if (! panelDisabled)
        showAmountBoxIfAssigned();
}

void ParamPanel::mouseDrag (const MouseEvent&)
{
    if (! panelDisabled)
        showAmountBoxIfAssigned();
}

void ParamPanel::mouseExit (const MouseEvent& e)
{
    if (panelDisabled)
        return;

    // A child's exit may leave the pointer inside the panel (margin to knob); only a real exit hides.
    if (! getLocalBounds().toFloat().contains (e.getEventRelativeTo (this).position))
    {
        numberBox->setVisible (false);
        nameLabel->setVisible (true);
        amountBox->setVisible (false);
    }
    infoLine.showText ({});
    mouseOver = false;
}

void ParamPanel::mouseDown (const MouseEvent& e)
{
    if (panelDisabled)
        return;

    if (! e.mods.isShiftDown())
    {
        mouseOver = true;
        return;
    }

    writeSource (ParameterTable::noSource);
    amountBox->setVisible (false);
    lfo.checkParametersWithActiveLfo();
    if (lfo.onParameterRefresh)
        lfo.onParameterRefresh (paramId);   // the DSP gets the plain value back at once
    infoLine.showText ({});
    mouseOver = false;
    repaint();
}

void ParamPanel::mouseUp (const MouseEvent&)
{
    if (! panelDisabled)
        mouseOver = false;
}

//==============================================================================
bool ParamPanel::isInterestedInDragSource (const SourceDetails&)
{
    return ! panelDisabled && acceptsLfoDrop;
}

void ParamPanel::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void ParamPanel::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    repaint();
}

void ParamPanel::itemDropped (const SourceDetails& details)
{
    dragHover = false;

    // Source buttons describe themselves by their number. Anything else dropped here (another kind of
    // drag) must not assign a source by accident, so only 1..8 is written.
    const auto description = details.description.toString().trim();
    const int n = description.getIntValue();
    if (description.containsOnly ("0123456789") && n >= 1 && n <= ParameterTable::numSources)
    {
        writeSource (n);
        lfo.checkParametersWithActiveLfo();
    }
    repaint();
}

void ParamPanel::writeSource (int sourceNumber)
{
    // A drop or a Shift-click is one gesture for the host, as a click on a switch is, and one undo step.
    // Set on the parameter, never through the tree: the tree follows the parameter on the message thread.
    auto* companion = tree.getParameter (lfoNumId);
    if (companion == nullptr)
        return;
    const float normalised = companion->convertTo0to1 ((float) sourceNumber);
    if (normalised == companion->getValue())
        return;   // nothing changes: the host hears nothing
    companion->beginChangeGesture();
    {
        const GestureHistory::PersonEdit person;
        companion->setValueNotifyingHost (normalised);
    }
    companion->endChangeGesture();
}
