/*
 * A preset bar: a two-line name button between previous and next arrows, plus a hidden combo box
 * whose popup menu lists preset folders and commands. All preset reading and writing goes through
 * PresetService. The menu is rebuilt from disk each time it opens and after each load or save. A
 * timer refreshes the name when refreshPending has been set by the tree listeners or loaders, or
 * when the service's current path differs from the one shown. Dialog answers arrive later in
 * callbacks holding a SafePointer, so an answer arriving after the bar is deleted does nothing.
 */
#include "presets/PresetComponentSimple.h"

#include "core/StateLock.h"
#include "presets/PresetIcons.h"
#include "presets/PresetNaming.h"
#include "ui/controls/Palette.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace
{
// File filter for the save dialog: any name with the preset extension.
juce::String presetPattern() { return "*." + PresetService::presetFileExtension; }

// The folder with every link resolved, or empty when it cannot be resolved.
juce::String resolvedPath (const juce::File& folder)
{
    std::error_code ec;
    // canonical resolves links and "." or ".." parts and fails for a folder that does not exist;
    // u8path keeps non-ASCII names intact.
    const auto p = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), ec);
    // Any error gives an empty string, which buildFolderMenu treats as a folder to skip.
    return ec ? juce::String() : juce::String::fromUTF8 (p.u8string().c_str());
}

juce::String menuText (const juce::String& name)
{
    // A longer name keeps its first maxMenuTextLength - 3 characters, with trailing spaces
    // trimmed, then "...", so it never exceeds the limit.
    if (name.length() <= PresetComponentSimple::maxMenuTextLength)
        return name;
    return name.substring (0, PresetComponentSimple::maxMenuTextLength - 3).trimEnd() + "...";
}

bool hasItems (const juce::PopupMenu& menu)
{
    // Separators do not count, so a submenu holding only separators, or nothing, reports false.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSeparator)
            return true;
    return false;
}

bool isInside (const juce::File& file, const juce::File& folder)
{
    // True for the folder itself as well as for anything below it.
    return PresetService::samePath (file.getFullPathName(), folder.getFullPathName()) || file.isAChildOf (folder);
}

juce::String quoted (const juce::String& s) { return "\"" + s + "\""; }

// The preset format's version, which "Add New" stores in the tree.
const char* const presetVersion = "1.1";

// How many characters of text the face draws as its missing-glyph box.
int countMissing (juce::Typeface& face, const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    // U+10FFFD is a private-use code point, so the outline the face gives for it is taken as its
    // missing-glyph box.
    face.getGlyphPositions (juce::String::charToString ((juce::juce_wchar) 0x10FFFD), glyphs, offsets);
    juce::Path missingGlyph, outline;
    // A face with no outline for that code point cannot be tested this way and is treated as
    // missing nothing.
    if (glyphs.isEmpty() || ! face.getOutlineForGlyph (glyphs[0], missingGlyph) || missingGlyph.isEmpty())
        return 0;

    int missing = 0;
    // Each glyph whose outline equals the box counts once; glyphs without an outline, such as
    // spaces, never match.
    for (auto c : text)
    {
        glyphs.clearQuick();
        offsets.clearQuick();
        face.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
        for (auto glyph : glyphs)
            if (face.getOutlineForGlyph (glyph, outline) && outline == missingGlyph)
                ++missing;
    }
    return missing;
}

// Preset names come from file names in any script. The embedded face covers Latin, Greek and Cyrillic; a
// name it cannot draw goes to the system's sans-serif face when that draws more of it.
juce::Font fontFor (const juce::Font& font, const juce::String& text)
{
    auto own = font.getTypefacePtr();
    if (own == nullptr)
        return font;
    const int missing = countMissing (*own, text);
    if (missing == 0)
        return font;

    // The fallback is the platform's default sans-serif face at the same height.
    auto system = juce::Font::getDefaultTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(),
                                                                     font.getHeight(), juce::Font::plain));
    // The fallback is used only when it misses strictly fewer characters; no face, the same face
    // or one that is no better keeps the original font.
    if (system == nullptr || system == own || countMissing (*system, text) >= missing)
        return font;
    return juce::Font (system).withHeight (font.getHeight());
}

