// Where the search and the agent write their lines ("info", "bestmove", "Search in
// progress..."): one whole line a call, without its end of line. The front end hands
// over the writer of its output; a search or an agent that was given none drops its
// lines.
#pragma once

#include <string>

using LineSink = void (*)(const std::string& line);

inline void dropLine(const std::string&) {}
