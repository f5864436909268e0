/*
 * Lets the technician assign functions to the options block's inputs and relay outputs, on a sheet
 * laid out from one of two build layouts. Each input or output is an AssignmentList combo bound to
 * a field of the options block. The combo's item index is the stored code, and a combo with no
 * item is left without one. The sheet stays disabled until a good read fills the lists, and is
 * disabled again when the store no longer holds a good read of the block. The pick, open and
 * delete handlers enforce the assignment rules on screen. Apply removes duplicate input functions,
 * then packs the lists into the store.
 */
#include "platform/named.h"
#include "settings/inputoutput.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <stdexcept>

#include "blocks/blockstore.h"
#include "platform/guard.h"
#include "blocks/optionsblock.h"
#include "shell/session.h"
#include "settings/settingsframe.h"
#include "settings/settingswindow.h"
#include "platform/ui.h"

namespace luva {

namespace {

// The position in this list is the function code the input binding stores. Item 0, "not used", is
// what duplicates and resets fall back to.
QStringList craneInputs()
{
    return {
        QStringLiteral("Не используется"),
        QStringLiteral("Режим 2"),
        QStringLiteral("Режим 3"),
        QStringLiteral("Вес тары"),
        QStringLiteral("Показать инфо регистратора"),
        QStringLiteral("Блокировка"),
        QStringLiteral("Анемометр"),
        QStringLiteral("Контроль подъёма груза 1"),
        QStringLiteral("Контроль подъёма груза 2"),
        QStringLiteral("Механизм 1"),
        QStringLiteral("Механизм 2"),
        QStringLiteral("Механизм 3"),
        QStringLiteral("Механизм 4"),
        QStringLiteral("Лебёдка 1"),
        QStringLiteral("Лебёдка 2"),
        QStringLiteral("Лебёдка 3"),
        QStringLiteral("Лебёдка 4"),
        QStringLiteral("Консоль 1"),
        QStringLiteral("Консоль 2"),
        QStringLiteral("Дат. скорости"),
    };
}

// The two-winch crane has a bridge and two trolleys where the crane has mechanisms
// 1 to 3, and no speed sensor.
QStringList twoWinchInputs()
{
    // Items 0 to 8 keep their codes, and items 9 to 11 are renamed without changing their codes.
    // Removing the last item leaves 19 codes.
    QStringList items = craneInputs();
    items[9] = QStringLiteral("Мост");
    items[10] = QStringLiteral("Тележка 1");
    items[11] = QStringLiteral("Тележка 2");
    items.removeLast();
    return items;
}

// Indexed by output number minus one in buildOutputs, one caption per output row.
const QStringList kOutputCaptions{
    QStringLiteral("Запрет подъёма Л1"),
    QStringLiteral("Запрет подъёма Л2"),
    QStringLiteral("Запрет подъёма Л3"),
    QStringLiteral("Запрет подъёма Л4"),
    QStringLiteral("Ограничение скорости Л1"),
    QStringLiteral("Ограничение скорости Л2"),
    QStringLiteral("Ограничение скорости Л3"),
    QStringLiteral("Ограничение скорости Л4"),
    QStringLiteral("Запрет по слабине Л1"),
    QStringLiteral("Запрет по слабине Л2"),
    QStringLiteral("Запрет по слабине Л3"),
    QStringLiteral("Запрет по слабине Л4"),
    QStringLiteral("Дополнительный пороговый сигнал"),
    QStringLiteral("Ограничение Консоль 1"),
    QStringLiteral("Ограничение Консоль 2"),
};

// Outputs 8 to 11 never share their relay with an output picked later.
constexpr int kFirstExclusiveOutput = 8;
constexpr int kLastExclusiveOutput = 11;
// Inputs 9 and up are the rows of the external block, numbered 8 plus their own IN number.
constexpr int kFirstExternalInput = 9;

// Eight "Out" items, every main input row and every output row shown, and the external-block box
// shown. The sixteen input defaults are list indices. Among the output defaults, -1 leaves a list
// without an item.
const InputOutputLayout kCraneLayout{
    craneInputs(),
    8,
    {true, true, true, true, true, true, true, true},
    {true, true, true, true, true, true, true, true, true, true, true, true, true, true, true},
    true,
    {0, 6, 3, 1, 2, 5, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, 2, 3, 4, 4, 4, 4, 5, 6, -1, -1, -1, -1, -1},
    QStringLiteral("ПРИМЕНИТЬ"),
};

// Four "Out" items, main input rows 1 to 3 and output rows 1, 2, 5, 6, 9 and 10 shown, and no
// external-block box. Every input defaults to "not used", and outputs 1, 2, 9 and 10 default to
// Out 1 to Out 4.
const InputOutputLayout kTwoWinchLayout{
    twoWinchInputs(),
    4,
    {true, true, true, false, false, false, false, false},
    {true, true, false, false, true, true, false, false, true, true, false, false, false, false, false},
    false,
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 1, -1, -1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1, -1},
    QStringLiteral("Применить"),
};

} // namespace

