/*
 * Builds the calibration dialog and ties its widgets to a CalibrationCycle that holds no widgets.
 * Two adapters sit between them: Display gives the cycle the window's timer, caption and controls,
 * and VariantSteps forwards the cycle's steps to whichever variant is installed. The timer's
 * timeout drives the cycle's tick, and a closed socket reaches its linkLost. Buttons only set
 * flags in the cycle's requests. Controls are looked up by object name, so the ones a variant
 * builds are reached the same way. Every way of closing passes through done(), which runs
 * onClosed() once.
 */
#include "service/calibrationwindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "link/exchanges.h"
#include "platform/guard.h"
#include "blocks/modeblock.h"
#include "blocks/normtable.h"
#include "blocks/normwrite.h"
#include "platform/opening.h"
#include "service/servicecycle.h"
#include "shell/session.h"
#include "platform/ui.h"
#include "platform/wait.h"
#include "platform/wheelguard.h"
#include "platform/decimalspinbox.h"
#include "platform/numbers.h"
#include "platform/windowframe.h"

namespace luva {

namespace {

// The dialog's fixed size in pixels, applied by buildWindow().
constexpr int kWidth = 503;
constexpr int kHeight = 488;
// The interval of Timer1. The tick stops and restarts the timer itself, so this is the gap between
// ticks.
constexpr int kCycleMs = 1000;

// The value of a decimal field as its text reads; nothing when empty or unreadable.
std::optional<double> fieldValue(const QDoubleSpinBox* box)
{
    if (!box)
        return std::nullopt;
    // Reads the cleaned text rather than value(), so a cleared field gives nothing instead of a
    // number.
    return readDecimal(box->cleanText(), GroupsTyped::Accepted);
}

QDoubleSpinBox* makeDecimalField(QWidget* parent, const char* name, int decimals)
{
    auto* box = new DecimalSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(0.0, 9999.9);
    box->setSingleStep(1.0);
    wheelOnlyWhenFocused(box);
    return box;
}

} // namespace

// --- SpeedButton -------------------------------------------------------------

SpeedButton::SpeedButton(QWidget* parent) : QToolButton(parent)
{
    // Connected first, so the request comes before the click's other handlers.
    connect(this, &QToolButton::clicked, this, [this] {
        // releasingMouse_ is true only while mouseReleaseEvent runs the base handler. The click
        // that a mouse release causes therefore asks nothing more, while a click from Space or an
        // accessibility press asks here.
        if (!releasingMouse_)
            emit requested();
    });
}

void SpeedButton::mousePressEvent(QMouseEvent* event)
{
    // Recorded for any mouse button, so a right-button press and release over the button also asks
    // once, even though QToolButton then emits no click.
    pressed_ = true;
    QToolButton::mousePressEvent(event);
}

void SpeedButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Clearing pressed_ means a release only asks after a press on this button. The contains()
    // check means releasing outside the button asks nothing. With a left press and release inside,
    // requested() is emitted here and the clicked() that follows is skipped.
    const bool wasPressed = std::exchange(pressed_, false);
    if (wasPressed && rect().contains(event->position().toPoint()))
        emit requested();
    // Restores releasingMouse_ to false when the base call returns, and also if it throws.
    QScopedValueRollback releasing(releasingMouse_, true);
    QToolButton::mouseReleaseEvent(event);
}

// --- the variant's shared parts -------------------------------------------------

std::uint16_t CalibrationVariant::statusErrorWord(const QByteArray& replyArea) const
{
    // Reads the error word from the status record held in the session's reply area.
    return DeviceStatusRecord(replyArea).errorWord();
}

void CalibrationVariant::relaysChanged(CalibrationWindow& w)
{
    // The error reaches the error box.
    w.cycle().serviceControl(0, w.state().relays, true);
}

// --- the crane builds ------------------------------------------------------------

namespace {

// The crane cycle's steps are widget-free; the variant adds the correction group.
class CraneCalibration : public CalibrationVariant {
public:
    // The crane steps are built from the profile. enter, tick and recount all run those steps on
    // the window's cycle.
    explicit CraneCalibration(const Profile& profile) : steps_(profile) {}

