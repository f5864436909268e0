/*
 * Shows the indicator board as a frameless dialog that reads the device status on a half-second
 * timer and renders what BoardModel makes of each reply. Each tick stops the timer, asks
 * session_.poller for a 64-byte record and hands the record or the failure to the model. It then
 * repaints, plays the beep through the BeepPlayer and restarts the timer unless the model has
 * stopped. Presses and clicks on the two indicator labels hide or show panels and maximise or
 * restore the window. An event filter refits the label fonts on resize and lets the bottom strip
 * drag the window. Showing the dialog starts the ticks again; closing or rejecting it stops them.
 */
#include "platform/named.h"
#include "service/boardwindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include "link/devicelink.h"
#include "poll/devicestatus.h"
#include "link/exchanges.h"
#include "platform/guard.h"
#include "platform/opening.h"
#include "poll/statuspoller.h"

namespace luva {

namespace {

// This is the pause between the end of one exchange and the start of the next, because the timer
// restarts only after a tick ends.
constexpr int kTickMs = 500;
constexpr int kLowerPanelHeight = 166;
constexpr int kStripHeight = 36;
// The lower indicator always has this colour; only the upper one follows the load zone.
const QColor kLowerColour(0, 128, 128);

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// The mute button's two pictures: a loudspeaker with sound waves, and crossed out.
QIcon speakerIcon(bool muted)
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 220, 220));
    QPainterPath body;
    body.addPolygon(QPolygonF({{3, 9}, {8, 9}, {13, 4}, {13, 20}, {8, 15}, {3, 15}}));
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    if (muted) {
        p.setPen(QPen(QColor(255, 60, 60), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 8), QPointF(22, 16));
        p.drawLine(QPointF(22, 8), QPointF(16, 16));
    } else {
        p.setPen(QPen(QColor(220, 220, 220), 1.8, Qt::SolidLine, Qt::RoundCap));
        // Arcs are given in sixteenths of a degree, so each wave spans -60° to +60°, opening to
        // the right of the speaker.
        p.drawArc(QRectF(10, 7, 8, 10), -60 * 16, 120 * 16);
        p.drawArc(QRectF(9, 3, 13, 18), -60 * 16, 120 * 16);
    }
    return QIcon(pixmap);
}

} // namespace

void IndicatorLabel::mousePressEvent(QMouseEvent* event)
{
    // A press of any button is reported, so both the right-button hiding and the showing of the
    // other panel start here.
    emit pressed(event->button());
    event->accept();
}

void IndicatorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a left release still inside the label; releasing elsewhere gives no click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

int boardFontPoints(int width, int height)
{
    // Label height less 100, capped at a quarter of the width, at least 1: 800×300 gives 200,
    // 600×300 gives 150, and a label 80 high gives 1.
    int points = height - 100;
    if (4 * points > width)
        points = width / 4;
    return std::max(points, 1);
}

