#include "ui/main/DesktopOpener.h"

#include <algorithm>

DesktopOpener::DesktopOpener() : juce::Thread ("Orvanel child reaper")
{
    startThread();
}

DesktopOpener::~DesktopOpener()
{
    stopThread (2000);
    // What is still running now is the desktop's own program (a browser kept in front by a bare xdg-open);
    // give it a moment, then leave it be.
    waitUntilAllReaped (500);
}

bool DesktopOpener::revealInFileManager (const juce::File& fileOrFolder)
{
    const auto folder = fileOrFolder.isDirectory() ? fileOrFolder : fileOrFolder.getParentDirectory();
    if (! folder.isDirectory())
        return false;
   #if JUCE_LINUX || JUCE_BSD
    return openWithDesktop (folder.getFullPathName());
   #else
    folder.revealToUser();  // no shell on the other systems
    return true;
   #endif
}

bool DesktopOpener::openLink (const juce::URL& link)
{
    const auto text = link.toString (true);
    if (text.isEmpty())
        return false;
    return openWithDesktop (text);
}

bool DesktopOpener::openWithDesktop (const juce::String& target)
{
    // An argument that starts with '-' would be read as an option by the opener. Full paths start with
    // '/', and links with their scheme.
    if (target.isEmpty() || target.startsWithChar ('-'))
        return false;

   #if JUCE_LINUX || JUCE_BSD
    // setsid -f leaves at once and hands the opener to init, so the host never waits on the desktop's
    // program, and the opener runs in a session of its own as the framework's launcher does.
    const juce::File setsid ("/usr/bin/setsid");
    if (setsid.existsAsFile())
        return start ({ setsid.getFullPathName(), "-f", "xdg-open", target });
    return start ({ "xdg-open", target });
   #else
    return juce::URL (target).launchInDefaultBrowser();  // no shell on the other systems
   #endif
}

bool DesktopOpener::start (const juce::StringArray& argv)
{
    if (argv.isEmpty() || argv[0].isEmpty())
        return false;

    auto child = std::make_unique<juce::ChildProcess>();
    if (! child->start (argv, 0))
        return false;

    {
        const juce::ScopedLock sl (lock);
        children.push_back (std::move (child));
    }
    notify();
    return true;
}

int DesktopOpener::numUnreaped() const
{
    const juce::ScopedLock sl (lock);
    return (int) children.size();
}

bool DesktopOpener::waitUntilAllReaped (int timeoutMs) const
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    for (;;)
    {
        if (reapEnded())
            return true;
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;
        juce::Thread::sleep (5);
    }
}

bool DesktopOpener::reapEnded() const
{
    const juce::ScopedLock sl (lock);
    // isRunning() collects the exit status of a child that has ended.
    children.erase (std::remove_if (children.begin(), children.end(),
                                    [] (const auto& c) { return ! c->isRunning(); }),
                    children.end());
    return children.empty();
}

void DesktopOpener::run()
{
    while (! threadShouldExit())
        wait (reapEnded() ? -1 : 20);
}
