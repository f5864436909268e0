#include "mainwindow.h"

#include <algorithm>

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
#include <QScopedValueRollback>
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
#include "wait.h"

namespace luva {

namespace {

constexpr int kWidth = 560;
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

namespace {
// A text colour moved most of the way towards its background: clearly dimmer than the
// normal text and still readable on it.
QColor dimmed(const QColor& text, const QColor& background)
{
    constexpr double kTowardsBackground = 0.55;
    auto mix = [](int a, int b) { return int(a + (b - a) * kTowardsBackground + 0.5); };
    return QColor(mix(text.red(), background.red()), mix(text.green(), background.green()),
                  mix(text.blue(), background.blue()));
}
} // namespace

QPalette skinPalette(int index)
{
    const Skin& s = skins()[std::size_t(index >= 0 && index < int(skins().size()) ? index : 0)];
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::Base, s.base);
    p.setColor(QPalette::AlternateBase, s.window);
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::Highlight, s.highlight);
    p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed(s.text, s.window));
    p.setColor(QPalette::Disabled, QPalette::Text, dimmed(s.text, s.base));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed(s.text, s.button));
    return p;
}

void applySkinByIndex(int index, bool active)
{
    if (!active || index < 0 || index >= int(skins().size())) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QApplication::setPalette(skinPalette(index));
}

QPoint placeOnScreen(const QRect& frame, const QList<QRect>& availableAreas)
{
    const QRect* best = nullptr;
    qint64 bestArea = 0;
    for (const QRect& area : availableAreas) {
        if (area.contains(frame))
            return frame.topLeft();
        const QRect common = area.intersected(frame);
        const qint64 overlap = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (!best || overlap > bestArea) {
            best = &area;
            bestArea = overlap;
        }
    }
    if (!best)
        return frame.topLeft();
    auto clamp = [](int pos, int size, int low, int extent) {
        if (size >= extent)
            return low;
        return std::clamp(pos, low, low + extent - size);
    };
    return {clamp(frame.x(), frame.width(), best->x(), best->width()),
            clamp(frame.y(), frame.height(), best->y(), best->height())};
}

MainWindow::MainWindow(Session& session, const QString& exePath, QWidget* parent)
    : QMainWindow(parent), session_(session), exePath_(exePath),
      settingsPath_(settingsFilePath(exePath))
{
    buildUi();
    loadSettings();
}

MainWindow::~MainWindow() = default;

const Profile& MainWindow::profile() const { return session_.profile; }

