// Our INI file, which changes only the lines it must, and the settings kept
// in it: where the file lives, what is read at start-up and written at closing.
#include "core/KestrumVar.h"
#include "core/Settings.h"
#include "core/base/IoError.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"
#include "core/ini/IniFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

// The line ending of a file created from nothing.
#ifdef _WIN32
const std::string kEol = "\r\n";
#else
const std::string kEol = "\n";
#endif

// Every line ends in CR LF, as files edited on Windows do.
const std::string kHandWritten = "; Torvex settings, edited by hand\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "GP4exe=not this one\r\n"
                                 "  key with blanks  =  a value  \r\n"
                                 "\r\n"
                                 "[CONFIG]\r\n"
                                 "# a comment inside\r\n"
                                 "gp4EXE = C:\\Old\\gp4.exe\r\n"
                                 "LastDir=C:\\tracks\\\r\n"
                                 "extra=kept\r\n"
                                 "\r\n"
                                 "[descriptions]\r\n"
                                 "desc1=first\r\n"
                                 "desc2=second; with a semicolon\r\n";

// Replaces only the first occurrence of from. It throws when from is absent, so an expected text
// built from kHandWritten cannot quietly stay unchanged after that constant is edited.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    if (at == std::string::npos)
        throw std::logic_error("no " + from);
    return text.replace(at, from.size(), to);
}

