// The JSON documents of torvex4-cli's --json option, each shaped in one
// place here (README, "JSON output", describes them). Keys keep the order
// in which they are set; texts that are not UTF-8 are read as Latin-1.
#pragma once

#include "core/KestrumVar.h"
#include "core/base/NameValueList.h"
#include "core/magic/MagicDiff.h"
#include "core/magic/MagicRecordValues.h"
#include "core/track/TrackCheck.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

// text as a JSON string: as it is when it is UTF-8, else each byte as the
// Latin-1 character of that code.
Json JsonText(const std::string& text);

// Writes doc to standard output as one document followed by a line end,
// then checks standard output (FinishStandardOutput).
void PrintJson(const Json& doc);

// One document whose members are written to standard output as they come, in
// the layout of PrintJson: an array of many items is never held whole in
// memory, only one item at a time.
class JsonDocumentWriter {
  public:
    JsonDocumentWriter();
    void Member(const std::string& key, const Json& value);
    // An array of count items, item(i) the i-th.
    void ArrayMember(const std::string& key, std::size_t count,
                     const std::function<Json(std::size_t)>& item);
    // Closes the document, then checks standard output (FinishStandardOutput).
    void End();

  private:
    void Key(const std::string& key);
    std::size_t members_ = 0;
};

// extract: the values with their lines, groups and descriptions, and the
// bump pairs.
void PrintRecordJson(const std::string& file, const MagicRecordValues& record,
                     const DescriptionArray& descriptions);

// table: the 17 entries of GP4.EXE's track table; problems[k] is why entry
// k cannot be read ("" when it can).
Json TableJson(const std::string& exe, std::uint64_t size, const TrackTableArray& table,
               const std::vector<std::string>& problems);

// info: the GP4info entries, split at their first "=".
void PrintInfoJson(const std::string& track, bool hasBlock, const NameValueList& entries);

// check: one file's entry; result is empty when the file could not be read
// (error then says why).
Json CheckFileJson(const std::string& track, const std::optional<TrackCheckResult>& result,
                   const std::vector<std::string>& problems, bool fixed, const std::string& error);

// diff: one side as it was named.
struct DiffSide {
    std::string name;         // as given on the command line
    std::string kind;         // "track", "magic-text", "record", "gp4exe"
    std::string file;         // the file read (GP4.EXE's path for "gp4exe")
    std::optional<int> track; // for "gp4exe"
    MagicRecordValues record;
};
void PrintDiffJson(const DiffSide& a, const DiffSide& b, const MagicDifferences& d,
                   const DescriptionArray& descriptions);
