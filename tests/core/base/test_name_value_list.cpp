// The GP4info list: names compared without regard to letter case by code
// point, and the compact list whose whole-list operations are linear, checked
// against the plain definitions.
#include "core/base/CaseFold.h"
#include "core/base/NameValueList.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// One comparison case: name labels the generated test, and same says whether a and b must match
// ignoring case.
struct NamePair {
    const char* name;
    std::string a;
    std::string b;
    bool same;
};

// Shows a case in failure output as its label, both texts quoted, and whether they should match.
void PrintTo(const NamePair& c, std::ostream* os) {
    *os << c.name << ": " << testsupport::Quoted(c.a) << (c.same ? " is " : " is not ")
        << testsupport::Quoted(c.b);
}

class CaseInsensitiveNames : public ::testing::TestWithParam<NamePair> {};

// Each pair is compared both ways round, and names that match must also hash alike under two
// different second arguments.
TEST_P(CaseInsensitiveNames, CompareAndHashAlike) {
    const NamePair& c = GetParam();
    EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same);
    EXPECT_EQ(SameTextIgnoringCase(c.b, c.a), c.same);
    if (c.same) {
        EXPECT_EQ(FoldedHash(c.a, 7), FoldedHash(c.b, 7));
        EXPECT_EQ(FoldedHash(c.a, 12345), FoldedHash(c.b, 12345));
    }
    // With the single entry a=1, IndexOfName must use the same comparison, giving 0 for a match
    // and -1 otherwise.
    NameValueList list;
    list.Add(c.a + "=1");
    EXPECT_EQ(list.IndexOfName(c.b), c.same ? 0 : -1);
}

// Letters in several scripts, bytes that are not valid UTF-8 and are read as code page 1252, and
// one letter in both encodings. SharpS shows a letter never matches a two-letter spelling such as
// SS.
INSTANTIATE_TEST_SUITE_P(
    Names, CaseInsensitiveNames,
    ::testing::Values(
        NamePair{"Ascii", "Author", "aUTHOR", true},
        NamePair{"AsciiDiffers", "Author", "Authors", false},
        NamePair{"Utf8EAcute", "\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", true}, // Été été
        // Kappa and iota with tonos: their UTF-8 bytes differ where code page
        // 1252 has S caron and s caron.
        NamePair{"KappaIsNotIotaWithTonos", "\xCE\x9A", "\xCE\x8A", false},
        NamePair{"Kappa", "\xCE\x9A", "\xCE\xBA", true},                       // K k
        NamePair{"IotaWithTonos", "\xCE\x8A", "\xCE\xAF", true},               // Ί ί
        NamePair{"SigmaAndFinalSigma", "\xCE\xA3", "\xCF\x82", true},          // Σ ς
        NamePair{"CyrillicZhe", "\xD0\x96\xD0\xBA", "\xD0\xB6\xD0\x9A", true}, // Жк жК
        NamePair{"CyrillicIo", "\xD0\x81", "\xD1\x91", true},                  // Ё ё
        NamePair{"LatinExtendedA",
                 "\xC5\x81\xC3\xB3"
                 "d\xC5\xBA",
                 "\xC5\x82\xC3\x93"
                 "D\xC5\xB9",
                 true}, // Łódź ŁÓDŹ
        NamePair{"LongS", "\xC5\xBF", "S", true},
        NamePair{"SharpSHasNoOneLetterCapital", "\xC3\x9F", "SS", false},
        NamePair{"NoCaseOutsideTheThreeScripts", "\xE4\xB8\x80", "\xE4\xB8\x81", false},
        // Not valid UTF-8: code page 1252 bytes.
        NamePair{"Cp1252EAcute", "\xC9t\xE9", "\xE9T\xC9", true},
        NamePair{"Cp1252SCaron", "\x8A", "\x9A", true},
        NamePair{"Cp1252YDiaeresis", "\x9F", "\xFF", true},
        NamePair{"Cp1252TimesIsNoLetter", "\xD7", "\xF7", false},
        // The same letter in either encoding.
        NamePair{"Utf8AndCp1252", "\xC3\x89", "\xE9", true},
        NamePair{"OverlongUtf8IsCodePage1252", "\xC0\x81", "\xE0\x81", true},
        NamePair{"Empty", "", "", true}, NamePair{"EmptyAndNot", "", "a", false}),
    testsupport::CaseName());

