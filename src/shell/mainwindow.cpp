/*
 * Builds and runs the device tool's main window: one fixed-width window whose height changes with
 * its state (collapsed to the connect row, logged in with the button rows, options panel, logged
 * in with the upload button), plus free helpers for the built-in palettes and for placing a frame
 * on the screens. The constructor builds every control and then loads the settings file; some
 * loaded values reach the session through the controls' change handlers. Connecting and logging in
 * are run by a ConnectionController, which calls back into this window's view methods for
 * captions, labels and height. The panel buttons open dialogs registered by kind, only while the
 * session has access, and on close the controls' state is written back to the settings file.
 */
#include "shell/mainwindow.h"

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
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/guard.h"
#include "shell/session.h"
#include "platform/trim.h"
#include "platform/ui.h"
#include "platform/wait.h"

namespace luva {

namespace {

// Fixed client width shared by the main panel, the options panel, the status bar and the placement
// frame.
constexpr int kWidth = 560;
constexpr int kDesignedLeft = 686; // where the window opens unless its position is remembered
constexpr int kDesignedTop = 386;
// Height of the link status bar; it is taken off the button area only when the profile shows the
// bar.
constexpr int kStatusHeight = 22;
const QString kDefaultHost = QStringLiteral("192.168.4.1");

// One built-in look: a display name and the five colours that skinPalette spreads over the palette
// roles.
struct Skin {
    const char* name;
    QColor window, base, button, text, highlight;
};

// The looks in a fixed order; an index into this list is what skinIndex_ holds and what the
// settings file stores as NumSkin.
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

// Names in the same order as skins(), so a position in this list is a valid skin index.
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
    // Moves each channel 55% of the way to the background, rounded to nearest; e.g. black text on
    // a 240 grey gives 0 + 240 * 0.55 + 0.5 = 132.5, cut to 132.
    auto mix = [](int a, int b) { return int(a + (b - a) * kTowardsBackground + 0.5); };
    return QColor(mix(text.red(), background.red()), mix(text.green(), background.green()),
                  mix(text.blue(), background.blue()));
}
} // namespace

QPalette skinPalette(int index)
{
    // An index outside the list falls back to the first look, so the result is always a full
    // palette.
    const Skin& s = skins()[std::size_t(index >= 0 && index < int(skins().size()) ? index : 0)];
    QPalette p;
    p.setColor(QPalette::Window, s.window);
    p.setColor(QPalette::Base, s.base);
    // Alternate rows use the window colour, not a colour of their own.
    p.setColor(QPalette::AlternateBase, s.window);
    p.setColor(QPalette::Button, s.button);
    p.setColor(QPalette::WindowText, s.text);
    p.setColor(QPalette::Text, s.text);
    p.setColor(QPalette::ButtonText, s.text);
    p.setColor(QPalette::Highlight, s.highlight);
    // Each disabled text role is dimmed towards the background it is drawn on: window, base or
    // button.
    p.setColor(QPalette::Disabled, QPalette::WindowText, dimmed(s.text, s.window));
    p.setColor(QPalette::Disabled, QPalette::Text, dimmed(s.text, s.base));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, dimmed(s.text, s.button));
    return p;
}

void applySkinByIndex(int index, bool active)
{
    // With the look switched off, or an index outside the list, the style's own standard palette
    // is set, so unchecking the option undoes any look.
    if (!active || index < 0 || index >= int(skins().size())) {
        QApplication::setPalette(QApplication::style()->standardPalette());
        return;
    }
    QApplication::setPalette(skinPalette(index));
}

// Returns the first area that holds the frame whole at the frame's own position; otherwise picks
// the area with the largest overlap, keeping the earlier area on ties, and the first area when
// none overlaps. With no areas at all the frame's position is kept.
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
    // Shifts one axis by the least needed to fit; e.g. x 1900, width 568 on an area from 0 with
    // extent 1920 gives clamp(1900, 0, 1352) = 1352. A frame as large as or larger than the area
    // goes to the area's start.
    auto clamp = [](int pos, int size, int low, int extent) {
        if (size >= extent)
            return low;
        return std::clamp(pos, low, low + extent - size);
    };
    return {clamp(frame.x(), frame.width(), best->x(), best->width()),
            clamp(frame.y(), frame.height(), best->y(), best->height())};
}

