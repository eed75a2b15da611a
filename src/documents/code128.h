#pragma once

#include <QList>
#include <QString>

#include <optional>

// Code 128 symbols for the label sheets: the widths of the bars and spaces, drawn by the caller.
namespace code128 {

// Quiet zone on each side of a symbol, in modules.
inline constexpr int quiet_zone_modules = 10;

// The widths in modules of the symbol for `text`, a bar first and then spaces and bars in turn
// (start, data, check character and stop; no quiet zones). Runs of four or more digits use code
// set C, control characters set A, the rest set B. None when `text` holds a character beyond
// ASCII, which Code 128 cannot carry without reader-dependent extensions.
std::optional<QList<int>> widths(const QString& text);

} // namespace code128
