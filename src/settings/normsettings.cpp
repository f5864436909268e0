/*
 * Builds the settings sheet that is the second tab of the calibration page in builds whose profile
 * has norm settings. It holds device rows, a defaults button, the LIN and RS-232/RS-485 port
 * groups, an optional byte-order box, and apply and write buttons named from the build's layout.
 * The sheet reads its block through OptionsSheetPage whenever its tab becomes current, and also
 * after a good calibration table read while it is already the current tab. The apply checks and
 * stores the sheet through the base, may announce a word, and marks the window's settings sheet as
 * applied; the write goes through the base's held block.
 */
#include "platform/named.h"
#include "settings/normsettings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "blocks/blockstore.h"
#include "platform/guard.h"
#include "settings/optionspage.h"
#include "shell/session.h"
#include "settings/settingswindow.h"

namespace luva {

namespace {

// One port group: on/off, speed, interval, address and protocol.
QGroupBox* portGroup(QWidget* parent, const QString& title, const char* prefix)
{
    // Each control's name is the prefix plus a suffix: prefix "LIN" gives "LINBoundRate",
    // "LINInterval", "LINAddr", "LINProtokol" and the check box "cbLIN".
    auto name = [prefix](const char* suffix) { return QString::fromLatin1(prefix) + QLatin1String(suffix); };
    auto* group = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(group);
    auto* on = new QCheckBox(QStringLiteral("Вкл/Выкл порта"), group);
    on->setObjectName(QStringLiteral("cb") + QString::fromLatin1(prefix));
    layout->addWidget(on);
    auto* form = compactForm();
    auto* speed = new OptionList(group);
    speed->setObjectName(name("BoundRate"));
    speed->addItems(kPortSpeeds);
    form->addRow(QStringLiteral("Скорость передачи"), speed);
    auto* interval = makeIntervalSpin(group, "");
    interval->setObjectName(name("Interval"));
    form->addRow(QStringLiteral("Интервал*, мс"), interval);
    auto* address = new OptionSpin(group);
    address->setObjectName(name("Addr"));
    // Addresses run from 1 to 254 and start at 1.
    address->setRange(1, 254);
    address->setValue(1);
    form->addRow(QStringLiteral("Адрес"), address);
    layout->addLayout(form);
    auto* protocol = new ChoiceGroup(QStringLiteral("Номер протокола"),
                                     {QStringLiteral("Стандартный"), QStringLiteral("КЕДАН"), QStringLiteral("ModBus RTU")},
                                     3, group);
    protocol->setObjectName(name("Protokol"));
    layout->addWidget(protocol);
    return group;
}

} // namespace

const NormSettingsLayout* normSettingsLayout(Build build)
{
    const SettingsPageRules& rules = profileFor(build).pageRules;
    // Null for builds without norm settings. The constructor dereferences this pointer, so the
    // page may only be made after installNormSettings has checked it.
    return rules.hasNormSettings ? &rules.normSettings : nullptr;
}

NormSettings::NormSettings(SettingsWindow& window, Session& session, QWidget* sheet, QTabWidget* tabs)
    : OptionsSheetPage(window, session, sheet, OptionsSheet::Settings),
      layout_(*normSettingsLayout(window.build())),
      sheet_(sheet), tabs_(tabs)
{
    build(sheet);
    // Without a tab widget the sheet never reads by itself: isChosen is false, so the calibration
    // signal does nothing.
    if (tabs_) {
        // The sheet is made current before currentChanged is connected, so this opening choice
        // triggers no read.
        if (layout_.opensOnSheet)
            tabs_->setCurrentWidget(sheet_);
        // Chosen by its tab; a restore of the window shows it again and reads nothing.
        connect(tabs_, &QTabWidget::currentChanged, this, guard([this](int index) {
                    if (tabs_->widget(index) == sheet_)
                        readBlock();
                }));
    }
    // A good table read of a visible window emits this signal; it covers the case where the
    // settings tab is already current and currentChanged will not fire.
    connect(&window_, &SettingsWindow::calibrationPageShown, this, guard([this] {
                if (isChosen())
                    readBlock();
            }));
}

bool NormSettings::isChosen() const { return tabs_ && tabs_->currentWidget() == sheet_; }

void NormSettings::build(QWidget* sheet)
{
    const Build b = window_.build();
    auto* root = new QVBoxLayout(sheet);
    addDeviceSettingsRows(sheet, root, b);
    defaults_ = named(new QPushButton(QStringLiteral("По умолчанию"), sheet), layout_.defaultsButton);
    defaults_->setAutoDefault(false);
    root->addWidget(defaults_, 0, Qt::AlignLeft);

    root->addWidget(portGroup(sheet, QStringLiteral("Настройка порта вывода LIN"), "LIN"));
    root->addWidget(portGroup(sheet, QStringLiteral("Настройка порта вывода RS-232/RS-485"), "COM"));
    if (layout_.byteOrderGroup) {
        auto* misc = new QGroupBox(QStringLiteral("Разное"), sheet);
        auto* ml = new QVBoxLayout(misc);
        ml->addWidget(named(new QCheckBox(QStringLiteral("LSB/MSB (переворот байт в посылке)"), misc), "LSB"));
        root->addWidget(misc);
    }
    apply_ = named(new QPushButton(QStringLiteral("Применить"), sheet), layout_.applyButton);
    apply_->setAutoDefault(false);
    root->addWidget(apply_, 0, Qt::AlignLeft);
    write_ = named(new QPushButton(QStringLiteral("Записать настройки в ЛУВА"), sheet), layout_.writeButton);
    write_->setAutoDefault(false);
    root->addWidget(write_, 0, Qt::AlignLeft);
    root->addStretch(1);
    window_.pinButtons(sheet, {apply_, write_}); // in view under the page area

    connect(defaults_, &QPushButton::clicked, this, guard([this] { onDefaultsClicked(); }));
    connect(apply_, &QPushButton::clicked, this, guard([this] { onApplyClicked(); }));
    connect(write_, &QPushButton::clicked, this, guard([this] { onWriteClicked(); }));
}

void NormSettings::readBlock() { readHeldBlock(ReadKind::OptionsSheet); }

void NormSettings::onDefaultsClicked()
{
    // Four spin boxes get the layout's defaults by object name; a name that the device rows did
    // not create is skipped.
    const struct {
        const char* name;
        int value;
    } defaults[] = {{"Interval_Oprosa", layout_.pollInterval},
                    {"FirstFiltr", layout_.primaryFilter},
                    {"SecondFiltr", layout_.secondaryFilter},
                    {"sePredvarTime", layout_.preStop}};
    for (const auto& d : defaults)
        if (auto* spin = sheet_->findChild<OptionSpin*>(QString::fromLatin1(d.name)))
            spin->setEditedValue(d.value);
    if (layout_.defaultsWord)
        session_.announce(QStringLiteral("ZuDuFilterDef"));
}

void NormSettings::onApplyClicked()
{
    // A refused apply announces nothing and leaves the applied flag as it was.
    if (!applySheet())
        return;
    if (layout_.applyWord)
        session_.announce(QStringLiteral("ZuDuOptionsSet"));
    window_.optionsApplied().settingsSheet = true;
}

void NormSettings::onWriteClicked() { writeHeldBlock(OptionsWriteButton::Sheet); }

void SettingsWindow::installNormSettings()
{
    if (!normSettingsLayout(build()))
        return;
    QWidget* norm = sheet(QString::fromLatin1(kSheetNorm));
    // sTabSheet2 exists only when NormPage::build chose the tabbed style, so this must run after
    // installNormPage; otherwise no settings page is made.
    QWidget* settingsSheet = norm ? norm->findChild<QWidget*>(QStringLiteral("sTabSheet2")) : nullptr;
    if (!settingsSheet)
        return;
    auto* tabs = norm->findChild<QTabWidget*>(QStringLiteral("sPageControl3"));
    auto* page = new NormSettings(*this, session_, settingsSheet, tabs);
    page->setObjectName(QStringLiteral("normSettings"));
}

} // namespace luva