// Probes the fold table at the edges of each kind of run, with a value inside and just outside it.
TEST(CaseFold, TheTablesRuns) {
    // One letter of each kind of run, and its neighbours.
    EXPECT_EQ(FoldCase(U'A'), U'a');
    // The characters either side of A–Z have no case and must come back unchanged.
    EXPECT_EQ(FoldCase(U'@'), U'@');
    EXPECT_EQ(FoldCase(U'['), U'[');
    EXPECT_EQ(FoldCase(0x00D7), 0x00D7u); // ×
    EXPECT_EQ(FoldCase(0x00DE), 0x00FEu); // Þ
    // In these alternating runs only the capital moves, to the next code point. The run starts at
    // an even code point for Ā and an odd one for Ĺ, and the small letter maps to itself.
    EXPECT_EQ(FoldCase(0x0100), 0x0101u); // Ā, pairs from an even code point
    EXPECT_EQ(FoldCase(0x0101), 0x0101u);
    EXPECT_EQ(FoldCase(0x0139), 0x013Au); // Ĺ, pairs from an odd code point
    EXPECT_EQ(FoldCase(0x013A), 0x013Au);
    // Single exceptions outside any run: Ÿ folds back into Latin-1, ǅ to its small form, ẞ to ß
    // and the Kelvin sign to plain k.
    EXPECT_EQ(FoldCase(0x0178), 0x00FFu); // Ÿ
    EXPECT_EQ(FoldCase(0x01C5), 0x01C6u); // ǅ
    EXPECT_EQ(FoldCase(0x038F), 0x03CEu); // Ώ
    EXPECT_EQ(FoldCase(0x0400), 0x0450u); // Ѐ
    EXPECT_EQ(FoldCase(0x042F), 0x044Fu); // Я
    EXPECT_EQ(FoldCase(0x04C0), 0x04CFu); // Ӏ
    EXPECT_EQ(FoldCase(0x1E9E), 0x00DFu); // ẞ
    EXPECT_EQ(FoldCase(0x1F08), 0x1F00u); // Ἀ
    EXPECT_EQ(FoldCase(0x212A), U'k');    // Kelvin sign
    // A code point past the covered scripts folds to itself.
    EXPECT_EQ(FoldCase(0x10400), 0x10400u);
    // Byte 0x80 maps outside Latin-1, while 0x81 (unassigned in code page 1252) and 0xE9 keep
    // their own values.
    EXPECT_EQ(CodePointOfCp1252(0x80), 0x20ACu);
    EXPECT_EQ(CodePointOfCp1252(0x81), 0x0081u);
    EXPECT_EQ(CodePointOfCp1252(0xE9), 0x00E9u);
}

// The empty string counts as valid; each string in the list must be refused on its own.
TEST(Utf8, ValidOnlyWithoutOverlongsSurrogatesOrTooLargeCodePoints) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80")); // é € 😀
    for (const char* bad : {"\xC3", "\xC0\x80", "\xE0\x80\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xF8\x88\x80\x80\x80", "\x80", "a\xE9"})
        EXPECT_FALSE(IsValidUtf8(bad)) << bad;
}

// The list as plain strings, with the operations as they are defined.
struct PlainList {
    // Entries in order, exactly as added, including those without an '='.
    std::vector<std::string> items;

    // An entry without '=' and one starting with '=' both have the empty name here.
    static std::string NameOf(const std::string& s) {
        const auto eq = s.find('=');
        return eq == std::string::npos ? std::string() : s.substr(0, eq);
    }
    // A linear search for the first entry that has an '=' and whose name matches ignoring case.
    // Entries without '=' are skipped, so the empty name finds only an entry such as "=v".
    long IndexOfName(const std::string& name) const {
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].find('=') != std::string::npos &&
                SameTextIgnoringCase(NameOf(items[i]), name))
                return static_cast<long>(i);
        return -1;
    }
    // Everything after the first '=' of the first match, so "a=x=1" gives "x=1". An absent name
    // gives the empty string, just as an empty value does.
    std::string Values(const std::string& name) const {
        const long i = IndexOfName(name);
        return i < 0 ? std::string()
                     : items[static_cast<std::size_t>(i)].substr(
                           items[static_cast<std::size_t>(i)].find('=') + 1);
    }
};

