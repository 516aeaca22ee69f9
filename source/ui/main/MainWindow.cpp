#include "ui/main/MainWindow.h"

#include "core/StateLock.h"
#include "core/ValueTreeHandle.h"
#include "engine/ProcessorObj.h"
#include "presets/PresetService.h"
#include "ui/controls/Icons.h"
#include "ui/controls/Palette.h"

MainWindow::MainWindow (ProcessorObj& p, const SourceEditorFactories& editors)
    : processor (p),
      tooltipWindow (this, 500),
      mainPanel (p, p.valueTreeHandler->apvts, infoLine, *this),
      lfoPanel (p.valueTreeHandler->lfoProcessor, p.valueTreeHandler->apvts, p.valueTreeHandler->undoManager,
                infoLine, editors),
      presetBar (*p.presetService, this),
      oscilloscope (&p.vmeter.scopeBuffer),
      aboutButton (*this),
      menu (*this, lookAndFeel.get(), [this] { return processor.uiScale.load() == 1.0f; }, menuActions())
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setLookAndFeel (&lookAndFeel.get());

    addAndMakeVisible (mainPanel);
    addAndMakeVisible (presetBar);
    addAndMakeVisible (oscilloscope);
    addAndMakeVisible (aboutButton);
    aboutButton.aboutComponent.setDescription (AboutComponent::productDescription());
    addAndMakeVisible (lfoPanel);

    lfoSelector = std::make_unique<ComboBoxWrapperAnimated> (lfoPanel);
    lfoPanel.addAndMakeVisible (*lfoSelector);
    lfoSelector->marginX = 80.0f;
    lfoSelector->marginY = 0.0f;
    makeSelectorDragSources();

    // The strip shows itself while it has text.
    presetBar.addChildComponent (infoLine);

    commandManager.registerAllCommandsForTarget (this);
    // The window's own commands act on its own instance, whatever else has the host's focus.
    commandManager.setFirstCommandTarget (this);
    addKeyListener (commandManager.getKeyMappings());

    for (const auto& id : p.valueTreeHandler->lfoProcessor.modulatableParameterIds)
        if (auto* knob = mainPanel.knobFor (id))
            modulatableKnobs.push_back (knob);

    startTimer (refreshIntervalMs);

    burgerButton = std::make_unique<ToggleControl> (Icons::getBurgerIcon(), 0.5f, Palette::primaryColour);
    burgerButton->setClickingTogglesState (false);
    addAndMakeVisible (*burgerButton);
    burgerButton->onClick = [this] { menu.show(); };

    // The menu applied the stored palette when it was built; what copied the colours before that follows now.
    refreshCopiedColours();

    aboutButton.aboutComponent.toFront (false);
    setupBypassParametersIDs();
}

MainWindow::~MainWindow()
{
    stopTimer();
    // A drag cut short by the window going away still ends, for the host and for Undo.
    if (processor.valueTreeHandler != nullptr)
        processor.valueTreeHandler->gestureHistory.endOpenGestures();
    removeKeyListener (commandManager.getKeyMappings());
    setLookAndFeel (nullptr);
}

MainMenu::Actions MainWindow::menuActions()
{
    auto actions = MainMenu::standardActions (*this, *desktopOpener);
    actions.showAbout = [this] { aboutButton.aboutComponent.showOver (*this); };
    actions.choosePalette = [this] (int)
    {
        repaint();
        refreshCopiedColours();
    };
    return actions;
}

void MainWindow::refreshCopiedColours()
{
    // The accent colour was copied into these toggles when they were built.
    const auto accent = Palette::primaryColour;
    mainPanel.midiNoteToggle->setOnColour (accent);
    for (auto& strip : lfoPanel.lfoControls)
        strip->enableToggle->setOnColour (accent);

    // The source editors keep pictures in the colours they were drawn in, shown or not; they are drawn again
    // from what the editors hold, without reloading anything.
    for (auto* editor : { lfoPanel.drawContainer.get(), lfoPanel.stepSeqContainer.get(), lfoPanel.chaosContainer.get() })
        if (editor != nullptr)
            editor->paletteChanged();
    lfoSelector->repaint();
}

