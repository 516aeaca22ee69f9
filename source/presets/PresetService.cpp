#include "presets/PresetService.h"

#include "core/GestureHistory.h"
#include "core/StateLock.h"
#include "core/UndoHistory.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/XmlGuard.h"
#include "presets/StateXml.h"

const juce::String PresetService::presetFileExtension { "brv" };
const juce::String PresetService::presetLastPathProperty { "presetLastPathProperty" };
const juce::String PresetService::PRESET_VERSION_ID { "PRESET_VERSION_ID" };
const juce::String PresetService::foreignPresetTitle { "This preset is from another Brellvane's plug-in:\n" };
const juce::String PresetService::invalidPresetTitle { "This file is not a valid preset:\n" };
const juce::String PresetService::unreadablePresetTitle { "This preset cannot be read:\n" };

namespace
{
const juce::Identifier rootType { "Orvanel" };
const juce::Identifier paramType { "PARAM" };
const juce::Identifier idProperty { "id" };
const juce::Identifier valueProperty { "value" };
constexpr int numSources = 8;

juce::String presetPattern() { return "*." + PresetService::presetFileExtension; }

// "LFO_1".."LFO_8": the modulation-source trees that can be locked as a whole.
bool isSourceTreeName (const juce::String& entry)
{
    return entry.length() == 5 && entry.startsWith ("LFO_") && entry[4] >= '1' && entry[4] < '1' + numSources;
}

std::string_view utf8Of (const juce::String& s) { return { s.toRawUTF8(), s.getNumBytesAsUTF8() }; }

void sortByPath (juce::Array<juce::File>& files)
{
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto& pa = a.getFullPathName();
        const auto& pb = b.getFullPathName();
        if (const auto c = pa.compareIgnoreCase (pb); c != 0)
            return c < 0;
        return pa.compare (pb) < 0;   // names differing only in case keep a fixed order
    });
}

// The folder's path with every link resolved, or empty when it cannot be resolved.
juce::String canonicalPath (const juce::File& folder)
{
    std::error_code ec;
    const auto p = std::filesystem::canonical (std::filesystem::u8path (folder.getFullPathName().toStdString()), ec);
    if (ec)
        return {};
    return juce::String::fromUTF8 (p.u8string().c_str());
}

// Depth-first search for presets. chain holds the resolved folders from the root down to this one: a
// folder (reached through a link) that is already on the chain would repeat the search forever.
void collectPresets (const juce::File& folder, std::vector<juce::String>& chain, juce::Array<juce::File>& out)
{
    const auto resolved = canonicalPath (folder);
    if (resolved.isEmpty() || std::find (chain.begin(), chain.end(), resolved) != chain.end())
        return;

    chain.push_back (resolved);
    for (const auto& file : folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false,
                                                   presetPattern(), juce::File::FollowSymlinks::no))
        if (PresetService::isPresetFile (file))
            out.add (file);
    auto subFolders = folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles, false,
                                             "*", juce::File::FollowSymlinks::no);
    sortByPath (subFolders);
    for (const auto& sub : subFolders)
        collectPresets (sub, chain, out);
    chain.pop_back();
}
} // namespace

//==============================================================================
juce::File PresetService::presetDefaultRootDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Brellvane Audio")
        .getChildFile ("Orvanel");
}

PresetService::PresetService (juce::AudioProcessorValueTreeState& apvtsToUse, const juce::File& root)
    : apvts (apvtsToUse),
      presetRoot (root == juce::File() ? presetDefaultRootDirectory() : root),
      defaultState (LiveState::snapshot (apvtsToUse)),
      userFolder (presetRoot.getChildFile ("User")),
      lockableNames (lockableNamesOf (apvtsToUse))
{
    showWarning = [] (const juce::String& title, const juce::String& message)
    {
        // A host may load a preset on its own thread; windows are only made on the message thread.
        juce::MessageManager::callAsync ([title, message]
        {
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message);
        });
    };

    // Failures are ignored: a missing root only gives empty listings.
    if (! presetRoot.isDirectory())
        presetRoot.createDirectory();
    if (! userFolder.isDirectory())
        userFolder.createDirectory();

    buildPresetsTree (presetRoot);
    currentIndex = -1;
}

