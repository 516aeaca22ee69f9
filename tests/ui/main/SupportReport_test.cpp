/*
 * Checks the support report text, the session it is built from and the mail link that carries it.
 * build turns a Session into CR LF lines: system facts first, then the session's version, format,
 * host, rate, block size and editor scale. sessionOf fills a Session from a processor and a scale.
 * mailLink packs a subject and body into a mailto URL that must parse back unchanged.
 * exampleSession gives fixed values so the session lines can be matched exactly.
 */
#include "ui/main/SupportReport.h"

#include "support/TestProcessorBase.h"

#include <gtest/gtest.h>

namespace
{
// Fixed values whose formatting is checked below: 48000.0 must print as "48000" and 1.5f as
// "1.50".
SupportReport::Session exampleSession()
{
    SupportReport::Session s;
    s.pluginVersion = "1.0.0";
    s.pluginFormat = "VST3";
    s.hostName = "Ardour";
    s.sampleRate = 48000.0;
    s.blockSize = 256;
    s.editorScale = 1.5f;
    return s;
}

// True when word occurs in text with no letter or digit right before or after it.
bool containsWord (const juce::String& text, const juce::String& word)
{
    // Restarting the search at at + 1 finds every occurrence, not just the first: "ab" in "abc ab"
    // fails at 0 because "c" follows, then matches at 4.
    for (int at = text.indexOf (word); at >= 0; at = text.indexOf (at + 1, word))
    {
        // The at == 0 test comes first, so text[at - 1] is only read when there is a character
        // before the match.
        const bool startsWord = at == 0 || ! juce::CharacterFunctions::isLetterOrDigit (text[at - 1]);
        const int after = at + word.length();
        const bool endsWord = after >= text.length() || ! juce::CharacterFunctions::isLetterOrDigit (text[after]);
        if (startsWord && endsWord)
            return true;
    }
    return false;
}
} // namespace

TEST (SupportReport, HoldsTheTechnicalLines)
{
    using juce::SystemStats;
    const auto report = SupportReport::build (exampleSession());

    // Three empty lines come before the heading, and the date line's value changes between runs,
    // so only its label is checked.
    EXPECT_TRUE (report.startsWith ("\r\n\r\n\r\nHere are my computer System Info:\r\n\r\nTime and date:    "));
    EXPECT_TRUE (report.endsWith ("\r\n"));
    // Once every CR LF pair is removed, any lone CR or LF left behind makes this fail.
    EXPECT_FALSE (report.replace ("\r\n", "").containsAnyOf ("\r\n"));  // every line ends in CR LF

    // The first three entries stop at their value, or before it for the up-time, so they are
    // matched as line beginnings only. The "\r\n" prefix added below makes each entry start a
    // line.
    const juce::String expectedLines[] = {
        "System up-time:   ",
        "Compilation date: " + juce::Time::getCompilationDate().toString (true, false),
        "Operating system: " + SystemStats::getOperatingSystemName(),
        "User region:      " + SystemStats::getUserRegion() + "\r\n",
        "User language:    " + SystemStats::getUserLanguage() + "\r\n",
        "Display language: " + SystemStats::getDisplayLanguage() + "\r\n",
        "Number of logical CPUs:  " + juce::String (SystemStats::getNumCpus()) + "\r\n",
        "Number of physical CPUs: " + juce::String (SystemStats::getNumPhysicalCpus()) + "\r\n",
        "Memory size:             " + juce::String (SystemStats::getMemorySizeInMegabytes()) + " MB\r\n",
        "CPU vendor:              " + SystemStats::getCpuVendor() + "\r\n",
        "CPU model:               " + SystemStats::getCpuModel() + "\r\n",
        "CPU speed:               " + juce::String (SystemStats::getCpuSpeedInMegahertz()) + " MHz\r\n",
        "Plug-in version:  1.0.0\r\n",
        "Plug-in format:   VST3\r\n",
        "Host:             Ardour\r\n",
        "Sample rate:      48000 Hz\r\n",
        "Block size:       256\r\n",
        "Editor scale:     1.50\r\n",
    };
    for (const auto& line : expectedLines)
        EXPECT_TRUE (report.contains ("\r\n" + line)) << line;
}

