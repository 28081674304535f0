// The GP4info block at the end of a track file: written, read back, and the
// blocks a reader meets in files written by hand.
#include "core/GP4Info.h"
#include "core/KestrumVar.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/track/GP4InfoBlock.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"
#include "tests/oracle/GP4InfoPlan.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

fileio::Bytes B(std::string_view s) {
    return fileio::Bytes(s.begin(), s.end());
}

std::string S(const fileio::Bytes& b, std::size_t from, std::size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(from),
                       b.begin() + static_cast<std::ptrdiff_t>(from + n));
}

std::vector<std::string> Entries() {
    return kestrum::GP4InfoList.Items();
}

void SetList(const std::vector<std::string>& entries) {
    kestrum::GP4InfoList.Clear();
    for (const auto& e : entries)
        kestrum::GP4InfoList.Add(e);
}

// Track data ending in the byte 0x00 that a block needs before it.
fileio::Bytes TrackBody() {
    fileio::Bytes body;
    for (int i = 0; i < 60; ++i)
        body.push_back(static_cast<std::uint8_t>(0x30 + i));
    body.push_back(0x00);
    return body;
}

// A track file whose last bytes before the checksum are block (which may be
// any bytes, a block written by hand).
fileio::Bytes TrackWithBlock(std::string_view block) {
    fileio::Bytes body = TrackBody();
    body.insert(body.end(), block.begin(), block.end());
    return MakeTrack(0x11, 0x22, body);
}

class GP4InfoFile : public ::testing::Test {
  protected:
    void SetUp() override {
        kestrum::GP4InfoList.Clear();
        kestrum::GP4InfoPos = 0;
    }
    void TearDown() override { SetUp(); }
    // The track file becomes changed after it was read: writing the list
    // then is refused, as the block is no longer where the read found it.
    void ExpectAWriteAfterTheChangeRefused(const fileio::Bytes& changed) {
        WriteBytes(track, changed);
        SetList({"b=2"});
        EXPECT_FALSE(WriteGP4Info(track));
        EXPECT_EQ(ReadBytes(track), changed);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].second, msg::kGP4InfoMoved);
    }
    RecordingUi ui;
    TempDir dir;
    std::string track = dir / "track.dat";
};

} // namespace

TEST_F(GP4InfoFile, AWrittenBlockTakesTheChecksumsPlaceAndReadsBack) {
    const fileio::Bytes old = MakeTrack(0x11, 0x22, TrackBody());
    WriteBytes(track, old);
    SetList({"x=1", "y=2"});
    ASSERT_TRUE(WriteGP4Info(track));

    const fileio::Bytes now = ReadBytes(track);
    ASSERT_EQ(now.size(), old.size() + 18);
    EXPECT_EQ(kestrum::GP4InfoPos, static_cast<std::int32_t>(old.size() - 4));
    EXPECT_EQ(S(now, old.size() - 4, 18), "#GP4INFO|x|1|y|2|#");
    EXPECT_TRUE(ChecksumIsRight(now));
    // Only the last four bytes and the word at 8 (the checksum's position) changed.
    EXPECT_EQ(fileio::LoadU32(&now[8]), now.size() - 4);
    fileio::Bytes head(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(old.size() - 4));
    fileio::StoreU32(&head[8], fileio::LoadU32(&old[8]));
    EXPECT_TRUE(std::equal(head.begin(), head.end(), old.begin()));
    EXPECT_EQ(fileio::LoadU32(&now[20]), 0x11u);
    EXPECT_EQ(fileio::LoadU32(&now[24]), 0x22u);

    kestrum::GP4InfoList.Clear();
    kestrum::GP4InfoPos = 0;
    ASSERT_TRUE(ReadGP4Info(track));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"x=1", "y=2"}));
    EXPECT_EQ(kestrum::GP4InfoPos, static_cast<std::int32_t>(old.size() - 4));

    // The same list written again leaves the same file.
    ASSERT_TRUE(WriteGP4Info(track));
    EXPECT_EQ(ReadBytes(track), now);
}

