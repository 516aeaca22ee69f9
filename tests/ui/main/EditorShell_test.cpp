#include "core/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "core/ProcessorTestSupport.h"
#include "ui/controls/Palette.h"
#include "ui/main/AboutComponent.h"
#include "ui/main/MainWindow.h"
#include "ui/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
const juce::Colour frameColour (0xFF20C040);

// Stands in for the main window: its background, a 4-pixel frame on its 820 x 620 edge, and the About
// overlay shown over it.
struct TestWindow : public juce::Component
{
    TestWindow()
    {
        about.setDescription (AboutComponent::productDescription());
        about.onOpenLink = [] (const juce::URL&) {};
    }
    void resized() override { about.setBounds (getLocalBounds()); }
    void paint (juce::Graphics& g) override { g.fillAll (Palette::backgroundColour); }
    void paintOverChildren (juce::Graphics& g) override
    {
        g.setColour (frameColour);
        g.drawRect (getLocalBounds(), 4);
    }

    AboutComponent about;
};

class EditorShellTest : public ::testing::Test
{
protected:
    OrvanelAudioProcessor processor;

    void SetUp() override { prepare (processor, 48000.0, 512); }

    std::unique_ptr<OrvanelAudioProcessorEditor> openEditor (bool withAbout = false)
    {
        if (! withAbout)
            return std::make_unique<OrvanelAudioProcessorEditor> (processor);
        return std::make_unique<OrvanelAudioProcessorEditor> (processor, [] (OrvanelAudioProcessor&)
        {
            auto w = std::make_unique<TestWindow>();
            w->about.showOver (*w);
            return w;
        });
    }

    static juce::ResizableCornerComponent* cornerOf (juce::Component& editor)
    {
        for (auto* c : editor.getChildren())
            if (auto* corner = dynamic_cast<juce::ResizableCornerComponent*> (c))
                return corner;
        return nullptr;
    }

    // Drags the resize corner by (dx, dy) with the mouse, as a user does.
    static void dragCorner (juce::Component& editor, float dx, float dy)
    {
        juce::Component* corner = cornerOf (editor);  // its handlers are public on Component
        ASSERT_NE (corner, nullptr);
        const juce::Point<float> start (9.0f, 9.0f);
        const auto mods = juce::ModifierKeys::leftButtonModifier;
        corner->mouseDown (uitest::mouseEvent (*corner, start, mods, 1, start));
        corner->mouseDrag (uitest::mouseEvent (*corner, start + juce::Point<float> (dx, dy), mods, 1, start, true));
        corner->mouseUp (uitest::mouseEvent (*corner, start + juce::Point<float> (dx, dy), {}, 1, start, true));
    }

    float storedScale() const { return processor.processorObj->uiScale.load(); }
};
} // namespace

TEST_F (EditorShellTest, NewInstanceOpensAtTheLogicalSize)
{
    auto editor = openEditor();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
    EXPECT_EQ (editor->getMainWindow().getBounds(), juce::Rectangle<int> (0, 0, 820, 620));
    EXPECT_TRUE (editor->getMainWindow().getTransform().isIdentity());
    EXPECT_EQ (storedScale(), 1.0f);
    EXPECT_TRUE (editor->isDefaultSize());
}

TEST_F (EditorShellTest, CornerIsThereWhateverTheFormat)
{
    auto editor = openEditor();
    auto* corner = cornerOf (*editor);
    ASSERT_NE (corner, nullptr);
    EXPECT_TRUE (corner->isVisible());
    EXPECT_EQ (corner->getBounds(), juce::Rectangle<int> (802, 602, 18, 18));
    EXPECT_TRUE (editor->isResizable());
    // In front of the main window.
    EXPECT_GT (editor->getIndexOfChildComponent (corner), editor->getIndexOfChildComponent (&editor->getMainWindow()));
}

TEST_F (EditorShellTest, ReopensAtTheSizeItWasLeftAt)
{
    {
        auto editor = openEditor();
        dragCorner (*editor, 410.0f, 310.0f);
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1230, 930));
        EXPECT_EQ (storedScale(), 1.5f);
        EXPECT_FALSE (editor->isDefaultSize());
    }
    EXPECT_EQ (storedScale(), 1.5f);  // the scale outlives the editor
    auto reopened = openEditor();
    EXPECT_EQ (reopened->getBounds(), juce::Rectangle<int> (0, 0, 1230, 930));
    EXPECT_EQ (reopened->getMainWindow().getTransform(), juce::AffineTransform::scale (1.5f));
}

TEST_F (EditorShellTest, CornerKeepsTheRatioAndTheLimits)
{
    struct Case
    {
        const char* what;
        float dx, dy;
        int w, h;
        float scale;  // the smaller of w / 820 and h / 620
    };
    const Case cases[] = {
        { "far past the maximum", 3000.0f, 3000.0f, 1640, 1240, 2.0f },
        { "far below the minimum", -3000.0f, -3000.0f, 205, 155, 0.25f },
        { "wider only", 180.0f, 0.0f, 1000, 756, 756.0f / 620.0f },     // 1000 * 620 / 820 = 756.1
        { "taller only", 0.0f, 380.0f, 1323, 1000, 1000.0f / 620.0f },  // 1000 * 820 / 620 = 1322.6
    };
    for (const auto& c : cases)
    {
        auto editor = openEditor();
        editor->restoreDefaultSize();
        dragCorner (*editor, c.dx, c.dy);
        EXPECT_EQ (editor->getWidth(), c.w) << c.what;
        EXPECT_EQ (editor->getHeight(), c.h) << c.what;
        EXPECT_EQ (storedScale(), c.scale) << c.what;
    }
}