// The embedded face comes in its regular style only: bold is drawn by thickening its outlines and italic by
// slanting them, so the two lines keep their look with the editor's face.
void drawStyledText (juce::Graphics& g, const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                     juce::Justification justification, bool bold, bool italic)
{
    juce::GlyphArrangement glyphs;
    // maximumLines 1 keeps the text on a single line inside the area.
    glyphs.addFittedText (fontFor (font, text), text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(),
                          (float) area.getHeight(), justification, 1);
    juce::Path outline;
    glyphs.createPath (outline);
    // An empty text ends here, which also keeps getGlyph (0) below from reading an empty
    // arrangement.
    if (outline.isEmpty())
        return;

    if (italic)
    {
        // Slanted about the baseline, then moved back left so that the text stays centred in its box.
        const float baseline = glyphs.getGlyph (0).getBaselineY();
        constexpr float slant = 0.2f;
        // Example: with slant 0.2, a point 10 pixels above the baseline moves 2 pixels right; the
        // whole text then shifts left by a tenth of the ascent.
        outline.applyTransform (juce::AffineTransform::translation (0.0f, -baseline)
                                    .sheared (-slant, 0.0f)
                                    .translated (-slant * font.getAscent() * 0.5f, baseline));
    }

    g.fillPath (outline);
    // Bold is the fill plus a stroke 4.5% of the font height wide, centred on the outline, so
    // every stroke grows by half that width on each side.
    if (bold)
        g.strokePath (outline, juce::PathStrokeType (font.getHeight() * 0.045f));
}
} // namespace

//==============================================================================
PresetComponentSimple::PresetComponentSimple (PresetService& service, juce::Component* parent)
    : presetService (service), parentForDialogs (parent)
{
    // Desktop dialogs are the default; setDialogs can replace them.
    dialogs = std::make_unique<DesktopPresetDialogs> (*this, parentForDialogs);

    addAndMakeVisible (nameButton);
    nameButton.onClick = [this] { openMenu(); };

    previousButton.setTooltip ("Select previous preset");
    nextButton.setTooltip ("Select next preset");
    const auto white = juce::Colours::white;
    previousButton.setImages (PresetIcons::toDrawable (PresetIcons::previousArrow(), white).get());
    nextButton.setImages (PresetIcons::toDrawable (PresetIcons::nextArrow(), white).get());
    previousButton.onClick = [this] { step (-1); };
    nextButton.onClick = [this] { step (1); };
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);

    addAndMakeVisible (presetMenuBox);

    // The timer polls for name changes, the listener on the live state sets refreshPending, and
    // loadPresetList builds the first menu and sets refreshPending as well.
    startTimer (refreshIntervalMs);
    LiveState::addListener (presetService.apvts, this);
    loadPresetList();
}

PresetComponentSimple::~PresetComponentSimple()
{
    // The timer and the listener are removed first, so no callback reaches a bar being destroyed.
    stopTimer();
    LiveState::removeListener (presetService.apvts, this);
}

void PresetComponentSimple::setDialogs (std::unique_ptr<PresetDialogs> d)
{
    // A null pointer is ignored, so dialogs is never left empty after construction.
    if (d != nullptr)
        dialogs = std::move (d);
}

//==============================================================================
void PresetComponentSimple::resized()
{
    const int w = getWidth(), h = getHeight();
    // Both arrows are squares 99% of the height, and the name takes the width between them.
    // Example: 300 x 30 gives arrows 29 wide at x 0 and x 270, and the name button from 29 with
    // width 240.
    const int s = (int) (h * 0.99);
    previousButton.setBounds (0, 0, s, s);
    nameButton.setBounds (s, 0, (int) (w - 2 * h * 0.99), s);
    nextButton.setBounds ((int) (w - h * 0.99), 0, s, s);
    // The combo box only supplies the popup: it is placed over the name button so the menu opens
    // there, and it stays hidden.
    presetMenuBox.setBounds (nameButton.getBounds());
    presetMenuBox.setVisible (false);
}

void PresetComponentSimple::timerCallback()
{
    // A host restoring its state sets the current preset without telling anyone: compare the paths too.
    if (refreshPending || presetService.getCurrentPresetPath() != shownPresetPath)
        updateName();
}