TEST_F(GP4InfoFile, ASecondWriteReplacesTheBlockItWrote) {
    const fileio::Bytes old = MakeTrack(0, 0, TrackBody());
    WriteBytes(track, old);
    SetList({"long name=a long value", "y=2"});
    ASSERT_TRUE(WriteGP4Info(track));
    SetList({"z=3"});
    ASSERT_TRUE(WriteGP4Info(track));
    const fileio::Bytes now = ReadBytes(track);
    ASSERT_EQ(now.size(), old.size() - 4 + 14 + 4);
    EXPECT_EQ(S(now, old.size() - 4, 14), "#GP4INFO|z|3|#");
    EXPECT_TRUE(ChecksumIsRight(now));
    EXPECT_EQ(fileio::LoadU32(&now[8]), now.size() - 4);
}

TEST_F(GP4InfoFile, AnEmptyListWritesTheBareBlock) {
    WriteBytes(track, MakeTrack(0, 0, TrackBody()));
    ASSERT_TRUE(WriteGP4Info(track));
    const fileio::Bytes now = ReadBytes(track);
    EXPECT_EQ(S(now, now.size() - 14, 10), "#GP4INFO|#");
    kestrum::GP4InfoPos = 0;
    EXPECT_TRUE(ReadGP4Info(track));
    EXPECT_EQ(kestrum::GP4InfoList.Count(), 0u);
    EXPECT_EQ(kestrum::GP4InfoPos, static_cast<std::int32_t>(now.size() - 14));
}

TEST_F(GP4InfoFile, ReadingATrackWithoutBlockUnsetsThePosition) {
    const std::string other = dir / "other.dat";
    WriteBytes(track, TrackWithBlock("#GP4INFO|a|1|#"));
    const fileio::Bytes plain = MakeTrack(0, 0, TrackBody());
    WriteBytes(other, plain);
    ASSERT_TRUE(ReadGP4Info(track));
    ASSERT_NE(kestrum::GP4InfoPos, 0);
    EXPECT_FALSE(ReadGP4Info(other));
    EXPECT_EQ(kestrum::GP4InfoPos, 0);
    // So the write to the second track puts its block in place of its checksum.
    ASSERT_TRUE(WriteGP4Info(other));
    const fileio::Bytes now = ReadBytes(other);
    EXPECT_EQ(S(now, plain.size() - 4, 14), "#GP4INFO|a|1|#");
    EXPECT_EQ(now.size(), plain.size() + 14);
}

struct HandWritten {
    const char* name;
    const char* block;
    std::vector<std::string> entries;
    bool whole; // the fields pair up as a writer leaves them
};
void PrintTo(const HandWritten& c, std::ostream* os) {
    *os << c.name << ": " << testsupport::Quoted(c.block) << " reads as "
        << ::testing::PrintToString(c.entries) << (c.whole ? ", whole" : ", in part");
}

class HandWrittenBlock : public GP4InfoFile, public ::testing::WithParamInterface<HandWritten> {};

TEST_P(HandWrittenBlock, ReadsTheEntriesThatPairUp) {
    const fileio::Bytes file = TrackWithBlock(GetParam().block);
    WriteBytes(track, file);
    kestrum::GP4InfoList.Add("kept=1"); // the reader appends
    ASSERT_TRUE(ReadGP4Info(track));
    std::vector<std::string> expected{"kept=1"};
    expected.insert(expected.end(), GetParam().entries.begin(), GetParam().entries.end());
    EXPECT_EQ(Entries(), expected);
    EXPECT_EQ(kestrum::GP4InfoPos, static_cast<std::int32_t>(32 + TrackBody().size()));
    EXPECT_EQ(ReadBytes(track), file); // reading changes nothing
    EXPECT_EQ(FindGP4InfoBlock(file)->whole, GetParam().whole);
}

