#include "platform/named.h"
#include "settings/optionspage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>

#include "blocks/blockstore.h"
#include "platform/guard.h"
#include "platform/numbers.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "settings/fieldbinder.h"
#include "platform/ui.h"

namespace luva {

const QStringList kPortSpeeds{QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200"),
                              QStringLiteral("38400"), QStringLiteral("115200")};

namespace {

const QStringList kRs232Speeds{QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"),
                               QStringLiteral("115200"), QStringLiteral("4800")};
constexpr int kColourStep = 5000;

// Typing limit of a name edit; text set by a read is never cut.
class LengthValidator : public QValidator {
public:
    LengthValidator(int max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int&) const override { return input.size() <= max_ ? Acceptable : Invalid; }

private:
    int max_;
};

// Set on a float edit filled blank from a value that is no number.
constexpr char kShownBlank[] = "luvaShownBlank";

std::optional<double> parseFloat(const QString& text)
{
    return readDecimal(text, GroupsTyped::Refused);
}

QLineEdit* makeNumberEdit(QWidget* parent, const QString& objectName)
{
    auto* e = named(new QLineEdit(parent), objectName);
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 10 + 12);
    return e;
}

OptionSpin* makeSpin(QWidget* parent, const char* objectName, int min, int max, int value)
{
    auto* s = named(new OptionSpin(parent), objectName);
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

} // namespace

QFormLayout* compactForm()
{
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

OptionSpin* makeIntervalSpin(QWidget* parent, const char* objectName)
{
    auto* s = makeSpin(parent, objectName, 100, 5000, 100);
    s->setSingleStep(100);
    s->refuseTyping();
    return s;
}

void addPollIntervalRow(QWidget* parent, QVBoxLayout* into)
{
    auto* form = compactForm();
    form->addRow(QStringLiteral("Интервал опроса датчиков, мсек"),
                 makeSpin(parent, "Interval_Oprosa", 5, 1000000, 5));
    into->addLayout(form);
}

void addDeviceSettingsRows(QWidget* parent, QVBoxLayout* into, Build build, bool withPollInterval)
{
    const bool narrowFilters = profileFor(build).pageRules.options.narrowFilters;
    if (withPollInterval)
        addPollIntervalRow(parent, into);
    auto* form = compactForm();
    form->addRow(QStringLiteral("Длительность предварительного останова, сек"),
                 makeSpin(parent, "sePredvarTime", 1, 255, 2));
    form->addRow(QStringLiteral("Первичный фильтр"),
                 makeSpin(parent, "FirstFiltr", 1, narrowFilters ? 32 : 255, narrowFilters ? 8 : 16));
    form->addRow(QStringLiteral("Вторичный фильтр"),
                 makeSpin(parent, "SecondFiltr", 1, narrowFilters ? 128 : 255, narrowFilters ? 32 : 64));
    into->addLayout(form);
}

// Fill and packing

void showOptions(QWidget* root, Build build, OptionsSheet sheet, const QByteArray& block)
{
    const BlockReader reader(block);
    for (const Field* f : optionsSheetBinding(profileFor(build), sheet).shown) {
        if (!f->control)
            continue;
        QWidget* w = root->findChild<QWidget*>(QString::fromLatin1(f->control));
        if (!w)
            continue;
        if (auto* group = qobject_cast<ChoiceGroup*>(w)) {
            group->setIndex(int(reader.integer(*f)));
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            box->setChecked(reader.isSet(*f));
        } else if (auto* spin = qobject_cast<OptionSpin*>(w)) {
            qint64 v = reader.integer(*f);
            if (f->shown == Shown::Hundreds)
                v *= 100;
            spin->showStored(v);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            const qint64 i = reader.integer(*f);
            list->setCurrentIndex(i >= 0 && i < list->count() ? int(i) : -1);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (f->type == FieldType::F32) {
                const double v = reader.real(*f);
                edit->setText(singleText(v));
                edit->setProperty(kShownBlank, !std::isfinite(v));
            } else {
                edit->setText(reader.text(*f));
            }
        }
    }
}

ControlValues optionControlValues(QWidget* root, Build build, OptionsSheet sheet)
{
    ControlValues out;
    for (const Field* f : optionsSheetBinding(profileFor(build), sheet).stored) {
        if (!f->control)
            continue;
        const QString name = QString::fromLatin1(f->control);
        QWidget* w = root->findChild<QWidget*>(name);
        if (!w)
            continue;
        if (auto* group = qobject_cast<ChoiceGroup*>(w)) {
            if (group->index() >= 0) // none checked: the byte stays as read
                out.values.insert(name, qint64(group->index()));
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            out.values.insert(name, box->isChecked());
        } else if (auto* spin = qobject_cast<OptionSpin*>(w)) {
            if (spin->keepsStored()) // untouched since a read it could not show: the byte stays
                continue;
            const qint64 v = spin->value();
            out.values.insert(name, f->shown == Shown::Hundreds ? v / 100 : v);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            out.values.insert(name, qint64(list->currentIndex()));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (f->type != FieldType::F32) {
                out.values.insert(name, edit->text());
                continue;
            }
            // An erased float shown blank and left blank keeps its bytes.
            if (edit->text().isEmpty() && edit->property(kShownBlank).toBool())
                continue;
            const std::optional<double> v = parseFloat(edit->text());
            if (!v) {
                if (out.refusal.ok())
                    out.refusal = SetResult::refused(*f, QStringLiteral("«%1» не число").arg(edit->text()));
                continue;
            }
            out.values.insert(name, *v);
        }
    }
    return out;
}

// Reads and writes

const OptionsWriteRule& optionsWriteRule(const Profile& profile, OptionsWriteButton button)
{
    const OptionsPageRules& rules = profile.pageRules.options;
    return button == OptionsWriteButton::Page ? rules.pageWrite : rules.sheetWrite;
}

namespace {

ReadOutcome readHeldBlock(SettingsWindow& window, Session& session, ReadKind kind)
{
    const Build build = window.build();
    const OptionsPageRules& rules = session.profile.pageRules.options;
    // Applied changes and the device's block never mix: a read starts afresh.
    window.optionsApplied().clear();
    ReadOptions options = readOptions(kind);
    if (kind == ReadKind::OptionsSheet && rules.sheetReadWord)
        options.wordBefore = QStringLiteral("ZuDuOptionsShow");
    const ReadOutcome outcome = session.store->read(BlockId::Options, options);
    if (!window.finishRead(kind, outcome))
        return outcome;
    const QByteArray& block = session.store->bytes(BlockId::Options);
    const bool global = kind == ReadKind::Options || rules.sheetReadFillsGlobal;
    const bool settings = kind == ReadKind::OptionsSheet || rules.pageReadFillsSettingsSheet;
    if (global)
        showOptions(&window, build, OptionsSheet::Global, block);
    if (settings)
        showOptions(&window, build, OptionsSheet::Settings, block);
    emit window.optionsBlockRead();
    return outcome;
}

} // namespace

bool readOptionsBlock(SettingsWindow& window, Session& session, ReadKind kind)
{
    return readHeldBlock(window, session, kind).ok();
}

bool writeOptionsBlock(SettingsWindow& window, Session& session, OptionsWriteButton button)
{
    const OptionsWriteRule& rule = optionsWriteRule(session.profile, button);
    SettingsWindow::OptionsApplyFlags& flags = window.optionsApplied();
    if (rule.needsApply && !(rule.onlySettingsFlag ? flags.settingsSheet : flags.any())) {
        ui().showMessage(rule.refusal);
        return false;
    }
    BlockStore& store = *session.store;
    if (!store.canWrite(BlockId::Options)) {
        // refused by the store before anything is sent
        window.reportWrite(store.write(BlockId::Options));
        return false;
    }
    if (session.confirmWrites && !window.confirmDeviceWrite())
        return false;
    // A mode must be applied again before it can be written.
    if (auto* modeWrite = window.findChild<QPushButton*>(QStringLiteral("sBitBtn7")))
        modeWrite->setEnabled(false);
    WriteOptions options;
    options.word = rule.word;
    options.confirm = false;
    const WriteOutcome outcome = store.write(BlockId::Options, options);
    window.reportWrite(outcome);
    if (outcome.ok() && rule.clearsFlags)
        flags.clear();
    return outcome.ok();
}

// The page

OptionsPage::OptionsPage(SettingsWindow& window, Session& session, QWidget* sheet)
    : QObject(sheet), window_(window), session_(session)
{
    build(sheet);
}

QWidget* OptionsPage::buildMechanismGroup(QWidget* parent)
{
    const OptionsPageRules& rules = session_.profile.pageRules.options;
    auto* group = named(new QGroupBox(parent), "GbCheckMeh");
    auto* layout = new QVBoxLayout(group);
    auto* mechanisms = named(new QCheckBox(QStringLiteral("Контроль работы механизмов"), group), "CheckMehanizm");
    layout->addWidget(mechanisms);

    auto* panels = named(new QGroupBox(QStringLiteral("Контроль механизмов"), group), "GMeh");
    auto* grid = new QGridLayout(panels);
    for (int n = 1; n <= 4; ++n) {
        auto* panel = new QFrame(panels);
        panel->setFrameShape(QFrame::StyledPanel);
        auto* pl = new QVBoxLayout(panel);
        pl->addWidget(named(new QCheckBox(QStringLiteral("Контроль Механизма %1").arg(n), panel),
                            QStringLiteral("bMeh%1").arg(n)));
        auto* form = compactForm();
        form->addRow(QStringLiteral("Вес \"Механизма %1\" в тоннах").arg(n),
                     makeNumberEdit(panel, QStringLiteral("vesMeh%1").arg(n)));
        form->addRow(QStringLiteral("Грузоподъёмность, т"), makeNumberEdit(panel, QStringLiteral("gruzMeh%1").arg(n)));
        auto* name = named(new QLineEdit(QStringLiteral("Мех%1").arg(n), panel), QStringLiteral("NameMeh%1").arg(n));
        name->setValidator(new LengthValidator(8, name));
        form->addRow(QStringLiteral("Название механизма"), name);
        pl->addLayout(form);
        pl->addWidget(new QLabel(QStringLiteral("Привязка лебёдок:"), panel));
        auto* bindings = new QHBoxLayout;
        const QStringList texts{QStringLiteral("Кран"), QStringLiteral("Леб 1"), QStringLiteral("Леб 2"),
                                QStringLiteral("Леб 3"), QStringLiteral("Леб 4")};
        for (int j = 1; j <= 5; ++j)
            bindings->addWidget(named(new QCheckBox(texts[j - 1], panel), QStringLiteral("M%1Cfg%2").arg(n).arg(j)));
        pl->addLayout(bindings);
        grid->addWidget(panel, (n - 1) / 2, (n - 1) % 2);
        if (n > rules.mechanismPanels)
            panel->hide();
    }
    panels->hide();
    layout->addWidget(panels);
    // Shown while ticked, by a read as by a click.
    connect(mechanisms, &QCheckBox::toggled, panels, &QWidget::setVisible);

    auto* winchPanel = new QWidget(group);
    auto* wl = new QVBoxLayout(winchPanel);
    wl->setContentsMargins(0, 0, 0, 0);
    auto* winches = named(new QCheckBox(QStringLiteral("Контроль работы лебёдок"), winchPanel), "chbCheckLebs");
    wl->addWidget(winches);
    auto* winchGroup = named(new QGroupBox(winchPanel), "CheckLebs");
    auto* wg = new QVBoxLayout(winchGroup);
    for (int n = 1; n <= 4; ++n)
        wg->addWidget(named(new QCheckBox(QStringLiteral("Контроль Лебёдки %1").arg(n), winchGroup),
                            QStringLiteral("sCheckLeb%1").arg(n)));
    wl->addWidget(winchGroup);
    winchGroup->hide();
    const bool enables = rules.winchGroupFollowsBox;
    if (enables)
        winchGroup->setEnabled(false);
    connect(winches, &QCheckBox::toggled, winchGroup, [winchGroup, enables](bool ticked) {
        winchGroup->setVisible(ticked);
        if (enables)
            winchGroup->setEnabled(ticked);
    });
    layout->addWidget(winchPanel);
    if (!rules.winchControlShown)
        winchPanel->hide();
    layout->addStretch(1);

    group->setVisible(rules.mechanismGroupShown);
    return group;
}

QWidget* OptionsPage::buildSerialGroup(QWidget* parent)
{
    const OptionsPageRules& rules = session_.profile.pageRules.options;
    auto* group = named(new QGroupBox(parent), "sGroupBox9");
    auto* layout = new QVBoxLayout(group);
    if (rules.serialOutputs == SerialOutputs::Absent) {
        layout->addStretch(1);
        return group;
    }
    const bool deviceSettings = rules.deviceSettingsOnGlobalSheet;
    if (deviceSettings)
        addDeviceSettingsRows(group, layout, session_.profile.build, false);

    auto* rs232 = new QFrame(group);
    rs232->setFrameShape(QFrame::StyledPanel);
    auto* rl = new QVBoxLayout(rs232);
    rs232_ = named(new QCheckBox(QStringLiteral("Вывод информации по RS-232"), rs232), "cbRS232");
    rl->addWidget(rs232_);
    auto* rf = compactForm();
    auto* speed = named(new OptionList(rs232), "BoundRate");
    speed->addItems(kRs232Speeds);
    speed->setCurrentIndex(-1);
    rf->addRow(QStringLiteral("Задать скорость"), speed);
    rf->addRow(QStringLiteral("Интервал передачи, мс"), makeIntervalSpin(rs232, "seComInterval"));
    rl->addLayout(rf);
    rl->addWidget(named(new ChoiceGroup(QStringLiteral("Номер протокола"),
                                        {QStringLiteral("Стандартный протокол"), QStringLiteral("Протокол для КЕДАН")},
                                        2, rs232),
                        "rgCOMProtokol"));
    rl->addWidget(named(new QCheckBox(QStringLiteral("Вывод информации по ModBus в LIN"), rs232), "cbModBus"));
    layout->addWidget(rs232);

    auto* rtu = new QFrame(group);
    rtu->setFrameShape(QFrame::StyledPanel);
    auto* tl = new QVBoxLayout(rtu);
    modbusRtu_ = named(new QCheckBox(QStringLiteral("Вывод информации по ModBus RTU"), rtu), "cbModBusRTU");
    tl->addWidget(modbusRtu_);
    auto* tf = compactForm();
    auto* rtuSpeed = named(new OptionList(rtu), "BoundRate_RTU");
    rtuSpeed->addItems(kPortSpeeds);
    tf->addRow(QStringLiteral("Задать скорость"), rtuSpeed);
    tf->addRow(QStringLiteral("Адрес"), makeSpin(rtu, "RTU_Addr", 1, 254, 1));
    tl->addLayout(tf);
    layout->addWidget(rtu);
    if (deviceSettings)
        addPollIntervalRow(group, layout);
    layout->addStretch(1);

    if (rules.serialOutputs == SerialOutputs::Hidden) {
        rs232->hide();
        rtu->hide();
        group->hide(); // nothing of it is shown
    }
    // The two outputs exclude each other when the technician ticks one.
    connect(rs232_, &QCheckBox::clicked, this, guard([this](bool t) { onRs232Clicked(t); }));
    connect(modbusRtu_, &QCheckBox::clicked, this, guard([this](bool t) { onModbusRtuClicked(t); }));
    return group;
}

void OptionsPage::build(QWidget* sheet)
{
    const OptionsPageRules& rules = session_.profile.pageRules.options;
    auto* root = new QVBoxLayout(sheet);
    root->setContentsMargins(0, 0, 0, 0);
    tabs_ = named(new QTabWidget(sheet), "sPageControl2");
    auto* global = named(new QWidget, "sTabSheet3");
    auto* gl = new QVBoxLayout(global);
    auto* columns = new QHBoxLayout;
    columns->addWidget(buildMechanismGroup(global));
    columns->addWidget(buildSerialGroup(global));
    columns->addStretch(1);
    gl->addLayout(columns);
    apply_ = named(new QPushButton(rules.capitalCaptions ? QStringLiteral("ПРИМЕНИТЬ") : QStringLiteral("Применить"),
                                   global),
                   "sBitBtn12");
    apply_->setAutoDefault(false);
    gl->addWidget(apply_, 0, Qt::AlignLeft);
    gl->addStretch(1);
    tabs_->addTab(global, QStringLiteral("Глобальные настройки"));

    inputOutput_ = named(new QWidget, "tsInputOut");
    const int ioIndex = tabs_->addTab(inputOutput_, QStringLiteral("Конфигурация портов Ввода-Вывода"));
    if (rules.opensOnAssignment)
        tabs_->setCurrentIndex(ioIndex);
    if (!rules.globalSheetTab)
        tabs_->setTabVisible(0, false);
    if (rules.assignment == AssignmentSheet::None)
        tabs_->setTabVisible(ioIndex, false);
    if (!rules.globalSheetTab && rules.assignment == AssignmentSheet::None)
        tabs_->hide(); // the page shows only its write button
    root->addWidget(tabs_);

    write_ = named(new QPushButton(rules.capitalCaptions ? QStringLiteral("ЗАПИСАТЬ НАСТРОЙКИ В ЛУВА")
                                                      : QStringLiteral("Записать настройки в ЛУВА"),
                                   sheet),
                   "sBitBtn15");
    write_->setAutoDefault(false);
    root->addWidget(write_, 0, Qt::AlignLeft);
    root->addStretch(1);
    // in view under the page area
    window_.pinButtons(sheet, {write_});
    window_.pinButtons(global, {apply_});

    connect(apply_, &QPushButton::clicked, this, guard([this] { onApplyClicked(); }));
    connect(write_, &QPushButton::clicked, this, guard([this] { onWriteClicked(); }));
}

void OptionsPage::onRs232Clicked(bool ticked)
{
    if (ticked)
        modbusRtu_->setChecked(false);
}

void OptionsPage::onModbusRtuClicked(bool ticked)
{
    if (ticked)
        rs232_->setChecked(false);
}

void OptionsPage::onPageButtonClicked()
{
    const ReadOutcome outcome = readHeldBlock(window_, session_, ReadKind::Options);
    if (outcome.status == ReadStatus::CrcMismatch)
        return; // the journal page is shown and the poll stays stopped
    window_.showSheet(QString::fromLatin1(kSheetOptions));
}

void OptionsPage::onApplyClicked()
{
    const Build b = session_.profile.build;
    const ControlValues controls = optionControlValues(&window_, b, OptionsSheet::Global);
    if (!controls.refusal.ok()) {
        ui().showMessage(controls.refusal.message());
        return;
    }
    const SetResult result = session_.store->edit(BlockId::Options, [&](BlockView& v, BlockEdit& e) {
        packOptions(v, e, profileFor(b), OptionsSheet::Global, controls.values);
    });
    if (!result.ok()) {
        ui().showMessage(result.message());
        return;
    }
    if (session_.profile.pageRules.options.globalApplyFlag)
        window_.optionsApplied().globalSheet = true;
    else
        recolourCalibrationButton();
}

void OptionsPage::recolourCalibrationButton()
{
    // Each apply moves the text colour of the calibration button on.
    calibrationColour_ = (calibrationColour_ + kColourStep) & 0xFFFFFF;
    QPushButton* button = window_.pageButton(QString::fromLatin1(kSheetNorm));
    if (!button)
        return;
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, QColor(calibrationColour_ & 0xFF, (calibrationColour_ >> 8) & 0xFF,
                                            (calibrationColour_ >> 16) & 0xFF));
    button->setPalette(p);
}

void OptionsPage::onWriteClicked() { writeOptionsBlock(window_, session_, OptionsWriteButton::Page); }

void SettingsWindow::installOptionsPage()
{
    QWidget* optionsSheet = sheet(QString::fromLatin1(kSheetOptions));
    QPushButton* button = pageButton(QString::fromLatin1(kSheetOptions));
    if (!optionsSheet || !button)
        return;
    auto* page = new OptionsPage(*this, session_, optionsSheet);
    page->setObjectName(QStringLiteral("optionsPage"));
    connect(button, &QPushButton::clicked, page, guard([page] { page->onPageButtonClicked(); }));
}

} // namespace luva
