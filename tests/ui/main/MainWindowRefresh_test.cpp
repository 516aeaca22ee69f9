// The main window's 16 ms refresh as a peer sees it: what each tick asks to have repainted is painted onto a
// "screen" image, and the screen is compared with a newly built window's paint of the same state. A part that
// changed but was not repainted, or was repainted from a picture it kept from before, shows as stale pixels;
// a part repainted without a change shows in the repainted areas.
#include "ui/main/MainWindow.h"

#include "core/ProcessorTestSupport.h"
#include "support/AllocationCounter.h"
#include "ui/controls/ParamPanel.h"
#include "ui/main/Palettes.h"
#include "ui/main/TemporaryFolders.h"
#include "ui/support/ControlsTestSupport.h"
#include "ui/support/UiTestSupport.h"

#include "modulation/SourceTree.h"

#include <gtest/gtest.h>

#include <thread>

using Rect = juce::Rectangle<int>;

namespace
{
using uitest::RepaintLog;

struct MainWindowRefresh : ::testing::Test
{
    MainWindowRefresh()
    {
        prepare (processor, 48000.0, blockSize);
        window = std::make_unique<MainWindow> (obj());
        window->setBounds (0, 0, 820, 620);
        // The ticks are driven by hand.
        window->stopTimer();
        window->lfoSelector->stopTimer();
        window->oscilloscope.stopTimer();

        holder.setCachedComponentImage (log);  // owned by the holder
        holder.addAndMakeVisible (*window);
        holder.setSize (820, 620);
        holder.setVisible (true);
        uitest::pumpPending();  // the source chooser's first choice
        freshPaint ("refresh-start");
    }

    ~MainWindowRefresh() override { holder.removeChildComponent (window.get()); }

    ProcessorObj& obj() { return *processor.processorObj; }
    LFOProcessor& engine() { return bridgeOf (processor).lfoProcessor; }
    ParamPanel& knob (const juce::String& id) { return *window->mainPanel.knobFor (id); }
    Rect areaOf (juce::Component& c) { return window->getLocalArea (&c, c.getLocalBounds()); }

    // One refresh tick; with allTimers the source selector's and the scope's own timers tick too, as they
    // would in that time. Then everything asked for since the last tick is painted onto the screen, as a
    // peer's next frame does. Returns those areas.
    juce::RectangleList<int> tick (bool allTimers = false)
    {
        window->timerCallback();
        if (allTimers)
        {
            window->lfoSelector->timerCallback();
            window->oscilloscope.timerCallback();
        }
        auto dirty = log->dirty;
        log->dirty.clear();
        dirty.clipTo (window->getLocalBounds());
        juce::Graphics g (screen);
        g.reduceClipRegion (dirty);
        window->paintEntireComponent (g, true);
        return dirty;
    }

    // A paint of the whole window, saved for review. It becomes what the screen shows from here on; what the
    // paint itself asks to have repainted waits for the next tick.
    juce::Image freshPaint (const juce::String& name)
    {
        log->dirty.clear();
        auto fresh = uitest::snapshot (*window, name);
        screen = fresh.createCopy();
        return fresh;
    }

    // The frames after a change: a paint may ask for one more (the main panel greys the grain controls out as
    // it paints, once sources sit on the delay knobs). Returns the first frame's areas.
    juce::RectangleList<int> settle (bool allTimers = false)
    {
        const auto first = tick (allTimers);
        for (int i = 0; i < 3 && ! tick (allTimers).isEmpty(); ++i) {}
        return first;
    }

    // How many pixels of the screen differ from a newly built window showing the same state. A fresh paint of
    // the same window would draw its kept pictures (the drawn curve's, the random view's background) again as
    // they are, stale or not; the new window draws its own from the state. The screen then shows a fresh
    // paint of the window under test.
    int stalePixels (const juce::String& name)
    {
        const auto shown = screen.createCopy();
        uitest::snapshot (holderView (shown), name + "-screen");
        const auto reference = newWindowPaint (name);
        freshPaint (name + "-repainted");
        return differingPixels (shown, reference, window->getLocalBounds());
    }

    // A second window on the same processor, laid out at the same size and showing the same source in the
    // same palette (which every window takes from the stored settings), painted once everything it shows
    // has been read.
    juce::Image newWindowPaint (const juce::String& name)
    {
        MainWindow other (obj());
        other.setBounds (window->getBounds());
        other.stopTimer();
        other.lfoSelector->stopTimer();
        other.oscilloscope.stopTimer();
        uitest::pumpPending();  // its chooser's first choice
        other.lfoPanel.lfoChooser->setSelectedId (window->lfoPanel.lfoChooser->getSelectedId(), juce::sendNotificationSync);

        // One tick of each timer reads the knobs' overlays, the meters, the selector's phase marks and the
        // scope. The reload after a restore is the window under test's to serve, so its flag is left as found.
        const bool reloadPending = obj().uiRefreshPending.load();
        other.timerCallback();
        other.lfoSelector->timerCallback();
        other.oscilloscope.timerCallback();
        obj().uiRefreshPending = reloadPending;

        // A first paint finds the drawn view's pointer readout, which the container shows at the next one,
        // as the frames after a change do for the window under test.
        juce::Image firstFrame (juce::Image::ARGB, other.getWidth(), other.getHeight(), true);
        juce::Graphics g (firstFrame);
        other.paintEntireComponent (g, true);
        return uitest::snapshot (other, name);
    }