// A build without an assignment sheet gets nullptr. installInputOutputSheet then skips the sheet,
// and the constructor throws if it is called anyway.
const InputOutputLayout* inputOutputLayout(AssignmentSheet sheet)
{
    switch (sheet) {
    case AssignmentSheet::Crane:
        return &kCraneLayout;
    case AssignmentSheet::TwoWinch:
        return &kTwoWinchLayout;
    case AssignmentSheet::None:
        break;
    }
    return nullptr;
}

// ---- AssignmentList ----------------------------------------------------------------------

AssignmentList::AssignmentList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    // a wheel over an unfocused list scrolls the page, never the list
    setFocusPolicy(Qt::StrongFocus);
    // The combo widens to its longest item, so long function names are not cut.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
}

// The hook runs before the popup opens, so the popup already shows the list as onOpening left it.
void AssignmentList::showPopup()
{
    if (onOpening)
        guarded(onOpening);
    QComboBox::showPopup();
}

// Delete and Backspace never reach QComboBox, and the event is accepted even when no handler is
// set, so the key goes no further.
void AssignmentList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
        if (onDeleteKey)
            guarded([&] { onDeleteKey(shift); });
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void AssignmentList::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // An ignored wheel event goes on to the parent, which lets the page scroll.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

// ---- InputOutputSheet --------------------------------------------------------------------

InputOutputSheet::InputOutputSheet(SettingsWindow& window, Session& session, QWidget* sheet)
    : BlockPage(window, session, BlockId::Options, sheet), layout_([&]() -> const InputOutputLayout& {
          // Throws if the build has no layout. installInputOutputSheet checks this first, so the
          // throw is reached only from another caller.
          const InputOutputLayout* l = inputOutputLayout(session.profile.pageRules.options.assignment);
          if (!l)
              throw std::logic_error("the build has no input and output sheet");
          return *l;
      }())
{
    setObjectName(QStringLiteral("inputOutputSheet"));
    build(sheet);
    bindLists();
    // Nothing is shown as the device's until a good read has filled the lists.
    content_->setEnabled(false);
    connect(&window_, &SettingsWindow::optionsBlockRead, this, guard([this] { fillFromBlock(); }));
    // Only changes to the options block matter here, because that is the only block this sheet
    // binds.
    connect(session_.store.get(), &BlockStore::changed, this, guard([this](BlockId id) {
                if (id == BlockId::Options)
                    followStore();
            }));
}

// Index -1 shows no item until a fill or a pick sets one.
AssignmentList* InputOutputSheet::makeList(const QString& objectName, const QStringList& items)
{
    auto* list = named(new AssignmentList, objectName);
    list->addItems(items);
    list->setCurrentIndex(-1);
    return list;
}

