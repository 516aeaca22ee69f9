#pragma once

#include <juce_core/juce_core.h>

#include "support/ScratchFolder.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace maintest
{
// A fresh folder inside the program's own scratch folder, removed at the end of the test.
struct FreshFolder
{
    explicit FreshFolder (const juce::String& prefix)
        : folder (juce::String (testsupport::freshScratchFolder ((prefix + "-").toStdString())))
    {
        jassert (folder.isDirectory());
    }
    ~FreshFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

// Sets an environment variable for the scope and puts back what was there.
struct ScopedEnvironment
{
    ScopedEnvironment (const char* variableName, const juce::String& value) : name (variableName)
    {
        if (const char* old = std::getenv (name))
            previous = std::string (old);
        setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (previous)
            setenv (name, previous->c_str(), 1);
        else
            unsetenv (name);
    }

    const char* name;
    std::optional<std::string> previous;
};

// HOME in a fresh folder, so nothing a test stores reaches a real home.
struct ScopedHome
{
    FreshFolder home { "ui-main-home" };
    ScopedEnvironment env { "HOME", home.folder.getFullPathName() };
};
} // namespace maintest
