// Checking and repairing a track file's checksum and header word at 8.
#include "core/base/IoError.h"
#include "core/track/TrackCheck.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tests the in-memory check and repair of a track file's trailing checksum and of the header size
// word, which in a right file equals the file size minus 4. CheckTrack reports each part
// separately, so one fault can be told from the other. RepairTrack and RepairTrackFile bring a
// damaged file back to the exact form MakeTrack writes, and the file-based repair leaves a right
// file as it is.
fileio::Bytes GoodTrack() {
    return MakeTrack(0, 40, fileio::Bytes(40, 0x5A));
}

} // namespace

TEST(TrackCheck, AWellWrittenTrackIsRight) {
    const fileio::Bytes track = GoodTrack();
    const TrackCheckResult r = CheckTrack(track);
    EXPECT_TRUE(r.AllRight());
    EXPECT_EQ(r.sizeWord, track.size() - 4);
    EXPECT_EQ(r.expectedSizeWord, track.size() - 4);
}

TEST(TrackCheck, EachFaultIsToldApart) {
    fileio::Bytes badSum = GoodTrack();
    badSum[33] ^= 1; // a body byte changed behind the checksum's back
    TrackCheckResult r = CheckTrack(badSum);
    EXPECT_FALSE(r.ChecksumRight());
    EXPECT_TRUE(r.SizeWordRight());
    // The stored byte sum is the 16-bit word in the first two of the last four bytes, and the
    // computed sum must match the oracle's ComputeChecksum.
    EXPECT_EQ(r.stored.byteSum, fileio::LoadU16(&badSum[badSum.size() - 4]));
    EXPECT_EQ(r.computed.byteSum, ComputeChecksum(badSum).byteSum);

    fileio::Bytes badWord = GoodTrack();
    // kChecksumOffsetWord is the header word that must equal the size minus 4; the value 7 cannot
    // match it.
    fileio::StoreU32(&badWord[kChecksumOffsetWord], 7);
    StoreChecksum(badWord); // the checksum agrees with the wrong word
    r = CheckTrack(badWord);
    EXPECT_TRUE(r.ChecksumRight());
    EXPECT_FALSE(r.SizeWordRight());
    EXPECT_EQ(r.sizeWord, 7u);

    // A checksum stored with its two words swapped is wrong too.
    fileio::Bytes swapped = GoodTrack();
    const std::size_t end = swapped.size() - 4;
    std::swap(swapped[end], swapped[end + 2]);
    std::swap(swapped[end + 1], swapped[end + 3]);
    // This checks that the two halves differ; otherwise the swap would leave the bytes unchanged
    // and the check would pass.
    ASSERT_NE(fileio::LoadU16(&swapped[end]), fileio::LoadU16(&swapped[end + 2]));
    EXPECT_FALSE(CheckTrack(swapped).ChecksumRight());
}

TEST(TrackCheck, RepairGivesBackTheWellWrittenFile) {
    const fileio::Bytes good = GoodTrack();
    fileio::Bytes damaged = good;
    fileio::StoreU32(&damaged[kChecksumOffsetWord], 0xDEADBEEF);
    damaged[damaged.size() - 1] ^= 0xFF;
    // Both the size word and the damaged last checksum byte are rewritten, so the result equals
    // the untouched track byte for byte.
    RepairTrack(damaged);
    EXPECT_EQ(damaged, good);
}

TEST(TrackCheck, TooShortToBeATrackFile) {
    fileio::Bytes shortFile(kMinTrackFileSize - 1, 0);
    const TrackCheckResult r = CheckTrack(shortFile);
    EXPECT_FALSE(r.LongEnough());
    EXPECT_FALSE(r.ChecksumRight());
    EXPECT_FALSE(r.SizeWordRight());
    // Repairing a too-short buffer throws Error and must leave the buffer exactly as it was.
    EXPECT_THROW(RepairTrack(shortFile), Error);
    EXPECT_EQ(shortFile, fileio::Bytes(kMinTrackFileSize - 1, 0));

    // The smallest track file: a header and a checksum.
    fileio::Bytes smallest(kMinTrackFileSize, 0);
    RepairTrack(smallest);
    EXPECT_TRUE(CheckTrack(smallest).AllRight());
}

TEST(TrackCheckFile, RewritesOnlyWhatIsWrong) {
    TempDir dir;
    const std::string path = dir / "t.dat";
    const fileio::Bytes good = GoodTrack();
    fileio::Bytes damaged = good;
    damaged[damaged.size() - 2] ^= 0x10;
    WriteBytes(path, damaged);

    // The returned result describes the file as it was before the repair.
    TrackCheckResult before = RepairTrackFile(path).value();
    EXPECT_FALSE(before.ChecksumRight());
    EXPECT_EQ(ReadBytes(path), good);

    // A second repair finds nothing wrong, and the bytes stay the same.
    before = RepairTrackFile(path).value();
    EXPECT_TRUE(before.AllRight());
    EXPECT_EQ(ReadBytes(path), good);
}

TEST(TrackCheckFile, ATooShortFileIsLeftAlone) {
    TempDir dir;
    const std::string path = dir / "t.dat";
    WriteBytes(path, {1, 2, 3, 4, 5});
    // A too-short file throws Error and keeps its bytes; a missing file throws IoError.
    EXPECT_THROW(RepairTrackFile(path).value(), Error);
    EXPECT_EQ(ReadBytes(path), fileio::Bytes({1, 2, 3, 4, 5}));
    EXPECT_THROW(RepairTrackFile(dir / "missing.dat").value(), IoError);
}
