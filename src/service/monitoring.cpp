#include "monitoring.h"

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
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "chartmodel.h"
#include "chartview.h"
#include "exchanges.h"
#include "guard.h"
#include "namefiles.h"
#include "textlog.h"
#include "ui.h"
#include "wmfcanvas.h"

namespace luva {

namespace {

const QColor kLime(0, 255, 0);
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Group boxes left to right: name and the list they hold.
struct GroupBoxEntry {
    const char* name;
    int list;
};
constexpr std::array<GroupBoxEntry, 8> kGroupBoxes{{{"sGroupBox7", 6},
                                                    {"sGroupBox6", 5},
                                                    {"sGroupBox1", 3},
                                                    {"sGroupBox8", 7},
                                                    {"sGroupBox2", 2},
                                                    {"sGroupBox9", 8},
                                                    {"sGroupBox3", 1},
                                                    {"sGroupBox4", 4}}};

constexpr int kListItems = 8; // one name per bit

const QString kAdcTitle = QStringLiteral("АЦП датчиков во времени");
const QString kLoadTitle = QStringLiteral("Нагрузка по датчикам во времени");

QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

QTableWidget* valueList(const QString& name, const QStringList& rows, QWidget* parent)
{
    auto* t = new QTableWidget(int(rows.size()), 2, parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({QStringLiteral("Параметр"), QStringLiteral("Значение")});
    t->verticalHeader()->setVisible(false);
    t->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    t->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    t->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < rows.size(); ++r) {
        t->setItem(r, 0, new QTableWidgetItem(rows[r]));
        t->setItem(r, 1, new QTableWidgetItem(QString()));
    }
    t->setFixedWidth(230);
    return t;
}

void setRowValue(QTableWidget* t, int row, const QString& text)
{
    if (row < t->rowCount())
        t->item(row, 1)->setText(text);
}

} // namespace

Lamp::Lamp(QWidget* parent) : QWidget(parent) { setFixedSize(18, 18); }

void Lamp::setColour(const QColor& colour)
{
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
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

TForm9::TForm9(Session& session, QWidget* parent)
    : QDialog(parent), ReplyBuffer(session.ReplyBuffer), session_(session),
      profile_(session.profile), layout_(monitorLayout(session.profile.build))
{
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Мониторинг работы прибора"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // the decode must follow the poll 5 ms later
    Timer1->setTimerType(Qt::PreciseTimer);
    Timer2->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, guard([this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, guard([this] { Timer2Timer(); }));

    buildWindow();
    session_.lamps = this;
}

TForm9::~TForm9()
{
    if (session_.lamps == this)
        session_.lamps = nullptr;
}

ChartModel& TForm9::chart() { return Chart1->model(); }

void TForm9::buildWindow()
{
    resize(899, 548);

    // top strip
    auto* top = new QHBoxLayout;
    sCheckBox1 = new QCheckBox(QStringLiteral("Включить опрос прибора"), this);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    Shape1 = new Lamp(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape2 = new Lamp(this);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    top->addWidget(sCheckBox1);
    top->addStretch(1);
    top->addWidget(Shape1);
    top->addWidget(Shape2);

    // middle: value lists either side of the chart
    ValueListEditor1 = valueList(QStringLiteral("ValueListEditor1"), layout_.rows1, this);
    ValueListEditor2 = valueList(QStringLiteral("ValueListEditor2"), layout_.rows2, this);

    auto* centre = new QVBoxLayout;
    sCheckBox2 = new QCheckBox(QStringLiteral("Включить/Отключить гафики"), this);
    sCheckBox2->setObjectName(QStringLiteral("sCheckBox2"));
    Chart1 = new ChartView(layout_.series, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->model().title = kAdcTitle;
    sBitBtn3 = new QPushButton(Chart1);
    sBitBtn3->setObjectName(QStringLiteral("sBitBtn3"));
    sBitBtn3->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    sBitBtn3->setFixedSize(24, 24);
    sBitBtn4 = new QPushButton(Chart1);
    sBitBtn4->setObjectName(QStringLiteral("sBitBtn4"));
    sBitBtn4->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    sBitBtn4->setToolTip(QStringLiteral("Текстовый лог"));
    sBitBtn4->setFixedSize(24, 24);
    Chart1->setCornerButtons(sBitBtn4, sBitBtn3);

    sPanel2 = new QWidget(this);
    sPanel2->setObjectName(QStringLiteral("sPanel2"));
    auto* strip = new QHBoxLayout(sPanel2);
    strip->setContentsMargins(0, 0, 0, 0);
    sBitBtn1 = new QPushButton(QStringLiteral("Сохранить"), sPanel2);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    sTrackBar1 = new QSlider(Qt::Horizontal, sPanel2);
    sTrackBar1->setObjectName(QStringLiteral("sTrackBar1"));
    sTrackBar1->setRange(100, 17000);
    sTrackBar1->setValue(1000);
    sTrackBar1->setTickInterval(2000);
    sTrackBar1->setTickPosition(QSlider::TicksBelow);
    GNag = new QCheckBox(sPanel2);
    GNag->setObjectName(QStringLiteral("GNag"));
    strip->addWidget(sBitBtn1);
    strip->addWidget(sTrackBar1, 1);
    strip->addWidget(GNag);
    for (int k = 0; k < 4; ++k) {
        cbD[std::size_t(k)] = new QCheckBox(QStringLiteral("Д") + QString::number(k + 1), sPanel2);
        cbD[std::size_t(k)]->setObjectName(QStringLiteral("cbD") + QString::number(k + 1));
        cbD[std::size_t(k)]->setChecked(true);
        cbD[std::size_t(k)]->setVisible(k < layout_.visibleSensorBoxes);
        strip->addWidget(cbD[std::size_t(k)]);
    }
    GNag->setVisible(layout_.hasGNag);

    centre->addWidget(sCheckBox2);
    centre->addWidget(Chart1, 1);
    centre->addWidget(sPanel2);

    auto* middle = new QHBoxLayout;
    middle->addWidget(ValueListEditor1);
    middle->addLayout(centre, 1);
    middle->addWidget(ValueListEditor2);

    sPanel4 = buildBitLists();

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addLayout(top);
    main->addLayout(middle, 1);
    main->addWidget(sPanel4);

    sPanel5 = buildEditor();

    // Switches whose rule also runs when code sets them are bound to toggled.
    connect(sCheckBox1, &QCheckBox::toggled, this, guard([this](bool) { sCheckBox1Click(); }));
    connect(sCheckBox2, &QCheckBox::toggled, this, guard([this](bool) { sCheckBox2Click(); }));
    connect(GNag, &QCheckBox::toggled, this, guard([this](bool) { GNagClick(); }));
    for (QCheckBox* box : cbD)
        connect(box, &QCheckBox::toggled, this, guard([this](bool) { cbD1Click(); }));
    connect(sTrackBar1, &QSlider::valueChanged, this, guard([this](int) { sTrackBar1Change(); }));
    connect(Chart1, &ChartView::doubleClicked, this, guard([this] { Chart1DblClick(); }));
    connect(sBitBtn1, &QPushButton::clicked, this, guard([this](bool) { sBitBtn1Click(); }));
    connect(sBitBtn2, &QPushButton::clicked, this, guard([this](bool) { sBitBtn2Click(); }));
    connect(sBitBtn3, &QPushButton::clicked, this, guard([this](bool) { sBitBtn3Click(); }));
    connect(sBitBtn4, &QPushButton::clicked, this, guard([this](bool) { sBitBtn4Click(); }));
}

QWidget* TForm9::buildBitLists()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanel4"));
    panel->setFixedHeight(180);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (const GroupBoxEntry& g : kGroupBoxes) {
        auto* box = new QGroupBox(layout_.listCaption[std::size_t(g.list)], panel);
        box->setObjectName(QString::fromLatin1(g.name));
        auto* list = new QListWidget(box);
        list->setObjectName(QStringLiteral("sCheckListBox") + QString::number(g.list));
        list->setSelectionMode(QAbstractItemView::NoSelection);
        auto* l = new QVBoxLayout(box);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(list);
        row->addWidget(box);
        box->installEventFilter(this);
        const bool present = layout_.listByte[std::size_t(g.list)] >= 0;
        // luva-zudu-2w hides the БВС inputs but still decodes them
        const bool shown = present && !(profile_.build == Build::Zudu2w && g.list == 3);
        box->setVisible(shown);
        listGroupBox[std::size_t(g.list)] = box;
        if (present) {
            sCheckListBox[std::size_t(g.list)] = list;
            setListNames(g.list, layout_.defaultNames[std::size_t(g.list)]);
        }
    }
    return panel;
}

QWidget* TForm9::buildEditor()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("sPanel5"));
    panel->setAutoFillBackground(true);
    panel->setFixedSize(127, 136);
    sMemo1 = new QPlainTextEdit(panel);
    sMemo1->setObjectName(QStringLiteral("sMemo1"));
    sMemo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    sBitBtn2 = new QPushButton(QStringLiteral("x"), panel);
    sBitBtn2->setObjectName(QStringLiteral("sBitBtn2"));
    auto* l = new QVBoxLayout(panel);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(2);
    l->addWidget(sMemo1, 1);
    l->addWidget(sBitBtn2, 0, Qt::AlignRight);
    panel->hide();
    return panel;
}

QString TForm9::valueText(int list, int row) const
{
    const QTableWidget* t = list == 1 ? ValueListEditor1 : ValueListEditor2;
    if (row < 1 || row > t->rowCount())
        return QString();
    return t->item(row - 1, 1)->text();
}

QStringList TForm9::listNames(int list) const
{
    QStringList names;
    if (const QListWidget* l = sCheckListBox[std::size_t(list)])
        for (int i = 0; i < l->count(); ++i)
            names << l->item(i)->text();
    return names;
}

bool TForm9::listTicked(int list, int item) const
{
    const QListWidget* l = sCheckListBox[std::size_t(list)];
    return l && item < l->count() && l->item(item)->checkState() == Qt::Checked;
}

void TForm9::setListNames(int list, QStringList names)
{
    QListWidget* l = sCheckListBox[std::size_t(list)];
    if (!l)
        return;
    // every bit keeps an item, named or not
    while (names.size() < kListItems)
        names << QString();
    l->clear();
    for (const QString& n : names) {
        auto* item = new QListWidgetItem(n, l);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

// ---- status poll -------------------------------------------------------------

void TForm9::sCheckBox1Click()
{
    const bool on = sCheckBox1->isChecked();
    const int interval = session_.pollInterval();
    Timer1->setInterval(interval);
    Timer2->setInterval(interval + 5);
    if (on) {
        if (!Timer1->isActive())
            Timer1->start();
        if (!Timer2->isActive())
            Timer2->start();
    } else {
        Timer1->stop();
        Timer2->stop();
    }
    const QString word = QStringLiteral("Monitoring ") + trueFalse(on);
    if (profile_.build != Build::Zudu1a)
        session_.Send_String(word);
    Shape1->setColour(on ? kLime : kRed);
    sCheckBox1->setText(on ? QStringLiteral("Отключить опрос прибора")
                           : QStringLiteral("Включить опрос прибора"));
    if (profile_.build == Build::Zudu1a)
        session_.Send_String(word);
}

void TForm9::Timer1Timer()
{
    if (!Timer1->isActive())
        return; // a tick queued before the timer was switched off
    if (session_.link.busy())
        return; // another window's exchange is on the wire: the next tick polls
    Timer1->stop();
    Busy = true;
    struct End {
        TForm9* w;
        ~End()
        {
            w->Busy = false;
            w->Timer1->start();
        }
    } end{this};

    if (ReplyBuffer.size() != profile_.statusSize)
        ReplyBuffer = ReplyBuffer.leftJustified(profile_.statusSize, '\0', true);
    if (!profile_.hasLinkError)
        ReplyBuffer.fill('\0');
    try {
        const QByteArray record = statusPoll(session_.link, kStatusByte, profile_.statusSize);
        if (profile_.hasLinkError)
            ReplyBuffer.fill('\0');
        ReplyBuffer.replace(0, record.size(), record);
        LinkError = false;
    } catch (const luva::LinkError&) {
        if (profile_.hasLinkError)
            LinkError = true;
    }
}

// ---- decode --------------------------------------------------------------------

void TForm9::Timer2Timer()
{
    // other windows write the area too; the record is read at its own size
    const DecodedStatus d =
        decodeStatus(profile_.build, ReplyBuffer.leftJustified(profile_.statusSize, '\0', true));
    // the verdict of a record that the last poll did not bring would claim a live link
    setWindowTitle(LinkError ? noLinkCaption() : crcCaption(d.crc));
    const bool running = Timer2->isActive();
    Timer2->stop();
    ++PollCount;
    showDecoded(d);

    const PlotAction plot = plotAction(profile_, sCheckBox2->isChecked(), LinkError, d.crc.ok());
    if (plot != PlotAction::None) {
        chart().appendPoints(d.points, plot == PlotAction::Black, PollCount);
        Chart1->update();
    }

    Shape1->setColour(kBlack);
    Shape2->setColour(kBlack);

    TForm11* log = session_.textLog;
    if (log && log->cbTextLog->isChecked() && logsReading(LinkError, d.crc.ok())) {
        QStringList values;
        for (int r = 1; r <= layout_.logRows; ++r)
            values << valueText(1, r);
        log->appendLine(logLine(ui().now().time(), values));
    }
    if (running)
        Timer2->start();
}

void TForm9::showDecoded(const DecodedStatus& d)
{
    for (int n = 1; n <= 8; ++n) {
        QListWidget* l = sCheckListBox[std::size_t(n)];
        if (!l)
            continue;
        for (int i = 0; i < l->count(); ++i) {
            const bool set = i < 8 && ((d.listBits[std::size_t(n)] >> i) & 1);
            const Qt::CheckState state = set ? Qt::Checked : Qt::Unchecked;
            QListWidgetItem* item = l->item(i);
            if (item->checkState() != state)
                item->setCheckState(state);
        }
    }
    for (int r = 0; r < d.rows1.size(); ++r)
        setRowValue(ValueListEditor1, r, d.rows1[r]);
    for (int r = 0; r < d.rows2.size(); ++r)
        setRowValue(ValueListEditor2, r, d.rows2[r]);
}

// ---- opening and closing ------------------------------------------------------

void TForm9::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { FormShow(); });
}

void TForm9::FormShow()
{
    if (layout_.nameFiles)
        loadNameFiles();
    chart().left = kAdcRange;
    Chart1->update();
    keepTextLogUsable(true);
}

void TForm9::reject() { close(); }

void TForm9::closeEvent(QCloseEvent* event)
{
    guarded([this] { FormCloseQuery(); });
    event->accept();
}

void TForm9::FormCloseQuery()
{
    if (layout_.nameFiles)
        saveNameFiles();
    // unticking runs the switch's rule: timers off, word, red lamp, caption
    sCheckBox1->setChecked(false);
    Timer1->stop();
    Timer2->stop();
    keepTextLogUsable(false);
}

void TForm9::loadNameFiles()
{
    const QString& dir = session_.DataPath;
    if (!QFile::exists(nameFilePath(dir, 1)))
        return;
    QStringList failed;
    for (int n = 1; n <= 8; ++n) {
        if (!sCheckListBox[std::size_t(n)])
            continue;
        const QString path = nameFilePath(dir, n);
        if (const auto names = readNameFile(path))
            setListNames(n, *names);
        else
            failed << QDir::toNativeSeparators(path);
    }
    // a missing list keeps its names; the window opens all the same
    if (!failed.isEmpty())
        ui().showError(QStringLiteral("Не удалось прочитать файл ") + failed.join(QStringLiteral(", ")));
}

void TForm9::saveNameFiles()
{
    const QString& dir = session_.DataPath;
    QDir().mkpath(dir);
    QStringList failed;
    for (int n = 1; n <= 8; ++n) {
        if (!sCheckListBox[std::size_t(n)])
            continue;
        const QString path = nameFilePath(dir, n);
        if (!writeNameFile(path, listNames(n)))
            failed << QDir::toNativeSeparators(path);
    }
    if (!failed.isEmpty())
        ui().showError(QStringLiteral("Не удалось записать файл ") + failed.join(QStringLiteral(", ")));
}

// ---- name editor ----------------------------------------------------------------

bool TForm9::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (int n = 1; n <= 8; ++n) {
            if (watched == listGroupBox[std::size_t(n)]) {
                guarded([this, n] { sGroupBoxDblClick(n); });
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm9::sGroupBoxDblClick(int list)
{
    QGroupBox* box = listGroupBox[std::size_t(list)];
    if (!box || !sCheckListBox[std::size_t(list)])
        return;
    sMemo1->setPlainText(listNames(list).join(QLatin1Char('\n')));
    const QPoint at = box->mapTo(this, QPoint(0, 0));
    sPanel5->move(at.x(), sPanel4->isVisible() ? sPanel4->y() : at.y());
    sPanel5->show();
    sPanel5->raise();
    EditedBox = list;
}

void TForm9::sBitBtn2Click()
{
    sPanel5->hide();
    auto* list = findChild<QListWidget*>(QStringLiteral("sCheckListBox") + QString::number(EditedBox));
    if (!list)
        return;
    QStringList lines = sMemo1->toPlainText().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    setListNames(EditedBox, lines);
}

// ---- chart controls ---------------------------------------------------------

void TForm9::Chart1DblClick()
{
    chart().clearSeries(profile_.build == Build::Norda ? 4 : -1);
    PollCount = 0;
    Chart1->update();
}

void TForm9::sBitBtn3Click()
{
    const bool chartOnly = Chart1->Tag != 1;
    Chart1->Tag = chartOnly ? 1 : 0;
    sPanel4->setVisible(!chartOnly);
    ValueListEditor1->setVisible(!chartOnly);
    ValueListEditor2->setVisible(!chartOnly);
}

void TForm9::sBitBtn1Click()
{
    // relative names: the pictures go to the current folder
    const QString stem = QStringLiteral("График АЦП");
    const QString suffix = QStringLiteral(".wmf");
    const int n = firstFreeNumber(QString(), stem, suffix);
    const QString name = stem + QString::number(n) + suffix;
    QSize size = Chart1->size();
    if (!Chart1->isVisible())
        size = QSize(600, 360); // a picture of the chart as it would show
    if (!saveChartMetafile(chart(), size, name)) {
        ui().showError(QStringLiteral("Не удалось записать файл ") + name);
        return;
    }
    ui().showMessage(QStringLiteral("Сохранено в ") + stem + QLatin1Char(' ') + QString::number(n)
                     + suffix);
}

void TForm9::sTrackBar1Change()
{
    chart().left = trackBarRange(sTrackBar1->value());
    Chart1->update();
}

void TForm9::cbD1Click()
{
    ChartModel& m = chart();
    for (int k = 1; k <= 4; ++k) {
        const bool on = cbD[std::size_t(k - 1)]->isChecked();
        if (k - 1 < m.seriesCount())
            m.series(k - 1).visible = on;
        if (layout_.hasLoadSeries && k + 3 < m.seriesCount())
            m.series(k + 3).visible = on;
    }
    UpdateLegend();
    Chart1->update();
}

void TForm9::UpdateLegend()
{
    std::array<bool, 4> ticked{};
    for (std::size_t k = 0; k < 4; ++k)
        ticked[k] = cbD[k]->isChecked();
    chart().legendVisible = legendVisible(ticked);
    Chart1->update();
}

void TForm9::sBitBtn4Click()
{
    TForm11* log = session_.textLog;
    if (!log)
        return;
    log->show();
    log->raise();
    log->activateWindow();
    keepTextLogUsable(isVisible());
}

// The text log opens from this modal window and must take input while it is open:
// it becomes this window's transient while this window is shown.
void TForm9::keepTextLogUsable(bool monitoringOpen)
{
    TForm11* log = session_.textLog;
    if (!log || !log->windowHandle())
        return;
    QWindow* owner = nullptr;
    if (monitoringOpen)
        owner = windowHandle();
    else if (QWidget* parent = log->parentWidget())
        owner = parent->window()->windowHandle();
    log->windowHandle()->setTransientParent(owner);
}

void TForm9::sCheckBox2Click()
{
    session_.Send_String(QStringLiteral("MonGraf ") + trueFalse(sCheckBox2->isChecked()));
}

void TForm9::GNagClick()
{
    if (!layout_.hasLoadSeries)
        return;
    ChartModel& m = chart();
    const bool loads = GNag->isChecked();
    m.left = loads ? kLoadRange : kAdcRange;
    for (int i = 0; i < m.seriesCount(); ++i)
        m.series(i).visible = loads ? i >= 4 : i < 4;
    sTrackBar1->setVisible(!loads);
    m.title = loads ? kLoadTitle : kAdcTitle;
    Chart1->update();
}

// ---- lamps --------------------------------------------------------------------

void TForm9::paintSendLamp(const QColor& colour) { Shape2->setColour(colour); }

void TForm9::paintReceiveLamp(const QColor& colour) { Shape1->setColour(colour); }

} // namespace luva