void MainWindow::makeSelectorDragSources()
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework builds its dragging hand there by decoding a built-in GIF, and its decoder reads outside
    // its own table doing so; the system's hand cursor reads nothing of ours.
    const juce::MouseCursor dragCursor (juce::MouseCursor::PointingHandCursor);
   #else
    const juce::MouseCursor dragCursor (juce::MouseCursor::DraggingHandCursor);
   #endif

    for (int i = 0; i < lfoSelector->getNumButtons(); ++i)
    {
        auto* button = lfoSelector->getButton (i);
        button->setTooltip ("Drag & Drop MOD " + juce::String (i + 1) + " to Add\nShift+Click to Delete");
        button->setMouseCursor (dragCursor);
        button->addMouseListener (this, false);
        button->setName (dragSourceName);
    }
}

//==============================================================================
void MainWindow::resized()
{
    const auto l = MainWindowLayout::compute (getWidth());
    presetBar.setBounds (l.presetBar);
    mainPanel.setBounds (l.mainPanel);
    oscilloscope.setBounds (l.oscilloscope);
    lfoPanel.setBounds (l.lfoPanel);
    lfoSelector->setBounds (l.lfoSelector);
    aboutButton.setBounds (l.aboutButton);
    infoLine.setBounds (l.infoLine);
    burgerButton->setBounds (l.burgerButton);
}

void MainWindow::paint (juce::Graphics& g)
{
    // Set before the children paint, so the selector draws them in this same pass.
    showSelectorLockMarks();

    g.fillAll (Palette::backgroundColour);
    g.setColour (juce::Colours::white);
    g.setFont (22.0f);
    g.drawFittedText ("Orvanel Delay", MainWindowLayout::compute (getWidth()).title,
                      juce::Justification::left, 1, 0.0f);
}

bool MainWindow::aboutIsShown() const
{
    const auto& about = aboutButton.aboutComponent;
    return about.isVisible() && about.getParentComponent() == this;
}

void MainWindow::paintOverChildren (juce::Graphics& g)
{
    if (aboutIsShown())
        return;

    const auto locked = sectionLockFlags();
    const auto outlines = MainWindowLayout::compute (getWidth())
                              .lockOutlines (MainPanelLayout::compute (mainPanel.getWidth()), locked,
                                             lfoPanel.currentName, false);
    for (const auto& r : outlines)
        strokeLockOutline (g, r);
}

void MainWindow::showSelectorLockMarks()
{
    const auto marks = MainWindowLayout::selectorLockMarks (sectionLockFlags());
    bool changed = false;
    for (int i = 0; i < juce::jmin (lfoSelector->getNumButtons(), (int) marks.size()); ++i)
    {
        changed = changed || lfoSelector->lockedMarks[i] != marks[(size_t) i];
        lfoSelector->lockedMarks[i] = marks[(size_t) i];
    }
    if (changed)
        lfoSelector->repaint();
}

void MainWindow::strokeLockOutline (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::Path outline;
    outline.addRoundedRectangle (area.toFloat(), MainWindowLayout::outlineCornerSize);

    const juce::PathStrokeType stroke (MainWindowLayout::outlineThickness, juce::PathStrokeType::mitered,
                                       juce::PathStrokeType::butt);
    const float dashes[] { MainWindowLayout::outlineDash, MainWindowLayout::outlineDash };
    juce::Path dashed;
    stroke.createDashedStroke (dashed, outline, dashes, 2);

    g.setColour (juce::Colours::red);
    g.strokePath (dashed, stroke);
}

//==============================================================================
void MainWindow::mouseDown (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;
    if (source == nullptr || source->getName() != dragSourceName)
        return;

    int n = 0;
    for (int i = 0; i < lfoSelector->getNumButtons(); ++i)
        if (lfoSelector->getButton (i) == source)
            n = i + 1;

    startDragging (n, source, juce::ScaledImage(), false);
}

void MainWindow::mouseMove (const juce::MouseEvent& e)
{
    addRemoveMaskPanels (e.mods.isCtrlDown() && e.mods.isAltDown());
}

void MainWindow::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    addRemoveMaskPanels (mods.isCtrlDown() && mods.isAltDown());
}

void MainWindow::mouseUp (const juce::MouseEvent&) { addRemoveMaskPanels (false); }

//==============================================================================
juce::ApplicationCommandTarget* MainWindow::getNextCommandTarget() { return this; }

void MainWindow::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    ids.add (undoCommand);
    ids.add (redoCommand);
}

void MainWindow::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id == undoCommand)
    {
        info.setInfo ("Undo", "Undo last operation", "Menu", 0);
        info.addDefaultKeypress ('z', juce::ModifierKeys::commandModifier);
    }
    else if (id == redoCommand)
    {
        info.setInfo ("Redo", "Redo last operation", "Menu", 0);
        info.addDefaultKeypress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    }
}

