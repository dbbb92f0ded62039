/*
 * Pins what quotedForMessage returns: valid printable UTF-8 passes through, while control
 * characters and malformed bytes become visible codes and long text is cut.
 */
#include "core/text/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Quote, BytesThatCouldHarmAMessageAreShownAsCodes)
{
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL. The C1 literal is split in two because \x takes
    // every hex digit that follows, so 31 would join 9B.
    const struct {
        std::string testo;
        std::string atteso;
    } casi[] = {
        {"5O,5", "'5O,5'"},
        {"Velocit\xC3\xA0", "'Velocit\xC3\xA0'"},          // UTF-8 stays
        {"a\0b"s, "'a\\x00b'"},                            // a NUL would cut the message
        {"\x1B[2J\x1B]0;x\a", "'\\x1B[2J\\x1B]0;x\\x07'"}, // terminal commands
        {"\xC2\x9B"
         "31m",
         "'\\xC2\\x9B31m'"},                            // a C1 control in UTF-8
        {"\xE0\x80\xAF\xFF", "'\\xE0\\x80\\xAF\\xFF'"}, // not UTF-8
        {"a\tb\r\n", "'a\\tb\\x0D\\x0A'"},
    };
    for (const auto& c : casi)
        EXPECT_EQ(core::quotedForMessage(c.testo), c.atteso);
}

TEST(Quote, LongTextsAreCut)
{
    const std::string cella(5'000'000, '7');
    const std::string q = core::quotedForMessage(cella);
    EXPECT_EQ(q, "'" + std::string(40, '7') + "...'");
    // Exactly 40 characters still pass whole; the dots appear only beyond the limit and are not
    // counted in it.
    EXPECT_EQ(core::quotedForMessage(std::string(40, 'x')), "'" + std::string(40, 'x') + "'");
    EXPECT_EQ(core::quotedForMessage("abc", '"', 2), "\"ab...\"");
}

} // namespace
