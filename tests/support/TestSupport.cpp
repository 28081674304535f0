/*
 * Helpers shared by the tests: scratch folders that remove themselves, code run in an unprivileged
 * child process, a Ui that records questions and replays queued answers, and reading and writing
 * files by UTF-8 path. It also builds track files, tagged magic records, magic text and a
 * synthetic GP4.EXE, and turns text into gtest-safe name fragments and quoted C-style strings.
 * Builders store checksums through the oracle's StoreChecksum, so the fixtures agree with what the
 * oracle checks.
 */
#include "tests/support/TestSupport.h"

#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/base/IoError.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/TrackCheckOracle.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

TempDir::TempDir() {
    // One generator for every TempDir, seeded once. create_directory returns false for a name that
    // already exists, so up to 100 random names are tried.
    static std::mt19937_64 rng{std::random_device{}()};
    fs::path base = fs::temp_directory_path();
    for (int i = 0; i < 100; ++i) {
        fs::path p = base / ("torvex-test-" + std::to_string(rng()));
        if (fs::create_directory(p)) {
            path_ = p.string();
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch folder");
}

std::string TempDir::operator/(const std::string& name) const {
#ifdef _WIN32
    std::string native = name;
    std::replace(native.begin(), native.end(), '/', '\\');
    return path_ + "\\" + native;
#else
    return path_ + "/" + name;
#endif
}

TempDir::~TempDir() {
    std::error_code ec;
    // Make everything removable again, whatever a test did to it.
    for (auto it = fs::recursive_directory_iterator(path_, ec);
         !ec && it != fs::recursive_directory_iterator(); ++it)
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

#ifndef _WIN32
int RunAsUnprivileged(const std::function<int()>& f) {
    constexpr uid_t kNobody = 65534;
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 99;
        // Drops to kNobody only when running as root, and otherwise runs f unchanged. The exit
        // status is 99 when dropping fails and 98 when f throws.
        if (::geteuid() != 0 || (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)) {
            try {
                status = f();
            } catch (...) {
                status = 98;
            }
        }
        ::_exit(status);
    }
    int raw = 0;
    // -1 when fork or waitpid fails, or when the child did not exit normally.
    if (pid < 0 || ::waitpid(pid, &raw, 0) != pid)
        return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

// Installs this Ui and restores the previous one on destruction, so nested RecordingUis must end
// in reverse order.
RecordingUi::RecordingUi() : previous_(SetUi(this)) {}
RecordingUi::~RecordingUi() {
    SetUi(previous_);
}

std::string RecordingUi::AskText(const std::string& caption, const std::string& prompt,
                                 const std::string& initial) {
    // Each question is logged as caption|prompt|initial. Queued answers are used first in, first
    // out, and the initial text is returned once the queue is empty.
    textQuestions.push_back(caption + "|" + prompt + "|" + initial);
    if (textAnswers.empty())
        return initial;
    std::string answer = textAnswers.front();
    textAnswers.pop_front();
    return answer;
}

// 0 when f returns. Exceptions other than IoError pass through.
int IoCodeOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const IoError& e) {
        return e.Code();
    }
    return 0;
}

namespace {

// A UTF-8 path as the standard streams take it: on Windows a narrow name
// would be read in the ANSI code page and name another file.
std::filesystem::path StreamPath(const std::string& path) {
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(path.data()), path.size()));
}

} // namespace

