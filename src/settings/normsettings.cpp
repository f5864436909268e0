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

#include <algorithm>
#include <string_view>

#include "blocks/blockstore.h"
#include "blocks/optionsblock.h"
#include "platform/guard.h"
#include "settings/optionspage.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "platform/ui.h"

namespace luva {

namespace {

// One port group: on/off, speed, interval, address and protocol.
QGroupBox* portGroup(QWidget* parent, const QString& title, const char* prefix)
{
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
    return rules.hasNormSettings ? &rules.normSettings : nullptr;
}

NormSettings::NormSettings(SettingsWindow& window, Session& session, QWidget* sheet, QTabWidget* tabs)
    : BlockPage(window, session, BlockId::Options, sheet), layout_(*normSettingsLayout(window.build())),
      sheet_(sheet), tabs_(tabs)
{
    build(sheet);
    bindFields();
    if (tabs_) {
        if (layout_.opensOnSheet)
            tabs_->setCurrentWidget(sheet_);
        // Chosen by its tab; a restore of the window shows it again and reads nothing.
        connect(tabs_, &QTabWidget::currentChanged, this, guard([this](int index) {
                    if (tabs_->widget(index) == sheet_)
                        readBlock();
                }));
    }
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

// What the sheet fills and stores, by the build's binding of the sheet; the spare bits
// of the ports (no control) are cleared by every apply.
void NormSettings::bindFields()
{
    const OptionsSheetBinding sheetBinding = optionsSheetBinding(session_.profile, OptionsSheet::Settings);
    const auto stored = [&](const Field* f) {
        return std::find(sheetBinding.stored.begin(), sheetBinding.stored.end(), f) != sheetBinding.stored.end();
    };
    // The protocol numbers are radio groups; every other field has the control its
    // kind calls for.
    const auto kindOf = [](const Field& f) {
        const std::string_view name = f.name;
        return name == options::kComProtocol.name || name == options::kLinProtocol.name
                   ? ControlKind::RadioGroup
                   : FieldBinder::kindFor(f).value();
    };
    for (const Field* f : sheetBinding.shown)
        if (f->control)
            binder().bind(*f, kindOf(*f), stored(f) ? BindUse::FillAndStore : BindUse::Fill).trims =
                sheetBinding.trimsNames;
    for (const Field* f : sheetBinding.stored) {
        if (!f->control)
            binder().bindFixed(*f, qint64(0));
        else if (!binder().find(*f))
            binder().bind(*f, kindOf(*f), BindUse::Store).trims = sheetBinding.trimsNames;
    }
    if (sheetBinding.alwaysCleared)
        binder().bindFixed(*sheetBinding.alwaysCleared, false);
}

void NormSettings::readBlock()
{
    const OptionsPageRules& rules = session_.profile.pageRules.options;
    // Applied changes and the device's block never mix: a read starts afresh.
    window_.optionsApplied().clear();
    ReadOptions options = readOptions(ReadKind::OptionsSheet);
    if (rules.sheetReadWord)
        options.wordBefore = QStringLiteral("ZuDuOptionsShow");
    if (!BlockPage::readBlock(ReadKind::OptionsSheet, options))
        return;
    if (rules.sheetReadFillsGlobal)
        showOptions(&window_, window_.build(), OptionsSheet::Global, session_.store->bytes(blockId()));
    fillFromStore();
    emit window_.optionsBlockRead();
}

void NormSettings::onDefaultsClicked()
{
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
    const BindRefusal refusal = applyToStore();
    if (!refusal.ok()) {
        ui().showMessage(refusal.message);
        return;
    }
    if (layout_.applyWord)
        session_.announce(QStringLiteral("ZuDuOptionsSet"));
    window_.optionsApplied().settingsSheet = true;
}

void NormSettings::onWriteClicked() { writeOptionsBlock(window_, session_, OptionsWriteButton::Sheet); }

void SettingsWindow::installNormSettings()
{
    if (!normSettingsLayout(build()))
        return;
    QWidget* norm = sheet(QString::fromLatin1(kSheetNorm));
    QWidget* settingsSheet = norm ? norm->findChild<QWidget*>(QStringLiteral("sTabSheet2")) : nullptr;
    if (!settingsSheet)
        return;
    auto* tabs = norm->findChild<QTabWidget*>(QStringLiteral("sPageControl3"));
    auto* page = new NormSettings(*this, session_, settingsSheet, tabs);
    page->setObjectName(QStringLiteral("normSettings"));
}

} // namespace luva
