// The option lines of the "uci" reply, one kind of option per case.
#include <gtest/gtest.h>

#include "uci/option.h"

namespace {

TEST(UciOptionTest, LineOfEachKind) {
    const struct {
        // The braces give name, kind, set value, default, then bounds and extra text: Hash holds
        // 32 but must print its default, 128.
        UciOption option;
        // Compared exactly, spaces included: two before the combo's first "var", one ending the
        // button's line. Kind 7 prints no type word, default or bounds.
        const char* line;
    } cases[] = {
        {{"Book File", STRING, "book.bin", "none.bin"}, "option name Book File type string default none.bin"},
        {{"Hash", SPIN, "32", "128", 1, 4096, ""}, "option name Hash type spin default 128 min 1 max 4096"},
        {{"Contempt", SPIN, "0", "0", -100, 100, ""}, "option name Contempt type spin default 0 min -100 max 100"},
        {{"Style", COMBO, "Solid", "Normal", 0, 0, "var Solid var Normal"},
         "option name Style type combo default Normal  var Solid var Normal"},
        {{"Ponder", CHECK, "true", "false"}, "option name Ponder type check default false"},
        {{"Clear Hash", BUTTON, "", ""}, "option name Clear Hash type button "},
        {{"Odd", 7, "x", "y", 1, 2, "z"}, "option name Odd type  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.option.toString(), c.line);
        // The line shows the default, never the value set.
        UciOption changed = c.option;
        // "12345" lies outside Hash's 1 to 4096, yet the line must stay the same whatever
        // setValue() does with it.
        changed.setValue("12345");
        EXPECT_EQ(changed.toString(), c.line);
    }
}

}  // namespace
