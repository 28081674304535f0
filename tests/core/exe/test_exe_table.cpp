// The track table of GP4.EXE and the command that writes a built-in record
// as a magic text file, on a synthetic executable made here: a sparse file of
// the supported size holding the table and 17 records.
#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using Bumps = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// A record without the tag.
fileio::Bytes MakeRecord(std::uint8_t seed, const Bumps& bumps) {
    // MakeTaggedRecord puts the tag in the first four bytes; the executable holds records without
    // it, so those bytes are dropped.
    fileio::Bytes r = MakeTaggedRecord(seed, bumps);
    return fileio::Bytes(r.begin() + 4, r.end());
}

// Bytes to be written at a file offset; WriteExe places them in vector order, so a later blob at
// the same offset overwrites an earlier one.
struct Blob {
    std::uint64_t offset;
    fileio::Bytes bytes;
};

// What a synthetic GP4.EXE holds: the 17 addresses and the bytes placed.
struct ExeLayout {
    std::array<std::uint32_t, kTrackCount + 1> address{}; // 1-based
    std::vector<Blob> blobs;
    std::array<fileio::Bytes, kTrackCount + 1> records; // as placed, 1-based
};

// File offset of track 1's record; the addresses in the table are file offsets plus
// kGp4ExeImageBase.
constexpr std::uint64_t kFirstRecord = 0x300000;

// Records laid out one after the other with four bytes between them, as the
// game's build has them. Track k has k % 4 bump pairs, track 17 five.
ExeLayout StandardLayout() {
    ExeLayout layout;
    std::uint64_t at = kFirstRecord;
    for (int k = 1; k <= kTrackCount; ++k) {
        Bumps bumps;
        // Tracks 1 to 16 get 0 to 3 pairs; track 17's five pairs give it a length of 318, which no
        // other track has.
        const int pairs = k == kTrackCount ? 5 : k % 4;
        for (int i = 0; i < pairs; ++i)
            bumps.emplace_back(static_cast<std::uint16_t>(100 * k + i),
                               static_cast<std::uint16_t>(60000 + i));
        At(layout.records, k) = MakeRecord(static_cast<std::uint8_t>(k * 13), bumps);
        At(layout.address, k) = static_cast<std::uint32_t>(at + kGp4ExeImageBase);
        layout.blobs.push_back({at, At(layout.records, k)});
        // Four filler bytes follow each record, and at moves past them: track 2 starts at 0x300000
        // plus the size of record 1 plus 4.
        layout.blobs.push_back({at + At(layout.records, k).size(), {0xAB, 0xCD, 0xEF, 0x12}});
        at += At(layout.records, k).size() + 4;
    }
    return layout;
}

void WriteExe(const std::string& path, const ExeLayout& layout, std::uint64_t size = kGp4ExeSize) {
    {
        // Opening with trunc creates or empties the file; the fstream below opens with in|out,
        // which needs the file to exist already.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(out);
    }
    // Written at their places, then the file is cut or extended (sparsely) to
    // its size; blobs beyond the size are cut off with it.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    // Entry k goes at 4*(k-1): the addresses of tracks 1 to 17, with nothing before track 1.
    fileio::Bytes table(kGp4ExeTableSize);
    for (int k = 1; k <= kTrackCount; ++k)
        fileio::StoreU32(&table[4 * static_cast<std::size_t>(k - 1)], At(layout.address, k));
    out.seekp(static_cast<std::streamoff>(kGp4ExeTableOffset));
    out.write(reinterpret_cast<const char*>(table.data()),
              static_cast<std::streamsize>(table.size()));
    for (const Blob& b : layout.blobs) {
        out.seekp(static_cast<std::streamoff>(b.offset));
        out.write(reinterpret_cast<const char*>(b.bytes.data()),
                  static_cast<std::streamsize>(b.bytes.size()));
    }
    out.close();
    ASSERT_FALSE(out.fail());
    // Resizing after all writes sets the exact size, so sizes other than kGp4ExeSize can be tested
    // with the same blobs; an extended part reads as zeros.
    fs::resize_file(path, size);
}

