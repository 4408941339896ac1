// The line stream: what is written to it goes to standard output as whole lines.
#include "uci/output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineStream, SendsEveryLineWholeAndTheRestAtItsEnd) {
    const struct {
        const char* what;
        std::string written;
        std::string sent;
    } cases[] = {
        {"lines", "a b\nc\n", "a b\nc\n"},
        {"an empty line", "\n\nx\n", "\n\nx\n"},
        {"a line without its end", "a\nb", "a\nb\n"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        {
            LineStream out;
            out << c.written;
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.sent);
    }
}

}  // namespace