// What was read only in part is never written back: that would drop the rest.
TEST_P(HandWrittenBlock, IsRewrittenOnlyWhenItWasReadWhole) {
    const fileio::Bytes file = TrackWithBlock(GetParam().block);
    WriteBytes(track, file);
    ASSERT_TRUE(ReadGP4Info(track));
    kestrum::GP4InfoList.Add("new=1");
    EXPECT_EQ(WriteGP4Info(track), GetParam().whole);
    if (GetParam().whole) {
        EXPECT_TRUE(ui.messages.empty());
        kestrum::GP4InfoList.Clear();
        ASSERT_TRUE(ReadGP4Info(track));
        std::vector<std::string> expected = GetParam().entries;
        expected.push_back("new=1");
        EXPECT_EQ(Entries(), expected);
    } else {
        EXPECT_EQ(ReadBytes(track), file);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].second, msg::kGP4InfoPartial);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HandWrittenBlock,
    ::testing::Values(
        HandWritten{"TwoPairs", "#GP4INFO|x|1|y|2|#", {"x=1", "y=2"}, true},
        // The last value directly before the end mark: that pair is the one dropped.
        HandWritten{"LastValueBeforeTheEndMark", "#GP4INFO|x|1|y|2#", {"x=1"}, false},
        // An odd number of fields: the bare last one is dropped.
        HandWritten{"OddNumberOfFields", "#GP4INFO|x|1|z#", {"x=1"}, false},
        // A '#' inside a value ends the block there.
        HandWritten{"HashInAValue", "#GP4INFO|x|a#b|y|2|#", {}, false},
        HandWritten{"HashInAnAuthorsName", "#GP4INFO|author|Jo#2|year|2004|#", {}, false},
        // A '|' inside a value shifts the pairing of everything after it.
        HandWritten{"BarInAValue", "#GP4INFO|x|a|b|y|2|#", {"x=a", "b=y"}, false},
        HandWritten{"EqualsInAValue", "#GP4INFO|a|b=c|#", {"a=b=c"}, true},
        HandWritten{"EmptyName", "#GP4INFO||v|#", {"=v"}, true},
        HandWritten{"NoEntries", "#GP4INFO|#", {}, true},
        // Bytes of the 8-bit code page pass through unchanged.
        HandWritten{
            "CodePageBytes", "#GP4INFO|Autor|J\xF6rg \xC9|#", {"Autor=J\xF6rg \xC9"}, true}),
    testsupport::CaseName());

TEST_F(GP4InfoFile, NamesThatDifferInCaseAreWrittenWithTheFirstValue) {
    WriteBytes(track, MakeTrack(0, 0, TrackBody()));
    SetList({"Ab=1", "aB=2", "a=b=c"});
    ASSERT_TRUE(WriteGP4Info(track));
    const fileio::Bytes now = ReadBytes(track);
    EXPECT_EQ(S(now, now.size() - 4 - 26, 26), "#GP4INFO|Ab|1|aB|1|a|b=c|#");
    kestrum::GP4InfoList.Clear();
    ASSERT_TRUE(ReadGP4Info(track));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Ab=1", "aB=1", "a=b=c"}));
}

struct NoBlock {
    const char* name;
    std::string bytes;
};
void PrintTo(const NoBlock& c, std::ostream* os) {
    *os << c.name << ": " << testsupport::Quoted(c.bytes);
}

class FileWithoutBlock : public GP4InfoFile, public ::testing::WithParamInterface<NoBlock> {};

TEST_P(FileWithoutBlock, ReadsAsNoBlockWithoutAnError) {
    const fileio::Bytes file = B(GetParam().bytes);
    EXPECT_FALSE(FindGP4InfoBlock(file).has_value()) << GetParam().name;

    WriteBytes(track, file);
    kestrum::GP4InfoPos = 123;
    kestrum::GP4InfoList.Add("kept=1");
    bool found = true;
    EXPECT_NO_THROW(found = ReadGP4Info(track)) << GetParam().name;
    EXPECT_FALSE(found);
    EXPECT_EQ(kestrum::GP4InfoPos, 0);
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept=1"});
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Files, FileWithoutBlock,
    ::testing::Values(NoBlock{"Empty", ""}, NoBlock{"OneByte", "#"}, NoBlock{"FourBytes", "####"},
                      NoBlock{"FiveBytes", "#abcd"},
                      NoBlock{"FifthLastByteNotHashMarkerElsewhere", "data\0#GP4INFO|x|1|#Zcccc"s},
                      NoBlock{"HashAtTheEndWithoutZeroHashBefore", "some track data#cccc"},
                      NoBlock{"BlockAtTheVeryStartWithoutZeroBefore", "#GP4INFO|x|1|#cccc"},
                      // The first 0x00 '#' pair looking back is not the marker.
                      NoBlock{"ZeroHashInTrackData", "\0#GP4INFO|x|1|#data\0#no marker#cccc"s},
                      NoBlock{"LowerCaseMarker", "ab\0#gp4info|x|1|#cccc"s},
                      // Found fewer than 14 bytes before the end: the marker cannot fit.
                      NoBlock{"BlockStartTooCloseToTheEnd", "abc\0##cccc"s},
                      NoBlock{"MarkerCutByTheEnd", "abc\0#GP4INFO|cccc"s}),
    testsupport::CaseName());

