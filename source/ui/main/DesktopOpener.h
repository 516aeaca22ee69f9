#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

// Starts helper programs (the desktop's opener for folders, web pages and mail links) with an argument
// vector, never through a shell, and reaps them when they end so that none is left as a zombie in the
// host. Hold it through juce::SharedResourcePointer: one reaper thread serves every editor in the process.
class DesktopOpener : private juce::Thread
{
public:
    DesktopOpener();
    ~DesktopOpener() override;

    // Shows a folder in the file manager; for a file, its folder.
    bool revealInFileManager (const juce::File& fileOrFolder);

    // Opens a web page or mail link in the user's default program. Empty links are not opened.
    bool openLink (const juce::URL& link);

    // Starts argv[0] (looked up in PATH unless it is a full path) with the other entries as its arguments,
    // exactly as given. False when the program could not be started.
    bool start (const juce::StringArray& argv);

    // How many started programs have not yet been reaped.
    int numUnreaped() const;

    // Waits until every started program has ended and been reaped, or the timeout passes.
    bool waitUntilAllReaped (int timeoutMs) const;

private:
    bool openWithDesktop (const juce::String& target);
    bool reapEnded() const;  // collects the programs that have ended; true when none is left
    void run() override;

    mutable juce::CriticalSection lock;
    mutable std::vector<std::unique_ptr<juce::ChildProcess>> children;
};