// buildUi must come first: loadSettings fills the controls and the connection controller that
// buildUi creates.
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
    // Object names are how tests and the test tool find the controls, so changing one breaks them.
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("LUVA-Online Wi-Fi"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedWidth(kWidth);

    auto* central = new QWidget(this);
    setCentralWidget(central);

    mainPanel_ = new QWidget(central);
    mainPanel_->setObjectName(QStringLiteral("sPanel2"));

    auto makeButton = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, mainPanel_);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // The connect button starts with the default host; showConnectCaption later rebuilds the
    // caption from the host edit.
    connectButton_ = makeButton("sBitBtn10", p.connectPrefix + kDefaultHost);
    optionsButton_ = new QToolButton(mainPanel_);
    optionsButton_->setObjectName(QStringLiteral("bOptions"));
    optionsButton_->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    monitoringButton_ = makeButton("sBitBtn12", p.captionMonitoring);
    boardButton_ = makeButton("sBitBtn5", p.captionBoard);
    settingsButton_ = makeButton("sBitBtn13", p.captionChanging);
    calibrationButton_ = makeButton("sBitBtn3", p.captionCalibration);
    loadSettingButton_ = makeButton("sBitBtn2", p.captionLoad);
    restartButton_ = makeButton("sBitBtn6", p.captionRestart);
    downloadButton_ = makeButton("sBitBtn1", p.captionRecorder);
    uploadButton_ = makeButton("sSpeedButton1", QStringLiteral("Записать файл в прибор"));
    uploadButton_->setFlat(true);
    uploadButton_->hide();
    // The profile hides optional buttons before the layout, so the row builder below leaves no gap
    // for them.
    boardButton_->setVisible(p.hasBoardButton);
    restartButton_->setVisible(p.hasRestartButton);
    loadSettingButton_->setVisible(p.hasLoadButton);

    // Rows from the top; the collapsed height shows only the first one.
    const int pad = 4;
    // The connect row fills the collapsed height less the padding, and the options button is a
    // square of the same side; e.g. a collapsed height of 60 gives 52, a connect width of 560 - 12
    // - 52 = 496 and the options button at x 504.
    const int firstRowH = p.heightCollapsed - 2 * pad;
    connectButton_->setGeometry(pad, pad, kWidth - 3 * pad - firstRowH, firstRowH);
    optionsButton_->setGeometry(kWidth - pad - firstRowH, pad, firstRowH, firstRowH);
    std::vector<std::vector<QPushButton*>> rows;
    // Keeps only buttons that are not hidden, in the given order, so a row with one optional
    // button hidden gives the other the full width.
    auto visibleRow = [](std::initializer_list<QPushButton*> buttons) {
        std::vector<QPushButton*> row;
        for (QPushButton* b : buttons)
            if (!b->isHidden())
                row.push_back(b);
        return row;
    };
    for (auto row : {visibleRow({monitoringButton_, boardButton_}), visibleRow({settingsButton_}),
                     visibleRow({calibrationButton_}), visibleRow({loadSettingButton_, restartButton_}),
                     visibleRow({downloadButton_})})
        if (!row.empty())
            rows.push_back(row);
    const int bottom = p.heightLoggedIn - (p.hasStatusBar ? kStatusHeight : 0);
    // The space between the connect row and the bottom (status bar excluded) is shared evenly;
    // e.g. a logged-in height of 300 with the bar gives a bottom of 278, and with a collapsed
    // height of 60 and four rows each row is 218 / 4 = 54 pixels.
    const int rowH = (bottom - p.heightCollapsed) / int(rows.size());
    int y = p.heightCollapsed;
    for (const auto& row : rows) {
        // Buttons in a row share the width between equal pads; e.g. two buttons get (560 - 12) / 2
        // = 274 each, one button gets 552.
        const int w = (kWidth - pad * (int(row.size()) + 1)) / int(row.size());
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i]->setGeometry(pad + int(i) * (w + pad), y + 1, w, rowH - 2);
        y += rowH;
    }
    // The upload button sits below the logged-in area and is reached only through the shortcut,
    // which raises the window to heightWithUpload.
    if (p.heightWithUpload > 0)
        uploadButton_->setGeometry(pad, p.heightLoggedIn, kWidth - 2 * pad,
                                   p.heightWithUpload - p.heightLoggedIn - 2);
    // The panel is as tall as the tallest state it serves, so the upload button lies inside it.
    mainPanel_->setGeometry(0, 0, kWidth, std::max(p.heightLoggedIn, p.heightWithUpload));

    // The transfer's progress covers the bottom row while it runs.
    transferProgress_ = new QProgressBar(central);
    transferProgress_->setObjectName(QStringLiteral("sProgressBar1"));
    stopTransferButton_ = new QPushButton(QStringLiteral("Стоп"), central);
    stopTransferButton_->setObjectName(QStringLiteral("bStopTransfer"));
    // Progress bar and stop button are anchored one row above the bottom, leaving 70 pixels on the
    // right for the stop button.
    const int progressY = bottom - rowH + 1;
    transferProgress_->setGeometry(pad, progressY, kWidth - 3 * pad - 70, rowH - 2);
    stopTransferButton_->setGeometry(kWidth - pad - 70, progressY, 70, rowH - 2);
    transferProgress_->hide();
    stopTransferButton_->hide();

    linkStatusBar_ = new QStatusBar(central);
    linkStatusBar_->setObjectName(QStringLiteral("sStatusBar1"));
    linkStatusBar_->setSizeGripEnabled(false);
    linkStateLabel_ = new QLabel(QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
    linkStateLabel_->setFixedWidth(180);
    firmwareLabel_ = new QLabel;
    firmwareLabel_->setTextFormat(Qt::PlainText);
    linkStatusBar_->addWidget(linkStateLabel_);
    linkStatusBar_->addWidget(firmwareLabel_, 1);
    // The status bar sits at the foot of the logged-in height, so it is seen only once the window
    // has grown to that state.
    linkStatusBar_->setGeometry(0, p.heightLoggedIn - kStatusHeight, kWidth, kStatusHeight);
    linkStatusBar_->setVisible(p.hasStatusBar);

    // Options panel, covering the whole client area while open.
    optionsPanel_ = new QWidget(central);
    optionsPanel_->setObjectName(QStringLiteral("sPanel0"));
    optionsPanel_->setAutoFillBackground(true);
    auto* form = new QFormLayout(optionsPanel_);
    auto* title = new QLabel(QStringLiteral("Настройки программы"));
    closeOptionsButton_ = new QToolButton;
    closeOptionsButton_->setObjectName(QStringLiteral("sSpeedButton2"));
    closeOptionsButton_->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    auto* head = new QHBoxLayout;
    head->addWidget(title, 1);
    head->addWidget(closeOptionsButton_);
    form->addRow(head);
    technicianEdit_ = new QLineEdit;
    technicianEdit_->setObjectName(QStringLiteral("eNaladchik"));
    technicianEdit_->setMinimumWidth(170);
    form->addRow(QStringLiteral("ФИО Специалиста"), technicianEdit_);
    hostEdit_ = new QLineEdit(kDefaultHost);
    hostEdit_->setObjectName(QStringLiteral("eIP"));
    hostEdit_->setMinimumWidth(130);
    // Typing is limited to 15 characters; text set from code is never cut.
    hostEdit_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(".{0,15}")), hostEdit_));
    resetHostButton_ = new QPushButton(QStringLiteral("Сброс"));
    resetHostButton_->setObjectName(QStringLiteral("sButton1"));
    resetHostButton_->setVisible(p.hasResetAddress);
    auto* ipRow = new QHBoxLayout;
    ipRow->addWidget(hostEdit_, 1);
    ipRow->addWidget(resetHostButton_);
    form->addRow(QStringLiteral("Сетевой адрес прибора (IP4)"), ipRow);
    portSpin_ = new QSpinBox;
    portSpin_->setObjectName(QStringLiteral("ePort"));
    // The defaults set here are overwritten by loadSettings.
    portSpin_->setRange(100, 65535);
    portSpin_->setValue(8888);
    form->addRow(QStringLiteral("Сетевой порт прибора"), portSpin_);
    pollIntervalSpin_ = new QSpinBox;
    pollIntervalSpin_->setObjectName(QStringLiteral("sSpinEdit1"));
    pollIntervalSpin_->setRange(3, 10000);
    pollIntervalSpin_->setValue(300);
    form->addRow(QStringLiteral("Интервал между опросами по прямой связи, мс"), pollIntervalSpin_);
    // Strong focus keeps a wheel turn from focusing a spin box; together with the wheel rule in
    // eventFilter an unfocused spin box ignores the wheel.
    for (QSpinBox* spin : {portSpin_, pollIntervalSpin_}) {
        spin->setFocusPolicy(Qt::StrongFocus);
        spin->installEventFilter(this);
    }
    confirmWritesCheck_ = new QCheckBox(QStringLiteral("Подтверждение каждой операции по записи данных в прибор"));
    confirmWritesCheck_->setObjectName(QStringLiteral("cbCheck"));
    confirmWritesCheck_->setChecked(true);
    form->addRow(confirmWritesCheck_);
    rememberPositionCheck_ = new QCheckBox(QStringLiteral("Запоминать положение главного окна"));
    rememberPositionCheck_->setObjectName(QStringLiteral("cbOnMemo"));
    rememberPositionCheck_->setChecked(true);
    form->addRow(rememberPositionCheck_);
    skinCheck_ = new QCheckBox(QStringLiteral("Обёртка"));
    skinCheck_->setObjectName(QStringLiteral("chbSkin"));
    skinCheck_->setChecked(true);
    nextSkinButton_ = new QPushButton(QStringLiteral("Переодеть"));
    nextSkinButton_->setObjectName(QStringLiteral("sBitBtn4"));
    auto* skinRow = new QHBoxLayout;
    skinRow->addWidget(skinCheck_, 1);
    skinRow->addWidget(nextSkinButton_);
    form->addRow(skinRow);
    // The version line is hidden when the profile gives no text.
    versionLabel_ = new QLabel(p.versionLabel);
    versionLabel_->setObjectName(QStringLiteral("lVersion"));
    versionLabel_->setVisible(!p.versionLabel.isEmpty());
    form->addRow(versionLabel_);
    optionsPanel_->hide();

    panelLockTimer_ = new QTimer(this);
    panelLockTimer_->setObjectName(QStringLiteral("Timer1"));
    // Lock of the main panel: started by lockMainPanel, stopped by onPanelLockElapsed after its
    // first 10-s timeout.
    panelLockTimer_->setInterval(10000);
    keepAliveTimer_ = new QTimer(this);
    keepAliveTimer_->setObjectName(QStringLiteral("Timer2"));
    // Started only at the end of loadSettings; each tick goes to the connection controller.
    keepAliveTimer_->setInterval(p.keepAliveTimerMs);

    // Handlers, each guarded.
    connect(connectButton_, &QPushButton::clicked, this, guard([this] { onConnectClicked(); }));
    connect(optionsButton_, &QToolButton::clicked, this, guard([this] { onOptionsClicked(); }));
    connect(closeOptionsButton_, &QToolButton::clicked, this, guard([this] { onCloseOptionsClicked(); }));
    connect(monitoringButton_, &QPushButton::clicked, this, guard([this] { onMonitoringClicked(); }));
    connect(boardButton_, &QPushButton::clicked, this, guard([this] { onBoardClicked(); }));
    connect(settingsButton_, &QPushButton::clicked, this, guard([this] { onSettingsClicked(); }));
    connect(calibrationButton_, &QPushButton::clicked, this, guard([this] { onCalibrationClicked(); }));
    connect(loadSettingButton_, &QPushButton::clicked, this, guard([this] { onLoadSettingClicked(); }));
    connect(restartButton_, &QPushButton::clicked, this, guard([this] { onRestartClicked(); }));
    connect(downloadButton_, &QPushButton::clicked, this, guard([this] { onDownloadClicked(); }));
    connect(uploadButton_, &QPushButton::clicked, this, guard([this] { onUploadClicked(); }));
    connect(resetHostButton_, &QPushButton::clicked, this, guard([this] { onResetHostClicked(); }));
    connect(nextSkinButton_, &QPushButton::clicked, this, guard([this] { onNextSkinClicked(); }));
    // These two rules hold for fills from code too (the settings file), so toggled.
    connect(confirmWritesCheck_, &QCheckBox::toggled, this, guard([this](bool) { onConfirmWritesToggled(); }));
    connect(skinCheck_, &QCheckBox::toggled, this, guard([this](bool) { onSkinToggled(); }));
    connect(technicianEdit_, &QLineEdit::textChanged, this,
            guard([this](const QString&) { onTechnicianNameChanged(); }));
    // Leaving the host edit is seen in eventFilter as a focus-out event, not through a signal.
    hostEdit_->installEventFilter(this);
    connect(panelLockTimer_, &QTimer::timeout, this, guard([this] { onPanelLockElapsed(); }));
    connect(keepAliveTimer_, &QTimer::timeout, this, guard([this] { onKeepAliveTick(); }));

    DeviceLink& link = session_.link;
    // Each send and receive on the link repaints the monitoring window's lamps, when these exist.
    connect(&link, &DeviceLink::sent, this, guard([this](qint64) { onLinkSent(); }));
    connect(&link, &DeviceLink::received, this,
            guard([this](qint64) { onLinkReceived(); }));
    // The window is the controller's view through its private ConnectionView methods, and the
    // controller is its child.
    connection_ = new ConnectionController(session_, *this, this);

    // An application-wide filter lets eventFilter see wheel and key events of every widget, so the
    // upload shortcut works whichever control has focus.
    qApp->installEventFilter(this);
    // The session reads the poll interval from the spin box each time it asks, so a change in the
    // options panel takes effect without a save.
    session_.pollInterval = [this] { return pollIntervalSpin_->value(); };
}

