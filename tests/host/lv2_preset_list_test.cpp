// What an LV2 host's preset list holds of the plug-in: its one program, "Default", from the bundle. A host
// applies an LV2 preset by restoring the state the preset names; this one names only the program, and the
// plug-in's one program is no state of its own, so choosing it must leave everything as it was.

#include "HostTestSupport.h"

namespace orvanel::host::test
{
namespace
{
TEST (HostLv2PresetList, HoldsDefaultWhichChangesNothing)
{
    auto plugin = loadBuilt (PluginKind::lv2, 48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    ASSERT_EQ (plugin->getNumPrograms(), 1);
    EXPECT_EQ (plugin->getProgramName (0), "Default");

    // Away from the defaults, so that a reset would show.
    set (*plugin, PluginKind::lv2, "DryWet", "0.25");
    set (*plugin, PluginKind::lv2, "Del1", "375");
    RenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.settleMilliseconds = 100;
    OfflinePlayHead playHead;
    chooseLayout (*plugin, 2);
    prepareAndSettle (*plugin, playHead, settings);
    const auto before = savedPluginState (*plugin);
    ASSERT_NE (before, nullptr);
    ASSERT_NEAR (savedParameterValue (*plugin, "DryWet").value_or (-1.0), 0.25, 1.0e-3);

    plugin->setCurrentProgram (0);
    prepareAndSettle (*plugin, playHead, settings);  // the host runs the plug-in on
    plugin->releaseResources();

    const auto after = savedPluginState (*plugin);
    ASSERT_NE (after, nullptr);
    EXPECT_TRUE (after->isEquivalentTo (before.get(), false)) << after->toString().substring (0, 2000);
    EXPECT_NEAR (savedParameterValue (*plugin, "DryWet").value_or (-1.0), 0.25, 1.0e-3);
    EXPECT_NEAR (savedParameterValue (*plugin, "Del1").value_or (-1.0), 375.0, 1.0e-3);
}
} // namespace
} // namespace orvanel::host::test