// Values no read would produce, so a test can see whether the table was written at all.
TrackTableArray Sentinel() {
    TrackTableArray t;
    for (int k = 0; k <= kTrackCount; ++k)
        At(t, k) = {1000 + k, 2000 + k};
    return t;
}

bool SameTable(const TrackTableArray& a, const TrackTableArray& b) {
    // Index 0 is not compared; only tracks 1 to 17 are.
    for (int k = 1; k <= kTrackCount; ++k)
        if (At(a, k).offset != At(b, k).offset || At(a, k).length != At(b, k).length)
            return false;
    return true;
}

// The file still has the mode 0444 it was given.
void ExpectReadOnly(const std::string& path) {
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
#ifdef _WIN32 // only the read-only attribute; an .exe always shows execute bits
    EXPECT_EQ(st.st_mode & 0222, 0u);
#else
    EXPECT_EQ(st.st_mode & 07777, 0444u);
#endif
}

class ExeTable : public ::testing::Test {
  protected:
    // The table is a global; filling it before and clearing it after each test keeps one test's
    // read from reaching the next.
    void SetUp() override { kestrum::TrackTable = Sentinel(); }
    void TearDown() override { kestrum::TrackTable = {}; }
    // dir is declared before exe so it is built first, since exe's initialiser uses it.
    TempDir dir;
    std::string exe = dir / "GP4.EXE";
};

} // namespace

TEST_F(ExeTable, ReadsTheOffsetsAndLengthsOfAll17Records) {
    const ExeLayout layout = StandardLayout();
    WriteExe(exe, layout);
    ASSERT_TRUE(ReadExeTrackTable(exe));
    // Offsets are the addresses minus the image base; lengths are the sizes of the records as
    // placed.
    for (int k = 1; k <= kTrackCount; ++k) {
        EXPECT_EQ(At(kestrum::TrackTable, k).offset,
                  static_cast<std::int32_t>(At(layout.address, k) - kGp4ExeImageBase))
            << "track " << k;
        EXPECT_EQ(At(kestrum::TrackTable, k).length,
                  static_cast<std::int32_t>(At(layout.records, k).size()))
            << "track " << k;
    }
    // 318 is the 298 of a record without pairs plus four bytes for each of the five pairs.
    EXPECT_EQ(kestrum::TrackTable[kTrackCount].length, 318); // five bump pairs
}

struct SizeChange {
    const char* name;
    int bytes; // added to the supported size
};
void PrintTo(const SizeChange& c, std::ostream* os) {
    *os << c.name << " (" << std::showpos << c.bytes << std::noshowpos << " bytes)";
}

class ExeOfAnotherSize : public ExeTable, public ::testing::WithParamInterface<SizeChange> {};

TEST_P(ExeOfAnotherSize, IsRefusedAndTheTableKeepsItsContents) {
    // The size is kGp4ExeSize plus or minus one byte; such a file is refused before the table is
    // touched, so the sentinel values remain.
    WriteExe(exe, StandardLayout(),
             static_cast<std::uint64_t>(static_cast<std::int64_t>(kGp4ExeSize) + GetParam().bytes));
    EXPECT_FALSE(ReadExeTrackTable(exe));
    EXPECT_TRUE(SameTable(kestrum::TrackTable, Sentinel()));
}

INSTANTIATE_TEST_SUITE_P(OneByte, ExeOfAnotherSize,
                         ::testing::Values(SizeChange{"Shorter", -1}, SizeChange{"Longer", 1}),
                         testsupport::CaseName());