    void enter(CalibrationWindow& w) override { steps_.enter(w.cycle()); }
    void cycle(CalibrationWindow& w) override { steps_.tick(w.cycle()); }
    void recount(CalibrationWindow& w) override { steps_.recount(w.cycle()); }
    void buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group) override;
    void relaysChanged(CalibrationWindow& w) override { steps_.relaysChanged(w.cycle()); }
    // Whether a click on bPeres4et disables it comes from the profile's rules, not from this
    // variant.
    bool recountClickDisables() const override { return steps_.rules().recountClickDisables; }

private:
    CraneCycleSteps steps_;
};

void CraneCalibration::buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group)
{
    // Whole tonnes give 0 decimals, so a need of 12.5 put into eNeed shows rounded to a whole
    // number.
    const int decimals = steps_.rules().wholeTonnes ? 0 : 1;
    auto* grid = new QGridLayout(group);
    auto* needLabel = new QLabel(QStringLiteral("Номинальное нагрузка на датчик, т"), group);
    auto* factLabel = new QLabel(QStringLiteral("Реально нагружено, т"), group);
    // Display and wireRecountControls find these fields by the names eNeed and eFakt, so renaming
    // them cuts them off from both.
    auto* need = makeDecimalField(group, "eNeed", decimals);
    auto* fact = makeDecimalField(group, "eFakt", decimals);
    auto* button = new SpeedButton(group);
    button->setObjectName(QStringLiteral("bPeres4et"));
    button->setToolTip(QStringLiteral("Выполнить пересчёт Qном"));
    button->setIcon(group->style()->standardIcon(QStyle::SP_BrowserReload));
    // Starts disabled. Only a change of eFakt to a value other than 0 enables it.
    button->setEnabled(false);
    grid->addWidget(needLabel, 0, 0);
    grid->addWidget(factLabel, 0, 1);
    grid->addWidget(need, 1, 0);
    grid->addWidget(fact, 1, 1);
    grid->addWidget(button, 1, 2);
    // This must run after the button and eFakt exist, because it finds them by name and connects
    // nothing when they are absent.
    w.wireRecountControls();
}

} // namespace

std::unique_ptr<CalibrationVariant> craneCalibrationVariant(const Profile& profile)
{
    return std::make_unique<CraneCalibration>(profile);
}

// --- what the cycle shows and the steps it runs ------------------------------------

class CalibrationWindow::Display : public CalibrationDisplay {
public:
    explicit Display(CalibrationWindow& w) : w_(w) {}

    void startTimer() override { w_.cycleTimer_->start(); }
    void stopTimer() override { w_.cycleTimer_->stop(); }
    bool timerActive() const override { return w_.cycleTimer_->isActive(); }
    bool showing() const override { return w_.isVisible(); }
    void setCaption(const QString& text) override { w_.setWindowTitle(text); }
    void showLive(const QString& text) override { w_.liveLabel_->setText(text); }
    // Delta is derived rather than read: zero 1200 and full scale 5200 show 4000. eNeed is checked
    // because a variant need not build it.
    void showCodes(const ShownCodes& codes) override
    {
        w_.control<QLineEdit>("eNol")->setText(QString::number(codes.zero));
        w_.control<QLineEdit>("eNominal")->setText(QString::number(codes.fullScale));
        w_.control<QLineEdit>("eDelta")->setText(QString::number(codes.fullScale - codes.zero));
        if (auto* need = w_.control<QDoubleSpinBox>("eNeed"))
            need->setValue(codes.need);
        w_.control<QLabel>("lRegim")->setText(QString::number(codes.mode));
    }
    void tickRelays(std::uint8_t bits) override
    {
        // Bit k−1 ticks box k, so bits 0x05 tick boxes 1 and 3.
        for (int k = 1; k <= 8; ++k)
            if (auto* box = w_.control<QCheckBox>(QStringLiteral("sCheckBox%1").arg(k)))
                box->setChecked(bits & (1u << (k - 1))); // the boxes' rule runs on clicks only
    }
    void showMessage(const QString& text) override { ui().showMessage(text); }
    std::optional<double> neededLoad() const override
    {
        // Nothing when the field is missing or its text is empty or unreadable.
        return fieldValue(w_.control<QDoubleSpinBox>("eNeed"));
    }
    std::optional<double> actualLoad() const override
    {
        return fieldValue(w_.control<QDoubleSpinBox>("eFakt"));
    }
    void closeWindow() override { w_.close(); }

private:
    CalibrationWindow& w_;
};

