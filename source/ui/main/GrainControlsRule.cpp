/*
 * Decides from the delay knobs and their sources whether the grain controls are idle; evaluate
 * reports a view only when that answer flips.
 */
#include "ui/main/GrainControlsRule.h"

bool GrainControlsRule::isDisabled (const Inputs& in)
{
    const auto free = [] (float source) { return source == noSource; };

    // A shown variation knob decides alone, Var before VarPitch; Del1 equal to Del2 counts only
    // when neither is shown.
    if (in.varVisible)
        return in.var == 0.0f && free (in.varSource);
    if (in.varPitchVisible)
        return in.varPitch == 0.0f && free (in.varPitchSource);
    return in.del1 == in.del2 && free (in.del1Source) && free (in.del2Source);
}

GrainControlsRule::View GrainControlsRule::viewFor (bool isOff, bool delayModParameterOn)
{
    View v;
    v.disabled = isOff;
    v.scrubAndRandomnessPanelsDisabled = isOff;
    v.delayModEnabled = ! isOff;
    v.delayModShownOn = ! isOff && delayModParameterOn;
    v.modIndicatorVisible = ! isOff;
    return v;
}

std::optional<GrainControlsRule::View> GrainControlsRule::evaluate (const Inputs& in, bool delayModParameterOn)
{
    const bool now = isDisabled (in);
    if (now == disabled)
        return std::nullopt;
    disabled = now;
    return viewFor (now, delayModParameterOn);
}
