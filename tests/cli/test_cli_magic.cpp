// torvex4-cli insert, extract, compile, and the command line itself, run as
// the real program.
#if !defined(_WIN32)

#include "core/KestrumVar.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicWriter.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

namespace {

// The usage hint plus its newline. Every wrong-usage run must end its standard error with exactly
// this.
const std::string kHint = std::string(msg::kCliUsageHint) + "\n";

// Drops the leading kMagicTag bytes. FormatMagicText is given the bare record, so expectations are
// built from this. The input must be at least as long as the tag.
fileio::Bytes WithoutTag(const fileio::Bytes& tagged) {
    return fileio::Bytes(tagged.begin() + kMagicTag.size(), tagged.end());
}

// Public so that the lambdas in the case tables can take a CliMagic& and rewrite its files.
class CliMagic : public ::testing::Test {
  public: // the case tables below prepare the fixture's files
    // InsertRefusalsNameTheFileAtFault also calls this before each case, to restore both files
    // after the previous case changed them.
    void SetUp() override {
        WriteText(magic, magicText);
        WriteBytes(track, original);
    }
    // A track file holding the record of magicText.
    fileio::Bytes TrackWithRecord() const {
        // Compiles in-process. The dereference on the next line assumes the compilation succeeded.
        auto record = CompileMagicRecord(fileio::Bytes(magicText.begin(), magicText.end()));
        // The core's own insertion plan acts as the oracle: the tool's output must equal it byte
        // for byte.
        return PlanInsertion(original, *record)->file;
    }

    TempDir dir;
    // The space in the name checks that paths reach the tool unsplit.
    std::string magic = dir / "my magic.md3";
    std::string track = dir / "track.dat";
    std::string magicText = MakeMagicText({-151, 104, 70000, -1}, {"5,7", "", "1, 2"});
    fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(40, 7));
};

