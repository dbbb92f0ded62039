#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

/// `text` between `quote` characters, made safe to show in a message: control characters, the
/// bytes that are not UTF-8 and the C1 controls become \xNN (a tab \t), so that no byte of a file
/// cuts the message or reaches a terminal as a command; past `maxChars` characters the text is
/// cut and "..." marks the cut.
std::string quotedForMessage(std::string_view text, char quote = '\'', std::size_t maxChars = 40);

} // namespace core
