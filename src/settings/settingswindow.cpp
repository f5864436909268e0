/*
 * Builds the settings dialog: a left panel of page buttons and a stacked page area inside a scroll
 * box, with a "no device data" mark above it and a strip of pinned buttons below it. The
 * constructor builds the frame first, because the page installers and the mark's connections need
 * its sheets and controls. Reads end in finishRead() or readLastOperations(), which apply the rule
 * of their ReadKind to the caption, the journal page and the message boxes. One event filter
 * serves three jobs: it keeps the button strip and the linked enabled states in step, and it turns
 * every wheel message into a fixed scroll step. The window's place on screen is set once, just
 * before the first time it becomes visible.
 */
#include "platform/named.h"
#include "platform/opening.h"
#include "settings/settingswindow.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/guard.h"
#include "settings/journalpage.h"
#include "shell/session.h"
#include "platform/ui.h"

namespace luva {

namespace {

// The sheets of the page control, in its order.
const char* const kSheetOrder[] = {kSheetIdent, kSheetMode,  kSheetNorm, kSheetOptions,
                                   kSheetTime,  kSheetNone,  kSheetOnOff};

// Each wheel message moves the vertical bar by this much, whatever the size of its delta.
constexpr int kWheelStep = 20; // pixels per wheel message
constexpr int kOnOffBlocks = 54;
// The design size is first shrunk to the available area and then grown back to this minimum, so
// the minimum always wins.
const QSize kMinimumSize(800, 600);
const QSize kDesignSize(1180, 820);
const QPoint kDesignPosition(40, 20);

// The caption on two lines, broken at the blank that leaves the wider line narrowest;
// as it is when it has its own line break or no blank between words.
QString twoLineCaption(const QFontMetrics& fm, const QString& caption)
{
    // A caption that already has its own line break is kept exactly as given.
    if (caption.contains(QLatin1Char('\n')))
        return caption;
    const QString text = caption.trimmed();
    // If no split is narrower than the whole line, the untrimmed caption is returned unchanged.
    QString best = caption;
    int bestWidth = fm.horizontalAdvance(text);
    // The loop tries every blank of the trimmed text in turn and stops when indexOf() returns -1.
    // Because the comparison is strict, the earliest of several equally good splits is kept. With
    // equal-width letters, "AB CD EF" split at the first blank gives max(2, 5) = 5 letters. The
    // second blank also gives 5, so the first split stays.
    for (int at = text.indexOf(QLatin1Char(' ')); at > 0; at = text.indexOf(QLatin1Char(' '), at + 1)) {
        const QString first = text.left(at).trimmed(), second = text.mid(at + 1).trimmed();
        const int width = std::max(fm.horizontalAdvance(first), fm.horizontalAdvance(second));
        if (width < bestWidth) {
            bestWidth = width;
            best = first + QLatin1Char('\n') + second;
        }
    }
    return best;
}

// A left-panel button that may show its caption on two lines, so that one long
// caption does not widen the whole panel; its text stays the caption.
class PanelButton : public QPushButton {
public:
    PanelButton(const QString& caption, QWidget* parent) : QPushButton(caption, parent) {}

    // Shows the caption on two lines when on one it is wider than `width`.
    void wrapWiderThan(int width)
    {
        // shown_ is set only for a one-line caption wider than width; otherwise it stays empty and
        // the plain button draws its own text.
        const QString oneLine = text().trimmed();
        shown_ = !text().contains(QLatin1Char('\n')) && fontMetrics().horizontalAdvance(oneLine) > width
                     ? twoLineCaption(fontMetrics(), text())
                     : QString();
        updateGeometry();
        update();
    }

    // The size is measured from the two-line text through the style, so the panel's layout makes
    // room for both lines.
    QSize sizeHint() const override
    {
        if (shown_.isEmpty())
            return QPushButton::sizeHint();
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = shown_;
        const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, shown_);
        option.rect.setSize(textSize);
        return style()->sizeFromContents(QStyle::CT_PushButton, &option, textSize, this);
    }
    // Kept equal to sizeHint() so the layout cannot squeeze a wrapped caption below two lines.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // Only the drawn text is replaced, so text() still returns the one-line caption for anything
    // that reads it.
    void paintEvent(QPaintEvent* event) override
    {
        if (shown_.isEmpty()) {
            QPushButton::paintEvent(event);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text = shown_;
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    QString shown_; // the caption as drawn; empty: the text itself
};

} // namespace

// The order matters: the frame comes before the timers and the page installers, which look up its
// sheets, and the mark's connections come last because they find controls those installers create.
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

