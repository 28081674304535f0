// Track files: the checksum, the insertion plan, and the insertion on disk.
#include "core/InsertMagicData.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// Tests the track checksum, the in-memory insertion planner and the on-disk insertion of a
// compiled magic record. PlanInsertion decides where the record goes from two header offsets, the
// magic offset at byte 20 and the next-section offset at byte 24, both counted from the end of the
// 32-byte header. It either replaces a tagged record stored at the magic offset, up to the next
// section, or inserts the record before the next section; damaged headers are refused with a fault
// or a message. The on-disk tests run InsertMagicData in a temporary folder and check the written
// file, the backup, the messages shown, and that nothing else is left behind.
std::uint32_t Word(const fileio::Bytes& f, std::size_t pos) {
    return fileio::LoadU32(&f[pos]);
}

fileio::Bytes Body(std::size_t n, std::uint8_t seed) {
    fileio::Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 13);
    return b;
}

// A track with a stored record at magic offset 16 and the next section after it.
fileio::Bytes TrackWithStoredRecord(const fileio::Bytes& oldRecord, std::size_t tailSize = 40) {
    // The file holds 16 head bytes, the record, then the tail; magic offset 16 points at the
    // record, and the next section begins right after it, at file byte 48 plus the record size.
    const fileio::Bytes body = Joined({Body(16, 1), oldRecord, Body(tailSize, 99)});
    return MakeTrack(16, static_cast<std::uint32_t>(16 + oldRecord.size()), body);
}

std::string MagicText() {
    return MakeMagicText({1, -2, 3, 40000}, {"10,20", "30,40"});
}

} // namespace

TEST(TrackChecksum, KnownValues) {
    fileio::Bytes f{1, 2, 3, 4, 5, 0, 0, 0, 0};
    StoreChecksum(f);
    // The sums cover every byte but the last four: 1+2+3+4+5 = 15 is stored as 0x0F 0x00, and the
    // second sum follows as 0xE5 0x14.
    EXPECT_EQ(f, (fileio::Bytes{1, 2, 3, 4, 5, 0x0F, 0x00, 0xE5, 0x14}));
    EXPECT_TRUE(ChecksumIsRight(f));
    f[0] ^= 1;
    EXPECT_FALSE(ChecksumIsRight(f));

    // Four bytes: byte sum 0, rotating sum the value of byte 0.
    fileio::Bytes four{0x7A, 1, 2, 3};
    StoreChecksum(four);
    EXPECT_EQ(four, (fileio::Bytes{0, 0, 0x7A, 0}));
    // The sums wrap modulo 65536.
    fileio::Bytes big(70000, 0xFF);
    TrackChecksum sum = ComputeChecksum(big);
    // 69996 summed bytes of 0xFF give 17848980, which modulo 65536 is 23188 (0x5A94).
    EXPECT_EQ(sum.byteSum, static_cast<std::uint16_t>((70000 - 4) * 0xFF));
}

TEST(InsertionPlan, ReplacesAStoredRecordUpToTheNextSection) {
    fileio::Bytes track = TrackWithStoredRecord(MakeTaggedRecord(7, {{1, 2}, {3, 4}, {5, 6}}));
    fileio::Bytes rec = MakeTaggedRecord(50, {{9, 9}});
    // The old record has three bump pairs and the new one has one, so the file shrinks and
    // everything after the record shifts.
    Refusable<InsertionPlan> out = PlanInsertion(track, rec);
    ASSERT_TRUE(out) << out.refusal().Message();
    const fileio::Bytes& f = out->file;
    EXPECT_TRUE(out->replaced);
    // The magic offset stays 16, while the next-section offset moves to follow the new record.
    EXPECT_EQ(Word(f, 20), 16u);
    EXPECT_EQ(Word(f, 24), 16u + rec.size());
    EXPECT_EQ(Word(f, 8), f.size() - 4);
    EXPECT_TRUE(ChecksumIsRight(f));
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), f.begin() + 48));
    // Head and tail as they were; the other header bytes untouched.
    EXPECT_TRUE(std::equal(track.begin() + 28, track.begin() + 48, f.begin() + 28));
    // The 40-byte tail keeps its contents and now ends just before the checksum.
    EXPECT_TRUE(std::equal(track.end() - 44, track.end() - 4, f.end() - 44));
    // Only the first byte of each of these header words is compared.
    for (std::size_t i : {0u, 4u, 12u, 16u, 28u})
        EXPECT_EQ(f[i], track[i]) << i;
}