void MainWindow::buildUi()
{
    const Profile& p = profile();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("LUVA-Online Wi-Fi"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedWidth(kWidth);

    auto* central = new QWidget(this);
    setCentralWidget(central);

    mainPanel = new QWidget(central);
    mainPanel->setObjectName(QStringLiteral("sPanel2"));

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, mainPanel);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    connectButton = makeButton("sBitBtn10", p.connectPrefix + kDefaultHost);
    optionsButton = new QToolButton(mainPanel);
    optionsButton->setObjectName(QStringLiteral("bOptions"));
    optionsButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    monitoringButton = makeButton("sBitBtn12", p.captionMonitoring);
    boardButton = makeButton("sBitBtn5", p.captionBoard);
    settingsButton = makeButton("sBitBtn13", p.captionChanging);
    calibrationButton = makeButton("sBitBtn3", p.captionCalibration);
    loadSettingButton = makeButton("sBitBtn2", p.captionLoad);
    restartButton = makeButton("sBitBtn6", p.captionRestart);
    downloadButton = makeButton("sBitBtn1", p.captionRecorder);
    uploadButton = makeButton("sSpeedButton1", QStringLiteral("Записать файл в прибор"));
    uploadButton->setFlat(true);
    uploadButton->hide();
    boardButton->setVisible(p.hasBoardButton);
    restartButton->setVisible(p.hasRestartButton);
    loadSettingButton->setVisible(p.hasLoadButton);

    // Rows from the top; the collapsed height shows only the first one.
    const int pad = 4;
    const int firstRowH = p.heightCollapsed - 2 * pad;
    connectButton->setGeometry(pad, pad, kWidth - 3 * pad - firstRowH, firstRowH);
    optionsButton->setGeometry(kWidth - pad - firstRowH, pad, firstRowH, firstRowH);
    std::vector<std::vector<QPushButton*>> rows;
    auto visibleRow = [](std::initializer_list<QPushButton*> buttons) {
        std::vector<QPushButton*> row;
        for (QPushButton* b : buttons)
            if (!b->isHidden())
                row.push_back(b);
        return row;
    };
    for (auto row : {visibleRow({monitoringButton, boardButton}), visibleRow({settingsButton}),
                     visibleRow({calibrationButton}), visibleRow({loadSettingButton, restartButton}),
                     visibleRow({downloadButton})})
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
        uploadButton->setGeometry(pad, p.heightLoggedIn, kWidth - 2 * pad,
                                   p.heightWithUpload - p.heightLoggedIn - 2);
    mainPanel->setGeometry(0, 0, kWidth, std::max(p.heightLoggedIn, p.heightWithUpload));

    // The transfer's progress covers the bottom row while it runs.
    transferProgress = new QProgressBar(central);
    transferProgress->setObjectName(QStringLiteral("sProgressBar1"));
    stopTransferButton = new QPushButton(QStringLiteral("Стоп"), central);
    stopTransferButton->setObjectName(QStringLiteral("bStopTransfer"));
    const int progressY = bottom - rowH + 1;
    transferProgress->setGeometry(pad, progressY, kWidth - 3 * pad - 70, rowH - 2);
    stopTransferButton->setGeometry(kWidth - pad - 70, progressY, 70, rowH - 2);
    transferProgress->hide();
    stopTransferButton->hide();

    linkStatusBar = new QStatusBar(central);
    linkStatusBar->setObjectName(QStringLiteral("sStatusBar1"));
    linkStatusBar->setSizeGripEnabled(false);
    linkStateLabel = new QLabel(QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
    linkStateLabel->setFixedWidth(180);
    firmwareLabel = new QLabel;
    firmwareLabel->setTextFormat(Qt::PlainText);
    linkStatusBar->addWidget(linkStateLabel);
    linkStatusBar->addWidget(firmwareLabel, 1);
    linkStatusBar->setGeometry(0, p.heightLoggedIn - kStatusHeight, kWidth, kStatusHeight);
    linkStatusBar->setVisible(p.hasStatusBar);

    // Options panel, covering the whole client area while open.
    optionsPanel = new QWidget(central);
    optionsPanel->setObjectName(QStringLiteral("sPanel0"));
    optionsPanel->setAutoFillBackground(true);
    auto* form = new QFormLayout(optionsPanel);
    auto* title = new QLabel(QStringLiteral("Настройки программы"));
    closeOptionsButton = new QToolButton;
    closeOptionsButton->setObjectName(QStringLiteral("sSpeedButton2"));
    closeOptionsButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(closeOptionsButton);
    form->addRow(head);
    technicianEdit = new QLineEdit;
    technicianEdit->setObjectName(QStringLiteral("eNaladchik"));
    technicianEdit->setMinimumWidth(170);
    form->addRow(QStringLiteral("ФИО Специалиста"), technicianEdit);
    hostEdit = new QLineEdit(kDefaultHost);
    hostEdit->setObjectName(QStringLiteral("eIP"));
    hostEdit->setMinimumWidth(130);
    // Typing is limited to 15 characters; text set from code is never cut.
    hostEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,15}")), hostEdit));
    resetHostButton = new QPushButton(QStringLiteral("Сброс"));
    resetHostButton->setObjectName(QStringLiteral("sButton1"));
    resetHostButton->setVisible(p.hasResetAddress);
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(hostEdit, 1);
    ipRow->addWidget(resetHostButton);
    form->addRow(QStringLiteral("Сетевой адрес прибора (IP4)"), ipRow);
    portSpin = new QSpinBox;
    portSpin->setObjectName(QStringLiteral("ePort"));
    portSpin->setRange(100, 65535);
    portSpin->setValue(8888);
    form->addRow(QStringLiteral("Сетевой порт прибора"), portSpin);
    pollIntervalSpin = new QSpinBox;
    pollIntervalSpin->setObjectName(QStringLiteral("sSpinEdit1"));
    pollIntervalSpin->setRange(3, 10000);
    pollIntervalSpin->setValue(300);
    form->addRow(QStringLiteral("Интервал между опросами по прямой связи, мс"), pollIntervalSpin);
    for (QSpinBox* spin : {portSpin, pollIntervalSpin}) {
        spin->setFocusPolicy(Qt::StrongFocus);
        spin->installEventFilter(this);
    }
    confirmWritesCheck = new QCheckBox(QStringLiteral("Подтверждение каждой операции по записи данных в прибор"));
    confirmWritesCheck->setObjectName(QStringLiteral("cbCheck"));
    confirmWritesCheck->setChecked(true);
    form->addRow(confirmWritesCheck);
    rememberPositionCheck = new QCheckBox(QStringLiteral("Запоминать положение главного окна"));
    rememberPositionCheck->setObjectName(QStringLiteral("cbOnMemo"));
    rememberPositionCheck->setChecked(true);
    form->addRow(rememberPositionCheck);
    skinCheck = new QCheckBox(QStringLiteral("Обёртка"));
    skinCheck->setObjectName(QStringLiteral("chbSkin"));
    skinCheck->setChecked(true);
    nextSkinButton = new QPushButton(QStringLiteral("Переодеть"));
    nextSkinButton->setObjectName(QStringLiteral("sBitBtn4"));
    auto* skinRow = new QHBoxLayout;
    skinRow->addWidget(skinCheck, 1);
    skinRow->addWidget(nextSkinButton);
    form->addRow(skinRow);
    versionLabel = new QLabel(p.versionLabel);
    versionLabel->setObjectName(QStringLiteral("lVersion"));
    versionLabel->setVisible(!p.versionLabel.isEmpty());
    form->addRow(versionLabel);
    optionsPanel->hide();

    panelLockTimer = new QTimer(this);
    panelLockTimer->setObjectName(QStringLiteral("Timer1"));
    panelLockTimer->setInterval(10000);
    keepAliveTimer = new QTimer(this);
    keepAliveTimer->setObjectName(QStringLiteral("Timer2"));
    keepAliveTimer->setInterval(p.keepAliveTimerMs);

    // Handlers, each guarded.
    connect(connectButton, &QPushButton::clicked, this, guard([this] { onConnectClicked(); }));
    connect(optionsButton, &QToolButton::clicked, this, guard([this] { onOptionsClicked(); }));
    connect(closeOptionsButton, &QToolButton::clicked, this, guard([this] { onCloseOptionsClicked(); }));
    connect(monitoringButton, &QPushButton::clicked, this, guard([this] { onMonitoringClicked(); }));
    connect(boardButton, &QPushButton::clicked, this, guard([this] { onBoardClicked(); }));
    connect(settingsButton, &QPushButton::clicked, this, guard([this] { onSettingsClicked(); }));
    connect(calibrationButton, &QPushButton::clicked, this, guard([this] { onCalibrationClicked(); }));
    connect(loadSettingButton, &QPushButton::clicked, this, guard([this] { onLoadSettingClicked(); }));
    connect(restartButton, &QPushButton::clicked, this, guard([this] { onRestartClicked(); }));
    connect(downloadButton, &QPushButton::clicked, this, guard([this] { onDownloadClicked(); }));
    connect(uploadButton, &QPushButton::clicked, this, guard([this] { onUploadClicked(); }));
    connect(resetHostButton, &QPushButton::clicked, this, guard([this] { onResetHostClicked(); }));
    connect(nextSkinButton, &QPushButton::clicked, this, guard([this] { onNextSkinClicked(); }));
    // These two rules hold for fills from code too (the settings file), so toggled.
    connect(confirmWritesCheck, &QCheckBox::toggled, this, guard([this](bool) { onConfirmWritesToggled(); }));
    connect(skinCheck, &QCheckBox::toggled, this, guard([this](bool) { onSkinToggled(); }));
    connect(technicianEdit, &QLineEdit::textChanged, this,
            guard([this](const QString&) { onTechnicianNameChanged(); }));
    hostEdit->installEventFilter(this);
    connect(panelLockTimer, &QTimer::timeout, this, guard([this] { onPanelLockElapsed(); }));
    connect(keepAliveTimer, &QTimer::timeout, this, guard([this] { onKeepAliveTick(); }));

    DeviceLink& link = session_.link;
    connect(&link, &DeviceLink::sent, this, guard([this](qint64) { onLinkSent(); }));
    connect(&link, &DeviceLink::received, this,
            guard([this](qint64) { onLinkReceived(); }));
    connect(&link, &DeviceLink::socketClosed, this, guard([this] { onLinkLost(); }));
    connect(&link, &DeviceLink::serviceModeLeftOpen, this,
            guard([this] { onServiceModeLeftOpen(); }));

    qApp->installEventFilter(this);
    session_.pollInterval = [this] { return pollIntervalSpin->value(); };
}

