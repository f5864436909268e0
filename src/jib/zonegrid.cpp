/*
 * Turns a mode block into the jib page's zone grid and limit spin edits, and turns them back into
 * bytes on the apply. The constructor builds the widgets, binds the limit fields and shows the
 * starting limits. fill() shows the block's zones through showJibTail, keeps them in shown_ and
 * lets the binder fill the limits. apply() reads the grid's texts and has packJibTail check them
 * and write them into a scratch copy of the edit's bytes, which replaces the edit's bytes only
 * when every check passes; the binder then stores the limits. The editor button hands the grid and
 * the current mode tab to the load-chart editor.
 */
#include "jib/zonegrid.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

#include "platform/decimalspinbox.h"
#include "platform/guard.h"
#include "jib/loadcharteditor.h"
#include "jib/loadchartmath.h"
#include "shell/session.h"
#include "platform/wheelguard.h"

namespace luva {

namespace {

// The bound for reach, code and tenths-load cells; in tenths, 65535 is 6553,5, the widest text the
// grid is sized for.
constexpr qint64 kMaxU16 = 65535;
// A percent load is bounded by 255.
constexpr qint64 kMaxPercent = 255;
// The limit spin edits' upper bound, with one decimal.
constexpr double kMaxLimit = 9999.9;

QString limitsText(qint64 max, bool tenths)
{
    // A tenths bound is shown in the cell's one-decimal form, so the refusal quotes it the way the
    // technician types it.
    return tenths ? loadchart::tenfoldText(max) : QString::number(max);
}

QString rangeRefusal(int zone, const QString& column, const QString& text, qint64 max, bool tenths)
{
    return QStringLiteral("Зона %1, «%2»: «%3» вне диапазона от 0 до %4.")
        .arg(zone)
        .arg(column, text, limitsText(max, tenths));
}

QString tenthsRefusal(int zone, const QString& column, const QString& text)
{
    return QStringLiteral("Зона %1, «%2»: «%3» не число с одним знаком после запятой.").arg(zone).arg(column, text);
}

QString wholeRefusal(int zone, const QString& column, const QString& text)
{
    return QStringLiteral("Зона %1, «%2»: «%3» не целое число.").arg(zone).arg(column, text);
}

// A cell's text in tenths within 0..max, or the refusal.
std::optional<qint64> tenthsCell(int zone, const QString& column, const QString& text, qint64 max, QString& refusal)
{
    // A parse failure and an out-of-range value give different refusals, and `refusal` is written
    // only on failure.
    const std::optional<long long> v = loadchart::tenfold(text);
    if (!v) {
        refusal = tenthsRefusal(zone, column, text);
        return std::nullopt;
    }
    // The bound is in tenths: with max 65535 the cell may hold up to 6553,5.
    if (*v < 0 || *v > max) {
        refusal = rangeRefusal(zone, column, text, max, true);
        return std::nullopt;
    }
    return v;
}

std::optional<qint64> wholeCell(int zone, const QString& column, const QString& text, qint64 max, QString& refusal)
{
    // Same as tenthsCell, for cells without a decimal part.
    const std::optional<long long> v = loadchart::readWhole(text);
    if (!v) {
        refusal = wholeRefusal(zone, column, text);
        return std::nullopt;
    }
    if (*v < 0 || *v > max) {
        refusal = rangeRefusal(zone, column, text, max, false);
        return std::nullopt;
    }
    return v;
}

QString limitCaption1() { return QStringLiteral("Ограничение увеличения вылета при массе груза более Q и вылете более L"); }
// The second caption gets a build-specific suffix from the profile's page rules.
QString limitCaption2(const Profile& profile)
{
    return QStringLiteral("Ограничение скорости увеличения вылета при массе груза более Q и вылете более L")
           + profile.pageRules.zones.speedLimitSuffix;
}

} // namespace

// The load column reads in tonnes only when the build has a jib tail whose load is stored in
// tenths; otherwise, including when there is no tail, it reads in percent.
std::array<QString, 4> zoneHeaders(const Profile& profile)
{
    const JibTail* tail = jibTailOf(profile);
    const bool tonnes = tail && tail->load == ZoneLoad::Tenths;
    return {QStringLiteral("№ зоны"), QStringLiteral("Вылет, м"), QStringLiteral("Код датчика"),
            tonnes ? QStringLiteral("Нагрузка,т") : QStringLiteral("Нагрузка,%")};
}

JibPageState showJibTail(const QByteArray& block, const Profile& profile)
{
    // The view is built over a local copy, so the caller's block is never handed to JibZonesView.
    QByteArray copy = block;
    const JibZonesView view(copy, profile);
    JibPageState s;
    for (int k = 1; k <= kReachZones; ++k) {
        const ReachZone z = view.zone(k);
        s.zones.push_back({QString::number(k), loadchart::tenfoldText(z.reach), QString::number(z.code),
                           view.tail().load == ZoneLoad::Tenths ? loadchart::tenfoldText(z.load) : QString::number(z.load)});
    }
    // Only the limits this build's view has get an entry; touched stays empty.
    for (JibLimit l : kAllJibLimits)
        if (view.hasLimit(l))
            s.limits[l] = view.limit(l);
    return s;
}

std::map<JibLimit, double> initialLimits(const Profile& profile)
{
    std::map<JibLimit, double> m;
    const JibTail* tail = jibTailOf(profile);
    // Without a jib tail there are no limit edits to set.
    if (!tail)
        return m;
    // A build's form values replace the zeros, and they cover only Q1, QL1, Q2 and QL2.
    if (const std::optional<ReachLimitValues>& form = profile.pageRules.zones.limitsBeforeRead)
        return {{JibLimit::Q1, form->q1}, {JibLimit::QL1, form->ql1}, {JibLimit::Q2, form->q2}, {JibLimit::QL2, form->ql2}};
    for (JibLimit l : kAllJibLimits)
        if (jibZonesLayout(profile).has(limitControl(l)))
            m[l] = 0.0;
    return m;
}

QString packJibTail(const JibPageState& shown, const JibPageState& page, const Profile& profile, BlockEdit& edit)
{
    // All packing happens on this scratch copy, so every early return of a refusal leaves `edit`
    // as it was.
    QByteArray scratch = edit.result();
    JibZonesView view(scratch, profile);
    const std::array<QString, 4> headers = zoneHeaders(profile);
    const bool tenthsLoad = view.tail().load == ZoneLoad::Tenths;

    // Any differing cell in any row repacks all zones; unchanged texts skip the zone checks
    // entirely.
    if (page.zones != shown.zones) {
        // Rows beyond the twelfth are ignored; with fewer rows, the remaining zones keep their
        // bytes as read.
        const int rows = std::min<int>(int(page.zones.size()), kReachZones);
        std::vector<ReachZone> zones;
        // Starting from the zones as read is what lets skipped rows keep their bytes.
        for (int k = 1; k <= kReachZones; ++k)
            zones.push_back(view.zone(k));
        for (int r = 0; r < rows; ++r) {
            const ZoneRow& row = page.zones[std::size_t(r)];
            const int zone = r + 1;
            // An empty reach cell leaves the zone as it was read.
            if (row[ReachColumn].isEmpty())
                continue;
            QString refusal;
            // Cells are checked reach, code, load in turn, and the first bad cell's refusal is
            // returned.
            const auto reach = tenthsCell(zone, headers[ReachColumn], row[ReachColumn], kMaxU16, refusal);
            if (!reach)
                return refusal;
            const auto code = wholeCell(zone, headers[CodeColumn], row[CodeColumn], kMaxU16, refusal);
            if (!code)
                return refusal;
            const auto load = tenthsLoad ? tenthsCell(zone, headers[LoadColumn], row[LoadColumn], kMaxU16, refusal)
                                         : wholeCell(zone, headers[LoadColumn], row[LoadColumn], kMaxPercent, refusal);
            if (!load)
                return refusal;
            // ReachZone's order is code, load, reach.
            zones[std::size_t(r)] = {*code, *load, *reach};
        }
        // A reach of 0 marks an unused zone, after the last one in use; the zones in use
        // go outwards.
        int previous = 0;
        int unused = 0;
        // All twelve zones are checked, read ones included. For example reaches 5,0; 8,0; 0; 0
        // pass, 5,0; 0; 8,0 is refused at zone 3 citing zone 2, and 5,0; 5,0 is refused at zone 2.
        for (int k = 1; k <= kReachZones; ++k) {
            const ReachZone& z = zones[std::size_t(k - 1)];
            if (z.reach == 0) {
                if (!unused)
                    unused = k;
                continue;
            }
            if (unused)
                return QStringLiteral("Зона %1: вылет %2 м задан после зоны %3 с вылетом 0. "
                                      "Зоны с вылетом 0 могут стоять только после последней зоны.")
                    .arg(k)
                    .arg(loadchart::tenfoldText(z.reach))
                    .arg(unused);
            // Each reach is compared with the last nonzero one; for zone 1 previous is 0, so it
            // has nothing to exceed.
            if (previous > 0 && z.reach <= zones[std::size_t(previous - 1)].reach)
                return QStringLiteral("Зона %1: вылет %2 м не больше вылета зоны %3 (%4 м). "
                                      "Вылеты зон должны возрастать.")
                    .arg(k)
                    .arg(loadchart::tenfoldText(z.reach))
                    .arg(previous)
                    .arg(loadchart::tenfoldText(zones[std::size_t(previous - 1)].reach));
            previous = k;
        }
        // The view may still refuse a zone; its message is returned, and zones already set stay
        // only in the scratch copy.
        for (int k = 1; k <= kReachZones; ++k)
            if (SetResult r = view.setZone(k, zones[std::size_t(k - 1)]); !r)
                return r.message();
    }
    // A limit is written only when touched, present in this build's layout and given a value in
    // the page.
    for (JibLimit l : page.touched) {
        if (!view.hasLimit(l) || !page.limits.count(l))
            continue;
        if (SetResult r = view.setLimit(l, page.limits.at(l)); !r)
            return r.message();
    }
    // Everything fitted: the packed copy takes the tail.
    edit.view().bytes() = scratch;
    return {};
}

// ---- The controls ----------------------------------------------------------------------

ZoneGrid::ZoneGrid(Session& session, std::function<int()> modeIndex, QWidget* parent)
    : QWidget(parent), session_(session), profile_(session.profile), modeIndex_(std::move(modeIndex))
{
    // build() first creates the spin edits named after the limit controls, and bindLimits() binds
    // their fields.
    build();
    bindLimits();
    JibPageState initial;
    initial.limits = initialLimits(profile_);
    // setState finds the spin edits through the binder, so it must follow bindLimits or the
    // starting limits would be dropped.
    setState(initial);
}

void ZoneGrid::bindLimits()
{
    const BlockLayout& layout = jibZonesLayout(profile_);
    for (JibLimit l : kAllJibLimits) {
        const Field* f = layout.find(limitControl(l));
        if (!f)
            continue;
        Binding& b = binder_.bind(*f, ControlKind::DecimalSpin);
        // Stored only once the technician changed it since the fill.
        b.keepsFilled = FilledKeeping::UntilTouched;
        b.keepsUnshown = false;
        // ePVM1 and ePVM2 are stored times 100.
        b.storedPerShown = l == JibLimit::HoistLoad1 || l == JibLimit::HoistLoad2 ? 100.0 : 1.0;
    }
}

QDoubleSpinBox* ZoneGrid::limitSpin(JibLimit limit)
{
    auto* s = new DecimalSpinBox(this);
    s->setObjectName(QString::fromLatin1(limitControl(limit)));
    s->setDecimals(1);
    s->setSingleStep(1.0);
    s->setRange(0.0, kMaxLimit);
    // The default locale decides the decimal separator the spin edits show and accept.
    s->setLocale(QLocale());
    // Scrolling the page never edits a device parameter.
    wheelOnlyWhenFocused(s);
    return s;
}

QDoubleSpinBox* ZoneGrid::limitEdit(JibLimit limit) const
{
    const Binding* b = binder_.byControl(QString::fromLatin1(limitControl(limit)));
    // Null when the build's layout has no field for this limit; otherwise the control is the spin
    // edit limitSpin made.
    return b ? static_cast<QDoubleSpinBox*>(b->control) : nullptr;
}


void ZoneGrid::build()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);

    grid_ = new QTableWidget(kReachZones, 4, this);
    grid_->setObjectName(QStringLiteral("sgVylet"));
    const std::array<QString, 4> headers = zoneHeaders(profile_);
    grid_->setHorizontalHeaderLabels({headers[0], headers[1], headers[2], headers[3]});
    grid_->verticalHeader()->setVisible(false);
    // The grid is read-only here; only the load-chart editor changes its texts.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Each column is at least as wide as the widest reach text, 6553,5.
    grid_->horizontalHeader()->setMinimumSectionSize(grid_->fontMetrics().horizontalAdvance(QStringLiteral("6553,5")) + 16);
    grid_->horizontalHeader()->setStretchLastSection(true);
    const int rowHeight = grid_->fontMetrics().height() + 8;
    grid_->verticalHeader()->setDefaultSectionSize(rowHeight);
    // The height fits the header and all twelve rows, so no zone is hidden behind scrolling.
    grid_->setFixedHeight(grid_->horizontalHeader()->sizeHint().height() + rowHeight * kReachZones
                          + 2 * grid_->frameWidth());
    // The scroll bar is always on, so its width counts in the minimum width.
    int width = 2 * grid_->frameWidth() + grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    for (const QString& h : headers)
        width += std::max(grid_->fontMetrics().horizontalAdvance(h), grid_->fontMetrics().horizontalAdvance(QStringLiteral("6553,5"))) + 24;
    grid_->setMinimumWidth(width);
    root->addWidget(grid_, 0, Qt::AlignLeft);

    editorButton_ = new QPushButton(QStringLiteral("Редактор грузовой характеристики"), this);
    editorButton_->setObjectName(QStringLiteral("bbMakeGruz"));
    editorButton_->setAutoDefault(false);
    connect(editorButton_, &QPushButton::clicked, this, guard([this] { onEditorClicked(); }));
    root->addWidget(editorButton_, 0, Qt::AlignLeft);

    const BlockLayout& layout = jibZonesLayout(profile_);
    // The limit rows appear only when the layout has Q1, and the hoist rows only when it has
    // HoistLoad1; row 0 holds the Q and L captions.
    if (layout.has(limitControl(JibLimit::Q1))) {
        auto* limits = new QGridLayout;
        limits->addWidget(new QLabel(QStringLiteral("Q, т"), this), 0, 1, Qt::AlignCenter);
        limits->addWidget(new QLabel(QStringLiteral("L, м"), this), 0, 2, Qt::AlignCenter);
        const std::pair<QString, std::pair<JibLimit, JibLimit>> rows[] = {
            {limitCaption1(), {JibLimit::Q1, JibLimit::QL1}},
            {limitCaption2(profile_), {JibLimit::Q2, JibLimit::QL2}},
        };
        int row = 1;
        for (const auto& [caption, pair] : rows) {
            auto* label = new QLabel(caption, this);
            label->setWordWrap(true);
            limits->addWidget(label, row, 0);
            limits->addWidget(limitSpin(pair.first), row, 1);
            limits->addWidget(limitSpin(pair.second), row, 2);
            ++row;
        }
        if (layout.has(limitControl(JibLimit::HoistLoad1))) {
            const std::pair<QString, JibLimit> hoist[] = {
                {QStringLiteral("Ограничение скорости подъёма/спуска при массе груза до, т (1)"), JibLimit::HoistLoad1},
                {QStringLiteral("Ограничение скорости подъёма/спуска при массе груза свыше, т (2)"),
                 JibLimit::HoistLoad2},
            };
            for (const auto& [caption, limit] : hoist) {
                auto* label = new QLabel(caption, this);
                label->setWordWrap(true);
                limits->addWidget(label, row, 0);
                limits->addWidget(limitSpin(limit), row, 1);
                ++row;
            }
        }
        limits->setColumnStretch(0, 1);
        root->addLayout(limits);
    }
}

