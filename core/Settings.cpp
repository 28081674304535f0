/*
 * Decides where the settings file lives and loads or saves the program-wide settings through it. A
 * path set for tests overrides the search. Otherwise the platform's facts are gathered and
 * SettingsFileFor chooses the file from them. Loading reads the GP4.EXE path, the last folder and
 * the description texts, each description cut to a maximum count of UTF-8 characters. Saving
 * writes only the two config keys and turns any error into UnableToWrite for that path.
 */
#include "core/Settings.h"

#include "core/KestrumVar.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/base/Utf8.h"
#include "core/file/FileIO.h"
#include "core/file/Session.h"
#include "core/ini/IniFile.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr const char* kConfigSection = "config";
constexpr const char* kGp4ExeKey = "GP4exe";
constexpr const char* kLastDirKey = "lastdir";
constexpr const char* kDescriptionSection = "descriptions";
constexpr const char* kDescriptionKeyPrefix = "desc";

// An empty path here means no test override is set.
std::string& SettingsFilePathForTests() {
    static std::string path;
    return path;
}

// When kestrum::ProgramDir is unset, the folder is derived from the executable's path.
std::string ProgramDir() {
    return kestrum::ProgramDir.empty() ? ProgramDirFromExecutable() : kestrum::ProgramDir;
}

// The length of the UTF-8 sequence that starts with byte c, or 0 when c
// cannot start one.
std::size_t SequenceLength(unsigned char c) {
    // Lead bytes 0xC2 to 0xF4 follow UTF-8 rules. C0, C1, F5 to FF and continuation bytes 80 to BF
    // give 0.
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return 2;
    if (c >= 0xE0 && c <= 0xEF)
        return 3;
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    return 0;
}

} // namespace

std::string ProgramDirFromExecutable() {
    return paths::FoldCaseForFileSystem(paths::ExtractFilePath(fileio::ProgramFilePath()));
}

void SetSettingsFilePathForTests(std::string path) {
    SettingsFilePathForTests() = std::move(path);
}

// On Windows the file beside the program is used when it exists and can be written, or when no
// appData root is known. Otherwise the root gains a separator if it lacks one; "D:\Data" becomes
// "D:\Data\Torvex-4\" followed by the file name. Elsewhere the order is: an existing file beside
// the program, then an absolute XDG_CONFIG_HOME, then HOME/.config/torvex4, then beside the
// program.
std::string SettingsFileFor(const SettingsPlaceFacts& facts) {
    const std::string beside = facts.programDir + kSettingsFileName;
    if (facts.windows) {
        if ((facts.besideExists && facts.besideWritable) || facts.appData.empty())
            return beside;
        std::string root = facts.appData;
        if (root.back() != '\\' && root.back() != '/')
            root += '\\';
        return root + "Torvex-4\\" + kSettingsFileName;
    }
    if (facts.besideExists)
        return beside;
    if (!facts.xdgConfigHome.empty() && facts.xdgConfigHome.front() == '/')
        return facts.xdgConfigHome + "/torvex4/" + kSettingsFileName;
    if (!facts.home.empty())
        return facts.home + "/.config/torvex4/" + kSettingsFileName;
    return beside;
}

std::string SettingsFilePath() {
    if (!SettingsFilePathForTests().empty())
        return SettingsFilePathForTests();
    SettingsPlaceFacts facts;
    facts.programDir = ProgramDir();
    const std::string beside = facts.programDir + kSettingsFileName;
    facts.besideExists = fileio::FileExists(beside);
#ifdef _WIN32
    facts.windows = true;
    // Saving replaces the file through a new one beside it: both must be allowed.
    facts.besideWritable = facts.besideExists && fileio::CanWriteFile(beside) &&
                           fileio::CanCreateFilesIn(facts.programDir);
    if (!facts.besideWritable)
        facts.appData = fileio::UserSettingsRoot();
#else
    // A relative XDG_CONFIG_HOME is gathered here but ignored by SettingsFileFor.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"))
        facts.xdgConfigHome = xdg;
    if (const char* home = std::getenv("HOME"))
        facts.home = home;
#endif
    return SettingsFileFor(facts);
}

// A Windows documents folder counts as absolute only with a drive colon as its second character or
// a leading "\\". On POSIX the home folder must start with "/". A folder that fails its check
// falls back to programDir. A folder that passes gets exactly one trailing separator.
std::string FirstStartFolder(const std::string& programDir, const FirstStartFacts& facts) {
    if (facts.portable || facts.programDirWritable)
        return programDir;
    if (!facts.posix) {
        const std::string& documents = facts.documentsDir;
        const bool absolute =
            documents.size() >= 2 &&
            ((documents[1] == ':') || (documents[0] == '\\' && documents[1] == '\\'));
        if (!absolute)
            return programDir;
        if (documents.back() == '\\' || documents.back() == '/')
            return documents;
        return documents + '\\';
    }
    if (facts.homeDir.empty() || facts.homeDir.front() != '/')
        return programDir;
    if (facts.homeDir.back() == '/')
        return facts.homeDir;
    return facts.homeDir + '/';
}

// Text that already fits, or that is not valid UTF-8, is cut at max bytes. Valid text is walked by
// whole sequences; validity guarantees each step is nonzero. Example: "héllo" with max 2 steps 1
// byte for h and 2 for é, giving "hé" (3 bytes).
std::string CutToCharacters(std::string_view text, std::size_t max) {
    if (text.size() <= max || !IsValidUtf8(text))
        return std::string(text.substr(0, std::min(max, text.size())));
    std::size_t pos = 0;
    for (std::size_t count = 0; count < max && pos < text.size(); ++count)
        pos += SequenceLength(static_cast<unsigned char>(text[pos]));
    return std::string(text.substr(0, pos));
}

void LoadSettings() {
    LoadSettingsFrom(SettingsFilePath());
}

void LoadSettingsFrom(const std::string& path) {
    const IniFile ini(path);
    kestrum::Gp4ExePath = ini.ReadString(kConfigSection, kGp4ExeKey, "");
    kestrum::LastDir = ini.ReadString(kConfigSection, kLastDirKey, "");
    // The keys are desc1 to descN, stored at the same indices 1 to N of the table.
    for (int k = 1; k <= kDescriptionCount; ++k) {
        const std::string key = kDescriptionKeyPrefix + std::to_string(k);
        kestrum::DescriptionTable[static_cast<std::size_t>(k)] =
            CutToCharacters(ini.ReadString(kDescriptionSection, key, ""), kDescriptionMaxLength);
    }
}

// The settings file's folder is created first when it is missing, so the save can create the file.
void SaveSettings() {
    const std::string path = SettingsFilePath();
    try {
        const std::string folder = paths::ExtractFilePath(path);
        if (!folder.empty() && !fileio::DirectoryExists(folder))
            fileio::CreateDirectories(folder);
        IniFile ini(path);
        ini.WriteString(kConfigSection, kGp4ExeKey, kestrum::Gp4ExePath);
        ini.WriteString(kConfigSection, kLastDirKey, kestrum::LastDir);
        ini.Save();
    } catch (const Error&) {
        // Any Error in the folder creation or the INI write is reported as one failure to write
        // the settings path.
        throw UnableToWrite(path);
    }
}