QWidget* InputOutputSheet::buildInputs(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Конфигурация  входов/выходов"), parent);
    auto* column = new QVBoxLayout(group);
    // Adds one labelled list named In<k> and stores it at inputs_[k-1], so main input n is k = n
    // and external input n is k = 8 + n.
    auto row = [&](int k, const QString& caption, QWidget* rowWidget) {
        auto* line = new QHBoxLayout(rowWidget);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(caption, rowWidget);
        AssignmentList* list = makeList(QStringLiteral("In%1").arg(k), layout_.inputItems);
        label->setBuddy(list);
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(list);
        inputs_[std::size_t(k - 1)] = list;
        column->addWidget(rowWidget);
    };
    for (int k = 1; k <= 8; ++k) {
        auto* rowWidget = new QWidget(group);
        row(k, QStringLiteral("Вход ПМ IN%1").arg(k), rowWidget);
        rowWidget->setVisible(layout_.mainInputRowShown[std::size_t(k - 1)]);
    }
    externalBlock_ = named(new QCheckBox(QStringLiteral("Использовать внешний БВС"), group), QStringLiteral("chbBVS"));
    externalBlock_->setVisible(layout_.externalBlockBoxShown);
    column->addWidget(externalBlock_);
    for (int n = 1; n <= 8; ++n) {
        auto* panel = named(new QWidget(group), QStringLiteral("BVS%1").arg(n));
        row(8 + n, QStringLiteral("Вход БВС IN%1").arg(n), panel);
        // External rows start hidden. The box's click or fillFromBlock shows them.
        panel->setVisible(false);
        externalRows_[std::size_t(n - 1)] = panel;
    }
    column->addStretch(1);
    auto* defaults = named(new QPushButton(QStringLiteral("По умолчанию"), group), QStringLiteral("sSpeedButton2"));
    defaults->setAutoDefault(false);
    column->addWidget(defaults, 0, Qt::AlignLeft);
    connect(defaults, &QPushButton::clicked, this, guard([this] { setInputDefaults(); }));
    return group;
}

QWidget* InputOutputSheet::buildOutputs(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Конфигурация выходов"), parent);
    auto* column = new QVBoxLayout(group);
    QStringList items;
    // Item i-1 reads "Out i", so the stored index of an output list is its relay number minus one.
    for (int i = 1; i <= layout_.outputItems; ++i)
        items << QStringLiteral("Out %1").arg(i);
    for (int k = 1; k <= kOutputCount; ++k) {
        auto* rowWidget = new QWidget(group);
        auto* line = new QHBoxLayout(rowWidget);
        line->setContentsMargins(0, 0, 0, 0);
        auto* label = new QLabel(kOutputCaptions[k - 1], rowWidget);
        AssignmentList* list = makeList(QStringLiteral("out%1").arg(k), items);
        label->setBuddy(list);
        line->addWidget(label);
        line->addStretch(1);
        line->addWidget(list);
        outputs_[std::size_t(k - 1)] = list;
        column->addWidget(rowWidget);
        rowWidget->setVisible(layout_.outputRowShown[std::size_t(k - 1)]);
    }
    column->addStretch(1);
    auto* defaults = named(new QPushButton(QStringLiteral("По умолчанию"), group), QStringLiteral("sSpeedButton1"));
    defaults->setAutoDefault(false);
    column->addWidget(defaults, 0, Qt::AlignLeft);
    connect(defaults, &QPushButton::clicked, this, guard([this] { setOutputDefaults(); }));
    return group;
}