void MainWindow::loadSettings()
{
    const Profile& p = profile();
    // Data folders are created before anything reads or writes there.
    QDir().mkpath(session_.dataPath);
    QDir().mkpath(session_.dataFilesDir());

    const AppSettings s = AppSettings::read(settingsPath_);
    // The designed place is set first and kept when the remembered one is not wanted;
    // placeOnScreen below moves either onto a screen.
    move(kDesignedLeft, kDesignedTop);
    rememberPositionCheck_->setChecked(s.OnMemo);
    if (rememberPositionCheck_->isChecked())
        move(s.Left, s.Top);
    // Setting the check runs onSkinToggled through toggled; the final applySkin below repeats it
    // with the loaded skin index.
    skinCheck_->setChecked(s.Skin);
    // A stored index outside the list falls back to the first look.
    skinIndex_ = (s.NumSkin >= 0 && s.NumSkin < int(skins().size())) ? s.NumSkin : 0;
    session_.technicianName = s.NName;
    // The edit's change handler then stores the trimmed name in the session and sets the title.
    technicianEdit_->setText(session_.technicianName);

    connection_->setDeployment(Deployment::read(Deployment::fileIn(session_.exeDir)));

    confirmWritesCheck_->setChecked(s.Check);
    pollIntervalSpin_->setValue(s.Interval);
    hostEdit_->setText(s.Host);
    portSpin_->setValue(s.Port);
    // Set directly as well, since toggled fires only on a change and a stored true equal to the
    // default emits nothing.
    session_.confirmWrites = confirmWritesCheck_->isChecked();

    placeOnScreen();
    applySkin();
    setWindowHeight(p.heightCollapsed);
    keepAliveTimer_->start();
}

