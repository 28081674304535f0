// Writes the sample files the scripts run the programs on, by the builders the tests use:
//   torvex_make_fixtures track FILE [--bad-checksum]   a track file without a magic record: the
//                                                      header, 16 bytes of sections, the checksum
//                                                      (a wrong one with --bad-checksum)
//   torvex_make_fixtures magic FILE [PAIR...]          a magic text file: 139 value lines and the
//                                                      bump pairs given ("5,7")
//   torvex_make_fixtures exe FILE                      a GP4.EXE of the supported size with a
//                                                      table of 17 built-in records
// Exits 0 when the file is written, 1 with the reason on the standard error when it is not, 2 on a
// wrong command line.
#include "tests/support/TestSupport.h"

#include "core/exe/ExeTable.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kUsage[] = "usage: torvex_make_fixtures track FILE [--bad-checksum]\n"
                          "       torvex_make_fixtures magic FILE [PAIR...]\n"
                          "       torvex_make_fixtures exe FILE\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The values of the sample magic text: negative and positive ones, each line's differing.
std::vector<std::int32_t> SampleValues() {
    std::vector<std::int32_t> values;
    for (std::int32_t k = 1; k <= 139; ++k)
        values.push_back(k * 3 - 100);
    return values;
}

int Run(const std::vector<std::string_view>& args) {
    if (args.size() < 2)
        return Usage();
    const std::string_view kind = args[0];
    const std::string path(args[1]);
    const std::vector<std::string_view> rest(args.begin() + 2, args.end());
    if (kind == "track") {
        const bool badChecksum = rest.size() == 1 && rest[0] == "--bad-checksum";
        if (!rest.empty() && !badChecksum)
            return Usage();
        const std::string body = "ABCDEFGHIJKLMNOP";
        WriteBytes(path, MakeTrack(0, 8, fileio::Bytes(body.begin(), body.end()), !badChecksum));
        return 0;
    }
    if (kind == "magic") {
        WriteText(path, MakeMagicText(SampleValues(),
                                      std::vector<std::string>(rest.begin(), rest.end())));
        return 0;
    }
    if (kind == "exe" && rest.empty()) {
        WriteSyntheticExe(path, kGp4ExeSize);
        return 0;
    }
    return Usage();
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    try {
        return Run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "torvex_make_fixtures: %s\n", e.what());
        return 1;
    }
}
