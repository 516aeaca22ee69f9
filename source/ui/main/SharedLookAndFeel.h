#pragma once

#include "ui/controls/LookAndFeelCustom.h"

// The editor's look-and-feel: one object for every open editor of every instance in the process, installed
// as the framework default (which is what gives fonts built from a height alone the embedded face) while
// any editor holds it. When the last holder goes, the default is reset before the object is destroyed, so
// nothing in the host is left drawing with a deleted look-and-feel; closing one of two editors changes
// nothing for the other.
class SharedLookAndFeel
{
public:
    SharedLookAndFeel();
    ~SharedLookAndFeel();

    LookAndFeelCustom& get() noexcept { return *shared; }

private:
    juce::SharedResourcePointer<LookAndFeelCustom> shared;

    JUCE_DECLARE_NON_COPYABLE (SharedLookAndFeel)
};
