// Standard output shared by the command and search threads: each line is written whole
// under one lock and flushed.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

void sendLine(const std::string& line);

// A stream for code that writes to a std::ostream (the board's diagram and "test"
// report): every line it completes goes out through sendLine() at once, so its lines
// never mix with a search's. A line left without its end goes out when the stream ends.
class LineStream : public std::ostream {
public:
    LineStream() : std::ostream(nullptr) { rdbuf(&lines); }
    ~LineStream() override;
    LineStream(const LineStream&) = delete;
    LineStream& operator=(const LineStream&) = delete;

private:
    class LineBuffer : public std::streambuf {
    public:
        void sendRest();

    protected:
        int_type overflow(int_type c) override;

    private:
        std::string line;
    };

    LineBuffer lines;
};
