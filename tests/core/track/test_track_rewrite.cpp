// The streamed rewrite gives, byte for byte, what the planning functions
// build in memory, also when the file passes through the buffer many times.
#include "core/CompileMagicText.h"
#include "core/GP4Info.h"
#include "core/InsertMagicData.h"
#include "core/KestrumVar.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/track/GP4InfoBlock.h"
#include "core/track/TrackCheck.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackRewrite.h"
#include "tests/oracle/GP4InfoPlan.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Checks that the streamed, buffered file operations give the same results as the in-memory oracle
// functions. These cover the magic record insertion, the checksum and size-word check and repair,
// the backward search for the GP4INFO block at the end of a file, the GP4INFO write, and the
// running checksum. Buffer sizes from one byte to a megabyte, and files several buffers long, make
// data cross buffer edges many times. Pattern fills the files with bytes that depend on their
// position, so any byte copied to the wrong place changes the result.
fileio::Bytes Pattern(std::size_t n, std::uint8_t seed) {
    fileio::Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>((i * 131 + seed) ^ (i >> 9));
    return b;
}

TEST(StreamedRewrite, InsertionAndRepairMatchTheInMemoryPlans) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    const std::string magic = dir / "m.md3";
    WriteText(magic, MakeMagicText({4, 5, 6}, {"1,2", "3,4"}));
    RecordingUi ui;
    // The record goes before a section 2.5 buffers in, or replaces one there.
    const std::uint32_t next = static_cast<std::uint32_t>(kRewriteBufferSize * 5 / 2);
    // Three buffers plus 77 bytes, so the copy ends with a partial buffer.
    const fileio::Bytes body = Pattern(kRewriteBufferSize * 3 + 77, 3);
    const fileio::Bytes record = MakeTaggedRecord(0, {});
    const auto after = static_cast<std::uint32_t>(7 + record.size());
    // The first track asks for insertion before the section at next; the second holds a stored
    // record at offset 7, with the next section right after it.
    for (const fileio::Bytes& original :
         {MakeTrack(next, next, body),
          MakeTrack(7, after, Joined({Pattern(7, 1), record, body}))}) {
        WriteBytes(track, original);
        ASSERT_TRUE(InsertMagicData(magic, track));
        // The expected file is the planner's result for the same compiled text, so the disk file
        // and the plan must agree byte for byte.
        const fileio::Bytes compiled = *CompileMagicTextFile(magic);
        const Refusable<InsertionPlan> planned = PlanInsertion(original, compiled);
        ASSERT_TRUE(planned);
        EXPECT_EQ(ReadBytes(track), planned->file);
    }

    // With false the checksum is wrong, as the check test below labels it, and setting word 8 to 1
    // breaks the size word as well.
    fileio::Bytes broken = MakeTrack(0, 4, body, false);
    broken[8] = 1;
    WriteBytes(track, broken);
    // The result reports the state before the repair; the file is then compared with the in-memory
    // repair of the same bytes.
    const TrackCheckResult before = RepairTrackFile(track).value();
    EXPECT_FALSE(before.AllRight());
    RepairTrack(broken);
    EXPECT_EQ(ReadBytes(track), broken);
    EXPECT_TRUE(CheckTrackFile(track).value().AllRight());
    // A right file is read, not replaced: the same file, nothing left beside it.
    const auto id = fileio::IdOf(track);
    EXPECT_TRUE(RepairTrackFile(track).value().AllRight());
    EXPECT_EQ(fileio::IdOf(track), id);
    // Only t.dat and m.md3 remain, so repairing a right file left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(StreamedRewrite, TheInsertionIsThePlanWhateverTheBuffer) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    const fileio::Bytes record = MakeTaggedRecord(2, {{5, 6}});
    const fileio::Bytes stored = MakeTaggedRecord(0, {});
    const fileio::Bytes body = Pattern(9000, 5);
    const auto after = static_cast<std::uint32_t>(11 + stored.size());
    // Before a section, in place of a stored record, and at the very end of a
    // file whose magic offset places nothing.
    const std::vector<fileio::Bytes> tracks = {
        MakeTrack(4321, 4321, body), MakeTrack(11, after, Joined({Pattern(11, 2), stored, body})),
        MakeTrack(0xFFFFFFF0u, 9000, body)};
    for (const fileio::Bytes& original : tracks) {
        const Refusable<InsertionPlan> planned = PlanInsertion(original, record);
        ASSERT_TRUE(planned);
        // The sizes run from one byte, where each byte is its own read, to 1 MiB, which holds the
        // whole file at once.
        for (std::size_t bufferSize : {1u, 3u, 32u, 33u, 4096u, 1u << 20}) {
            WriteBytes(track, original);
            // The file is written afresh before each buffer size, and the lock is taken on that
            // copy.
            fileio::LockedTrack locked(track);
            // DecideInsertion sees only the header bytes, the file size and a probe that compares
            // 4 bytes at a position with the tag, so it must make the planner's choice without the
            // whole file in memory.
            const Refusable<InsertionLayout> decision = DecideInsertion(
                std::span(original.data(), kTrackHeaderSize), locked.Size(),
                [&](std::uint64_t at) {
                    std::uint8_t tag[4];
                    locked.ReadAt(at, tag, sizeof tag);
                    return std::equal(kMagicTag.begin(), kMagicTag.end(), tag);
                },
                record.size());
            ASSERT_TRUE(decision);
            EXPECT_EQ(decision->replaced, planned->replaced);
            TrackRewritePlan rewrite = InsertionRewrite(*decision, record);
            // Only the buffer size changes between passes; the layout and the record stay the
            // same.
            rewrite.bufferSize = bufferSize;
            ASSERT_TRUE(StreamTrackRewrite(locked, rewrite));
            EXPECT_EQ(ReadBytes(track), planned->file) << bufferSize;
        }
    }
}

