#include "mainwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "exchanges.h"
#include "guard.h"
#include "session.h"
#include "trim.h"
#include "ui.h"

namespace luva {

namespace {

constexpr int kWidth = 500;
constexpr int kDesignedLeft = 686; // where the window opens unless its position is remembered
constexpr int kDesignedTop = 386;
constexpr int kStatusHeight = 22;
const QString kDefaultHost = QStringLiteral("192.168.4.1");

struct Skin {
    const char* name;
    QColor window, base, button, text, highlight;
};

const std::vector<Skin>& skins()
{
    static const std::vector<Skin> list{
        {"Vista (internal)", QColor(240, 240, 240), Qt::white, QColor(233, 236, 242), Qt::black,
         QColor(51, 153, 255)},
        {"Graphite (internal)", QColor(70, 72, 76), QColor(50, 52, 55), QColor(88, 90, 95),
         QColor(230, 230, 230), QColor(120, 160, 200)},
        {"Office2010 Blue (internal)", QColor(207, 221, 238), Qt::white, QColor(221, 232, 245),
         QColor(21, 66, 139), QColor(255, 213, 110)},
        {"Sand (internal)", QColor(236, 228, 210), QColor(250, 247, 240), QColor(226, 214, 190),
         QColor(60, 50, 30), QColor(190, 140, 60)},
        {"High Contrast (internal)", Qt::black, Qt::black, QColor(30, 30, 30), Qt::white,
         QColor(0, 128, 255)},
    };
    return list;
}

} // namespace

QStringList skinNames()
{
    QStringList names;
    for (const Skin& s : skins())
        names << QString::fromUtf8(s.name);
    return names;
}

void applySkinByIndex(int index, bool active)
{
    if (!active || index < 0 || index >= int(skins().size())) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    const Skin& s = skins()[std::size_t(index)];
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.window);
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::Highlight, s.highlight);
    QApplication::setPalette(p);
}

TForm1::TForm1(Session& session, const QString& exePath, QWidget* parent)
    : QMainWindow(parent), session_(session), exePath_(exePath),
      settingsPath_(settingsFilePath(exePath))
{
    buildUi();
    FormCreate();
}

TForm1::~TForm1() = default;

const Profile& TForm1::profile() const { return session_.profile; }

