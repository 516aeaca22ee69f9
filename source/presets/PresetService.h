#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/StateLock.h"

// The preset library of one plug-in instance: where presets live, the listing of one preset folder, the
// current preset, loading a preset while keeping locked parameters and modulation-source trees, the lock
// list, and the default tree that "Initialize" restores.
//
// Threads: the constructor and initLoadPreset may run on the host's thread (construction, state restore);
// everything else runs on the message thread. The lock list, the current preset path, the listing and the
// current folder are shared between those threads and are only reached through the accessors below, which
// take a lock. Nothing here is touched by the audio thread.
class PresetService
{
public:
    struct FileState
    {
        juce::String path;          // full path
        bool isDirectory = false;
        bool isUserPreset = false;  // lies inside the "User" folder, at any depth
    };

    // Keys are insertion indices 0, 1, 2, ...: the parent folder (unless at the root), sub-folders, presets.
    using PresetsTree = std::map<int, FileState>;

    // Shows a warning to the user (title, message). Replaceable, e.g. where no display exists.
    using WarningHandler = std::function<void (const juce::String& title, const juce::String& message)>;

    static const juce::String presetFileExtension;     // "brv", without the dot
    static const juce::String presetLastPathProperty;  // attribute of the current preset path in the host state
    static const juce::String PRESET_VERSION_ID;       // root property set to "1.1" by "Add New"
    static const juce::String foreignPresetTitle;      // title of the warning for another product's preset
    static const juce::String invalidPresetTitle;      // title of the warning for a file that is no document
    static const juce::String unreadablePresetTitle;   // title of the warning for a preset that cannot be read

    // Documents/"Brellvane Audio"/"Orvanel" of the current user, evaluated on each call.
    static juce::File presetDefaultRootDirectory();

    // Keeps a copy of the live tree as the default state, creates the preset root and its "User" folder
    // when missing and lists the root. presetRoot defaults to presetDefaultRootDirectory().
    explicit PresetService (juce::AudioProcessorValueTreeState& apvts, const juce::File& presetRoot = {});

    PresetService (const PresetService&) = delete;
    PresetService& operator= (const PresetService&) = delete;

    //==============================================================================
    // Folders and listings.
    const juce::File& getPresetRoot() const noexcept { return presetRoot; }

    // Lists folder (parent entry unless it is the root, then sub-folders, then presets; hidden entries
    // included) and makes it the current folder.
    void buildPresetsTree (const juce::File& folder);

    PresetsTree getPresetsTree() const;
    bool isPresetsTreeEmpty() const;
    juce::File getCurrentFolder() const;

    // Every preset under the root, hidden files and folders left out, sorted by full path ignoring case.
    // Symbolic links are followed, but never into a folder that is already on the path being searched.
    juce::Array<juce::File> findAllPresets() const;

    // The direct sub-folders (directories = true) or preset files of folder, hidden ones included,
    // sorted by full path ignoring case.
    static juce::Array<juce::File> listFolder (const juce::File& folder, bool directories);

    // Whether two full paths name the same file: exact on case-sensitive file systems.
    static bool samePath (const juce::String& a, const juce::String& b);

    // Whether file is a regular file, links followed: the only kind of file a preset can be. FIFOs,
    // devices and sockets are not (opening one for reading could block), nor is a broken link.
    static bool isPresetFile (const juce::File& file);

    // A preset file's content, read without ever blocking on the file.
    struct FileText
    {
        enum class Status
        {
            read,           // text holds the file's content
            notAFile,       // missing, a folder, a link to nowhere, or not a regular file
            unreadable,     // a regular file that cannot be opened or read
            tooLarge        // larger than any document this plug-in reads
        };
        Status status = Status::notAFile;
        juce::String text;
    };
    static FileText readPresetFile (const juce::File& file);

    //==============================================================================
    // Current preset and loading.

    // Makes file the current preset (and lists its folder) if it is a preset under the root; nothing else.
    void initLoadPreset (const juce::File& file);

    // Whether file is a preset file under the root (it would become the current preset). Reads the disk.
    bool isPresetUnderRoot (const juce::File& file) const;

    // Applies a preset file to the live tree, keeping locked parameters and source trees. True when applied.
    // A file that is not a preset file changes nothing; one that cannot be read is reported and changes
    // nothing either: the current preset stays. A file read but refused becomes current and is reported:
    // one that is no document at all (or too large to be one) with its path, another product's document
    // with its root's tag.
    bool loadPreset (const juce::File& file);

