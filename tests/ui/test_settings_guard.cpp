// The window tests' own guard: a test never reads or writes a settings file outside its scratch
// folder (on Windows the program keeps it beside the executable, here the test program), and a
// test that would is stopped with a message rather than a crash.
#include "core/Settings.h"
#include "tests/ui/UiTestHarness.h"

#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

TEST_F(WindowTest, TheSettingsFileIsTheScratchFoldersAndNothingIsWrittenBesideTheProgram) {
    const fs::path beside = fs::path(ProgramDirFromExecutable()) / kSettingsFileName;
    const bool existedBefore = fs::exists(beside);
    EXPECT_EQ(SettingsFilePath().rfind(dir.Path(), 0), 0u) << SettingsFilePath();
    WriteSettings(dir / "GP4.EXE", "");
    Start();
    Main().close();
    EXPECT_NE(SettingsText().find("GP4exe="), std::string::npos);
    EXPECT_EQ(fs::exists(beside), existedBefore) << beside.string();
}

TEST_F(WindowTest, AGuardStopsATestWhoseSettingsFileWouldBeElsewhere) {
    EXPECT_THROW(Main(), std::logic_error) << "the windows before they are created";
    SetSettingsFilePathForTests((fs::path(dir.Path()).parent_path() / kSettingsFileName).string());
    EXPECT_THROW(WriteSettings(dir / "GP4.EXE", ""), std::runtime_error);
    EXPECT_THROW(Create(), std::runtime_error);
    EXPECT_FALSE(windows);
    SetSettingsFilePathForTests(SettingsPathInScratch());
}