TEST(InsertionPlan, InsertsBeforeTheNextSectionWithoutAStoredRecord) {
    fileio::Bytes track = MakeTrack(3, 20, Body(60, 2)); // no tag at 3 + 32
    fileio::Bytes rec = MakeTaggedRecord(1, {});
    Refusable<InsertionPlan> out = PlanInsertion(track, rec);
    ASSERT_TRUE(out);
    const fileio::Bytes& f = out->file;
    EXPECT_FALSE(out->replaced);
    // With nothing replaced, the file grows by exactly the record's size.
    EXPECT_EQ(f.size(), track.size() + rec.size());
    // The record goes at the old next-section offset 20, which is file byte 52; that offset
    // becomes the magic offset, and the next section follows the record.
    EXPECT_EQ(Word(f, 20), 20u);
    EXPECT_EQ(Word(f, 24), 20u + rec.size());
    EXPECT_TRUE(std::equal(track.begin() + 32, track.begin() + 52, f.begin() + 32));
    EXPECT_TRUE(std::equal(rec.begin(), rec.end(), f.begin() + 52));
    EXPECT_TRUE(ChecksumIsRight(f));
}

TEST(InsertionPlan, AMagicOffsetAtOrPastTheEndMeansNoStoredRecord) {
    fileio::Bytes body = Body(40, 4);
    fileio::Bytes track = MakeTrack(0, 10, body);
    // atEnd is the file's end as an offset from byte 32, so atEnd - 4 points at the checksum.
    const std::uint32_t atEnd = static_cast<std::uint32_t>(track.size() - 32);
    // 0xFFFFFFE0 + 32 is exactly 2^32, which would wrap to 0 in 32-bit arithmetic and point into
    // the header; each of these offsets still counts as no stored record, and the record goes to
    // next offset 10.
    for (std::uint32_t magic : {atEnd - 4, atEnd, atEnd + 1, 0xFFFFFFE0u, 0xFFFFFFFFu}) {
        fileio::StoreU32(&track[20], magic);
        Refusable<InsertionPlan> out = PlanInsertion(track, MakeTaggedRecord(1, {}));
        ASSERT_TRUE(out) << magic;
        EXPECT_EQ(out->offset, 10u) << magic;
    }
}

TEST(InsertionPlan, AMagicTagThatWouldRunPastTheEndIsNoTrackFile) {
    fileio::Bytes track = MakeTrack(0, 10, Body(40, 4));
    // A tag starting at atChecksum fits in the file and counts as no record, as the test above
    // shows, but one starting 1 or 3 bytes later would run past the end.
    const std::uint32_t atChecksum = static_cast<std::uint32_t>(track.size() - 4 - 32);
    for (std::uint32_t magic : {atChecksum + 1, atChecksum + 3}) {
        fileio::StoreU32(&track[20], magic);
        Refusable<InsertionPlan> out = PlanInsertion(track, MakeTaggedRecord(1, {}));
        EXPECT_FALSE(out) << magic;
        ASSERT_TRUE(out.refusal().Fault()) << magic;
        EXPECT_EQ(out.refusal().Fault()->word, 20) << magic;
        // The fault names header word 20 and the tag's file position, magic + 32, computed in 64
        // bits so that it cannot wrap.
        EXPECT_EQ(out.refusal().Fault()->section, std::uint64_t{magic} + 32) << magic;
    }
}

TEST(InsertionPlan, InsertingTwiceGivesTheSameFile) {
    fileio::Bytes track = MakeTrack(0, 8, Body(30, 3));
    fileio::Bytes rec = MakeTaggedRecord(5, {{1, 1}});
    fileio::Bytes once = PlanInsertion(track, rec)->file;
    // Inserting into a file that already holds the same record replaces that record, so the result
    // does not change.
    fileio::Bytes twice = PlanInsertion(once, rec)->file;
    EXPECT_EQ(once, twice);
    // A smaller record in its place shrinks the file accordingly.
    fileio::Bytes smaller = PlanInsertion(once, MakeTaggedRecord(5, {}))->file;
    // One bump pair is two 16-bit words, so dropping it removes 4 bytes.
    EXPECT_EQ(smaller.size(), once.size() - 4);
    EXPECT_TRUE(ChecksumIsRight(smaller));
}

// One header case for the parameterised test below: the two offsets to write into the header and
// the expected outcome.
struct DamagedHeader {
    const char* name;
    std::uint32_t magic;
    std::uint32_t next;
    int faultWord; // 20 or 24: not a track file; 0: refused with a message; -1: accepted
};

// gtest calls this to print the parameter when a case fails.
void PrintTo(const DamagedHeader& c, std::ostream* os) {
    *os << c.name << " (magic " << c.magic << ", next " << c.next << ", fault word " << c.faultWord
        << ")";
}

class DamagedHeaders : public ::testing::TestWithParam<DamagedHeader> {};

