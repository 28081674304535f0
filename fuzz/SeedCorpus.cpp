// Writes the seed corpora of the fuzz targets, one folder per target, all
// built with the core's own writers so that the seeds are files the program
// itself would read or write.
//   torvex_fuzz_seeds FOLDER
#include "FuzzSupport.h"
#include "core/GP4Info.h"
#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicWriter.h"
#include "core/track/GP4InfoBlock.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/GP4InfoPlan.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/oracle/TrackCheckOracle.h"

#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using fileio::Bytes;

namespace {

// Each target gets a folder under the root, and the seeds in it are named seed-1, seed-2 and so
// on, in the order they are added.
class Corpus {
  public:
    Corpus(const fs::path& root, const std::string& target) : dir_(root / target) {
        fs::create_directories(dir_);
    }
    void Add(std::span<const std::uint8_t> bytes) {
        // The count is raised before use, so the first seed is seed-1. A second Corpus for the
        // same target would write over the seeds from seed-1 on.
        fuzz::WriteFile((dir_ / ("seed-" + std::to_string(++count_))).string(), bytes);
    }
    void Add(const std::string& text) { Add(fuzz::AsBytes(text)); }

  private:
    fs::path dir_;
    int count_ = 0;
};

// A record without tag: fixed part from seed, then bump pairs, then 0xFFFF.
Bytes Record(std::uint8_t seed, std::size_t pairs) {
    Bytes r;
    // Each fixed byte is seed*31 + i*7, wrapped to a byte; seed 1 gives 31, 38, 45, and so on.
    for (std::size_t i = 0; i < kMagicFixedSize; ++i)
        r.push_back(static_cast<std::uint8_t>(seed * 31 + i * 7));
    for (std::size_t k = 0; k < pairs; ++k) {
        // Each pair is two little-endian words, a = 100k + seed and b = 3a + 1. For seed 2 and k =
        // 0 that is a = 2, b = 7, stored as 02 00 07 00.
        const std::uint16_t a = static_cast<std::uint16_t>(100 * k + seed);
        const std::uint16_t b = static_cast<std::uint16_t>(a * 3 + 1);
        r.insert(r.end(), {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(a >> 8),
                           static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b >> 8)});
    }
    r.insert(r.end(), {0xFF, 0xFF});
    return r;
}

Bytes Tagged(const Bytes& record) {
    Bytes t(kMagicTag.begin(), kMagicTag.end());
    t.insert(t.end(), record.begin(), record.end());
    return t;
}

std::string Text(const Bytes& record) {
    DescriptionArray d;
    for (std::size_t k = 1; k < d.size(); ++k)
        d[k] = "value " + std::to_string(k);
    return FormatMagicText(record, d);
}

// A track file: header (words at 20 and 24), body, checksum.
Bytes Track(std::uint32_t magic, std::uint32_t next, const Bytes& body) {
    Bytes f(kTrackHeaderSize, 0);
    // The header bytes are filled with 0x40 + i, so the words not set below hold distinct nonzero
    // values.
    for (std::size_t i = 0; i < f.size(); ++i)
        f[i] = static_cast<std::uint8_t>(0x40 + i);
    fileio::StoreU32(&f[kMagicOffsetWord], magic);
    fileio::StoreU32(&f[kNextOffsetWord], next);
    f.insert(f.end(), body.begin(), body.end());
    // Four zero bytes hold the checksum's place. The checksum word then records where that place
    // starts, and StoreChecksum fills it: a 60-byte body gives a 96-byte file with the word 92.
    f.insert(f.end(), 4, 0);
    fileio::StoreU32(&f[kChecksumOffsetWord], static_cast<std::uint32_t>(f.size() - 4));
    StoreChecksum(f);
    return f;
}

Bytes Body(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 13);
    return b;
}

// A track that holds a stored record, as an insertion leaves it.
Bytes TrackWithRecord(const Bytes& record, std::size_t tail) {
    const Bytes plain = Track(0, 8, Body(8 + tail, 3));
    // The plain track places nothing by its magic word, and the insertion oracle's file is the
    // result of putting the tagged record into it.
    return PlanInsertion(plain, Tagged(record))->file;
}

Bytes WithInfo(const Bytes& track, const std::vector<std::string>& entries) {
    NameValueList list;
    for (const auto& e : entries)
        list.Add(e);
    Bytes t = track;
    t[t.size() - 5] = 0x00; // the reader finds the block by the 0x00 before it
    // The block is built at the checksum's position, size - 4.
    return BuildGP4InfoFile(t, t.size() - 4, list);
}