// Runs 40 rounds of 60 random steps on a NameValueList and the plain model side by side. Whole
// lists are compared after each step, then indexing, lookups and the stored form at the end of
// each round.
TEST(NameValueList, AgreesWithThePlainDefinitionsUnderRandomOperations) {
    // Names that meet in many ways: case, encodings, none at all.
    const std::vector<std::string> names{"a",        "A",        "b",         "",
                                         "\xC3\x89", "\xE9",     "\xC3\xA9",  "\xCE\x9A",
                                         "\xCE\x8A", "\xCE\xBA", "long name", "LONG NAME"};
    // A fixed seed makes every run perform the same operations, so a failure repeats.
    std::mt19937 rng(20261212);
    // n must be non-zero; the index pick for Delete is guarded by a non-empty check.
    const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (int round = 0; round < 40; ++round) {
        NameValueList list;
        PlainList plain;
        for (int step = 0; step < 60; ++step) {
            const std::string name = names[pick(names.size())];
            // One value in four is empty, which SetValue treats as removal. The others are zero to
            // five 'v's plus the step number, so values differ between steps.
            const std::string value =
                pick(4) == 0 ? std::string() : std::string(pick(6), 'v') + std::to_string(step);
            // Cases 0 and 1 both add a raw entry, making it twice as likely as each other
            // operation; 5 falls to default.
            switch (pick(6)) {
            case 0:
            case 1: {
                // Entries with and without a "=", and names holding one.
                const std::string entry = pick(5) == 0   ? name
                                          : pick(7) == 0 ? name + "=x=" + value
                                                         : name + "=" + value;
                // One entry in five has no '=', and about one in seven of the rest carries a
                // second '=' inside its value.
                list.Add(entry);
                plain.items.push_back(entry);
                break;
            }
            case 2: {
                // Expected meaning of SetValue: an empty value removes only the first match. A
                // non-empty one overwrites the first match in place, or appends name=value when
                // there is none.
                list.SetValue(name, value);
                const long i = plain.IndexOfName(name);
                if (value.empty()) {
                    if (i >= 0)
                        plain.items.erase(plain.items.begin() + i);
                } else if (i >= 0) {
                    plain.items[static_cast<std::size_t>(i)] = name + "=" + value;
                } else {
                    plain.items.push_back(name + "=" + value);
                }
                break;
            }
            case 3:
                // Delete takes an index, so it is tried only when there is an entry to pick.
                if (!plain.items.empty()) {
                    const std::size_t i = pick(plain.items.size());
                    list.Delete(i);
                    plain.items.erase(plain.items.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            case 4: {
                // Removes matches one first match at a time until none is left, counting them to
                // check RemoveAllNamed's return value.
                std::size_t removed = 0;
                for (long i = plain.IndexOfName(name); i >= 0; i = plain.IndexOfName(name)) {
                    plain.items.erase(plain.items.begin() + i);
                    ++removed;
                }
                EXPECT_EQ(list.RemoveAllNamed(name), removed);
                break;
            }
            default:
                // AddPair appends even when the name already exists, so namesakes build up here.
                list.AddPair(name, value);
                plain.items.push_back(name + "=" + value);
                break;
            }
            // ASSERT ends the test at the first divergence, so the report points at the step that
            // caused it.
            ASSERT_EQ(list.Items(), plain.items) << "round " << round << " step " << step;
        }
        // Per-index access must match too; an entry without '=' has the empty name.
        for (std::size_t i = 0; i < plain.items.size(); ++i) {
            EXPECT_EQ(list[i], plain.items[i]);
            EXPECT_EQ(list.Names(i), PlainList::NameOf(plain.items[i]));
        }
        // Every candidate name, including ones never added, gives the model's index and value.
        for (const std::string& name : names) {
            EXPECT_EQ(list.IndexOfName(name), plain.IndexOfName(name)) << name;
            EXPECT_EQ(list.Values(name), plain.Values(name)) << name;
        }
        // As a writer stores it: each entry's name with its first namesake's value.
        std::vector<std::string> stored;
        // Entries come in list order, each under its own spelling but with the value of the first
        // entry whose name matches ignoring case. An entry without '=' takes the value of the
        // first entry with the empty name.
        list.ForEachStored([&](std::string_view name, std::string_view value) {
            stored.push_back(std::string(name) + "|" + std::string(value));
        });
        std::vector<std::string> expected;
        for (const std::string& item : plain.items) {
            const std::string name = PlainList::NameOf(item);
            expected.push_back(name + "|" + plain.Values(name));
        }
        EXPECT_EQ(stored, expected) << "round " << round;
    }
}

// Writes 3000 names and then the same names in capitals. Each capitalised entry must still report
// its lower-case namesake's value once the table has grown.
TEST(NameValueList, ForEachStoredOverManyNamesGrowsItsTable) {
    // Enough distinct names for the table to grow several times, each also
    // written in capitals further on.
    NameValueList list;
    for (int i = 0; i < 3000; ++i)
        list.AddPair("name" + std::to_string(i), std::to_string(i));
    for (int i = 0; i < 3000; ++i)
        list.AddPair("NAME" + std::to_string(i), "other");
    std::size_t k = 0;
    // k counts calls: the first 3000 are the lower-case names in order, the next 3000 the
    // capitals. For example, the 3001st call has old k 3000, so i is 0 and the expected name is
    // NAME0 with value 0.
    list.ForEachStored([&](std::string_view name, std::string_view value) {
        const std::size_t i = k++ % 3000;
        EXPECT_EQ(name, (k <= 3000 ? "name" : "NAME") + std::to_string(i));
        EXPECT_EQ(value, std::to_string(i));
    });
    // Every entry is visited once; namesakes are not merged.
    EXPECT_EQ(k, 6000u);
}

} // namespace