    // Timer1 exists only when the profile asks for the mode page's caption timer; onFirstShown()
    // and onClosing() check it for null.
    if (frameLayout(session_.profile).captionTimer) {
        captionTimer_ = named(new QTimer(this), "Timer1");
        captionTimer_->setInterval(500);
    }
    // Timer2 ticks once a second when started; onClosing() always stops it.
    clockTimer_ = named(new QTimer(this), "Timer2");
    clockTimer_->setInterval(1000);

    // The window opens on the journal sheet.
    showSheet(QString::fromLatin1(kSheetNone));
    // The wheel hook sees every message of the application; the scroll box itself
    // moves only by the hook's steps.
    qApp->installEventFilter(this);
    // The viewport filter swallows wheel messages so that QScrollArea's own scrolling does not add
    // to the hook's steps.
    scrollBox_->viewport()->installEventFilter(this);

    installModePage();
    installClockPage();
    installIdentPage();
    installOnOffLog();
    installNormPage();
    installOptionsPage();
    installInputOutputSheet();
    installNormSettings();

    // The mark follows the shown page, the mode tab, the calibration page's sheet and
    // every change of a cached block.
    connect(pages_, &QStackedWidget::currentChanged, this, [this] { updateNoDeviceDataMark(); });
    // A build without the mode tab bar or the calibration page control simply skips that
    // connection.
    if (auto* modeTabs = findChild<QTabBar*>(QStringLiteral("TabControl1")))
        connect(modeTabs, &QTabBar::currentChanged, this, [this] { updateNoDeviceDataMark(); });
    if (auto* normTabs = findChild<QTabWidget*>(QStringLiteral("sPageControl3")))
        connect(normTabs, &QTabWidget::currentChanged, this, [this] { updateNoDeviceDataMark(); });
    connect(session_.store.get(), &BlockStore::changed, this, [this] { updateNoDeviceDataMark(); });
    updateNoDeviceDataMark();
}

// The application-wide filter is removed here; otherwise it would keep calling into a window that
// no longer exists.
SettingsWindow::~SettingsWindow() { qApp->removeEventFilter(this); }

Build SettingsWindow::build() const { return session_.profile.build; }

void SettingsWindow::buildFrame()
{
    const FrameLayout layout = frameLayout(session_.profile);

    auto* panel = named(new QFrame(this), "sPanel5");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        const PageButton& b = layout.buttons[i];
        // The last entry is the journal button. The progress bar, when the profile has one, and a
        // stretch go before it, which pushes it to the bottom of the panel.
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
        auto* button = named(new PanelButton(b.caption, panel), b.objectName);
        button->setAutoDefault(false);
        // Room for two text lines plus 16 pixels, so every button is as tall as a wrapped caption.
        button->setMinimumHeight(2 * button->fontMetrics().height() + 16);
        panelLayout->addWidget(button);
        // Keyed by sheet name. Only the sheets named here get a page below, so the button set
        // decides which pages a build has.
        buttons_.insert(QString::fromLatin1(b.sheet), button);
    }
    // The panel is as narrow as every caption on at most two lines allows; a caption
    // wider than that on one line takes two.
    int panelText = 0;
    // In the first pass each caption is split at its best blank and its widest line is taken;
    // panelText is the largest of those. For example, a caption 300 pixels wide on one line and
    // 160 at its widest when split, beside one of 140, gives 160. The first then wraps, while the
    // second, at 140, stays on one line.
    for (QPushButton* button : std::as_const(buttons_)) {
        const QFontMetrics fm = button->fontMetrics();
        int widest = 0;
        for (const QString& line : twoLineCaption(fm, button->text()).split(QLatin1Char('\n')))
            widest = std::max(widest, fm.horizontalAdvance(line.trimmed()));
        panelText = std::max(panelText, widest);
    }
    for (QPushButton* button : std::as_const(buttons_))
        static_cast<PanelButton*>(button)->wrapWiderThan(panelText);

    scrollBox_ = named(new QScrollArea(this), "sScrollBox2");
    scrollBox_->setWidgetResizable(true);
    pages_ = named(new QStackedWidget, "sPageControl1");
    // Sheets are created in the page control's order, whatever order the buttons come in.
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

