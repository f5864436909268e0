/*
 * Builds the options page and holds the logic every options sheet uses to bind, read, apply and
 * write the held options block. The page is made of a global sheet with mechanism, winch and
 * serial-output groups, an input-output tab, and apply and write buttons. OptionsSheetPage binds
 * its fields to controls on the first fill or apply. A read clears the applied flags, reads the
 * block and fills each options sheet of the window that this read kind fills. An apply stores the
 * controls into the held block; a write is refused until the rule's apply flag is set, then
 * confirmed and sent. Profile rules decide which parts are shown and how each button behaves.
 */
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
#include <optional>

#include "blocks/blockstore.h"
#include "platform/guard.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "settings/fieldbinder.h"
#include "platform/ui.h"

namespace luva {

// The order differs from kRs232Speeds, where 4800 is last, so the same item index names a
// different speed in each list.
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

QLineEdit* makeNumberEdit(QWidget* parent, const QString& objectName)
{
    auto* e = named(new QLineEdit(parent), objectName);
    // Ten average characters wide plus 12 pixels, so a number fits without stretching the field.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * 10 + 12);
    return e;
}

OptionSpin* makeSpin(QWidget* parent, const char* objectName, int min, int max, int value)
{
    auto* s = named(new OptionSpin(parent), objectName);
    s->setRange(min, max);
    // The range is set first, so setValue keeps the default inside it.
    s->setValue(value);
    return s;
}

} // namespace

QFormLayout* compactForm()
{
    auto* form = new QFormLayout;
    // Fields keep their size hint instead of stretching to the form's width.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    return form;
}

