/*
 * Runs the device monitoring window. It has a polling switch with receive and send lamps, two
 * value tables on either side of a chart, and a strip of up to eight bit lists whose item names
 * can be edited and kept in name files. Each decoded status from the session's StatusPoller
 * updates the caption, the bit ticks and the table values. The status then goes through a
 * ChartFeed, which decides whether and how points are added to the chart. Which lists, rows and
 * series exist comes from the layout built from the profile at construction. Opening loads the
 * name files, and closing saves them and stops polling.
 */
#include "service/monitoring.h"

#include <algorithm>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "service/chartview.h"
#include "platform/guard.h"
#include "service/namefiles.h"
#include "platform/opening.h"
#include "shell/textlog.h"
#include "platform/ui.h"
#include "service/wmfcanvas.h"

namespace luva {

namespace {

// The lamps show lime while polling is on or resumed, red when it is off or paused, and black once
// a reading has been shown.
const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Group boxes left to right: name and the list they hold.
struct GroupBoxEntry {
    const char* name;
    int list;
};
// The order here is the left-to-right order of the boxes; the list numbers 1..8 index listCaption,
// listByte, defaultNames and the window's per-list arrays.
constexpr std::array<GroupBoxEntry, 8> kGroupBoxes{{{"sGroupBox7", 6},
                                                    {"sGroupBox6", 5},
                                                    {"sGroupBox1", 3},
                                                    {"sGroupBox8", 7},
                                                    {"sGroupBox2", 2},
                                                    {"sGroupBox9", 8},
                                                    {"sGroupBox3", 1},
                                                    {"sGroupBox4", 4}}};

// setListNames pads every list to this count, fitListWidth sizes each list's height by it, and
// showDecoded ticks only items 0..7.
constexpr int kListItems = 8; // one name per bit
// The widest share a list asks for; a longer name scrolls in its list.
constexpr int kWidestList = 240;

const QString kAdcTitle = QStringLiteral("АЦП датчиков во времени");
const QString kLoadTitle = QStringLiteral("Нагрузка по датчикам во времени");

// These words end the announced strings, for example "Monitoring True" or "MonGraf False".
QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Builds a read-only two-column table with one row per name and an empty value column. showDecoded
// and valueText reach the values by row index.
QTableWidget* valueList(const QString& name, const QStringList& rows, QWidget* parent)
{
    auto* t = new QTableWidget(int(rows.size()), 2, parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // rows as high as their text, so that the longest list shows whole
    t->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 4 px, fixed so the rows do not grow with their
    // content.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < rows.size(); ++r) {
        t->setItem(r, 0, new QTableWidgetItem(rows[r]));
        t->setItem(r, 1, new QTableWidgetItem(QString()));
    }
    t->setFixedWidth(230);
    return t;
}

// Decoded values beyond the table's rows are dropped rather than reaching an item that does not
// exist.
void setRowValue(QTableWidget* t, int row, const QString& text)
{
    if (row < t->rowCount())
        t->item(row, 1)->setText(text);
}

} // namespace

Lamp::Lamp(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

void Lamp::setColour(const QColor& colour)
{
    // Each reading paints both lamps black, so repeated readings with an unchanged colour cause no
    // repaint.
    if (colour_ == colour)
        return;
    colour_ = colour;
    update();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(colour_);
    // The circle is inset by one pixel so the 1 px pen is not clipped at the widget's edge.
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

MonitoringWindow::MonitoringWindow(Session& session, QWidget* parent)
    : QDialog(parent), session_(session), poller_(session.poller), profile_(session.profile),
      layout_(monitorLayout(session.profile)), chartFeed_(session.profile.hasLinkError)
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Мониторинг работы прибора"));

    buildWindow();

    // The poller drives the window. Each decoded reading goes to showReading, a pause paints the
    // receive lamp red, and a resume paints it lime.
    connect(&poller_, &StatusPoller::decoded, this,
            guard([this](const StatusReading& r) { showReading(r); }));
    connect(&poller_, &StatusPoller::paused, this, [this] { receiveLamp_->setColour(kRed); });
    connect(&poller_, &StatusPoller::resumed, this, [this] { receiveLamp_->setColour(kLime); });
}

MonitoringWindow::~MonitoringWindow() = default;

ChartModel& MonitoringWindow::chart() { return chartView_->model(); }

void MonitoringWindow::buildWindow()
{
    resize(899, 548);

    // top strip
    auto* top = new QHBoxLayout;
    pollingCheck_ = new QCheckBox(QStringLiteral("Включить опрос прибора"), this);
    pollingCheck_->setObjectName(QStringLiteral("sCheckBox1"));
    receiveLamp_ = new Lamp(this);
    receiveLamp_->setObjectName(QStringLiteral("Shape1"));
    sendLamp_ = new Lamp(this);
    sendLamp_->setObjectName(QStringLiteral("Shape2"));
    top->addWidget(pollingCheck_);
    top->addStretch(1);
    top->addWidget(receiveLamp_);
    top->addWidget(sendLamp_);

    // middle: value lists either side of the chart
    valueList1_ = valueList(QStringLiteral("ValueListEditor1"), layout_.rows1, this);
    valueList2_ = valueList(QStringLiteral("ValueListEditor2"), layout_.rows2, this);

    auto* centre = new QVBoxLayout;
    graphCheck_ = new QCheckBox(QStringLiteral("Включить/Отключить гафики"), this);
    graphCheck_->setObjectName(QStringLiteral("sCheckBox2"));
    chartView_ = new ChartView(layout_.series, this);
    chartView_->setObjectName(QStringLiteral("Chart1"));
    chartView_->model().title = kAdcTitle;
    // Both corner buttons are children of the chart, so they stay over it when onChartOnlyClicked
    // hides the side panels.
    chartOnlyButton_ = new QPushButton(chartView_);
    chartOnlyButton_->setObjectName(QStringLiteral("sBitBtn3"));
    chartOnlyButton_->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    chartOnlyButton_->setFixedSize(24, 24);
    textLogButton_ = new QPushButton(chartView_);
    textLogButton_->setObjectName(QStringLiteral("sBitBtn4"));
    textLogButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    textLogButton_->setToolTip(QStringLiteral("Текстовый лог"));
    textLogButton_->setFixedSize(24, 24);
    chartView_->setCornerButtons(textLogButton_, chartOnlyButton_);

    chartStrip_ = new QWidget(this);
    chartStrip_->setObjectName(QStringLiteral("sPanel2"));
    auto* strip = new QHBoxLayout(chartStrip_);
    strip->setContentsMargins(0, 0, 0, 0);
    saveChartButton_ = new QPushButton(QStringLiteral("Сохранить"), chartStrip_);
    saveChartButton_->setObjectName(QStringLiteral("sBitBtn1"));
    chartSlider_ = new QSlider(Qt::Horizontal, chartStrip_);
    chartSlider_->setObjectName(QStringLiteral("sTrackBar1"));
    // onSliderMoved passes the slider value through trackBarRange to set the chart's left axis.
    chartSlider_->setRange(100, 17000);
    chartSlider_->setValue(1000);
    chartSlider_->setTickInterval(2000);
    chartSlider_->setTickPosition(QSlider::TicksBelow);
    // the load view hides the track bar; its place stays, so no control moves
    QSizePolicy keepPlace = chartSlider_->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    chartSlider_->setSizePolicy(keepPlace);
    loadViewCheck_ = new QCheckBox(chartStrip_);
    loadViewCheck_->setObjectName(QStringLiteral("GNag"));
    strip->addWidget(saveChartButton_);
    strip->addWidget(chartSlider_, 1);
    strip->addWidget(loadViewCheck_);
    for (int k = 0; k < 4; ++k) {
        seriesChecks_[std::size_t(k)] = new QCheckBox(QStringLiteral("Д") + QString::number(k + 1), chartStrip_);
        seriesChecks_[std::size_t(k)]->setObjectName(QStringLiteral("cbD") + QString::number(k + 1));
        seriesChecks_[std::size_t(k)]->setChecked(true);
        // Only as many sensor boxes show as the layout has. Hidden boxes stay checked, so
        // onSeriesBoxClicked keeps their series visible.
        seriesChecks_[std::size_t(k)]->setVisible(k < layout_.visibleSensorBoxes);
        strip->addWidget(seriesChecks_[std::size_t(k)]);
    }
    loadViewCheck_->setVisible(layout_.hasGNag);

    centre->addWidget(graphCheck_);
    centre->addWidget(chartView_, 1);
    centre->addWidget(chartStrip_);

    auto* middle = new QHBoxLayout;
    middle->addWidget(valueList1_);
    middle->addLayout(centre, 1);
    middle->addWidget(valueList2_);

    // The strip is built before the main layout takes it; buildBitLists already sizes each list
    // from its default names.
    bitListStrip_ = buildBitLists();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addWidget(bitListStrip_);

    // The editor panel is a child of the window but sits in no layout. It floats over the other
    // controls and is placed by move() in onListTitleDoubleClicked.
    nameEditorPanel_ = buildEditor();

    // Switches whose rule also runs when code sets them are bound to toggled.
    connect(pollingCheck_, &QCheckBox::toggled, this, guard([this](bool) { onPollingToggled(); }));
    connect(graphCheck_, &QCheckBox::toggled, this, guard([this](bool) { onGraphToggled(); }));
    connect(loadViewCheck_, &QCheckBox::toggled, this, guard([this](bool) { onLoadViewToggled(); }));
    for (QCheckBox* box : seriesChecks_)
        connect(box, &QCheckBox::toggled, this, guard([this](bool) { onSeriesBoxClicked(); }));
    connect(chartSlider_, &QSlider::valueChanged, this, guard([this](int) { onSliderMoved(); }));
    connect(chartView_, &ChartView::doubleClicked, this, guard([this] { onChartDoubleClicked(); }));
    connect(saveChartButton_, &QPushButton::clicked, this, guard([this](bool) { onSaveChartClicked(); }));
    connect(closeEditorButton_, &QPushButton::clicked, this, guard([this](bool) { onCloseEditorClicked(); }));
    connect(chartOnlyButton_, &QPushButton::clicked, this, guard([this](bool) { onChartOnlyClicked(); }));
    connect(textLogButton_, &QPushButton::clicked, this, guard([this](bool) { onTextLogClicked(); }));
}

QWidget* MonitoringWindow::buildBitLists()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanel4"));
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(panel);
    // The row is stored before the loop, because fitListWidth sets its stretch factors while the
    // boxes are added.
    bitListRow_ = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const GroupBoxEntry& g : kGroupBoxes) {
        auto* box = new QGroupBox(layout_.listCaption[std::size_t(g.list)], panel);
        box->setObjectName(QString::fromLatin1(g.name));
        auto* list = new QListWidget(box);
        list->setObjectName(QStringLiteral("sCheckListBox") + QString::number(g.list));
        list->setSelectionMode(QAbstractItemView::NoSelection);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(list);
        row->addWidget(box);
        // A double-click on the box is caught in eventFilter and opens the name editor for this
        // list.
        box->installEventFilter(this);
        // When listByte is below 0 the layout has no such list. Its box is still made but stays
        // hidden, and its list widget is not stored in bitLists_.
        const bool present = layout_.listByte[std::size_t(g.list)] >= 0;
        // The profile's hidden list is not shown, yet it still keeps its names, ticks and name
        // file.
        const bool shown = present && g.list != profile_.monitoringHiddenList;
        box->setVisible(shown);
        bitListGroups_[std::size_t(g.list)] = box;
        if (present) {
            bitLists_[std::size_t(g.list)] = list;
            setListNames(g.list, layout_.defaultNames[std::size_t(g.list)]);
            // asMinimum fixes the list's height and the minimum widths from the default names;
            // later renames only change the stretch factor.
            fitListWidth(g.list, true);
        }
    }
    return panel;
}

