// Bounded work on files too large to handle, with the real programs under a
// real memory limit (RLIMIT_AS in the child that runs them): an allocation
// that fails is "Not enough memory" with exit status 1, and a file larger
// than the format can address is refused by its size before it is read.
// The large files are sparse: they take no room on the disk.
#if !defined(_WIN32)

#include "core/CompileMagicText.h"
#include "core/GP4Info.h"
#include "core/base/Messages.h"
#include "core/base/NameValueList.h"
#include "core/magic/MagicCompiler.h"
#include "core/track/TrackCheck.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"
#include "tests/oracle/GP4InfoPlan.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TORVEX_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TORVEX_TEST_UNDER_ASAN 1
#endif

namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Runs program with args in dir, its address space limited to limit bytes, with
// no alarm (a large file takes its time). Its standard output is kept, or
// thrown away (/dev/null) when !keepOutput.
CliRun RunUnderMemoryLimit(const char* program, const std::vector<std::string>& args,
                           const TempDir& dir, std::uint64_t limit, bool keepOutput = true) {
    const CliRun run =
        RunBounded(program, args, dir, ProcessBounds{0, RLIMIT_AS, limit, keepOutput});
    std::filesystem::remove(dir / "cli-out.txt");
    std::filesystem::remove(dir / "cli-err.txt");
    return run;
}

// A track file of size bytes: a real header and checksum place, zeros between
// (a hole in the file).
void WriteSparseTrack(const std::string& path, std::uint64_t size) {
    const fileio::Bytes head = MakeTrack(0, 0, {});
    WriteBytes(path, fileio::Bytes(head.begin(), head.begin() + 32));
    std::filesystem::resize_file(path, size);
}

class LargeFiles : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef TORVEX_TEST_UNDER_ASAN
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit allows";
#endif
        WriteText(magic, MakeMagicText({1, 2}, {"3,4"}));
    }
    TempDir dir;
    std::string magic = dir / "m.md3";
};

TEST_F(LargeFiles, WhatDoesNotFitInMemoryIsNotEnoughMemory) {
    // A magic text file is read whole: 3 GiB of it do not fit in 1 GiB.
    const std::string big = dir / "big.md3";
    WriteText(big, "[GP4 magic file]\r\n");
    std::filesystem::resize_file(big, 3 * kGiB);
    const std::uint64_t limit = kGiB;

    const CliRun run =
        RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"compile", big, dir / "out.bin"}, dir, limit);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrLine(big, msg::kNotEnoughMemory));
    EXPECT_EQ(fileio::FileSize(big), 3 * kGiB);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bin"));
}

