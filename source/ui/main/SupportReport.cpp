/*
 * Builds the support mail. sessionOf gathers the instance's version, format, host, sample rate,
 * block size and editor scale. build writes these after system facts from the framework's
 * SystemStats, one CRLF-ended line each. mailLink packs a subject and body into a mailto URL with
 * the support address. The facts are limited to technical values, and on Unix only the kernel
 * release is taken from uname.
 */
#include "ui/main/SupportReport.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/utsname.h>
#endif

namespace SupportReport
{
const char* const supportAddress = "support@brellvane-audio.invalid";

namespace
{
juce::String operatingSystem()
{
    // On Linux and BSD the kernel release is appended; on other platforms the framework's name for
    // the system stands alone.
    auto text = juce::SystemStats::getOperatingSystemName();
   #if JUCE_LINUX || JUCE_BSD
    // Only the kernel's release: the same record also carries the machine's network name.
    struct utsname u {};
    // If uname fails, the system name is returned without a release.
    if (uname (&u) == 0)
        text << " " << u.release;
   #endif
    return text;
}
} // namespace

Session sessionOf (const juce::AudioProcessor& processor, float editorScale)
{
    Session s;
   #ifdef JucePlugin_VersionString
    // This stays empty when the build defines no version string.
    s.pluginVersion = JucePlugin_VersionString;
   #endif
    s.pluginFormat = juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);
    s.hostName = juce::PluginHostType().getHostDescription();
    s.sampleRate = processor.getSampleRate();
    s.blockSize = processor.getBlockSize();
    s.editorScale = editorScale;
    return s;
}

juce::String subject()
{
    return "Orvanel Delay Support";
}

juce::String build (const Session& session)
{
    using juce::SystemStats;
    const juce::String nl ("\r\n");
    juce::String r;

    // Three empty lines come first, so the user can type above the report.
    r << nl << nl << nl;
    r << "Here are my computer System Info:" << nl << nl;
    r << "Time and date:    " << juce::Time::getCurrentTime().toString (true, true) << nl;
    // The high-resolution counter usually counts from system start, so its milliseconds read as
    // up-time in words.
    r << "System up-time:   "
      << juce::RelativeTime::milliseconds ((juce::int64) juce::Time::getMillisecondCounterHiRes()).getDescription ("0")
      << nl;
    r << "Compilation date: " << juce::Time::getCompilationDate().toString (true, false) << nl << nl;

    r << "Operating system: " << operatingSystem() << nl;
    r << "User region:      " << SystemStats::getUserRegion() << nl;
    r << "User language:    " << SystemStats::getUserLanguage() << nl;
    r << "Display language: " << SystemStats::getDisplayLanguage() << nl << nl;

    r << "Number of logical CPUs:  " << SystemStats::getNumCpus() << nl;
    r << "Number of physical CPUs: " << SystemStats::getNumPhysicalCpus() << nl;
    r << "Memory size:             " << SystemStats::getMemorySizeInMegabytes() << " MB" << nl;
    r << "CPU vendor:              " << SystemStats::getCpuVendor() << nl;
    r << "CPU model:               " << SystemStats::getCpuModel() << nl;
    r << "CPU speed:               " << SystemStats::getCpuSpeedInMegahertz() << " MHz" << nl << nl;

    r << "Plug-in version:  " << session.pluginVersion << nl;
    r << "Plug-in format:   " << session.pluginFormat << nl;
    r << "Host:             " << session.hostName << nl;
    // Rounded to whole hertz, so 44100.0 prints as 44100.
    r << "Sample rate:      " << juce::roundToInt (session.sampleRate) << " Hz" << nl;
    r << "Block size:       " << session.blockSize << nl;
    // Two decimals, so a scale of 1.5 prints as 1.50.
    r << "Editor scale:     " << juce::String (session.editorScale, 2) << nl;
    return r;
}

juce::URL mailLink (const juce::String& mailSubject, const juce::String& body)
{
    // Each parameter value is escaped in the link, so the body's line ends and any ampersands
    // reach the mail program intact.
    return juce::URL (juce::String ("mailto:") + supportAddress)
        .withParameter ("subject", mailSubject)
        .withParameter ("body", body);
}
} // namespace SupportReport
