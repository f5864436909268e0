/*
 * Builds the pipelayer variant of the calibration window. PipelayerCalibration hands the window's
 * enter, cycle and recount calls to PipelayerCycleSteps. The steps report through
 * PipelayerControls, which finds its widgets by object name in the attached window.
 * buildCorrectionGroup must run first: it attaches the window and creates the widgets under those
 * names. Until then find returns nullptr.
 */
#include "pipelayer/pipelayercalibration.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include <optional>

#include "platform/decimalspinbox.h"
#include "platform/guard.h"
#include "platform/ui.h"
#include "platform/wheelguard.h"
#include "pipelayer/reachcode.h"

namespace luva {

namespace {

template <class Box> Box* guardWheel(Box* box)
{
    // Returns the same pointer so the guard can wrap a new expression inline.
    wheelOnlyWhenFocused(box);
    return box;
}

QDoubleSpinBox* decimalField(QWidget* parent, const char* name, int decimals, double lowest,
                             double highest, double step)
{
    // Each field created here is a DecimalSpinBox whose wheel only acts while it has focus.
    auto* box = guardWheel(new DecimalSpinBox(parent));
    box->setObjectName(QString::fromLatin1(name));
    box->setDecimals(decimals);
    box->setRange(lowest, highest);
    box->setSingleStep(step);
    return box;
}

// A push button whose caption wraps over several lines.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // A rect 10000 high leaves the height unlimited, so the result is the full wrapped
        // caption's height plus the margins on both sides.
        const QRect r = fontMetrics().boundingRect(QRect(0, 0, width - 2 * kMargin, 10000),
                                                   Qt::TextWordWrap | Qt::AlignCenter, text());
        return r.height() + 2 * kMargin;
    }
    // Sized for a 300-pixel width; the minimum allows 60 pixels narrower at the same height.
    QSize sizeHint() const override { return {kWidth, heightForWidth(kWidth)}; }
    QSize minimumSizeHint() const override { return {kWidth - 60, heightForWidth(kWidth)}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionButton option;
        // The style draws the frame from the option with its text cleared, because a push button's
        // own caption does not wrap. The caption is then drawn word-wrapped inside the margins.
        initStyleOption(&option);
        option.text.clear();
        p.drawControl(QStyle::CE_PushButton, option);
        p.drawText(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin),
                   Qt::TextWordWrap | Qt::AlignCenter, text());
    }

private:
    static constexpr int kMargin = 4;
    static constexpr int kWidth = 300;
};

// The pipelayer's controls of the window, found by their object names.
class PipelayerControls : public PipelayerCalibrationDisplay {
public:
    void attach(CalibrationWindow& w) { window_ = &w; }

    // Only widgets that are found are changed; a missing name is skipped.
    void showPanels(const PipelayerPanels& panels) override
    {
        if (auto* p = find("pD1"))
            p->setVisible(panels.sensitivity);
        if (auto* p = find("pD4"))
            p->setVisible(panels.reach);
        if (auto* b = find("bNol"))
            b->setEnabled(panels.zeroCapture);
        if (auto* b = find("bNominal"))
            b->setEnabled(panels.fullScaleCapture);
    }
    void showSensitivity(std::optional<double> value) override { showValue("eFakt", value); }
    void showCapacity(std::optional<double> value) override { showValue("eNeed", value); }
    void showTableCodes(int zero, int fullScale) override
    {
        find<QLineEdit>("eNol")->setText(QString::number(zero));
        find<QLineEdit>("eNominal")->setText(QString::number(fullScale));
        // The difference of the table codes: zero 1200 and full scale 5200 show 4000.
        find<QLineEdit>("eDelta")->setText(QString::number(fullScale - zero));
        find<QLabel>("lRegim")->setText(QStringLiteral("1"));
    }
    std::optional<QString> reachText() const override
    {
        // cleanText is the text without prefix or suffix; nullopt when the box is not found.
        if (const auto* box = find<QDoubleSpinBox>("UVilet"))
            return box->cleanText();
        return std::nullopt;
    }
    void showReachCode(int code) override
    {
        if (auto* shown = find<QSpinBox>("eCalcVal"))
            shown->setValue(code);
    }
    void reachCodeSent() override
    {
        if (auto* button = find("sBitBtn3"))
            button->setEnabled(false);
    }
    void showError(const QString& text) override { ui().showError(text); }

private:
    template <class T = QWidget> T* find(const char* name) const
    {
        return window_ ? window_->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    void showValue(const char* name, std::optional<double> value)
    {
        auto* box = find<QDoubleSpinBox>(name);
        // A nullopt value clears the box instead of showing a number.
        if (!box)
            return;
        if (value)
            box->setValue(*value);
        else
            box->clear();
    }

    CalibrationWindow* window_ = nullptr;
};

// The widget-free steps, shown in the window's controls.
class PipelayerCalibration : public CalibrationVariant {
public:
    // steps_ keeps a reference to controls_. controls_ is declared first, so it already exists
    // when steps_ is built.
    PipelayerCalibration() : steps_(controls_) {}

