// The settings file torvex4.ini: section "config" holds "GP4exe" and
// "lastdir", read at start-up and written back at closing; section
// "descriptions" holds desc1 to desc139, the texts printed after the value
// lines of magic text files, which are only ever read. Everything else in the
// file is left as it is.
#pragma once

#include <string>
#include <string_view>

inline constexpr const char* kSettingsFileName = "torvex4.ini";

// The program's own folder, ending in a separator: the folder part of the
// program's file, lower-cased only where the file system ignores case.
std::string ProgramDirFromExecutable();

// What decides where the settings file lives.
struct SettingsPlaceFacts {
    bool windows = false;
    // The program's own folder, ending in a separator.
    std::string programDir;
    // A torvex4.ini lies in programDir, and (Windows) it and its folder can be
    // written: the settings can be saved there.
    bool besideExists = false;
    bool besideWritable = false;
    // Windows: the user's roaming application data folder (%APPDATA%); empty
    // when unknown.
    std::string appData;
    // POSIX: $XDG_CONFIG_HOME and $HOME, empty when not set.
    std::string xdgConfigHome;
    std::string home;
};

// Where the settings file lives:
// - Windows: programDir + "torvex4.ini" when that file exists and can be
//   written (a portable copy stays portable); otherwise
//   appData\Torvex-4\torvex4.ini, so that a program folder the user cannot
//   write (Program Files, a read-only share) or an installed copy keeps its
//   settings too. Without appData, programDir + "torvex4.ini".
// - POSIX: programDir + "torvex4.ini" when a torvex4.ini already exists there
//   (a portable install), else $XDG_CONFIG_HOME/torvex4/torvex4.ini (only an
//   absolute XDG_CONFIG_HOME counts), by default ~/.config/torvex4/torvex4.ini
//   (an installed program's folder is not writable); with neither,
//   programDir + "torvex4.ini".
std::string SettingsFileFor(const SettingsPlaceFacts& facts);

// SettingsFileFor with the facts of this program and user;
// ProgramDirFromExecutable() stands in for an empty ProgramDir.
std::string SettingsFilePath();
// Test hook: while path is not empty, SettingsFilePath() gives it instead, so that tests never
// read or write a settings file beside their own executable. An empty path restores the rule.
void SetSettingsFilePathForTests(std::string path);

// What decides the folder a first start begins in.
struct FirstStartFacts {
    bool posix = false;
    // A settings file beside the program: a portable copy.
    bool portable = false;
    // The user may write into the program's folder.
    bool programDirWritable = true;
    // The user's home folder; empty when unknown.
    std::string homeDir;
    // Windows: the user's documents folder; empty when unknown.
    std::string documentsDir;
};

// The folder the open dialogs begin in, and that becomes the last folder, when
// the settings name none: the program's own folder, except when that folder is
// not the user's (not writable by the user, as for an installed program or one
// unpacked into Program Files) and the copy is not portable; then, on POSIX,
// the user's home folder (an absolute path), on Windows the user's documents
// folder (a drive or network path), ending in a separator.
std::string FirstStartFolder(const std::string& programDir, const FirstStartFacts& facts);

// text cut to its first max characters: code points when it is valid UTF-8,
// bytes otherwise (an 8-bit code page).
std::string CutToCharacters(std::string_view text, std::size_t max);

// Sets kestrum::Gp4ExePath, kestrum::LastDir and the 139 entries of
// kestrum::DescriptionTable (each cut to 255 characters) from the settings
// file; a missing file, section or key gives empty strings.
void LoadSettings();
// The same from the settings file at path.
void LoadSettingsFrom(const std::string& path);

// Writes kestrum::Gp4ExePath and kestrum::LastDir into section "config",
// creating the file, its folder and the section when missing, and replacing
// the file in one step. A failure raises Error("Unable to write to <path>");
// the file is then as it was.
void SaveSettings();
