#include "core/Lv2HostView.h"

namespace Lv2HostView
{
bool applies (const juce::AudioProcessor& processor) noexcept
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_LV2;
}

void tellAll (juce::AudioProcessor& processor)
{
    if (! applies (processor))
        return;

    // The wrapper's listener only marks the value for its next run(): no allocation, no lock of its own.
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}
} // namespace Lv2HostView