TEST_P(DamagedHeaders, AreRefusedBeforeAnythingIsBuilt) {
    // 32 + 16 bytes of body, a stored tag at magic offset 8, 4 checksum bytes: 52 bytes.
    fileio::Bytes body = Body(16, 6);
    // A tag at body offset 8 is a stored record at file byte 40, so a next offset at or before 8
    // falls on or before that record.
    std::copy(kMagicTag.begin(), kMagicTag.end(), body.begin() + 8);
    fileio::Bytes track = MakeTrack(GetParam().magic, GetParam().next, body);
    Refusable<InsertionPlan> out = PlanInsertion(track, MakeTaggedRecord(1, {}));
    if (GetParam().faultWord < 0) {
        EXPECT_TRUE(out);
        return;
    }
    EXPECT_FALSE(out);
    if (GetParam().faultWord > 0) {
        ASSERT_TRUE(out.refusal().Fault());
        EXPECT_EQ(out.refusal().Fault()->kind, TrackFault::Kind::SectionPastEnd);
        EXPECT_EQ(out.refusal().Fault()->word, GetParam().faultWord);
        // The checksum of the 52-byte track starts at 32 + 16 = 48.
        EXPECT_EQ(out.refusal().Fault()->checksumAt, 48u);
        EXPECT_EQ(out.refusal().Message(), TrackFaultText(*out.refusal().Fault(), ""));
    } else {
        EXPECT_FALSE(out.refusal().Fault());
        EXPECT_EQ(out.refusal().Message(), msg::kNextBeforeMagic);
    }
}

// Offset 16 is the checksum: next may equal 16 but not 17 or more. Magic 99 lies past the end, so
// nothing is stored there and only next is checked. Magic 18 puts a tag at file bytes 50 to 53,
// past the end. Magic 16 at the checksum counts as no stored record, so next equal to it is
// accepted.
INSTANTIATE_TEST_SUITE_P(Headers, DamagedHeaders,
                         ::testing::Values(DamagedHeader{"NextSectionPastTheEnd", 8, 21, 24},
                                           DamagedHeader{"NextOffsetNear2To32", 8, 0xFFFFFFF0u, 24},
                                           DamagedHeader{"NextOffset2To32Minus1", 99, 0xFFFFFFFFu,
                                                         24},
                                           DamagedHeader{"NextBeforeTheStoredRecord", 8, 4, 0},
                                           DamagedHeader{"NextWhereTheStoredRecordStarts", 8, 8, 0},
                                           DamagedHeader{"NoRoomForTheChecksum", 8, 17, 24},
                                           DamagedHeader{"NextAtTheVeryEnd", 99, 20, 24},
                                           DamagedHeader{"TagReadPastTheEnd", 18, 12, 20},
                                           DamagedHeader{"BothSectionsAtTheChecksum", 16, 16, -1}),
                         testsupport::CaseName());

TEST(InsertionPlan, AFileShorterThanHeaderAndChecksumIsNoTrackFile) {
    // 35 is one byte short of the 36 bytes of header and checksum that MakeTrack gives for an
    // empty body, and each size is reported back in the fault.
    for (std::size_t size : {0u, 27u, 35u}) {
        Refusable<InsertionPlan> out =
            PlanInsertion(fileio::Bytes(size, 0), MakeTaggedRecord(1, {}));
        EXPECT_FALSE(out);
        ASSERT_TRUE(out.refusal().Fault()) << size;
        EXPECT_EQ(out.refusal().Fault()->kind, TrackFault::Kind::TooShort);
        EXPECT_EQ(out.refusal().Fault()->size, size);
    }
    EXPECT_TRUE(PlanInsertion(MakeTrack(0, 0, {}), MakeTaggedRecord(1, {})));
}

TEST(BackupPath, ReplacesTheLastExtension) {
    EXPECT_EQ(BackupPathFor("/a/track.dat"), "/a/track.bak");
    EXPECT_EQ(BackupPathFor("/a/track.x.dat"), "/a/track.x.bak");
    // The dot in the folder name is not an extension, so a name without one gets .bak appended.
    EXPECT_EQ(BackupPathFor("/a.b/track"), "/a.b/track.bak");
}

class InsertOnDisk : public ::testing::Test {
  protected:
    // Each test starts from a magic text file and a track holding a stored record, and keeps the
    // track's bytes in original for comparison.
    void SetUp() override {
        WriteText(magic, MagicText());
        original = TrackWithStoredRecord(MakeTaggedRecord(7, {{1, 2}}));
        WriteBytes(track, original);
    }
    RecordingUi ui;
    TempDir dir;
    std::string magic = dir / "m.md3";
    std::string track = dir / "track.dat";
    fileio::Bytes original;