// Turns the outcome of Save into text that a test can compare. An IoError gets its own prefix, so
// a test expecting the plain Error message fails visibly if Save throws an IoError instead. A Save
// that returns normally gives "no error".
std::string SaveFailureMessage(IniFile& ini) {
    try {
        ini.Save();
    } catch (const IoError& e) {
        return std::string("an IoError: ") + e.what();
    } catch (const Error& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

// Reads match section and key names without regard to case and trim blanks around keys and values.
// A save then rewrites only the two values that were set. The CR LF endings, the comments, the
// original spelling of the key and the " = " spacing all survive.
TEST(IniFile, ASaveKeepsEveryLineItDidNotChangeByteForByte) {
    TempDir dir;
    const std::string path = dir / "torvex4.ini";
    WriteText(path, kHandWritten);
    IniFile ini(path);
    // The same key also appears in [Other] earlier in the file. Only the one under [CONFIG] is
    // found for "config".
    EXPECT_EQ(ini.ReadString("config", "GP4exe", "-"), "C:\\Old\\gp4.exe");
    EXPECT_EQ(ini.ReadString("Config", "lastdir", "-"), "C:\\tracks\\");
    EXPECT_EQ(ini.ReadString("OTHER", "gp4exe", "-"), "not this one");
    EXPECT_EQ(ini.ReadString("other", "KEY WITH BLANKS", "-"), "a value");
    // A semicolon after the start of a value is part of the value, not the start of a comment.
    EXPECT_EQ(ini.ReadString("descriptions", "desc2", "-"), "second; with a semicolon");

    ini.WriteString("config", "GP4exe", "/games/GP4/gp4.exe");
    ini.WriteString("config", "lastdir", "/home/me/Tracks/");
    ini.Save();
    // Only the text after "= " changes. The key keeps its stored spelling "gp4EXE" although the
    // write named it "GP4exe".
    std::string expected =
        Replace(kHandWritten, "gp4EXE = C:\\Old\\gp4.exe\r\n", "gp4EXE = /games/GP4/gp4.exe\r\n");
    expected = Replace(expected, "LastDir=C:\\tracks\\\r\n", "LastDir=/home/me/Tracks/\r\n");
    EXPECT_EQ(ReadText(path), expected);
    // A fresh IniFile reads the file from disk again, so this checks what Save actually wrote.
    EXPECT_EQ(IniFile(path).ReadString("config", "GP4exe", "-"), "/games/GP4/gp4.exe");
}

// The stored value is trimmed before it is compared with the new one. "  same   " therefore counts
// as "same", and the padding and the missing final line ending stay untouched.
TEST(IniFile, WritingTheValueAKeyAlreadyHasChangesNothing) {
    const std::string text = "[config]\nGP4exe =  same   \nlastdir=x";
    // The second argument supplies the text directly; nothing is read from the path.
    IniFile ini("unused.ini", text);
    ini.WriteString("CONFIG", "gp4exe", "same");
    EXPECT_EQ(ini.ToText(), text);
}

// A file that does not exist reads as empty, so the default is returned. Save writes the header
// and then the keys in the order they were written.
TEST(IniFile, AMissingFileIsEmptyAndASaveCreatesItWithTheSection) {
    TempDir dir;
    const std::string path = dir / "new.ini";
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("config", "GP4exe", "default"), "default");
    ini.WriteString("config", "GP4exe", "");
    ini.WriteString("config", "lastdir", "/t/");
    ini.Save();
    // A file made from nothing has no line endings to copy, so it takes the platform's kEol.
    EXPECT_EQ(ReadText(path), "[config]" + kEol + "GP4exe=" + kEol + "lastdir=/t/" + kEol);
    // An empty value is a value: the default is not taken.
    EXPECT_EQ(IniFile(path).ReadString("config", "GP4exe", "default"), "");
}

// The new line goes straight after the section's last key line, before the blank line and the
// comment that lead into the next header. The line ending is copied from the file, here CR LF.
TEST(IniFile, AMissingKeyGoesAfterTheLastKeyOfItsSection) {
    IniFile ini("unused.ini", "[config]\r\nGP4exe=a\r\n\r\n; about the next one\r\n[next]\r\nk=v");
    ini.WriteString("config", "lastdir", "/d/");
    ini.WriteString("brand new", "key", "v2");
    ini.WriteString("next", "k2", "v3"); // after a last line without its line ending
    // Trace: "lastdir" lands after "GP4exe=a". "[brand new]" is appended at the end behind a blank
    // line, which first gives "k=v" its missing CR LF. "k2" is then inserted after "k=v", so it
    // sits before the new section although it was written later.
    EXPECT_EQ(ini.ToText(), "[config]\r\nGP4exe=a\r\nlastdir=/d/\r\n\r\n; about the next one\r\n"
                            "[next]\r\nk=v\r\nk2=v3\r\n\r\n[brand new]\r\nkey=v2\r\n");
}

// A section with no key lines takes the new key straight under its header, above the comment. The
// "\n" ending is copied from the file.
TEST(IniFile, AKeyOfASectionWithoutKeysGoesRightBelowItsHeader) {
    IniFile ini("unused.ini", "[config]\n; nothing yet\n\n[other]\nx=1\n");
    ini.WriteString("config", "GP4exe", "g");
    EXPECT_EQ(ini.ToText(), "[config]\nGP4exe=g\n; nothing yet\n\n[other]\nx=1\n");
}

// Quotes, '=', ';', '#', a trailing backslash, '%' and a tab are all stored and read back
// unchanged, with no quoting or escaping. The check at the end confirms the quotes reach the file
// as written.
TEST(IniFile, ValuesAreWrittenAndReadExactlyAsGiven) {
    TempDir dir;
    const std::string path = dir / "v.ini";
    const std::vector<std::string> values{"\"quoted\"", "a=b;c # d",   "C:\\dir\\",
                                          "%s %d",      "tab\tinside", "J\xC3\xB6rg"};
    {
        IniFile ini(path);
        for (std::size_t i = 0; i < values.size(); ++i)
            ini.WriteString("s", "k" + std::to_string(i), values[i]);
        ini.Save();
    }
    IniFile back(path);
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.ReadString("s", "k" + std::to_string(i), "-"), values[i]);
    EXPECT_NE(ReadText(path).find("k0=\"quoted\"" + kEol), std::string::npos);
}

// The key, its blank and the '=' stay. The old value and the blank after '=' go.
TEST(IniFile, AnEmptyValueLeavesTheKeyAndItsEqualsSign) {
    IniFile ini("unused.ini", "[config]\nGP4exe = C:\\gp4.exe\n");
    ini.WriteString("config", "GP4exe", "");
    EXPECT_EQ(ini.ToText(), "[config]\nGP4exe =\n");
}