QWidget* MonitoringWindow::buildEditor()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanel5"));
    panel->setAutoFillBackground(true);
    panel->setFixedSize(127, 136);
    nameEditor_ = new QPlainTextEdit(panel);
    nameEditor_->setObjectName(QStringLiteral("sMemo1"));
    nameEditor_->setLineWrapMode(QPlainTextEdit::NoWrap);
    closeEditorButton_ = new QPushButton(QStringLiteral("x"), panel);
    closeEditorButton_->setObjectName(QStringLiteral("sBitBtn2"));
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    l->addWidget(nameEditor_, 1);
    l->addWidget(closeEditorButton_, 0, Qt::AlignRight);
    // The panel stays hidden until a list title is double-clicked.
    panel->hide();
    return panel;
}

QString MonitoringWindow::valueText(int list, int row) const
{
    // List 1 selects the first table and any other number selects the second. The row is counted
    // from 1, so valueText(2, 1) reads the top row of the second table; an out-of-range row gives
    // an empty string.
    const QTableWidget* t = list == 1 ? valueList1_ : valueList2_;
    if (row < 1 || row > t->rowCount())
        return QString();
    return t->item(row - 1, 1)->text();
}

QStringList MonitoringWindow::listNames(int list) const
{
    QStringList names;
    if (const QListWidget* l = bitLists_[std::size_t(list)])
        for (int i = 0; i < l->count(); ++i)
            names << l->item(i)->text();
    return names;
}