Bytes Concat(std::initializer_list<std::span<const std::uint8_t>> parts) {
    Bytes out;
    for (auto p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Le16(std::uint16_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: torvex_fuzz_seeds FOLDER\n";
        return 2;
    }
    const fs::path root = argv[1];

    const Bytes r0 = Record(1, 0), r3 = Record(2, 3), r40 = Record(9, 40);
    const Bytes rFFFF = [] {
        Bytes r = Record(4, 2);
        // Twenty bytes make ten consecutive 0xFFFF words.
        for (std::size_t i = 40; i < 60; ++i)
            r[i] = 0xFF; // 0xFFFF values inside the fixed part
        return r;
    }();

    {
        Corpus c(root, "magic_compiler");
        for (const Bytes* r : {&r0, &r3, &r40, &rFFFF})
            c.Add(Text(*r));
        // The text covers leading spaces, comments, $ hex, numbers at and past the 32-bit limits,
        // trailing junk, and a 0x1A byte inside the bump table. The literal is split after \x1A so
        // that the 9 which follows is not read as part of the hex escape.
        c.Add("[GP4 magic file]\r\n\r\n  12 ; a\r\n$1F;b\r\n-151;c\r\n104\r\n12abc;\r\n"
              "70000;\r\n-2147483648;\r\n0x7fffffff;\r\n\r\n[bumptable]\r\n\r\n5,7\r\n"
              "   \r\n-5 ,7\r\n5, 7\r\n\x1A"
              "9,9\r\n");
        // A header with LF line ends only, then one with a trailing space.
        c.Add("[GP4 magic file]\n");
        c.Add("[GP4 magic file] \r\n");
    }
    {
        Corpus c(root, "stored_record");
        for (const Bytes* r : {&r0, &r3, &rFFFF})
            c.Add(TrackWithRecord(*r, 40));
        // A track with no stored record.
        c.Add(Track(0, 8, Body(60, 5)));
        Bytes cut = TrackWithRecord(r3, 0);
        // Twenty bytes are dropped from the end, so the file stops inside its data and has no
        // checksum.
        cut.resize(cut.size() - 20);
        c.Add(cut);
        // A 40-byte file whose magic offset lies far past its end, where it places nothing.
        c.Add(Track(0xFFFFFFF0u, 0, Body(4, 1)));
    }
    {
        Corpus c(root, "insertion");
        // Each pair is a track and the record to insert into it; the last two tracks' header words
        // place their sections elsewhere.
        const std::vector<std::pair<Bytes, Bytes>> pairs{
            {Track(0, 8, Body(48, 2)), r3},
            {TrackWithRecord(r3, 24), r40},
            {TrackWithRecord(r40, 24), r0},
            {WithInfo(TrackWithRecord(r0, 30), {"name=Monaco", "author=me"}), r3},
            {Track(20, 4, Body(40, 1)), r0},
            {Track(0, 36, Body(38, 1)), r0},
        };
        for (const auto& [track, record] : pairs) {
            const std::string text = Text(record);
            // The input is the track's length as a little-endian 16-bit word, then the track, then
            // the record's magic text.
            c.Add(Concat(
                {Le16(static_cast<std::uint16_t>(track.size())), track, fuzz::AsBytes(text)}));
        }
    }
    {
        Corpus c(root, "gp4info");
        const Bytes t = TrackWithRecord(r3, 40);
        c.Add(WithInfo(t, {"x=1", "y=2"}));
        c.Add(WithInfo(t, {}));
        // The keys differ only in case, and the entries include a value holding '=', an empty key
        // and an empty value.
        c.Add(WithInfo(t, {"Ab=1", "aB=2", "a=b=c", "=empty", "key="}));
        c.Add(t);
        Bytes odd = WithInfo(t, {"x=1"});
        c.Add(odd);
        const std::string blockEnd = "#GP4INFO|x|1|y|2#";
        // This block is built by hand: the checksum is dropped, a 0x00 and the block text follow,
        // and four zero bytes stand in the checksum's place without being computed.
        Bytes raw = t;
        raw.resize(raw.size() - 4);
        raw.push_back(0);
        raw.insert(raw.end(), blockEnd.begin(), blockEnd.end());
        raw.insert(raw.end(), 4, 0);
        c.Add(raw);
    }
    {
        Corpus c(root, "ini");
        // The fuzz target first takes section, key, value, another section and
        // another key (each text ends at a backslash); the rest is the file.
        const std::string head =
            "config\\ GP4exe\\ C:\\\\games\\\\gp4.exe\\ descriptions\\ desc1\\ ";
        c.Add(head + "[config]\r\nGP4exe=D:\\gp4\\gp4.exe\r\nlastdir=D:\\tracks\\\r\n\r\n"
                     "[descriptions]\r\ndesc1=Grip\r\ndesc2=\r\n");
        c.Add(head + "; comment\n[Other]\nkey = value \n\n[CONFIG]\ngp4EXE=\n");
        // A UTF-8 byte order mark and a lone CR line end.
        c.Add(head + "\xEF\xBB\xBF[config]\rlastdir=x");
        // With only the head, the file is empty.
        c.Add(head);
    }
    {
        Corpus c(root, "exe_table");
        Bytes table;
        // The table holds one address per track, little-endian, starting 0x300000 past the image
        // base. Each following address lies kMagicMinRecordSize + 4k + 4 further on, so the step
        // after the first address is the minimum record size plus 8.
        std::uint32_t address = kGp4ExeImageBase + 0x300000;
        Bytes payload;
        for (int k = 1; k <= kTrackCount; ++k) {
            table.insert(table.end(), {static_cast<std::uint8_t>(address),
                                       static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address >> 16),
                                       static_cast<std::uint8_t>(address >> 24)});
            address += static_cast<std::uint32_t>(kMagicMinRecordSize +
                                                  4 * static_cast<std::size_t>(k) + 4);
        }
        const Bytes bumps = Record(7, 5);
        // The payload is Record(7, 5) without its fixed part: five pairs and the 0xFFFF end.
        payload.assign(bumps.begin() + kMagicFixedSize, bumps.end());
        for (const std::uint8_t choice : {std::uint8_t{0}, std::uint8_t{5}, std::uint8_t{16}})
            c.Add(Concat({table, Bytes{choice}, payload}));
        Bytes nearEnd = table;
        // The last address is moved to 300 bytes before the image's end, and only an end marker
        // follows.
        fileio::StoreU32(&nearEnd[4 * (kTrackCount - 1)],
                         static_cast<std::uint32_t>(kGp4ExeImageBase + kGp4ExeSize - 300));
        c.Add(Concat({nearEnd, Bytes{16}, Bytes{0xFF, 0xFF}}));
        // A choice byte with no payload after it.
        c.Add(Concat({table, Bytes{1}}));
    }
    {
        Corpus c(root, "track_number");
        // Signs, spacing, $ and 0x hex, empty and junk text, the 32-bit limits and the values just
        // past them, and hex too long for 32 bits.
        for (const char* t :
             {"1",          " 5",         "+5",          "05",         "$11",        "x11",
              "0x11",       "0X11",       "-3",          "5 ",         "",           "abc",
              "-$5",        "2147483647", "-2147483648", "2147483648", "4294967296", "$FFFFFFFF",
              "$123456789", "12x",        "0x"})
            c.Add(std::string(t));
    }
    {
        // A text, the byte 0, then edits: an opcode (its value modulo 8) and its arguments.
        Corpus c(root, "edit_record");
        for (const char* t : {"12", " $FF ", "1,2\r\n3,4\n", "1,65535", "12x", "-0", "0x"})
            c.Add(std::string(t));
        const Bytes program{
            0, 40, 0x0C, 5,                                     // SetValue(40, 65535 + 5): refused
            0, 40, 0x08, 12,                                    // SetValue(40, 12)
            2, 0,  3,    1,    0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, // InsertBumps(0, three pairs)
            3, 2,  0,    2,                                     // RemoveBumps({0, 2})
            7,                                                  // MarkSaved
            5, 5,  6,                                           // Undo, Undo, Redo
            1, 0,  0xFF, 0xFF, 1, 0,                            // SetBump(0, 65535, 1): refused
            4, 1,  9,    0,    9, 0,                            // ReplaceBumps({9, 9})
            5, 0,  1,    0x09, 1, 6}; // Undo, SetValue(1, -150), Redo (nothing to redo)
        // The text "7", the 0 byte, then the program once.
        c.Add(Concat({fuzz::AsBytes(std::string("7")), Bytes{0}, program}));
        // An empty text, then the program twice.
        c.Add(Concat({Bytes{0}, program, program}));
    }
    std::cout << "seed corpora written to " << root.string() << "\n";
    return 0;
}
