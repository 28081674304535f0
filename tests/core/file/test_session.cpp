// Names with any letters between the UTF-16 of Windows and the UTF-8 the
// program uses, where the settings file lives, and the file layer's questions
// to the system about the user's folders and permissions.
#include "core/KestrumVar.h"
#include "core/Settings.h"
#include "core/base/Utf8.h"
#include "core/file/FileIO.h"
#include "core/file/FileReplace.h"
#include "core/file/Session.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct Utf16Case {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

void PrintTo(const Utf16Case& c, std::ostream* os) {
    *os << c.name << ": " << testsupport::Quoted(c.utf8);
}

class Utf16Names : public ::testing::TestWithParam<Utf16Case> {};

// Every letter a user's file name may hold comes through both ways unchanged.
TEST_P(Utf16Names, ConvertBothWays) {
    const Utf16Case& c = GetParam();
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Names, Utf16Names,
    ::testing::Values(Utf16Case{"Empty", u"", ""},
                      Utf16Case{"Ascii", u"C:\\GP4\\track.dat", "C:\\GP4\\track.dat"},
                      Utf16Case{"EAcute", u"\u00E9", "\xC3\xA9"},
                      Utf16Case{"SharpS", u"Stra\u00DFe",
                                "Stra\xC3\x9F"
                                "e"},
                      Utf16Case{"Cyrillic", u"\u041C\u043E\u043D\u0446\u0430",
                                "\xD0\x9C\xD0\xBE\xD0\xBD\xD1\x86\xD0\xB0"},
                      Utf16Case{"Greek", u"\u03A3\u03C0\u03AC", "\xCE\xA3\xCF\x80\xCE\xAC"},
                      Utf16Case{"Cjk", u"\u9234\u9E7F", "\xE9\x88\xB4\xE9\xB9\xBF"},
                      // Outside the basic plane: a surrogate pair in UTF-16, four bytes in UTF-8.
                      Utf16Case{"Emoji", u"\U0001F3CE.dat", "\xF0\x9F\x8F\x8E.dat"},
                      Utf16Case{"LastCodePoint", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
                      Utf16Case{"LastOfTheBasicPlane", u"\uFFFF", "\xEF\xBF\xBF"}),
    testsupport::CaseName());

struct BrokenCase {
    const char* name;
    std::u16string utf16;
    std::string utf8;
};

void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.name << ": " << testsupport::Quoted(c.utf8);
}

class BrokenUtf16 : public ::testing::TestWithParam<BrokenCase> {};

// A surrogate without its other half (Windows file names may hold one) becomes U+FFFD, and
// only that unit: the rest of the name stays.
TEST_P(BrokenUtf16, ReplacesOnlyTheBrokenUnit) {
    EXPECT_EQ(Utf16ToUtf8(GetParam().utf16), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Units, BrokenUtf16,
                         ::testing::Values(BrokenCase{"LoneHigh",
                                                      u"a\xD83C"
                                                      "b",
                                                      "a\xEF\xBF\xBD"
                                                      "b"},
                                           BrokenCase{"HighAtTheEnd", u"a\xD83C", "a\xEF\xBF\xBD"},
                                           BrokenCase{"LoneLow",
                                                      u"\xDF4E"
                                                      "a",
                                                      "\xEF\xBF\xBD"
                                                      "a"},
                                           BrokenCase{"LowBeforeHigh", u"\xDF4E\xD83C",
                                                      "\xEF\xBF\xBD\xEF\xBF\xBD"},
                                           BrokenCase{"TwoHighsThenALow", u"\xD83C\xD83C\xDF4E",
                                                      "\xEF\xBF\xBD\xF0\x9F\x8D\x8E"}),
                         testsupport::CaseName());

struct BrokenUtf8Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

void PrintTo(const BrokenUtf8Case& c, std::ostream* os) {
    *os << c.name << ": " << testsupport::Quoted(c.utf8);
}

class BrokenUtf8 : public ::testing::TestWithParam<BrokenUtf8Case> {};

// A text in an 8-bit code page, or cut inside a letter, still reaches a message box whole:
// each byte that starts no valid sequence is one U+FFFD.
TEST_P(BrokenUtf8, ReplacesEachBadByte) {
    EXPECT_EQ(Utf8ToUtf16(GetParam().utf8), GetParam().utf16);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, BrokenUtf8,
    ::testing::Values(BrokenUtf8Case{"Cp1252EAcute", "caf\xE9", u"caf\uFFFD"},
                      BrokenUtf8Case{"CutLetter", "a\xD0", u"a\uFFFD"},
                      BrokenUtf8Case{"Overlong", "\xC0\xAF", u"\uFFFD\uFFFD"},
                      BrokenUtf8Case{"EncodedSurrogate", "\xED\xA0\x80z", u"\uFFFD\uFFFD\uFFFDz"},
                      BrokenUtf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80",
                                     u"\uFFFD\uFFFD\uFFFD\uFFFD"}),
    testsupport::CaseName());