TEST_F(GP4InfoFile, WithoutAMarkerTheWritePutsANewBlockAndCutsNoTrackData) {
    // Track data that end in '#' and hold a 0x00 '#' pair: not a block.
    fileio::Bytes body = B("\x01\x02\0#not a block, track data#"s);
    const fileio::Bytes old = MakeTrack(0, 0, body);
    WriteBytes(track, old);
    EXPECT_FALSE(ReadGP4Info(track));
    SetList({"x=1"});
    ASSERT_TRUE(WriteGP4Info(track));
    const fileio::Bytes now = ReadBytes(track);
    // The byte before the checksum was '#', so a 0x00 goes before the block
    // for the reader to find it.
    ASSERT_EQ(now.size(), old.size() + 15);
    EXPECT_TRUE(std::equal(old.begin() + 12, old.end() - 4, now.begin() + 12));
    EXPECT_EQ(S(now, old.size() - 4, 15), "\0#GP4INFO|x|1|#"s);
    EXPECT_EQ(kestrum::GP4InfoPos, static_cast<std::int32_t>(old.size() - 3));
    kestrum::GP4InfoList.Clear();
    ASSERT_TRUE(ReadGP4Info(track));
    EXPECT_EQ(Entries(), std::vector<std::string>{"x=1"});
}

class UnstorableList : public GP4InfoFile,
                       public ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(UnstorableList, IsRefusedAndTheFileStaysAsItWas) {
    const fileio::Bytes old = TrackWithBlock("#GP4INFO|a|1|#");
    WriteBytes(track, old);
    ASSERT_TRUE(ReadGP4Info(track));
    SetList(GetParam());
    const long bad = FirstUnstorableEntry(kestrum::GP4InfoList);
    ASSERT_GE(bad, 0);
    EXPECT_FALSE(IsStorableGP4InfoText(GetParam()[static_cast<std::size_t>(bad)]));
    EXPECT_FALSE(WriteGP4Info(track));
    EXPECT_EQ(ReadBytes(track), old);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, MessageType::Error);
    EXPECT_NE(ui.messages[0].second.find("Entry " + std::to_string(bad + 1) + " "),
              std::string::npos)
        << ui.messages[0].second;
}

INSTANTIATE_TEST_SUITE_P(Lists, UnstorableList,
                         ::testing::Values(std::vector<std::string>{"a|b=1"},
                                           std::vector<std::string>{"a=1#"},
                                           std::vector<std::string>{"x=1", "y=2", "z=|"},
                                           std::vector<std::string>{"ok=1", "#=2", "p=|"}),
                         testsupport::CaseName());

TEST(GP4InfoText, StorableUnlessItHoldsABarOrAHash) {
    EXPECT_TRUE(IsStorableGP4InfoText(""));
    EXPECT_TRUE(IsStorableGP4InfoText("Author=Some One; 2004 (c) [v1.2]"));
    EXPECT_FALSE(IsStorableGP4InfoText("a|b"));
    EXPECT_FALSE(IsStorableGP4InfoText("#"));
    NameValueList list;
    list.Add("a=1");
    EXPECT_EQ(FirstUnstorableEntry(list), -1);
    list.Add("b=2#");
    list.Add("c|=3");
    EXPECT_EQ(FirstUnstorableEntry(list), 1);
}

