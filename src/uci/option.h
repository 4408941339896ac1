// An engine option as offered to the interface after "uci": name, kind, value as text,
// the default shown, the range of a spin option and the choices of a combo.
#pragma once

#include <string>

enum UciOptionType : int { STRING = 0, SPIN = 1, COMBO = 2, CHECK = 3, BUTTON = 4 };

class UciOption {
public:
    UciOption(const std::string& optionName, int optionType, const std::string& optionValue,
              const std::string& optionDefault, int minValue, int maxValue, const std::string& choices)
        : name(optionName),
          type(optionType),
          value(optionValue),
          defaultValue(optionDefault),
          min(minValue),
          max(maxValue),
          comboValues(choices) {}
    UciOption(const std::string& optionName, int optionType, const std::string& optionValue,
              const std::string& optionDefault)
        : UciOption(optionName, optionType, optionValue, optionDefault, 0, 0, "") {}

    const std::string& getName() const { return name; }
    int getType() const { return type; }
    const std::string& getValue() const { return value; }
    const std::string& getDefaultValue() const { return defaultValue; }
    int getMin() const { return min; }
    int getMax() const { return max; }
    const std::string& getComboValues() const { return comboValues; }
    void setValue(const std::string& v) { value = v; }

    // The option's line of the "uci" reply, without the end of line.
    std::string toString() const;

private:
    std::string name;
    int type;
    std::string value;
    std::string defaultValue;
    int min;
    int max;
    std::string comboValues;
};