struct PlaceCase {
    const char* name;
    SettingsPlaceFacts facts;
    std::string expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name << ": gives " << testsupport::Quoted(c.expected);
}

class SettingsPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(SettingsPlace, FollowsTheRule) {
    EXPECT_EQ(SettingsFileFor(GetParam().facts), GetParam().expected);
}

const std::string kWinProgram = "C:\\Program Files\\Torvex-4\\";
const std::string kAppData = "C:\\Users\\Ann\\AppData\\Roaming";
const std::string kInAppData = kAppData + "\\Torvex-4\\torvex4.ini";

// windows, programDir, besideExists, besideWritable, appData, xdgConfigHome, home
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPlace,
    ::testing::Values(
        // Windows: the user's application data folder, unless a portable copy keeps its own.
        PlaceCase{
            "WindowsFreshCopy", {true, kWinProgram, false, false, kAppData, "", ""}, kInAppData},
        PlaceCase{"WindowsPortableCopy",
                  {true, kWinProgram, true, true, kAppData, "", ""},
                  kWinProgram + "torvex4.ini"},
        // A settings file in a folder the user cannot write (Program Files, a read-only share)
        // would lose every change: it does not count.
        PlaceCase{"WindowsReadOnlyFileBeside",
                  {true, kWinProgram, true, false, kAppData, "", ""},
                  kInAppData},
        // Neither does writability alone: an installed copy's folder is the user's to write,
        // yet its settings are the user's.
        PlaceCase{"WindowsWritableFolderWithoutFile",
                  {true, kWinProgram, false, true, kAppData, "", ""},
                  kInAppData},
        PlaceCase{"WindowsAppDataWithSeparator",
                  {true, kWinProgram, false, false, kAppData + "\\", "", ""},
                  kInAppData},
        PlaceCase{"WindowsNetworkAppData",
                  {true, kWinProgram, false, false, "\\\\server\\ann", "", ""},
                  "\\\\server\\ann\\Torvex-4\\torvex4.ini"},
        PlaceCase{"WindowsNonAsciiUser",
                  {true, kWinProgram, false, false, "C:\\Users\\\xD0\x90\xD0\xBD\xD1\x8F", "", ""},
                  "C:\\Users\\\xD0\x90\xD0\xBD\xD1\x8F\\Torvex-4\\torvex4.ini"},
        PlaceCase{"WindowsWithoutAppData",
                  {true, kWinProgram, false, false, "", "", ""},
                  kWinProgram + "torvex4.ini"},
        // The POSIX variables mean nothing on Windows.
        PlaceCase{"WindowsIgnoresXdg",
                  {true, kWinProgram, false, false, kAppData, "/x", "/home/ann"},
                  kInAppData},
        // POSIX, as it always was.
        PlaceCase{"PosixInstalled",
                  {false, "/usr/bin/", false, false, "", "/home/ann/.cfg", "/home/ann"},
                  "/home/ann/.cfg/torvex4/torvex4.ini"},
        PlaceCase{"PosixWithoutXdg",
                  {false, "/usr/bin/", false, false, "", "", "/home/ann"},
                  "/home/ann/.config/torvex4/torvex4.ini"},
        PlaceCase{"PosixRelativeXdgIgnored",
                  {false, "/usr/bin/", false, false, "", "cfg", "/home/ann"},
                  "/home/ann/.config/torvex4/torvex4.ini"},
        PlaceCase{"PosixPortable",
                  {false, "/opt/t4/", true, false, "", "/home/ann/.cfg", "/home/ann"},
                  "/opt/t4/torvex4.ini"},
        PlaceCase{"PosixIgnoresAppData",
                  {false, "/usr/bin/", false, false, "/appdata", "", "/home/ann"},
                  "/home/ann/.config/torvex4/torvex4.ini"},
        PlaceCase{
            "PosixNoHome", {false, "/usr/bin/", false, false, "", "", ""}, "/usr/bin/torvex4.ini"}),
    testsupport::CaseName());

