// The shared layers' UTF-16 text and Qt's strings: the same code units, met without a copy
// where Qt allows it.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "editing/box_text.h"

namespace marvek {

// A view of a QString's code units; holds while the string is alive and unchanged.
inline std::u16string_view Units(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

inline QString ToQString(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}
inline QString ToQString(const std::u16string& s) { return ToQString(std::u16string_view(s)); }
// A compact text's ASCII bytes are the Latin-1 of its characters.
inline QString ToQString(TextRef s) {
    if (!s.isCompact()) return ToQString(s.units());
    return QString::fromLatin1(s.bytes().data(), static_cast<qsizetype>(s.bytes().size()));
}

}  // namespace marvek
