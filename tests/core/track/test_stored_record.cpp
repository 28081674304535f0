// Getting a stored record back out of a track file.
#include "core/MagicExtract.h"
#include "core/base/IoError.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// Checks that a magic record stored in a track file can be found and turned back into text.
// FindStoredRecord works on bytes in memory and gives the record without its 4-byte tag.
// LocateStoredRecord finds the same place through a read callback, so the tests can watch how far
// it reads. ExtractMagicData works on a file on disk, asks for an output path through a callback
// and reports through the recording UI. InsertInto builds test tracks by compiling magic text and
// planning its insertion, so the disk tests extract what the insertion code put in.
fileio::Bytes InsertInto(const fileio::Bytes& track, const std::string& text) {
    auto rec = CompileMagicRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    return PlanInsertion(track, *rec)->file;
}

} // namespace

TEST(FindStoredRecord, StopsAtTheFirstTerminatorAfterTheFixedPart) {
    // The expected span is everything in rec after its 4-byte tag, so the search has to pass over
    // the 0xFF words in the fixed part and stop at the record's own end.
    fileio::Bytes rec = MakeTaggedRecord(0, {{3, 4}});
    // 0xFFFF values in the fixed part.
    std::fill(rec.begin() + 4, rec.begin() + 4 + kMagicFixedSize, 0xFF);
    // A later 0xFFFF is not the record's.
    const fileio::Bytes body = Joined({fileio::Bytes(10, 0), rec, {0xFF, 0xFF, 1, 2}});
    // Magic offset 10 skips the 10 zero bytes, so the tag sits at file byte 32 + 10 = 42, and the
    // next section starts right after the record.
    fileio::Bytes track = MakeTrack(10, static_cast<std::uint32_t>(10 + rec.size()), body);
    std::span<const std::uint8_t> found = FindStoredRecord(track);
    ASSERT_EQ(found.size(), rec.size() - 4);
    EXPECT_TRUE(std::equal(found.begin(), found.end(), rec.begin() + 4));
}

// The bump pairs are read in pieces: a terminator anywhere, after a tag at
// an odd or even place, is found whether or not it straddles two pieces, and
// the file is read only up to the record's end.
TEST(FindStoredRecord, BumpTablesOfEveryLengthAcrossThePiecesTheyAreReadIn) {
    // With 0 to 3 bytes before the record, its tag lands at each remainder modulo 4, so the
    // terminator falls at both odd and even places.
    for (std::uint32_t before : {0u, 1u, 2u, 3u}) {
        for (std::size_t pairs : {0u, 1u, 949u, 950u, 1023u, 1024u, 3000u}) {
            SCOPED_TRACE(testing::Message() << before << " bytes before, " << pairs << " pairs");
            std::vector<std::pair<std::uint16_t, std::uint16_t>> bumps(pairs, {7, 9});
            const fileio::Bytes rec = MakeTaggedRecord(3, bumps);
            const fileio::Bytes body =
                Joined({fileio::Bytes(before, 0), rec, fileio::Bytes(5000, 0xFF)});
            const fileio::Bytes track =
                MakeTrack(before, static_cast<std::uint32_t>(before + rec.size()), body);
            std::uint64_t readUpTo = 0;
            const std::optional<StoredRecordPlace> place =
                LocateStoredRecord(track.size(), [&](std::uint64_t pos, void* out, std::size_t n) {
                    ASSERT_LE(pos + n, track.size());
                    readUpTo = std::max(readUpTo, pos + n);
                    std::copy_n(track.begin() + static_cast<std::ptrdiff_t>(pos), n,
                                static_cast<std::uint8_t*>(out));
                });
            ASSERT_TRUE(place);
            // The start is 32 header bytes, then the bytes before the record, then 4 tag bytes:
            // with before = 3 the record starts at 39.
            EXPECT_EQ(place->start, 32 + before + 4);
            EXPECT_EQ(place->size, rec.size() - 4);
            // Reading may run ahead of the record's end by less than 4096 bytes, not through all
            // the 0xFF bytes after it.
            EXPECT_LT(readUpTo, place->start + place->size + 4096);
            const std::span<const std::uint8_t> found = FindStoredRecord(track);
            EXPECT_TRUE(std::equal(found.begin(), found.end(), rec.begin() + 4, rec.end()));
        }
    }
}