TEST(GP4InfoBuild, TheWordAt8IsSetOnlyWhenItLiesBeforeTheBlock) {
    NameValueList list;
    list.Add("x=1");
    // A block at 11 would be hit by the word at 8 to 11; at 12 it is not.
    for (std::uint64_t position : {2u, 8u, 11u, 12u, 40u}) {
        fileio::Bytes file(position + 4, 0x55);
        const fileio::Bytes out = BuildGP4InfoFile(file, position, list);
        ASSERT_EQ(out.size(), position + 14 + 4);
        EXPECT_EQ(S(out, position, 14), "#GP4INFO|x|1|#") << position;
        EXPECT_TRUE(ChecksumIsRight(out));
        if (position >= 12) {
            EXPECT_EQ(fileio::LoadU32(&out[8]), out.size() - 4);
        }
    }
}

TEST_F(GP4InfoFile, AFileTooShortForAHeaderIsRefusedUnchanged) {
    for (const fileio::Bytes& bytes : {B("\0\0ABCD"s), B("abc"), fileio::Bytes(35, 0)}) {
        WriteBytes(track, bytes);
        EXPECT_FALSE(ReadGP4Info(track));
        SetList({"x=1"});
        ui.messages.clear();
        EXPECT_FALSE(WriteGP4Info(track));
        EXPECT_EQ(ReadBytes(track), bytes);
        EXPECT_EQ(kestrum::GP4InfoPos, 0);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].second, TrackFaultText(*FindTrackFault(bytes), track));
    }
}

