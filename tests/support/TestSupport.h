// Fixtures shared by the tests: a scratch folder, a user interface that
// records what it was told, and builders for track files and magic texts.
#pragma once

#include "core/UserInterface.h"
#include "core/file/FileIO.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A fresh folder removed with everything in it at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    // A path in the folder written with the platform's separators, as its users type paths: on
    // Windows every "/" of name becomes a backslash.
    std::string operator/(const std::string& name) const;

  private:
    std::string path_;
};

// Installs itself as the current user interface for its lifetime.
class RecordingUi : public UserInterface {
  public:
    RecordingUi();
    ~RecordingUi() override;

    using UserInterface::ShowMessage;
    void ShowMessage(MessageType type, const std::string& text, const std::string& path) override {
        messages.emplace_back(type, text);
        messagePaths.push_back(path);
    }
    void ShowError(const std::exception& e) override { errors.push_back(e.what()); }
    bool BackupWanted() override { return backup; }
    void SetStatusText(const std::string& text) override { status = text; }
    void SetBusy(bool busy) override {
        busyChanges.push_back(busy);
        busyNow = busy;
    }
    std::string AskText(const std::string& caption, const std::string& prompt,
                        const std::string& initial) override;
    std::optional<std::string> AskSaveFileName(const std::string&, const std::string&,
                                               const std::string&) override {
        return saveAnswer;
    }

    std::vector<std::pair<MessageType, std::string>> messages;
    std::vector<std::string> messagePaths; // the file each message is about, "" for none
    std::vector<std::string> errors;
    std::vector<bool> busyChanges;
    bool busyNow = false;
    bool backup = false;
    std::string status;
    // Answers to AskText, in order; the initial text (a cancel) once exhausted.
    std::deque<std::string> textAnswers;
    std::vector<std::string> textQuestions; // caption + "|" + prompt + "|" + initial
    std::optional<std::string> saveAnswer;

  private:
    UserInterface* previous_;
};

// The code of the IoError that f raises, 0 when it raises none.
int IoCodeOf(const std::function<void()>& f);

fileio::Bytes ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const fileio::Bytes& data);
std::string ReadText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);

// A track file: a 32-byte header whose words at 20 and 24 are magic and next,
// body bytes from byte 32 on, and a trailing checksum (valid or not).
fileio::Bytes MakeTrack(std::uint32_t magic, std::uint32_t next, const fileio::Bytes& body,
                        bool validChecksum = true);
// The bytes of a record with the tag: fixed part filled from seed, pairs.
fileio::Bytes MakeTaggedRecord(std::uint8_t seed,
                               const std::vector<std::pair<std::uint16_t, std::uint16_t>>& bumps);
// The parts one after the other.
fileio::Bytes Joined(std::initializer_list<fileio::Bytes> parts);
// A magic text file of 139 value lines with the given values and bump lines.
std::string MakeMagicText(const std::vector<std::int32_t>& values,
                          const std::vector<std::string>& bumpLines);

#ifndef _WIN32
// Runs f in a child process as a user whom file permissions bind: the
// unprivileged user nobody (uid 65534) when the tests run as root, the tests'
// own user otherwise. Gives back f's result as the child's exit status (98
// when f threw, 99 when the user could not be taken), -1 when it did not
// exit. Folders the child must reach have to be open to that user.
int RunAsUnprivileged(const std::function<int()>& f);
#endif

// The names of the entries of folder, sorted.
std::vector<std::string> FileNamesIn(const std::string& folder);

// A GP4.EXE of the supported size whose table points at 17 records, record k
// carrying k % 4 bump pairs, each followed by four filler bytes. Built once.
struct SyntheticExe {
    fileio::Bytes bytes;
    std::vector<fileio::Bytes> records; // indexed 1 to 17, without tag
    std::vector<std::uint32_t> offsets; // indexed 1 to 17
};
const SyntheticExe& SyntheticGp4Exe();

// Element k of a table indexed by track or line number (an int in the tests).
template <class Table> decltype(auto) At(Table& table, int k) {
    return table[static_cast<std::size_t>(k)];
}
// Writes SyntheticGp4Exe() to path, cut or extended (with zeros) to size.
void WriteSyntheticExe(const std::string& path, std::uint64_t size);

// Names of the cases of parameterised tests. A test name holds only letters, digits and '_', and
// must not change from one build to the next: each case is named from its own content.
namespace testsupport {

// A text as a test-name fragment: letters and digits kept, every other character spelled
// (' ' "Space", '+' "Plus", '$' "Dollar", '\r' "CR", others "Hex" and their code), the empty
// text "Empty", digits alone after "Digits". " 5" gives "Space5", "0x11" stays "0x11", "05"
// gives "Digits05".
std::string NameFragment(std::string_view text);
// Arguments as one fragment: each argument's fragment, joined by '_'; none gives "NoArguments".
std::string NameFragment(const std::vector<std::string>& arguments);

// A text between double quotes, for printing a case on one line whatever it holds: '"', '\\',
// tab, CR and LF escaped as in C++, every other byte outside printable ASCII as "\xHH".
std::string Quoted(std::string_view text);

// The name generator for INSTANTIATE_TEST_SUITE_P: a case's `name` field, or the case itself
// where it is a text or a list of texts.
struct CaseName {
    template <class Info> std::string operator()(const Info& info) const {
        if constexpr (requires { info.param.name; })
            return NameFragment(std::string_view(info.param.name));
        else
            return NameFragment(info.param);
    }
};

// The name generator for cases named by the text they hold: NameFrom<&Case::text>().
template <auto Member> struct NameFrom {
    template <class Info> std::string operator()(const Info& info) const {
        return NameFragment(std::string_view(info.param.*Member));
    }
};

} // namespace testsupport