void TForm1::buildUi()
{
    const Profile& p = profile();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("LUVA-Online Wi-Fi"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedWidth(kWidth);

    auto* central = new QWidget(this);
    setCentralWidget(central);

    sPanel2 = new QWidget(central);
    sPanel2->setObjectName(QStringLiteral("sPanel2"));

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, sPanel2);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    sBitBtn10 = makeButton("sBitBtn10", p.connectPrefix + kDefaultHost);
    bOptions = new QToolButton(sPanel2);
    bOptions->setObjectName(QStringLiteral("bOptions"));
    bOptions->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    sBitBtn12 = makeButton("sBitBtn12", p.captionMonitoring);
    sBitBtn5 = makeButton("sBitBtn5", p.captionBoard);
    sBitBtn13 = makeButton("sBitBtn13", p.captionChanging);
    sBitBtn3 = makeButton("sBitBtn3", p.captionCalibration);
    sBitBtn2 = makeButton("sBitBtn2", p.captionLoad);
    sBitBtn6 = makeButton("sBitBtn6", p.captionRestart);
    sBitBtn1 = makeButton("sBitBtn1", p.captionRecorder);
    sSpeedButton1 = makeButton("sSpeedButton1", QStringLiteral("Записать файл в прибор"));
    sSpeedButton1->setFlat(true);
    sSpeedButton1->hide();
    sBitBtn5->setVisible(p.hasBoardButton);
    sBitBtn6->setVisible(p.hasRestartButton);
    sBitBtn2->setVisible(p.hasLoadButton);

    // Rows from the top; the collapsed height shows only the first one.
    const int pad = 4;
    const int firstRowH = p.heightCollapsed - 2 * pad;
    sBitBtn10->setGeometry(pad, pad, kWidth - 3 * pad - firstRowH, firstRowH);
    bOptions->setGeometry(kWidth - pad - firstRowH, pad, firstRowH, firstRowH);
    std::vector<std::vector<QPushButton*>> rows;
    auto visibleRow = [](std::initializer_list<QPushButton*> buttons) {
        std::vector<QPushButton*> row;
        for (QPushButton* b : buttons)
            if (!b->isHidden())
                row.push_back(b);
        return row;
    };
    for (auto row : {visibleRow({sBitBtn12, sBitBtn5}), visibleRow({sBitBtn13}),
                     visibleRow({sBitBtn3}), visibleRow({sBitBtn2, sBitBtn6}),
                     visibleRow({sBitBtn1})})
        if (!row.empty())
            rows.push_back(row);
    const int bottom = p.heightLoggedIn - (p.hasStatusBar ? kStatusHeight : 0);
    const int rowH = (bottom - p.heightCollapsed) / int(rows.size());
    int y = p.heightCollapsed;
    for (const auto& row : rows) {
        const int w = (kWidth - pad * (int(row.size()) + 1)) / int(row.size());
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i]->setGeometry(pad + int(i) * (w + pad), y + 1, w, rowH - 2);
        y += rowH;
    }
    if (p.heightWithUpload > 0)
        sSpeedButton1->setGeometry(pad, p.heightLoggedIn, kWidth - 2 * pad,
                                   p.heightWithUpload - p.heightLoggedIn - 2);
    sPanel2->setGeometry(0, 0, kWidth, std::max(p.heightLoggedIn, p.heightWithUpload));

    // The transfer's progress covers the bottom row while it runs.
    sProgressBar1 = new QProgressBar(central);
    sProgressBar1->setObjectName(QStringLiteral("sProgressBar1"));
    bStopTransfer = new QPushButton(QStringLiteral("Стоп"), central);
    bStopTransfer->setObjectName(QStringLiteral("bStopTransfer"));
    const int progressY = bottom - rowH + 1;
    sProgressBar1->setGeometry(pad, progressY, kWidth - 3 * pad - 70, rowH - 2);
    bStopTransfer->setGeometry(kWidth - pad - 70, progressY, 70, rowH - 2);
    sProgressBar1->hide();
    bStopTransfer->hide();

    sStatusBar1 = new QStatusBar(central);
    sStatusBar1->setObjectName(QStringLiteral("sStatusBar1"));
    sStatusBar1->setSizeGripEnabled(false);
    statusPanel0 = new QLabel(QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
    statusPanel0->setFixedWidth(180);
    statusPanel1 = new QLabel;
    statusPanel1->setTextFormat(Qt::PlainText);
    sStatusBar1->addWidget(statusPanel0);
    sStatusBar1->addWidget(statusPanel1, 1);
    sStatusBar1->setGeometry(0, p.heightLoggedIn - kStatusHeight, kWidth, kStatusHeight);
    sStatusBar1->setVisible(p.hasStatusBar);

    // Options panel, covering the whole client area while open.
    sPanel0 = new QWidget(central);
    sPanel0->setObjectName(QStringLiteral("sPanel0"));
    sPanel0->setAutoFillBackground(true);
    auto* form = new QFormLayout(sPanel0);
    auto* title = new QLabel(QStringLiteral("Настройки программы"));
    sSpeedButton2 = new QToolButton;
    sSpeedButton2->setObjectName(QStringLiteral("sSpeedButton2"));
    sSpeedButton2->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(sSpeedButton2);
    form->addRow(head);
    eNaladchik = new QLineEdit;
    eNaladchik->setObjectName(QStringLiteral("eNaladchik"));
    eNaladchik->setMinimumWidth(170);
    form->addRow(QStringLiteral("ФИО Специалиста"), eNaladchik);
    eIP = new QLineEdit(kDefaultHost);
    eIP->setObjectName(QStringLiteral("eIP"));
    eIP->setMinimumWidth(130);
    // Typing is limited to 15 characters; text set from code is never cut.
    eIP->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,15}")), eIP));
    sButton1 = new QPushButton(QStringLiteral("Сброс"));
    sButton1->setObjectName(QStringLiteral("sButton1"));
    sButton1->setVisible(p.hasResetAddress);
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(eIP, 1);
    ipRow->addWidget(sButton1);
    form->addRow(QStringLiteral("Сетевой адрес прибора (IP4)"), ipRow);
    ePort = new QSpinBox;
    ePort->setObjectName(QStringLiteral("ePort"));
    ePort->setRange(100, 65535);
    ePort->setValue(8888);
    form->addRow(QStringLiteral("Сетевой порт прибора"), ePort);
    sSpinEdit1 = new QSpinBox;
    sSpinEdit1->setObjectName(QStringLiteral("sSpinEdit1"));
    sSpinEdit1->setRange(3, 10000);
    sSpinEdit1->setValue(300);
    form->addRow(QStringLiteral("Интервал между опросами по прямой связи, мс"), sSpinEdit1);
    for (QSpinBox* spin : {ePort, sSpinEdit1}) {
        spin->setFocusPolicy(Qt::StrongFocus);
        spin->installEventFilter(this);
    }
    cbCheck = new QCheckBox(QStringLiteral("Подтверждение каждой операции по записи данных в прибор"));
    cbCheck->setObjectName(QStringLiteral("cbCheck"));
    cbCheck->setChecked(true);
    form->addRow(cbCheck);
    cbOnMemo = new QCheckBox(QStringLiteral("Запоминать положение главного окна"));
    cbOnMemo->setObjectName(QStringLiteral("cbOnMemo"));
    cbOnMemo->setChecked(true);
    form->addRow(cbOnMemo);
    chbSkin = new QCheckBox(QStringLiteral("Обёртка"));
    chbSkin->setObjectName(QStringLiteral("chbSkin"));
    chbSkin->setChecked(true);
    sBitBtn4 = new QPushButton(QStringLiteral("Переодеть"));
    sBitBtn4->setObjectName(QStringLiteral("sBitBtn4"));
    auto* skinRow = new QHBoxLayout;
    skinRow->addWidget(chbSkin, 1);
    skinRow->addWidget(sBitBtn4);
    form->addRow(skinRow);
    lVersion = new QLabel(p.versionLabel);
    lVersion->setObjectName(QStringLiteral("lVersion"));
    lVersion->setVisible(!p.versionLabel.isEmpty());
    form->addRow(lVersion);
    sPanel0->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(p.keepAliveTimerMs);

    // Handlers, each guarded.
    connect(sBitBtn10, &QPushButton::clicked, this, guard([this] { sBitBtn10Click(); }));
    connect(bOptions, &QToolButton::clicked, this, guard([this] { bOptionsClick(); }));
    connect(sSpeedButton2, &QToolButton::clicked, this, guard([this] { sSpeedButton2Click(); }));
    connect(sBitBtn12, &QPushButton::clicked, this, guard([this] { sBitBtn12Click(); }));
    connect(sBitBtn5, &QPushButton::clicked, this, guard([this] { sBitBtn5Click(); }));
    connect(sBitBtn13, &QPushButton::clicked, this, guard([this] { sBitBtn13Click(); }));
    connect(sBitBtn3, &QPushButton::clicked, this, guard([this] { sBitBtn3Click(); }));
    connect(sBitBtn2, &QPushButton::clicked, this, guard([this] { sBitBtn2Click(); }));
    connect(sBitBtn6, &QPushButton::clicked, this, guard([this] { sBitBtn6Click(); }));
    connect(sBitBtn1, &QPushButton::clicked, this, guard([this] { sBitBtn1Click(); }));
    connect(sSpeedButton1, &QPushButton::clicked, this, guard([this] { sSpeedButton1Click(); }));
    connect(sButton1, &QPushButton::clicked, this, guard([this] { sButton1Click(); }));
    connect(sBitBtn4, &QPushButton::clicked, this, guard([this] { sBitBtn4Click(); }));
    // These two rules hold for fills from code too (the settings file), so toggled.
    connect(cbCheck, &QCheckBox::toggled, this, guard([this](bool) { cbCheckClick(); }));
    connect(chbSkin, &QCheckBox::toggled, this, guard([this](bool) { chbSkinClick(); }));
    connect(eNaladchik, &QLineEdit::textChanged, this,
            guard([this](const QString&) { eNaladchikChange(); }));
    eIP->installEventFilter(this);
    connect(Timer1, &QTimer::timeout, this, guard([this] { Timer1Timer(); }));
    connect(Timer2, &QTimer::timeout, this, guard([this] { Timer2Timer(); }));

    DeviceLink& link = session_.link;
    connect(&link, &DeviceLink::sent, this, guard([this](qint64) { IdConnectionIntercept1Send(); }));
    connect(&link, &DeviceLink::received, this,
            guard([this](qint64) { IdConnectionIntercept1Receive(); }));
    connect(&link, &DeviceLink::socketClosed, this,
            guard([this] { IdConnectionIntercept1Disconnect(); }));

    qApp->installEventFilter(this);
    session_.pollInterval = [this] { return sSpinEdit1->value(); };
}

