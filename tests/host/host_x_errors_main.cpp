// A host that dies on any X error, as GTK hosts do (their handler ends the process), with the built VST3's
// editor in a window of its own. Xlib has one error handler per process, so whatever the plug-in's own
// display connection raises reaches it unless the plug-in keeps it.
//
// The race that hosts lose when they close the plug-in window: on an XEmbed focus message the plug-in asks
// whether the focused window lies inside its own, walking up the window tree from the focused window one
// request at a time; a window the host destroys during that walk fails the next request. Here a second
// connection builds a deep chain of nested windows under the host window and focuses the bottom one, the
// host sends the plug-in window a focus message, and another thread destroys the top of the chain once the
// plug-in (watched through the X server's RECORD extension) is halfway up.
//
// Its own program: the fatal handler has to be the process's first.
//
// Both formats in one host: the LV2's handler joins the chain first and the VST3's in front of it, then the
// host removes the LV2, whose library its host unloads with the last instance. An error on any other
// connection then walks the chain through the VST3's handler into the LV2's.

#include <gtest/gtest.h>

#include "support/ScratchFolder.h"

// The host's own X display, and the X headers, come with the framework's X11 declarations (after
// GoogleTest: the X headers' macros would break it).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "HostTestSupport.h"

#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <link.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
std::atomic<Display*> hostToolkitDisplay { nullptr };
std::atomic<Display*> expectErrorsOn { nullptr };
std::atomic<int> expectedErrors { 0 };
std::atomic<int> expectedErrorCode { 0 };
std::atomic<int> expectedErrorRequest { 0 };

int fatalXError (Display* display, XErrorEvent* event)
{
    if (display != nullptr && display == expectErrorsOn.load())
    {
        expectedErrorCode = event->error_code;
        expectedErrorRequest = event->request_code;
        ++expectedErrors;
        return 0;
    }
    // The test host's own windows come from JUCE, which walks the same chain when the focus moves into
    // it; what that raises on the host's own connection is not what this test is about.
    if (display != nullptr && display == hostToolkitDisplay.load())
        return 0;

    std::fprintf (stderr,
                  "FATAL: an X error reached the host's handler: error %d on request %d.%d, resource 0x%lx, "
                  "display %p\n",
                  (int) event->error_code, (int) event->request_code, (int) event->minor_code,
                  (unsigned long) event->resourceid, (void*) display);
    std::fflush (stderr);
    std::_Exit (3);
}

// Ends the process if the test hangs (an X request that never returns, a loop that never ends).
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds limit)
        : thread ([this, limit] {
              std::unique_lock<std::mutex> lock (mutex);
              if (! cv.wait_for (lock, limit, [this] { return done; }))
              {
                  std::fprintf (stderr, "FATAL: watchdog: the test did not finish in %d s\n", (int) limit.count());
                  std::fflush (stderr);
                  std::_Exit (4);
              }
          })
    {
    }

    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        cv.notify_all();
        thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    std::thread thread;
};

struct DisplayCloser
{
    void operator() (Display* d) const { XCloseDisplay (d); }
};
using Connection = std::unique_ptr<Display, DisplayCloser>;

Connection openConnection()
{
    return Connection (XOpenDisplay (nullptr));
}

// The bits of a resource ID that name the client that made it.
XID clientOf (Display* display, XID resource)
{
    // Xlib keeps the connection's resource mask in its display structure (resource_mask).
    return resource & ~((_XPrivDisplay) display)->private4;
}

// The first window below `top` that another client made: the plug-in's, embedded in the host's window.
Window findForeignWindow (Display* display, Window top, XID hostClient)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, top, &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = clientOf (display, children[i]) != hostClient ? children[i] : findForeignWindow (display, children[i], hostClient);
    if (children != nullptr)
        XFree (children);
    return found;
}