void PresetComponentSimple::updateName()
{
    // Cleared first; shownPresetPath records what is now displayed, which timerCallback compares
    // against.
    refreshPending = false;
    shownPresetPath = presetService.getCurrentPresetPath();

    juce::String text ("No Preset Selected"), folder;
    // Any path that is not absolute, including an empty one, leaves "No Preset Selected" with an
    // empty second line.
    if (juce::File::isAbsolutePath (shownPresetPath))
    {
        const juce::File preset (shownPresetPath);
        const auto parent = preset.getParentDirectory();
        const auto& root = presetService.getPresetRoot();
        // The second line is "." for a preset directly in the root, otherwise the folder relative
        // to the root, such as "Bass" for a preset in root/Bass.
        folder = PresetService::samePath (parent.getFullPathName(), root.getFullPathName())
                     ? juce::String (".")
                     : parent.getRelativePathFrom (root);
        text = preset.getFileNameWithoutExtension();
    }

    text = text.removeCharacters ("*");
    // Only a changed folder repaints here; setButtonText repaints on its own when the text
    // changes.
    if (folder != nameButton.secondLine)
    {
        nameButton.secondLine = folder;
        nameButton.repaint();
    }
    nameButton.setButtonText (text);
}

void PresetComponentSimple::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    // Listeners only mark the name as stale; the timer does the work.
    refreshPending = true;
}

void PresetComponentSimple::valueTreeRedirected (juce::ValueTree&)
{
    refreshPending = true;
}

void PresetComponentSimple::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&)
{
    refreshPending = true;
}