bool MonitoringWindow::listTicked(int list, int item) const
{
    const QListWidget* l = bitLists_[std::size_t(list)];
    // The item is counted from 0. A list absent from the layout, or an item past its end, counts
    // as not ticked.
    return l && item < l->count() && l->item(item)->checkState() == Qt::Checked;
}

void MonitoringWindow::setListNames(int list, QStringList names)
{
    QListWidget* l = bitLists_[std::size_t(list)];
    if (!l)
        return;
    // every bit keeps an item, named or not
    while (names.size() < kListItems)
        names << QString();
    // Rebuilding the list clears every tick; the next reading sets them again. A list given more
    // than eight names shows more items, but items past the eighth are never ticked.
    l->clear();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, l);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    fitListWidth(list, false);
}

// Each list is high enough for one row per bit and, with its default names, as wide as
// the longest of them: at the window's size every default name shows whole. The strip
// shares out its width in proportion to the names each list holds now, so a list
// given longer names takes more of it (and scrolls past that), never widening the
// window.
void MonitoringWindow::fitListWidth(int list, bool asMinimum)
{
    QListWidget* l = bitLists_[std::size_t(list)];
    QGroupBox* box = bitListGroups_[std::size_t(list)];
    if (!l || !box)
        return;
    const int frame = 2 * l->frameWidth();
    // The names' width is capped. For example, a name 400 px wide counts as kWidestList (240) plus
    // the frame.
    const int names = std::min(l->sizeHintForColumn(0), kWidestList) + frame;
    // The box is never narrower than its title plus a 16 px allowance.
    const int title = box->fontMetrics().horizontalAdvance(box->title()) + 16;
    const int width = std::max(title, names + 4);
    if (asMinimum) {
        // With no items, the font height stands in for the row height.
        const int rowHeight = l->count() > 0 ? l->sizeHintForRow(0) : l->fontMetrics().height();
        l->setMinimumWidth(names);
        l->setFixedHeight(rowHeight * kListItems + frame);
        box->setMinimumWidth(width);
    }
    if (bitListRow_)
        bitListRow_->setStretchFactor(box, width);
}