void TForm1::FormCreate()
{
    const Profile& p = profile();
    QDir().mkpath(session_.DataPath);
    QDir().mkpath(session_.dataFilesDir());

    const AppSettings s = AppSettings::read(settingsPath_);
    move(kDesignedLeft, kDesignedTop);
    cbOnMemo->setChecked(s.OnMemo);
    if (cbOnMemo->isChecked())
        move(s.Left, s.Top);
    chbSkin->setChecked(s.Skin);
    SkinIndex = (s.NumSkin >= 0 && s.NumSkin < int(skins().size())) ? s.NumSkin : 0;
    session_.NaladchikName = s.NName;
    eNaladchik->setText(session_.NaladchikName);

    deployment_ = Deployment::read(Deployment::fileIn(session_.exeDir));
    accessPreset_ = deployment_.hasAccessCode()
        && deployment_.presetsAccess(trimBlanks(session_.NaladchikName));

    cbCheck->setChecked(s.Check);
    sSpinEdit1->setValue(s.Interval);
    eIP->setText(s.Host);
    ePort->setValue(s.Port);
    session_.ConfirmWrites = cbCheck->isChecked();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect desk = screen->geometry();
        const int h = p.heightCollapsed;
        if (y() > desk.height())
            move(x(), desk.height() - h);
        if (x() > desk.width())
            move(desk.width() - width(), y());
    }
    applySkin();
    setWindowHeight(p.heightCollapsed);
    Timer2->start();
}