// The cycle runs the installed variant's steps.
class CalibrationWindow::VariantSteps : public CycleSteps {
public:
    explicit VariantSteps(CalibrationWindow& w) : w_(w) {}

    // variant_ is read at each call, so a variant installed later by setVariant() serves the next
    // step.
    void enter(CalibrationCycle&) override { w_.variant_->enter(w_); }
    void tick(CalibrationCycle&) override { w_.variant_->cycle(w_); }
    void relaysChanged(CalibrationCycle&) override { w_.variant_->relaysChanged(w_); }
    std::uint16_t statusErrorWord(const QByteArray& replyArea) const override
    {
        return w_.variant_->statusErrorWord(replyArea);
    }

private:
    CalibrationWindow& w_;
};

// --- the window ------------------------------------------------------------------

CalibrationWindow::CalibrationWindow(Session& session, QWidget* parent)
    : QDialog(parent), session_(session)
{
    // The order matters. buildWindow() makes correctionGroup_, the cycle takes references to
    // display_ and steps_, so those exist first, and setVariant() comes last because the variant's
    // group calls back into the window.
    setObjectName(QStringLiteral("FormNormir"));
    setWindowTitle(QStringLiteral("Нормировка датчиков"));
    // The entry's empty caption must not show the program's name.
    showEmptyCaptionBlank(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);
    buildWindow();
    cycleTimer_ = new QTimer(this);
    cycleTimer_->setObjectName(QStringLiteral("Timer1"));
    cycleTimer_->setInterval(kCycleMs);
    display_ = std::make_unique<Display>(*this);
    steps_ = std::make_unique<VariantSteps>(*this);
    cycle_ = std::make_unique<CalibrationCycle>(session_.profile, session_.link, *session_.store,
                                                session_.poller, *display_, *steps_);
    // Each timeout runs one tick.
    connect(cycleTimer_, &QTimer::timeout, this, guard([this] { cycle_->tick(); }));
    // A closed socket goes to the cycle, which decides what the window shows.
    connect(&session_.link, &DeviceLink::socketClosed, this, guard([this] { cycle_->linkLost(); }));
    setVariant(craneCalibrationVariant(session_.profile));
}

CalibrationWindow::~CalibrationWindow()
{
    // Cancelled first. cycle_ is declared after variant_, display_ and steps_, so it is destroyed
    // before the objects it refers to.
    cycle_->cancel();
}