TEST(StreamedRewrite, TheCheckReadInPiecesIsTheCheckInMemory) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    fileio::Bytes badWord = MakeTrack(0, 4, Pattern(100, 1));
    badWord[8] ^= 1;
    // Each file leads to a different check outcome, so the two paths are compared on too-short,
    // right, wrong-checksum, wrong-size-word and faulted files.
    const std::vector<fileio::Bytes> files = {
        Pattern(35, 1),                                                 // too short
        MakeTrack(0, 4, Pattern(100, 2)),                               // all right
        MakeTrack(0, 4, Pattern(kRewriteBufferSize * 2 + 9, 3), false), // checksum wrong
        badWord,
        MakeTrack(0, 101, Pattern(100, 4)), // next section past the checksum
    };
    for (const fileio::Bytes& file : files) {
        WriteBytes(track, file);
        const TrackCheckResult inMemory = CheckTrack(file), read = CheckTrackFile(track).value();
        SCOPED_TRACE(file.size());
        // Every field is compared, not just AllRight, so a difference in a single sum shows up.
        EXPECT_EQ(read.size, inMemory.size);
        EXPECT_EQ(read.fault.has_value(), inMemory.fault.has_value());
        EXPECT_EQ(read.stored.byteSum, inMemory.stored.byteSum);
        EXPECT_EQ(read.stored.rotatingSum, inMemory.stored.rotatingSum);
        EXPECT_EQ(read.computed.byteSum, inMemory.computed.byteSum);
        EXPECT_EQ(read.computed.rotatingSum, inMemory.computed.rotatingSum);
        EXPECT_EQ(read.sizeWord, inMemory.sizeWord);
        EXPECT_EQ(read.AllRight(), inMemory.AllRight());
    }
    // These confirm that the cases really differ, so the equalities above are not all between
    // right files.
    EXPECT_TRUE(CheckTrack(files[1]).AllRight());
    EXPECT_FALSE(CheckTrack(files[3]).SizeWordRight());
    EXPECT_TRUE(CheckTrack(files[4]).fault);
}

