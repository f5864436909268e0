#include "opening.h"
#include "settingswindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "guard.h"
#include "journalpage.h"
#include "session.h"
#include "ui.h"

namespace luva {

namespace {

// The sheets of the page control, in its order.
const char* const kSheetOrder[] = {kSheetIdent, kSheetMode,  kSheetNorm, kSheetOptions,
                                   kSheetTime,  kSheetNone,  kSheetOnOff};

constexpr int kWheelStep = 20; // pixels per wheel message
constexpr int kOnOffBlocks = 54;
const QSize kMinimumSize(800, 600);
const QSize kDesignSize(1180, 820);
const QPoint kDesignPosition(40, 20);

template <class W> W* named(W* widget, const char* objectName)
{
    widget->setObjectName(QString::fromLatin1(objectName));
    return widget;
}

} // namespace

SettingsWindow::SettingsWindow(Session& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(kDesignCaption);
    // system menu and maximise only
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(kMinimumSize);
    buildFrame();

    if (frameLayout(build()).captionTimer) {
        captionTimer_ = named(new QTimer(this), "Timer1");
        captionTimer_->setInterval(500);
    }
    clockTimer_ = named(new QTimer(this), "Timer2");
    clockTimer_->setInterval(1000);

    showSheet(QString::fromLatin1(kSheetNone));
    // The wheel hook sees every message of the application; the scroll box itself
    // moves only by the hook's steps.
    qApp->installEventFilter(this);
    scrollBox_->viewport()->installEventFilter(this);

    installModePage();
    installClockPage();
    installIdentPage();
    installOnOffLog();
    installNormPage();
    installOptionsPage();
    installInputOutputSheet();
    installNormSettings();
}

SettingsWindow::~SettingsWindow() { qApp->removeEventFilter(this); }

Build SettingsWindow::build() const { return session_.profile.build; }

void SettingsWindow::buildFrame()
{
    const FrameLayout& layout = frameLayout(build());

    auto* panel = named(new QFrame(this), "sPanel5");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const PageButton& b = layout.buttons[i];
        const bool journalButton = i + 1 == layout.buttons.size();
        if (journalButton) {
            if (layout.progressBar) {
                progress_ = named(new QProgressBar(panel), "sProgressBar1");
                progress_->setRange(0, kOnOffBlocks);
                progress_->setValue(0);
                panelLayout->addWidget(progress_);
            }
            panelLayout->addStretch(1);
        }
        auto* button = named(new QPushButton(b.caption, panel), b.objectName);
        button->setAutoDefault(false);
        button->setMinimumHeight(2 * button->fontMetrics().height() + 16);
        panelLayout->addWidget(button);
        buttons_.insert(QString::fromLatin1(b.sheet), button);
    }

    scrollBox_ = named(new QScrollArea(this), "sScrollBox2");
    scrollBox_->setWidgetResizable(true);
    pages_ = named(new QStackedWidget, "sPageControl1");
    for (const char* name : kSheetOrder) {
        if (!buttons_.contains(QString::fromLatin1(name)))
            continue; // no such page in this build
        auto* sheet = named(new QWidget(pages_), name);
        pages_->addWidget(sheet);
        sheets_.insert(QString::fromLatin1(name), sheet);
    }
    scrollBox_->setWidget(pages_);
    // The page area takes the size of the shown sheet only, so that a small page is
    // not stretched to the widest one and a large one scrolls.
    connect(pages_, &QStackedWidget::currentChanged, this, [this](int current) {
        for (int i = 0; i < pages_->count(); ++i) {
            const auto policy = i == current ? QSizePolicy::Preferred : QSizePolicy::Ignored;
            pages_->widget(i)->setSizePolicy(policy, policy);
        }
        pages_->adjustSize();
    });

    auto* root = new QHBoxLayout(this);
    root->addWidget(panel);
    root->addWidget(scrollBox_, 1);

    journal_ = new JournalPage(sheets_.value(QString::fromLatin1(kSheetNone)));

    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        const QString name = it.key();
        if (name == QLatin1String(kSheetNone))
            connect(it.value(), &QPushButton::clicked, this, guard([this] { onJournalClicked(); }));
        else if (name != QLatin1String(kSheetMode) && name != QLatin1String(kSheetIdent)
                 && name != QLatin1String(kSheetOnOff) && name != QLatin1String(kSheetNorm)
                 && name != QLatin1String(kSheetOptions))
            // pages still to come show their empty sheet
            connect(it.value(), &QPushButton::clicked, this, [this, name] { showSheet(name); });
    }
}

QWidget* SettingsWindow::sheet(const QString& objectName) const
{
    return sheets_.value(objectName, nullptr);
}

void SettingsWindow::showSheet(const QString& objectName)
{
    if (QWidget* s = sheet(objectName))
        pages_->setCurrentWidget(s);
}