    // The same with the file's content already read by readPresetFile (status read or tooLarge).
    bool loadPreset (const juce::File& file, const FileText& content);

    // Clears the lock list, restores the default tree, calls onPresetLoaded and forgets the current preset.
    // The state, the lock list and the current preset are replaced in one step (LiveState::replace), so a
    // host saving on its thread meanwhile gets the whole of it before or after. With an undo manager (and
    // on the message thread) it is one undo step of its own, the history before it kept: Undo brings back
    // the whole state before it (parameters, source trees, lock list, current preset), Redo initialises
    // again.
    void initialize();

    juce::String getCurrentPresetPath() const;
    void setCurrentPresetPath (const juce::String& fullPath);

    //==============================================================================
    // Parameter-lock list: parameter IDs of the tree and source tree names "LFO_1".."LFO_8", in insertion
    // order, repeats allowed. Anything else offered to the list is dropped.
    bool isLockable (const juce::String& entry) const;
    void addLockedIds (const juce::StringArray& ids);     // appends each acceptable entry
    void removeLockedIds (const juce::StringArray& ids);  // removes every occurrence of each
    void setLockedIds (const juce::StringArray& ids);     // replaces the list (acceptable entries only)
    void clearLockedIds();
    bool isLocked (const juce::String& entry) const;
    juce::StringArray getLockedIds() const;

    // For the host state: a copy without blank entries, and its text form ("InputGain;LFO_3;").
    juce::StringArray getLockedIdsForState() const;
    juce::String getLockedIdsText() const;
    // Replaces the list from that text form: split at ';', pieces that are not acceptable entries dropped,
    // each acceptable one kept once, in order of first appearance. Linear in the text's length.
    void setLockedIdsFromText (const juce::String& text);
    // The list that text form gives, without setting it.
    juce::StringArray lockedIdsFromText (const juce::String& text) const;

    //==============================================================================
    std::function<void()> onPresetLoaded;   // bound by the engine host; run after a load and "Initialize"

    // Runs under the state's lock in the same step as a replacement: sets what else belongs to the state.
    using Alongside = std::function<void()>;
    // How a load replaces the live state; the engine host binds it to the bridge's, which also clears the
    // undo history. Without it, LiveState::replace.
    std::function<void (const juce::ValueTree&, const Alongside&)> replaceState;
    // How "Initialize", its Undo and its Redo replace the live state, the history kept; mayReplace decides
    // under the lock whether the replacement still lands. The engine host binds it to the bridge's, which
    // also tells a control the person holds; keepCurrent picks the parameters that keep their values.
    // Without it, LiveState::replace.
    std::function<bool (const juce::ValueTree&, const std::function<bool()>& mayReplace, const Alongside&,
                        const LiveState::KeepCurrent& keepCurrent)>
        replaceKeepingHistory;
    // Where "Initialize" is recorded as a step of its own; none: it is not recorded.
    juce::UndoManager* undoManager = nullptr;
    juce::AudioProcessorValueTreeState& apvts;

private:
    const juce::File presetRoot;

public:
    const juce::ValueTree defaultState;     // the live tree as built, every parameter at its default
    const juce::File userFolder;            // presetRoot/"User": where new presets go
    int currentIndex = -1;                  // position in findAllPresets() for previous/next; message thread
    WarningHandler showWarning;             // defaults to an asynchronous warning box

private:
    class InitializeStep;

    bool replaceKeeping (const juce::ValueTree& state, const std::function<bool()>& mayReplace, const Alongside& alongside,
                         const LiveState::KeepCurrent& keepCurrent = {});

    mutable std::mutex dataLock;
    juce::StringArray uiBypassedIds;
    PresetsTree presetsTree;
    juce::File currentFolder;
    juce::String currentPresetPath;

    // Every acceptable lock entry (parameter IDs and source tree names) as UTF-8, sorted; fixed once built.
    const std::vector<std::string> lockableNames;

    static std::vector<std::string> lockableNamesOf (juce::AudioProcessorValueTreeState& apvts);
    int lockableIndex (std::string_view entry) const;  // position in lockableNames, or -1
    juce::StringArray lockableOnly (const juce::StringArray& ids) const;  // the acceptable entries, in order
    static PresetsTree makeListing (const juce::File& folder, const juce::File& root, const juce::File& user);
    static void applyLocks (juce::ValueTree& loaded, const juce::ValueTree& live, const juce::StringArray& locks,
                            juce::AudioProcessorValueTreeState& apvts);
};
