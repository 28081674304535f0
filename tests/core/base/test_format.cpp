/*
 * Checks that Format keeps a 10000-character path whole, so the result is the message length minus
 * its two-character specifier plus the path, and handles mixed and empty arguments, and that
 * IoError names unknown codes by number.
 */
#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"

#include <gtest/gtest.h>

#include <string>

TEST(Format, KeepsTextsOfAnyLengthWhole) {
    const std::string longPath(10000, 'p');
    const std::string text = Format(msg::kUnableToWrite, longPath.c_str());
    EXPECT_EQ(text.size(), std::string(msg::kUnableToWrite).size() - 2 + longPath.size());
    EXPECT_NE(text.find(longPath), std::string::npos);
    EXPECT_EQ(Format("%s|%d|%llu", "a", -3, 18446744073709551615ull), "a|-3|18446744073709551615");
    EXPECT_EQ(Format("%s", ""), "");
}

TEST(Format, OtherIoErrorCodesAreNumbered) {
    EXPECT_STREQ(IoError(1234).what(), "I/O error 1234");
}