bool isViewable (Display* display, Window window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes (display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Counts what the X server does for the plug-in's connection: its tree queries, and the BadWindow errors
// it is sent for them. Wakes the destroyer when the walk is halfway up the chain.
class PluginRequestWatch
{
public:
    PluginRequestWatch (Window pluginWindow, int triggerAfterQueries)
        : control (openConnection()), data (openConnection()), trigger (triggerAfterQueries)
    {
        int major = 0, minor = 0;
        if (control == nullptr || data == nullptr || ! XRecordQueryVersion (control.get(), &major, &minor))
            return;

        XRecordRange* range = XRecordAllocRange();
        range->core_requests.first = X_QueryTree;
        range->core_requests.last = X_QueryTree;
        range->errors.first = BadWindow;
        range->errors.last = BadWindow;
        XRecordClientSpec client = pluginWindow; // the client that made this window
        context = XRecordCreateContext (control.get(), 0, &client, 1, &range, 1);
        XFree (range);
        XSync (control.get(), False);
        if (context == 0)
            return;
        recorder = std::thread ([this] { XRecordEnableContext (data.get(), context, &PluginRequestWatch::intercepted, (XPointer) this); });
        // Recording starts when the server says so.
        std::unique_lock<std::mutex> lock (mutex);
        available = cv.wait_for (lock, std::chrono::seconds (20), [this] { return recording; });
    }

    ~PluginRequestWatch()
    {
        if (context != 0)
        {
            XRecordDisableContext (control.get(), context);
            XSync (control.get(), False);
            if (recorder.joinable())
                recorder.join();
            XRecordFreeContext (control.get(), context);
            XSync (control.get(), False);
        }
    }

    bool isAvailable() const { return available; }

    void startRound()
    {
        std::lock_guard<std::mutex> lock (mutex);
        queries = 0;
        fired = false;
    }

    int queriesThisRound() const { return queries.load(); }
    int badWindowsOnQueries() const { return badWindows.load(); }

    // Blocks until the walk is halfway (once per round) or `stop` is set.
    bool waitForTrigger (const std::atomic<bool>& stop)
    {
        std::unique_lock<std::mutex> lock (mutex);
        cv.wait (lock, [&] { return fired || stop.load(); });
        return std::exchange (fired, false) && ! stop.load();
    }

    void wake()
    {
        std::lock_guard<std::mutex> lock (mutex);
        cv.notify_all();
    }

private:
    static void intercepted (XPointer closure, XRecordInterceptData* d)
    {
        auto& self = *reinterpret_cast<PluginRequestWatch*> (closure);
        const auto* bytes = reinterpret_cast<const unsigned char*> (d->data);
        if (d->category == XRecordStartOfData)
        {
            std::lock_guard<std::mutex> lock (self.mutex);
            self.recording = true;
            self.cv.notify_all();
        }
        else if (d->category == XRecordFromClient && d->data_len > 0 && bytes[0] == X_QueryTree)
        {
            if (++self.queries == self.trigger)
            {
                std::lock_guard<std::mutex> lock (self.mutex);
                self.fired = true;
                self.cv.notify_all();
            }
        }
        else if (d->category == XRecordFromServer && d->data_len * 4 >= 32 && bytes[0] == 0 /* an error */
                 && bytes[1] == BadWindow && bytes[10] == X_QueryTree)
        {
            ++self.badWindows;
        }
        XRecordFreeData (d);
    }

    Connection control, data;
    const int trigger;
    XRecordContext context = 0;
    std::thread recorder;
    bool available = false;
    std::atomic<int> queries { 0 }, badWindows { 0 };
    std::mutex mutex;
    std::condition_variable cv;
    bool fired = false, recording = false;
};

constexpr int chainDepth = 1500;
constexpr int rounds = 10;
constexpr long xembedFocusIn = 4, xembedFocusOut = 5, xembedNone = 99;

using namespace orvanel::host;
using namespace orvanel::host::test;

TEST (HostXErrors, PluginDisplayErrorsNeverReachTheHostsFatalHandler)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display (scripts/with-display.sh)";
    Watchdog watchdog (std::chrono::seconds (150));

    hostToolkitDisplay = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (hostToolkitDisplay.load(), nullptr);

    auto plugin = loadBuilt (PluginKind::vst3, 48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditor());
    ASSERT_NE (editor, nullptr);

    auto ctl = openConnection();
    auto killer = openConnection();
    ASSERT_TRUE (ctl != nullptr && killer != nullptr);

    {
        juce::DocumentWindow window ("Orvanel Delay", juce::Colours::black, 0);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);
        ASSERT_NE (window.getPeer(), nullptr);
        const auto hostWindow = (Window) window.getPeer()->getNativeHandle();
        const auto hostClient = clientOf (ctl.get(), hostWindow);

        Window pluginWindow = 0;
        ASSERT_TRUE (pumpMessagesUntil ([&] {
            pluginWindow = findForeignWindow (ctl.get(), hostWindow, hostClient);
            return pluginWindow != 0 && isViewable (ctl.get(), hostWindow) && isViewable (ctl.get(), pluginWindow);
        }, 30000)) << "the plug-in's window did not appear in the host's";

        PluginRequestWatch watch (pluginWindow, chainDepth / 2);
        ASSERT_TRUE (watch.isAvailable()) << "the X server has no RECORD extension";

        // The host's other thread: destroys the top of the chain when told to.
        std::atomic<bool> stop { false };
        std::atomic<Window> chainTop { 0 };
        std::atomic<int> destroyedRound { -1 };
        std::atomic<int> claimedRound { -1 }; // who destroys a round's chain: the destroyer or the round's end
        std::atomic<int> round { 0 };
        std::thread destroyer ([&] {
            while (watch.waitForTrigger (stop))
            {
                const int r = round.load();
                if (claimedRound.exchange (r) == r)
                    continue; // the round is over and its chain gone
                XDestroyWindow (killer.get(), chainTop.load());
                XSync (killer.get(), False);
                destroyedRound = r;
            }
        });

        const auto xembed = XInternAtom (ctl.get(), "_XEMBED", False);
        Window lastTop = 0;
        int hits = 0;
        for (int r = 0; r < rounds && hits == 0; ++r)
        {
            // The chain: 1500 nested windows under the host window, the focus on the bottom one.
            std::vector<Window> chain;
            Window parent = hostWindow;
            for (int i = 0; i < chainDepth; ++i)
                chain.push_back (parent = XCreateSimpleWindow (ctl.get(), parent, 0, 0, 1, 1, 0, 0, 0));
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                XMapWindow (ctl.get(), *it);
            XSync (ctl.get(), False);
            XSetInputFocus (ctl.get(), chain.back(), RevertToParent, CurrentTime);
            XSync (ctl.get(), False);
            chainTop = lastTop = chain.front();
            round = r;

            const auto errorsBefore = watch.badWindowsOnQueries();
            watch.startRound();

            const auto send = [&] (long xembedMessage) {
                XEvent message {};
                message.xclient.type = ClientMessage;
                message.xclient.window = pluginWindow;
                message.xclient.message_type = xembed;
                message.xclient.format = 32;
                message.xclient.data.l[0] = CurrentTime;
                message.xclient.data.l[1] = xembedMessage;
                XSendEvent (ctl.get(), pluginWindow, False, NoEventMask, &message);
                XFlush (ctl.get());
            };
            send ((r % 2 == 0) ? xembedFocusOut : xembedFocusIn);
            // An event that Xlib read while the plug-in waited for a reply stays queued until its
            // connection has something new to read: a message that is no XEmbed message wakes it.
            send (xembedNone);

            // The round ends when the plug-in's walk has met the destroyed window, or has gone past the
            // whole chain before the destroyer came.
            const auto roundOver = [&] {
                return watch.badWindowsOnQueries() > errorsBefore || watch.queriesThisRound() >= chainDepth;
            };
            for (int wake = 0; wake < 10 && ! pumpMessagesUntil (roundOver, 2000); ++wake)
                if (watch.queriesThisRound() == 0)
                    send (xembedNone);
            if (watch.badWindowsOnQueries() > errorsBefore)
                ++hits;

            if (claimedRound.exchange (r) != r)
            {
                XDestroyWindow (ctl.get(), chain.front());
                XSync (ctl.get(), False);
            }
            else
            {
                ASSERT_TRUE (pumpMessagesUntil ([&] { return destroyedRound.load() == r; }));
            }
            // Whatever the plug-in and the host still have queued about the chain is handled before the next.
            pumpMessagesUntil ([] { return false; }, 200);
        }

        stop = true;
        watch.wake();
        destroyer.join();

        EXPECT_GT (hits, 0) << "in " << rounds << " rounds the plug-in's focus walk never met a destroyed window; "
                               "the race was not reproduced";

        // An error the host makes on its own connection still reaches the host's handler.
        const int errorsBefore = expectedErrors.load();
        expectErrorsOn = ctl.get();
        XMapWindow (ctl.get(), lastTop); // destroyed above
        XSync (ctl.get(), False);
        expectErrorsOn = nullptr;
        EXPECT_EQ (expectedErrors.load() - errorsBefore, 1);
        EXPECT_EQ (expectedErrorCode.load(), BadWindow);
        EXPECT_EQ (expectedErrorRequest.load(), X_MapWindow);

        window.setVisible (false);
        window.clearContentComponent();
    }
    editor.reset();
    plugin->releaseResources();
    plugin.reset();
}

