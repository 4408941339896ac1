// Text helpers shared by every parser: keyword search and cutting out the text after it.
#pragma once

#include <string>

namespace StringUtil {

int charToInt(char c);
bool contains(const std::string& text, const std::string& token);
// Drops every space that is followed by another space.
void normalizeSpaces(std::string& text);
std::string toString(long long value);
// The rest of the text after the first occurrence of token; empty when it does not occur.
std::string getAfterString(const std::string& text, const std::string& token);
// The text from after the first `start` up to the first `end` (both searched from the
// beginning); the whole rest when `end` is missing or lies before the start.
std::string getMiddleString(const std::string& text, const std::string& start, const std::string& end);
// The leading base-10 integer (white space skipped, optional sign), 0 when there is
// none; values beyond the 32-bit range saturate.
int toInt(const std::string& text);
// Whether the two texts are the same but for the case of their ASCII letters.
bool equalsIgnoreCase(const std::string& a, const std::string& b);

}  // namespace StringUtil