BoardWindow::BoardWindow(Session& session, std::unique_ptr<BeepPlayer> player, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      session_(session),
      player_(std::move(player)),
      model_(boardRules(session.profile)),
      tickTimer_(new QTimer(this))
{
    // Without a player handed in, the window builds its own from the delivered beep.
    if (!player_)
        player_ = makeBeepPlayer(parseWave(beepSoundFile()));
    setObjectName(QStringLiteral("fTablo"));
    setWindowTitle(session.profile.captionBoard);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setFixedPitch(true);
    font.setPixelSize(108);

    auto makePanel = [&](const char* panelName, const char* labelName, const QColor& colour,
                         IndicatorLabel*& label) {
        auto* panel = named(new QWidget, panelName);
        label = named(new IndicatorLabel(panel), labelName);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(font);
        // The font follows the label's size, never the other way round.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        label->setMinimumSize(1, 1);
        setTextColour(label, colour);
        // Each label's resize reaches eventFilter, which refits its font.
        label->installEventFilter(this);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        return panel;
    };
    upperPanel_ = makePanel("sPanel1", "FirstInd", QColor(255, 0, 0), upperIndicator_);
    lowerPanel_ = makePanel("sPanel2", "SecondInd", kLowerColour, lowerIndicator_);

    splitter_ = named(new QSplitter(Qt::Vertical), "sSplitter1");
    splitter_->setHandleWidth(6);
    // Neither panel can be dragged to zero height; a panel is hidden only through the right-button
    // presses.
    splitter_->setChildrenCollapsible(false);
    splitter_->addWidget(upperPanel_);
    splitter_->addWidget(lowerPanel_);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setSizes({1000, kLowerPanelHeight});

    bottomStrip_ = named(new QWidget, "sPanel3");
    bottomStrip_->setFixedHeight(kStripHeight);
    bottomStrip_->installEventFilter(this);
    QPalette strip = bottomStrip_->palette();
    strip.setColor(QPalette::Button, QColor(40, 40, 40));
    strip.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    strip.setColor(QPalette::WindowText, QColor(160, 160, 160));
    bottomStrip_->setPalette(strip);
    muteButton_ = named(new QToolButton, "bSound");
    muteButton_->setAutoRaise(true);
    muteButton_->setIconSize(QSize(24, 24));
    muteButton_->setFocusPolicy(Qt::NoFocus);
    closeButton_ = named(new QToolButton, "sSpeedButton1");
    closeButton_->setText(QStringLiteral("X"));
    closeButton_->setAutoRaise(true);
    closeButton_->setFocusPolicy(Qt::NoFocus);
    // Visible only while the model reports that updates ended after a failure.
    stoppedLabel_ = new QLabel(noLinkCaption());
    stoppedLabel_->setTextFormat(Qt::PlainText);
    stoppedLabel_->hide();
    auto* stripLayout = new QHBoxLayout(bottomStrip_);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    stripLayout->addWidget(muteButton_);
    stripLayout->addStretch(1);
    stripLayout->addWidget(stoppedLabel_);
    stripLayout->addStretch(1);
    stripLayout->addWidget(closeButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_, 1);
    layout->addWidget(bottomStrip_);

    tickTimer_->setInterval(kTickMs);
    connect(tickTimer_, &QTimer::timeout, this, guard([this] { onTick(); }));
    connect(muteButton_, &QToolButton::clicked, this, guard([this] { onMuteClicked(); }));
    connect(closeButton_, &QToolButton::clicked, this, guard([this] { close(); }));
    connect(upperIndicator_, &IndicatorLabel::pressed, this,
            guard([this](Qt::MouseButton b) { onUpperPressed(b); }));
    connect(lowerIndicator_, &IndicatorLabel::pressed, this,
            guard([this](Qt::MouseButton b) { onLowerPressed(b); }));
    connect(upperIndicator_, &IndicatorLabel::clicked, this,
            guard([this] {
                setWindowState(Qt::WindowMaximized);
                // The screen coverage is checked on the next pass of the event loop, after the
                // state change has been handled.
                QTimer::singleShot(0, this, [this] { coverScreenIfMaximised(); });
            }));
    connect(lowerIndicator_, &IndicatorLabel::clicked, this, guard([this] { restoreNormal(); }));

    resize(800, 600); // the size Esc restores
    setWindowState(Qt::WindowMaximized);
    render();
}

BoardWindow::~BoardWindow() = default;

void BoardWindow::startTicks()
{
    if (!tickTimer_->isActive())
        tickTimer_->start();
}

void BoardWindow::onTick()
{
    // A timeout that arrives after closeEvent or reject stopped the timer does nothing. Stopping
    // the timer here keeps the next tick from starting before this exchange ends.
    if (!tickTimer_->isActive())
        return;
    tickTimer_->stop();
    StatusPoller& poller = session_.poller;
    poller.zeroReply(BoardModel::kRecordSize);
    bool read = false;
    try {
        poller.keepReply(poller.requestStatus(StatusPoller::kStatusByte, BoardModel::kRecordSize));
        read = true;
    } catch (const LinkError&) {
        // the values shown stay, marked as not current
    }
    bool beep = false;
    // A failed exchange keeps the last texts, which render then dims.
    if (read)
        beep = model_.showRecord(poller.reply());
    else
        model_.readFailed();
    render();
    if (beep)
        player_->play();
    // Where the build's board stops after a failure, no tick runs until the next showEvent calls
    // reopened.
    if (!model_.stopped())
        startTicks();
}

void BoardWindow::render()
{
    upperIndicator_->setText(model_.upperText());
    lowerIndicator_->setText(model_.lowerText());
    // Values not from the last read are shown dimmed.
    const int dim = model_.current() ? 100 : 300;
    setTextColour(upperIndicator_, model_.upperColour().darker(dim));
    setTextColour(lowerIndicator_, kLowerColour.darker(dim));
    stoppedLabel_->setVisible(model_.stopped());
    muteButton_->setIcon(speakerIcon(model_.muted()));
}

void BoardWindow::onMuteClicked()
{
    model_.setMuted(!model_.muted());
    render();
}

void BoardWindow::onUpperPressed(Qt::MouseButton button)
{
    // The right button hides the upper panel only while the lower one is visible, so both panels
    // are never hidden at once. Any other button brings the lower panel back.
    if (button == Qt::RightButton && !lowerPanel_->isHidden())
        upperPanel_->hide();
    else
        lowerPanel_->show();
}

void BoardWindow::onLowerPressed(Qt::MouseButton button)
{
    // The same for the lower indicator, with the panels swapped.
    if (button == Qt::RightButton && !upperPanel_->isHidden())
        lowerPanel_->hide();
    else
        upperPanel_->show();
}

void BoardWindow::fitFont(QLabel* label)
{
    QFont font = label->font();
    // The point size replaces the 108-pixel size set in the constructor.
    font.setPointSize(boardFontPoints(label->width(), label->height()));
    label->setFont(font);
}

void BoardWindow::restoreNormal()
{
    // The state is read before it is cleared. Only a board that was maximised and exactly fills
    // the work area is set back to 800×600; any other geometry stays as it is.
    const bool wasMaximised = windowState() & Qt::WindowMaximized;
    setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
    // Where the board covered the screen by itself, give it back its normal size.
    if (wasMaximised && screen() && geometry() == screen()->availableGeometry()) {
        QRect normal(QPoint(), QSize(800, 600));
        normal.moveCenter(screen()->availableGeometry().center());
        setGeometry(normal);
    }
}

void BoardWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    // A spontaneous show, such as the system restoring the window, leaves the model, panels and
    // timer as they are.
    if (event->spontaneous())
        return;
    // A show from code is a new opening: stopped updates resume and both panels come back.
    model_.reopened();
    startTicks();
    lowerPanel_->show();
    upperPanel_->show();
    render();
    // Without a window manager, or with one that ignores the hint for a frameless
    // window, nothing maximises the board: cover the screen's work area then.
    QTimer::singleShot(0, this, [this] { coverScreenIfMaximised(); });
}

