#pragma once

// Scratch folders for test programs. CTest runs every test case as a process of its own, many at once, and
// two CTest runs of one build may run beside each other: a folder named by a fixed word, a time or a count
// is sooner or later used (or deleted) by another process. Every folder here comes from mkdtemp, which
// makes it atomically under a name no other process holds.
//
// Plain C++ on purpose: the program's root has to exist, and HOME has to point into it, before JUCE starts.

#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport
{
// Where scratch folders go: ORVANEL_TEST_TMP (CTest points it into the build tree; inside a test program it
// is the program's own root), else TMPDIR, else /tmp.
inline std::string scratchBase()
{
    for (const char* name : { "ORVANEL_TEST_TMP", "TMPDIR" })
        if (const char* value = std::getenv (name); value != nullptr && *value != '\0')
            return value;
    return "/tmp";
}

// A new, empty folder <parent>/<prefix>XXXXXX that no other process holds (the parent is made if missing).
// Empty when it cannot be made.
inline std::string makeUniqueFolder (const std::string& parent, const std::string& prefix)
{
    std::error_code ignored;
    std::filesystem::create_directories (parent, ignored);
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    std::vector<char> buffer (pattern.begin(), pattern.end());
    buffer.push_back ('\0');
    if (::mkdtemp (buffer.data()) == nullptr)
        return {};
    return buffer.data();
}

// A new folder under this process's scratch root (or under the base when there is none): for a test that
// wants a folder or a HOME of its own inside the program's.
inline std::string freshScratchFolder (const std::string& prefix)
{
    return makeUniqueFolder (scratchBase(), prefix);
}

// The program's file name, to name its scratch root by.
inline std::string programName (const char* argv0)
{
    return std::filesystem::path (argv0 != nullptr && *argv0 != '\0' ? argv0 : "test").filename().string();
}

// The scratch root of one test process: <base>/<program>-XXXXXX holding "home" and "tmp". HOME and TMPDIR
// point at them and ORVANEL_TEST_TMP at "tmp", so the plug-in's presets and settings, and every folder a test
// makes, stay inside it. Removed when the process ends through main or exit(); only by the process that made
// it, not by a forked child that exits.
class ProcessScratch
{
public:
    explicit ProcessScratch (const std::string& program)
    {
        rootPath = makeUniqueFolder (scratchBase(), program + "-");
        if (rootPath.empty())
            fail ("cannot make a scratch folder under " + scratchBase());
        homePath = rootPath + "/home";
        tmpPath = rootPath + "/tmp";
        std::error_code error;
        if (! std::filesystem::create_directory (homePath, error) || ! std::filesystem::create_directory (tmpPath, error))
            fail ("cannot fill the scratch folder " + rootPath);
        ::setenv ("HOME", homePath.c_str(), 1);
        ::setenv ("TMPDIR", tmpPath.c_str(), 1);
        ::setenv ("ORVANEL_TEST_TMP", tmpPath.c_str(), 1);
        // What the programs the framework starts keep for themselves goes under HOME too, not where the
        // user's XDG variables point.
        for (const char* name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME" })
            ::unsetenv (name);
        // The framework asks gsettings for the desktop's theme and scale and leaves it running after 200 ms;
        // through dconf it would write its cache into HOME, possibly after the folder was removed. The memory
        // backend gives the same defaults and writes nothing.
        ::setenv ("GSETTINGS_BACKEND", "memory", 1);
    }

    ~ProcessScratch() { remove(); }

    ProcessScratch (const ProcessScratch&) = delete;
    ProcessScratch& operator= (const ProcessScratch&) = delete;

    // For a program that ends with _Exit.
    void remove()
    {
        if (::getpid() != owner || rootPath.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all (rootPath, ignored);
        rootPath.clear();
    }

    const std::string& root() const { return rootPath; }
    const std::string& home() const { return homePath; }

private:
    [[noreturn]] static void fail (const std::string& what)
    {
        std::fprintf (stderr, "test scratch folder: %s\n", what.c_str());
        std::exit (2);
    }

    pid_t owner = ::getpid();
    std::string rootPath, homePath, tmpPath;
};
} // namespace testsupport