//==============================================================================
juce::File PresetComponentSimple::currentPresetFile() const
{
    const auto path = presetService.getCurrentPresetPath();
    // A path that is not absolute gives an empty File, which does not exist.
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

juce::PopupMenu::Item PresetComponentSimple::command (const juce::String& text, const Icon& icon,
                                                      void (PresetComponentSimple::*action)())
{
    juce::PopupMenu::Item item (text);
    item.image = PresetIcons::toDrawable (icon, Palette::secondaryColour);
    // The action holds a SafePointer and a member pointer, and calls the member only if this bar
    // still exists when the item is chosen.
    item.action = [safe = juce::Component::SafePointer<PresetComponentSimple> (this), action]
    {
        if (auto* bar = safe.getComponent())
            (bar->*action)();
    };
    return item;
}

void PresetComponentSimple::loadPresetList()
{
    // The old items and menu are cleared before the new ones are built.
    presetMenuBox.clear (juce::dontSendNotification);
    const auto& root = presetService.getPresetRoot();
    // The service's tree is rebuilt from the root first; the folder menus themselves are read from
    // disk by listFolder.
    presetService.buildPresetsTree (root);
    auto tree = buildSubMenuRecursive (root);

    const auto current = currentPresetFile();
    // Overwrite is offered only for an existing preset file below the user folder.
    const bool canOverwrite = PresetService::isPresetFile (current) && current.isAChildOf (presetService.userFolder);

    auto& menu = *presetMenuBox.getRootMenu();
    menu.addItem (command ("Add New", PresetIcons::addNew(), &PresetComponentSimple::addNew));
    if (canOverwrite)
        menu.addItem (command ("Overwrite", PresetIcons::overwrite(), &PresetComponentSimple::overwrite));
    menu.addItem (command ("Reveal Folder", PresetIcons::revealFolder(), &PresetComponentSimple::revealFolder));
    menu.addItem (command ("Initialize", PresetIcons::initialize(), &PresetComponentSimple::initialize));
    menu.addSeparator();

    // The folder tree's items are moved into the root menu after the command entries and the
    // separator.
    for (juce::PopupMenu::MenuItemIterator it (tree); it.next();)
        menu.addItem (std::move (it.getItem()));

    // The name is refreshed too, since the current preset may have changed.
    refreshPending = true;
}

juce::PopupMenu PresetComponentSimple::buildSubMenuRecursive (const juce::File& folder)
{
    // Holds the resolved paths of the folders open on the current recursion path.
    std::vector<juce::String> chain;
    return buildFolderMenu (folder, chain);
}

juce::PopupMenu PresetComponentSimple::buildFolderMenu (const juce::File& folder, std::vector<juce::String>& chain)
{
    juce::PopupMenu menu;

    // A folder reached through a link that leads back up the tree would repeat forever.
    const auto resolved = resolvedPath (folder);
    // An unresolvable folder, or one already on the chain, gives an empty menu, which the caller
    // drops.
    if (resolved.isEmpty() || std::find (chain.begin(), chain.end(), resolved) != chain.end())
        return menu;
    // Pushed before recursing and popped on the way out, so the chain holds only ancestors, and a
    // folder reached from two separate branches is listed in both.
    chain.push_back (resolved);

    const auto current = currentPresetFile();
    const auto currentPath = current.getFullPathName();
    const juce::Component::SafePointer<PresetComponentSimple> safe (this);

    for (const auto& file : PresetService::listFolder (folder, false))
    {
        juce::PopupMenu::Item item (menuText (file.getFileNameWithoutExtension()));
        // nextItemId is not reset here, so ids keep growing and stay distinct across the whole
        // menu and across rebuilds.
        item.itemID = nextItemId++;
        // A case-insensitive match of the full path marks the current preset.
        if (currentPath.isNotEmpty() && file.getFullPathName().equalsIgnoreCase (currentPath))
            item.image = PresetIcons::toDrawable (PresetIcons::currentMarker(), Palette::primaryColour);
        item.action = [safe, file]
        {
            if (auto* bar = safe.getComponent())
                bar->loadPresetFile (file);
        };
        menu.addItem (std::move (item));
    }

    for (const auto& sub : PresetService::listFolder (folder, true))
    {
        auto subMenu = buildFolderMenu (sub, chain);
        // Folders holding no preset at any depth are left out.
        if (! hasItems (subMenu))
            continue;

        const bool inUserTree = isInside (sub, presetService.userFolder);
        const bool holdsCurrent = currentPath.isNotEmpty() && current.isAChildOf (sub);
        juce::PopupMenu::Item item (menuText (sub.getFileName()));
        item.subMenu = std::make_unique<juce::PopupMenu> (std::move (subMenu));
        item.itemID = nextItemId++;
        // The icon shows whether the current preset lies anywhere below this folder, and the
        // colour whether the folder lies in the user tree.
        item.image = PresetIcons::toDrawable (PresetIcons::folder (holdsCurrent), PresetIcons::folderColour (inUserTree));
        menu.addItem (std::move (item));
    }

    chain.pop_back();
    return menu;
}

void PresetComponentSimple::openMenu()
{
    // Rebuilt on every opening, so the menu shows files added or removed on disk since the last
    // one.
    loadPresetList();
    presetMenuBox.showPopup();
}

//==============================================================================
void PresetComponentSimple::loadPresetFile (const juce::File& file)
{
    if (! PresetService::isPresetFile (file))
    {
        // Gone since the menu was built: say so and leave everything as it is.
        dialogs->warn ("Preset not found",
                       quoted (file.getFileNameWithoutExtension()) + " is no longer in\n"
                           + file.getParentDirectory().getFullPathName() + "\nNothing was changed.");
    }
    else
    {
        presetService.loadPreset (file);
    }
    // Rebuilt either way, so a vanished entry disappears and the current-preset marker moves.
    loadPresetList();
}

void PresetComponentSimple::step (int direction)
{
    // With an empty tree there is nothing to step to; only the name is refreshed.
    if (presetService.isPresetsTreeEmpty())
    {
        refreshPending = true;
        return;
    }

    // ordered is every preset under the root in browsing order; step finds the next entry from the
    // current path or currentIndex, and a negative index means there is none.
    const auto ordered = PresetNaming::browsingOrder (presetService.findAllPresets(), presetService.getPresetRoot());
    auto next = PresetNaming::step (ordered, presetService.getCurrentPresetPath(), presetService.currentIndex,
                                    direction);

    // A preset that went away since the listing or cannot be read is passed over for the one after it,
    // once round the list at most. A file that is read but refused is stepped onto: it says why.
    for (int tried = 0; next.index >= 0 && tried < ordered.size(); ++tried)
    {
        // Only a file that was read, or was found too large, counts as a stop; any other status
        // moves on to the next entry.
        const auto content = PresetService::readPresetFile (next.file);
        if (content.status == PresetService::FileText::Status::read
            || content.status == PresetService::FileText::Status::tooLarge)
        {
            presetService.currentIndex = next.index;
            presetService.loadPreset (next.file, content);
            break;
        }
        // After a skip, step gets no path and works from the skipped index alone.
        next = PresetNaming::step (ordered, {}, next.index, direction);
    }

    // The menu is rebuilt only when there were presets to step through.
    if (! ordered.isEmpty())
        loadPresetList();
    refreshPending = true;
}

//==============================================================================
bool PresetComponentSimple::writePresetFile (const juce::File& target, bool withVersion)
{
    auto tree = LiveState::snapshot (presetService.apvts);  // a copy: the live tree is not touched here
    if (withVersion)
        tree.setProperty (PresetService::PRESET_VERSION_ID, presetVersion, nullptr);
    const auto xml = tree.createXml();
    // Fails when the tree gives no XML or the write fails; callers report the file.
    return xml != nullptr && xml->writeTo (target);
}

void PresetComponentSimple::addNew()
{
    const auto& user = presetService.userFolder;
    // The user folder is created first, so the dialog can open inside it.
    if (! user.isDirectory())
        user.createDirectory();

    // The dialog starts at "Untitled" in the user folder; the chosen file comes back through the
    // callback, which does nothing once the bar is gone.
    dialogs->chooseFileToSave (user.getChildFile ("Untitled"), presetPattern(),
                               [safe = juce::Component::SafePointer<PresetComponentSimple> (this)] (const juce::File& f)
                               {
                                   if (auto* bar = safe.getComponent())
                                       bar->saveAsChosen (f);
                               });
}

void PresetComponentSimple::saveAsChosen (const juce::File& chosen)
{
    // An empty File means no file was chosen.
    if (chosen == juce::File())
        return;

    // The framework's dialog returns its folder for an empty name, "." or "..".
    const auto target = chosen.isDirectory()
                            ? juce::File()
                            : PresetNaming::newPresetTarget (presetService.userFolder, chosen.getFileName());
    // newPresetTarget turns the chosen name into a file in the user folder, or gives an empty File
    // when it refuses the name; refusalMessage then gives the reason.
    if (target == juce::File())
    {
        dialogs->warn ("Could not create preset file!", PresetNaming::refusalMessage (chosen.getFileName()));
        return;
    }

    // A new file is written at once; an existing one is written only after a Yes.
    if (! target.exists())
    {
        writeNewPreset (target);
        return;
    }

    askToReplace (target, "replace", &PresetComponentSimple::writeNewPreset);
}

void PresetComponentSimple::askToReplace (const juce::File& file, const juce::String& verb,
                                          void (PresetComponentSimple::*onYes) (const juce::File&))
{
    // The callback acts only on Yes and only while the bar exists, passing onYes the file the
    // question named.
    dialogs->askYesNo (quoted (file.getFileName()) + "\nalready exists. Do you want to " + verb + " it?",
                       "Click Yes to " + verb + " the preset file.\nPlease note that if you click Yes you cannot undo the operation.",
                       [safe = juce::Component::SafePointer<PresetComponentSimple> (this), file, onYes] (bool yes)
                       {
                           if (auto* bar = safe.getComponent(); bar != nullptr && yes)
                               (bar->*onYes) (file);
                       });
}

void PresetComponentSimple::writeNewPreset (const juce::File& target)
{
    const auto& user = presetService.userFolder;
    // Created again, since the folder may have gone while the dialog was open.
    if (! user.isDirectory())
        user.createDirectory();

    // The file carries the version; the live tree takes it only once the file is written, so a failed
    // save leaves the state as it was.
    if (! writePresetFile (target, true))
    {
        dialogs->warn ("Could not create preset file!", target.getFullPathName());
        return;
    }

    {
        // The host may be copying the state on its own thread.
        const juce::ScopedLock stateLock (stateLockOf (presetService.apvts));
        presetService.apvts.state.setProperty (PresetService::PRESET_VERSION_ID, presetVersion, nullptr);
    }

    // The path is set and the tree and menu rebuilt before loading, so the new file is already
    // listed and marked when loadPreset receives it.
    presetService.setCurrentPresetPath (target.getFullPathName());
    presetService.buildPresetsTree (presetService.getCurrentFolder());
    loadPresetList();
    presetService.loadPreset (target);
    refreshPending = true;
}

void PresetComponentSimple::overwrite()
{
    const auto file = currentPresetFile();
    // Without a current preset file there is nothing to overwrite, and no question is asked.
    if (! PresetService::isPresetFile (file))
        return;

    askToReplace (file, "overwrite", &PresetComponentSimple::overwriteAnswered);
}

void PresetComponentSimple::overwriteAnswered (const juce::File& file)
{
    // Only the file the question named, and only while it is still the current preset.
    if (! PresetService::isPresetFile (file) || currentPresetFile() != file)
        return;

    // No version is added: the file gets the tree as it stands.
    if (! writePresetFile (file, false))
    {
        dialogs->warn ("Could not write preset file!", file.getFullPathName());
        return;
    }
    // Tree and menu are rebuilt so the listing reflects the rewritten file.
    presetService.buildPresetsTree (presetService.getCurrentFolder());
    loadPresetList();
}

void PresetComponentSimple::revealFolder()
{
    const auto file = currentPresetFile();
    // The preset itself is revealed when it exists, otherwise the current folder.
    dialogs->reveal (file.existsAsFile() ? file : presetService.getCurrentFolder());
}

void PresetComponentSimple::initialize()
{
    // The menu is rebuilt after the service resets, since the current preset changes.
    presetService.initialize();
    loadPresetList();
}

//==============================================================================
void PresetComponentSimple::TextButtonMultiLines::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto& lf = getLookAndFeel();
    const bool on = getToggleState();
    lf.drawButtonBackground (g, *this, findColour (on ? buttonOnColourId : buttonColourId), highlighted, down);

    const int bw = getWidth(), bh = getHeight();
    // The name is bold at 60% of the height, at most 18; height 30 gives 18.
    const juce::Font bold (juce::jmin ((float) bh * 0.6f, 18.0f), juce::Font::bold);
    auto colour = findColour (on ? textColourOnId : textColourOffId);
    // A disabled button draws its text at half alpha.
    if (! isEnabled())
        colour = colour.withMultipliedAlpha (0.5f);
    g.setColour (colour);
    g.setFont (bold);

    // The vertical indent is 30% of the height, capped at 4 pixels: height 10 gives 3.
    const int yIndent = juce::jmin (4, juce::roundToInt ((float) bh * 0.3f));
    const int corner = juce::jmin (bh, bw) / 2;
    const int fh = juce::roundToInt (bold.getHeight() * 0.6f);
    // Side indents follow the rounded corners: 2 plus half the corner radius, or a quarter of it
    // on a side joined to another button, never more than 60% of the font height. Height 30 and
    // width 300 give font 18, a cap of 11 and an indent of 9.
    const int leftIndent = juce::jmin (fh, 2 + corner / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fh, 2 + corner / (isConnectedOnRight() ? 4 : 2));
    const int textWidth = bw - leftIndent - rightIndent;
    // Too narrow for any text: nothing is drawn over the background.
    if (textWidth <= 0)
        return;

    // The name is drawn in stroked bold, top-centred when a folder line follows and centred when
    // alone.
    drawStyledText (g, getButtonText(), bold, { leftIndent, yIndent + 2, textWidth, bh - 2 * yIndent },
                    secondLine.isEmpty() ? juce::Justification::centred : juce::Justification::centredTop, true, false);

    const juce::Font italic (juce::jmin ((float) bh * 0.3f, 16.0f), juce::Font::italic);
    // The folder line is italic by slant, bottom-centred, in a box 4 pixels higher than the
    // name's; an empty line draws nothing.
    drawStyledText (g, secondLine, italic, { leftIndent, yIndent - 2, textWidth, bh - 2 * yIndent },
                    juce::Justification::centredBottom, false, true);
}
