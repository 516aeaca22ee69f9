// What a host shows about the built plug-in before it runs: its one program's name, and in the LV2
// description the author's addresses and the version.

#include "HostTestSupport.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wunused-parameter", "-Wnon-virtual-dtor")
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstunits.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace orvanel::host::test
{
namespace
{
// JUCE's LV2 host lists the presets of the bundle's manifest.
TEST (HostPrograms, TheLv2PresetIsNamedDefault)
{
    auto plugin = loadBuilt (PluginKind::lv2, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName (0), "Default");
}

// JUCE's VST3 host lists programs only through a program-change parameter, which the wrapper makes for
// two programs or more; other hosts read the program list itself. Read it as they do.
TEST (HostPrograms, TheVst3ProgramListNamesItsProgramDefault)
{
    auto plugin = loadBuilt (PluginKind::vst3, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);

    struct Visitor : juce::ExtensionsVisitor
    {
        Steinberg::Vst::IComponent* component = nullptr;
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
    } visitor;
    plugin->getExtensions (visitor);
    ASSERT_NE (visitor.component, nullptr);

    Steinberg::Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (visitor.component->queryInterface (Steinberg::Vst::IUnitInfo::iid, (void**) &units), Steinberg::kResultOk);
    ASSERT_NE (units, nullptr);
    Steinberg::Vst::ProgramListInfo list {};
    EXPECT_EQ (units->getProgramListCount(), 1);
    ASSERT_EQ (units->getProgramListInfo (0, list), Steinberg::kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    Steinberg::Vst::String128 name {};
    EXPECT_EQ (units->getProgramName (list.id, 0, name), Steinberg::kResultTrue);
    EXPECT_EQ (juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) name)), "Default");
    units->release();
}

// The object of `predicate` in a Turtle line "<predicate> <object> ;" of the file, or "" without one.
juce::String objectOf (const juce::StringArray& lines, const juce::String& predicate)
{
    for (const auto& line : lines)
    {
        const auto trimmed = line.trim();
        if (trimmed.startsWith (predicate + " "))
            return trimmed.fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (";", false, false).trim();
    }
    return {};
}

TEST (HostLv2Description, NamesTheAuthorsAddressesAndTheVersion)
{
    juce::StringArray lines;
    lines.addLines (builtLv2Bundle().getChildFile ("dsp.ttl").loadFileAsString());
    ASSERT_GT (lines.size(), 0);

    // Empty <> would make LV2 hosts show the description file itself as the author's address.
    EXPECT_TRUE (objectOf (lines, "foaf:homepage").startsWith ("<https://")) << objectOf (lines, "foaf:homepage");
    EXPECT_TRUE (objectOf (lines, "foaf:mbox").startsWith ("<mailto:")) << objectOf (lines, "foaf:mbox");

    // LV2 has no major version (it lies in the URI): 1.1.0 is minor 1, micro 0. A minor version of 0
    // would mark a development build, which hosts do not show a version for.
    EXPECT_EQ (objectOf (lines, "lv2:minorVersion"), "1");
    EXPECT_EQ (objectOf (lines, "lv2:microVersion"), "0");
    EXPECT_EQ (objectOf (lines, "doap:revision"), "\"1.1.0\"");
}

TEST (HostVst3Description, GivesTheVersion)
{
    juce::PluginDescription description;
    auto plugin = loadBuilt (PluginKind::vst3, 48000.0, 512, &description);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (description.version, "1.1.0");
    EXPECT_EQ (description.manufacturerName, "Brellvane Audio");
}
} // namespace
} // namespace orvanel::host::test