// The probes that decide whether a copy is portable tell what the system allows.
TEST(SessionProbes, TellWhatCanBeWritten) {
    TempDir dir;
    EXPECT_TRUE(fileio::CanCreateFilesIn(dir.Path()));
    EXPECT_FALSE(fileio::CanCreateFilesIn(dir / "missing"));
    EXPECT_FALSE(fileio::CanCreateFilesIn(""));
    const std::string file = dir / "torvex4.ini";
    EXPECT_FALSE(fileio::CanWriteFile(file));
    fileio::WriteOutput(file, std::string("[config]\n"), {});
    EXPECT_TRUE(fileio::CanWriteFile(file));
    // The probe leaves nothing behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
#ifdef _WIN32
    // On Windows the read-only attribute binds even an administrator.
    EXPECT_FALSE(fileio::CanWriteFile(file));
#else
    // Root may write anything: a user whom the permissions bind is asked.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::add);
    std::filesystem::permissions(file, std::filesystem::perms::others_read,
                                 std::filesystem::perm_options::add);
    EXPECT_EQ(RunAsUnprivileged([&] {
                  return (fileio::CanWriteFile(file) ? 1 : 0) +
                         (fileio::CanCreateFilesIn(dir.Path()) ? 2 : 0);
              }),
              2); // the folder is open to all, the file is not
#endif
    std::filesystem::permissions(file, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
}

#ifdef _WIN32
// Run by scripts/ci-windows alone, each in a process of its own, from a copy of this program in a
// folder the user cannot write (as Program Files is): they save and read the user's real
// settings, which no other test run may touch.
const std::string kRememberedLocation = "C:\\Spiele\\GP4 Gr\xC3\xB6\xC3\x9F"
                                        "e\\gp4.exe";

TEST(SettingsOfACopyInAFolderTheUserCannotWrite, DISABLED_SaveALocation) {
    kestrum::ProgramDir.clear();
    const std::string programDir = ProgramDirFromExecutable();
    ASSERT_FALSE(fileio::CanCreateFilesIn(programDir)) << programDir << " can be written";
    EXPECT_EQ(SettingsFilePath(), fileio::UserSettingsRoot() + "\\Torvex-4\\torvex4.ini");
    kestrum::Gp4ExePath = kRememberedLocation;
    kestrum::LastDir = fileio::UserDocumentsFolder() + "\\";
    EXPECT_NO_THROW(SaveSettings());
    EXPECT_FALSE(fileio::FileExists(programDir + kSettingsFileName));
}

TEST(SettingsOfACopyInAFolderTheUserCannotWrite, DISABLED_LoadItAtTheNextStart) {
    kestrum::ProgramDir.clear();
    kestrum::Gp4ExePath.clear();
    kestrum::LastDir.clear();
    LoadSettings();
    EXPECT_EQ(kestrum::Gp4ExePath, kRememberedLocation);
    EXPECT_EQ(kestrum::LastDir, fileio::UserDocumentsFolder() + "\\");
    EXPECT_FALSE(fileio::FileExists(ProgramDirFromExecutable() + kSettingsFileName));
}

TEST(SessionFolders, TheUsersFoldersAreKnown) {
    const std::string appData = fileio::UserSettingsRoot();
    const std::string documents = fileio::UserDocumentsFolder();
    ASSERT_GE(appData.size(), 3u) << appData;
    ASSERT_GE(documents.size(), 3u) << documents;
    EXPECT_TRUE(fileio::DirectoryExists(appData)) << appData;
    EXPECT_NE(appData.back(), '\\');
    EXPECT_EQ(appData[1], ':');
}
#endif

} // namespace