void MainWindow::loadSettings()
{
    const Profile& p = profile();
    QDir().mkpath(session_.dataPath);
    QDir().mkpath(session_.dataFilesDir());

    const AppSettings s = AppSettings::read(settingsPath_);
    move(kDesignedLeft, kDesignedTop);
    rememberPositionCheck->setChecked(s.OnMemo);
    if (rememberPositionCheck->isChecked())
        move(s.Left, s.Top);
    skinCheck->setChecked(s.Skin);
    skinIndex = (s.NumSkin >= 0 && s.NumSkin < int(skins().size())) ? s.NumSkin : 0;
    session_.technicianName = s.NName;
    technicianEdit->setText(session_.technicianName);

    deployment_ = Deployment::read(Deployment::fileIn(session_.exeDir));
    accessPreset_ = deployment_.hasAccessCode()
        && deployment_.presetsAccess(trimBlanks(session_.technicianName));

    confirmWritesCheck->setChecked(s.Check);
    pollIntervalSpin->setValue(s.Interval);
    hostEdit->setText(s.Host);
    portSpin->setValue(s.Port);
    session_.confirmWrites = confirmWritesCheck->isChecked();

    placeOnScreen();
    applySkin();
    setWindowHeight(p.heightCollapsed);
    keepAliveTimer->start();
}

