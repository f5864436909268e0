/*
 * Edits a load characteristic: a table of reach and load rows, the three load-moment coefficients
 * Ma, Mb and Mc, and a chart of the result. FitEditor owns the table, the three edits and a
 * LoadChartView. load fills them, Calculate fits the coefficients from the rows through
 * fitLoadMoment, Clear zeroes the rows, and each of these redraws the chart from the rows and
 * coefficients through editorLoadCurve. LoadChartView holds one LoadCurve and draws it with
 * renderLoadChart both on screen and into an image, so the two match. An event filter on the
 * coefficient edits restricts what typed keys may insert.
 */
#include "platform/named.h"
#include "pipelayer/fiteditor.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "service/chartrender.h"
#include "platform/guard.h"
#include "platform/trim.h"
#include "platform/ui.h"
#include "platform/numbers.h"

namespace luva {

namespace {

const QColor kLineColour(255, 0, 0);
const QColor kPointColour(0, 128, 128);
const QColor kBlack(0, 0, 0);
const QColor kGrid(220, 220, 220);
const QColor kFrame(128, 128, 128);
const TextStyle kAxisText{11, false};
constexpr int kMargin = 8;
// Length at which the coefficient edits stop accepting typed digits, minus signs and decimal
// marks.
constexpr int kTypedCoefficientLength = 7;

QString axisNumber(double v)
{
    return showShortest(v, 6);
}

struct Bounds {
    double xmin = 0, xmax = 1, ymin = 0, ymax = 1;
};

// Non-finite points are skipped. When no point is finite, the unpadded 0..1 square is returned.
// Otherwise each range is widened by 5% on both sides, or, when it is flat, by max(1, 10% of
// |lo|): x all 20 gives 18..22, and all 0 gives -1..1. Every range therefore has a nonzero width,
// and px and py never divide by zero.
Bounds boundsOf(const LoadCurve& curve)
{
    bool any = false;
    Bounds b;
    for (const auto* series : {&curve.line, &curve.points})
        for (const CurvePoint& p : *series) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            // The first finite point seeds all four bounds.
            if (!any) {
                b = {p.x, p.x, p.y, p.y};
                any = true;
            }
            b.xmin = std::min(b.xmin, p.x);
            b.xmax = std::max(b.xmax, p.x);
            b.ymin = std::min(b.ymin, p.y);
            b.ymax = std::max(b.ymax, p.y);
        }
    if (!any)
        return {};
    auto widen = [](double& lo, double& hi) {
        const double pad = hi > lo ? (hi - lo) * 0.05 : std::max(1.0, std::abs(lo) * 0.1);
        lo -= pad;
        hi += pad;
    };
    widen(b.xmin, b.xmax);
    widen(b.ymin, b.ymax);
    return b;
}

void renderLoadChart(const LoadCurve& curve, const QSize& size, ChartCanvas& canvas)
{
    const QFontMetrics fm(chartFont(kAxisText));
    const int th = fm.height();
    canvas.fillRect(QRect(QPoint(0, 0), size), QColor(255, 255, 255));
    const Bounds b = boundsOf(curve);
    const QString leftTitle = QStringLiteral("Допустимая нагрузка, %");
    const QString bottomTitle = QStringLiteral("Вылет, м");

    int labelW = 0;
    // The widest tick label sets the left margin, so the ticks must be computed before the plot
    // rectangle. They are asked for over the height less four text lines (at least 1 px), with
    // twice the text height as the last argument.
    const std::vector<double> yTicks = axisTicks(b.ymin, b.ymax, std::max(1, size.height() - 4 * th), th * 2);
    for (double v : yTicks)
        labelW = std::max(labelW, fm.horizontalAdvance(axisNumber(v)));
    // The max calls keep right at least left + 1 and bottom at least top + 1, so width() - 1 and
    // height() - 1 stay positive even on a tiny widget.
    const QRect plot(QPoint(kMargin + labelW + 8, kMargin + th + 6),
                     QPoint(std::max(kMargin + labelW + 9, size.width() - kMargin - 8),
                            std::max(kMargin + th + 7, size.height() - kMargin - 2 * th - 10)));
    // Linear maps: xmin goes to plot.left() and xmax to plot.right(), and y is flipped so that
    // ymin sits at the bottom. For example, with x from 0 to 10 over a plot 101 px wide starting
    // at 50, x = 5 lands at 50 + 5 * 100 / 10 = 100.
    auto px = [&](double x) { return int(std::lround(plot.left() + (x - b.xmin) * (plot.width() - 1) / (b.xmax - b.xmin))); };
    auto py = [&](double y) { return int(std::lround(plot.bottom() - (y - b.ymin) * (plot.height() - 1) / (b.ymax - b.ymin))); };

    canvas.text(plot.left(), kMargin, HAlign::Left, leftTitle, kBlack, kAxisText);
    canvas.text(plot.center().x(), size.height() - kMargin - th, HAlign::Center, bottomTitle, kBlack, kAxisText);
    for (double v : yTicks) {
        const int y = py(v);
        canvas.polyline({QPoint(plot.left(), y), QPoint(plot.right(), y)}, kGrid, 1);
        canvas.text(plot.left() - 4, y - th / 2, HAlign::Right, axisNumber(v), kBlack, kAxisText);
    }
    // The bottom axis shows the points' labels where they do not overlap.
    std::vector<const CurvePoint*> labelled;
    // Points come before the line, and the sort is stable, so at equal x a point's label is tried
    // first.
    for (const auto* series : {&curve.points, &curve.line})
        for (const CurvePoint& p : *series)
            if (std::isfinite(p.x) && std::isfinite(p.y))
                labelled.push_back(&p);
    std::stable_sort(labelled.begin(), labelled.end(), [](auto* l, auto* r) { return l->x < r->x; });
    // freeFrom is the first pixel a new label may start at. Each label that is drawn reserves up
    // to its right edge plus 6 px. A label at x = 100, 40 px wide, sets freeFrom to 126, so a 20
    // px label at x = 130 (starting at 120) is skipped.
    int freeFrom = std::numeric_limits<int>::min();
    for (const CurvePoint* p : labelled) {
        const int x = px(p->x);
        const int w = fm.horizontalAdvance(p->label);
        // An empty label is skipped without reserving any space.
        if (p->label.isEmpty() || x - w / 2 < freeFrom)
            continue;
        canvas.polyline({QPoint(x, plot.top()), QPoint(x, plot.bottom())}, kGrid, 1);
        canvas.text(x, plot.bottom() + 4, HAlign::Center, p->label, kBlack, kAxisText);
        freeFrom = x + w / 2 + 6;
    }

    std::vector<QPoint> line;
    for (const CurvePoint& p : curve.line)
        if (std::isfinite(p.x) && std::isfinite(p.y))
            line.push_back(QPoint(px(p.x), py(p.y)));
    // A single point draws no line, but it still gets its cross below.
    if (line.size() >= 2)
        canvas.polyline(line, kLineColour, 1);
    for (const QPoint& c : line) {
        canvas.polyline({c + QPoint(-2, -2), c + QPoint(2, 2)}, kLineColour, 1);
        canvas.polyline({c + QPoint(-2, 2), c + QPoint(2, -2)}, kLineColour, 1);
    }
    for (const CurvePoint& p : curve.points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            continue;
        const QPoint c(px(p.x), py(p.y));
        std::vector<QPoint> ring;
        // Thirteen vertices of radius 3 px; the last repeats the first, so the outline closes.
        for (int i = 0; i <= 12; ++i) {
            const double a = i * 2 * 3.141592653589793 / 12;
            ring.push_back(c + QPoint(int(std::lround(3 * std::cos(a))), int(std::lround(3 * std::sin(a)))));
        }
        canvas.polygon(ring, kPointColour);
        canvas.polyline(ring, kPointColour.darker(150), 1);
    }
    canvas.frameRect(plot, kFrame);
}

} // namespace