TEST_F (EditorShellTest, HostResizeStoresTheScale)
{
    auto editor = openEditor();
    editor->setSize (1123, 849);
    // 849 / 620 = 1.369355 is below 1123 / 820 = 1.369512; 820 x 1.369355 = 1122.87 leaves no whole pixel.
    EXPECT_EQ (storedScale(), 849.0f / 620.0f);
    EXPECT_EQ (editor->getMainWindow().getTransform(), juce::AffineTransform::scale (849.0f / 620.0f));
}

TEST_F (EditorShellTest, HalfScaleDrawsTheWholeWindowAtHalfSize)
{
    auto editor = openEditor (true);
    dragCorner (*editor, -410.0f, -310.0f);
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 410, 310));
    EXPECT_EQ (storedScale(), 0.5f);
    EXPECT_EQ (editor->getMainWindow().getBoundsInParent(), juce::Rectangle<int> (0, 0, 410, 310));

    const auto image = uitest::snapshot (*editor, "editor-shell-half");
    // The window's 4-pixel frame lands as 2 pixels on every edge of the editor.
    for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (409, 0), juce::Point<int> (0, 309),
                           juce::Point<int> (200, 1), juce::Point<int> (1, 150), juce::Point<int> (408, 150) })
        EXPECT_TRUE (uitest::near (image.getPixelAt (p.x, p.y), frameColour, 8)) << p.toString();
    EXPECT_FALSE (uitest::near (image.getPixelAt (200, 4), frameColour, 40));
}

TEST_F (EditorShellTest, SnapshotAtOneAndAHalf)
{
    processor.processorObj->uiScale = 1.5f;
    auto editor = openEditor (true);
    const auto image = uitest::snapshot (*editor, "editor-shell-1.5");
    EXPECT_EQ (image.getWidth(), 1230);
    EXPECT_EQ (image.getHeight(), 930);
    EXPECT_TRUE (uitest::near (image.getPixelAt (1229, 500), frameColour, 8));  // clear of the resize corner
    EXPECT_TRUE (uitest::near (image.getPixelAt (600, 929), frameColour, 8));
    // The About cross, drawn at (770, 20, 20, 20) in the window, centred at (1170, 45) here.
    EXPECT_TRUE (uitest::near (image.getPixelAt (1170, 45), juce::Colours::white, 40));
}

TEST_F (EditorShellTest, DefaultSizeGoesBackTo820By620WhereItIs)
{
    processor.processorObj->uiScale = 1.5f;
    auto editor = openEditor();
    editor->setTopLeftPosition (30, 40);
    editor->restoreDefaultSize();
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (30, 40, 820, 620));
    EXPECT_EQ (storedScale(), 1.0f);
    EXPECT_TRUE (editor->isDefaultSize());
    EXPECT_TRUE (editor->getMainWindow().getTransform().isIdentity());
}

TEST_F (EditorShellTest, EnclosingEditorIsFoundFromInside)
{
    auto editor = openEditor (true);
    auto& window = *dynamic_cast<TestWindow*> (&editor->getMainWindow());
    EXPECT_EQ (OrvanelAudioProcessorEditor::enclosing (window.about), editor.get());
    EXPECT_EQ (OrvanelAudioProcessorEditor::enclosing (*editor), editor.get());
    juce::Component loose;
    EXPECT_EQ (OrvanelAudioProcessorEditor::enclosing (loose), nullptr);
}

// Two editors open in one host (two instances, or one closed and reopened while another stays): closing
// one leaves the other drawing with a live look-and-feel, and closing the last leaves no default behind.
TEST_F (EditorShellTest, DefaultLookAndFeelGoesWithTheLastEditor)
{
    OrvanelAudioProcessor second;
    prepare (second, 48000.0, 512);

    auto first = openEditor();
    auto other = std::make_unique<OrvanelAudioProcessorEditor> (second);
    juce::WeakReference<juce::LookAndFeel> shared (&first->getEditorLookAndFeel());
    EXPECT_EQ (&other->getEditorLookAndFeel(), &first->getEditorLookAndFeel());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared.get());

    first.reset();
    ASSERT_NE (shared.get(), nullptr);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared.get());
    EXPECT_EQ (&other->getMainWindow().getLookAndFeel(), shared.get());
    uitest::snapshot (*other, "editor-shell-after-first-closed");

    other.reset();
    EXPECT_EQ (shared.get(), nullptr);
    EXPECT_EQ (dynamic_cast<LookAndFeelCustom*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

// What a host gets: the plug-in's own editor holding the main window, at the instance's scale.
TEST_F (EditorShellTest, HostsGetTheMainWindowAtTheInstancesScale)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* shell = dynamic_cast<OrvanelAudioProcessorEditor*> (editor.get());
    ASSERT_NE (shell, nullptr);
    EXPECT_EQ (shell->getWidth(), 820);
    EXPECT_EQ (shell->getHeight(), 620);

    const bool holdsTheMainWindow = std::any_of (shell->getChildren().begin(), shell->getChildren().end(),
                                                 [] (juce::Component* c) { return dynamic_cast<MainWindow*> (c) != nullptr; });
    EXPECT_TRUE (holdsTheMainWindow);
    uitest::pumpPending();   // the modulation panel shows source 1 on its chooser's first notification
    const auto image = uitest::snapshot (*shell, "editor-from-host");
    // The gap between the input and output sections of the main panel shows the window's background.
    EXPECT_TRUE (uitest::near (uitest::pixelAt (image, 395, 330), Palette::backgroundColour, 8));
    editor.reset();

    // Reopened after the user made it one and a half times as large: 820 x 1.5 by 620 x 1.5.
    processor.processorObj->uiScale = 1.5f;
    editor.reset (processor.createEditor());
    EXPECT_EQ (editor->getWidth(), 1230);
    EXPECT_EQ (editor->getHeight(), 930);
}