void BoardWindow::coverScreenIfMaximised()
{
    // Acts only on a visible, maximised board that has a screen, so a board already restored is
    // left alone.
    if (!isVisible() || !(windowState() & Qt::WindowMaximized) || !screen())
        return;
    const QRect area = screen()->availableGeometry();
    if (geometry() != area) {
        setGeometry(area);
        // a geometry set from code makes the window normal again: it is still maximised
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void BoardWindow::closeEvent(QCloseEvent* event)
{
    // The timer stops here and in reject, so no status read runs while the board is hidden.
    tickTimer_->stop();
    QDialog::closeEvent(event);
}

void BoardWindow::reject()
{
    tickTimer_->stop();
    QDialog::reject();
}

void BoardWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        restoreNormal(); // Esc restores the size; it never closes the board
        return;
    }
    QDialog::keyPressEvent(event);
}

bool BoardWindow::eventFilter(QObject* watched, QEvent* event)
{
    // A label's resize refits its font and still goes on to the base filter.
    if (event->type() == QEvent::Resize && (watched == upperIndicator_ || watched == lowerIndicator_)) {
        fitFont(static_cast<QLabel*>(watched));
    } else if (watched == bottomStrip_) {
        const QEvent::Type type = event->type();
        const bool isMouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove
            || type == QEvent::MouseButtonRelease;
        if (!isMouse)
            return QDialog::eventFilter(watched, event);
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (type) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton)
                break;
            // Where the window system can move the frameless window, it does. Otherwise the strip
            // drags it by hand, keeping the offset of the grab point from the frame's corner.
            if (windowHandle() && windowHandle()->startSystemMove())
                return true;
            dragging_ = true;
            dragOffset_ = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
            return true;
        case QEvent::MouseMove:
            // A move without the left button held does nothing, even while dragging_ is still set.
            if (dragging_ && (mouse->buttons() & Qt::LeftButton)) {
                move(mouse->globalPosition().toPoint() - dragOffset_);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (mouse->button() == Qt::LeftButton)
                dragging_ = false;
            break;
        default:
            break;
        }
    }
    // Events not consumed above, including releases and other buttons, go to the base filter.
    return QDialog::eventFilter(watched, event);
}

} // namespace luva