// Throws UserError quoting the text when readDecimal gives nothing. redrawMomentChart calls this,
// so an unreadable coefficient stops the redraw.
double coefficientOf(const QString& text)
{
    const std::optional<double> v = readDecimal(text);
    if (!v)
        throw UserError(QStringLiteral("«%1» — не число.").arg(text));
    return *v;
}

// ---- The chart ----------------------------------------------------------------------------

LoadChartView::LoadChartView(const QString& pointSeriesTitle, QWidget* parent)
    : QWidget(parent), pointTitle_(pointSeriesTitle)
{
    setObjectName(QStringLiteral("chrGruz"));
    setMinimumSize(260, 180);
}

void LoadChartView::setCurve(const LoadCurve& curve)
{
    curve_ = curve;
    // Repainting is scheduled, not done here. setLine below replaces only the line and keeps the
    // points.
    update();
}

void LoadChartView::setLine(const std::vector<CurvePoint>& line)
{
    curve_.line = line;
    update();
}

QImage LoadChartView::picture(const QSize& size) const
{
    // The RGB32 image starts uninitialised, and renderLoadChart's white fill of the whole
    // rectangle is what covers it.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    PainterCanvas canvas(p);
    renderLoadChart(curve_, size, canvas);
    return image;
}

void LoadChartView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    PainterCanvas canvas(p);
    renderLoadChart(curve_, size(), canvas);
}