// The designed or remembered place is kept where the window fits there in its tallest
// state; otherwise the window goes onto the screen's available area.
void MainWindow::placeOnScreen()
{
    const Profile& p = profile();
    // Title bar and borders the window manager adds around the client area.
    constexpr int kFrameWidth = 8;
    constexpr int kFrameHeight = 32;
    // The frame is checked at the tallest state height, so the window fits on screen whichever
    // state it grows to.
    const int tallest = std::max({p.heightCollapsed, p.heightLoggedIn, p.heightOptions,
                                  p.heightWithUpload});
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    // A frame of width 568 and the tallest height plus 32 is placed by the free placeOnScreen over
    // all screens' available areas.
    move(luva::placeOnScreen(QRect(pos(), QSize(kWidth + kFrameWidth, tallest + kFrameHeight)),
                             areas));
}

void MainWindow::applySkin() { applySkinByIndex(skinIndex_, skinCheck_->isChecked()); }

void MainWindow::setWindowHeight(int h)
{
    // The height is fixed, so the user cannot resize; the options panel is resized with it to keep
    // covering the client area.
    setFixedHeight(h);
    if (centralWidget())
        optionsPanel_->setGeometry(0, 0, kWidth, h);
}

void MainWindow::announce(const QString& word) { session_.announce(word); }