    // Hidden until updateNoDeviceDataMark() finds that the shown block holds no device data.
    noDataMark_ = named(new QLabel(this), "lNoDeviceData");
    noDataMark_->setWordWrap(true);
    noDataMark_->setStyleSheet(QStringLiteral("QLabel { color: #C00000; font-weight: bold; }"));
    noDataMark_->hide();

    // The strip starts as a lone stretch; pinButtons() inserts rows before it, and the strip stays
    // hidden until some row is shown.
    buttonStrip_ = new QWidget(this);
    auto* stripLayout = new QHBoxLayout(buttonStrip_);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addStretch(1);
    buttonStrip_->setVisible(false);

    auto* pageSide = new QVBoxLayout;
    pageSide->addWidget(noDataMark_);
    pageSide->addWidget(scrollBox_, 1);
    pageSide->addWidget(buttonStrip_);
    auto* root = new QHBoxLayout(this);
    root->addWidget(panel);
    root->addLayout(pageSide, 1);

    // Every button set has the journal button, so the tsNone sheet always exists here.
    journal_ = new JournalPage(sheets_.value(QString::fromLatin1(kSheetNone)));

    // Of the sheets in the shown button sets, this leaves only the clock sheet with a plain
    // show-the-sheet connection; the journal button goes through the guarded read.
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

// Returns nullptr for a sheet this build does not have.
QWidget* SettingsWindow::sheet(const QString& objectName) const
{
    return sheets_.value(objectName, nullptr);
}

// An unknown name leaves the current page unchanged.
void SettingsWindow::showSheet(const QString& objectName)
{
    if (QWidget* s = sheet(objectName))
        pages_->setCurrentWidget(s);
}

// An empty name when the page control holds no sheet.
QString SettingsWindow::currentSheet() const
{
    QWidget* current = pages_->currentWidget();
    return current ? current->objectName() : QString();
}

QPushButton* SettingsWindow::pageButton(const QString& sheetName) const
{
    return buttons_.value(sheetName, nullptr);
}

QWidget* SettingsWindow::pageView() const { return scrollBox_->viewport(); }

// Buttons whose owner is not inside the page area are ignored. With enabledWith given, each button
// takes that widget's enabled state now and, through the event filter, on every later change.
void SettingsWindow::pinButtons(QWidget* owner, const QList<QPushButton*>& buttons, QWidget* enabledWith)
{
    if (!owner || !pages_->isAncestorOf(owner))
        return;
    if (enabledWith) {
        for (QPushButton* b : buttons) {
            enabledWith_.insert(enabledWith, b);
            b->setEnabled(enabledWith->isEnabled());
        }
        enabledWith->installEventFilter(this);
    }
    auto* row = new QWidget(buttonStrip_);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : buttons)
        line->addWidget(b);
    // A tab's buttons stand before those of the page that holds the tab.
    auto* strip = static_cast<QHBoxLayout*>(buttonStrip_->layout());
    // The first row whose owner contains this owner marks the insert point; with no such row, the
    // new row goes to the end. That position is still before the stretch, because the stretch sits
    // after all the rows.
    int at = int(pinnedRows_.size());
    for (int i = 0; i < pinnedRows_.size(); ++i)
        if (pinnedRows_[i].first->isAncestorOf(owner)) {
            at = i;
            break;
        }
    strip->insertWidget(at, row); // before the strip's closing stretch
    pinnedRows_.insert(at, {owner, row});
    // Every widget from the owner up to the page control is watched, so hiding or showing any of
    // them refreshes the strip; stripWatched_ keeps each filter from being installed twice.
    for (QWidget* w = owner; w && w != pages_; w = w->parentWidget())
        if (!stripWatched_.contains(w)) {
            stripWatched_.append(w);
            w->installEventFilter(this);
        }
    updateButtonStrip();
}

void SettingsWindow::updateButtonStrip()
{
    bool any = false;
    for (const auto& [owner, row] : pinnedRows_) {
        // isVisibleTo() is true only when every ancestor up to the window would be shown, so only
        // the rows of the current page and tab appear.
        const bool shown = owner->isVisibleTo(this);
        row->setVisible(shown);
        any = any || shown;
    }
    buttonStrip_->setVisible(any);
}

bool SettingsWindow::confirmDeviceWrite() { return luva::confirmDeviceWrite(); }

void SettingsWindow::showErrorDlg(const QString& text) { ui().showError(text); }

// Besides switching to the journal sheet, this empties the journal.
void SettingsWindow::showNonePage()
{
    showSheet(QString::fromLatin1(kSheetNone));
    journal_->clear();
}

