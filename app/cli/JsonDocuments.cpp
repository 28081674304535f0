/*
 * Shapes the documents of the --json option and writes them to standard output. Small documents
 * are built whole as ordered JSON and printed by PrintJson. Large ones go through
 * JsonDocumentWriter: it writes "{", then each member as it comes, an array one item at a time,
 * and End closes the brace, giving the same layout as dump(2) without holding the array. File
 * names, descriptions and messages go through JsonText, which keeps valid UTF-8 and re-encodes
 * other bytes as Latin-1. Writes are not checked as they go; PrintJson and End finish with
 * FinishStandardOutput, which raises if any write failed.
 */
#include "app/cli/JsonDocuments.h"

#include "app/cli/Commands.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/Session.h"

#include <cstdio>
#include <string_view>

namespace {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing past U+10FFFF).
bool IsUtf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        std::size_t len;
        std::uint32_t cp;
        // ASCII bytes stand alone. Otherwise the lead byte sets the sequence length and its
        // payload bits, and any other lead byte fails, such as a stray continuation byte
        // 0x80..0xBF or 0xF8..0xFF.
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text fails.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Each length has a smallest code point. For example, C0 80 decodes to 0, below 0x80, and
        // is overlong; ED A0 80 decodes to 0xD800, a surrogate; F4 90 80 80 decodes to 0x110000,
        // past the limit.
        const std::uint32_t least = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

Json BumpJson(std::size_t number, const MagicBumpPair& pair) {
    Json j;
    j["pair"] = number;
    j["first"] = pair.first;
    j["second"] = pair.second;
    return j;
}

Json SideJson(const DiffSide& side) {
    Json j;
    j["name"] = JsonText(side.name);
    j["kind"] = side.kind;
    j["file"] = JsonText(side.file);
    j["track"] = side.track ? Json(*side.track) : Json(nullptr);
    j["pairs"] = side.record.bumps.size();
    return j;
}

Json ChecksumJson(const TrackChecksum& c) {
    Json j;
    j["byteSum"] = c.byteSum;
    j["rotatingSum"] = c.rotatingSum;
    return j;
}

void Write(std::string_view text) {
    // A failed write is found by the check of standard output at the end.
    fileio::WriteText(stdout, text);
}

// value as dump(2) writes it, each line after the first indented by indent
// more: as it stands inside a document.
void WriteIndented(const Json& value, std::string_view indent) {
    // dump(2) of {"a":1} is "{\n  \"a\": 1\n}". With indent "  ", every line end is followed by
    // two more spaces, so the inner key lands at four spaces and the closing brace lines up with
    // the member's own key.
    const std::string text = value.dump(2);
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
        Write(std::string_view(text).substr(from, nl + 1 - from));
        Write(indent);
    }
    Write(std::string_view(text).substr(from));
}

} // namespace

JsonDocumentWriter::JsonDocumentWriter() {
    Write("{");
}

void JsonDocumentWriter::Key(const std::string& key) {
    // The first member opens a line after "{"; each later one is preceded by a comma, as dump(2)
    // lays them out.
    Write(members_++ == 0 ? "\n  " : ",\n  ");
    Write(Json(key).dump());
    Write(": ");
}

void JsonDocumentWriter::Member(const std::string& key, const Json& value) {
    Key(key);
    WriteIndented(value, "  ");
}

void JsonDocumentWriter::ArrayMember(const std::string& key, std::size_t count,
                                     const std::function<Json(std::size_t)>& item) {
    Key(key);
    // An empty array is written as "[]", as dump(2) writes it.
    if (count == 0) {
        Write("[]");
        return;
    }
    Write("[");
    for (std::size_t i = 0; i < count; ++i) {
        // Items sit at four spaces, one level deeper than the key, and the closing bracket comes
        // back to two.
        Write(i == 0 ? "\n    " : ",\n    ");
        WriteIndented(item(i), "    ");
    }
    Write("\n  ]");
}

void JsonDocumentWriter::End() {
    // A document with no members comes out as "{}". End must be the last call; after it, the
    // writer checks that everything was written.
    Write(members_ == 0 ? "}\n" : "\n}\n");
    FinishStandardOutput();
}

Json JsonText(const std::string& text) {
    if (IsUtf8(text))
        return text;
    // Each byte of 0x80 and above becomes two UTF-8 bytes, so the text at most doubles: 0xE9
    // becomes C3 A9.
    std::string latin1;
    latin1.reserve(text.size() * 2);
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80) {
            latin1 += static_cast<char>(c);
        } else {
            latin1 += static_cast<char>(0xC0 | (c >> 6));
            latin1 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return latin1;
}

void PrintJson(const Json& doc) {
    Write(doc.dump(2));
    Write("\n");
    FinishStandardOutput();
}