// The designed or remembered place is kept where the window fits there in its tallest
// state; otherwise the window goes onto the screen's available area.
void MainWindow::placeOnScreen()
{
    const Profile& p = profile();
    // Title bar and borders the window manager adds around the client area.
    constexpr int kFrameWidth = 8;
    constexpr int kFrameHeight = 32;
    const int tallest = std::max({p.heightCollapsed, p.heightLoggedIn, p.heightOptions,
                                  p.heightWithUpload});
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    move(luva::placeOnScreen(QRect(pos(), QSize(kWidth + kFrameWidth, tallest + kFrameHeight)),
                             areas));
}

void MainWindow::applySkin() { applySkinByIndex(skinIndex, skinCheck->isChecked()); }

void MainWindow::setWindowHeight(int h)
{
    setFixedHeight(h);
    if (centralWidget())
        optionsPanel->setGeometry(0, 0, kWidth, h);
}

void MainWindow::announce(const QString& word) { session_.announce(word); }

bool MainWindow::linkShownUp() const { return connectButton->text() == profile().disconnectCaption; }

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shownOnce_) {
        shownOnce_ = true;
        guarded([this] { onFirstShow(); });
    }
}

void MainWindow::onFirstShow()
{
    setWindowHeight(profile().heightCollapsed);
    if (!session_.technicianName.isEmpty())
        setWindowTitle(QStringLiteral("Наладчик: ") + session_.technicianName);
    connectButton->setText(profile().connectPrefix + hostEdit->text());
    announce(QStringLiteral("ZuDuStart"));
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    guarded([this] { saveSettingsOnClose(); });
    e->accept();
    emit closed();
}