// ---- The dialog ---------------------------------------------------------------------------

FitEditor::FitEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fMakeGruz"));
    setWindowTitle(QStringLiteral("Задание грузовой характеристики"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);

    auto* root = new QHBoxLayout(this);
    // Sixteen rows until load sets the row count from its data.
    grid_ = named(new QTableWidget(16, 3, this), "sgMakeGruz");
    grid_->setHorizontalHeaderLabels({QStringLiteral("№ зоны"), QStringLiteral("Вылет, м"), QStringLiteral("Нагрузка, т")});
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setMinimumWidth(grid_->fontMetrics().horizontalAdvance(QStringLiteral("№ зоны Вылет, м Нагрузка, т")) + 60);
    root->addWidget(grid_);

    auto* right = new QVBoxLayout;
    chart_ = new LoadChartView(QStringLiteral("GTPoint"), this);
    chart_->setMinimumSize(420, 300);
    right->addWidget(chart_, 1);

    auto* coefficients = new QGridLayout;
    coefficients->addWidget(new QLabel(QStringLiteral("Коэффициенты уравнения грузового момента:"), this), 0, 0, 1, 6);
    const std::pair<const char*, const char*> edits[] = {
        {"eKoefGruzMa", "Ma"}, {"eKoefGruzMb", "Mb"}, {"eKoefGruzMc", "Mc"}};
    // Paired with edits by index, so edit i is stored in ma_, mb_ or mc_ in that order.
    QLineEdit** targets[] = {&ma_, &mb_, &mc_};
    for (int i = 0; i < 3; ++i) {
        auto* e = named(new QLineEdit(QStringLiteral("0"), this), edits[i].first);
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("-0000,000")) + 12);
        // Routes the edit's key presses through eventFilter below.
        e->installEventFilter(this);
        *targets[i] = e;
        coefficients->addWidget(new QLabel(QString::fromLatin1(edits[i].second), this), 1, 2 * i);
        coefficients->addWidget(e, 1, 2 * i + 1);
    }
    coefficients->setColumnStretch(6, 1);
    right->addLayout(coefficients);

    auto* buttons = new QHBoxLayout;
    auto* calc = named(new QPushButton(QStringLiteral("Вычислить"), this), "bbCalc");
    auto* clear = named(new QPushButton(QStringLiteral("Очистить"), this), "bbClear");
    auto* ok = named(new QPushButton(QStringLiteral("OK"), this), "bbOk");
    auto* cancel = named(new QPushButton(QStringLiteral("Отмена"), this), "bbCancel");
    // Only OK is a default button. With autoDefault off on the others, OK stays the dialog's
    // default whichever of them has focus.
    ok->setDefault(true);
    for (QPushButton* b : {calc, clear, cancel})
        b->setAutoDefault(false);
    buttons->addWidget(calc);
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    right->addLayout(buttons);
    root->addLayout(right, 1);

    // Calculate and Clear redraw the chart, which can throw on an unreadable coefficient, so they
    // are connected through guard. OK and Cancel go straight to QDialog.
    connect(calc, &QPushButton::clicked, this, guard([this] { onCalcClicked(); }));
    connect(clear, &QPushButton::clicked, this, guard([this] { onClearClicked(); }));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The size is fixed at the layout's hint, enlarged to at least 860 × 520.
    setFixedSize(sizeHint().expandedTo(QSize(860, 520)));
}

