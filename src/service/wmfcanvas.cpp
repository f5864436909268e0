/*
 * Writes a chart as a Windows metafile through libUEMF. The constructor opens the file, writes a
 * header sized at 96 dpi and sets an anisotropic mapping whose window extent equals the pixel
 * size, so drawing calls take pixel coordinates as they are. Each drawing call selects a pen,
 * brush or font only when the cached one differs: it creates the new object, selects it, then
 * deletes the old one. finish() deletes the objects still selected, writes the end record, closes
 * the file and rewrites its size field. saveChartMetafile runs that order: construct, check ok(),
 * render, finish.
 */
#include "service/wmfcanvas.h"

#include <QFile>

#include <algorithm>

#include "platform/cp1251.h"

#include <uwmf.h>

namespace luva {

namespace {

// Pixels become inches at this rate; for example, a 960-pixel width gives a 10-inch frame in the
// header.
constexpr unsigned kDpi = 96;

U_COLORREF colourRef(const QColor& c) { return U_RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

// Coordinates outside the 16-bit range are clamped, not wrapped; for example, 40000 becomes 32767.
int16_t clamp16(int v) { return int16_t(std::clamp(v, -32768, 32767)); }

U_POINT16 point16(int x, int y) { return U_POINT16{clamp16(x), clamp16(y)}; }

// libUEMF counts the 22-byte placeable header into the metafile header's size; the
// size counts the metafile alone, in 16-bit words (mtSize, a dword at 6 in the header
// that follows the placeable one).
bool fixMetafileSize(const QString& path)
{
    constexpr qint64 kPlaceable = 22;
    constexpr qint64 kSizeField = kPlaceable + 6;
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    const qint64 bytes = f.size();
    // Files too short to hold the size field, or with an odd metafile length, are refused. For
    // example, a 1022-byte file gets (1022 - 22) / 2 = 500 words, written little-endian at offset
    // 28.
    if (bytes < kSizeField + 4 || (bytes - kPlaceable) % 2 != 0)
        return false;
    const auto words = std::uint32_t((bytes - kPlaceable) / 2);
    const char field[4] = {char(words & 0xFF), char((words >> 8) & 0xFF), char((words >> 16) & 0xFF),
                           char(words >> 24)};
    return f.seek(kSizeField) && f.write(field, 4) == 4 && f.flush();
}

} // namespace

#define WT static_cast<WMFTRACK*>(wt_)
#define WHT static_cast<WMFHANDLES*>(wht_)

WmfCanvas::WmfCanvas(const QString& path, const QSize& size) : path_(path), size_(size)
{
    const QByteArray name = QFile::encodeName(path);
    WMFTRACK* wt = nullptr;
    // On any failure the constructor returns with ok_ still false, and the destructor frees
    // whatever was created.
    if (wmf_start(name.constData(), 1 << 16, 1 << 16, &wt) != 0 || !wt)
        return;
    wt_ = wt;
    WMFHANDLES* wht = nullptr;
    if (wmf_htable_create(128, 128, &wht) != 0 || !wht)
        return;
    wht_ = wht;
    U_PAIRF* inches = U_PAIRF_set(float(size.width()) / kDpi, float(size.height()) / kDpi);
    char* header = U_WMRHEADER_set(inches, kDpi);
    free(inches);
    wmf_header_append(reinterpret_cast<U_METARECORD*>(header), WT, 1);
    // With the window extent equal to the size, one logical unit maps to one pixel of the frame.
    append(U_WMRSETMAPMODE_set(U_MM_ANISOTROPIC));
    append(U_WMRSETWINDOWORG_set(point16(0, 0)));
    append(U_WMRSETWINDOWEXT_set(point16(size.width(), size.height())));
    append(U_WMRSETBKMODE_set(U_TRANSPARENT));
    append(U_WMRSETPOLYFILLMODE_set(U_ALTERNATE));
    ok_ = true;
}

WmfCanvas::~WmfCanvas()
{
    if (wt_) {
        WMFTRACK* wt = WT;
        wmf_free(&wt);
    }
    if (wht_) {
        WMFHANDLES* wht = WHT;
        wmf_htable_free(&wht);
    }
}

void WmfCanvas::append(char* record)
{
    if (record)
        wmf_append(reinterpret_cast<U_METARECORD*>(record), WT, 1);
}

bool WmfCanvas::finish()
{
    if (!ok_ || finished_)
        return false;
    finished_ = true;
    // Each object still selected is deleted before the end record.
    for (std::uint32_t* h : {&pen_, &brush_, &font_})
        if (*h)
            append(wdeleteobject_set(h, WHT));
    append(U_WMREOF_set());
    if (wmf_finish(WT) != 0)
        return false;
    return fixMetafileSize(path_);
}

void WmfCanvas::selectPen(const QColor& colour, int width, bool visible)
{
    // An invisible pen matches any colour and width, so switching between two invisible pens
    // writes nothing.
    if (pen_ && penVisible_ == visible && (!visible || (penColour_ == colour && penWidth_ == width)))
        return;
    std::uint32_t fresh = 0;
    const U_PEN pen = U_PEN_set(visible ? U_PS_SOLID : U_PS_NULL, uint16_t(width), colourRef(colour));
    append(wcreatepenindirect_set(&fresh, WHT, pen));
    append(wselectobject_set(fresh, WHT));
    // The old pen is deleted only after the new one is selected, so the selected object is never
    // the one deleted.
    if (pen_)
        append(wdeleteobject_set(&pen_, WHT));
    pen_ = fresh;
    penColour_ = colour;
    penWidth_ = width;
    penVisible_ = visible;
}

void WmfCanvas::selectBrush(const QColor& colour, bool hollow)
{
    if (brush_ && brushHollow_ == hollow && (hollow || brushColour_ == colour))
        return;
    std::uint32_t fresh = 0;
    const U_WLOGBRUSH lb = U_WLOGBRUSH_set(hollow ? U_BS_NULL : U_BS_SOLID, colourRef(colour), 0);
    append(wcreatebrushindirect_set(&fresh, WHT, lb));
    append(wselectobject_set(fresh, WHT));
    if (brush_)
        append(wdeleteobject_set(&brush_, WHT));
    brush_ = fresh;
    brushColour_ = colour;
    brushHollow_ = hollow;
}

void WmfCanvas::selectFont(const TextStyle& style)
{
    // The key holds size and weight together; for example, 12 pixels bold gives 25 and 12 pixels
    // regular gives 24.
    const int key = style.pixelSize * 2 + (style.bold ? 1 : 0);
    if (font_ && fontKey_ == key)
        return;
    char face[] = "Arial";
    // The negative height asks for a character height in pixels rather than a cell height.
    U_FONT* font = U_FONT_set(int16_t(-style.pixelSize), 0, 0, 0,
                              int16_t(style.bold ? U_FW_BOLD : U_FW_NORMAL), 0, 0, 0,
                              U_RUSSIAN_CHARSET, U_OUT_DEFAULT_PRECIS, U_CLIP_DEFAULT_PRECIS,
                              U_DEFAULT_QUALITY, U_VARIABLE_PITCH | U_FF_SWISS, face);
    std::uint32_t fresh = 0;
    append(wcreatefontindirect_set(&fresh, WHT, font));
    free(font);
    append(wselectobject_set(fresh, WHT));
    if (font_)
        append(wdeleteobject_set(&font_, WHT));
    font_ = fresh;
    fontKey_ = key;
}

void WmfCanvas::fillRect(const QRect& rect, const QColor& colour)
{
    selectPen(colour, 1, false);
    selectBrush(colour, false);
    // with no pen the rectangle leaves out its right and bottom edges
    append(U_WMRRECTANGLE_set(U_RECT16{clamp16(rect.left()), clamp16(rect.top()),
                                       clamp16(rect.right() + 2), clamp16(rect.bottom() + 2)}));
}

void WmfCanvas::frameRect(const QRect& rect, const QColor& colour)
{
    selectPen(colour, 1, true);
    selectBrush(colour, true);
    // QRect's right() is left + width - 1, so adding 1 gives the exclusive edge; for example, x 0
    // and width 10 give right 10.
    append(U_WMRRECTANGLE_set(U_RECT16{clamp16(rect.left()), clamp16(rect.top()),
                                       clamp16(rect.right() + 1), clamp16(rect.bottom() + 1)}));
}

void WmfCanvas::polyline(const std::vector<QPoint>& points, const QColor& colour, int width)
{
    if (points.size() < 2)
        return;
    selectPen(colour, width, true);
    // a record holds at most 32767 points; consecutive records share one point
    std::size_t start = 0;
    while (start + 1 < points.size()) {
        // Each record starts at the previous record's last point. For example, 70000 points give
        // records of 32000, 32000 and 6002 points, starting at 0, 31999 and 63998.
        const std::size_t count = std::min<std::size_t>(points.size() - start, 32000);
        std::vector<U_POINT16> pts;
        pts.reserve(count);
        for (std::size_t i = start; i < start + count; ++i)
            pts.push_back(point16(points[i].x(), points[i].y()));
        append(U_WMRPOLYLINE_set(uint16_t(count), pts.data()));
        start += count - 1;
    }
}

void WmfCanvas::polygon(const std::vector<QPoint>& points, const QColor& fill)
{
    // A polygon with more than 32000 points is dropped whole, not split.
    if (points.size() < 3 || points.size() > 32000)
        return;
    // The outline is drawn in the fill colour, so the edge matches the inside.
    selectPen(fill, 1, true);
    selectBrush(fill, false);
    std::vector<U_POINT16> pts;
    pts.reserve(points.size());
    for (const QPoint& p : points)
        pts.push_back(point16(p.x(), p.y()));
    append(U_WMRPOLYGON_set(uint16_t(pts.size()), pts.data()));
}

void WmfCanvas::text(int x, int top, HAlign align, const QString& text, const QColor& colour,
                     const TextStyle& style)
{
    if (text.isEmpty())
        return;
    selectFont(style);
    // Text colour and alignment are cached like the objects, and a record is written only on a
    // change.
    if (textColour_ != colour) {
        append(U_WMRSETTEXTCOLOR_set(colourRef(colour)));
        textColour_ = colour;
    }
    const int a = U_TA_TOP | U_TA_NOUPDATECP
        | (align == HAlign::Center ? U_TA_CENTER : align == HAlign::Right ? U_TA_RIGHT : U_TA_LEFT);
    if (textAlign_ != a) {
        append(U_WMRSETTEXTALIGN_set(uint16_t(a)));
        textAlign_ = a;
    }
    // The bytes are cp1251, matching the Russian charset of the selected font.
    QByteArray bytes = cp1251::encode(text);
    append(U_WMRTEXTOUT_set(point16(x, top), bytes.data()));
}

bool saveChartMetafile(const ChartModel& model, const QSize& size, const QString& path)
{
    // The canvas is destroyed on return, which frees the libUEMF tracking and handle tables.
    WmfCanvas canvas(path, size);
    if (!canvas.ok())
        return false;
    renderChart(model, size, canvas);
    return canvas.finish();
}

} // namespace luva
