/*
 * Table-driven tests of two readers of integer text. ParseMagicInteger always yields a number,
 * stopping at the first fault. ParseStrictInteger yields nothing unless the whole text is one
 * in-range number. Each case pairs a text with its expected value, and the text also names the
 * generated test.
 */
#include "core/base/IntegerRule.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

struct IntegerCase {
    const char* text;
    std::int32_t value;
};
// Lets gtest print a failing case as its quoted text and expected value rather than as raw struct
// bytes.
void PrintTo(const IntegerCase& c, std::ostream* os) {
    *os << testsupport::Quoted(c.text) << " gives " << c.value;
}

class MagicIntegerRule : public ::testing::TestWithParam<IntegerCase> {};

// On a fault the sign is lost but the digits read so far stay: "-12x" gives 12 and "-5 " gives 5.
// Hex is taken as 32 unsigned bits, so "$FFFFFFFF" gives -1. "$123456789" gives 0x12345678 because
// its ninth digit overflows. Leading spaces are skipped but a tab is not, so "\t5" gives 0.
TEST_P(MagicIntegerRule, GivesTheValueOrTheMagnitudeReadBeforeTheFault) {
    EXPECT_EQ(ParseMagicInteger(GetParam().text), GetParam().value)
        << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MagicIntegerRule,
    ::testing::Values(
        IntegerCase{"12", 12}, IntegerCase{"  12", 12}, IntegerCase{"+12", 12},
        IntegerCase{"-12", -12}, IntegerCase{"007", 7}, IntegerCase{"12x", 12},
        IntegerCase{"-12x", 12}, IntegerCase{"12abc", 12}, IntegerCase{"abc", 0},
        IntegerCase{"", 0}, IntegerCase{"   ", 0}, IntegerCase{"\t5", 0}, IntegerCase{"-5 ", 5},
        IntegerCase{"$1F", 31}, IntegerCase{"x1f", 31}, IntegerCase{"X1F", 31},
        IntegerCase{"0x1F", 31}, IntegerCase{"0X1f", 31}, IntegerCase{"$FFFFFFFF", -1},
        IntegerCase{"$80000000", std::numeric_limits<std::int32_t>::min()}, IntegerCase{"-$1F", 0},
        IntegerCase{"$", 0}, IntegerCase{"0x", 0}, IntegerCase{"$1G", 1}, IntegerCase{"+", 0},
        IntegerCase{"2147483647", 2147483647},
        IntegerCase{"-2147483648", std::numeric_limits<std::int32_t>::min()},
        // Beyond 32 bits: malformed at the digit that overflows, the digits before it kept.
        IntegerCase{"2147483648", 214748364}, IntegerCase{"-2147483649", 214748364},
        IntegerCase{"99999999999", 999999999}, IntegerCase{"$123456789", 0x12345678},
        IntegerCase{"70000", 70000}),
    testsupport::NameFrom<&IntegerCase::text>());

struct TrackNumberCase {
    const char* text;
    std::optional<std::int32_t> value;
};
// Prints an expected nothing as the word rather than dereferencing an empty optional.
void PrintTo(const TrackNumberCase& c, std::ostream* os) {
    *os << testsupport::Quoted(c.text) << " gives "
        << (c.value ? std::to_string(*c.value) : "nothing");
}

class TrackNumberRule : public ::testing::TestWithParam<TrackNumberCase> {};

// Unlike the magic rule, nothing may follow the number, not even a space, and a negative hex form
// or a value beyond 32 bits gives nothing instead of a partial value.
TEST_P(TrackNumberRule, AcceptsOnlyAWholeNumber) {
    EXPECT_EQ(ParseStrictInteger(GetParam().text), GetParam().value)
        << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TrackNumberRule,
    ::testing::Values(TrackNumberCase{"5", 5}, TrackNumberCase{" 5", 5}, TrackNumberCase{"+5", 5},
                      TrackNumberCase{"05", 5}, TrackNumberCase{"$11", 17},
                      TrackNumberCase{"x11", 17}, TrackNumberCase{"0x11", 17},
                      TrackNumberCase{"0X11", 17}, TrackNumberCase{"-3", -3},
                      TrackNumberCase{"0", 0}, TrackNumberCase{"18", 18},
                      TrackNumberCase{"5 ", std::nullopt}, TrackNumberCase{"", std::nullopt},
                      TrackNumberCase{"abc", std::nullopt}, TrackNumberCase{"5x", std::nullopt},
                      TrackNumberCase{"-$5", std::nullopt}, TrackNumberCase{"$", std::nullopt},
                      TrackNumberCase{"4294967296", std::nullopt},
                      TrackNumberCase{"2147483648", std::nullopt}),
    testsupport::NameFrom<&TrackNumberCase::text>());
