#include "app/cli/JsonDocuments.h"

#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/Session.h"

#include <cstdio>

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
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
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

} // namespace

Json JsonText(const std::string& text) {
    if (IsUtf8(text))
        return text;
    std::string latin1;
    latin1.reserve(text.size() * 2);
    for (unsigned char c : text) {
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
    const std::string text = doc.dump(2) + "\n";
    if (!fileio::WriteText(stdout, text) || std::fflush(stdout) != 0)
        throw IoError(IoError::kDiskFull, msg::kCliStandardOutput);
}

Json RecordJson(const std::string& file, const MagicRecord& record,
                const DescriptionArray& descriptions) {
    Json values = Json::array();
    for (std::size_t k = 0; k < record.values.size(); ++k) {
        const int line = static_cast<int>(k + 1);
        Json v;
        v["line"] = line;
        v["group"] = std::string(1, GroupOfLine(line).name);
        v["value"] = record.values[k];
        v["description"] = JsonText(descriptions[k + 1]);
        values.push_back(std::move(v));
    }
    Json bumps = Json::array();
    for (std::size_t i = 0; i < record.bumps.size(); ++i)
        bumps.push_back(BumpJson(i + 1, record.bumps[i]));
    Json doc;
    doc["file"] = JsonText(file);
    doc["values"] = std::move(values);
    doc["bumps"] = std::move(bumps);
    return doc;
}

Json TableJson(const std::string& exe, std::uint64_t size, const TrackTableArray& table,
               const std::vector<std::string>& problems) {
    Json tracks = Json::array();
    for (int k = 1; k <= kTrackCount; ++k) {
        Json t;
        t["track"] = k;
        t["offset"] = table[k].offset;
        t["length"] = table[k].length;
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

Json InfoJson(const std::string& track, bool hasBlock, const NameValueList& entries) {
    Json list = Json::array();
    for (const std::string& entry : entries.Items()) {
        const auto eq = entry.find('=');
        Json e;
        e["name"] = JsonText(entry.substr(0, eq));
        e["value"] = JsonText(eq == std::string::npos ? std::string() : entry.substr(eq + 1));
        list.push_back(std::move(e));
    }
    Json doc;
    doc["file"] = JsonText(track);
    doc["block"] = hasBlock;
    doc["entries"] = std::move(list);
    return doc;
}

Json CheckFileJson(const std::string& track, const std::optional<TrackCheckResult>& result,
                   const std::vector<std::string>& problems, bool fixed, const std::string& error) {
    Json j;
    j["file"] = JsonText(track);
    j["ok"] = result && result->AllRight();
    j["repaired"] = fixed && result && !result->AllRight();
    j["size"] = result ? Json(result->size) : Json(nullptr);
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

Json DiffJson(const DiffSide& a, const DiffSide& b, const MagicDifferences& d,
              const DescriptionArray& descriptions) {
    Json values = Json::array();
    for (const MagicValueDifference& v : d.values) {
        Json j;
        j["line"] = v.line;
        j["group"] = std::string(1, GroupOfLine(v.line).name);
        j["description"] = JsonText(descriptions[static_cast<std::size_t>(v.line)]);
        j["a"] = v.a;
        j["b"] = v.b;
        values.push_back(std::move(j));
    }
    Json changes = Json::array();
    for (const MagicBumpChange& c : d.bumps) {
        Json j;
        j["side"] = c.side == MagicBumpChange::Side::A ? "a" : "b";
        j.update(BumpJson(c.pair, c.value));
        changes.push_back(std::move(j));
    }
    Json doc;
    doc["equal"] = d.Equal();
    doc["a"] = SideJson(a);
    doc["b"] = SideJson(b);
    doc["values"] = std::move(values);
    doc["bumps"] = std::move(changes);
    return doc;
}