// A track rewrite streams the file through one buffer: twice the memory limit
// in size is inserted into, by the command-line tool and by the batch mode
// (which used to abort with status 134 on a file that did not fit), checked,
// repaired, and given a GP4info block.
TEST_F(LargeFiles, TrackRewritesFitUnderAMemoryLimitSmallerThanTheFile) {
    const std::string big = dir / "big.dat";
    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    const std::uint64_t size = 512 * kMiB, limit = 256 * kMiB;
    RecordingUi ui;
    const std::uint64_t record = CompileMagicTextFile(magic)->size();
    struct Case {
        const char* program;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases{{TORVEX4_CLI_EXE, {"insert", big, magic}},
                                  {TORVEX4_EXE, {big, magic}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        WriteSparseTrack(big, size);
        const CliRun run = RunUnderMemoryLimit(c.program, c.args, dir, limit);
        EXPECT_EQ(run.status, 0) << run.err;
        // The record went before the section at 32, the checksum is right.
        EXPECT_EQ(fileio::FileSize(big), size + record);
        EXPECT_TRUE(CheckTrackFile(big).value().AllRight());
    }

    // check reads in pieces and goes on with the next file; --fix rewrites.
    const std::string good = dir / "good.dat";
    const fileio::Bytes goodBytes = MakeTrack(0, 4, fileio::Bytes(40, 1));
    WriteBytes(good, goodBytes);
    WriteSparseTrack(big, size); // its word at 8 and its checksum are wrong
    CliRun run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"check", big, good}, dir, limit);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind(big + ": ", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n" + good + ": ok\n"), std::string::npos) << run.out;
    EXPECT_FALSE(CheckTrackFile(big).value().AllRight());
    run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"check", "--fix", big}, dir, limit);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fileio::FileSize(big), size);
    EXPECT_TRUE(CheckTrackFile(big).value().AllRight());
    EXPECT_EQ(ReadBytes(good), goodBytes);

    // The stored record is read alone, by extract and by diff.
    WriteSparseTrack(big, size);
    run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"insert", big, magic}, dir, limit);
    ASSERT_EQ(run.status, 0) << run.err;
    run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"extract", big}, dir, limit);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("[GP4 magic file]", 0), 0u) << run.out.substr(0, 100);
    run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"diff", big, magic}, dir, limit);
    EXPECT_EQ(run.status, 0) << run.err << run.out;

    // The GP4info block is written and read back from the end of the file.
    run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"info", big, "--set", "a=1"}, dir, limit);
    EXPECT_EQ(run.status, 0) << run.err;
    run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, {"info", big}, dir, limit);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "a=1\n");
    EXPECT_TRUE(CheckTrackFile(big).value().AllRight());
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// --json of a million entries or bump pairs: the document is written as it is
// made, so it fits under a limit far below its size in memory; under any
// smaller limit an allocation that fails is "Not enough memory" (diff's
// trouble status 2, every other command's 1), wherever it fails, and never
// an abort.
TEST_F(LargeFiles, JsonOfAMillionItemsIsWrittenOrNotEnoughMemoryNeverAnAbort) {
    constexpr std::size_t kMillion = 1000000;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> pairsA(kMillion), pairsB(kMillion);
    for (std::size_t i = 0; i < kMillion; ++i) {
        pairsA[i] = {static_cast<std::uint16_t>(i % 60000), static_cast<std::uint16_t>(i % 7)};
        pairsB[i] = {static_cast<std::uint16_t>(i % 60000 + 1), static_cast<std::uint16_t>(i % 7)};
    }
    const std::string withRecord = dir / "record.dat", withBlock = dir / "block.dat",
                      a = dir / "a.rec", b = dir / "b.rec";
    const fileio::Bytes taggedA = MakeTaggedRecord(1, pairsA);
    WriteBytes(a, taggedA);
    WriteBytes(b, MakeTaggedRecord(2, pairsB));
    WriteBytes(withRecord, PlanInsertion(MakeTrack(0, 4, fileio::Bytes(40, 7)), taggedA)->file);
    NameValueList entries;
    for (std::size_t i = 0; i < kMillion; ++i)
        entries.Add("name" + std::to_string(i) + "=value " + std::to_string(i));
    WriteBytes(withBlock,
               PlanGP4InfoWrite(MakeTrack(0, 4, fileio::Bytes(40, 7)), 0, entries)->file);
    entries = NameValueList();

    constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    struct Case {
        std::vector<std::string> args;
        std::string item;  // a key each item of the long array has once
        std::size_t items; // how many
        int ok, trouble;   // the statuses of a document written and of not enough memory
    };
    const std::vector<Case> cases{
        {{"info", "--json", withBlock}, "\"name\": ", kMillion, 0, 1},
        {{"extract", "--json", withRecord}, "\"pair\": ", kMillion, 0, 1},
        {{"diff", "--json", a, b}, "\"side\": ", 2 * kMillion, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        CliRun run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, c.args, dir, 256 * kMiB);
        EXPECT_EQ(run.status, c.ok) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(Occurrences(run.out, c.item), c.items);
        EXPECT_TRUE(run.out.starts_with("{\n  \"")) << run.out.substr(0, 40);
        EXPECT_TRUE(run.out.ends_with("\n  ]\n}\n"));
        run.out.clear();
        run.out.shrink_to_fit();

        bool refused = false;
        for (const std::uint64_t limit : {8u, 16u, 32u, 64u, 128u}) {
            SCOPED_TRACE(std::to_string(limit) + " MiB");
            run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, c.args, dir, limit * kMiB, false);
            if (run.status == c.ok && run.err.empty())
                continue; // it fitted
            refused = true;
            EXPECT_EQ(run.status, c.trouble) << run.err;
            EXPECT_TRUE(run.err.starts_with("torvex4-cli: ")) << run.err;
            EXPECT_TRUE(run.err.ends_with(std::string(": ") + msg::kNotEnoughMemory + "\n"))
                << run.err;
        }
        EXPECT_TRUE(refused) << "no limit was small enough to be refused";
    }
}

TEST_F(LargeFiles, LargerThanTheFormatCanAddressIsRefusedByItsSizeBeforeItIsRead) {
    const std::string track = dir / "huge.dat";
    // Well below the file's size: a read would fail as "Not enough memory".
    const std::uint64_t limit = kGiB / 2;
    struct Case {
        std::uint64_t size;
        FileLimit limit;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases{
        {4 * kGiB + 1, FileLimit::Track, {"check", track}},
        {4 * kGiB + 1, FileLimit::Track, {"check", "--fix", track}},
        {4 * kGiB + 1, FileLimit::Track, {"insert", track, magic}},
        {4 * kGiB + 1, FileLimit::Track, {"extract", track}},
        {2 * kGiB + 1, FileLimit::GP4Info, {"info", track}},
        {2 * kGiB + 1, FileLimit::GP4Info, {"info", track, "--set", "a=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        WriteSparseTrack(track, c.size);
        const CliRun run = RunUnderMemoryLimit(TORVEX4_CLI_EXE, c.args, dir, limit);
        EXPECT_EQ(run.status, 1);
        const std::string refusal = FileSizeRefusal(c.size, c.limit, track)->Message();
        EXPECT_EQ(run.err, ErrLine(track, refusal));
        EXPECT_NE(refusal.find(c.limit == FileLimit::Track ? "4 GiB (4294967296 bytes)"
                                                           : "2 GiB (2147483648 bytes)"),
                  std::string::npos)
            << refusal;
        EXPECT_EQ(fileio::FileSize(track), c.size);
    }
    // Exactly at the limits is not refused by the size (it needs the memory).
    EXPECT_FALSE(FileSizeRefusal(4 * kGiB, FileLimit::Track, track));
    EXPECT_FALSE(FileSizeRefusal(2 * kGiB, FileLimit::GP4Info, track));

    WriteSparseTrack(track, 4 * kGiB + 1);
    const CliRun batch = RunUnderMemoryLimit(TORVEX4_EXE, {track, magic}, dir, limit);
    // Refused like any file the batch mode does not insert into.
    EXPECT_EQ(batch.status, 2);
    EXPECT_NE(batch.err.find(FileSizeRefusal(4 * kGiB + 1, FileLimit::Track, track)->Message()),
              std::string::npos)
        << batch.err;
}

} // namespace

#else

#include <gtest/gtest.h>

TEST(CliLimitsProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests start torvex4-cli through a POSIX shell; on Windows "
                    "scripts/ci-windows runs the command-line round trip itself";
}

#endif