    void enter(CalibrationWindow& w) override { steps_.enter(w.cycle()); }
    void cycle(CalibrationWindow& w) override { steps_.tick(w.cycle()); }
    void recount(CalibrationWindow& w) override { steps_.recount(w.cycle()); }
    void buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group) override;
    std::uint16_t statusErrorWord(const QByteArray& replyArea) const override
    {
        return steps_.statusErrorWord(replyArea);
    }
    bool recountClickDisables() const override { return false; }

private:
    PipelayerControls controls_;
    PipelayerCycleSteps steps_;
};

void PipelayerCalibration::buildCorrectionGroup(CalibrationWindow& w, QGroupBox* group)
{
    // The attach comes first so that later display calls can find the widgets created below.
    controls_.attach(w);
    auto* column = new QVBoxLayout(group);

    // sensor 1: the crane capacity and the strain axle's sensitivity
    auto* sensitivity = new QWidget(group);
    sensitivity->setObjectName(QStringLiteral("pD1"));
    auto* grid = new QGridLayout(sensitivity);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* need = decimalField(sensitivity, "eNeed", 1, 0.0, kCapacityTop, 1.0);
    auto* fact = decimalField(sensitivity, "eFakt", 6, 0.0, kSensitivityTop, 1.0);
    auto* recountButton = new SpeedButton(sensitivity);
    recountButton->setObjectName(QStringLiteral("bPeres4et"));
    recountButton->setToolTip(QStringLiteral("Выполнить пересчёт Qном"));
    recountButton->setIcon(group->style()->standardIcon(QStyle::SP_BrowserReload));
    recountButton->setEnabled(false);
    grid->addWidget(new QLabel(QStringLiteral("Номинальное нагрузка на датчик, т"), sensitivity), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Чувствительность тензооси"), sensitivity), 0, 1);
    grid->addWidget(need, 1, 0);
    grid->addWidget(fact, 1, 1);
    grid->addWidget(recountButton, 1, 2);
    // Both panels start hidden; showPanels reveals the one for the current sensor.
    sensitivity->hide();
    column->addWidget(sensitivity);

    // sensor 4: the reach the boom stands at and the code sent for it
    auto* reach = new QWidget(group);
    reach->setObjectName(QStringLiteral("pD4"));
    auto* reachGrid = new QGridLayout(reach);
    reachGrid->setContentsMargins(0, 0, 0, 0);
    auto* reachBox = decimalField(reach, "UVilet", 1, -9999.9, 9999.9, 0.1);
    // The reach starts at 2.0, and the computed-code box at kReachCodeHorizontal, with a range of
    // 0..65535.
    reachBox->setValue(2.0);
    auto* send = new WrappingButton(
        QStringLiteral("Убедитесь, что фактический вылет стрелы равен заданному в окне и нажмите на эту кнопку."),
        reach);
    send->setObjectName(QStringLiteral("sBitBtn3"));
    auto* computed = guardWheel(new QSpinBox(reach));
    computed->setObjectName(QStringLiteral("eCalcVal"));
    computed->setRange(0, 65535);
    computed->setValue(kReachCodeHorizontal);
    reachGrid->addWidget(new QLabel(QStringLiteral("Вылет для настройки, м"), reach), 0, 0);
    reachGrid->addWidget(reachBox, 1, 0);
    reachGrid->addWidget(send, 0, 1, 2, 1);
    reachGrid->addWidget(new QLabel(QStringLiteral("Расч. АЦП"), reach), 0, 2);
    reachGrid->addWidget(computed, 1, 2);
    reachGrid->setColumnStretch(1, 1);
    reach->hide();
    column->addWidget(reach);

    // Any edit of the reach enables the send button again; reachCodeSent disables it after a send.
    QObject::connect(reachBox, &QDoubleSpinBox::textChanged, send, [send] { send->setEnabled(true); });
    // A click runs setReachCode through guard with the window's cycle. The lambda holds the window
    // by reference.
    QObject::connect(send, &QPushButton::clicked, send,
                     guard([this, &w] { steps_.setReachCode(w.cycle()); }));
    // This is called after the group's widgets exist and carry their names.
    w.wireRecountControls();
}

} // namespace

std::unique_ptr<CalibrationVariant> pipelayerCalibrationVariant()
{
    // Each call returns a new variant, which owns its controls and steps.
    return std::make_unique<PipelayerCalibration>();
}

} // namespace luva
