// The shared layers' UTF-16 text and Qt's strings: the same code units, met without a copy
// where Qt allows it.
#pragma once

#include <QString>
#include <string_view>

namespace marvek {

// A view of a QString's code units; holds while the string is alive and unchanged.
inline std::u16string_view Units(const QString& s) {
    return {reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size())};
}

inline QString ToQString(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

}  // namespace marvek