// ---- status poll -------------------------------------------------------------

void MonitoringWindow::onPollingToggled()
{
    // The checkbox state is read here whether it was changed by a click or by setChecked in
    // onCloseRequested.
    const bool on = pollingCheck_->isChecked();
    // the interval is read only here: a changed option counts from the next click
    poller_.setPolling(on, session_.pollInterval());
    const QString word = QStringLiteral("Monitoring ") + trueFalse(on);
    // The profile chooses whether the word is announced before or after the lamp and caption
    // change; only that order differs.
    if (!profile_.monitoringWordAfterCaption)
        session_.announce(word);
    receiveLamp_->setColour(on ? kLime : kRed);
    pollingCheck_->setText(on ? QStringLiteral("Отключить опрос прибора")
                           : QStringLiteral("Включить опрос прибора"));
    if (profile_.monitoringWordAfterCaption)
        session_.announce(word);
}

// ---- decode --------------------------------------------------------------------

void MonitoringWindow::showReading(const StatusReading& reading)
{
    const DecodedStatus& d = reading.status;
    // the verdict of a record that the last poll did not bring would claim a live link
    const bool linkLost = reading.pollFailed && profile_.hasLinkError;
    setWindowTitle(linkLost ? noLinkCaption() : crcCaption(d.crc));
    // pollCount_ counts the readings shown and is passed with each batch of points; a double-click
    // on the chart sets it back to 0.
    ++pollCount_;
    showDecoded(d);

    // The feed decides from the graph switch, the poll result, the CRC and the points. None adds
    // nothing, and Black adds the points marked as black.
    const ChartFeed::Step step =
        chartFeed_.next(graphCheck_->isChecked(), reading.pollFailed, d.crc.ok(), d.points);
    if (step.action != PlotAction::None) {
        chart().appendPoints(step.values, step.action == PlotAction::Black, pollCount_);
        chartView_->update();
    }

    // Black marks a reading as handled. The switch, a pause or a resume paints the lamps red or
    // lime again.
    receiveLamp_->setColour(kBlack);
    sendLamp_->setColour(kBlack);
}