// The shared library inside the built LV2 bundle.
juce::File builtLv2Library()
{
    const auto libraries = builtLv2Bundle().findChildFiles (juce::File::findFiles, false, "*.so");
    return libraries.size() == 1 ? libraries.getFirst() : juce::File();
}

// Whether a file is mapped into this process as a loaded shared object (the loader's own list, which an
// unloaded library leaves). Compared by file identity: the host loads the LV2 through a link under ~/.lv2.
bool isLoaded (const juce::File& library)
{
    struct stat wanted {};
    if (::stat (library.getFullPathName().toRawUTF8(), &wanted) != 0)
        return false;

    struct Search
    {
        dev_t device;
        ino_t inode;
        bool found = false;
    } search { wanted.st_dev, wanted.st_ino };

    ::dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) {
        auto& s = *static_cast<Search*> (data);
        struct stat loaded {};
        if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0' && ::stat (info->dlpi_name, &loaded) == 0
            && loaded.st_dev == s.device && loaded.st_ino == s.inode)
            s.found = true;
        return s.found ? 1 : 0;
    }, &search);
    return search.found;
}

// An X error on a connection of the host's that no plug-in knows: a window mapped after it was destroyed.
// Returns how many errors the host's handler was given for it.
int raiseErrorOnAnotherConnection()
{
    auto other = openConnection();
    if (other == nullptr)
        return -1;
    const auto gone = XCreateSimpleWindow (other.get(), DefaultRootWindow (other.get()), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow (other.get(), gone);
    XSync (other.get(), False);

    const int before = expectedErrors.load();
    expectErrorsOn = other.get();
    XMapWindow (other.get(), gone);
    XSync (other.get(), False);
    expectErrorsOn = nullptr;
    return expectedErrors.load() - before;
}

// The host's side of the scenario, in a process where no plug-in was loaded before (the death test's own),
// so that the order in which the handlers join the chain is this one. Ends the process: 0 when the host's
// handler was given the error once, as BadWindow on X_MapWindow. What it saw goes to the standard error.
[[noreturn]] void finish (int code)
{
    std::fflush (stderr);
    std::_Exit (code);
}

[[noreturn]] void removeTheLv2UnderTheVst3ThenRaiseAHostError()
{
    const auto library = builtLv2Library();
    if (! library.existsAsFile())
        finish (10);

    auto lv2 = loadBuilt (PluginKind::lv2, 48000.0, 256);  // its handler goes in front of the host's
    auto vst3 = loadBuilt (PluginKind::vst3, 48000.0, 256); // and the VST3's in front of the LV2's
    if (lv2 == nullptr || vst3 == nullptr)
        finish (11);
    std::fprintf (stderr, "LV2 library loaded: %s\n", isLoaded (library) ? "yes" : "no");

    lv2.reset();
    std::fprintf (stderr, "LV2 library loaded after its instance was removed: %s\n", isLoaded (library) ? "yes" : "no");
    std::fflush (stderr);

    const int seen = raiseErrorOnAnotherConnection();
    std::fprintf (stderr, "host handler was given %d error(s), the last %d on request %d\n", seen,
                  expectedErrorCode.load(), expectedErrorRequest.load());

    vst3.reset();
    shutDown();
    finish (seen == 1 && expectedErrorCode.load() == BadWindow && expectedErrorRequest.load() == X_MapWindow ? 0 : 1);
}

TEST (HostXErrors, HostErrorsPassTheVst3AndTheRemovedLv2)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display (scripts/with-display.sh)";
    // A fresh process, started anew from this program (not forked from this one, which may already hold
    // plug-ins and threads).
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (removeTheLv2UnderTheVst3ThenRaiseAHostError(), ::testing::ExitedWithCode (0),
                 "host handler was given 1 error\\(s\\), the last 3 on request 8");  // BadWindow, X_MapWindow
}

