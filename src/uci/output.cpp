// Line-wise output under a lock, so lines of the two threads never interleave.
#include "uci/output.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex outputMutex;
}

void sendLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

LineStream::~LineStream() { lines.sendRest(); }

void LineStream::LineBuffer::sendRest() {
    if (!line.empty()) sendLine(line);
    line.clear();
}

// The buffer has no room of its own, so every character arrives here.
LineStream::LineBuffer::int_type LineStream::LineBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    if (ch == '\n') {
        sendLine(line);
        line.clear();
    } else {
        line += ch;
    }
    return c;
}