    // Pixels that differ by more than rounding: a semi-transparent control painted within a smaller clip
    // blends a level or two differently at the clip's edge.
    static int differingPixels (const juce::Image& a, const juce::Image& b, Rect area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += uitest::near (a.getPixelAt (x, y), b.getPixelAt (x, y), 4) ? 0 : 1;
        return n;
    }

    // A component showing an image, so the screen can be saved like any snapshot.
    juce::Component& holderView (const juce::Image& image)
    {
        imageView.image = image;
        imageView.setSize (image.getWidth(), image.getHeight());
        return imageView;
    }

    // The host's thread moves a parameter, as automation does.
    void automateOffTheMessageThread (const juce::String& id, float plain)
    {
        auto* parameter = bridgeOf (processor).apvts.getParameter (id);
        ASSERT_NE (parameter, nullptr);
        std::thread host ([=] { parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain)); });
        host.join();
    }

    // Runs the message loop until the engine's target lists have been rebuilt from the parameters.
    void waitForTargets (const juce::String& id, bool active)
    {
        ASSERT_TRUE (uitest::pumpUntil ([&] {
            return engine().assignedTargets.contains (id) && engine().activeTargets.contains (id) == active;
        }));
    }

    struct ImageView : juce::Component
    {
        void paint (juce::Graphics& g) override { g.drawImageAt (image, 0, 0); }
        juce::Image image;
    } imageView;

    static constexpr int blockSize = 256;
    maintest::ScopedHome home;
    OrvanelAudioProcessor processor;
    uitest::PaletteRestorer palette;
    juce::Component holder;
    RepaintLog* log = new RepaintLog();
    std::unique_ptr<MainWindow> window;
    juce::Image screen;
};
} // namespace

//==============================================================================
// A knob whose source is off does not move by itself, but the host may still change its amount; the host
// does that on its own thread. The knob's range follows within two ticks.
TEST_F (MainWindowRefresh, ConcurrencyAmountAutomatedOffTheMessageThreadShowsWithinTwoTicks)
{
    setPlain (processor, "FeedbackLFOamount", 25.0f);
    setPlain (processor, "FeedbackLFOnum", 3.0f);  // source 3, which is off
    engine().checkParametersWithActiveLfo();
    waitForTargets ("Feedback", false);
    tick();
    tick();
    ASSERT_EQ (stalePixels ("refresh-amount-before"), 0);
    const auto before = screen.createCopy();

    automateOffTheMessageThread ("FeedbackLFOamount", -60.0f);
    tick();
    tick();
    const auto knobArea = areaOf (knob ("Feedback"));
    EXPECT_GT (differingPixels (before, screen, knobArea), 100) << "the range now runs the other way";
    EXPECT_EQ (stalePixels ("refresh-amount-automated"), 0);
}

// A restore on the host's thread that gives the shown drawn source another curve: within the frames after
// the reload the window shows what a newly built window draws from the state, the drawn curve's kept
// picture included.
TEST_F (MainWindowRefresh, ConcurrencyRestoredCurveOfTheShownSourceShowsAfterTheReload)
{
    tick();
    ASSERT_EQ (stalePixels ("refresh-curve-before"), 0);
    const auto before = screen.createCopy();

    OrvanelAudioProcessor other;
    bridgeOf (other).apvts.state.getChildWithName ("LFO_1").setProperty (SourceTree::wtPoints, "0,0;100,1;300,0;511,1;", nullptr);
    juce::MemoryBlock state;
    other.getStateInformation (state);
    std::thread ([&] { processor.setStateInformation (state.getData(), (int) state.getSize()); }).join();
    uitest::pumpPending();   // the editor's follower hands the change over at the next turn
    settle();

    auto* shown = window->lfoPanel.visibleEditor();
    ASSERT_NE (shown, nullptr);
    EXPECT_GT (differingPixels (before, screen, areaOf (*shown)), 100) << "the new curve is drawn";
    EXPECT_EQ (stalePixels ("refresh-curve-restored"), 0);
}