std::vector<ZoneRow> ZoneGrid::zoneRows() const
{
    std::vector<ZoneRow> rows;
    // A cell without an item reads as an empty string; an empty reach cell keeps its zone when
    // packed.
    for (int r = 0; r < grid_->rowCount(); ++r) {
        ZoneRow row;
        for (int c = 0; c < 4 && c < grid_->columnCount(); ++c)
            if (const QTableWidgetItem* item = grid_->item(r, c))
                row[std::size_t(c)] = item->text();
        rows.push_back(row);
    }
    return rows;
}

JibPageState ZoneGrid::pageState() const
{
    JibPageState s;
    s.zones = zoneRows();
    for (JibLimit l : kAllJibLimits)
        if (const Binding* b = binder_.byControl(QString::fromLatin1(limitControl(l)))) {
            // The value is read in shown units; the binder's storedPerShown handles the stored
            // scale.
            s.limits[l] = static_cast<QDoubleSpinBox*>(b->control)->value();
            if (b->touched)
                s.touched.insert(l);
        }
    return s;
}

// The zones, and the limits before the first read.
void ZoneGrid::setState(const JibPageState& state)
{
    // Missing items are created; state rows beyond the grid's rows are ignored.
    for (int r = 0; r < int(state.zones.size()) && r < grid_->rowCount(); ++r)
        for (int c = 0; c < 4; ++c) {
            const QString& text = state.zones[std::size_t(r)][std::size_t(c)];
            if (QTableWidgetItem* item = grid_->item(r, c))
                item->setText(text);
            else
                grid_->setItem(r, c, new QTableWidgetItem(text));
        }
    // A limit with no bound edit in this build is skipped.
    for (const auto& [limit, value] : state.limits)
        if (QDoubleSpinBox* s = limitEdit(limit))
            s->setValue(value);
}