QString SettingsWindow::currentSheet() const
{
    QWidget* current = pages_->currentWidget();
    return current ? current->objectName() : QString();
}

QPushButton* SettingsWindow::pageButton(const QString& sheetName) const
{
    return buttons_.value(sheetName, nullptr);
}

bool SettingsWindow::confirmDeviceWrite() { return luva::confirmDeviceWrite(); }

void SettingsWindow::showErrorDlg(const QString& text) { ui().showError(text); }

void SettingsWindow::showNonePage()
{
    showSheet(QString::fromLatin1(kSheetNone));
    journal_->clear();
}

void SettingsWindow::setReadCaption(const ReadOutcome& outcome, ReadKind kind)
{
    switch (outcome.status) {
    case ReadStatus::Read:
        setWindowTitle(kGoodReadCaption);
        break;
    case ReadStatus::CrcMismatch:
        setWindowTitle(crcErrorCaption(build(), kind, outcome.computedCrc, outcome.receivedCrc));
        break;
    case ReadStatus::Failed:
        break;
    }
}

bool SettingsWindow::finishRead(ReadKind kind, const ReadOutcome& outcome)
{
    setReadCaption(outcome, kind);
    const ReadRule& rule = readRule(build(), kind);
    switch (outcome.status) {
    case ReadStatus::Read:
        return true;
    case ReadStatus::CrcMismatch:
        if (rule.noneOnMismatch)
            showNonePage();
        if (!rule.mismatchMessage.isEmpty())
            ui().showMessage(rule.mismatchMessage);
        return false;
    case ReadStatus::Failed:
        if (rule.errorToErrorBox)
            ui().showError(outcome.error);
        else if (!rule.errorMessage.isEmpty())
            ui().showMessage(rule.errorMessage);
        return false;
    }
    return false;
}

ReadOutcome SettingsWindow::readBlock(ReadKind kind, BlockId id)
{
    const ReadOutcome outcome = session_.store->read(id, readOptions(build(), kind));
    finishRead(kind, outcome);
    return outcome;
}

bool SettingsWindow::reportWrite(const WriteOutcome& outcome)
{
    if (outcome.ok() || outcome.status == WriteStatus::Cancelled)
        return true;
    ui().showError(outcome.message);
    return false;
}

ReadOutcome SettingsWindow::readLastOperations()
{
    BlockStore& store = *session_.store;
    const ReadOutcome outcome =
        store.read(BlockId::LastOps, readOptions(build(), ReadKind::LastOps));
    setReadCaption(outcome, ReadKind::LastOps);
    // The edits show only what the last read brought.
    if (outcome.ok())
        journal_->show(store.bytes(BlockId::LastOps));
    else
        journal_->clear();
    return outcome;
}

void SettingsWindow::onJournalClicked()
{
    const ReadOutcome outcome = readLastOperations();
    if (outcome.status == ReadStatus::Failed) {
        ui().showError(outcome.error);
        return;
    }
    showSheet(QString::fromLatin1(kSheetNone));
}

void SettingsWindow::placeOnScreen()
{
    const FrameLayout& layout = frameLayout(build());
    if (!placed_) {
        placed_ = true;
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), kDesignSize);
        QRect restored(QPoint(), kDesignSize.boundedTo(available.size()).expandedTo(kMinimumSize));
        if (layout.designedPosition)
            restored.moveTopLeft(kDesignPosition);
        else
            restored.moveCenter(available.center());
        setGeometry(restored);
    }
    if (layout.opensMaximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void SettingsWindow::setVisible(bool visible)
{
    if (visible && !isVisible())
        placeOnScreen();
    QDialog::setVisible(visible);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guarded([this] { onFirstShown(); });
}

void SettingsWindow::onFirstShown()
{
    const ReadOutcome outcome = readLastOperations();
    if (outcome.status == ReadStatus::Failed) {
        // the rest of the opening does not run
        ui().showError(outcome.error);
        return;
    }
    if (captionTimer_ && !captionTimer_->isActive())
        captionTimer_->start();
}

void SettingsWindow::onClosing()
{
    if (captionTimer_)
        captionTimer_->stop();
    clockTimer_->stop();
    showNonePage();
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // runs for a hidden window too
    guarded([this] { onClosing(); });
    QDialog::closeEvent(event);
}

void SettingsWindow::reject()
{
    guarded([this] { onClosing(); });
    QDialog::reject();
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        // One message reaches the window system's window once, before the widgets.
        if (watched->isWindowType()) {
            const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
            const bool vertical = delta.y() != 0 || delta.x() == 0;
            if (vertical && pages_->isVisible())
                onWheel(delta.y());
            return false;
        }
        if (watched == scrollBox_->viewport())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsWindow::onWheel(int delta)
{
    QScrollBar* bar = scrollBox_->verticalScrollBar();
    bar->setValue(bar->value() + (delta > 0 ? -kWheelStep : kWheelStep));
}

} // namespace luva
