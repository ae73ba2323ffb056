// The window's three edit boxes, top to bottom: the text, its listing, the listing decoded.
// The conversions and their links run in this order.
#pragma once

#include <cstddef>

namespace marvek {

// Qt's moc reads the headers of the Qt front end and does not parse enumerators that are not
// ASCII; it needs no more of Box than its name.
#ifndef Q_MOC_RUN
enum class Box { 编辑框1, 编辑框2, 编辑框3 };
#endif

inline constexpr std::size_t kBoxCount = 3;
inline constexpr Box kBoxes[kBoxCount] = {Box::编辑框1, Box::编辑框2, Box::编辑框3};

constexpr std::size_t Index(Box box) { return static_cast<std::size_t>(box); }

}  // namespace marvek