fileio::Bytes ReadBytes(const std::string& path) {
    std::ifstream in(StreamPath(path), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    // Reads the whole file into memory.
    return fileio::Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const fileio::Bytes& data) {
    std::ofstream out(StreamPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // This also catches an open that failed, since the stream then stays bad.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadText(const std::string& path) {
    fileio::Bytes b = ReadBytes(path);
    return std::string(b.begin(), b.end());
}

void WriteText(const std::string& path, const std::string& text) {
    WriteBytes(path, fileio::Bytes(text.begin(), text.end()));
}

// Builds a header of kTrackHeaderSize bytes, each set to 0xA0 + index, with the magic and next
// words stored. The body and four placeholder bytes follow, and the word at 8 is set to size - 4.
// Without validChecksum the placeholders stay, so the checksum is wrong.
fileio::Bytes MakeTrack(std::uint32_t magic, std::uint32_t next, const fileio::Bytes& body,
                        bool validChecksum) {
    fileio::Bytes file(kTrackHeaderSize, 0);
    for (std::size_t i = 0; i < kTrackHeaderSize; ++i)
        file[i] = static_cast<std::uint8_t>(0xA0 + i); // recognisable untouched header bytes
    fileio::StoreU32(&file[kMagicOffsetWord], magic);
    fileio::StoreU32(&file[kNextOffsetWord], next);
    file.insert(file.end(), body.begin(), body.end());
    file.insert(file.end(), {0xEE, 0xEE, 0xEE, 0xEE});
    fileio::StoreU32(&file[kChecksumOffsetWord], static_cast<std::uint32_t>(file.size() - 4));
    if (validChecksum)
        StoreChecksum(file);
    return file;
}

// Builds the tag, then kMagicFixedSize bytes of seed + 7·i (wrapping), then each bump as two
// little-endian 16-bit values, then 0xFF 0xFF. The bump (0x0102, 3) gives 02 01 03 00.
fileio::Bytes MakeTaggedRecord(std::uint8_t seed,
                               const std::vector<std::pair<std::uint16_t, std::uint16_t>>& bumps) {
    fileio::Bytes r(kMagicTag.begin(), kMagicTag.end());
    for (std::size_t i = 0; i < kMagicFixedSize; ++i)
        r.push_back(static_cast<std::uint8_t>(seed + i * 7));
    for (auto [a, b] : bumps) {
        r.push_back(static_cast<std::uint8_t>(a));
        r.push_back(static_cast<std::uint8_t>(a >> 8));
        r.push_back(static_cast<std::uint8_t>(b));
        r.push_back(static_cast<std::uint8_t>(b >> 8));
    }
    r.push_back(0xFF);
    r.push_back(0xFF);
    return r;
}

std::string MakeMagicText(const std::vector<std::int32_t>& values,
                          const std::vector<std::string>& bumpLines) {
    std::ostringstream out;
    out << "[GP4 magic file]\r\n\r\n";
    // Exactly kMagicValueLines lines: missing values are written as 0, and values beyond that
    // count are ignored. All lines end in CRLF.
    for (std::size_t i = 0; i < kMagicValueLines; ++i)
        out << (i < values.size() ? values[i] : 0) << " ; line " << (i + 1) << "\r\n";
    out << "\r\n[bumptable]\r\n\r\n";
    for (const auto& line : bumpLines)
        out << line << "\r\n";
    return out.str();
}

fileio::Bytes Joined(std::initializer_list<fileio::Bytes> parts) {
    std::size_t size = 0;
    for (const auto& p : parts)
        size += p.size();
    fileio::Bytes out;
    // The total is reserved first so that the buffer grows once.
    out.reserve(size);
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Sorted so that results do not depend on the order the directory lists entries in.
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Fills kGp4ExeSize bytes with 0x90 and indexes records and offsets from 1 to kTrackCount, leaving
// index 0 unused. Track k gets k % 4 bumps: k = 5 gets one, (500, 0). Each record is stored
// without its tag at pos, and table entry k - 1 holds pos + kGp4ExeImageBase.
SyntheticExe MakeSyntheticExe() {
    SyntheticExe exe;
    exe.bytes.assign(kGp4ExeSize, 0x90);
    exe.records.resize(kTrackCount + 1);
    exe.offsets.resize(kTrackCount + 1);
    std::uint32_t pos = 3000000;
    for (int k = 1; k <= kTrackCount; ++k) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> bumps;
        for (int i = 0; i < k % 4; ++i)
            bumps.emplace_back(static_cast<std::uint16_t>(100 * k + i),
                               static_cast<std::uint16_t>(i));
        const fileio::Bytes tagged = MakeTaggedRecord(static_cast<std::uint8_t>(k), bumps);
        fileio::Bytes& record = At(exe.records, k);
        record.assign(tagged.begin() + kMagicTag.size(), tagged.end());
        At(exe.offsets, k) = pos;
        fileio::StoreU32(&exe.bytes[kGp4ExeTableOffset + 4 * static_cast<std::size_t>(k - 1)],
                         pos + kGp4ExeImageBase);
        std::copy(record.begin(), record.end(), exe.bytes.begin() + pos);
        // Four filler bytes separate each record from the next.
        pos += static_cast<std::uint32_t>(record.size()) + 4;
    }
    return exe;
}

} // namespace

const SyntheticExe& SyntheticGp4Exe() {
    // Built on first use and shared by every later call.
    static const SyntheticExe exe = MakeSyntheticExe();
    return exe;
}

void WriteSyntheticExe(const std::string& path, std::uint64_t size) {
    WriteBytes(path, SyntheticGp4Exe().bytes);
    // resize_file pads with zeros beyond kGp4ExeSize or cuts the image when size is smaller.
    fs::resize_file(path, size);
}

namespace testsupport {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
} // namespace

// Letters and digits are kept, the listed punctuation is spelled out, and any other byte becomes
// Hex plus two digits: "-5" gives "Minus5", "a b" gives "aSpaceb" and byte 0xE9 gives "HexE9".
std::string NameFragment(std::string_view text) {
    if (text.empty())
        return "Empty";
    // Digits alone would read as the index gtest gives a case without a name.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "Digits" + std::string(text);
    static constexpr std::pair<char, const char*> kSpelled[] = {
        {' ', "Space"},      {'\t', "Tab"},      {'\r', "CR"},        {'\n', "LF"},
        {'+', "Plus"},       {'-', "Minus"},     {'$', "Dollar"},     {'.', "Dot"},
        {',', "Comma"},      {';', "Semicolon"}, {':', "Colon"},      {'#', "Hash"},
        {'|', "Bar"},        {'=', "Equals"},    {'_', "Underscore"}, {'/', "Slash"},
        {'\\', "Backslash"}, {'\'', "Quote"},    {'"', "DoubleQuote"}};
    std::string name;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Comparing the unsigned value sends every byte from 0x80 up to the Hex form.
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) {
            name += c;
            continue;
        }
        const auto spelled = std::find_if(std::begin(kSpelled), std::end(kSpelled),
                                          [c](const auto& s) { return s.first == c; });
        if (spelled != std::end(kSpelled)) {
            name += spelled->second;
        } else {
            name += "Hex";
            name += kHexDigits[u >> 4];
            name += kHexDigits[u & 15];
        }
    }
    return name;
}

// Escapes quote, backslash, tab, CR and LF, and writes bytes outside 0x20 to 0x7E as \x plus two
// hex digits: byte 0x7F gives \x7F.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            quoted += "\\\"";
            break;
        case '\\':
            quoted += "\\\\";
            break;
        case '\t':
            quoted += "\\t";
            break;
        case '\r':
            quoted += "\\r";
            break;
        case '\n':
            quoted += "\\n";
            break;
        default:
            if (u >= 0x20 && u < 0x7F) {
                quoted += c;
            } else {
                quoted += "\\x";
                quoted += kHexDigits[u >> 4];
                quoted += kHexDigits[u & 15];
            }
        }
    }
    return quoted + '"';
}

std::string NameFragment(const std::vector<std::string>& arguments) {
    if (arguments.empty())
        return "NoArguments";
    std::string name;
    for (const std::string& argument : arguments) {
        if (!name.empty())
            name += '_';
        // Fragments are joined by '_': {"a", "1"} gives "a_Digits1", and an empty argument
        // contributes "Empty".
        name += NameFragment(std::string_view(argument));
    }
    return name;
}

} // namespace testsupport
