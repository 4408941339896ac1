// Line-wise output under a lock, so lines of the two threads never interleave.
#include "uci/output.h"

#include <cstdio>
#include <mutex>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

namespace {
std::mutex outputMutex;
}

void sendLine(const std::string& line) {
    std::lock_guard<std::mutex> lock(outputMutex);
#ifdef __EMSCRIPTEN__
    // The WebAssembly build's JavaScript host (web/src/post.js) takes the line's bytes
    // as they are on its own thread, and has them when this returns.
    MAIN_THREAD_EM_ASM({ tessarynWrite($0, $1); }, line.data(), line.size());
#else
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
#endif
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
