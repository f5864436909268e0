#pragma once
// A chart canvas that records a placeable Windows Metafile through libUEMF: one
// logical unit per pixel at 96 dpi, text in code page 1251 with a Cyrillic font.
#include <QSize>
#include <QString>

#include <cstdint>

#include "service/chartrender.h"

namespace luva {

class WmfCanvas : public ChartCanvas {
public:
    // Opens the file; ok() tells whether it could be created.
    WmfCanvas(const QString& path, const QSize& size);
    ~WmfCanvas() override;
    WmfCanvas(const WmfCanvas&) = delete;
    WmfCanvas& operator=(const WmfCanvas&) = delete;

    bool ok() const { return ok_; }
    // Ends the metafile and writes it out; false when that failed.
    bool finish();

    void fillRect(const QRect& rect, const QColor& colour) override;
    void frameRect(const QRect& rect, const QColor& colour) override;
    void polyline(const std::vector<QPoint>& points, const QColor& colour, int width) override;
    void polygon(const std::vector<QPoint>& points, const QColor& fill) override;
    void text(int x, int top, HAlign align, const QString& text, const QColor& colour,
              const TextStyle& style) override;

private:
    void append(char* record);
    void selectPen(const QColor& colour, int width, bool visible);
    void selectBrush(const QColor& colour, bool hollow);
    void selectFont(const TextStyle& style);

    // libUEMF's WMFTRACK and WMFHANDLES
    void* wt_ = nullptr;
    void* wht_ = nullptr;
    bool ok_ = false;
    bool finished_ = false;
    QString path_;
    QSize size_;

    std::uint32_t pen_ = 0, brush_ = 0, font_ = 0;
    QColor penColour_, brushColour_;
    int penWidth_ = -1;
    bool penVisible_ = true, brushHollow_ = false;
    int fontKey_ = -1;
    QColor textColour_;
    int textAlign_ = -1;
};

// Saves the chart as drawn at the given size; false when the file cannot be written.
bool saveChartMetafile(const ChartModel& model, const QSize& size, const QString& path);

} // namespace luva
