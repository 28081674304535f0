// The Win32 file layer: attributes, wide-character names, long paths, sharing
// and the replace-existing move. Only a Windows build has these.
#ifdef _WIN32
#include "core/base/IoError.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"
#include "core/file/FileReplace.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WinCommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <windows.h>

namespace {

DWORD Attributes(const std::string& path) {
    return ::GetFileAttributesW(Wide(path).c_str());
}

// Gives 0 when f raises no IoError, so a test can also tell success apart.
int CodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const IoError& e) {
        return e.Code();
    }
    return 0;
}

std::vector<std::string> Entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    // Sorted so comparisons do not depend on the order in which the system lists names.
    std::sort(names.begin(), names.end());
    return names;
}

constexpr DWORD kHiddenSystemReadOnly =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

} // namespace

TEST(Win32FileLayer, AReplacedHiddenFileStaysHiddenAndAReadOnlyOneIsKept) {
    TempDir dir;
    WriteBytes(dir / "t.dat", {1, 2, 3});
    ASSERT_TRUE(::SetFileAttributesW(Wide(dir / "t.dat").c_str(), FILE_ATTRIBUTE_HIDDEN));
    fileio::WriteOutput(dir / "t.dat", std::string("new"), {});
    EXPECT_EQ(ReadText(dir / "t.dat"), "new");
    // The hidden attribute of the replaced file survives the replacement.
    EXPECT_NE(Attributes(dir / "t.dat") & FILE_ATTRIBUTE_HIDDEN, 0u);

    ASSERT_TRUE(::SetFileAttributesW(Wide(dir / "t.dat").c_str(),
                                     FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // A read-only target is refused with access denied; the old contents stay and no temporary is
    // left.
    EXPECT_EQ(CodeOf([&] { fileio::WriteOutput(dir / "t.dat", std::string("x"), {}); }), 5);
    EXPECT_EQ(ReadText(dir / "t.dat"), "new");
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"t.dat"});
}

TEST(Win32FileLayer, AFileHeldOpenByAnotherProgramStaysAsItWas) {
    TempDir dir;
    WriteBytes(dir / "t.dat", {1, 2, 3});
    // Another program holding the file without sharing it.
    HANDLE other = ::CreateFileW(Wide(dir / "t.dat").c_str(), GENERIC_READ, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // With no sharing allowed, opening even for reading fails, and the system's sharing refusal
    // comes out as code 5.
    EXPECT_EQ(CodeOf([&] { fileio::BinaryFile f(dir / "t.dat", fileio::Access::ReadOnly); }), 5);
    EXPECT_EQ(CodeOf([&] { fileio::WriteOutput(dir / "t.dat", std::string("x"), {}); }), 5);
    ::CloseHandle(other);
    EXPECT_EQ(ReadBytes(dir / "t.dat"), (fileio::Bytes{1, 2, 3}));
    EXPECT_EQ(Entries(dir), std::vector<std::string>{"t.dat"}) << "the temporary file is removed";
}

TEST(Win32FileLayer, NamesAreUtf8AndReachTheSystemAsWideCharacters) {
    TempDir dir;
    const std::string name = dir / "Str\xC3\xA4\xC3\x9F"
                                   "e \xE2\x82\xAC.dat"; // Sträße €.dat
    fileio::WriteOutput(name, std::string("abc"), {});
    // The file exists under the wide-character name the system sees, the UTF-8 name converted by
    // Wide.
    EXPECT_NE(Attributes(name), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(fileio::FileExists(name));
    EXPECT_EQ(fileio::FileSize(name), 3u);
    EXPECT_EQ(fileio::ReadWholeFile(name), (fileio::Bytes{'a', 'b', 'c'}));
    ASSERT_TRUE(::DeleteFileW(Wide(name).c_str()));
    EXPECT_FALSE(fileio::FileExists(name));
    // Bytes that are not UTF-8 name no file.
    EXPECT_FALSE(fileio::FileExists(dir / "\xFF.dat"));
    // Bytes that are not valid UTF-8 cannot be converted, so writing under such a name fails as an
    // invalid filename.
    EXPECT_EQ(CodeOf([&] { fileio::WriteOutput(dir / "\xFF.dat", std::string("x"), {}); }), 3);
}

TEST(Win32FileLayer, PathsLongerThanMaxPathWork) {
    TempDir dir;
    std::string folder = dir.Path();
    while (folder.size() < 300) {
        folder += "\\" + std::string(40, 'd');
        ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + Wide(folder)).c_str(), nullptr)) << folder;
    }
    const std::string file = folder + "\\track.dat";
    // The file layer gets the plain path, so it must handle the length itself.
    fileio::WriteOutput(file, std::string("long"), {});
    EXPECT_TRUE(fileio::FileExists(file));
    EXPECT_EQ(fileio::ReadWholeFile(file), (fileio::Bytes{'l', 'o', 'n', 'g'}));
    ASSERT_TRUE(::DeleteFileW((L"\\\\?\\" + Wide(file)).c_str()));
    // The scratch folder's clean-up does not reach that deep: climb out by hand.
    while (folder.size() > dir.Path().size()) {
        ASSERT_TRUE(::RemoveDirectoryW((L"\\\\?\\" + Wide(folder)).c_str())) << folder;
        // Cutting at the last backslash steps up one folder.
        folder.resize(folder.find_last_of('\\'));
    }
    // A 256-character name is longer than the 255 allowed for one component, so it is an invalid
    // filename.
    EXPECT_EQ(CodeOf([&] { fileio::FileSize(dir / std::string(256, 'n')); }), 3);
}

TEST(Win32FileLayer, FoldersAndTheRunningProgram) {
    TempDir dir;
    EXPECT_TRUE(fileio::DirectoryExists(dir.Path()));
    EXPECT_FALSE(fileio::FileExists(dir.Path()));
    EXPECT_EQ(CodeOf([&] { fileio::BinaryFile f(dir.Path(), fileio::Access::ReadOnly); }), 5);
    // Mixed separators and a trailing one are accepted, and each missing level is created.
    fileio::CreateDirectories(dir.Path() + "\\a/b\\c\\");
    EXPECT_TRUE(fileio::DirectoryExists(dir.Path() + "\\a\\b\\c"));
    // Calling it again on folders that already exist is not an error.
    fileio::CreateDirectories(dir.Path() + "\\a\\b");
    WriteBytes(dir / "file", {1});
    // A path that runs through a file cannot be created: not found.
    EXPECT_EQ(CodeOf([&] { fileio::CreateDirectories(dir / "file/below"); }), 2);
    // The running program's path ends in .EXE, in whatever case.
    EXPECT_EQ(paths::UpperAscii(paths::ExtractFileExt(fileio::ProgramFilePath())), ".EXE");
}

TEST(Win32PathRules, BackslashSlashAndColonEndAFolder) {
    EXPECT_EQ(paths::ExtractFileName("C:\\gp4\\tracks/monaco.dat"), "monaco.dat");
    // After a drive letter the colon ends the folder part, so no backslash is needed.
    EXPECT_EQ(paths::ExtractFileName("C:monaco.dat"), "monaco.dat");
    EXPECT_EQ(paths::ExtractFilePath("C:\\gp4\\monaco.dat"), "C:\\gp4\\");
    // The dot in gp4.v2 belongs to a folder and is not taken as an extension.
    EXPECT_EQ(paths::ChangeFileExt("C:\\gp4.v2\\track", ".bak"), "C:\\gp4.v2\\track.bak");
    EXPECT_EQ(paths::FoldCaseForFileSystem("C:\\GP4\\"), "c:\\gp4\\");
}
#endif
