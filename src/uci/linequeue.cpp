// The queue of command lines, and the command loop's input.
#include "uci/linequeue.h"

#include <iostream>

void LineQueue::push(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line + '\n');
    }
    ready.notify_one();
}

void LineQueue::close() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        closed = true;
    }
    ready.notify_one();
}

LineQueue::int_type LineQueue::underflow() {
    std::unique_lock<std::mutex> lock(mutex);
    ready.wait(lock, [this] { return !lines.empty() || closed; });
    if (lines.empty()) return traits_type::eof();
    current = std::move(lines.front());
    lines.pop_front();
    setg(current.data(), current.data(), current.data() + current.size());
    return traits_type::to_int_type(current[0]);
}

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>

namespace {
LineQueue& hostLines() {
    static LineQueue queue;
    return queue;
}
}  // namespace

// Called by the JavaScript host (web/src/post.js) on its own thread, one line at a time,
// with the line's bytes as they came (any byte, a zero byte too).
extern "C" EMSCRIPTEN_KEEPALIVE void tessaryn_input(const char* bytes, size_t length) {
    hostLines().push(std::string(bytes, length));
}
extern "C" EMSCRIPTEN_KEEPALIVE void tessaryn_end_input() { hostLines().close(); }

std::istream& commandInput() {
    static std::istream in(&hostLines());
    return in;
}
#else
std::istream& commandInput() { return std::cin; }
#endif