TEST(StreamedRewrite, TheBlockFoundBackwardsIsTheBlockFoundInMemory) {
    using namespace std::string_literals;
    auto bytes = [](const std::string& text) { return fileio::Bytes(text.begin(), text.end()); };
    const fileio::Bytes body = Pattern(5000, 7);
    // A block starts after a 0x00 '#' pair; the s literals keep their embedded zero bytes, where a
    // plain C string would end at the first one.
    const std::vector<fileio::Bytes> files = {
        Joined({body, bytes(std::string(1, '\0') + "#GP4INFO|a|1|bb|22|#"), fileio::Bytes(4, 9)}),
        // A pair 0x00 '#' earlier in the file does not count: the last one does.
        Joined({bytes("x\0#GP4INFO|z|9|#"s), body, bytes(std::string(1, '\0') + "#GP4INFO|a|1|#"),
                fileio::Bytes(4, 9)}),
        // A last pair without the marker: no block, even with one before it.
        Joined({bytes("x\0#GP4INFO|z|9|#"s), body, bytes("\0#nope|#"s), fileio::Bytes(4, 9)}),
        // No pair at all, and a block cut short (read in part).
        Joined({Pattern(3000, 0x30), bytes("#"), fileio::Bytes(4, 9)}),
        Joined({body, bytes(std::string(1, '\0') + "#GP4INFO|a|1|b#"), fileio::Bytes(4, 9)}),
        bytes("\0#GP4INFO|#abcd"s),
        bytes("#abcd"),
    };
    for (const fileio::Bytes& file : files) {
        const std::optional<GP4InfoBlock> inMemory = FindGP4InfoBlock(file);
        // Buffers as small as 2 bytes split the pair and the block across reads.
        for (std::size_t bufferSize : {2u, 3u, 17u, 4096u, 1u << 20}) {
            SCOPED_TRACE(testing::Message() << file.size() << " " << bufferSize);
            const std::optional<GP4InfoBlock> found = FindGP4InfoBlockAtEnd(
                file.size(),
                [&](std::uint64_t pos, void* out, std::size_t n) {
                    // The reader fails the test if it is asked for bytes past the end.
                    ASSERT_LE(pos + n, file.size());
                    std::copy_n(file.data() + pos, n, static_cast<std::uint8_t*>(out));
                },
                bufferSize);
            ASSERT_EQ(found.has_value(), inMemory.has_value());
            if (!found)
                continue;
            EXPECT_EQ(found->position, inMemory->position);
            EXPECT_EQ(found->whole, inMemory->whole);
            ASSERT_EQ(found->entries.Count(), inMemory->entries.Count());
            for (std::size_t i = 0; i < found->entries.Count(); ++i)
                EXPECT_EQ(found->entries[i], inMemory->entries[i]);
        }
    }
    EXPECT_EQ(FindGP4InfoBlock(files[0])->entries.Count(), 2u);
    // The 16-byte first piece, the 5000-byte body and the zero byte put the last block's '#' at 16
    // + 5000 + 1 = 5017.
    EXPECT_EQ(FindGP4InfoBlock(files[1])->position, 16u + 5000u + 1u);
    EXPECT_FALSE(FindGP4InfoBlock(files[2]));
    // The block cut short after b is still found, but it is marked not whole.
    EXPECT_FALSE(FindGP4InfoBlock(files[4])->whole);
}

TEST(StreamedRewrite, TheGP4InfoWriteMatchesTheBlockBuiltInMemory) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    RecordingUi ui;
    // The body spans more than two buffers, so the copy before the block crosses buffer edges.
    fileio::Bytes body = Pattern(kRewriteBufferSize * 2 + 501, 9);
    body.back() = 0; // the byte before the block
    for (bool withBlock : {false, true}) {
        const std::string block = withBlock ? "#GP4INFO|a|1|b|2|#" : "";
        const fileio::Bytes original =
            MakeTrack(0, 4, Joined({body, fileio::Bytes(block.begin(), block.end())}), false);
        WriteBytes(track, original);
        // GP4InfoList is shared state; clearing it keeps the previous pass's entries out of this
        // read.
        kestrum::GP4InfoList.Clear();
        EXPECT_EQ(ReadGP4Info(track), withBlock);
        // With a block, the write goes where ReadGP4Info found it; without one, the new block goes
        // just before the checksum.
        const std::uint64_t position =
            static_cast<std::uint64_t>(withBlock ? static_cast<std::uint64_t>(kestrum::GP4InfoPos)
                                                 : original.size() - kChecksumSize);
        kestrum::GP4InfoList.SetValue("c", "3");
        // The in-memory builder gets a copy of the list taken after c=3 is added, the same entries
        // WriteGP4Info writes.
        const NameValueList list = kestrum::GP4InfoList;
        ASSERT_TRUE(WriteGP4Info(track));
        EXPECT_EQ(ReadBytes(track), BuildGP4InfoFile(original, position, list)) << withBlock;
    }
}

TEST(StreamedRewrite, TheStreamedChecksumIsTheChecksum) {
    // n = 5 sums a single byte, and 65537 is long enough for the 16-bit sums to wrap.
    for (std::size_t n : {5u, 6u, 1000u, 65537u}) {
        const fileio::Bytes file = Pattern(n, static_cast<std::uint8_t>(n));
        ChecksumStream sum;
        // In uneven pieces.
        for (std::size_t at = 0; at < n - kChecksumSize;) {
            // Pieces of at % 7 + 1 bytes (1, 2, 4, 1, ...) are clamped at the end, so every byte
            // but the last kChecksumSize is added exactly once.
            const std::size_t piece = std::min<std::size_t>(at % 7 + 1, n - kChecksumSize - at);
            sum.Add(std::span(file.data() + at, piece));
            at += piece;
        }
        const TrackChecksum whole = ComputeChecksum(file);
        EXPECT_EQ(sum.byteSum, whole.byteSum) << n;
        EXPECT_EQ(sum.rotatingSum, whole.rotatingSum) << n;
    }
}

} // namespace