TEST (SupportReport, LeavesOutWhatNamesTheUserOrTheMachine)
{
    using juce::SystemStats;
    const auto report = SupportReport::build (exampleSession());

    // Searched as whole words, so a short logon name inside a longer word does not count as a
    // leak.
    juce::StringArray personal { SystemStats::getLogonName(), SystemStats::getFullUserName(),
                                 SystemStats::getComputerName(), SystemStats::getUniqueDeviceID() };
    for (const auto& mac : juce::MACAddress::getAllAddresses())
    {
        // Each MAC address is checked both in its default form and with colon separators.
        personal.add (mac.toString());
        personal.add (mac.toString (":"));
    }
    // Identifiers the system does not report are dropped before searching.
    personal.removeEmptyStrings();
    for (const auto& p : personal)
        EXPECT_FALSE (containsWord (report, p)) << p;

    // Full paths are long enough to check with a plain substring search.
    for (auto where : { juce::File::userHomeDirectory, juce::File::currentApplicationFile,
                        juce::File::currentExecutableFile, juce::File::invokedExecutableFile })
        EXPECT_FALSE (report.contains (juce::File::getSpecialLocation (where).getFullPathName()));
    EXPECT_FALSE (report.contains (juce::File::getCurrentWorkingDirectory().getFullPathName()));

    // None of the section labels that would introduce such data may appear.
    for (const char* label : { "Host name:", "Device ID:", "User logon name:", "Full user name:", "File System roots:",
                               "MAC addresses", "Current working directory:", "Current application file:" })
        EXPECT_FALSE (report.contains (label)) << label;
}

TEST (SupportReport, SessionOfAProcessorNamesItsFormatAndSettings)
{
    TestProcessorBase processor;
    // Outside a plug-in wrapper, so the format is reported as "Undefined". The version comes from
    // the processor, not from exampleSession.
    processor.setRateAndBufferSizeDetails (44100.0, 512);

    const auto session = SupportReport::sessionOf (processor, 0.75f);
    EXPECT_EQ (session.pluginFormat, "Undefined");  // not inside a plug-in wrapper
    EXPECT_EQ (session.hostName, juce::PluginHostType().getHostDescription());
    EXPECT_EQ (session.sampleRate, 44100.0);
    EXPECT_EQ (session.blockSize, 512);
    EXPECT_EQ (session.editorScale, 0.75f);
    EXPECT_EQ (session.pluginVersion, "1.1.0");
}

TEST (SupportReport, MailLinkKeepsPlusHashAndAmpersand)
{
    // The body starts with CR LF and holds every character that has a special meaning inside a
    // URL.
    const juce::String body = "\r\n\r\nC++ #1 & more=yes?\r\n100% sure; a/b";
    const auto link = SupportReport::mailLink (SupportReport::subject(), body);
    const auto text = link.toString (true);

    EXPECT_TRUE (text.startsWith ("mailto:support@brellvane-audio.invalid?subject=Orvanel%20Delay%20Support&body="))
        << text;
    // Plus, hash, space, CR and LF must all be percent-encoded, because a raw "+" can be read as a
    // space and a raw "#" ends the query.
    EXPECT_FALSE (text.containsAnyOf ("+# \r\n"));
    EXPECT_EQ (text.indexOf ("&"), text.lastIndexOf ("&"));  // the one between subject and body

    // Parsing the link back must give exactly the two parameters, with the body restored character
    // for character.
    const juce::URL parsed (text);
    EXPECT_EQ (parsed.getParameterNames(), juce::StringArray ({ "subject", "body" }));
    EXPECT_EQ (parsed.getParameterValues()[0], "Orvanel Delay Support");
    EXPECT_EQ (parsed.getParameterValues()[1], body);
}

TEST (SupportReport, AddressIsUnderTheReservedDomain)
{
    EXPECT_TRUE (juce::String (SupportReport::supportAddress).endsWith (".invalid"));
    EXPECT_EQ (SupportReport::subject(), "Orvanel Delay Support");
}
