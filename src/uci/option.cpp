// The option line of the "uci" reply.
#include "uci/option.h"

#include "uci/stringutil.h"

// Builds the line by kind: a spin adds its range, as in "option name Hash type spin default 128
// min 1 max 4096", a combo its choices; the current value is not shown.
std::string UciOption::toString() const {
    std::string s = "option name " + name + " type ";
    switch (type) {
        case STRING: return s + "string default " + defaultValue;
        case SPIN:
            return s + "spin default " + defaultValue + " min " + StringUtil::toString(min) + " max " +
                   StringUtil::toString(max);
        case COMBO: return s + "combo default " + defaultValue + "  " + comboValues;
        case CHECK: return s + "check default " + defaultValue;
        case BUTTON: return s + "button ";
        default: return s + " ";
    }
}
