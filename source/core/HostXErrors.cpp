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

int swallowOwnErrors(::Display* display, ::XErrorEvent* event);

// Lives as long as the plug-in's library: made on the first call, undone when the library unloads.
class ChainedHandler
{
public:
    void install()
    {
        std::call_once(once, [this] {
            // The framework loads libX11 at run time too; this handle keeps it loaded while our handler
            // may be called.
            library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (library == nullptr)
                return;
            setHandler = reinterpret_cast<SetErrorHandler>(::dlsym(library, "XSetErrorHandler"));
            if (setHandler == nullptr)
                return;
            // Xlib hands back its default handler when none was set, so there is always one to pass on to.
            previous.store(setHandler(&swallowOwnErrors));
            installed = true;
        });
    }

    ~ChainedHandler()
    {
        if (installed)
        {
            // Put the replaced handler back only while ours is still the current one: one set later (by
            // the host or another plug-in) stays, and so does whatever it chains to.
            const auto current = setHandler(previous.load());
            if (current != &swallowOwnErrors)
                setHandler(current);
        }
        if (library != nullptr)
            ::dlclose(library);
    }

    ErrorHandler replaced() const { return previous.load(); }

private:
    std::once_flag once;
    void* library = nullptr;
    SetErrorHandler setHandler = nullptr;
    std::atomic<ErrorHandler> previous{nullptr};
    bool installed = false;
};

ChainedHandler chained;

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
    if (auto* next = chained.replaced())
        return next(display, event);
    return 0;
}
} // namespace

void keepPluginXErrorsFromHost(juce::AudioProcessor::WrapperType wrapper)
{
    if (wrapper == juce::AudioProcessor::wrapperType_Standalone || wrapper == juce::AudioProcessor::wrapperType_Undefined)
        return;
    chained.install();
}
} // namespace orvanel

#else

namespace orvanel
{
void keepPluginXErrorsFromHost(juce::AudioProcessor::WrapperType) {}
} // namespace orvanel

#endif