// A failed read leaves the caption as it was.
void SettingsWindow::setReadCaption(const ReadOutcome& outcome, ReadKind kind)
{
    switch (outcome.status) {
    case ReadStatus::Read:
        setWindowTitle(kGoodReadCaption);
        break;
    case ReadStatus::CrcMismatch:
        setWindowTitle(crcErrorCaption(session_.profile, kind, outcome.computedCrc, outcome.receivedCrc));
        break;
    case ReadStatus::Failed:
        break;
    }
}

// Returns true only for a good read. For example, a mode read with a CRC mismatch shows the
// emptied journal and the mode message. A failed journal read puts the link's error in the error
// box, and a failed clock read shows nothing at all.
bool SettingsWindow::finishRead(ReadKind kind, const ReadOutcome& outcome)
{
    setReadCaption(outcome, kind);
    const ReadRule& rule = readRule(kind);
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

bool SettingsWindow::reportWrite(const WriteOutcome& outcome)
{
    // A write the user cancelled counts as no error and also returns true.
    if (outcome.ok() || outcome.status == WriteStatus::Cancelled)
        return true;
    ui().showError(outcome.message);
    return false;
}

// Maps the shown sheet to its block; sheets without a block, such as the journal and the clock,
// give nullopt.
std::optional<BlockId> SettingsWindow::shownBlock() const
{
    const QString shown = currentSheet();
    if (shown == QLatin1String(kSheetIdent))
        return BlockId::Ident;
    if (shown == QLatin1String(kSheetOptions))
        return BlockId::Options;
    if (shown == QLatin1String(kSheetNorm)) {
        // the sheet "Настройки" shows the global settings block
        const auto* tabs = findChild<QTabWidget*>(QStringLiteral("sPageControl3"));
        const bool settings = tabs && tabs->currentWidget()
                              && tabs->currentWidget()->objectName() == QLatin1String("sTabSheet2");
        return settings ? BlockId::Options : BlockId::NormTable;
    }
    if (shown == QLatin1String(kSheetMode)) {
        const auto* tabs = findChild<QTabBar*>(QStringLiteral("TabControl1"));
        // Tab index 0 maps to mode 1; with no tab bar at all, mode 1 is used.
        const int index = tabs ? tabs->currentIndex() : -1;
        // the pipelayer's single mode has no tab
        return modeBlockId(index < 0 ? 1 : index + 1);
    }
    return std::nullopt;
}

void SettingsWindow::updateNoDeviceDataMark()
{
    const BlockStore& store = *session_.store;
    const std::optional<BlockId> id = shownBlock();
    // A block never read yet claims nothing; one whose read failed, mismatched or was
    // edited on such a read holds no device data.
    const bool noData = id && store.holds(*id) && store.state(*id) != BlockState::Empty
                        && !store.canWrite(*id);
    if (noData)
        noDataMark_->setText(noDeviceDataText(*id));
    noDataMark_->setVisible(noData);
}

// The caller decides what to tell the user; here only the caption and the journal's contents
// change.
ReadOutcome SettingsWindow::readLastOperations()
{
    BlockStore& store = *session_.store;
    const ReadOutcome outcome =
        store.read(BlockId::LastOps, readOptions(ReadKind::LastOps));
    setReadCaption(outcome, ReadKind::LastOps);
    // The edits show only what the last read brought.
    if (outcome.ok())
        journal_->show(store.bytes(BlockId::LastOps));
    else
        journal_->clear();
    return outcome;
}

// A failed read shows the error and stays on the current sheet. A mismatch still switches to the
// journal, which readLastOperations() has emptied.
void SettingsWindow::onJournalClicked()
{
    const ReadOutcome outcome = readLastOperations();
    if (outcome.status == ReadStatus::Failed) {
        ui().showError(outcome.error);
        return;
    }
    showSheet(QString::fromLatin1(kSheetNone));
}

// For example, the design size 1180x820 on an area of 1024x768 at the origin, with minimum
// 800x600, gives 1024x768. The design place (40, 20) is clamped to min(40, 1023 - 1024 + 1) = 0
// and min(20, 0) = 0, so the window lands at (0, 0).
QRect openingGeometry(const QSize& designed, const QSize& minimum, const QRect& available,
                      const QMargins& frame, const QPoint* designedPosition)
{
    const QRect inside = available.marginsRemoved(frame);
    // An area smaller than the minimum still gives the minimum size, so the window can be larger
    // than the area.
    QRect restored(QPoint(), designed.boundedTo(inside.size()).expandedTo(minimum));
    if (designedPosition) {
        // moved back inside the available area where the screen is too small for it there
        restored.moveTopLeft(*designedPosition);
        restored.moveLeft(std::max(inside.left(), std::min(restored.left(), inside.right() - restored.width() + 1)));
        restored.moveTop(std::max(inside.top(), std::min(restored.top(), inside.bottom() - restored.height() + 1)));
    } else {
        restored.moveCenter(inside.center());
        // a window larger than the area keeps its title bar in reach
        restored.moveTopLeft(QPoint(std::max(restored.left(), inside.left()), std::max(restored.top(), inside.top())));
    }
    return restored;
}

// The geometry is set only once per window; the profile's maximised state is applied on every
// call.
void SettingsWindow::placeOnScreen()
{
    const FrameLayout layout = frameLayout(session_.profile);
    if (!placed_) {
        placed_ = true;
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        // Without any screen, the area is taken as the design size at the origin.
        const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), kDesignSize);
        // The title bar and borders the window system puts around the main window
        // come around this one too.
        QMargins frame;
        // The frame margins stay zero when the main window is unknown or hidden.
        if (const QWidget* main = mainWindow_; main && main->isVisible()) {
            const QRect outer = main->frameGeometry(), inner = main->geometry();
            frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                             outer.right() - inner.right(), outer.bottom() - inner.bottom());
        }
        setGeometry(openingGeometry(kDesignSize, kMinimumSize, available, frame,
                                    layout.designedPosition ? &kDesignPosition : nullptr));
    }
    if (layout.opensMaximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void SettingsWindow::setVisible(bool visible)
{
    // Placement happens before the window becomes visible, so it first appears at its final place.
    if (visible && !isVisible())
        placeOnScreen();
    QDialog::setVisible(visible);
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    // A spontaneous show, such as one from the window system restoring the window, reads nothing;
    // every other show reads the journal again.
    if (!event->spontaneous())
        guarded([this] { onFirstShown(); });
}

void SettingsWindow::onFirstShown()
{
    const ReadOutcome outcome = readLastOperations();
    // On a failed read the caption timer is not started.
    if (outcome.status == ReadStatus::Failed) {
        // the rest of the opening does not run
        ui().showError(outcome.error);
        return;
    }
    // The isActive() check keeps a repeated show from restarting a running timer.
    if (captionTimer_ && !captionTimer_->isActive())
        captionTimer_->start();
}

void SettingsWindow::onClosing()
{
    if (captionTimer_)
        captionTimer_->stop();
    clockTimer_->stop();
    // Closing also leaves the window on the emptied journal, ready for the next opening.
    showNonePage();
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    // runs for a hidden window too
    guarded([this] { onClosing(); });
    QDialog::closeEvent(event);
}

// Escape and other rejections go through here, so the same closing steps run on that path as well.
void SettingsWindow::reject()
{
    guarded([this] { onClosing(); });
    QDialog::reject();
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only widgets watched by pinButtons() trigger a refresh of the strip.
    if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
        && watched->isWidgetType() && stripWatched_.contains(static_cast<QWidget*>(watched)))
        updateButtonStrip();
    if (event->type() == QEvent::EnabledChange && watched->isWidgetType()) {
        auto* part = static_cast<QWidget*>(watched);
        // Walks every button linked to this widget in the multi-map and copies its enabled state.
        for (auto it = enabledWith_.constFind(part); it != enabledWith_.cend() && it.key() == part; ++it)
            it.value()->setEnabled(part->isEnabled());
    }
    if (event->type() == QEvent::Wheel) {
        // One message reaches the window system's window once, before the widgets.
        if (watched->isWindowType()) {
            const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
            // A purely horizontal message is ignored; one with no delta on either axis counts as
            // vertical.
            const bool vertical = delta.y() != 0 || delta.x() == 0;
            if (vertical && pages_->isVisible())
                onWheel(delta.y());
            return false;
        }
        // The scroll box's own viewport never sees the wheel, so only the hook's step moves it.
        if (watched == scrollBox_->viewport())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsWindow::onWheel(int delta)
{
    QScrollBar* bar = scrollBox_->verticalScrollBar();
    // A positive delta scrolls up 20 pixels; any other delta, zero included, scrolls down 20. The
    // scroll bar clamps the value to its range.
    bar->setValue(bar->value() + (delta > 0 ? -kWheelStep : kWheelStep));
}

} // namespace luva