TEST(FindStoredRecord, NoTagGivesNothingAndRunningPastTheEndIsAnIoError) {
    fileio::Bytes track = MakeTrack(0, 0, fileio::Bytes(400, 0));
    // Magic offset 0 points at zero bytes with no tag there, which gives an empty result, not an
    // error.
    EXPECT_TRUE(FindStoredRecord(track).empty());

    // Each case must throw IoError with code 100; returning normally counts as a failure.
    auto expectReadBeyond = [](const fileio::Bytes& t) {
        try {
            FindStoredRecord(t);
            ADD_FAILURE() << "no error";
        } catch (const IoError& e) {
            EXPECT_EQ(e.Code(), 100);
        }
    };
    fileio::StoreU32(&track[20], 0xFFFFFFFF); // magic offset far past the end
    expectReadBeyond(track);
    // A tag whose record has no terminator before the end of the file.
    fileio::Bytes noEnd(4 + kMagicFixedSize + 10, 0);
    std::copy(kMagicTag.begin(), kMagicTag.end(), noEnd.begin());
    expectReadBeyond(MakeTrack(0, 0, noEnd));
    // 23 bytes is too short for the 32-byte header itself.
    expectReadBeyond(fileio::Bytes(23, 0));
}

// Each test gets a fresh temporary folder for the track and output paths, and ui collects the
// messages and the status.
class ExtractOnDisk : public ::testing::Test {
  protected:
    RecordingUi ui;
    TempDir dir;
    std::string track = dir / "t.dat";
    std::string out = dir / "out.md3";
    int asked = 0;
    // Gives the output-file callback that ExtractMagicData calls; each call is counted in asked,
    // and a nullopt answer stands for cancelling.
    AskOutputFile Ask(std::optional<std::string> answer) {
        return [this, answer] {
            ++asked;
            return answer;
        };
    }
};

TEST_F(ExtractOnDisk, AnInsertedRecordComesBackAsTextThatCompilesToTheSameRecord) {
    const std::string text = MakeMagicText({-151, 104, 7, 65535, -1}, {"1,2", "65534,0", "3,4"});
    // InsertInto puts the compiled text into a track with magic offset 0 and next offset 4 over 30
    // bytes of 9, and the result is written to disk.
    WriteBytes(track, InsertInto(MakeTrack(0, 4, fileio::Bytes(30, 9)), text));
    struct stat st;
    ::chmod(track.c_str(), 0444); // only read: a read-only track file is fine
    ::stat(track.c_str(), &st);

    ASSERT_TRUE(ExtractMagicData(track, Ask(out)));
    std::string written = ReadText(out);
    auto again = CompileMagicRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(written.data()), written.size()));
    auto expected = CompileMagicRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // Comparing compiled records rather than text lets the written text differ in layout from the
    // input, as long as it gives the same record.
    EXPECT_EQ(again, expected);
    struct stat after;
    ::stat(track.c_str(), &after);
    EXPECT_EQ(after.st_mode, st.st_mode) << "the track file's attributes are left alone";
}

TEST_F(ExtractOnDisk, ABumpWordOf65535EndsTheRecordAsTheTerminatorDoes) {
    WriteBytes(track, InsertInto(MakeTrack(0, 0, fileio::Bytes(8, 0)),
                                 MakeMagicText({}, {"1,2", "65535,0", "3,4"})));
    ASSERT_TRUE(ExtractMagicData(track, Ask(out)));
    // The output uses CRLF line ends; since nothing follows 1,2, the pair that starts with 65535
    // and the pair after it were not read as bumps.
    EXPECT_TRUE(ReadText(out).ends_with("[bumptable]\r\n\r\n1,2\r\n"));
}

TEST_F(ExtractOnDisk, ARecordWithoutBumpsGivesAnEmptyBumpTable) {
    WriteBytes(track, InsertInto(MakeTrack(0, 0, fileio::Bytes(8, 0)), MakeMagicText({}, {})));
    ASSERT_TRUE(ExtractMagicData(track, Ask(out)));
    EXPECT_TRUE(ReadText(out).ends_with("[bumptable]\r\n\r\n"));
}

TEST_F(ExtractOnDisk, NoRecordCancelAndMissingFile) {
    WriteBytes(track, MakeTrack(0, 0, fileio::Bytes(8, 0)));
    // With no record the user is never asked for an output file: there is one error message and
    // asked stays 0.
    EXPECT_FALSE(ExtractMagicData(track, Ask(out)));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, MessageType::Error);
    EXPECT_EQ(ui.messages[0].second, "This track file does NOT contain custom magic data!");
    EXPECT_EQ(asked, 0);

    WriteBytes(track, InsertInto(MakeTrack(0, 0, fileio::Bytes(8, 0)), MakeMagicText({}, {})));
    // A nullopt answer ends the extraction with false after one question and creates no output
    // file.
    EXPECT_FALSE(ExtractMagicData(track, Ask(std::nullopt)));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(fileio::FileExists(out));

    // A missing track file gives false without asking, and without adding a message to ui.
    EXPECT_FALSE(ExtractMagicData(dir / "missing.dat", Ask(out)));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(ui.messages.size(), 1u);
}