TEST_F(GP4InfoFile, AMissingFileGivesFalseAndNothingIsCreated) {
    EXPECT_FALSE(ReadGP4Info(track));
    SetList({"x=1"});
    EXPECT_FALSE(WriteGP4Info(track));
    EXPECT_FALSE(fileio::FileExists(track));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GP4InfoFile, AReadOnlyTrackIsReadWithoutChangingItsMode) {
    WriteBytes(track, TrackWithBlock("#GP4INFO|a|1|#"));
    ASSERT_EQ(::chmod(track.c_str(), 0444), 0);
    ASSERT_TRUE(ReadGP4Info(track));
    struct stat st;
    ASSERT_EQ(::stat(track.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
#ifndef _WIN32
    EXPECT_EQ(st.st_mode & 07777, 0444u);
#endif
    // The write gives an owner-writable file.
    ASSERT_TRUE(WriteGP4Info(track));
    ASSERT_EQ(::stat(track.c_str(), &st), 0);
    EXPECT_NE(st.st_mode & S_IWUSR, 0u);
#ifndef _WIN32
    EXPECT_EQ(st.st_mode & 07777, 0644u);
#endif
}

// The track may be written but its folder may not: no temporary can be made
// beside it. Run by a user whom the folder's permissions bind.
TEST_F(GP4InfoFile, AWriteThatFailsLeavesTheFileAndThePositionAsTheyWere) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder that refuses new files to its readers needs POSIX permissions";
#else
    const fileio::Bytes old = MakeTrack(0, 0, TrackBody());
    WriteBytes(track, old);
    ASSERT_EQ(::chmod(track.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0555), 0);
    const int status = RunAsUnprivileged([&] {
        SetList({"x=1"});
        try {
            WriteGP4Info(track);
            return 1;
        } catch (const IoError&) {
        }
        return kestrum::GP4InfoPos == 0 ? 0 : 2;
    });
    ::chmod(dir.Path().c_str(), 0755);
    EXPECT_EQ(status, 0) << "1: the write did not fail, 2: the position moved";
    EXPECT_EQ(ReadBytes(track), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1); // no temporary left behind
#endif
}

TEST_F(GP4InfoFile, ABlockThatMovedSinceItWasReadIsNotCut) {
    WriteBytes(track, TrackWithBlock("#GP4INFO|a|1|#"));
    ASSERT_TRUE(ReadGP4Info(track));
    // Something else grew the track data in front of the block meanwhile.
    fileio::Bytes moved = TrackBody();
    moved.insert(moved.begin(), 100, 0x77);
    moved.insert(moved.end(), {'#', 'G', 'P', '4', 'I', 'N', 'F', 'O', '|', '#'});
    const fileio::Bytes changed = MakeTrack(0, 0, moved);
    ExpectAWriteAfterTheChangeRefused(changed);
}

// Track data that end in a byte other than 0x00 before the checksum.
TEST_F(GP4InfoFile, RepeatedWritesAfterTrackDataWithoutAZeroRewriteOneBlock) {
    fileio::Bytes body = TrackBody();
    body.back() = 'Z';
    const fileio::Bytes old = MakeTrack(0, 0, body);
    WriteBytes(track, old);
    std::vector<std::string> expected;
    for (int round = 0; round < 3; ++round) {
        kestrum::GP4InfoList.Clear();
        EXPECT_EQ(ReadGP4Info(track), round > 0);
        EXPECT_EQ(Entries(), expected);
        const std::string entry = "k" + std::to_string(round) + "=" + std::to_string(round);
        kestrum::GP4InfoList.Add(entry);
        expected.push_back(entry);
        ASSERT_TRUE(WriteGP4Info(track)) << round;
    }
    const fileio::Bytes now = ReadBytes(track);
    const std::string block = "\0#GP4INFO|k0|0|k1|1|k2|2|#"s;
    ASSERT_EQ(now.size(), old.size() + block.size());
    EXPECT_EQ(S(now, old.size() - 4, block.size()), block);
    EXPECT_TRUE(std::equal(old.begin() + 12, old.end() - 4, now.begin() + 12));
    EXPECT_TRUE(ChecksumIsRight(now));
    EXPECT_EQ(fileio::LoadU32(&now[8]), now.size() - 4);
}

TEST_F(GP4InfoFile, ABlockThatAppearedSinceTheReadIsNotFollowedByAnother) {
    const fileio::Bytes plain = MakeTrack(0, 0, TrackBody());
    WriteBytes(track, plain);
    EXPECT_FALSE(ReadGP4Info(track));
    const fileio::Bytes changed = TrackWithBlock("#GP4INFO|a|1|#");
    ExpectAWriteAfterTheChangeRefused(changed);
}

// A magic offset that places nothing in the old file (at or past its end) may
// fall on the checksum of the file a block write would make: that write is
// refused, saying so, and the file is not touched. A section at the new
// checksum's first byte is empty and one at the new end places nothing: both
// are written.
TEST_F(GP4InfoFile, AWriteWhoseResultWouldBeNoTrackFileIsRefused) {
    NameValueList list;
    list.AddPair("Author", "Ann");
    const std::uint64_t oldSize = MakeTrack(0, 0, TrackBody()).size();
    // The block takes the checksum's place, which follows it.
    const std::uint64_t newSize = oldSize + GP4InfoBlockSize(list);
    for (std::uint64_t section = newSize - 5; section <= newSize; ++section) {
        const fileio::Bytes file =
            MakeTrack(static_cast<std::uint32_t>(section - kTrackHeaderSize), 0, TrackBody());
        WriteBytes(track, file);
        ui.messages.clear();
        const bool refused = section > newSize - kChecksumSize && section < newSize;
        EXPECT_EQ(EditGP4InfoFile(track, {}, {{"Author", "Ann"}}), !refused) << section;
        const fileio::Bytes now = ReadBytes(track);
        if (!refused) {
            EXPECT_EQ(now.size(), newSize) << section;
            EXPECT_FALSE(FindTrackFault(now)) << section;
            continue;
        }
        EXPECT_EQ(now, file) << section;
        ASSERT_EQ(ui.messages.size(), 1u) << section;
        const std::string& text = ui.messages[0].second;
        EXPECT_NE(text.find(std::to_string(newSize) + " bytes long"), std::string::npos) << text;
        EXPECT_NE(text.find("at byte " + std::to_string(section)), std::string::npos) << text;
        EXPECT_NE(text.find("would no longer be a track file"), std::string::npos) << text;
        EXPECT_EQ(text.find("inside"), std::string::npos) << "not a block among the sections";
    }
}

TEST_F(GP4InfoFile, EditingWritesOnlyWhatChanges) {
    const fileio::Bytes plain = MakeTrack(0, 0, TrackBody());
    WriteBytes(track, plain);
    // Deleting a name that is not there, or emptying one: no block is added.
    EXPECT_TRUE(EditGP4InfoFile(track, {"none"}, {{"gone", ""}}));
    EXPECT_EQ(ReadBytes(track), plain);

    ASSERT_TRUE(EditGP4InfoFile(track, {}, {{"Author", "Ann"}, {"\xC3\x89t\xC3\xA9", "x"}}));
    const fileio::Bytes written = ReadBytes(track);
    EXPECT_EQ(S(written, plain.size() - 4, 29), "#GP4INFO|Author|Ann|\xC3\x89t\xC3\xA9|x|#");
    // The same values again, and a delete of nothing: the file is not rewritten.
    EXPECT_TRUE(EditGP4InfoFile(track, {"none"}, {{"Author", "Ann"}}));
    EXPECT_EQ(ReadBytes(track), written);
    // Letter case aside, in UTF-8 too.
    ASSERT_TRUE(EditGP4InfoFile(track, {"AUTHOR"}, {{"\xC3\xA9T\xC3\x89", "y"}}));
    EXPECT_EQ(FindGP4InfoBlock(ReadBytes(track))->entries.Items(),
              std::vector<std::string>{"\xC3\xA9T\xC3\x89=y"});
    EXPECT_TRUE(ui.messages.empty());

    // A file that cannot be a track file is refused even when nothing would change.
    const fileio::Bytes text = B("[GP4 magic file]\r\n\r\n100;first value\r\n");
    WriteBytes(track, text);
    EXPECT_FALSE(EditGP4InfoFile(track, {"none"}, {}));
    EXPECT_EQ(ReadBytes(track), text);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].second, TrackFaultText(*FindTrackFault(text), track));
}