// The line "k=outside" comes before any header and belongs to no section. In [a] the first "k"
// wins over "K=2". A key missing from the first [a] is still looked for in the later [A]. The
// write changes only the first match.
TEST(IniFile, TheFirstOfTwoKeysOrSectionsOfTheSameNameCounts) {
    IniFile ini("unused.ini", "k=outside\n[a]\nk=1\nK=2\n[b]\n[A]\nk=3\nj=4\n");
    EXPECT_EQ(ini.ReadString("a", "k", "-"), "1");
    EXPECT_EQ(ini.ReadString("a", "j", "-"), "4"); // found in the second [A]
    EXPECT_EQ(ini.ReadString("b", "k", "-"), "-");
    ini.WriteString("a", "k", "new");
    EXPECT_EQ(ini.ToText(), "k=outside\n[a]\nk=new\nK=2\n[b]\n[A]\nk=3\nj=4\n");
}

// The byte order mark before the header is not part of the section name, and the blanks inside the
// brackets are trimmed. A line starting with ';' is a comment, so ";GP4exe" is no key. The mark
// stays in the saved text.
TEST(IniFile, ABlankedHeaderAByteOrderMarkAndCommentsAreUnderstood) {
    const std::string text = "\xEF\xBB\xBF[ config ]\n;GP4exe=commented\nGP4exe=real\n";
    IniFile ini("unused.ini", text);
    EXPECT_EQ(ini.ReadString("config", "GP4exe", "-"), "real");
    EXPECT_EQ(ini.ReadString("config", ";GP4exe", "-"), "-");
    ini.WriteString("config", "GP4exe", "new");
    EXPECT_EQ(ini.ToText(), "\xEF\xBB\xBF[ config ]\n;GP4exe=commented\nGP4exe=new\n");
}

// Save does not create the missing folder. It fails with a plain Error naming the path, not an
// IoError, and leaves no file behind.
TEST(IniFile, AFailedSaveIsUnableToWriteAndLeavesNoFile) {
    TempDir dir;
    const std::string path = dir / "no such folder/torvex4.ini";
    IniFile ini(path);
    ini.WriteString("config", "GP4exe", "x");
    EXPECT_EQ(SaveFailureMessage(ini), "Unable to write to " + path);
    EXPECT_FALSE(fileio::FileExists(path));
}

// A value containing CR or LF would break into a new line that sets another key, as "a\nlastdir=b"
// would. Each such value is refused with an Error naming the file's path, and the text stays as it
// was after all three attempts.
TEST(IniFile, AValueWithALineBreakCannotBeWritten) {
    IniFile ini("the.ini", "[config]\nGP4exe=old\n");
    for (const char* value : {"a\nlastdir=b", "a\r", "\n"}) {
        try {
            ini.WriteString("config", "GP4exe", value);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Unable to write to the.ini");
        }
    }
    EXPECT_EQ(ini.ToText(), "[config]\nGP4exe=old\n");
}

// One case for CutToCharacters: name becomes part of the test's name, text is cut to at most max
// characters, and expected is the result.
struct CutCase {
    const char* name;
    std::string text;
    std::size_t max;
    std::string expected;
};
// Lets gtest print a case as its sizes rather than dumping 255 or more bytes when a test fails.
void PrintTo(const CutCase& c, std::ostream* os) {
    *os << c.name << ": " << c.text.size() << " bytes cut to " << c.max << " characters";
}

class CutText : public ::testing::TestWithParam<CutCase> {};

// Valid UTF-8 text is counted by code point. Any other text is counted by byte.
TEST_P(CutText, KeepsTheFirstCharacters) {
    EXPECT_EQ(CutToCharacters(GetParam().text, GetParam().max), GetParam().expected);
}

