#pragma once
// Widths that let a caption wrap onto a given number of lines.
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace luva {

// The narrowest width at which the text, wrapped at its blanks, takes at most
// `lines` lines; the whole text's width when it has no blank.
inline int widthForLines(const QFontMetrics& fm, const QString& text, int lines)
{
    const auto linesAt = [&](int width) {
        const QRect r = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
        return (r.height() + fm.lineSpacing() / 2) / fm.lineSpacing();
    };
    int high = fm.horizontalAdvance(text) + 2;
    int low = 1;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        low = std::max(low, fm.horizontalAdvance(word) + 1);
    if (low >= high)
        return high;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (linesAt(mid) <= lines)
            high = mid;
        else
            low = mid + 1;
    }
    return high + 2;
}

// The widest of the texts' widths for `lines` lines.
inline int widthForLines(const QFontMetrics& fm, const QStringList& texts, int lines)
{
    int width = 0;
    for (const QString& t : texts)
        width = std::max(width, widthForLines(fm, t, lines));
    return width;
}

} // namespace luva