TEST(GP4InfoPlan, ABlockThatWouldPassTwoGiBIsRefusedBeforeItIsBuilt) {
    // Names equal but for case are written with the first one's value: 2,100
    // entries of one byte each become 2,100 values of 1 MiB.
    NameValueList list;
    list.AddPair("a", std::string(1 << 20, 'v'));
    for (int i = 0; i < 2100; ++i)
        list.AddPair("A", "x");
    EXPECT_EQ(GP4InfoBlockSize(list), 10u + 2101u * (1u + (1u << 20) + 2u));
    const fileio::Bytes track = MakeTrack(0, 0, TrackBody());
    const Refusable<GP4InfoWritePlan> outcome = PlanGP4InfoWrite(track, 0, list);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(outcome.refusal().Message(), msg::kGP4InfoTooLarge);
}

TEST(GP4InfoPlan, RefusesWhatCannotBeATrackFileWhateverTheList) {
    NameValueList list;
    list.Add("x=1");
    fileio::Bytes track = MakeTrack(0, 0, TrackBody());
    fileio::StoreU32(&track[kNextOffsetWord], static_cast<std::uint32_t>(track.size()));
    const Refusable<GP4InfoWritePlan> outcome = PlanGP4InfoWrite(track, 0, list);
    EXPECT_FALSE(outcome);
    ASSERT_TRUE(outcome.refusal().Fault());
    EXPECT_EQ(outcome.refusal().Fault()->word, 24);
}

TEST(GP4InfoPlan, AMagicOffsetPastTheEndPlacesNothingThatCouldBeCut) {
    NameValueList list;
    list.Add("x=1");
    fileio::Bytes track = TrackWithBlock("#GP4INFO|a|1|#");
    fileio::StoreU32(&track[kMagicOffsetWord], 0xFFFFFFF0u);
    StoreChecksum(track);
    const std::optional<GP4InfoBlock> block = FindGP4InfoBlock(track);
    ASSERT_TRUE(block);
    EXPECT_TRUE(PlanGP4InfoWrite(track, block->position, list));
}

TEST(GP4InfoPlan, ABlockInWhichASectionStartsIsNotCut) {
    NameValueList list;
    list.Add("x=1");
    // The block starts at 32 + 61; a section there is empty, one after it
    // lies inside the block.
    const std::uint32_t block = static_cast<std::uint32_t>(TrackBody().size());
    for (std::uint32_t next : {block, block + 1, block + 9}) {
        fileio::Bytes track = TrackWithBlock("#GP4INFO|a|1|b|2|c|3|#");
        fileio::StoreU32(&track[kNextOffsetWord], next);
        const Refusable<GP4InfoWritePlan> outcome = PlanGP4InfoWrite(track, 32 + block, list);
        EXPECT_EQ(static_cast<bool>(outcome), next == block) << next;
        if (next != block) {
            EXPECT_EQ(outcome.refusal().Message(), msg::kGP4InfoInsideSections);
        }
    }
}