void TForm1::applySkin() { applySkinByIndex(SkinIndex, chbSkin->isChecked()); }

void TForm1::setWindowHeight(int h)
{
    setFixedHeight(h);
    if (centralWidget())
        sPanel0->setGeometry(0, 0, kWidth, h);
}

void TForm1::announce(const QString& word) { session_.Send_String(word); }

bool TForm1::linkShownUp() const { return sBitBtn10->text() == profile().disconnectCaption; }

void TForm1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        guarded([this] { FormShow(); });
    }
}

void TForm1::FormShow()
{
    setWindowHeight(profile().heightCollapsed);
    if (!session_.NaladchikName.isEmpty())
        setWindowTitle(QStringLiteral("Наладчик: ") + session_.NaladchikName);
    sBitBtn10->setText(profile().connectPrefix + eIP->text());
    announce(QStringLiteral("ZuDuStart"));
}

void TForm1::closeEvent(QCloseEvent* e)
{
    guarded([this] { FormCloseQuery(); });
    e->accept();
    emit closed();
}

void TForm1::FormCloseQuery()
{
    AppSettings s;
    s.Top = y();
    s.Left = x();
    s.Skin = chbSkin->isChecked();
    s.Interval = sSpinEdit1->value();
    s.Check = cbCheck->isChecked();
    s.OnMemo = cbOnMemo->isChecked();
    s.NName = session_.NaladchikName;
    s.Host = eIP->text();
    s.Port = ePort->value();
    s.NumSkin = SkinIndex;
    if (!s.write(settingsPath_))
        ui().showError(QStringLiteral("Не удалось сохранить файл настроек ") + settingsPath_);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == eIP && event->type() == QEvent::FocusOut)
        guarded([this] { eIPExit(); });
    if (event->type() == QEvent::Wheel) {
        // An unfocused spin edit under the pointer must not change its value.
        auto* spin = qobject_cast<QSpinBox*>(watched);
        if (spin && !spin->hasFocus())
            return true;
    }
    if (event->type() == QEvent::KeyPress && profile().hasUploadShortcut) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && key->key() == Qt::Key_R
            && (key->modifiers() & Qt::ControlModifier) && (key->modifiers() & Qt::AltModifier)) {
            guarded([&] { ApplicationEvents1ShortCut(key->key(), key->modifiers()); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ApplicationEvents1ShortCut(int key, Qt::KeyboardModifiers modifiers)
{
    const Profile& p = profile();
    if (!p.hasUploadShortcut || key != Qt::Key_R || !(modifiers & Qt::ControlModifier)
        || !(modifiers & Qt::AltModifier))
        return;
    if (height() == p.heightLoggedIn) {
        setWindowHeight(p.heightWithUpload);
        sSpeedButton1->show();
    }
}

// Options panel

void TForm1::bOptionsClick()
{
    SavedHeight = height();
    sPanel0->show();
    sPanel0->raise();
    setWindowHeight(profile().heightOptions);
}

void TForm1::sSpeedButton2Click()
{
    sPanel0->hide();
    setWindowHeight(SavedHeight);
    switch (profile().optionsClose) {
    case OptionsClose::RunAddressExit:
        eIPExit();
        break;
    case OptionsClose::SetCaptionWhileDown:
        if (!linkShownUp())
            sBitBtn10->setText(profile().connectPrefix + eIP->text());
        break;
    case OptionsClose::OnlyHide:
        return;
    }
    announce(QStringLiteral("Options"));
}

void TForm1::cbCheckClick() { session_.ConfirmWrites = cbCheck->isChecked(); }

void TForm1::chbSkinClick() { applySkin(); }

void TForm1::sBitBtn4Click()
{
    SkinIndex = SkinIndex + 1;
    if (SkinIndex >= int(skins().size()))
        SkinIndex = 0;
    applySkin();
}

void TForm1::sButton1Click()
{
    eIP->setText(kDefaultHost);
    announce(QStringLiteral("IPDef"));
}

void TForm1::eNaladchikChange()
{
    session_.NaladchikName = trimBlanks(eNaladchik->text());
    if (session_.NaladchikName.isEmpty())
        setWindowTitle(profile().emptyNameCaption);
    else
        setWindowTitle(QStringLiteral("Наладчик: ") + session_.NaladchikName);
}

void TForm1::eIPExit()
{
    if (!linkShownUp())
        sBitBtn10->setText(profile().connectPrefix + eIP->text());
}

// Connect, login, disconnect

void TForm1::sBitBtn10Click()
{
    const Profile& p = profile();
    if (p.clearsSetupDateOnConnect)
        session_.ClearSetupDate = false;
    if (linkShownUp()) {
        if (p.ignoresDisconnectErrors) {
            try {
                disconnectPath();
            } catch (...) {
            }
        } else {
            disconnectPath();
        }
        return;
    }

    announce(p.wardenBeforeConnect ? QStringLiteral("warden") : QStringLiteral("ZuDuConnect"));
    try {
        session_.link.connectTo(trimBlanks(eIP->text()), quint16(ePort->value()));
        if (p.hasDeviceInfo)
            IdConnectionIntercept1Connect();
        IdTCPClient1Connected();
    } catch (const std::exception&) {
        ui().showMessage(QStringLiteral("Невозможно подключиться к ") + eIP->text()
                         + QStringLiteral(" на порт ") + ePort->text());
        if (p.disconnectsAfterFailedConnect) {
            session_.link.disconnect();
            IdTCPClient1Disconnected();
        }
        return;
    }
    if (p.wardenBeforeConnect)
        announce(QStringLiteral("ZuDuConnect"));
}

void TForm1::disconnectPath()
{
    if (disconnecting_)
        return;
    disconnecting_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{disconnecting_};

    session_.AccessGranted = false;
    for (WindowKind kind : {WindowKind::Monitoring, WindowKind::Settings})
        if (QDialog* w = session_.window(kind))
            w->close();
    session_.link.disconnect();
    IdTCPClient1Disconnected();
    sBitBtn10->setText(profile().connectPrefix + eIP->text());
    setWindowHeight(profile().heightCollapsed);
    sSpeedButton1->hide();
}

void TForm1::IdConnectionIntercept1Connect()
{
    statusPanel0->setText(QStringLiteral("Статус: ПОДКЛЮЧЕНО"));
    try {
        const DeviceInfo info = deviceInfoQuery(session_.link);
        session_.ReplyBuffer.replace(0, info.raw.size(), info.raw);
        if (!info.crcOk())
            return;
        statusPanel1->setText(info.versionText());
    } catch (const LinkError&) {
        ui().beep();
    }
}

void TForm1::IdTCPClient1Connected()
{
    const Profile& p = profile();
    sBitBtn10->setText(p.disconnectCaption);
    if (session_.NaladchikName.isEmpty()) {
        QString name = session_.NaladchikName;
        if (ui().inputQuery(QStringLiteral("Введите ФИО наладчика"), QString(), name))
            session_.NaladchikName = name;
        if (session_.NaladchikName.isEmpty())
            return;
    }
    eNaladchik->setText(session_.NaladchikName);

    auto accepted = [this] { return accessPreset_ || deployment_.acceptsCode(AccessCode); };
    bool ok = accepted();
    if (!ok) {
        QString code = AccessCode;
        if (ui().inputQuery(QStringLiteral("Введите код доступа"), QString(), code, true))
            AccessCode = code;
        if (AccessCode.isEmpty())
            return;
        ok = accepted();
    }
    if (!ok) {
        ui().showMessage(QStringLiteral("Введите правильный код доступа!"));
        return;
    }
    if (p.loginSetsCaption)
        setWindowTitle(QStringLiteral("Наладчик: ") + session_.NaladchikName);
    if (!p.wardenBeforeConnect)
        announce(QStringLiteral("warden"));
    session_.AccessGranted = true;
    setWindowHeight(p.heightLoggedIn);
}

void TForm1::IdConnectionIntercept1Disconnect()
{
    if (!profile().resetsStatusOnDisconnect)
        return;
    statusPanel0->setText(QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
    statusPanel1->clear();
}

void TForm1::IdTCPClient1Disconnected()
{
    if (linkShownUp())
        disconnectPath();
}

void TForm1::IdConnectionIntercept1Send()
{
    if (session_.lamps)
        session_.lamps->paintSendLamp(QColor(0, 0, 255));
    IdleTicks = 0;
}

void TForm1::IdConnectionIntercept1Receive()
{
    if (session_.lamps)
        session_.lamps->paintReceiveLamp(QColor(0, 128, 0));
    IdleTicks = 0;
}

void TForm1::Timer2Timer()
{
    const Profile& p = profile();
    if (!session_.AccessGranted || !sPanel2->isEnabled())
        return;
    if (p.keepAliveStyle == KeepAliveStyle::EveryTick) {
        // Errors here reach the default error box.
        if (!session_.link.busy())
            keepAlive(session_.link, false);
        return;
    }
    if (IdleTicks < p.keepAliveIdleTicks)
        ++IdleTicks;
    if (IdleTicks < p.keepAliveIdleTicks || session_.link.busy())
        return; // another exchange runs inside a wait: try at the next tick
    IdleTicks = 0;
    try {
        keepAlive(session_.link, p.keepAliveReadsReply);
    } catch (const std::exception&) {
        if (linkShownUp())
            sBitBtn10Click();
        session_.AccessGranted = false;
    }
}

void TForm1::Timer1Timer()
{
    sPanel2->setEnabled(true);
    Timer1->stop();
}

// Buttons of the main panel

void TForm1::openModal(int kind)
{
    if (QDialog* w = session_.window(WindowKind(kind)))
        w->exec();
}

void TForm1::sBitBtn12Click()
{
    if (session_.AccessGranted)
        openModal(int(WindowKind::Monitoring));
}

void TForm1::sBitBtn13Click()
{
    if (profile().changingWordAfterHandling) {
        if (session_.AccessGranted)
            openModal(int(WindowKind::Settings));
        announce(QStringLiteral("ZuDuChanging"));
        return;
    }
    if (!session_.AccessGranted)
        return;
    announce(QStringLiteral("ZuDuChanging"));
    openModal(int(WindowKind::Settings));
}

void TForm1::sBitBtn2Click()
{
    if (!session_.AccessGranted)
        return;
    openModal(int(profile().has(WindowKind::ReachSetting) ? WindowKind::ReachSetting
                                                          : WindowKind::LoadSetting));
}

void TForm1::sBitBtn5Click()
{
    if (session_.AccessGranted)
        openModal(int(WindowKind::Board));
    announce(QStringLiteral("Tablo"));
}

void TForm1::sBitBtn3Click()
{
    if (!session_.AccessGranted)
        return;
    // The service-mode entry comes with the calibration window.
    openModal(int(WindowKind::Calibration));
}

void TForm1::sBitBtn6Click()
{
    if (!session_.AccessGranted)
        return;
    // The device restart comes with the calibration window's service-mode steps.
}

} // namespace luva