// The connect button's caption is the state: it shows the profile's disconnect caption exactly
// while the link is shown up.
bool MainWindow::linkShownUp() const { return connectButton_->text() == profile().disconnectCaption; }

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // The first-show work runs once only; later shows, as after a minimise, skip it.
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
    showConnectCaption();
    announce(QStringLiteral("ZuDuStart"));
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // The close is accepted and closed emitted after the save attempt, whether the file could be
    // written or not.
    guarded([this] { saveSettingsOnClose(); });
    e->accept();
    emit closed();
}

void MainWindow::saveSettingsOnClose()
{
    AppSettings s;
    // The position is always stored; loadSettings uses it only when remembering the position is
    // on.
    s.Top = y();
    s.Left = x();
    s.Skin = skinCheck_->isChecked();
    s.Interval = pollIntervalSpin_->value();
    s.Check = confirmWritesCheck_->isChecked();
    s.OnMemo = rememberPositionCheck_->isChecked();
    s.NName = session_.technicianName;
    s.Host = hostEdit_->text();
    s.Port = portSpin_->value();
    s.NumSkin = skinIndex_;
    // A failed write is reported with the settings path.
    if (!s.write(settingsPath_))
        ui().showError(QStringLiteral("Не удалось сохранить файл настроек ") + settingsPath_);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == hostEdit_ && event->type() == QEvent::FocusOut)
        guarded([this] { onHostEditLeft(); });
    if (event->type() == QEvent::Wheel) {
        // An unfocused spin edit under the pointer must not change its value.
        auto* spin = qobject_cast<QSpinBox*>(watched);
        // Returning true swallows the wheel event, so the value stays as it is.
        if (spin && !spin->hasFocus())
            return true;
    }
    // Ctrl+Alt+R without autorepeat is handled once per press and consumed, so no widget sees it.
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
    // The key and modifiers are checked again, so a direct call with another combination does
    // nothing.
    if (!p.hasUploadShortcut || key != Qt::Key_R || !(modifiers & Qt::ControlModifier)
        || !(modifiers & Qt::AltModifier))
        return;
    // Only the logged-in state grows to show the upload button; in any other height the shortcut
    // has no effect.
    if (height() == p.heightLoggedIn) {
        setWindowHeight(p.heightWithUpload);
        uploadButton_->show();
    }
}