void MonitoringWindow::showDecoded(const DecodedStatus& d)
{
    for (int n = 1; n <= 8; ++n) {
        QListWidget* l = bitLists_[std::size_t(n)];
        if (!l)
            continue;
        for (int i = 0; i < l->count(); ++i) {
            // The bound i < 8 keeps the shift within the eight status bits; extra items stay
            // unticked.
            const bool set = i < 8 && ((d.listBits[std::size_t(n)] >> i) & 1);
            const Qt::CheckState state = set ? Qt::Checked : Qt::Unchecked;
            QListWidgetItem* item = l->item(i);
            // Only items whose state changed are touched, so an unchanged list sees no item
            // updates.
            if (item->checkState() != state)
                item->setCheckState(state);
        }
    }
    for (int r = 0; r < d.rows1.size(); ++r)
        setRowValue(valueList1_, r, d.rows1[r]);
    for (int r = 0; r < d.rows2.size(); ++r)
        setRowValue(valueList2_, r, d.rows2[r]);
}

// ---- opening and closing ------------------------------------------------------

void MonitoringWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    // Only a show requested by the program runs onShown. A spontaneous show from the window system
    // does not reload the names or reset the chart.
    if (!event->spontaneous())
        guarded([this] { onShown(); });
}

void MonitoringWindow::onShown()
{
    if (layout_.nameFiles)
        loadNameFiles();
    // The left axis returns to the ADC range on every opening, whatever the slider last set.
    chart().left = kAdcRange;
    chartView_->update();
    keepTextLogUsable(true);
}

// Escape goes through close(), so closeEvent's saving and polling shutdown run for it too.
void MonitoringWindow::reject() { close(); }

void MonitoringWindow::closeEvent(QCloseEvent* event)
{
    guarded([this] { onCloseRequested(); });
    // The close is always accepted; a failing save only shows an error.
    event->accept();
}

void MonitoringWindow::onCloseRequested()
{
    if (layout_.nameFiles)
        saveNameFiles();
    // unticking runs the switch's rule: timers off, word, red lamp, caption
    pollingCheck_->setChecked(false);
    // Polling is also stopped directly, with the timer's current interval kept. setChecked(false)
    // on a switch that is already off emits no toggled signal.
    poller_.setPolling(false, poller_.pollTimer()->interval());
    keepTextLogUsable(false);
}

void MonitoringWindow::loadNameFiles()
{
    const QString& dir = session_.dataPath;
    // Names are read only when the first list's file exists. Otherwise the default names stay and
    // no error shows.
    if (!QFile::exists(nameFilePath(dir, 1)))
        return;
    QStringList failed, cut;
    for (int n = 1; n <= 8; ++n) {
        if (!bitLists_[std::size_t(n)])
            continue;
        const QString path = nameFilePath(dir, n);
        bool longer = false;
        // When a list's file is read, the list takes its names. When the read fails, the list
        // keeps its names and the file's path joins the error. Files flagged as longer are listed
        // in a second message.
        if (const auto names = readNameFile(path, &longer))
            setListNames(n, *names);
        else
            failed << QDir::toNativeSeparators(path);
        if (longer)
            cut << QDir::toNativeSeparators(path);
    }
    // a missing list keeps its names; the window opens all the same
    QStringList errors;
    if (!failed.isEmpty())
        errors << QStringLiteral("Не удалось прочитать файл ") + failed.join(QStringLiteral(", "));
    if (!cut.isEmpty())
        errors << cutNameFilesMessage(cut);
    if (!errors.isEmpty())
        ui().showError(errors.join(QLatin1Char('\n')));
}

