// The editor in whatever size a host's window gives it. Maximised or tiled, that size has any ratio. JUCE's
// VST3 wrapper hands the host's size (its onSize) to the editor with setBounds, past the editor's
// constrainer; the LV2 wrapper (the host's ui:resize) and the Standalone's window hand theirs to the
// editor's setBoundsConstrained.

#include "core/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "core/ProcessorTestSupport.h"
#include "ui/controls/Palette.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const juce::Colour frameColour (0xFF20C040);

// Stands in for the main window: its background and a 4-pixel frame on its 820 x 620 edge.
struct FramedWindow : public juce::Component
{
    FramedWindow() { setOpaque (true); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (Palette::backgroundColour.darker (0.5f));
        g.setColour (frameColour);
        g.drawRect (getLocalBounds(), 4);
    }
};

enum class Wrapper
{
    vst3,
    lv2
};

// The host's side, as the wrapper's content component: the editor is given its size, whatever it is.
struct HostFrame : public juce::Component
{
    HostFrame (juce::AudioProcessorEditor& e, Wrapper w = Wrapper::vst3) : editor (e), wrapper (w) { addAndMakeVisible (editor); }
    void resized() override
    {
        if (wrapper == Wrapper::vst3)
            editor.setBounds (getLocalBounds());
        else
            editor.setBoundsConstrained (getLocalBounds());
    }
    juce::AudioProcessorEditor& editor;
    const Wrapper wrapper;
};

class EditorFitTest : public ::testing::Test
{
protected:
    OrvanelAudioProcessor processor;

    void SetUp() override { prepare (processor, 48000.0, 512); }

    std::unique_ptr<OrvanelAudioProcessorEditor> openFramedEditor()
    {
        return std::make_unique<OrvanelAudioProcessorEditor> (processor, [] (OrvanelAudioProcessor&) {
            return std::make_unique<FramedWindow>();
        });
    }

    // Where the 820 x 620 main window lands in the editor.
    static juce::Rectangle<float> contentOf (OrvanelAudioProcessorEditor& editor)
    {
        auto& window = editor.getMainWindow();
        return window.getBounds().toFloat().transformedBy (window.getTransform());
    }

    static bool nearRect (juce::Rectangle<float> a, juce::Rectangle<float> b, float tolerance)
    {
        return std::abs (a.getX() - b.getX()) <= tolerance && std::abs (a.getY() - b.getY()) <= tolerance
               && std::abs (a.getRight() - b.getRight()) <= tolerance && std::abs (a.getBottom() - b.getBottom()) <= tolerance;
    }
};

// scale = the smaller of width / 820 and height / 620, kept within 0.25 .. 2; the window centred in whole
// pixels: x = floor ((width - 820 scale) / 2), y = floor ((height - 620 scale) / 2), 0 where it does not fit.
struct FitCase
{
    const char* what;
    int width, height;
    float scale;
    juce::Rectangle<float> content;
    bool whollyVisible;
};

const FitCase fitCases[] = {
    { "at the ratio", 1230, 930, 1.5f, { 0.0f, 0.0f, 1230.0f, 930.0f }, true },
    // 1061 / 620 = 1.71129; 820 x that = 1403.26; (1920 - 1403.26) / 2 = 258.37
    { "maximised in Ardour", 1920, 1061, 1061.0f / 620.0f, { 258.0f, 0.0f, 1403.258f, 1061.0f }, true },
    // 400 / 620 = 0.64516; 820 x that = 529.03; (1600 - 529.03) / 2 = 535.48
    { "wide", 1600, 400, 400.0f / 620.0f, { 535.0f, 0.0f, 529.032f, 400.0f }, true },
    // 500 / 820 = 0.60976; 620 x that = 378.05; (1000 - 378.05) / 2 = 310.98
    { "tall", 500, 1000, 500.0f / 820.0f, { 0.0f, 310.0f, 500.0f, 378.049f }, true },
    // 160 / 620 = 0.25806; 820 x that = 211.61; (300 - 211.61) / 2 = 44.19
    { "tiny", 300, 160, 160.0f / 620.0f, { 44.0f, 0.0f, 211.613f, 160.0f }, true },
    // 3840 / 820 and 2160 / 620 are both above 2: 1640 x 1240 at ((3840 - 1640) / 2, (2160 - 1240) / 2)
    { "larger than the largest", 3840, 2160, 2.0f, { 1100.0f, 460.0f, 1640.0f, 1240.0f }, true },
    // below 0.25 either way: 205 x 155 from the top-left corner, partly cut off
    { "smaller than the smallest", 150, 100, 0.25f, { 0.0f, 0.0f, 205.0f, 155.0f }, false },
};