bool MainWindow::perform (const InvocationInfo& info)
{
    auto& undoManager = processor.valueTreeHandler->undoManager;
    if (info.commandID != undoCommand && info.commandID != redoCommand)
        return false;

    // While the person holds a control, Undo and Redo wait: stepping under an open gesture would nest the
    // host's gestures and take the held value from under the control.
    if (processor.valueTreeHandler->gestureHistory.hasOpenGesture())
        return true;
    processor.valueTreeHandler->clearStaleUndoHistory();   // a restore on the host's thread came first

    const bool stepped = info.commandID == undoCommand ? undoManager.undo() : undoManager.redo();
    if (stepped)
        LiveState::tellHostItChanged (processor.valueTreeHandler->processor);

    // The step may have rewritten any source's tree or own parameters, shown or not: the engine derives the
    // sources again now, as it would after a restore (phases and on switches stay).
    auto& engine = processor.valueTreeHandler->lfoProcessor;
    engine.runPendingUpdates();
    engine.reloadSources();
    reloadVisibleEditors();
    return true;
}

//==============================================================================
void MainWindow::timerCallback()
{
    repaintMovingParts();

    // Taken and cleared in one step: a restore that lands while the editors reload raises the flag again and
    // is served at the next tick.
    if (processor.uiRefreshPending.exchange (false))
    {
        reloadVisibleEditors();
        updateBypassPanels();
    }
}

void MainWindow::repaintMovingParts()
{
    // Each part compares what it would draw now with what it drew last and repaints only on a difference.
    // Idle (no audio, nothing changed) nothing is repainted, however many sources are on and assigned.
    if (auto* editor = lfoPanel.visibleEditor())
        editor->repaintWhatMoved();

    // The shown source's strip is the visible one (asking the chooser would build strings).
    for (auto& strip : lfoPanel.lfoControls)
        if (strip->isVisible())
        {
            strip->freqPanel->refreshModulation();
            strip->ratePanel->refreshModulation();
        }

    // Every knob, not only those in the engine's lists: a source switched off, an amount automated by the
    // host, an assignment undone or removed must show even before the lists are rebuilt. A knob without a
    // source costs one read.
    for (auto* knob : modulatableKnobs)
        knob->refreshModulation();

    mainPanel.meters->refresh();
    mainPanel.levelLed->setValue (juce::jlimit (0.0f, 1.0f, processor.ledLevel.load()));
    mainPanel.modIndicator->setValue (juce::jlimit (0.0f, 1.0f, processor.indicatorLevel.load()));
}

void MainWindow::reloadVisibleEditors()
{
    if (auto* editor = lfoPanel.visibleEditor())
        editor->refreshUI();
}

//==============================================================================
void MainWindow::setupBypassParametersIDs()
{
    const auto lists = LockSections::allSectionIds();
    for (size_t k = 0; k < lists.size(); ++k)
        mainPanel.sectionPanels[k].sectionParameterIds = lists[k];
    updateBypassPanels();
}

void MainWindow::updateBypassPanels()
{
    const auto lockList = processor.presetService->getLockedIds();
    for (auto& section : mainPanel.sectionPanels)
        section.sectionLocked = LockSections::isLocked (section.sectionParameterIds, lockList);
    repaint();
}

std::array<bool, LockSections::numSections> MainWindow::sectionLockFlags() const
{
    std::array<bool, LockSections::numSections> locked {};
    for (size_t k = 0; k < locked.size(); ++k)
        locked[k] = mainPanel.sectionPanels[k].sectionLocked;
    return locked;
}

void MainWindow::addRemoveMaskPanels (bool show)
{
    if (! show)
    {
        for (int k = LockSections::firstEffectSection; k < LockSections::numSections; ++k)
            mainPanel.sectionPanels[(size_t) k].setVisible (false);
        return;
    }

    for (const int k : LockSections::maskSections (lfoPanel.currentName))
    {
        auto& mask = mainPanel.sectionPanels[(size_t) k];
        const bool isSource = k >= LockSections::firstSourceSection;
        juce::Component& parent = isSource ? static_cast<juce::Component&> (*this) : mainPanel;
        if (isSource)
            mask.setBounds (lfoPanel.getBounds());
        mask.setVisible (true);
        if (mask.getParentComponent() != &parent)
            parent.addChildComponent (mask);
    }
}