//==============================================================================
juce::Array<juce::File> PresetService::listFolder (const juce::File& folder, bool directories)
{
    auto found = directories
        ? folder.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no)
        : folder.findChildFiles (juce::File::findFiles, false, presetPattern(), juce::File::FollowSymlinks::no);
    if (! directories)
        found.removeIf ([] (const juce::File& f) { return ! isPresetFile (f); });
    sortByPath (found);
    return found;
}

bool PresetService::isPresetFile (const juce::File& file)
{
    struct stat info {};
    return file != juce::File() && ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

PresetService::FileText PresetService::readPresetFile (const juce::File& file)
{
    FileText result;
    if (! isPresetFile (file))
        return result;

    // Non-blocking, in case the file was swapped for a FIFO since it was looked at; what was opened is
    // checked again before anything is read from it.
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
    {
        result.status = FileText::Status::unreadable;
        return result;
    }

    struct stat info {};
    if (::fstat (fd, &info) != 0)
        result.status = FileText::Status::unreadable;
    else if (! S_ISREG (info.st_mode))
        result.status = FileText::Status::notAFile;
    else if (info.st_size > static_cast<off_t> (XmlGuard::maxDocumentBytes))
        result.status = FileText::Status::tooLarge;
    else
    {
        // To the end, but never more than one byte past the limit (the file may grow meanwhile).
        std::string data;
        data.reserve (static_cast<size_t> (info.st_size) + 1);
        char chunk[65536];
        bool failed = false;
        while (data.size() <= XmlGuard::maxDocumentBytes)
        {
            const auto n = ::read (fd, chunk, sizeof chunk);
            if (n > 0)
                data.append (chunk, static_cast<size_t> (n));
            else if (n == 0)
                break;
            else if (errno != EINTR)
            {
                failed = true;
                break;
            }
        }

        if (failed)
            result.status = FileText::Status::unreadable;
        else if (data.size() > XmlGuard::maxDocumentBytes)
            result.status = FileText::Status::tooLarge;
        else
        {
            result.status = FileText::Status::read;
            // As the framework reads a text file: UTF-8, or UTF-16 after its byte-order mark.
            result.text = juce::String::createStringFromData (data.data(), static_cast<int> (data.size()));
        }
    }
    ::close (fd);
    return result;
}

bool PresetService::samePath (const juce::String& a, const juce::String& b)
{
    return juce::File::areFileNamesCaseSensitive() ? a == b : a.equalsIgnoreCase (b);
}

PresetService::PresetsTree PresetService::makeListing (const juce::File& folder, const juce::File& root,
                                                       const juce::File& user)
{
    PresetsTree listing;
    const auto add = [&listing, &user] (const juce::File& f, bool isDirectory)
    {
        const auto key = static_cast<int> (listing.size());
        listing[key] = FileState { f.getFullPathName(), isDirectory, f.isAChildOf (user) };
    };

    if (! samePath (folder.getFullPathName(), root.getFullPathName()))
        add (folder.getParentDirectory(), true);
    for (const auto& sub : listFolder (folder, true))
        add (sub, true);
    for (const auto& preset : listFolder (folder, false))
        add (preset, false);
    return listing;
}

void PresetService::buildPresetsTree (const juce::File& folder)
{
    // The disk is read without holding the lock.
    auto listing = makeListing (folder, presetRoot, userFolder);
    const std::lock_guard<std::mutex> guard (dataLock);
    currentFolder = folder;
    presetsTree = std::move (listing);
}

PresetService::PresetsTree PresetService::getPresetsTree() const
{
    const std::lock_guard<std::mutex> guard (dataLock);
    return presetsTree;
}

bool PresetService::isPresetsTreeEmpty() const
{
    const std::lock_guard<std::mutex> guard (dataLock);
    return presetsTree.empty();
}

juce::File PresetService::getCurrentFolder() const
{
    const std::lock_guard<std::mutex> guard (dataLock);
    return currentFolder;
}

juce::Array<juce::File> PresetService::findAllPresets() const
{
    juce::Array<juce::File> found;
    std::vector<juce::String> chain;
    collectPresets (presetRoot, chain, found);
    sortByPath (found);
    return found;
}

//==============================================================================
bool PresetService::isPresetUnderRoot (const juce::File& file) const
{
    if (! isPresetFile (file))
        return false;
    const auto path = file.getFullPathName();
    const auto presets = findAllPresets();
    return std::any_of (presets.begin(), presets.end(),
                        [&path] (const juce::File& f) { return samePath (f.getFullPathName(), path); });
}

void PresetService::initLoadPreset (const juce::File& file)
{
    if (! isPresetUnderRoot (file))
        return;

    setCurrentPresetPath (file.getFullPathName());
    buildPresetsTree (file.getParentDirectory());
}

void PresetService::applyLocks (juce::ValueTree& loaded, const juce::ValueTree& live, const juce::StringArray& locks,
                                juce::AudioProcessorValueTreeState& holder)
{
    std::vector<std::pair<juce::String, double>> keptValues;

    for (const auto& entry : locks)
    {
        if (holder.getParameter (entry) != nullptr)
        {
            keptValues.emplace_back (entry, static_cast<double> (holder.getRawParameterValue (entry)->load()));
        }
        else if (isSourceTreeName (entry))
        {
            const juce::Identifier type (entry);
            const auto liveChild = live.getChildWithName (type);
            bool present = false;

            for (auto child : loaded)
            {
                if (child.hasType (type))
                {
                    child.copyPropertiesAndChildrenFrom (liveChild, nullptr);
                    present = true;
                }
            }

            // A preset without this source keeps the live source rather than losing it.
            if (! present && liveChild.isValid())
                loaded.appendChild (liveChild.createCopy(), nullptr);
        }
    }

    // Locked parameters go into the loaded tree before it replaces the live one, so they never jump to
    // the preset's value and back.
    for (const auto& [id, value] : keptValues)
        for (auto child : loaded)
            if (child.hasType (paramType) && child.getProperty (idProperty).toString() == id)
                child.setProperty (valueProperty, value, nullptr);
}

bool PresetService::loadPreset (const juce::File& file)
{
    const auto content = readPresetFile (file);
    if (content.status == FileText::Status::notAFile)
        return false;

    // Said as it is, with the path: nothing was read, so nothing changes, not even the current preset.
    if (content.status == FileText::Status::unreadable)
    {
        if (showWarning)
            showWarning (unreadablePresetTitle, file.getFullPathName());
        return false;
    }
    return loadPreset (file, content);
}

bool PresetService::loadPreset (const juce::File& file, const FileText& content)
{
    if (content.status != FileText::Status::read && content.status != FileText::Status::tooLarge)
        return false;

    // A file larger than any preset was not read at all; it is refused like a malformed one.
    std::unique_ptr<juce::XmlElement> xml;
    if (content.status == FileText::Status::read)
        xml = StateXml::parse (content.text);

    // A refused file still becomes the current preset, so the bar names what was tried.
    // Random bytes, an empty file, broken markup: no document at all, so there is no root to name; the
    // path says which file it was.
    if (xml == nullptr)
    {
        initLoadPreset (file);
        if (showWarning)
            showWarning (invalidPresetTitle, file.getFullPathName());
        return false;
    }

    // A document of another product, named by its root.
    juce::ValueTree loaded = StateXml::treeFromXml (*xml, apvts);
    if (! loaded.isValid() || loaded.getType() != rootType)
    {
        initLoadPreset (file);
        if (showWarning)
            showWarning (foreignPresetTitle, loaded.getType().toString());
        return false;
    }

    applyLocks (loaded, LiveState::snapshot (apvts), getLockedIds(), apvts);

    // The file becomes the current preset in the same step as its state, never before or after it.
    const bool underRoot = isPresetUnderRoot (file);
    const auto path = file.getFullPathName();
    const Alongside becomesCurrent = [this, &path] { setCurrentPresetPath (path); };
    if (replaceState)
    {
        replaceState (loaded, becomesCurrent);    // the engine's also clears the undo history
    }
    else
    {
        LiveState::replace (apvts, loaded, {}, becomesCurrent);
        // A tree with an undo manager of its own records the flush of the new values: flushed first, so
        // the clearing takes that too.
        if (apvts.undoManager != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        {
            apvts.copyState();
            apvts.undoManager->clearUndoHistory();
        }
    }
    if (underRoot)
        buildPresetsTree (file.getParentDirectory());

    if (onPresetLoaded)
        onPresetLoaded();
    LiveState::tellHostItChanged (apvts.processor);
    return true;
}

//==============================================================================
// "Initialize" as a step of the person's history: perform replaces the state by the default one, undo
// brings back the whole state it replaced. Each lands only while the history is current. A parameter the
// host changed since the step last landed keeps the host's value: what the host did is never undone.
class PresetService::InitializeStep final : public juce::UndoableAction
{
public:
    InitializeStep (PresetService& s, juce::UndoManager& h) : service (s), history (h)
    {
        before = LiveState::snapshot (service.apvts, [this]
        {
            locksBefore = service.getLockedIds();
            pathBefore = service.getCurrentPresetPath();
        });
        indexBefore = service.currentIndex;
    }

    bool perform() override
    {
        if (! service.replaceKeeping (service.defaultState, mayApply(), [this]
            {
                service.clearLockedIds();
                service.setCurrentPresetPath ({});
                rememberWhatWasLeft();
            }, keepWhatTheHostChanged()))
            return false;
        UndoHistory::noteApplied (&history);
        service.currentIndex = -1;
        if (service.onPresetLoaded)
            service.onPresetLoaded();
        return true;
    }

    bool undo() override
    {
        if (! service.replaceKeeping (before, mayApply(), [this]
            {
                service.setLockedIds (locksBefore);
                service.setCurrentPresetPath (pathBefore);
                rememberWhatWasLeft();
            }, keepWhatTheHostChanged()))
            return false;
        UndoHistory::noteApplied (&history);
        service.currentIndex = indexBefore;
        if (service.onPresetLoaded)
            service.onPresetLoaded();
        return true;
    }

    int getSizeInUnits() override { return 64; }

private:
    std::function<bool()> mayApply()
    {
        return [this] { return UndoHistory::mayApply (&history); };
    }

    // Under the state's lock, right after a replacement: every parameter's value as this step left it.
    void rememberWhatWasLeft()
    {
        const auto& parameters = service.apvts.processor.getParameters();
        left.resize ((size_t) parameters.size());
        for (auto* parameter : parameters)
            left[(size_t) parameter->getParameterIndex()] = parameter->getValue();
    }

    // A parameter that no longer holds what this step left was changed by the host since.
    LiveState::KeepCurrent keepWhatTheHostChanged()
    {
        return [this] (const juce::RangedAudioParameter& parameter)
        {
            const auto index = (size_t) parameter.getParameterIndex();
            return index < left.size() && ! GestureHistory::sameValue (parameter, parameter.getValue(), left[index]);
        };
    }

    PresetService& service;
    juce::UndoManager& history;
    juce::ValueTree before;
    juce::StringArray locksBefore;
    juce::String pathBefore;
    int indexBefore = -1;
    std::vector<float> left;   // empty until the step first lands
};

bool PresetService::replaceKeeping (const juce::ValueTree& state, const std::function<bool()>& mayReplace,
                                    const Alongside& alongside, const LiveState::KeepCurrent& keepCurrent)
{
    if (replaceKeepingHistory)
        return replaceKeepingHistory (state, mayReplace, alongside, keepCurrent);
    return LiveState::replace (apvts, state, mayReplace, alongside, keepCurrent);
}

void PresetService::initialize()
{
    if (undoManager != nullptr && juce::MessageManager::existsAndIsCurrentThread())
    {
        // A step of its own: neither a gesture begun before nor one that goes on after it joins it.
        UndoHistory::clearIfStale (undoManager);
        undoManager->beginNewTransaction ("Initialize");
        const bool landed = undoManager->perform (new InitializeStep (*this, *undoManager));
        undoManager->beginNewTransaction();
        if (landed)
            LiveState::tellHostItChanged (apvts.processor);
        return;
    }

    replaceKeeping (defaultState, {}, [this]
    {
        clearLockedIds();
        setCurrentPresetPath ({});
    });
    currentIndex = -1;
    if (onPresetLoaded)
        onPresetLoaded();
    LiveState::tellHostItChanged (apvts.processor);
}

juce::String PresetService::getCurrentPresetPath() const
{
    const std::lock_guard<std::mutex> guard (dataLock);
    return currentPresetPath;
}

void PresetService::setCurrentPresetPath (const juce::String& fullPath)
{
    const std::lock_guard<std::mutex> guard (dataLock);
    currentPresetPath = fullPath;
}

//==============================================================================
std::vector<std::string> PresetService::lockableNamesOf (juce::AudioProcessorValueTreeState& tree)
{
    std::vector<std::string> names;
    for (auto* parameter : tree.processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (tree.getParameter (withId->paramID) == parameter)
                names.emplace_back (utf8Of (withId->paramID));
    for (int n = 1; n <= numSources; ++n)
        names.push_back ("LFO_" + std::to_string (n));
    std::sort (names.begin(), names.end());
    names.erase (std::unique (names.begin(), names.end()), names.end());
    return names;
}

int PresetService::lockableIndex (std::string_view entry) const
{
    const auto it = std::lower_bound (lockableNames.begin(), lockableNames.end(), entry,
                                      [] (const std::string& name, std::string_view e) { return name < e; });
    return it != lockableNames.end() && *it == entry ? static_cast<int> (it - lockableNames.begin()) : -1;
}

bool PresetService::isLockable (const juce::String& entry) const
{
    return lockableIndex (utf8Of (entry)) >= 0;
}

juce::StringArray PresetService::lockableOnly (const juce::StringArray& ids) const
{
    juce::StringArray accepted;
    for (const auto& id : ids)
        if (isLockable (id))
            accepted.add (id);
    return accepted;
}

void PresetService::addLockedIds (const juce::StringArray& ids)
{
    const auto accepted = lockableOnly (ids);
    const std::lock_guard<std::mutex> guard (dataLock);
    uiBypassedIds.addArray (accepted);
}

void PresetService::removeLockedIds (const juce::StringArray& ids)
{
    const std::lock_guard<std::mutex> guard (dataLock);
    for (const auto& id : ids)
        uiBypassedIds.removeString (id);
}

void PresetService::setLockedIds (const juce::StringArray& ids)
{
    auto accepted = lockableOnly (ids);
    const std::lock_guard<std::mutex> guard (dataLock);
    uiBypassedIds = std::move (accepted);
}

void PresetService::clearLockedIds()
{
    const std::lock_guard<std::mutex> guard (dataLock);
    uiBypassedIds.clear();
}

bool PresetService::isLocked (const juce::String& entry) const
{
    const std::lock_guard<std::mutex> guard (dataLock);
    return uiBypassedIds.contains (entry);
}

juce::StringArray PresetService::getLockedIds() const
{
    const std::lock_guard<std::mutex> guard (dataLock);
    return uiBypassedIds;
}

juce::StringArray PresetService::getLockedIdsForState() const
{
    juce::StringArray kept;
    for (const auto& id : getLockedIds())
        if (id.trim().isNotEmpty())
            kept.add (id);
    return kept;
}

juce::String PresetService::getLockedIdsText() const
{
    // Built in one buffer: appending to a juce::String measures and copies everything so far each time.
    const auto ids = getLockedIdsForState();
    std::string text;
    size_t bytes = 0;
    for (const auto& id : ids)
        bytes += id.getNumBytesAsUTF8() + 1;
    text.reserve (bytes);
    for (const auto& id : ids)
        text.append (utf8Of (id)).push_back (';');
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

juce::StringArray PresetService::lockedIdsFromText (const juce::String& text) const
{
    // A project may hold millions of pieces here, but only the few hundred acceptable entries can be kept:
    // one pass over the text, each piece looked up in place, a string made only for an entry kept.
    const auto all = utf8Of (text);
    std::vector<bool> kept (lockableNames.size(), false);
    juce::StringArray accepted;
    for (size_t start = 0; start <= all.size();)
    {
        auto end = all.find (';', start);
        if (end == std::string_view::npos)
            end = all.size();
        const auto piece = all.substr (start, end - start);
        if (const int index = lockableIndex (piece); index >= 0 && ! kept[static_cast<size_t> (index)])
        {
            kept[static_cast<size_t> (index)] = true;
            accepted.add (juce::String::fromUTF8 (piece.data(), static_cast<int> (piece.size())));
        }
        start = end + 1;
    }
    return accepted;
}

void PresetService::setLockedIdsFromText (const juce::String& text)
{
    auto accepted = lockedIdsFromText (text);
    const std::lock_guard<std::mutex> guard (dataLock);
    uiBypassedIds = std::move (accepted);
}