void CalibrationWindow::buildWindow()
{
    setFixedSize(kWidth, kHeight);
    auto* column = new QVBoxLayout(this);

    auto* codes = new QGroupBox(QStringLiteral("Текущие нормировки по выбранному датчику для данного режима"), this);
    auto* codesGrid = new QGridLayout(codes);
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(new QLabel(QStringLiteral("Режим №"), codes));
    auto* mode = new QLabel(codes);
    mode->setObjectName(QStringLiteral("lRegim"));
    modeRow->addWidget(mode);
    modeRow->addStretch();
    codesGrid->addLayout(modeRow, 0, 0, 1, 3);
    // names[i] pairs with captions[i]: eNol is 0%, eDelta the difference, eNominal 100%.
    const char* names[] = {"eNol", "eDelta", "eNominal"};
    const QString captions[] = {QStringLiteral("Нормировка   0%"), QStringLiteral("Дельта"),
                                QStringLiteral("Нормировка   100%")};
    for (int i = 0; i < 3; ++i) {
        codesGrid->addWidget(new QLabel(captions[i], codes), 1, i);
        auto* edit = new QLineEdit(codes);
        edit->setObjectName(QString::fromLatin1(names[i]));
        edit->setReadOnly(true);
        codesGrid->addWidget(edit, 2, i);
    }
    column->addWidget(codes);

    auto* live = new QGroupBox(this);
    auto* liveColumn = new QVBoxLayout(live);
    auto* adcGroup = new QGroupBox(QStringLiteral("Текущий код АЦП с выбранного датчика"), live);
    auto* adcColumn = new QVBoxLayout(adcGroup);
    liveLabel_ = new QLabel(adcGroup);
    liveLabel_->setObjectName(QStringLiteral("Label1"));
    liveLabel_->setAlignment(Qt::AlignCenter);
    liveLabel_->setTextFormat(Qt::PlainText);
    QFont big(QStringLiteral("Verdana"));
    big.setPixelSize(48);
    big.setBold(true);
    liveLabel_->setFont(big);
    liveLabel_->setMinimumHeight(64);
    adcColumn->addWidget(liveLabel_);
    liveColumn->addWidget(adcGroup);
    auto* buttons = new QHBoxLayout;
    const char* buttonNames[] = {"bVibor", "bNol", "bNominal"};
    const QString buttonTexts[] = {QStringLiteral("Выбор датчика"), QStringLiteral("Нормировка  \"0%\""),
                                   QStringLiteral("Нормировка \"100%\"")};
    for (int i = 0; i < 3; ++i) {
        auto* b = new SpeedButton(live);
        b->setObjectName(QString::fromLatin1(buttonNames[i]));
        b->setText(buttonTexts[i]);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(28);
        buttons->addWidget(b);
        // requested() sets the cycle's flag. clicked() announces the word for the same index, e.g.
        // bNol announces ZuDuBtn1. A right-button release asks without announcing.
        connect(b, &SpeedButton::requested, this, guard([this, b] { onSpeedButtonReleased(b); }));
        static const char* words[] = {"ZuDuBtn3", "ZuDuBtn1", "ZuDuBtn2"};
        const QString word = QString::fromLatin1(words[i]);
        connect(b, &QToolButton::clicked, this, guard([this, word] { session_.announce(word); }));
    }
    liveColumn->addLayout(buttons);
    column->addWidget(live);

    correctionGroup_ = new QGroupBox(QStringLiteral("Коррекция значений нормировки"), this);
    correctionGroup_->setObjectName(QStringLiteral("gbCorrection"));
    column->addWidget(correctionGroup_);

    auto* relays = new QGroupBox(QStringLiteral("Управление выходами (Реле)"), this);
    auto* relayGrid = new QGridLayout(relays);
    for (int k = 1; k <= 8; ++k) {
        auto* label = new QLabel(QString::number(k), relays);
        label->setAlignment(Qt::AlignCenter);
        relayGrid->addWidget(label, 0, k - 1);
        auto* box = new QCheckBox(relays);
        box->setObjectName(QStringLiteral("sCheckBox%1").arg(k));
        relayGrid->addWidget(box, 1, k - 1, Qt::AlignHCenter);
        // The user's release only: ticks from the entry send nothing.
        connect(box, &QCheckBox::clicked, this, guard([this] { onRelayClicked(); }));
    }
    column->addWidget(relays);
    column->addStretch();
}

void CalibrationWindow::setVariant(std::unique_ptr<CalibrationVariant> variant)
{
    // A null variant is ignored, and the current one stays.
    if (!variant)
        return;
    variant_ = std::move(variant);
    // The group's old controls and layout go; the variant builds new ones.
    const QObjectList old = correctionGroup_->children(); // deleting shortens the list
    // Only widgets are deleted here. The layout goes separately below, because a group that still
    // has a layout cannot take the new QGridLayout the variant creates.
    for (QObject* child : old)
        if (child->isWidgetType())
            delete child;
    delete correctionGroup_->layout();
    variant_->buildCorrectionGroup(*this, correctionGroup_);
}