    std::vector<std::string> FilesInDir() { return FileNamesIn(dir.Path()); }
};

TEST_F(InsertOnDisk, InsertsReportsDoneAndLeavesNoOtherFile) {
    ASSERT_TRUE(InsertMagicData(magic, track));
    fileio::Bytes f = ReadBytes(track);
    EXPECT_TRUE(ChecksumIsRight(f));
    EXPECT_EQ(Word(f, 8), f.size() - 4);
    EXPECT_EQ(ui.status, "Done.");
    // The busy state is set once and cleared once.
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
    // No temporary or backup file remains beside the two files the fixture wrote.
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"m.md3", "track.dat"}));
}

TEST_F(InsertOnDisk, BackupCopiesTheOriginalAndReplacesAnOldBackup) {
    WriteBytes(dir / "track.bak", {1, 2, 3});
    ui.backup = true;
    ASSERT_TRUE(InsertMagicData(magic, track));
    EXPECT_EQ(ReadBytes(dir / "track.bak"), original);
    EXPECT_NE(ReadBytes(track), original);
}

TEST_F(InsertOnDisk, ABackupThatCannotBeMadeLeavesTheTrackUnchanged) {
    std::filesystem::create_directory(dir / "track.bak"); // a folder where the copy should go
    ui.backup = true;
    // The failed backup stops the insertion before the track is touched, shows one message naming
    // the backup path, and sets no status.
    EXPECT_FALSE(InsertMagicData(magic, track));
    EXPECT_EQ(ReadBytes(track), original);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].second.find("track.bak"), std::string::npos);
    EXPECT_EQ(ui.status, "");
}

TEST_F(InsertOnDisk, RefusalsShowAMessageAndChangeNothing) {
    EXPECT_FALSE(InsertMagicData(dir / "none.md3", track));
    EXPECT_FALSE(InsertMagicData(magic, dir / "none.dat"));
    WriteText(dir / "bad.md3", "[GP4 Magic File]\r\n");
    EXPECT_FALSE(InsertMagicData(dir / "bad.md3", track));
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].second, "File not found!");
    EXPECT_EQ(ui.messages[1].second, "File not found!");
    EXPECT_EQ(ui.messages[2].second, "This file doesn't appear to be a valid GP4 Magic file!");
    // Each message carries the file it is about.
    EXPECT_EQ(ui.messagePaths,
              (std::vector<std::string>{dir / "none.md3", dir / "none.dat", dir / "bad.md3"}));
    EXPECT_EQ(ui.status, "");
    EXPECT_EQ(ReadBytes(track), original);
}

// Permission bits, symbolic links and a file-size limit are POSIX matters.
#ifndef _WIN32
TEST_F(InsertOnDisk, AReadOnlyTrackBecomesOwnerWritableAndKeepsItsOtherBits) {
    ::chmod(track.c_str(), 0444);
    // Mode 0444 becomes 0644: owner write is added and the other permission bits are kept.
    ASSERT_TRUE(InsertMagicData(magic, track));
    struct stat st;
    ASSERT_EQ(::stat(track.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(InsertOnDisk, ASymbolicLinkIsFollowedAndKept) {
    std::filesystem::create_symlink("track.dat", dir / "link.dat");
    ASSERT_TRUE(InsertMagicData(magic, dir / "link.dat"));
    // The link is not replaced by a plain file; the new contents go to its target.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.dat"));
    EXPECT_NE(ReadBytes(track), original);
    EXPECT_TRUE(ChecksumIsRight(ReadBytes(track)));
}

// A real fault in the middle of the write: a child process whose file-size
// limit is below the new file's size.
TEST_F(InsertOnDisk, AWriteFailureLeavesTheTrackByteForByteAsBefore) {
    fileio::Bytes big = MakeTrack(0, 0, Body(200000, 8));
    WriteBytes(track, big);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits of 100000 bytes, below the size of the file already written, so the
        // rewrite must fail partway.
        struct rlimit limit {
            100000, 100000
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // Exit codes: 0 for IoError 101, 4 when the insertion returned, 5 for another IoError
        // code, 3 for any other exception.
        int status = 3;
        try {
            InsertMagicData(magic, track);
            status = 4; // success should have been impossible
        } catch (const IoError& e) {
            status = e.Code() == 101 ? 0 : 5;
        } catch (...) {
        }
        ::_exit(status);
    }
    int status = 0;
    // The parent waits for the child, then checks that the failed write left the track and the
    // folder exactly as they were.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw the \"Disk full\" I/O error";
    EXPECT_EQ(ReadBytes(track), big);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"m.md3", "track.dat"}));
}
#endif
