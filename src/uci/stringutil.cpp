// Text helpers.
#include "uci/stringutil.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <exception>
#include <sstream>

#include "uci/output.h"

namespace StringUtil {

// Part of the helpers' published set though nothing here calls it: the plain difference
// from '0', with no check that c is a digit.
int charToInt(char c) { return int(static_cast<signed char>(c)) - 48; }

bool contains(const std::string& text, const std::string& token) { return text.find(token) != std::string::npos; }

void normalizeSpaces(std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The last space of a run stays, so a leading or trailing run shrinks to one space and
        // does not vanish.
        if (text[i] == ' ' && i + 1 < text.size() && text[i + 1] == ' ') continue;
        result += text[i];
    }
    text.swap(result);
}

std::string toString(long long value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The catch (here and in getMiddleString()) never fires with these bounds; it is kept so
// that a helper of the command loop can never throw into it.
std::string getAfterString(const std::string& text, const std::string& token) {
    try {
        size_t pos = text.find(token);
        if (pos == std::string::npos) return std::string();
        return text.substr(pos + token.size());
    } catch (const std::exception& e) {
        sendLine(std::string("Exception(StringUtil): ") + e.what());
        return std::string();
    }
}

std::string getMiddleString(const std::string& text, const std::string& start, const std::string& end) {
    try {
        size_t s = text.find(start);
        if (s == std::string::npos) return std::string();
        size_t from = s + start.size();
        // For "setoption name Clear Hash" there is no " value": e is npos, the count becomes huge,
        // and substr() cuts it at the end of the text, which gives "Clear Hash".
        size_t e = text.find(end);
        return text.substr(from, e - from);  // npos or an end before `from` wraps to "the rest"
    } catch (const std::exception& e) {
        sendLine(std::string("Exception(StringUtil): ") + e.what());
        return std::string();
    }
}

int toInt(const std::string& text) {
    errno = 0;
    // Beyond 64 bits strtoll() returns its own largest or smallest value, which the two checks
    // below then bring into the int range.
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return int(v);
}

bool equalsIgnoreCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    // tolower() is undefined for negative values other than EOF, hence the casts to unsigned char.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace StringUtil