void InputOutputSheet::build(QWidget* sheet)
{
    content_ = new QWidget(sheet);
    auto* column = new QVBoxLayout(content_);
    auto* groups = new QHBoxLayout;
    groups->addWidget(buildInputs(content_), 1);
    groups->addWidget(buildOutputs(content_), 1);
    column->addLayout(groups);
    apply_ = named(new QPushButton(layout_.applyCaption, content_), QStringLiteral("sBitBtn13"));
    apply_->setAutoDefault(false);
    apply_->setMinimumHeight(2 * apply_->fontMetrics().height());
    column->addWidget(apply_);
    column->addStretch(1);

    // The sheet's own layout is reused when it has one; otherwise a margin-less column is made for
    // it.
    QLayout* sheetLayout = sheet->layout();
    if (!sheetLayout) {
        sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
    }
    sheetLayout->addWidget(content_);
    // in view under the page area, offered while the lists are
    window_.pinButtons(sheet, {apply_}, content_);

    for (int k = 1; k <= kInputCount; ++k) {
        AssignmentList* list = input(k);
        // activated fires only on the user's own pick, never for setCurrentIndex, so fills,
        // defaults and dedup changes do not trigger the pick rules.
        connect(list, &QComboBox::activated, this, guard([this, k] { onInputPicked(k); }));
        list->onOpening = [this, k] { onInputOpening(k); };
        list->onDeleteKey = [this, k](bool shift) { onInputDelete(k, shift); };
    }
    for (int k = 1; k <= kOutputCount; ++k) {
        AssignmentList* list = output(k);
        connect(list, &QComboBox::activated, this, guard([this, k] { onOutputPicked(k); }));
        list->onOpening = [this, k] { onOutputOpening(k); };
        list->onDeleteKey = [this, k](bool shift) { onOutputDelete(k, shift); };
    }
    // the technician's click only: a fill sets the box without this rule
    connect(externalBlock_, &QCheckBox::clicked, this, guard([this](bool ticked) { onExternalBlockClicked(ticked); }));
    connect(apply_, &QPushButton::clicked, this, guard([this] { onApplyClicked(); }));
}

// ---- Fill and apply ----------------------------------------------------------------------

void InputOutputSheet::bindLists()
{
    const BlockLayout& fields = session_.store->layout(BlockId::Options);
    // The check box is bound first, so the fill sets it before fillFromBlock reads it.
    binder().bind(fields.field(options::kExternalInputBlock.name), ControlKind::Check);
    for (int k = 1; k <= kInputCount; ++k) {
        Binding& b = binder().bind(fields.field(options::kInputs[std::size_t(k - 1)].name), ControlKind::ComboIndex);
        b.belowZeroItem = 0; // 0x80 and up (0xFF: none chosen) show the first item
        b.keepsUnshown = false;
        // The binding's address is kept so onInputOpening can copy it and onOutputOpening can
        // refill from it.
        inputBindings_[std::size_t(k - 1)] = &b;
    }
    for (int k = 1; k <= kOutputCount; ++k) {
        Binding& b = binder().bind(fields.field(options::kOutputs[std::size_t(k - 1)].name), ControlKind::BitList);
        b.keepsUnshown = false;
        outputBindings_[std::size_t(k - 1)] = &b;
    }
}

// filled_ also gates Apply, which does nothing until this fill has run.
void InputOutputSheet::fillFromBlock()
{
    fillFromStore();
    // the inputs of the external block keep what the block says
    showExternalRows(externalBlock_->isChecked());
    filled_ = true;
    content_->setEnabled(true);
}

void InputOutputSheet::onApplyClicked()
{
    // Lists are scanned in input order, so the lowest-numbered holder of a function keeps it. If
    // In2 and In5 both show item 1, In5 becomes item 0. An input without an item turns any later
    // empty input into item 0.
    if (!filled_)
        return;
    // The first input with a function keeps it; later ones with the same fall back to
    // "Не используется". Inputs without an item count as one function.
    for (int i = 1; i <= kInputCount; ++i)
        for (int j = 1; j <= kInputCount; ++j)
            if (j != i && input(i)->currentIndex() != 0 && input(i)->currentIndex() == input(j)->currentIndex())
                input(j)->setCurrentIndex(0);

    const BindRefusal refusal = applyToStore();
    // A refusal keeps the lists as they are and leaves optionsApplied untouched.
    if (!refusal.ok()) {
        ui().showError(refusal.message);
        return;
    }
    window_.optionsApplied().inputOutput = true;
}

// The sheet is not enabled again here; it waits for the next optionsBlockRead.
void InputOutputSheet::followStore()
{
    // a failed read or a mismatch leaves nothing the lists could show as the device's
    if (!holdsGoodRead()) {
        filled_ = false;
        content_->setEnabled(false);
    }
}

// ---- The technician's rules ----------------------------------------------------------------