void MonitoringWindow::saveNameFiles()
{
    const QString& dir = session_.dataPath;
    // The data folder is created first so the first save can succeed.
    QDir().mkpath(dir);
    QStringList failed;
    for (int n = 1; n <= 8; ++n) {
        // Lists absent from the layout are skipped here as in loadNameFiles, so their files are
        // neither read nor written.
        if (!bitLists_[std::size_t(n)])
            continue;
        const QString path = nameFilePath(dir, n);
        if (!writeNameFile(path, listNames(n)))
            failed << QDir::toNativeSeparators(path);
    }
    if (!failed.isEmpty())
        ui().showError(QStringLiteral("Не удалось записать файл ") + failed.join(QStringLiteral(", ")));
}

// ---- name editor ----------------------------------------------------------------

bool MonitoringWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int n = 1; n <= 8; ++n) {
            if (watched == bitListGroups_[std::size_t(n)]) {
                guarded([this, n] { onListTitleDoubleClicked(n); });
                // Returning true keeps the box itself from handling the double-click.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MonitoringWindow::onListTitleDoubleClicked(int list)
{
    QGroupBox* box = bitListGroups_[std::size_t(list)];
    if (!box || !bitLists_[std::size_t(list)])
        return;
    nameEditor_->setPlainText(listNames(list).join(QLatin1Char('\n')));
    const QPoint at = box->mapTo(this, QPoint(0, 0));
    // The panel aligns with the box's left edge. It sits at the top of the strip while the strip
    // is visible, and otherwise at the box's own height.
    nameEditorPanel_->move(at.x(), bitListStrip_->isVisible() ? bitListStrip_->y() : at.y());
    nameEditorPanel_->show();
    nameEditorPanel_->raise();
    // The list number is kept for onCloseEditorClicked, which writes the edited names back into
    // that list.
    editedList_ = list;
}

void MonitoringWindow::onCloseEditorClicked()
{
    nameEditorPanel_->hide();
    // The list is found by the object name set in buildBitLists. When none matches, the panel just
    // hides and the names stay.
    auto* list = findChild<QListWidget*>(QStringLiteral("sCheckListBox") + QString::number(editedList_));
    if (!list)
        return;
    QStringList lines = nameEditor_->toPlainText().split(QLatin1Char('\n'));
    // A trailing newline leaves an empty last line, which is dropped: "a\nb\n" splits into a, b
    // and "" and keeps a, b. setListNames then pads the list back to eight items.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    setListNames(editedList_, lines);
}

// ---- chart controls ---------------------------------------------------------

void MonitoringWindow::onChartDoubleClicked()
{
    // The profile chooses which series are cleared. The point count starts again at 0.
    chart().clearSeries(profile_.chartClearSeries);
    pollCount_ = 0;
    chartView_->update();
}

void MonitoringWindow::onChartOnlyClicked()
{
    // Tag 1 marks the chart-only view. Each click flips it, hiding or showing the bit strip and
    // both tables.
    const bool chartOnly = chartView_->Tag != 1;
    chartView_->Tag = chartOnly ? 1 : 0;
    bitListStrip_->setVisible(!chartOnly);
    valueList1_->setVisible(!chartOnly);
    valueList2_->setVisible(!chartOnly);
}

void MonitoringWindow::onSaveChartClicked()
{
    // relative names: the pictures go to the current folder
    const QString stem = QStringLiteral("График АЦП");
    const QString suffix = QStringLiteral(".wmf");
    // The search picks a number n for which "График АЦП<n>.wmf" is free in the current folder.
    const int n = firstFreeNumber(QString(), stem, suffix);
    const QString name = stem + QString::number(n) + suffix;
    QSize size = chartView_->size();
    if (!chartView_->isVisible())
        size = QSize(600, 360); // a picture of the chart as it would show
    if (!saveChartMetafile(chart(), size, name)) {
        ui().showError(QStringLiteral("Не удалось записать файл ") + name);
        return;
    }
    ui().showMessage(QStringLiteral("Сохранено в ") + stem + QLatin1Char(' ') + QString::number(n)
                     + suffix);
}

void MonitoringWindow::onSliderMoved()
{
    // trackBarRange turns the slider value into the chart's left axis range.
    chart().left = trackBarRange(chartSlider_->value());
    chartView_->update();
}

void MonitoringWindow::onSeriesBoxClicked()
{
    ChartModel& m = chart();
    // Box k sets ADC series k-1 and, when the layout has load series, load series k+3. For
    // example, box Д2 sets series 1 and 5. Indexes past seriesCount are skipped.
    for (int k = 1; k <= 4; ++k) {
        const bool on = seriesChecks_[std::size_t(k - 1)]->isChecked();
        if (k - 1 < m.seriesCount())
            m.series(k - 1).visible = on;
        if (layout_.hasLoadSeries && k + 3 < m.seriesCount())
            m.series(k + 3).visible = on;
    }
    updateLegend();
    chartView_->update();
}

void MonitoringWindow::updateLegend()
{
    std::array<bool, 4> ticked{};
    for (std::size_t k = 0; k < 4; ++k)
        ticked[k] = seriesChecks_[k]->isChecked();
    // Whether the legend shows is decided from the four boxes' ticks alone.
    chart().legendVisible = legendVisible(ticked);
    chartView_->update();
}

void MonitoringWindow::onTextLogClicked()
{
    TextLogWindow* log = textLog_;
    // Without a text log window the button does nothing.
    if (!log)
        return;
    log->show();
    log->raise();
    log->activateWindow();
    // The log becomes this window's transient only while this window is visible.
    keepTextLogUsable(isVisible());
}

// The text log opens from this modal window and must take input while it is open:
// it becomes this window's transient while this window is shown.
void MonitoringWindow::keepTextLogUsable(bool monitoringOpen)
{
    TextLogWindow* log = textLog_;
    // Before the log has a native window there is nothing to re-parent.
    if (!log || !log->windowHandle())
        return;
    QWindow* owner = nullptr;
    // While monitoring is open the log's owner is this window. Afterwards it returns to the
    // top-level window of its parent widget, or to none when it has no parent.
    if (monitoringOpen)
        owner = windowHandle();
    else if (QWidget* parent = log->parentWidget())
        owner = parent->window()->windowHandle();
    log->windowHandle()->setTransientParent(owner);
}

void MonitoringWindow::onGraphToggled()
{
    // Toggling the graph switch only announces the word; whether points are plotted is read from
    // the switch on each reading.
    session_.announce(QStringLiteral("MonGraf ") + trueFalse(graphCheck_->isChecked()));
}

void MonitoringWindow::onLoadViewToggled()
{
    // Without load series the check does nothing.
    if (!layout_.hasLoadSeries)
        return;
    ChartModel& m = chart();
    const bool loads = loadViewCheck_->isChecked();
    m.left = loads ? kLoadRange : kAdcRange;
    // The load view shows series 4 onward and the ADC view series 0..3. This overrides what the
    // sensor boxes set until onSeriesBoxClicked runs again.
    for (int i = 0; i < m.seriesCount(); ++i)
        m.series(i).visible = loads ? i >= 4 : i < 4;
    chartSlider_->setVisible(!loads);
    m.title = loads ? kLoadTitle : kAdcTitle;
    chartView_->update();
}

// ---- lamps --------------------------------------------------------------------

void MonitoringWindow::paintSendLamp(const QColor& colour) { sendLamp_->setColour(colour); }

// Lets code outside the window paint the receive lamp; an unchanged colour causes no repaint.
void MonitoringWindow::paintReceiveLamp(const QColor& colour) { receiveLamp_->setColour(colour); }

} // namespace luva