void ZoneGrid::fill(const QByteArray& block)
{
    shown_ = showJibTail(block, profile_);
    shown_.limits.clear(); // the limits are the binder's
    // The editor may have left the grid with another row count.
    grid_->setRowCount(kReachZones);
    // With the limits cleared, setState only writes the zone texts.
    setState(shown_);
    // The binder's fill comes after, so the limits come from the block alone.
    binder_.fill(block);
}

QString ZoneGrid::apply(BlockEdit& edit)
{
    // The zones first, then the limits changed since the fill, in the same edit.
    JibPageState page;
    // The page carries no limits or touched set, so packJibTail skips its limit step and the
    // binder stores the limits.
    page.zones = zoneRows();
    // A zone refusal returns before the binder stores anything.
    if (const QString refusal = packJibTail(shown_, page, profile_, edit); !refusal.isEmpty())
        return refusal;
    // edit.view() already holds the packed zones, so the limits are stored on top of them.
    const BindRefusal refusal = FieldBinder::store(edit.view(), edit, binder_.collect());
    return refusal.message;
}

void ZoneGrid::onEditorClicked()
{
    // modeIndex_ is called at click time, so the editor gets the tab selected then, 0..3.
    if (editor_)
        editor_->editChart(*grid_, modeIndex_());
}

} // namespace luva