// Options panel

void MainWindow::onOptionsClicked()
{
    // The current height is kept so closing the panel returns the window to the state it was in.
    savedHeight_ = height();
    optionsPanel_->show();
    optionsPanel_->raise();
    setWindowHeight(profile().heightOptions);
}

void MainWindow::onCloseOptionsClicked()
{
    optionsPanel_->hide();
    setWindowHeight(savedHeight_);
    // The profile decides what closing does: run the host-edit exit rule, refresh the connect
    // caption while the link is down, or only hide, which also skips the announcement.
    switch (profile().optionsClose) {
    case OptionsClose::RunAddressExit:
        onHostEditLeft();
        break;
    case OptionsClose::SetCaptionWhileDown:
        if (!linkShownUp())
            showConnectCaption();
        break;
    case OptionsClose::OnlyHide:
        return;
    }
    announce(QStringLiteral("Options"));
}

void MainWindow::onConfirmWritesToggled() { session_.confirmWrites = confirmWritesCheck_->isChecked(); }

void MainWindow::onSkinToggled() { applySkin(); }

void MainWindow::onNextSkinClicked()
{
    // Wraps to the first look after the last; with the look option off the index still advances
    // but the standard palette stays.
    skinIndex_ = skinIndex_ + 1;
    if (skinIndex_ >= int(skins().size()))
        skinIndex_ = 0;
    applySkin();
}