void InputOutputSheet::onInputPicked(int k)
{
    // Every other input showing the picked code goes back to item 0. Picking item 0 therefore also
    // leaves the others at 0.
    const int picked = input(k)->currentIndex();
    for (int j = 1; j <= kInputCount; ++j)
        if (j != k && input(j)->currentIndex() == picked)
            input(j)->setCurrentIndex(0);
}

void InputOutputSheet::onOutputPicked(int k)
{
    // Only outputs 8 to 11 lose a shared relay. If output 3 picks Out 2, output 9 on Out 2 is left
    // without an item, while output 4 on Out 2 keeps it.
    const int picked = output(k)->currentIndex();
    for (int j = kFirstExclusiveOutput; j <= kLastExclusiveOutput; ++j)
        if (j != k && output(j)->currentIndex() == picked)
            output(j)->setCurrentIndex(-1);
}

void InputOutputSheet::onInputOpening(int k)
{
    // An input showing a function opens on the held block's code: a byte of 0x80 and
    // up, or past the list, leaves no item.
    if (input(k)->currentIndex() < 0)
        return;
    // A copy is used so the stored binding keeps its first-item rule for ordinary fills. Refilling
    // from the held bytes replaces a pick that has not been applied yet.
    Binding opening = *inputBindings_[std::size_t(k - 1)];
    opening.belowZeroItem = -1;
    binder().fillControl(opening, session_.store->bytes(BlockId::Options));
}

void InputOutputSheet::onOutputOpening(int k)
{
    // Refills the output from the held bytes before its popup opens, replacing any pick not yet
    // applied.
    binder().fillControl(*outputBindings_[std::size_t(k - 1)], session_.store->bytes(BlockId::Options));
}

void InputOutputSheet::onInputDelete(int k, bool shift)
{
    // Input 1 goes to "not used" rather than to no item, and Shift sets every input to "not used".
    if (k == 1) {
        input(1)->setCurrentIndex(0);
        if (shift)
            for (AssignmentList* list : inputs_)
                list->setCurrentIndex(0);
        return;
    }
    // Any other input is left without an item.
    input(k)->setCurrentIndex(-1);
    if (shift)
        for (AssignmentList* list : outputs_)
            list->setCurrentIndex(-1);
}

void InputOutputSheet::onOutputDelete(int k, bool shift)
{
    // Without Shift only this output is emptied; with Shift every output is.
    output(k)->setCurrentIndex(-1);
    if (shift)
        for (AssignmentList* list : outputs_)
            list->setCurrentIndex(-1);
}

// Ticking the box sets inputs 9 to 16 to "not used". Unticking only hides their rows, so their
// picks remain and are still applied.
void InputOutputSheet::onExternalBlockClicked(bool ticked)
{
    showExternalRows(ticked);
    if (ticked)
        for (int k = kFirstExternalInput; k <= kInputCount; ++k)
            input(k)->setCurrentIndex(0);
}

void InputOutputSheet::setInputDefaults()
{
    for (int k = 1; k <= kInputCount; ++k)
        input(k)->setCurrentIndex(layout_.inputDefaults[std::size_t(k - 1)]);
}

void InputOutputSheet::setOutputDefaults()
{
    for (int k = 1; k <= kOutputCount; ++k)
        output(k)->setCurrentIndex(layout_.outputDefaults[std::size_t(k - 1)]);
}

void InputOutputSheet::showExternalRows(bool shown)
{
    for (QWidget* row : externalRows_)
        row->setVisible(shown);
}

// ---- In the settings window ------------------------------------------------------------------

void SettingsWindow::installInputOutputSheet()
{
    // The sheet is placed in the tsInputOut child of the options page. Without that child or a
    // build layout, no InputOutputSheet is made.
    QWidget* page = sheet(QString::fromLatin1(kSheetOptions));
    QWidget* target = page ? page->findChild<QWidget*>(QStringLiteral("tsInputOut")) : nullptr;
    if (!target || !inputOutputLayout(session_.profile.pageRules.options.assignment))
        return; // the build hides the sheet: its bytes go back as read
    new InputOutputSheet(*this, session_, target);
}

} // namespace luva
