/*
 * Checks the text conversions of core::NumberFormat in both directions, then two free rounding
 * functions. Tables of values run through a formatter set to a decimal comma; other cases change
 * the separator on a live object, since formatting and parsing both follow the separator in force.
 * Parsing is held to whole-text matches: unreadable text must throw core::Error.
 */
#include "core/text/numberformat.h"

#include "core/support/error.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

core::NumberFormat comma()
{
    core::NumberFormat f;
    f.setDecimalSeparator(',');
    return f;
}

// Numbers show at most 15 significant digits, so 0.1 + 0.2 gives 0,3 and 123456.789012345678 ends
// in ,789012346 (6 + 9 digits). The pairs of neighbours pin where E notation starts: 1e-5 stays
// plain but 9.5e-6 does not, and 999999999999999 stays plain but 1e15 does not. Negative zero
// loses its sign.
TEST(NumberFormat, GeneralFormat)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {2.5, "2,5"},
        {-2.5, "-2,5"},
        {0.1 + 0.2, "0,3"},
        {0.7999999999999999, "0,8"},
        {100000.0, "100000"},
        {9.5e-6, "9,5E-6"},
        {1e-5, "0,00001"},
        {1.5e-7, "1,5E-7"},
        {1e15, "1E15"},
        {999999999999999.0, "999999999999999"},
        {123456.789012345678, "123456.789012346"},
        {1.0 / 3.0, "0,333333333333333"},
        {2100.0, "2100"},
    };
    const auto f = comma();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string expected = c.text;
        // the table writes the one case above with '.' to show no grouping happens
        for (auto& ch : expected)
            if (ch == '.')
                ch = ',';
        EXPECT_EQ(f.general(c.value), expected);
    }
}

TEST(NumberFormat, GeneralUsesSeparatorInForce)
{
    core::NumberFormat f;
    EXPECT_EQ(f.general(1.25), "1.25");
    f.setDecimalSeparator(',');
    EXPECT_EQ(f.general(1.25), "1,25");
}

TEST(NumberFormat, Patterns)
{
    // Halves go away from zero here: 2.5 gives 3 and -2.5 gives -3. 1.005 still gives 1,00 because
    // the nearest double lies just below it. A comma in the pattern asks for grouping whatever the
    // decimal separator is, and a negative value that rounds to zero prints without a sign.
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {2.5, "0", "3"},
        {3.5, "0", "4"},
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0,13"},
        {1.005, "0.00", "1,00"},
        {-0.0001, "0.00", "0,00"},
        {-0.4, "0", "0"},
        {100.0, "0.0000", "100,0000"},
        {264.5751311, "0.000", "264,575"},
        {70000.0, "0.000", "70000,000"},
        {9.99, "0.0", "10,0"},
        {500000.0, ",0", "500.000"},
        {2100.0, ",0", "2.100"},
        {999.5, ",0", "1.000"},
        {1234567.25, ",0.0", "1.234.567,3"},
        {12.0, ",0.0", "12,0"},
        {0.0, "0.0000", "0,0000"},
    };
    const auto f = comma();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " " + c.text);
        EXPECT_EQ(f.pattern(c.value, c.pattern), c.text);
    }
}

TEST(NumberFormat, ParsesWithSeparatorInForce)
{
    auto f = comma();
    EXPECT_DOUBLE_EQ(f.toDouble("183,499"), 183.499);
    EXPECT_DOUBLE_EQ(f.toDouble(" -1,5E3 "), -1500.0);
    EXPECT_DOUBLE_EQ(f.toDouble("7"), 7.0);
    // With the comma in force a dot is refused, not skipped as a grouping mark.
    EXPECT_THROW(f.toDouble("1.5"), core::Error);
    EXPECT_THROW(f.toDouble(""), core::Error);
    EXPECT_THROW(f.toDouble("abc"), core::Error);
    f.setDecimalSeparator('.');
    EXPECT_DOUBLE_EQ(f.toDouble("1.5"), 1.5);
    EXPECT_THROW(f.toDouble("1,5"), core::Error);
}

TEST(NumberFormat, TextsOfAnyLength)
{
    // A value written with all its decimals, or padded with zeros, converts like its short form.
    const auto f = comma();
    const std::string decimali = "0," + std::string(200, '3');
    EXPECT_EQ(f.toDouble(decimali), f.toDouble("0,333333333333333333"));
    EXPECT_EQ(f.toDouble(std::string(300, '0') + "12,5"), 12.5);
    // The digits alone are 1E130, which the exponent brings back to exactly 1.
    EXPECT_EQ(f.toDouble("-1" + std::string(130, '0') + "E-130"), -1.0);
    std::int32_t n = 0;
    EXPECT_TRUE(f.tryToInt(std::string(200, '0') + "42", n));
    EXPECT_EQ(n, 42);
    EXPECT_THROW(f.toDouble(std::string(200, '1') + "x"), core::Error);
}

TEST(NumberFormat, ConversionErrorNamesTheText)
{
    const auto f = comma();
    try {
        f.toDouble("12;5");
        FAIL();
    } catch (const core::Error& e) {
        EXPECT_NE(std::string(e.what()).find("12;5"), std::string::npos);
    }
}

TEST(NumberFormat, IntegersAndBooleans)
{
    const auto f = comma();
    EXPECT_EQ(f.toInt("42"), 42);
    EXPECT_EQ(f.toInt(" -7 "), -7);
    EXPECT_THROW(f.toInt("4,5"), core::Error);
    // One above the largest 32-bit signed integer, 2147483647.
    EXPECT_THROW(f.toInt("2147483648"), core::Error);
    EXPECT_TRUE(f.toBool("TRUE"));
    EXPECT_TRUE(f.toBool("true"));
    EXPECT_FALSE(f.toBool("False"));
    EXPECT_TRUE(f.toBool("2"));
    // A number is true when it is not zero; cutting 0,5 to an integer first would make it false.
    EXPECT_TRUE(f.toBool("0,5"));
    EXPECT_FALSE(f.toBool("0"));
    EXPECT_THROW(f.toBool("yes"), core::Error);
}

TEST(Rounding, HalvesToEvenAndTruncation)
{
    // Unlike the "0" pattern above, which turns 2.5 into 3, this function picks the even
    // neighbour.
    EXPECT_EQ(core::roundHalfEven(2.5), 2.0);
    EXPECT_EQ(core::roundHalfEven(3.5), 4.0);
    EXPECT_EQ(core::roundHalfEven(-2.5), -2.0);
    EXPECT_EQ(core::roundHalfEven(6.0), 6.0);
    EXPECT_EQ(core::truncate(-1.7), -1.0);
    EXPECT_EQ(core::truncate(1.7), 1.0);
}

} // namespace