void MainWindow::onResetHostClicked()
{
    hostEdit_->setText(kDefaultHost);
    announce(QStringLiteral("IPDef"));
}

void MainWindow::onTechnicianNameChanged()
{
    // Surrounding blanks are dropped; an empty name gives the profile's caption for no name
    // instead of the technician title.
    session_.technicianName = trimBlanks(technicianEdit_->text());
    if (session_.technicianName.isEmpty())
        setWindowTitle(profile().emptyNameCaption);
    else
        setWindowTitle(QStringLiteral("Наладчик: ") + session_.technicianName);
}

void MainWindow::onHostEditLeft()
{
    // While the link is shown up the button holds the disconnect caption, which a host edit must
    // not overwrite.
    if (!linkShownUp())
        showConnectCaption();
}

// Connect, login, disconnect: the controller runs them, this window shows them.

void MainWindow::onConnectClicked() { connection_->onConnectClicked(); }

void MainWindow::onKeepAliveTick() { connection_->onKeepAliveTick(); }

Deployment& MainWindow::deployment() { return connection_->deployment(); }

bool MainWindow::accessPreset() const { return connection_->accessPreset(); }

void MainWindow::showConnectCaption() { connectButton_->setText(profile().connectPrefix + hostEdit_->text()); }

QString MainWindow::hostText() const { return hostEdit_->text(); }

QString MainWindow::portText() const { return portSpin_->text(); }

// The spin range of 100 to 65535 keeps the value within quint16.
quint16 MainWindow::port() const { return quint16(portSpin_->value()); }

bool MainWindow::panelEnabled() const { return mainPanel_->isEnabled(); }

void MainWindow::showLinkUp() { connectButton_->setText(profile().disconnectCaption); }

// Going down collapses the window to the connect row and hides the upload button the shortcut may
// have shown.
void MainWindow::showLinkDown()
{
    showConnectCaption();
    setWindowHeight(profile().heightCollapsed);
    uploadButton_->hide();
}

void MainWindow::showConnected()
{
    linkStateLabel_->setText(QStringLiteral("Статус: ПОДКЛЮЧЕНО"));
    firmwareLabel_->clear();
}

void MainWindow::showFirmware(const QString& version) { firmwareLabel_->setText(version); }