void CalibrationWindow::wireRecountControls()
{
    auto* button = control<SpeedButton>("bPeres4et");
    auto* fact = control<QDoubleSpinBox>("eFakt");
    if (button) {
        connect(button, &SpeedButton::requested, this, guard([this] { onRecountReleased(); }));
        connect(button, &QToolButton::clicked, this, guard([this, button] {
                    session_.announce(QStringLiteral("ZuDuPereschet"));
                    // The click comes after requested(), so the recount flag is already set when
                    // the button may be disabled.
                    if (variant_->recountClickDisables())
                        button->setEnabled(false);
                }));
    }
    if (fact && button)
        connect(fact, &QDoubleSpinBox::textChanged, this, guard([fact, button] {
                    const std::optional<double> v = fieldValue(fact);
                    if (v && *v != 0.0)
                        button->setEnabled(true);
                }));
}

void CalibrationWindow::showLive(const QString& text)
{
    display_->showLive(text);
}

void CalibrationWindow::leaveServiceMode()
{
    cycle_->leave();
}

void CalibrationWindow::enterServiceMode()
{
    cycle_->enter();
}

void CalibrationWindow::enterServiceModeToRestart()
{
    cycle_->enterToRestart();
}

void CalibrationWindow::onRelayClicked()
{
    session_.announce(QStringLiteral("ZuDuReles"));
    // A box that cannot be found counts as unticked.
    std::array<bool, 8> ticked{};
    for (int k = 1; k <= 8; ++k)
        if (auto* box = control<QCheckBox>(QStringLiteral("sCheckBox%1").arg(k)))
            ticked[std::size_t(k - 1)] = box->isChecked();
    cycle_->relaysClicked(relayBits(ticked));
}

void CalibrationWindow::onSpeedButtonReleased(QToolButton* button)
{
    // Any other object name sets no flag.
    CalibrationRequests& rq = cycle_->requests();
    const QString name = button->objectName();
    if (name == QLatin1String("bVibor"))
        rq.chooseSensor = true;
    else if (name == QLatin1String("bNol"))
        rq.zero = true;
    else if (name == QLatin1String("bNominal"))
        rq.fullScale = true;
    // While the cycle refuses captures, zero and full-scale requests are dropped at once. A sensor
    // choice is kept.
    if (cycle_->capturesRefused()) {
        rq.zero = false;
        rq.fullScale = false;
    }
}

void CalibrationWindow::onRecountReleased()
{
    const std::optional<double> fact = fieldValue(control<QDoubleSpinBox>("eFakt"));
    // The same rule that enables the button, checked again at release: an empty field or 0 gives
    // the message and no request.
    if (!fact || *fact == 0.0) {
        ui().showMessage(QStringLiteral("Значение в поле \"Реально нагружено\" отсутствует или равно нулю! "
                                        "Пересчёт не будет произведён."));
        return;
    }
    cycle_->requests().recount = true;
}

void CalibrationWindow::showEvent(QShowEvent* event)
{
    const WindowOpening opening(this);
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The codes are cleared on each show, so values from an earlier session are not seen. eDelta
    // keeps its palette, and the other two get a white base.
    for (const char* name : {"eNol", "eNominal", "eDelta"}) {
        if (auto* edit = control<QLineEdit>(name)) {
            edit->clear();
            if (qstrcmp(name, "eDelta") != 0) {
                QPalette p = edit->palette();
                p.setColor(QPalette::Base, Qt::white);
                edit->setPalette(p);
            }
        }
    }
    for (const char* name : {"eNeed", "eFakt"})
        if (auto* box = control<QDoubleSpinBox>(name))
            box->clear();
    session_.announce(QStringLiteral("ZuDuServiceOn"));
}

void CalibrationWindow::done(int result)
{
    // A hidden window skips onClosed(). closing_ stops a done() reached from inside onClosed()
    // from running it a second time.
    if (isVisible() && !closing_) {
        closing_ = true;
        guarded([this] { onClosed(); });
        closing_ = false;
    }
    QDialog::done(result);
}

void CalibrationWindow::onClosed()
{
    // The cycle is cancelled before the main panel is locked and before the leave, so no tick runs
    // while the window closes.
    liveLabel_->clear();
    cycle_->cancel();
    if (mainPanelLock_)
        mainPanelLock_->lockMainPanel();
    session_.announce(QStringLiteral("ZuDuServiceOff"));
    // The leave comes last, after the announcement.
    cycle_->leaveOnClose();
}

} // namespace luva