// Undo takes back a dropped source: its "MOD3" mark and range go from the knob within two ticks, however
// long the engine takes to rebuild its lists.
TEST_F (MainWindowRefresh, UndoOfADropClearsTheKnobWithinTwoTicks)
{
    auto& feedback = knob ("Feedback");
    const auto knobArea = areaOf (feedback);
    tick();
    const auto bare = screen.createCopy();

    bridgeOf (processor).undoManager.beginNewTransaction();
    auto& sourceButton = *window->lfoSelector->getButton (2);
    feedback.itemDropped ({ juce::var ("3"), &sourceButton, {} });
    ASSERT_EQ (plainOf (processor, "FeedbackLFOnum"), 3.0f);
    tick();
    tick();
    EXPECT_GT (differingPixels (bare, screen, knobArea), 100) << "the mark and the range are shown";
    ASSERT_EQ (stalePixels ("refresh-drop"), 0);

    ASSERT_TRUE (window->getCommandManager().invokeDirectly (MainWindow::undoCommand, false));
    ASSERT_EQ (plainOf (processor, "FeedbackLFOnum"), 9.0f);
    tick();
    tick();
    EXPECT_EQ (differingPixels (bare, screen, knobArea), 0) << "the knob looks as before the drop";
    EXPECT_EQ (stalePixels ("refresh-drop-undone"), 0);
}

// A palette change shows at once in whichever source editor is shown: its view and its cached picture, with
// nothing of the old colours left, and the rest of the window as a fresh paint draws it.
TEST_F (MainWindowRefresh, PaletteChangeRecoloursEverySourceEditor)
{
    struct Case
    {
        int source, shape;  // shape 0 drawn, 1 random, 2 steps
        const char* name;
    };
    const Case cases[] = { { 1, 0, "drawn" }, { 2, 1, "random" }, { 3, 2, "steps" } };

    const auto oldPrimary = juce::Colour (Palettes::schemes()[0].primary);
    const auto oldSecondary = juce::Colour (Palettes::schemes()[0].secondary);
    const auto& mono = Palettes::schemes()[4];  // "Monochromatic": no colour shared with the default
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (window->menu.perform (1));  // "Default (Red)"
        setPlain (processor, "shape_lfo-" + juce::String (c.source), (float) c.shape);
        window->lfoPanel.lfoChooser->setSelectedId (c.source, juce::sendNotificationSync);
        uitest::pumpUntil ([] { return false; }, 200);   // the engine gives the source its shape's kind
        tick();

        juce::Component* viewOf[] = { &dynamic_cast<DrawContainer&> (*window->lfoPanel.drawContainer).draw,
                                      &dynamic_cast<ChaosContainer&> (*window->lfoPanel.chaosContainer).chaos,
                                      &dynamic_cast<StepSeqContainer&> (*window->lfoPanel.stepSeqContainer).stepSeq };
        auto& shownView = *viewOf[c.shape];
        auto* editor = window->lfoPanel.visibleEditor();
        ASSERT_TRUE (editor != nullptr && editor->isParentOf (&shownView));
        const auto viewArea = areaOf (shownView);

        ASSERT_TRUE (window->menu.perform (5));  // "Monochromatic"
        tick();
        EXPECT_EQ (stalePixels ("refresh-palette-" + juce::String (c.name)), 0);

        EXPECT_TRUE (uitest::near (screen.getPixelAt (viewArea.getX() + 2, viewArea.getBottom() - 3),
                                   juce::Colour (mono.panel)))
            << "the view's ground";
        EXPECT_EQ (uitest::countNear (screen, viewArea, oldPrimary, 24), 0) << "no old accent left";
        EXPECT_EQ (uitest::countNear (screen, viewArea, oldSecondary, 4), 0) << "no old line colour left";
        // The drawn curve's points and the random curve are in the accent colour; the steps (all 0 here)
        // show their centre line in the line colour.
        const auto newInk = juce::Colour (c.shape == 2 ? mono.secondary : mono.primary);
        EXPECT_GT (uitest::countNear (screen, viewArea, newInk, 4), 30) << "drawn in the new colours";
    }
}

//==============================================================================
// With no audio nothing on screen moves, whatever is switched on and assigned: after the first frame, in
// which the overlays appear, a hundred ticks of every timer ask for no repaint and allocate nothing.
TEST_F (MainWindowRefresh, IdleWithEverySourceOnAndAssignedRepaintsNothing)
{
    auto& bridge = bridgeOf (processor);
    for (int n = 1; n <= 8; ++n)
        setPlain (processor, "isOn_lfo-" + juce::String (n), 1.0f);
    for (int i = 0; i < 23; ++i)
        setPlain (processor, bridge.modulatableParameterIds[i] + "LFOnum", (float) (i % 8 + 1));
    setPlain (processor, "freq_lfo-1LFOnum", 2.0f);  // the shown strip's own knob as well
    engine().checkParametersWithActiveLfo();
    waitForTargets ("Feedback", true);
    uitest::pumpPending();  // the strips' switches follow their parameters

    const auto first = settle (true);
    for (auto id : { "Del1", "Feedback", "Release" })
        EXPECT_TRUE (first.containsRectangle (areaOf (knob (id)))) << id << ": its overlay appears";
    EXPECT_TRUE (first.containsRectangle (areaOf (*window->lfoPanel.stripFor (1)->freqPanel)));

    for (int i = 0; i < 100; ++i)
    {
        const auto dirty = tick (true);
        ASSERT_TRUE (dirty.isEmpty()) << "tick " << i << ": " << dirty.getBounds().toString();
    }

    AllocationCounter::Scope allocations;
    for (int i = 0; i < 100; ++i)
        window->timerCallback();
    EXPECT_EQ (allocations.stop(), 0u) << "an idle tick allocates nothing";
    EXPECT_EQ (stalePixels ("refresh-idle-all-assigned"), 0);
}