// The library that chained a handler stays when the host removes its last instance, and a new instance
// works with it.
TEST (HostXErrors, Lv2LibraryStaysLoadedAfterItsLastInstanceIsRemoved)
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "needs an X display (scripts/with-display.sh)";
    const auto library = builtLv2Library();
    ASSERT_TRUE (library.existsAsFile()) << "no single library in " << builtLv2Bundle().getFullPathName();

    auto lv2 = loadBuilt (PluginKind::lv2, 48000.0, 256);
    ASSERT_NE (lv2, nullptr);
    ASSERT_TRUE (isLoaded (library));
    lv2.reset();
    EXPECT_TRUE (isLoaded (library)) << "the host unloaded the LV2's library with its last instance";

    auto again = loadBuilt (PluginKind::lv2, 48000.0, 256);
    ASSERT_NE (again, nullptr);
    again->enableAllBuses();
    again->prepareToPlay (48000.0, 256);
    auto block = testSignal (48000.0, 256.0 / 48000.0, 2);
    juce::MidiBuffer midi;
    again->processBlock (block, midi);
    EXPECT_NE (savedPluginState (*again), nullptr);
    again->releaseResources();
    again.reset();

    // Errors on the host's connections still reach its handler.
    EXPECT_EQ (raiseErrorOnAnotherConnection(), 1);
    EXPECT_EQ (expectedErrorCode.load(), BadWindow);
    EXPECT_EQ (expectedErrorRequest.load(), X_MapWindow);
}
} // namespace

int main (int argc, char** argv)
{
    // A scratch folder of this run's own, with HOME in it (support/ScratchFolder.h).
    static testsupport::ProcessScratch scratch { testsupport::programName (argv[0]) };

    // As a GTK host: Xlib from several threads, and a handler that ends the process on any X error, set
    // before any plug-in is loaded.
    XInitThreads();
    XSetErrorHandler (&fatalXError);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();
    orvanel::host::test::shutDown();
    return result;
}