TEST_F(ExeTable, Record17EndsAtTheFirstTerminatorAfterItsFixedPart) {
    // 0xFFFF words all through the fixed part do not end it.
    ExeLayout layout = StandardLayout();
    const std::uint64_t at = layout.address[kTrackCount] - kGp4ExeImageBase;
    // A fixed part of all 0xFF bytes, then 0xFFFF and two more bytes; pushed after the standard
    // blobs, it overwrites record 17 as placed.
    fileio::Bytes record(kMagicFixedSize, 0xFF);
    record.insert(record.end(), {0xFF, 0xFF, 0x01, 0x02});
    layout.blobs.push_back({at, record});
    WriteExe(exe, layout);
    ASSERT_TRUE(ReadExeTrackTable(exe));
    // 298 is the fixed part plus the first 0xFFFF after it; the 0xFFFF words inside the fixed part
    // and the bytes 01 02 after the terminator are not counted.
    EXPECT_EQ(kestrum::TrackTable[kTrackCount].length, 298);

    // Inside the bump table a 0xFFFF ends it even as the second word of a pair.
    record.resize(kMagicFixedSize);
    // Pair 0x0005 then 0xFFFF: the scan stops at the pair's second word, giving the fixed part
    // plus four bytes, 300.
    record.insert(record.end(), {0x05, 0x00, 0xFF, 0xFF, 0x07, 0x00, 0xFF, 0xFF});
    layout.blobs.push_back({at, record});
    WriteExe(exe, layout);
    ASSERT_TRUE(ReadExeTrackTable(exe));
    EXPECT_EQ(kestrum::TrackTable[kTrackCount].length, 300);
}

TEST_F(ExeTable, Record17WithoutTerminatorBeforeTheEndIsAReadBeyondTheEnd) {
    // Record 17 placed at the very end of the file with no 0xFFFF after its
    // fixed part: offsets and lengths 1 to 16 are new, length 17 keeps its old one.
    ExeLayout layout = StandardLayout();
    // Record 17 starts kMagicFixedSize + 10 bytes before the end and all its bytes are 0x11, so
    // the search for 0xFFFF runs off the file.
    const std::uint64_t at = kGp4ExeSize - kMagicFixedSize - 10;
    layout.address[kTrackCount] = static_cast<std::uint32_t>(at + kGp4ExeImageBase);
    layout.blobs.push_back({at, fileio::Bytes(kMagicFixedSize + 10, 0x11)});
    WriteExe(exe, layout);
    EXPECT_EQ(IoCodeOf([&] { ReadExeTrackTable(exe); }), IoError::kReadBeyondEnd);
    // Track 17's offset is stored before its length is found, so the failure leaves a new offset
    // beside the sentinel length.
    EXPECT_EQ(kestrum::TrackTable[kTrackCount].offset, static_cast<std::int32_t>(at));
    EXPECT_EQ(kestrum::TrackTable[kTrackCount].length, Sentinel()[kTrackCount].length);
    EXPECT_EQ(kestrum::TrackTable[1].length, static_cast<std::int32_t>(layout.records[1].size()));
}

struct Record17Address {
    const char* name;
    std::uint32_t address;
};
void PrintTo(const Record17Address& c, std::ostream* os) {
    *os << c.name << " (address 0x" << std::hex << c.address << std::dec << ")";
}

class Record17Outside : public ExeTable, public ::testing::WithParamInterface<Record17Address> {};

TEST_P(Record17Outside, IsAReadBeyondTheEnd) {
    ExeLayout layout = StandardLayout();
    // The address goes into the table unchanged, replacing the one for record 17.
    layout.address[kTrackCount] = GetParam().address;
    WriteExe(exe, layout);
    EXPECT_EQ(IoCodeOf([&] { ReadExeTrackTable(exe); }), IoError::kReadBeyondEnd);
}

// FixedPartPastTheEnd leaves only 100 bytes, fewer than the fixed part; AtTheEnd starts exactly at
// the end; FarBeyond is the highest 32-bit address.
INSTANTIATE_TEST_SUITE_P(
    Addresses, Record17Outside,
    ::testing::Values(
        Record17Address{"FixedPartPastTheEnd",
                        static_cast<std::uint32_t>(kGp4ExeImageBase + kGp4ExeSize - 100)},
        Record17Address{"AtTheEnd", static_cast<std::uint32_t>(kGp4ExeImageBase + kGp4ExeSize)},
        Record17Address{"FarBeyond", 0xFFFFFFFFu},
        // Below the image base: a negative offset.
        Record17Address{"BelowTheImageBase", 0x00000010u}),
    testsupport::CaseName());

TEST_F(ExeTable, AMissingFileIsAnIoErrorAndLeavesTheTable) {
    // The file is never created here, so the read fails with the not-found code before any entry
    // is written.
    EXPECT_EQ(IoCodeOf([&] { ReadExeTrackTable(exe); }), IoError::kFileNotFound);
    EXPECT_TRUE(SameTable(kestrum::TrackTable, Sentinel()));
}