// One source runs through audio: each tick repaints its knobs and the shown editor's view, and nothing else,
// while the knobs of the sources that are off stay as they are.
TEST_F (MainWindowRefresh, RunningSourceRepaintsOnlyItsKnobsAndTheShownView)
{
    auto& bridge = bridgeOf (processor);
    const juce::StringArray runningKnobs { "Feedback", "DryWet", "Color" };
    for (int i = 0; i < 23; ++i)
    {
        const auto& id = bridge.modulatableParameterIds[i];
        setPlain (processor, id + "LFOnum", runningKnobs.contains (id) ? 1.0f : (float) (i % 7 + 2));
        setPlain (processor, id + "LFOamount", 50.0f);
    }
    setPlain (processor, "isOn_lfo-1", 1.0f);  // the shown source, drawn wave, 1 Hz
    engine().checkParametersWithActiveLfo();
    waitForTargets ("Feedback", true);
    uitest::pumpPending();
    settle();

    juce::RectangleList<int> expected;
    for (const auto& id : runningKnobs)
        expected.add (areaOf (knob (id)));
    expected.add (areaOf (dynamic_cast<DrawContainer&> (*window->lfoPanel.drawContainer).draw));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int t = 0; t < 30; ++t)
    {
        // About 16 ms of silence moves the source by five of its ticks.
        for (int b = 0; b < 3; ++b)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
        // The duck/gate lamp and the delay-time indicator follow the effect, not the sources: held still.
        obj().ledLevel = 0.0f;
        obj().indicatorLevel = 0.0f;

        const auto dirty = tick();
        for (const auto& r : dirty)
            ASSERT_TRUE (expected.containsRectangle (r)) << "tick " << t << ": " << r.toString();
        for (const auto& r : expected)
            ASSERT_TRUE (dirty.containsRectangle (r)) << "tick " << t << ": " << r.toString() << " not repainted";
    }
    tick (true);  // the selector's own timer moves the running source's phase mark
    EXPECT_EQ (stalePixels ("refresh-one-source-running"), 0);
}

// The editor shell scales the window as a whole. At any scale a paint covers what the refresh compares with,
// so an idle window with sources on and assigned repaints nothing there either.
TEST_F (MainWindowRefresh, IdleAtEveryScaleRepaintsNothing)
{
    for (int n = 1; n <= 3; ++n)
        setPlain (processor, "isOn_lfo-" + juce::String (n), 1.0f);
    for (auto id : { "Feedback", "DryWet", "Color", "Release", "GainFreq", "LowPassFreq" })
        setPlain (processor, juce::String (id) + "LFOnum", 2.0f);
    engine().checkParametersWithActiveLfo();
    waitForTargets ("Feedback", true);
    uitest::pumpPending();

    for (const float scale : { 0.25f, 0.5f, 0.73f, 1.37f, 2.0f })
    {
        SCOPED_TRACE (scale);
        window->setTransform (juce::AffineTransform::scale (scale));
        holder.setSize (juce::roundToInt (820 * scale), juce::roundToInt (620 * scale));
        juce::Image shown (juce::Image::ARGB, holder.getWidth(), holder.getHeight(), true);
        auto scaledTick = [&] {
            window->timerCallback();
            auto dirty = log->dirty;
            log->dirty.clear();
            juce::Graphics g (shown);
            g.reduceClipRegion (dirty);
            holder.paintEntireComponent (g, true);
            return dirty;
        };
        log->dirty.add (holder.getLocalBounds());   // the new size is painted whole
        scaledTick();
        for (int i = 0; i < 3 && ! scaledTick().isEmpty(); ++i) {}   // what that paint asked for
        for (int i = 0; i < 20; ++i)
        {
            const auto dirty = scaledTick();
            ASSERT_TRUE (dirty.isEmpty()) << "tick " << i << ": " << dirty.getBounds().toString();
        }
    }
    window->setTransform ({});
    holder.setSize (820, 620);
}