TEST_F (EditorFitTest, HostSizesOfAnyRatio)
{
    for (const auto wrapper : { Wrapper::vst3, Wrapper::lv2 })
    for (const auto& c : fitCases)
    {
        SCOPED_TRACE (wrapper == Wrapper::vst3 ? "VST3" : "LV2");
        auto editor = openFramedEditor();
        HostFrame host (*editor, wrapper);
        host.setSize (c.width, c.height);
        ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, c.width, c.height)) << c.what;

        EXPECT_FLOAT_EQ (editor->getScale(), c.scale) << c.what;
        const auto content = contentOf (*editor);
        EXPECT_TRUE (nearRect (content, c.content, 0.01f)) << c.what << ": " << content.toString() << ", not "
                                                           << c.content.toString();
        const bool inside = editor->getLocalBounds().toFloat().expanded (0.01f).contains (content);
        EXPECT_EQ (inside, c.whollyVisible) << c.what << ": " << content.toString();
    }
}

// Maximised in Ardour on a 1920 x 1080 screen: the whole main window at the largest scale that fits, the
// rest the window's background.
TEST_F (EditorFitTest, MaximisedEditorShowsTheWholeWindow)
{
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditor());
    auto* editor = dynamic_cast<OrvanelAudioProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);

    // The same window at its logical size in a twin instance: what the maximised one has to show, scaled.
    OrvanelAudioProcessor twin;
    prepare (twin, 48000.0, 512);
    std::unique_ptr<juce::AudioProcessorEditor> twinEditor (twin.createEditor());
    uitest::pumpPending();
    const auto reference = uitest::snapshot (*twinEditor, "editor-fit-reference-820x620");

    HostFrame host (*editor);
    host.setSize (1920, 1061);
    uitest::pumpPending();
    const auto image = uitest::snapshot (host, "editor-maximised-1920x1061");
    ASSERT_EQ (image.getWidth(), 1920);
    ASSERT_EQ (image.getHeight(), 1061);

    const float scale = 1061.0f / 620.0f;  // 1.71129
    const float left = 258.0f;             // (1920 - 820 x 1.71129) / 2, whole pixels
    const auto shown = [&] (juce::Point<int> logical) {
        return juce::Point<int> (juce::roundToInt (left + (float) logical.x * scale), juce::roundToInt ((float) logical.y * scale));
    };

    // The main window's corners, the bottom-right one included, inside the picture.
    const auto content = contentOf (*editor);
    EXPECT_TRUE (image.getBounds().toFloat().expanded (0.01f).contains (content)) << content.toString();

    // The bottom row of controls (the shown source's Free and Sync buttons), and the lower corners of the
    // modulation panel, as in the window at its logical size.
    struct Spot
    {
        const char* what;
        juce::Point<int> logical;
    };
    const Spot spots[] = {
        { "Free button", { 30, 581 } },
        { "Sync button", { 88, 581 } },
        { "mod panel, lower left", { 14, 600 } },
        { "mod panel, lower right", { 795, 600 } },
        { "window background below the panel", { 410, 616 } },
    };
    for (const auto& s : spots)
    {
        const auto at = shown (s.logical);
        const auto expected = reference.getPixelAt (s.logical.x, s.logical.y);
        EXPECT_TRUE (uitest::near (image.getPixelAt (at.x, at.y), expected, 40))
            << s.what << " at " << at.toString() << ": " << image.getPixelAt (at.x, at.y).toString() << ", expected "
            << expected.toString();
    }

    // Left and right of the window: its background, as the window's own around its panels.
    for (const auto& p : { juce::Point<int> (100, 300), juce::Point<int> (250, 1050), juce::Point<int> (1670, 10),
                           juce::Point<int> (1800, 700) })
        EXPECT_TRUE (uitest::near (image.getPixelAt (p.x, p.y), Palette::backgroundColour, 4)) << p.toString();
}

// Closed while maximised and opened again in a window that takes the editor's own size: the scale it was
// shown at, at the ratio.
TEST_F (EditorFitTest, ReopensAtTheScaleItWasShownAt)
{
    {
        auto editor = openFramedEditor();
        HostFrame host (*editor);
        host.setSize (1920, 1061);
        EXPECT_FLOAT_EQ (editor->getScale(), 1061.0f / 620.0f);
    }
    auto reopened = openFramedEditor();
    // 820 x 1.71129 = 1403.26 and 620 x 1.71129 = 1061, each rounded up to hold the whole window.
    EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (0, 0, 1404, 1061));
    EXPECT_FLOAT_EQ (reopened->getScale(), 1061.0f / 620.0f);
    EXPECT_TRUE (nearRect (contentOf (*reopened), { 0.0f, 0.0f, 1403.258f, 1061.0f }, 0.01f))
        << contentOf (*reopened).toString();

    const auto image = uitest::snapshot (*reopened, "editor-fit-reopened");
    // The frame's right and bottom edges, 4 x 1.71 = 6.8 pixels wide, inside the editor.
    EXPECT_TRUE (uitest::near (image.getPixelAt (1399, 500), frameColour, 8));
    EXPECT_TRUE (uitest::near (image.getPixelAt (700, 1058), frameColour, 8));
}
} // namespace