TEST_F(ExeTable, AReadOnlyExeIsReadAndKeepsItsModeAndContents) {
    WriteExe(exe, StandardLayout());
    // With mode 0444 the read must open the file without asking for write access, and its bytes
    // and mode must stay as they were.
    ASSERT_EQ(::chmod(exe.c_str(), 0444), 0);
    const fileio::Bytes before = ReadBytes(exe);
    ASSERT_TRUE(ReadExeTrackTable(exe));
    ExpectReadOnly(exe);
    EXPECT_EQ(ReadBytes(exe), before);
}

TEST(MagicFileName, IsTheTrackNumberInTwoDigits) {
    // One-digit numbers get a leading zero; 10 to 17 are used as they are.
    EXPECT_EQ(MagicFileNameForTrack(1), "magic4_01.md3");
    EXPECT_EQ(MagicFileNameForTrack(7), "magic4_07.md3");
    EXPECT_EQ(MagicFileNameForTrack(10), "magic4_10.md3");
    EXPECT_EQ(MagicFileNameForTrack(17), "magic4_17.md3");
}

namespace {

// Runs the command inside a scratch folder, the process's current folder
// being restored afterwards.
class CreateFromExe : public ::testing::Test {
  protected:
    void SetUp() override {
        // Cleared, then filled from the executable written here, so each command in these tests
        // works on this layout's table.
        kestrum::TrackTable = {};
        WriteExe(exe, layout);
        ASSERT_TRUE(ReadExeTrackTable(exe));
        fs::create_directory(out);
        previous = fs::current_path();
        // The command writes into the current folder, so the tests move into out and check what
        // appears there.
        fs::current_path(out);
    }
    void TearDown() override {
        // Restored here, before the fixture's members, the scratch folder among them, are
        // destroyed after TearDown returns.
        fs::current_path(previous);
        kestrum::TrackTable = {};
    }
    std::string Run(const std::string& answer) {
        // The lambda stands in for the question to the user and answers with the given text.
        return CreateMagicFileFromExe(exe, [&] { return answer; });
    }
    std::vector<std::string> FilesWritten() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            names.push_back(e.path().filename().string());
        return names;
    }
    // The tag and the record the written text compiles back to.
    fileio::Bytes Compiled(const std::string& name) const {
        fileio::Bytes text = ReadBytes(out + "/" + name);
        auto rec = CompileMagicRecord(text);
        // A text that does not compile yields empty bytes, which then fail the comparison instead
        // of dereferencing an empty result.
        return rec ? *rec : fileio::Bytes{};
    }
    fileio::Bytes Tagged(int track) const {
        // The compiled record carries the tag, so the expected value is the tag followed by the
        // record placed in the executable.
        return Joined(
            {fileio::Bytes(kMagicTag.begin(), kMagicTag.end()), At(layout.records, track)});
    }

    RecordingUi ui;
    TempDir dir;
    // dir is declared before exe and out, whose initialisers use it.
    std::string exe = dir / "GP4.EXE";
    std::string out = dir / "out";
    ExeLayout layout = StandardLayout();
    fs::path previous;
};

} // namespace