// In "Utf8LetterOfThreeBytes", a limit of 2 keeps 'a' and the following three-byte sequence, which
// is 4 bytes, and drops 'b'. In "MixedIsCodePage", the whole text is not valid UTF-8, so a limit
// of 1 keeps one byte and splits the two-byte sequence.
INSTANTIATE_TEST_SUITE_P(
    Texts, CutText,
    ::testing::Values(CutCase{"AtTheLimit", std::string(255, 'a'), 255, std::string(255, 'a')},
                      CutCase{"OneOverTheLimit", std::string(256, 'a'), 255, std::string(255, 'a')},
                      CutCase{"Empty", "", 255, ""},
                      // UTF-8: code points are characters.
                      CutCase{"Utf8LettersOfTwoBytes", "\xC3\xA9\xC3\xA9\xC3\xA9", 2,
                              "\xC3\xA9\xC3\xA9"},
                      CutCase{"Utf8LetterOfThreeBytes",
                              "a\xE2\x82\xAC"
                              "b",
                              2, "a\xE2\x82\xAC"},
                      // Not UTF-8 (an 8-bit code page): bytes are characters.
                      CutCase{"CodePageBytes", "\xE9\xE9\xE9", 2, "\xE9\xE9"},
                      CutCase{"MixedIsCodePage", "\xC3\xA9\xE9", 1, "\xC3"}),
    testsupport::CaseName());

namespace {

// Settings with the program's folder and the user's configuration folder in
// a scratch folder; the environment and the shared state restored afterwards.
class SettingsFile : public ::testing::Test {
  protected:
    // Each variable's old value is recorded, with nullopt when it was unset, so TearDown can unset
    // it again instead of leaving it set to empty. ResetState then fills the shared settings with
    // markers, so a load that fails to overwrite them shows up.
    void SetUp() override {
#ifndef _WIN32
        for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
            if (const char* v = std::getenv(name))
                saved_.emplace_back(name, std::string(v));
            else
                saved_.emplace_back(name, std::nullopt);
        ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
        ::setenv("HOME", home.c_str(), 1);
#else
        // The user's own application data stays untouched.
        if (const char* v = std::getenv("APPDATA"))
            saved_.emplace_back("APPDATA", std::string(v));
        else
            saved_.emplace_back("APPDATA", std::nullopt);
        ::_putenv_s("APPDATA", appData.c_str());
#endif
        // create_directory is enough here because dir already exists.
        std::filesystem::create_directory(program);
        kestrum::ProgramDir = program + "/";
        ResetState();
    }
    // On Windows, _putenv_s with an empty value removes the variable, which covers the nullopt
    // case.
    void TearDown() override {
        for (const auto& [name, value] : saved_)
#ifndef _WIN32
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
#else
            ::_putenv_s(name.c_str(), value ? value->c_str() : "");
#endif
        ResetState();
        kestrum::ProgramDir.clear();
    }
    // The non-empty "stale" markers let the tests that expect "" after a load see that the load
    // really cleared each value.
    static void ResetState() {
        kestrum::Gp4ExePath = "stale exe";
        kestrum::LastDir = "stale dir";
        for (auto& d : kestrum::DescriptionTable)
            d = "stale";
    }
    // Where the settings go when no file lies beside the program.
    std::string UserFile() const {
#ifdef _WIN32
        return appData + "\\Torvex-4\\torvex4.ini";
#else
        return xdg + "/torvex4/torvex4.ini";
#endif
    }

    // Members are initialised in the order they are declared. dir must therefore come first,
    // because the paths below are built from it.
    TempDir dir;
    std::string program = dir / "Program Folder";
    std::string xdg = dir / "xdg";
    std::string home = dir / "home";
    std::string appData = dir / "AppData";