OptionSpin* makeIntervalSpin(QWidget* parent, const char* objectName)
{
    // Arrows move by 100 within 100 to 5000; with typing refused, only a value set in code can lie
    // off that grid.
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
    // With narrow filters the first filter runs 1 to 32 (default 8) and the second 1 to 128
    // (default 32); otherwise both run 1 to 255, with defaults 16 and 64.
    const bool narrowFilters = profileFor(build).pageRules.options.narrowFilters;
    // The global sheet passes false and adds the poll row after its RTU frame instead.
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

// Reads, fills, applies and writes of the held block

const OptionsWriteRule& optionsWriteRule(const Profile& profile, OptionsWriteButton button)
{
    const OptionsPageRules& rules = profile.pageRules.options;
    // Only the page's own write button uses pageWrite; every other button gets sheetWrite.
    return button == OptionsWriteButton::Page ? rules.pageWrite : rules.sheetWrite;
}

namespace {

// Protocol numbers show as radio groups, speeds as lists.
std::optional<ControlKind> optionsControlKind(const Field& field)
{
    if (field.control && field.shown == Shown::Index && field.type != FieldType::OneBitOf)
        return ControlKind::RadioGroup;
    // A field that gets no kind here is never bound to a control; bindSheet skips it.
    return FieldBinder::kindFor(field);
}

bool contains(const std::vector<const Field*>& fields, const Field* field)
{
    // Fields are compared by pointer, not by content.
    return std::find(fields.begin(), fields.end(), field) != fields.end();
}

} // namespace

// fields_ is worked out once from the profile and the sheet, so binding, filling and applying all
// use the same field lists.
OptionsSheetPage::OptionsSheetPage(SettingsWindow& window, Session& session, QWidget* sheet, OptionsSheet which)
    : BlockPage(window, session, BlockId::Options, sheet, &window), which_(which),
      fields_(optionsSheetBinding(session.profile, which))
{
}

void OptionsSheetPage::bindSheet()
{
    // Binding runs once, on the first fill or apply, after build has made the controls.
    if (bound_)
        return;
    bound_ = true;
    // In the order the apply stores them, then those only filled.
    for (const Field* f : fields_.stored) {
        // A stored field with no control is still part of the apply, always as zero.
        if (!f->control) {
            binder().bindFixed(*f, qint64(0)); // spare bits
            continue;
        }
        const std::optional<ControlKind> kind = optionsControlKind(*f);
        // A stored field that is also shown is filled by reads as well; one that is only stored is
        // taken from its control but never filled.
        Binding* b = kind ? binder().bindIfPresent(*f, *kind, contains(fields_.shown, f) ? BindUse::FillAndStore
                                                                                         : BindUse::Store)
                          : nullptr;
        // A field with no kind, or one that bindIfPresent does not bind, is skipped.
        if (!b)
            continue;
        if (b->kind == ControlKind::Text)
            b->trims = fields_.trimsNames;
        if (b->kind == ControlKind::ComboIndex)
            b->keepsUnshown = false; // a list stores what it shows
        if (b->kind == ControlKind::NumberText)
            b->editEndsKeeping = false; // an erased float shown blank keeps its bytes while blank
    }
    for (const Field* f : fields_.shown) {
        const std::optional<ControlKind> kind = optionsControlKind(*f);
        // Shown-only fields are filled but never stored, and a field already bound as stored is
        // not bound a second time.
        if (kind && !contains(fields_.stored, f))
            binder().bindIfPresent(*f, *kind, BindUse::Fill);
    }
    // Cleared by every apply, stored by this sheet or not.
    const Field* cleared = fields_.alwaysCleared;
    // The fixed false binding is added only when this sheet has no binding of its own for the
    // field, so the field is never bound twice.
    if (cleared && !(contains(fields_.stored, cleared) && binder().find(*cleared)))
        binder().bindFixed(*cleared, false);
}

bool OptionsSheetPage::filledBy(ReadKind kind) const
{
    const OptionsPageRules& rules = session_.profile.pageRules.options;
    // The global sheet always fills from a page read, and from every other read kind when
    // sheetReadFillsGlobal is set.
    if (which_ == OptionsSheet::Global)
        return kind == ReadKind::Options || rules.sheetReadFillsGlobal;
    // The settings sheet fills from a sheet read, and from every other kind under
    // pageReadFillsSettingsSheet.
    return kind == ReadKind::OptionsSheet || rules.pageReadFillsSettingsSheet;
}

void OptionsSheetPage::fillSheet()
{
    bindSheet();
    fillFromStore();
}

ReadOutcome OptionsSheetPage::readHeldBlock(ReadKind kind)
{
    const OptionsPageRules& rules = session_.profile.pageRules.options;
    // Applied changes and the device's block never mix: a read starts afresh.
    window_.optionsApplied().clear();
    ReadOptions options = readOptions(kind);
    // Only sheet reads send the word, and only when the profile asks for it.
    if (kind == ReadKind::OptionsSheet && rules.sheetReadWord)
        options.wordBefore = QStringLiteral("ZuDuOptionsShow");
    ReadOutcome outcome;
    // A failed read fills no sheet and emits nothing, yet the applied flags are already cleared,
    // so a write that needs an apply is refused until the next apply.
    if (!readBlock(kind, options, &outcome))
        return outcome;
    const QList<OptionsSheetPage*> pages = window_.findChildren<OptionsSheetPage*>();
    // Global sheets are all filled before any settings sheet, whatever order the pages were
    // created in.
    for (OptionsSheet sheet : {OptionsSheet::Global, OptionsSheet::Settings})
        for (OptionsSheetPage* page : pages)
            if (page->optionsSheet() == sheet && page->filledBy(kind))
                page->fillSheet();
    // Emitted only after every sheet is filled, so listeners see the new values.
    emit window_.optionsBlockRead();
    return outcome;
}

bool OptionsSheetPage::applySheet()
{
    bindSheet();
    const Field* cleared = fields_.alwaysCleared;
    // The always-cleared field is set false in the values before they are stored, even when this
    // sheet has a control for it.
    const BindRefusal refusal = applyToStore([cleared](BoundValues& values) {
        if (cleared)
            values.replace(*cleared, false);
    });
    if (!refusal.ok()) {
        // A refused apply shows its message and reports false, so the callers set no flag and
        // change no colour.
        ui().showMessage(refusal.message);
        return false;
    }
    return true;
}

bool OptionsSheetPage::writeHeldBlock(OptionsWriteButton button)
{
    const OptionsWriteRule& rule = optionsWriteRule(session_.profile, button);
    SettingsWindow::OptionsApplyFlags& flags = window_.optionsApplied();
    // With onlySettingsFlag only an apply on the settings sheet counts; otherwise an apply on any
    // sheet does. Without such an apply since the last read, the rule's message refuses the write.
    if (rule.needsApply && !(rule.onlySettingsFlag ? flags.settingsSheet : flags.any())) {
        ui().showMessage(rule.refusal);
        return false;
    }
    if (!holdsGoodRead()) {
        writeBlock({}); // refused by the store before anything is sent
        return false;
    }
    // Confirmation comes after the checks, so a refused write never asks the technician.
    if (session_.confirmWrites && !window_.confirmDeviceWrite())
        return false;
    // A mode must be applied again before it can be written.
    if (auto* modeWrite = window_.findChild<QPushButton*>(QStringLiteral("sBitBtn7")))
        modeWrite->setEnabled(false);
    WriteOptions options;
    options.word = rule.word;
    // The technician was already asked above when writes are confirmed, so the store is not to ask
    // again.
    options.confirm = false;
    const WriteOutcome outcome = writeBlock(options);
    // When the rule clears flags, a further write needs a new apply first; a failed write keeps
    // the flags.
    if (outcome.ok() && rule.clearsFlags)
        flags.clear();
    return outcome.ok();
}

// The page

OptionsPage::OptionsPage(SettingsWindow& window, Session& session, QWidget* sheet)
    : OptionsSheetPage(window, session, sheet, OptionsSheet::Global)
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
        // Typing stops at 8 characters.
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
        // Panels beyond the profile's count are built but hidden. With mechanismPanels 2, panels 3
        // and 4 (the grid's second row) are hidden, but their controls still exist.
        if (n > rules.mechanismPanels)
            panel->hide();
    }
    // Hidden until the mechanism box is ticked.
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
    // Under winchGroupFollowsBox the group also starts disabled and is enabled only while the box
    // is ticked; otherwise it is only shown and hidden.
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
    // With no serial outputs the group stays empty. The two output boxes are neither built nor
    // connected, so the click handlers below never run.
    if (rules.serialOutputs == SerialOutputs::Absent) {
        layout->addStretch(1);
        return group;
    }
    const bool deviceSettings = rules.deviceSettingsOnGlobalSheet;
    // Here the device settings rows go without the poll row, which follows the RTU frame below.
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
    // The RS-232 list starts with no speed chosen.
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
    // Items added to an empty combo box make the first one current, so this list starts at 4800.
    rtuSpeed->addItems(kPortSpeeds);
    tf->addRow(QStringLiteral("Задать скорость"), rtuSpeed);
    tf->addRow(QStringLiteral("Адрес"), makeSpin(rtu, "RTU_Addr", 1, 254, 1));
    tl->addLayout(tf);
    layout->addWidget(rtu);
    if (deviceSettings)
        addPollIntervalRow(group, layout);
    layout->addStretch(1);

    // The hidden frames are still built, so their controls exist for binding and filling.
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
    // Auto-default is off, so the button never becomes a dialog's default button.
    apply_->setAutoDefault(false);
    gl->addWidget(apply_, 0, Qt::AlignLeft);
    gl->addStretch(1);
    tabs_->addTab(global, QStringLiteral("Глобальные настройки"));

    inputOutput_ = named(new QWidget, "tsInputOut");
    const int ioIndex = tabs_->addTab(inputOutput_, QStringLiteral("Конфигурация портов Ввода-Вывода"));
    // When the profile asks, the input-output tab opens first.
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
    // Write is pinned under the whole page, apply under the global tab only.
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
    const ReadOutcome outcome = readHeldBlock(ReadKind::Options);
    if (outcome.status == ReadStatus::CrcMismatch)
        return; // the journal page is shown and the poll stays stopped
    // Any other outcome, a failed read included, still shows the options sheet.
    window_.showSheet(QString::fromLatin1(kSheetOptions));
}

void OptionsPage::onApplyClicked()
{
    if (!applySheet())
        return;
    // With globalApplyFlag the apply only sets the flag a write needs; otherwise it recolours the
    // calibration button and sets no flag.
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
    // The low byte is red, the middle green and the high blue, so 0x001388 shows as red 136, green
    // 19, blue 0.
    p.setColor(QPalette::ButtonText, QColor(calibrationColour_ & 0xFF, (calibrationColour_ >> 8) & 0xFF,
                                            (calibrationColour_ >> 16) & 0xFF));
    button->setPalette(p);
}

void OptionsPage::onWriteClicked() { writeHeldBlock(OptionsWriteButton::Page); }

void SettingsWindow::installOptionsPage()
{
    QWidget* optionsSheet = sheet(QString::fromLatin1(kSheetOptions));
    QPushButton* button = pageButton(QString::fromLatin1(kSheetOptions));
    // Without the options sheet or its button, no page is created.
    if (!optionsSheet || !button)
        return;
    auto* page = new OptionsPage(*this, session_, optionsSheet);
    page->setObjectName(QStringLiteral("optionsPage"));
    connect(button, &QPushButton::clicked, page, guard([page] { page->onPageButtonClicked(); }));
}

} // namespace luva