void MainWindow::saveSettingsOnClose()
{
    AppSettings s;
    s.Top = y();
    s.Left = x();
    s.Skin = skinCheck->isChecked();
    s.Interval = pollIntervalSpin->value();
    s.Check = confirmWritesCheck->isChecked();
    s.OnMemo = rememberPositionCheck->isChecked();
    s.NName = session_.technicianName;
    s.Host = hostEdit->text();
    s.Port = portSpin->value();
    s.NumSkin = skinIndex;
    if (!s.write(settingsPath_))
        ui().showError(QStringLiteral("Не удалось сохранить файл настроек ") + settingsPath_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hostEdit && event->type() == QEvent::FocusOut)
        guarded([this] { onHostEditLeft(); });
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
            guarded([&] { onShortcut(key->key(), key->modifiers()); });
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::onShortcut(int key, Qt::KeyboardModifiers modifiers)
{
    const Profile& p = profile();
    if (!p.hasUploadShortcut || key != Qt::Key_R || !(modifiers & Qt::ControlModifier)
        || !(modifiers & Qt::AltModifier))
        return;
    if (height() == p.heightLoggedIn) {
        setWindowHeight(p.heightWithUpload);
        uploadButton->show();
    }
}

// Options panel

void MainWindow::onOptionsClicked()
{
    savedHeight = height();
    optionsPanel->show();
    optionsPanel->raise();
    setWindowHeight(profile().heightOptions);
}

void MainWindow::onCloseOptionsClicked()
{
    optionsPanel->hide();
    setWindowHeight(savedHeight);
    switch (profile().optionsClose) {
    case OptionsClose::RunAddressExit:
        onHostEditLeft();
        break;
    case OptionsClose::SetCaptionWhileDown:
        if (!linkShownUp())
            connectButton->setText(profile().connectPrefix + hostEdit->text());
        break;
    case OptionsClose::OnlyHide:
        return;
    }
    announce(QStringLiteral("Options"));
}

void MainWindow::onConfirmWritesToggled() { session_.confirmWrites = confirmWritesCheck->isChecked(); }

void MainWindow::onSkinToggled() { applySkin(); }

void MainWindow::onNextSkinClicked()
{
    skinIndex = skinIndex + 1;
    if (skinIndex >= int(skins().size()))
        skinIndex = 0;
    applySkin();
}

void MainWindow::onResetHostClicked()
{
    hostEdit->setText(kDefaultHost);
    announce(QStringLiteral("IPDef"));
}

void MainWindow::onTechnicianNameChanged()
{
    session_.technicianName = trimBlanks(technicianEdit->text());
    if (session_.technicianName.isEmpty())
        setWindowTitle(profile().emptyNameCaption);
    else
        setWindowTitle(QStringLiteral("Наладчик: ") + session_.technicianName);
}

void MainWindow::onHostEditLeft()
{
    if (!linkShownUp())
        connectButton->setText(profile().connectPrefix + hostEdit->text());
}

// Connect, login, disconnect

void MainWindow::onConnectClicked()
{
    const Profile& p = profile();
    if (p.clearsSetupDateOnConnect)
        session_.clearSetupDate = false;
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
    auto failed = [&] {
        ui().showMessage(QStringLiteral("Невозможно подключиться к ") + hostEdit->text()
                         + QStringLiteral(" на порт ") + portSpin->text());
        if (p.disconnectsAfterFailedConnect) {
            session_.link.disconnect();
            onLinkDown();
        }
    };
    {
        const QScopedValueRollback<bool> connecting(connecting_, true);
        try {
            session_.link.connectTo(trimBlanks(hostEdit->text()), quint16(portSpin->value()));
            if (p.hasDeviceInfo) {
                queryDeviceInfo();
                if (!session_.link.isOpen()) {
                    // The device closed the link instead of answering: no login on it.
                    resetLinkStatus();
                    failed();
                    return;
                }
            }
            offerServiceLeave();
            if (!session_.link.isOpen()) {
                // Lost during the leave, which said so: no login on it.
                resetLinkStatus();
                return;
            }
            logIn();
        } catch (const std::exception&) {
            failed();
            return;
        }
    }
    if (p.wardenBeforeConnect)
        announce(QStringLiteral("ZuDuConnect"));
    // Lost while the login's boxes were open.
    if (!session_.link.isOpen())
        onLinkLost();
}

void MainWindow::disconnectPath()
{
    if (disconnecting_)
        return;
    const QScopedValueRollback<bool> disconnecting(disconnecting_, true);

    session_.accessGranted = false;
    for (WindowKind kind : {WindowKind::Monitoring, WindowKind::Settings})
        if (QDialog* w = session_.window(kind))
            w->close();
    session_.link.disconnect();
    onLinkDown();
    connectButton->setText(profile().connectPrefix + hostEdit->text());
    setWindowHeight(profile().heightCollapsed);
    uploadButton->hide();
}

void MainWindow::queryDeviceInfo()
{
    linkStateLabel->setText(QStringLiteral("Статус: ПОДКЛЮЧЕНО"));
    firmwareLabel->clear(); // no version of an earlier device stays on show
    try {
        const DeviceInfo info = deviceInfoQuery(session_.link);
        session_.replyBuffer.replace(0, info.raw.size(), info.raw);
        if (!info.crcOk())
            return;
        firmwareLabel->setText(info.versionText());
    } catch (const LinkError&) {
        ui().beep();
    }
}

// A device an earlier connection lost in service mode: the technician decides whether
// it leaves now, before anything else goes out.
void MainWindow::offerServiceLeave()
{
    DeviceLink& link = session_.link;
    if (!link.leftInServiceMode(link.host(), link.port()))
        return;
    if (!ui().askYesNo(QStringLiteral("Внимание!"), serviceLeaveQuestion()))
        return;
    try {
        serviceLeave(link);
    } catch (const LinkError& error) {
        ui().showMessage(serviceLeaveFailedText() + error.text());
        return;
    }
    ui().showMessage(serviceLeftText());
}

void MainWindow::onServiceModeLeftOpen() { ui().showMessage(serviceModeLeftOpenText()); }

QString MainWindow::serviceModeLeftOpenText()
{
    return QStringLiteral("Связь с прибором прервалась, и выйти из служебного режима не удалось: "
                          "прибор мог остаться в служебном режиме. При следующем подключении к "
                          "нему программа предложит вывести его из служебного режима.");
}

QString MainWindow::serviceLeaveQuestion()
{
    return QStringLiteral("При прошлом подключении связь с прибором прервалась, и прибор мог "
                          "остаться в служебном режиме. Вывести прибор из служебного режима?");
}

QString MainWindow::serviceLeftText() { return QStringLiteral("Прибор выведен из служебного режима."); }

QString MainWindow::serviceLeaveFailedText()
{
    return QStringLiteral("Прибор не ответил на выход из служебного режима: ");
}

void MainWindow::logIn()
{
    const Profile& p = profile();
    connectButton->setText(p.disconnectCaption);
    if (session_.technicianName.isEmpty()) {
        QString name = session_.technicianName;
        if (ui().inputQuery(QStringLiteral("Введите ФИО наладчика"), QString(), name))
            session_.technicianName = name;
        if (session_.technicianName.isEmpty())
            return;
    }
    technicianEdit->setText(session_.technicianName);

    if (!deployment_.hasAccessCode()) {
        // Nothing can be accepted: say why instead of asking for a code.
        const QString why = deployment_.refusal().isEmpty()
            ? QStringLiteral("Код доступа не задан, вход невозможен.")
            : deployment_.refusal() + QLatin1Char('.');
        ui().showMessage(
            why
            + QStringLiteral("\nКод доступа задаётся при установке программы: инструмент "
                             "luva-access-code записывает его в файл deployment.ini в папке "
                             "программы, например:\n"
                             "printf '%s\\n' 'КОД' | build/bin/luva-access-code <папка программы>\n"
                             "Папка программы: ")
            + QDir::toNativeSeparators(QDir(session_.exeDir).absolutePath()));
        return;
    }
    auto accepted = [this] { return accessPreset_ || deployment_.acceptsCode(accessCode); };
    bool ok = accepted();
    if (!ok) {
        QString code = accessCode;
        if (ui().inputQuery(QStringLiteral("Введите код доступа"), QString(), code, true))
            accessCode = code;
        if (accessCode.isEmpty())
            return;
        ok = accepted();
    }
    if (!ok) {
        ui().showMessage(QStringLiteral("Введите правильный код доступа!"));
        return;
    }
    if (p.loginSetsCaption)
        setWindowTitle(QStringLiteral("Наладчик: ") + session_.technicianName);
    if (!p.wardenBeforeConnect)
        announce(QStringLiteral("warden"));
    session_.accessGranted = true;
    setWindowHeight(p.heightLoggedIn);
}

void MainWindow::resetLinkStatus()
{
    if (!profile().resetsStatusOnDisconnect)
        return;
    linkStateLabel->setText(QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
    firmwareLabel->clear();
}

void MainWindow::onLinkLost()
{
    resetLinkStatus();
    if (connecting_)
        return; // the connect path looks at the link when it is done
    onLinkDown();
}

void MainWindow::onLinkDown()
{
    if (linkShownUp())
        disconnectPath();
}

void MainWindow::onLinkSent()
{
    if (session_.lamps)
        session_.lamps->paintSendLamp(QColor(0, 0, 255));
    idleTicks = 0;
}

void MainWindow::onLinkReceived()
{
    if (session_.lamps)
        session_.lamps->paintReceiveLamp(QColor(0, 128, 0));
    idleTicks = 0;
}

void MainWindow::onKeepAliveTick()
{
    const Profile& p = profile();
    if (!session_.accessGranted || !mainPanel->isEnabled())
        return;
    if (p.keepAliveStyle == KeepAliveStyle::EveryTick) {
        // Errors here reach the default error box.
        if (!session_.link.busy())
            keepAlive(session_.link, false);
        return;
    }
    if (idleTicks < p.keepAliveIdleTicks)
        ++idleTicks;
    if (idleTicks < p.keepAliveIdleTicks || session_.link.busy())
        return; // another exchange runs inside a wait: try at the next tick
    idleTicks = 0;
    try {
        keepAlive(session_.link, p.keepAliveReadsReply);
    } catch (const std::exception&) {
        if (linkShownUp())
            onConnectClicked();
        session_.accessGranted = false;
    }
}

void MainWindow::onPanelLockElapsed()
{
    mainPanel->setEnabled(true);
    panelLockTimer->stop();
}

// Buttons of the main panel

void MainWindow::openModal(int kind)
{
    if (QDialog* w = session_.window(WindowKind(kind)))
        w->exec();
}

void MainWindow::onMonitoringClicked()
{
    if (session_.accessGranted)
        openModal(int(WindowKind::Monitoring));
}

void MainWindow::onSettingsClicked()
{
    if (profile().changingWordAfterHandling) {
        if (session_.accessGranted)
            openModal(int(WindowKind::Settings));
        announce(QStringLiteral("ZuDuChanging"));
        return;
    }
    if (!session_.accessGranted)
        return;
    announce(QStringLiteral("ZuDuChanging"));
    openModal(int(WindowKind::Settings));
}

void MainWindow::onLoadSettingClicked()
{
    if (!session_.accessGranted)
        return;
    const bool reach = profile().has(WindowKind::ReachSetting);
    openModal(int(reach ? WindowKind::ReachSetting : WindowKind::LoadSetting));
}

void MainWindow::onBoardClicked()
{
    if (session_.accessGranted)
        openModal(int(WindowKind::Board));
    announce(QStringLiteral("Tablo"));
}

void MainWindow::onCalibrationClicked()
{
    if (!session_.accessGranted || !session_.window(WindowKind::Calibration))
        return;
    if (ServiceModeControl* service = session_.serviceMode) {
        service->enterServiceMode();
        if (service->entryFailed() || !session_.link.isOpen())
            return; // a lost link is reported, with the leave after it, by the link
    }
    openModal(int(WindowKind::Calibration));
}

namespace {
constexpr int kRestartWaitMs = 2000;
} // namespace

void MainWindow::onRestartClicked()
{
    if (!session_.accessGranted)
        return;
    ServiceModeControl* service = session_.serviceMode;
    if (!service)
        return;
    if (!ui().askYesNo(QStringLiteral("Внимание!"),
                       QStringLiteral("Произойдёт перезапуск прибора. Подтверждаете? ")))
        return;
    // The panel stays locked for 10 s, its buttons start no exchange meanwhile.
    if (!panelLockTimer->isActive())
        panelLockTimer->start();
    mainPanel->setEnabled(false);
    if (profile().service.restartEntersServiceMode) {
        service->enterServiceModeToRestart(); // a failed entry is reported by the entry itself
        // A link lost on the way ends the restart: the link itself sends the leave on a
        // fresh connection, or says that it could not.
        if (!session_.link.isOpen())
            return;
        longDelay(kRestartWaitMs);
        if (!session_.link.isOpen())
            return;
    }
    service->leaveServiceMode(); // a link error reaches the error box
}

} // namespace luva