  private:
    // Each entry holds a variable's name and its earlier value, or nullopt if the variable was
    // unset.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace

#ifndef _WIN32
// XDG_CONFIG_HOME is used only when it is absolute; otherwise the path falls back to HOME/.config.
// A file beside the program, even an empty one, wins over both.
TEST_F(SettingsFile, LivesBesideTheProgramOnlyWhenOneIsThere) {
    EXPECT_EQ(SettingsFilePath(), UserFile());
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsFilePath(), home + "/.config/torvex4/torvex4.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/folder", 1); // not absolute: ignored
    EXPECT_EQ(SettingsFilePath(), home + "/.config/torvex4/torvex4.ini");
    WriteText(program + "/torvex4.ini", "");
    EXPECT_EQ(SettingsFilePath(), program + "/torvex4.ini"); // a portable install
}
#else
// On Windows a file beside the program is used only while it can be written. Settings then go to
// the user's folder and leave that file untouched. Without a usable APPDATA the path still leads
// to a drive path, never to the program's folder.
TEST_F(SettingsFile, LivesBesideTheProgramOnlyWhenOneIsThereThatCanBeWritten) {
    const std::string beside = program + "/torvex4.ini";
    EXPECT_EQ(SettingsFilePath(), UserFile());
    WriteText(beside, "");
    EXPECT_EQ(SettingsFilePath(), beside); // a portable copy
    // One that cannot be written would lose every change (the zip unpacked into Program
    // Files, a read-only share).
    std::filesystem::permissions(beside, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // Removing owner_write makes the file read-only, so the user's file is chosen again.
    EXPECT_EQ(SettingsFilePath(), UserFile());
    kestrum::Gp4ExePath = "C:\\GP4\\gp4.exe";
    SaveSettings();
    ResetState();
    LoadSettings();
    EXPECT_EQ(kestrum::Gp4ExePath, "C:\\GP4\\gp4.exe");
    // The save and the load both went to the user's file, and the read-only file stayed empty.
    EXPECT_EQ(ReadText(beside), "");
    // Write permission is restored so that the file can be removed below.
    std::filesystem::permissions(beside, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    // Without %APPDATA% the system's own folder is taken, never the program's folder.
    ::_putenv_s("APPDATA", "relative");
    std::filesystem::remove(beside);
    EXPECT_NE(SettingsFilePath(), beside);
    // Characters 1 and 2 of an absolute drive path such as "C:\..." are ":\".
    EXPECT_EQ(SettingsFilePath().substr(1, 2), ":\\") << SettingsFilePath();
}
#endif

// The folder returned keeps its exact case and ends in a separator: adding the executable's own
// file name to it finds the file. With ProgramDir cleared, the expected path depends on whether a
// settings file lies beside the test executable.
TEST_F(SettingsFile, TheProgramsFolderKeepsItsCase) {
    const std::string dirOfProgram = ProgramDirFromExecutable();
    ASSERT_FALSE(dirOfProgram.empty());
    EXPECT_TRUE(paths::IsSeparator(dirOfProgram.back()));
    EXPECT_TRUE(
        fileio::FileExists(dirOfProgram + paths::ExtractFileName(fileio::ProgramFilePath())));
    kestrum::ProgramDir.clear(); // then the program's own folder is taken
    EXPECT_EQ(SettingsFilePath(), fileio::FileExists(dirOfProgram + "torvex4.ini")
                                      ? dirOfProgram + "torvex4.ini"
                                      : UserFile());
}

// Only desc1 to desc139 are loaded. "desc0", "desc140" and "desc01" match no slot and are ignored.
// Section and key names match regardless of case.
TEST_F(SettingsFile, LoadsTheConfigAndTheDescriptionsDesc1ToDesc139) {
    std::string text = "[CONFIG]\r\ngp4EXE=/g/gp4.exe\r\nLASTDIR=/t/\r\n[Descriptions]\r\n";
    text += "desc0=zero\r\ndesc140=beyond\r\ndesc01=leading zero\r\n";
    for (int k = 1; k <= 139; ++k)
        text += "desc" + std::to_string(k) + "=text " + std::to_string(k) + "\r\n";
    std::filesystem::create_directories(paths::ExtractFilePath(UserFile()));
    WriteText(UserFile(), text);
    LoadSettings();
    EXPECT_EQ(kestrum::Gp4ExePath, "/g/gp4.exe");
    EXPECT_EQ(kestrum::LastDir, "/t/");
    EXPECT_EQ(kestrum::DescriptionTable[1], "text 1");
    EXPECT_EQ(kestrum::DescriptionTable[139], "text 139");
    for (int k = 1; k <= 139; ++k)
        ASSERT_EQ(At(kestrum::DescriptionTable, k), "text " + std::to_string(k));
}

// The limit counts characters, not bytes. 256 two-byte characters are cut to 255, which is 510
// bytes. A key missing from the file loads as "", replacing the stale marker: desc4, and the exe
// path of a file with no config section.
TEST_F(SettingsFile, DescriptionsAreCutTo255Characters) {
    const std::string exact(255, 'e');
    const std::string longer = std::string(255, 'l') + "X";
    std::string accented; // 256 two-byte characters
    for (int i = 0; i < 256; ++i)
        accented += "\xC3\xA9";
    std::filesystem::create_directories(paths::ExtractFilePath(UserFile()));
    WriteText(UserFile(), "[descriptions]\ndesc1=" + exact + "\ndesc2=" + longer +
                              "\ndesc3=" + accented + "\n");
    LoadSettings();
    EXPECT_EQ(kestrum::DescriptionTable[1], exact);
    EXPECT_EQ(kestrum::DescriptionTable[2], std::string(255, 'l'));
    EXPECT_EQ(kestrum::DescriptionTable[3], accented.substr(0, 510));
    EXPECT_EQ(kestrum::DescriptionTable[4], "");
    EXPECT_EQ(kestrum::Gp4ExePath, "");
}

// A load with no file also leaves no file behind.
TEST_F(SettingsFile, WithoutAFileEverythingIsEmpty) {
    LoadSettings();
    EXPECT_EQ(kestrum::Gp4ExePath, "");
    EXPECT_EQ(kestrum::LastDir, "");
    for (int k = 1; k <= 139; ++k)
        ASSERT_EQ(At(kestrum::DescriptionTable, k), "");
    EXPECT_FALSE(fileio::FileExists(UserFile()));
}

// The first save creates the missing folders and writes only the config section, including an
// empty exe value as "GP4exe=". Descriptions are never written.
TEST_F(SettingsFile, AFirstSaveCreatesTheFolderAndOnlyTheConfigSection) {
    kestrum::Gp4ExePath = "";
    kestrum::LastDir = "/home/me/Tracks/";
    SaveSettings();
    EXPECT_EQ(ReadText(UserFile()),
              "[config]" + kEol + "GP4exe=" + kEol + "lastdir=/home/me/Tracks/" + kEol);
    kestrum::Gp4ExePath = "/g/GP4.EXE";
    kestrum::LastDir = "/x/";
    SaveSettings();
    ResetState();
    LoadSettings();
    EXPECT_EQ(kestrum::Gp4ExePath, "/g/GP4.EXE");
    EXPECT_EQ(kestrum::LastDir, "/x/");
}

// LastDir loads as "C:\tracks\" and is saved unchanged, so its line stays as it was. Only the exe
// line differs afterwards.
TEST_F(SettingsFile, ASaveChangesOnlyTheTwoConfigValues) {
    // A portable install: the file beside the program.
    const std::string path = program + "/torvex4.ini";
    WriteText(path, kHandWritten);
    LoadSettings();
    EXPECT_EQ(kestrum::DescriptionTable[2], "second; with a semicolon");
    kestrum::Gp4ExePath = "/g/gp4.exe";
    SaveSettings();
    EXPECT_EQ(ReadText(path),
              Replace(kHandWritten, "gp4EXE = C:\\Old\\gp4.exe\r\n", "gp4EXE = /g/gp4.exe\r\n"));
#ifndef _WIN32
    EXPECT_FALSE(fileio::FileExists(UserFile()));
#endif
}

// On Windows a folder occupies the file's path; elsewhere a file occupies the folder's path.
// Either way Save must throw a plain Error naming the user's file, and must leave the blocker as
// it was.
TEST_F(SettingsFile, ASaveThatCannotWriteIsUnableToWriteToThePath) {
#ifdef _WIN32
    const std::string blocker = UserFile() + "/inside"; // a folder where the file would be
    std::filesystem::create_directories(blocker);
#else
    const std::string blocker = xdg; // a file where the folder would be
    WriteText(blocker, "in the way");
#endif
    kestrum::Gp4ExePath = "/g/gp4.exe";
    try {
        SaveSettings();
        ADD_FAILURE() << "no error";
    } catch (const IoError& e) {
        ADD_FAILURE() << "an IoError: " << e.what();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + UserFile());
    }
#ifdef _WIN32
    EXPECT_TRUE(fileio::DirectoryExists(blocker));
#else
    EXPECT_EQ(ReadText(blocker), "in the way");
#endif
}