void MainWindow::showNotConnected()
{
    linkStateLabel_->setText(QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
    firmwareLabel_->clear();
}

void MainWindow::showTechnician(const QString& name) { technicianEdit_->setText(name); }

void MainWindow::showLoginCaption()
{
    setWindowTitle(QStringLiteral("Наладчик: ") + session_.technicianName);
}

void MainWindow::showLoggedIn() { setWindowHeight(profile().heightLoggedIn); }

void MainWindow::closeLinkWindows()
{
    // Only the monitoring and settings windows are closed; a kind with no registered or a
    // destroyed window is skipped.
    for (WindowKind kind : {WindowKind::Monitoring, WindowKind::Settings})
        if (QDialog* w = window(kind))
            w->close();
}

void MainWindow::onLinkSent()
{
    if (LinkLamps* lamps = linkLamps())
        lamps->paintSendLamp(QColor(0, 0, 255));
}

void MainWindow::onLinkReceived()
{
    if (LinkLamps* lamps = linkLamps())
        lamps->paintReceiveLamp(QColor(0, 128, 0));
}

void MainWindow::lockMainPanel()
{
    // A lock that is already running is not restarted, so repeated calls do not extend the 10 s.
    if (!panelLockTimer_->isActive())
        panelLockTimer_->start();
    mainPanel_->setEnabled(false);
}

void MainWindow::onPanelLockElapsed()
{
    mainPanel_->setEnabled(true);
    // The timer repeats by default, so it is stopped here to end the lock after one timeout.
    panelLockTimer_->stop();
}

// Buttons of the main panel

void MainWindow::addWindow(WindowKind kind, QDialog* window) { windows_[kind] = window; }

QDialog* MainWindow::window(WindowKind kind) const
{
    auto it = windows_.find(kind);
    // The QPointer turns null once the dialog is destroyed, so a closed and deleted window gives
    // nullptr rather than a dangling pointer.
    return it == windows_.end() ? nullptr : it->second.data();
}

void MainWindow::setLinkLamps(LinkLamps* lamps)
{
    lamps_ = lamps;
    // The lamps are tracked through their QObject; lamps that are not a QObject leave the owner
    // null, and linkLamps then returns nullptr.
    lampsOwner_ = dynamic_cast<QObject*>(lamps);
}

LinkLamps* MainWindow::linkLamps() const { return lampsOwner_ ? lamps_ : nullptr; }

void MainWindow::openModal(WindowKind kind)
{
    // exec blocks until the dialog closes; an unregistered kind opens nothing.
    if (QDialog* w = window(kind))
        w->exec();
}

void MainWindow::onMonitoringClicked()
{
    if (session_.accessGranted)
        openModal(WindowKind::Monitoring);
}

void MainWindow::onSettingsClicked()
{
    // The profile chooses the order: open first and then announce, even without access, or,
    // without access, do nothing and otherwise announce before opening.
    if (profile().changingWordAfterHandling) {
        if (session_.accessGranted)
            openModal(WindowKind::Settings);
        announce(QStringLiteral("ZuDuChanging"));
        return;
    }
    if (!session_.accessGranted)
        return;
    announce(QStringLiteral("ZuDuChanging"));
    openModal(WindowKind::Settings);
}

void MainWindow::onLoadSettingClicked()
{
    if (!session_.accessGranted)
        return;
    // The reach window replaces the load window when the profile has it.
    const bool reach = profile().has(WindowKind::ReachSetting);
    openModal(reach ? WindowKind::ReachSetting : WindowKind::LoadSetting);
}

void MainWindow::onBoardClicked()
{
    if (session_.accessGranted)
        openModal(WindowKind::Board);
    // The announcement is made even without access.
    announce(QStringLiteral("Tablo"));
}

void MainWindow::onCalibrationClicked()
{
    // Without access or a registered calibration window nothing happens, so service mode is never
    // entered for nothing.
    if (!session_.accessGranted || !window(WindowKind::Calibration))
        return;
    // Without a service-mode control the window opens directly.
    if (ServiceModeControl* service = serviceMode_) {
        service->enterServiceMode();
        if (service->entryFailed() || !session_.link.isOpen())
            return; // a lost link is reported, with the leave after it, by the link
    }
    openModal(WindowKind::Calibration);
}

namespace {
// Pause between entering service mode and leaving it during a restart.
constexpr int kRestartWaitMs = 2000;
} // namespace

void MainWindow::onRestartClicked()
{
    if (!session_.accessGranted)
        return;
    ServiceModeControl* service = serviceMode_;
    // The restart is carried out through service mode, so nothing happens without the control.
    if (!service)
        return;
    if (!ui().askYesNo(QStringLiteral("Внимание!"),
                       QStringLiteral("Произойдёт перезапуск прибора. Подтверждаете? ")))
        return;
    // The panel stays locked for 10 s, its buttons start no exchange meanwhile.
    lockMainPanel();
    if (profile().service.restartEntersServiceMode) {
        service->enterServiceModeToRestart(); // a failed entry is reported by the entry itself
        // A link lost on the way ends the restart: the link itself sends the leave on a
        // fresh connection, or says that it could not.
        if (!session_.link.isOpen())
            return;
        longDelay(kRestartWaitMs);
        // The link is checked again after the pause, since it can drop while waiting.
        if (!session_.link.isOpen())
            return;
    }
    // Leaving service mode is the step that ends the restart; it runs directly when the profile
    // does not enter service mode first.
    service->leaveServiceMode(); // a link error reaches the error box
}

} // namespace luva