void PrintRecordJson(const std::string& file, const MagicRecordValues& record,
                     const DescriptionArray& descriptions) {
    JsonDocumentWriter doc;
    doc.Member("file", JsonText(file));
    doc.ArrayMember("values", record.values.size(), [&](std::size_t k) {
        const int line = static_cast<int>(k + 1);
        Json v;
        v["line"] = line;
        v["group"] = std::string(1, GroupOfLine(line).name);
        v["value"] = record.values[k];
        v["description"] = JsonText(descriptions[k + 1]);
        return v;
    });
    doc.ArrayMember("bumps", record.bumps.size(),
                    [&](std::size_t i) { return BumpJson(i + 1, record.bumps[i]); });
    doc.End();
}

Json TableJson(const std::string& exe, std::uint64_t size, const TrackTableArray& table,
               const std::vector<std::string>& problems) {
    Json tracks = Json::array();
    for (int k = 1; k <= kTrackCount; ++k) {
        Json t;
        t["track"] = k;
        t["offset"] = table[static_cast<std::size_t>(k)].offset;
        t["length"] = table[static_cast<std::size_t>(k)].length;
        // at throws std::out_of_range unless problems holds kTrackCount + 1 entries; an empty text
        // writes null.
        const std::string& problem = problems.at(static_cast<std::size_t>(k));
        t["problem"] = problem.empty() ? Json(nullptr) : JsonText(problem);
        tracks.push_back(std::move(t));
    }
    Json doc;
    doc["file"] = JsonText(exe);
    doc["size"] = size;
    doc["tracks"] = std::move(tracks);
    return doc;
}

void PrintInfoJson(const std::string& track, bool hasBlock, const NameValueList& entries) {
    JsonDocumentWriter doc;
    doc.Member("file", JsonText(track));
    doc.Member("block", hasBlock);
    doc.ArrayMember("entries", entries.Count(), [&](std::size_t i) {
        const std::string_view entry = entries[i];
        // An entry without "=" gives the whole entry as its name and an empty value.
        const auto eq = entry.find('=');
        Json e;
        e["name"] = JsonText(std::string(entry.substr(0, eq)));
        e["value"] = JsonText(eq == std::string_view::npos ? std::string()
                                                           : std::string(entry.substr(eq + 1)));
        return e;
    });
    doc.End();
}

Json CheckFileJson(const std::string& track, const std::optional<TrackCheckResult>& result,
                   const std::vector<std::string>& problems, bool fixed, const std::string& error) {
    Json j;
    j["file"] = JsonText(track);
    // ok is false when the file could not be read. repaired is true only when fixed is set and the
    // result was not all right.
    j["ok"] = result && result->AllRight();
    j["repaired"] = fixed && result && !result->AllRight();
    j["size"] = result ? Json(result->size) : Json(nullptr);
    // The checksums and size words are written only when LongEnough holds; otherwise both are
    // null.
    if (result && result->LongEnough()) {
        j["checksum"] = {{"stored", ChecksumJson(result->stored)},
                         {"computed", ChecksumJson(result->computed)}};
        j["sizeWord"] = {{"stored", result->sizeWord}, {"expected", result->expectedSizeWord}};
    } else {
        j["checksum"] = nullptr;
        j["sizeWord"] = nullptr;
    }
    Json texts = Json::array();
    for (const std::string& p : problems)
        texts.push_back(JsonText(p));
    j["problems"] = std::move(texts);
    j["error"] = error.empty() ? Json(nullptr) : JsonText(error);
    return j;
}

void PrintDiffJson(const DiffSide& a, const DiffSide& b, const MagicDifferences& d,
                   const DescriptionArray& descriptions) {
    JsonDocumentWriter doc;
    doc.Member("equal", d.Equal());
    doc.Member("a", SideJson(a));
    doc.Member("b", SideJson(b));
    doc.ArrayMember("values", d.values.size(), [&](std::size_t i) {
        const MagicValueDifference& v = d.values[i];
        Json j;
        j["line"] = v.line;
        j["group"] = std::string(1, GroupOfLine(v.line).name);
        j["description"] = JsonText(descriptions[static_cast<std::size_t>(v.line)]);
        j["a"] = v.a;
        j["b"] = v.b;
        return j;
    });
    doc.ArrayMember("bumps", d.bumps.size(), [&](std::size_t i) {
        const MagicBumpChange& c = d.bumps[i];
        Json j;
        // side comes first, then update appends pair, first and second from BumpJson, in that
        // order.
        j["side"] = c.side == MagicBumpChange::Side::A ? "a" : "b";
        j.update(BumpJson(c.pair, c.value));
        return j;
    });
    doc.End();
}