void FitEditor::load(const ChartRows& rows, const QString& ma, const QString& mb, const QString& mc)
{
    // The row count follows rows exactly, even zero. Column 0 numbers the rows from 0 and cannot
    // be edited.
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        auto* number = new QTableWidgetItem(QString::number(r));
        number->setFlags(number->flags() & ~Qt::ItemIsEditable);
        grid_->setItem(r, 0, number);
        grid_->setItem(r, 1, new QTableWidgetItem(rows[std::size_t(r)].reach));
        grid_->setItem(r, 2, new QTableWidgetItem(rows[std::size_t(r)].load));
    }
    ma_->setText(ma);
    mb_->setText(mb);
    mc_->setText(mc);
    redrawMomentChart();
}

ChartRows FitEditor::rows() const
{
    ChartRows rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        // A missing item reads as an empty string, so rows() always returns exactly rowCount
        // entries.
        auto text = [&](int c) { return grid_->item(r, c) ? grid_->item(r, c)->text() : QString(); };
        rows.push_back({text(1), text(2)});
    }
    return rows;
}

QString FitEditor::maText() const { return ma_->text(); }
QString FitEditor::mbText() const { return mb_->text(); }
QString FitEditor::mcText() const { return mc_->text(); }

void FitEditor::onCalcClicked()
{
    const FitOutcome fit = fitLoadMoment(rows());
    // On a failed fit, the coefficient edits and the chart are left as they were.
    if (!fit.coefficients) {
        ui().showMessage(fit.message);
        return;
    }
    ma_->setText(showEdit(fit.coefficients->ma));
    mb_->setText(showEdit(fit.coefficients->mb));
    mc_->setText(showEdit(fit.coefficients->mc));
    redrawMomentChart();
}

void FitEditor::onClearClicked()
{
    // Writes "0" into reach and load and keeps the zone numbers and the coefficients.
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c : {1, 2})
            grid_->setItem(r, c, new QTableWidgetItem(QStringLiteral("0")));
    redrawMomentChart();
}

void FitEditor::redrawMomentChart()
{
    // Coefficients never set (an erased device shows them blank): nothing to draw yet.
    for (const QLineEdit* e : {ma_, mb_, mc_})
        if (trimBlanks(e->text()).isEmpty()) {
            chart_->setCurve({});
            return;
        }
    // Reached only when all three are non-blank. Non-numeric text throws here and leaves the chart
    // as it was.
    const double ma = coefficientOf(ma_->text());
    const double mb = coefficientOf(mb_->text());
    const double mc = coefficientOf(mc_->text());
    chart_->setCurve(editorLoadCurve(rows(), ma, mb, mc));
}

bool FitEditor::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys with no text, keys whose first character is a control character, and Ctrl
        // combinations reach the edit untouched.
        if (text.isEmpty() || text.at(0).unicode() < 0x20 || (key->modifiers() & Qt::ControlModifier))
            return false; // control keys pass
        // With a selection, typing replaces text, so the length limit applies only when nothing is
        // selected.
        const bool full = edit->text().size() >= kTypedCoefficientLength && !edit->hasSelectedText();
        // Both '.' and ',' are swallowed, and decimalMark() is inserted in their place unless the
        // edit is full.
        if (text == QLatin1String(".") || text == QLatin1String(",")) {
            if (!full)
                edit->insert(decimalMark());
            return true;
        }
        // Digits and minus are let through until the edit is full. Every other printable character
        // is refused.
        if (text.size() == 1 && (text.at(0).isDigit() || text.at(0) == QLatin1Char('-')))
            return full; // typing stops at seven characters
        return true;
    }
    // Events other than key presses on the coefficient edits go to the base class.
    return QDialog::eventFilter(watched, event);
}

} // namespace luva