TEST_F(CreateFromExe, Track5WritesATextThatCompilesBackToTheRecordInTheExe) {
    EXPECT_EQ(Run("5"), "magic4_05.md3");
    EXPECT_EQ(FilesWritten(), std::vector<std::string>{"magic4_05.md3"});
    EXPECT_EQ(Compiled("magic4_05.md3"), Tagged(5));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(CreateFromExe, ABuiltInRecordIsWrittenIntoTheFolderGivenWithoutMovingTheCurrentOne) {
    const std::string other = dir / "other";
    fs::create_directory(other);
    // Writes into the given folder directly; the current folder, out, stays current and gets
    // nothing.
    const std::string written = WriteBuiltInMagicFile(exe, 9, other, false);
    // The returned path is the given folder joined with the name for track 9.
    EXPECT_EQ(written, dir / "other/magic4_09.md3");
    EXPECT_EQ(fs::current_path(), fs::path(out));
    EXPECT_TRUE(FilesWritten().empty());
    auto rec = CompileMagicRecord(ReadBytes(written));
    ASSERT_TRUE(rec);
    EXPECT_EQ(*rec, Tagged(9));
}

struct TrackAnswer {
    const char* text;
    int track;
};
void PrintTo(const TrackAnswer& c, std::ostream* os) {
    *os << testsupport::Quoted(c.text) << " gives track " << c.track;
}

class CreateFromExeAnswer : public CreateFromExe,
                            public ::testing::WithParamInterface<TrackAnswer> {};

TEST_P(CreateFromExeAnswer, SelectsTheTrack) {
    const std::string name = MagicFileNameForTrack(GetParam().track);
    EXPECT_EQ(Run(GetParam().text), name);
    EXPECT_EQ(Compiled(name), Tagged(GetParam().track));
}

// A leading space or plus sign, a leading zero and the hex forms $11, x11 and 0x11 (17) are
// accepted; 1, 10 and 16 check the low end and two digits.
INSTANTIATE_TEST_SUITE_P(Texts, CreateFromExeAnswer,
                         ::testing::Values(TrackAnswer{" 5", 5}, TrackAnswer{"+5", 5},
                                           TrackAnswer{"05", 5}, TrackAnswer{"$11", 17},
                                           TrackAnswer{"x11", 17}, TrackAnswer{"0x11", 17},
                                           TrackAnswer{"1", 1}, TrackAnswer{"10", 10},
                                           TrackAnswer{"16", 16}),
                         testsupport::NameFrom<&TrackAnswer::text>());

class CreateFromExeRefusedAnswer : public CreateFromExe,
                                   public ::testing::WithParamInterface<std::string> {};

TEST_P(CreateFromExeRefusedAnswer, WritesAndShowsNothing) {
    EXPECT_EQ(Run(GetParam()), "");
    EXPECT_TRUE(FilesWritten().empty());
    EXPECT_TRUE(ui.messages.empty());
}

// Refused: a trailing space, empty text, letters, 0 and 18 outside 1 to 17, a negative number,
// trailing letters, and $12, which is 18.
INSTANTIATE_TEST_SUITE_P(Texts, CreateFromExeRefusedAnswer,
                         ::testing::Values("5 ", "", "abc", "0", "18", "-3", "5x", "$12"),
                         testsupport::CaseName());

TEST_F(CreateFromExe, ACancelledQuestionGivesTrack1) {
    // The question through the user interface, cancelled: its initial text.
    EXPECT_EQ(CreateMagicFileFromExe(exe, AskTrackNumberThroughUi), "magic4_01.md3");
    ASSERT_EQ(ui.textQuestions.size(), 1u);
    // The recorded question holds its title, prompt and initial text, separated by '|'.
    EXPECT_EQ(ui.textQuestions[0], "Create Magic file from GP4.EXE|Track number (1-17) : |1");
    EXPECT_EQ(Compiled("magic4_01.md3"), Tagged(1));
}

TEST_F(CreateFromExe, OverwritesAFileOfTheSameName) {
    // A file already there is replaced by the new text.
    WriteText(out + "/magic4_17.md3", "older text");
    EXPECT_EQ(Run("17"), "magic4_17.md3");
    EXPECT_EQ(Compiled("magic4_17.md3"), Tagged(17));
}

TEST_F(CreateFromExe, AReadOnlyExeServesTheCommandUnchanged) {
    // The command only reads the executable, so a read-only one serves it and keeps its mode.
    ASSERT_EQ(::chmod(exe.c_str(), 0444), 0);
    EXPECT_EQ(Run("3"), "magic4_03.md3");
    ExpectReadOnly(exe);
}

TEST_F(CreateFromExe, AnExeThatHasGoneIsAnIoErrorAndWritesNothing) {
    fs::remove(exe);
    // The table was read in SetUp, but running the command opens the executable again, and its
    // absence raises the not-found code before any file is written.
    EXPECT_EQ(IoCodeOf([&] { Run("4"); }), IoError::kFileNotFound);
    EXPECT_TRUE(FilesWritten().empty());
}

struct BadEntry {
    const char* name;
    std::int64_t offset; // relative to the file's end when fromEnd
    bool fromEnd;
    std::int32_t length;
    const char* message;
};
void PrintTo(const BadEntry& c, std::ostream* os) {
    *os << c.name << " (offset " << c.offset << (c.fromEnd ? " from the end" : "") << ", length "
        << c.length << ")";
}

class CreateFromExeBadEntry : public CreateFromExe,
                              public ::testing::WithParamInterface<BadEntry> {};

TEST_P(CreateFromExeBadEntry, IsRefusedWithAMessageAndWritesNothing) {
    const BadEntry& bad = GetParam();
    // Entries marked fromEnd are measured from kGp4ExeSize: -298 from the end gives the offset
    // kGp4ExeSize - 298.
    const std::int64_t base = bad.fromEnd ? static_cast<std::int64_t>(kGp4ExeSize) : 0;
    // Overwrites the entry read in SetUp, so the command meets a bad entry for track 3.
    kestrum::TrackTable[3] = {static_cast<std::int32_t>(base + bad.offset), bad.length};
    EXPECT_EQ(Run("3"), "");
    EXPECT_TRUE(FilesWritten().empty());
    ASSERT_EQ(ui.messages.size(), 1u) << bad.name;
    EXPECT_EQ(ui.messages[0].first, MessageType::Error);
    // The shown message is the one TrackEntryProblem gives for the same entry and file size.
    EXPECT_EQ(ui.messages[0].second,
              TrackEntryProblem(3, kestrum::TrackTable[3], kGp4ExeSize)->Message());
    // The message names the track and its cause.
    EXPECT_NE(ui.messages[0].second.find("track 3"), std::string::npos);
    EXPECT_NE(ui.messages[0].second.find(bad.message), std::string::npos) << bad.name;
}

// 298 is the smallest record; FarPastTheEnd's 0x1000 + 0x7FFFFFFF does not fit an int32 and is
// still reported as past the end.
INSTANTIATE_TEST_SUITE_P(
    Entries, CreateFromExeBadEntry,
    ::testing::Values(BadEntry{"NegativeOffset", -1, false, 298, "outside the file"},
                      BadEntry{"OffsetAtTheEnd", 0, true, 298, "outside the file"},
                      BadEntry{"TooShort", 0x1000, false, 297, "less than the 298 bytes"},
                      BadEntry{"NeverRead", 0, false, 0, "less than the 298 bytes"},
                      BadEntry{"NegativeLength", 0x1000, false, -4, "less than the 298 bytes"},
                      BadEntry{"OneBytePastTheEnd", -298, true, 299, "past the end"},
                      BadEntry{"FarPastTheEnd", 0x1000, false, 0x7FFFFFFF, "past the end"}),
    testsupport::CaseName());

TEST_F(CreateFromExe, ARecordEndingAtTheEndOfTheFileIsWritten) {
    // Offset size - 302 with length 302 ends exactly at the end of the file, which is allowed.
    kestrum::TrackTable[2] = {static_cast<std::int32_t>(kGp4ExeSize - 302), 302};
    EXPECT_EQ(Run("2"), "magic4_02.md3");
    EXPECT_TRUE(ui.messages.empty());
    // The sparse end of the file is zeros: one bump pair 0,0 and a zero "terminator".
    const std::string text = ReadText(out + "/magic4_02.md3");
    EXPECT_NE(text.find("[bumptable]\r\n\r\n0,0\r\n"), std::string::npos);
}

TEST(TrackEntry, TheLimitsOfAGoodEntry) {
    const std::uint64_t size = 1000;
    // With a 1000-byte file, 702 + 298 ends at 1000 and is good, 703 + 298 ends one byte past, and
    // 297 is below the 298-byte minimum.
    EXPECT_FALSE(TrackEntryProblem(1, {0, 298}, size));
    EXPECT_FALSE(TrackEntryProblem(1, {702, 298}, size));
    EXPECT_TRUE(TrackEntryProblem(1, {703, 298}, size));
    EXPECT_TRUE(TrackEntryProblem(1, {0, 297}, size));
    // INT32_MIN is written as -2147483647 - 1 because the literal 2147483648 does not fit an int;
    // a negative offset is a problem.
    EXPECT_TRUE(TrackEntryProblem(1, {-2147483647 - 1, 298}, size));
}