TEST_F(CliMagic, InsertWritesWhatTheCorePlansAndSaysNothing) {
    const CliRun run = RunCli({"insert", track, magic}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Without --backup, no .bak file may appear.
    EXPECT_EQ(ReadBytes(track), TrackWithRecord());
    EXPECT_FALSE(fileio::FileExists(dir / "track.bak"));

    // Inserting again replaces the stored record: the same file.
    EXPECT_EQ(RunCli({"insert", track, magic}, dir).status, 0);
    EXPECT_EQ(ReadBytes(track), TrackWithRecord());
}

TEST_F(CliMagic, InsertBackupKeepsTheOriginal) {
    const CliRun run = RunCli({"insert", "--backup", track, magic}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    // The backup takes the track file's stem with .bak, in the same folder, and holds the bytes
    // from before the insert.
    EXPECT_EQ(ReadBytes(dir / "track.bak"), original);
    EXPECT_EQ(ReadBytes(track), TrackWithRecord());
}

TEST_F(CliMagic, InsertRefusalsNameTheFileAtFault) {
    struct Case {
        const char* what;
        std::function<void(CliMagic&)> prepare;
        std::function<std::string(const CliMagic&)> expectedErr;
    };
    // Each case breaks either the magic text or the track file. Its expected error names that
    // file, and the other file is left valid.
    const std::vector<Case> cases{
        {"missing magic text", [](CliMagic& t) { std::filesystem::remove(t.magic); },
         [](const CliMagic& t) { return ErrLine(t.magic, msg::kFileNotFound); }},
        {"not a magic text", [](CliMagic& t) { WriteText(t.magic, "[GP4 magic file] \r\n"); },
         [](const CliMagic& t) { return ErrLine(t.magic, msg::kNotMagicFile); }},
        {"a bump word that would end the stored table",
         [](CliMagic& t) {
             WriteText(t.magic, MakeMagicText({}, {"1,2", "65535,5", "7,8"}));
         },
         [](const CliMagic& t) { return ErrLine(t.magic, Format(msg::kBumpWordEndsTable, 146)); }},
        {"next offset past the end",
         [](CliMagic& t) { WriteBytes(t.track, MakeTrack(0, 4000, fileio::Bytes(40, 7))); },
         [](const CliMagic& t) {
             // The expected text comes from the core's fault finder run on the same bytes, so this
             // case follows the core's wording. The dereference assumes a fault is found.
             return ErrLine(t.track, TrackFaultText(*FindTrackFault(ReadBytes(t.track)), t.track));
         }},
        {"next section before the stored record",
         [](CliMagic& t) {
             fileio::Bytes body(8, 0);
             const fileio::Bytes record = MakeTaggedRecord(1, {});
             body.insert(body.end(), record.begin(), record.end());
             WriteBytes(t.track, MakeTrack(8, 0, body));
         },
         [](const CliMagic& t) { return ErrLine(t.track, msg::kNextBeforeMagic); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the good files first, because the previous case's prepare changed one of them.
        SetUp();
        c.prepare(*this);
        // Captured after prepare, so the check below proves that a refused insert leaves the track
        // file untouched.
        const fileio::Bytes before = ReadBytes(track);
        const CliRun run = RunCli({"insert", track, magic}, dir);
        EXPECT_EQ(run.err, c.expectedErr(*this));
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadBytes(track), before);
    }
}

TEST_F(CliMagic, ExtractToStandardOutputCompilesBackToTheRecord) {
    WriteBytes(track, TrackWithRecord());
    // CRLF line endings, with descriptions 1 and 139 only.
    WriteText(dir / "my.ini", "[descriptions]\r\ndesc1=first line\r\ndesc139=last\r\n");
    const CliRun run = RunCli({"--ini", dir / "my.ini", "extract", track}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");

    DescriptionArray descriptions{};
    descriptions[1] = "first line";
    descriptions[139] = "last";
    const fileio::Bytes tagged =
        *CompileMagicRecord(fileio::Bytes(magicText.begin(), magicText.end()));
    EXPECT_EQ(run.out, FormatMagicText(WithoutTag(tagged), descriptions));
    // Round trip: compiling what extract printed must reproduce the tagged record exactly.
    EXPECT_EQ(CompileMagicRecord(fileio::Bytes(run.out.begin(), run.out.end())), tagged);
}

TEST_F(CliMagic, ExtractTakesTheProgramsSettingsFileWithoutIni) {
    WriteBytes(track, TrackWithRecord());
    // Without --ini, the tool reads torvex4/torvex4.ini under the configuration home that RunCli
    // uses for dir.
    std::filesystem::create_directories(CliConfigHome(dir) + "/torvex4");
    WriteText(CliConfigHome(dir) + "/torvex4/torvex4.ini", "[descriptions]\ndesc2=second\n");
    const CliRun run = RunCli({"extract", track}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    DescriptionArray descriptions{};
    descriptions[2] = "second";
    const fileio::Bytes tagged =
        *CompileMagicRecord(fileio::Bytes(magicText.begin(), magicText.end()));
    EXPECT_EQ(run.out, FormatMagicText(WithoutTag(tagged), descriptions));
}

TEST_F(CliMagic, ExtractAMissingIniIsAFileProblem) {
    WriteBytes(track, TrackWithRecord());
    // A named ini that is missing is a file problem with status 1, not a usage error, and nothing
    // is printed.
    const CliRun run = RunCli({"--ini", dir / "none.ini", "extract", track}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, ErrLine(dir / "none.ini", msg::kIoFileNotFound));
}

TEST_F(CliMagic, ExtractIntoAFileOrAFolder) {
    WriteBytes(track, TrackWithRecord());
    // The stdout extraction is the reference that every file written below must match.
    const std::string expected = RunCli({"extract", track}, dir).out;
    ASSERT_FALSE(expected.empty());

    // If the destination is not a folder, it is taken as the output file, and nothing is printed.
    CliRun run = RunCli({"extract", track, dir / "out.md3"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadText(dir / "out.md3"), expected);

    // One track file into a folder.
    std::filesystem::create_directory(dir / "one");
    run = RunCli({"extract", track, dir / "one"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    // Into a folder, the name is the track file's stem with .md3, and the written path is printed.
    EXPECT_EQ(run.out, dir / "one/track.md3\n");
    EXPECT_EQ(ReadText(dir / "one/track.md3"), expected);

    // Several track files into a folder: one NAME.md3 each, the paths printed;
    // a track file without a record is told and does not stop the others.
    std::filesystem::create_directory(dir / "texts");
    WriteBytes(dir / "second.dat", TrackWithRecord());
    WriteBytes(dir / "plain.dat", original);
    run = RunCli({"extract", track, dir / "plain.dat", dir / "second.dat", dir / "texts"}, dir);
    // One failure makes the status 1. The other files are still written, and their paths are
    // printed in argument order.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, dir / "texts/track.md3\n" + dir / "texts/second.md3\n");
    EXPECT_EQ(run.err, ErrLine(dir / "plain.dat", msg::kNoCustomMagic));
    EXPECT_EQ(ReadText(dir / "texts/track.md3"), expected);
    EXPECT_EQ(ReadText(dir / "texts/second.md3"), expected);
    EXPECT_FALSE(fileio::FileExists(dir / "texts/plain.md3"));
}

TEST_F(CliMagic, ExtractFailures) {
    CliRun run = RunCli({"extract", track}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, ErrLine(track, msg::kNoCustomMagic));

    run = RunCli({"extract", dir / "missing.dat", dir / "out.md3"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrLine(dir / "missing.dat", msg::kIoFileNotFound));
    EXPECT_FALSE(fileio::FileExists(dir / "out.md3"));

    // A record without its terminator before the end of the file.
    fileio::Bytes cut = TrackWithRecord();
    // The record ends where the next section starts, at kTrackHeaderSize plus this stored offset.
    // Cutting the file 2 bytes before that leaves the record unterminated.
    const std::uint32_t next = fileio::LoadU32(&cut[kNextOffsetWord]);
    cut.resize(kTrackHeaderSize + next - 2);
    WriteBytes(track, cut);
    run = RunCli({"extract", track}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrLine(track, msg::kIoReadBeyondEnd));
}

TEST_F(CliMagic, CompileWritesTheTagAndTheRecord) {
    CliRun run = RunCli({"compile", magic, dir / "magic.rec"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(dir / "magic.rec"),
              *CompileMagicRecord(fileio::Bytes(magicText.begin(), magicText.end())));

    // This differs from the expected header only in case, and it must still be rejected.
    WriteText(dir / "bad.md3", "[gp4 magic file]\r\n");
    run = RunCli({"compile", dir / "bad.md3", dir / "bad.rec"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrLine(dir / "bad.md3", msg::kNotMagicFile));
    // A failed compile creates no output file.
    EXPECT_FALSE(fileio::FileExists(dir / "bad.rec"));

    // A bump word that would end the stored table: refused, even with --force
    // over an existing record file, which stays as it was.
    WriteText(dir / "cut.md3", MakeMagicText({}, {"1,2", "3,-1", "7,8"}));
    run = RunCli({"compile", "--force", dir / "cut.md3", dir / "magic.rec"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrLine(dir / "cut.md3", Format(msg::kBumpWordEndsTable, 146)));
    // magic.rec still holds the record from the first compile above.
    EXPECT_EQ(ReadBytes(dir / "magic.rec"),
              *CompileMagicRecord(fileio::Bytes(magicText.begin(), magicText.end())));
}

// Wrong usage: exit status 2, one message and the hint on standard error,
// nothing on standard output.
class CliUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(CliUsage, IsToldWithStatusTwo) {
    TempDir dir;
    // t.dat exists, so a mistake is not masked by a missing-file error.
    WriteBytes(dir / "t.dat", MakeTrack(0, 4, fileio::Bytes(8, 1)));
    const fileio::Bytes before = ReadBytes(dir / "t.dat");
    const CliRun run = RunCli(GetParam(), dir);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_EQ(run.out, "");
    // rfind at position 0 acts as a starts-with test for the program prefix.
    EXPECT_EQ(run.err.rfind("torvex4-cli: ", 0), 0u) << run.err;
    // Guards the substr below from a size underflow when stderr is shorter than the hint.
    ASSERT_GE(run.err.size(), kHint.size());
    EXPECT_EQ(run.err.substr(run.err.size() - kHint.size()), kHint);
    // No usage mistake may touch t.dat, including the ones that name it.
    EXPECT_EQ(ReadBytes(dir / "t.dat"), before);
}

// The cases are no arguments, an unknown command, too few or too many operands, a misspelled
// option, several inputs into a non-folder, track numbers outside 1 to 17 or not plain numbers,
// --set without "=" or with an empty name, and --ini with no value.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, CliUsage,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"frobnicate"},
                      std::vector<std::string>{"insert", "t.dat"},
                      std::vector<std::string>{"insert", "t.dat", "m.md3", "x"},
                      std::vector<std::string>{"insert", "--bakup", "t.dat", "m.md3"},
                      std::vector<std::string>{"check"},
                      std::vector<std::string>{"extract", "t.dat", "t.dat", "no-folder"},
                      std::vector<std::string>{"create", "GP4.EXE", "0"},
                      std::vector<std::string>{"create", "GP4.EXE", "18"},
                      std::vector<std::string>{"create", "GP4.EXE", "5 "},
                      std::vector<std::string>{"create", "GP4.EXE", "seven"},
                      std::vector<std::string>{"info", "t.dat", "--set", "novalue"},
                      std::vector<std::string>{"info", "t.dat", "--set", "=1"},
                      std::vector<std::string>{"--ini"}),
    testsupport::CaseName());

TEST(CliHelp, HelpAndVersionGoToStandardOutput) {
    TempDir dir;
    CliRun run = RunCli({"--version"}, dir);
    EXPECT_EQ(run.status, 0);
    // The version line must be the tool name, a space, then digits, a dot and digits.
    EXPECT_TRUE(std::regex_match(run.out, std::regex("torvex4-cli [0-9]+\\.[0-9]+\n"))) << run.out;
    EXPECT_EQ(run.err, "");

    run = RunCli({"--help"}, dir);
    EXPECT_EQ(run.status, 0);
    // The top-level help must name every command.
    for (const char* sub : {"insert", "extract", "compile", "table", "create", "info", "check"})
        EXPECT_NE(run.out.find(sub), std::string::npos) << sub;
    EXPECT_NE(run.out.find("--ini"), std::string::npos);

    const std::vector<std::pair<const char*, const char*>> own{
        {"insert", "--backup"}, {"create", "--dir"}, {"info", "--delete"}, {"check", "--fix"}};
    // Each command's own help must list the option that belongs only to it.
    for (const auto& [sub, option] : own) {
        run = RunCli({sub, "--help"}, dir);
        EXPECT_EQ(run.status, 0) << sub;
        EXPECT_NE(run.out.find(option), std::string::npos) << sub << "\n" << run.out;
    }
}

} // namespace

#else

#include <gtest/gtest.h>

// On Windows the whole suite is reduced to this single skipped test.
TEST(CliMagicProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests start torvex4-cli through a POSIX shell; on Windows "
                    "scripts/ci-windows runs the command-line round trip itself";
}

#endif
