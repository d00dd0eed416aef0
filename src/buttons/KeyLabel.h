#pragma once

// What a button slot's control shows for the slot's stored assignment.

#include "model/MacroRecords.h"
#include "model/ModelTable.h"
#include "ui/keys/KeyNames.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>

namespace velqor {

// The fields of a key record that its label reads.
struct KeyLabelFields {
    std::uint8_t functionCode;
    std::uint8_t modifiers;
    std::uint8_t usage;
    std::uint8_t fireInterval;
    std::uint8_t easyAimLevel;
    QString macroDirectory;
    QString macroName;
};

template <class Key>
KeyLabelFields LabelFieldsOf(const Key& key) {
    const auto text = [](const char16_t* units) {
        return QString::fromUtf16(
            units, static_cast<qsizetype>(std::char_traits<char16_t>::length(units)));
    };
    return {key.functionCode,   key.modifiers,    key.usage,
            key.fireInterval,   key.easyAimLevel, text(key.macroDirectory),
            text(key.macroName)};
}

struct KeyLabel {
    // A text key shown through the language (resource text), or the composed text itself.
    QString text;
    bool isTextKey = false;
};

// The label of an assignment on the model; text gives the language text of a key, usageName the
// display name of a HID usage.
KeyLabel KeyLabelOf(const KeyLabelFields& key, const ModelDescriptor& model, const TextLookup& text,
                    const std::function<QString(std::int32_t usage)>& usageName);

} // namespace velqor
