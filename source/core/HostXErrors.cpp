// The X11 declarations of the framework (its XWindowSystem, which owns the plug-in's display) come with
// the X headers, which only this file needs.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "core/HostXErrors.h"

#if JUCE_LINUX || JUCE_BSD

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace orvanel
{
namespace
{
using ErrorHandler = int (*)(::Display*, ::XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

// Both live as long as the process and have no destructors: once in the chain, the handler stays there,
// and a handler set after it (by the host, or by this plug-in's other format in the same host) keeps
// calling it until the process's last X request, also while the process exits. Taking it out again is
// never safe: a later handler would still pass errors on to it.
std::once_flag installOnce;
std::atomic<ErrorHandler> replacedHandler{nullptr};

int swallowOwnErrors(::Display* display, ::XErrorEvent* event)
{
    // Compared at error time: the plug-in opens its display only when its first window needs it, and
    // closes it when the last instance goes.
    if (auto* windows = juce::XWindowSystem::getInstanceWithoutCreating();
        windows != nullptr && display != nullptr && display == windows->getDisplay())
    {
        DBG("X error " << (int)event->error_code << " on request " << (int)event->request_code << "."
                       << (int)event->minor_code << " for resource " << juce::String::toHexString((juce::int64)event->resourceid)
                       << " on the plug-in's display, kept from the host");
        juce::ignoreUnused(event);
        return 0;
    }
    if (auto* next = replacedHandler.load())
        return next(display, event);
    return 0;
}

// The handler's code must stay mapped while Xlib can call it, which is for the rest of the process: hosts
// unload a plug-in's library with its last instance (LV2 hosts do), and the VST3 and the LV2 of this
// plug-in can both be loaded in one host, each chaining its handler in front of whatever came before.
// So the library that installs the handler takes a reference to itself that is never given back, and
// asks the loader never to unload it.
void keepThisLibraryLoaded()
{
    ::Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&swallowOwnErrors), &info) == 0 || info.dli_fname == nullptr)
        return;
    // RTLD_NOLOAD: only this library, which is loaded. The handle is never closed; without one (the code
    // linked into a program) there is nothing to keep.
    ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void install()
{
    // The framework loads libX11 at run time too; this reference, never given back, keeps the library
    // that calls our handler as long as the handler itself.
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    const auto setHandler = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler"));
    if (setHandler == nullptr)
        return;
    keepThisLibraryLoaded();
    // Xlib hands back its default handler when none was set, so there is always one to pass on to.
    replacedHandler.store(setHandler(&swallowOwnErrors));
}
} // namespace

void keepPluginXErrorsFromHost(juce::AudioProcessor::WrapperType wrapper)
{
    if (wrapper == juce::AudioProcessor::wrapperType_Standalone || wrapper == juce::AudioProcessor::wrapperType_Undefined)
        return;
    std::call_once(installOnce, install);
}
} // namespace orvanel

#else

namespace orvanel
{
void keepPluginXErrorsFromHost(juce::AudioProcessor::WrapperType) {}
} // namespace orvanel

#endif
