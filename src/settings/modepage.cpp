/*
 * Builds the mode sheet's controls, binds each one to a field of the build's mode block layout,
 * and moves values between the cached block, the controls and the plain checks in modecheck. A tab
 * change reads that mode's block through BlockPage and shows it; an apply collects every bound
 * value, packs it into a copy of the cached block, runs checkModeBlock, then stores with
 * completeModeBlock and an optional extension. The capacity grid's boxes, texts and captions go
 * through a CapacityPicture snapshot: picture() takes it, a rule edits it, setPicture() writes
 * back only what differs. The groups stand in one to three columns, chosen from widths measured
 * once and kept in neededWidth_.
 */
#include "platform/named.h"
#include "settings/modepage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include "platform/guard.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "platform/textfit.h"
#include "platform/ui.h"
#include "platform/wheelguard.h"

namespace luva {

namespace {

// Control names are ASCII, so Latin-1 gives the QString used for findChild and as the key in
// labels_.
QString name(const char* control) { return QString::fromLatin1(control); }

// A length limit on typing only: text set by the page is never cut.
class TypedLength : public QValidator {
public:
    TypedLength(int max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int&) const override
    {
        // With max_ 6, "9999,9" is accepted, and a seventh typed character leaves the input
        // Invalid, so the keystroke is rejected.
        return input.size() <= max_ ? Acceptable : Invalid;
    }

private:
    int max_;
};

// Applies only to the crane and channel capacity edits, the ones built with typedLimit set.
constexpr int kTypedCapacityLength = 6; // "9999,9"
// The equipment item at which updateSpreaderBox shows chbSpreder.
constexpr int kSpreaderItem = 6;

// GTok: byte 52 bits 2 and 3 as one item (no field of its own in the layout).
constexpr Field kCurrentInfo{"currentInfo", "GTok", 52, FieldType::Bits, 2, 2, {}, Shown::Index};

// Used instead of craneEquipmentItems() when the build's page has 4 equipment items.
const QStringList kTwoWinchEquipment{
    QStringLiteral("0 - Специальный"),
    QStringLiteral("1 - Крюк"),
    QStringLiteral("2 - Захват, магнит, грейфер"),
    QStringLiteral("3 - Траверса"),
};


} // namespace

// The kind and caption style come from the profile's mode layout. The Shift test is a callable, so
// the apply reads the keys when it runs.
ModePage::ModePage(SettingsWindow& window, Session& session, QWidget* sheet)
    : BlockPage(window, session, modeBlockId(1), sheet),
      kind_(ModePageKind::of(session.profile.layouts.mode)),
      style_(captionStyleOf(session.profile.layouts.mode)),
      shiftHeld_([] { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); })
{
    // build creates the controls and fills labels_, which hideForBuild relies on, so the three
    // calls must keep this order.
    build(sheet);
    bindFields();
    hideForBuild();
    // The apply and write stay in view under the page area; the apply is offered only
    // while the page's fields are.
    window_.pinButtons(sheet, {writeButton_});
    window_.pinButtons(content_, {applyButton_}, content_);
    // Kept here: the filter also sees the view's events while the window is destroyed.
    pageView_ = window_.pageView();
    // Page area resizes arrive in eventFilter, which re-arranges the group columns.
    pageView_->installEventFilter(this);
    // Another window's read or change of the shown mode's block: the page follows it.
    connect(session_.store.get(), &BlockStore::changed, this, guard([this](BlockId id) {
                // Ignored while this page's own store call runs, while no tab is selected, and for
                // any block other than the shown mode's.
                if (inOwnStoreCall() || tabs_->currentIndex() < 0 || id != selectedBlock())
                    return;
                // A block that is read, changed or written is shown again. Any other state
                // disables the controls, so values from an unfinished read cannot be edited.
                const BlockState state = session_.store->state(id);
                if (state == BlockState::Read || state == BlockState::Changed || state == BlockState::Written)
                    showBlock();
                else
                    content_->setEnabled(false);
            }));
    // The window may have no caption timer. When it has one, captions are refreshed only while the
    // mode sheet is on view.
    if (QTimer* timer = window_.captionTimer())
        connect(timer, &QTimer::timeout, this, guard([this] {
                    if (window_.currentSheet() == QLatin1String(kSheetMode))
                        refreshCaptions();
                }));
}

// ---- Building the controls -------------------------------------------------------------

QCheckBox* ModePage::box(QWidget* parent, const char* control, const QString& caption)
{
    // Named like the other controls, so the binder and findChild can find it by its object name.
    return named(new QCheckBox(caption, parent), control);
}

QSpinBox* ModePage::spin(const char* control)
{
    // The range comes from the field's limits. A field limited to -125..125 gives a spin edit that
    // accepts exactly those values.
    const Range l = limits(*kind_.blockLayout().byControl(control));
    auto* s = named(new QSpinBox, control);
    s->setRange(int(l.min), int(l.max));
    // Wide enough for "-125" plus a fixed 34 pixels.
    s->setMinimumWidth(s->fontMetrics().horizontalAdvance(QStringLiteral("-125")) + 34);
    guardWheel(s);
    return s;
}

QLineEdit* ModePage::tonnesEdit(const char* control, bool typedLimit)
{
    auto* e = named(new QLineEdit, control);
    // Only the crane and channel capacities limit typing. Winch capacities and device weights are
    // built without the limit.
    if (typedLimit)
        e->setValidator(new TypedLength(kTypedCapacityLength, e));
    // Sized to hold "9 999,99", the widest text the page expects.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("9 999,99")) + 10);
    return e;
}

QGroupBox* ModePage::radioGroup(QWidget* parent, const char* control, const QString& title,
                                const QStringList& items)
{
    auto* group = named(new QGroupBox(title, parent), control);
    auto* layout = new QHBoxLayout(group);
    layout->setContentsMargins(6, 2, 6, 2);
    // Each button's id in the QButtonGroup is its item index, which is the value the binding
    // stores.
    auto* buttons = new QButtonGroup(group);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], group);
        buttons->addButton(r, i);
        layout->addWidget(r);
    }
    layout->addStretch(1);
    // Starts disabled. updateGroups enables it only while its module box is ticked.
    group->setEnabled(false);
    return group;
}

void ModePage::guardWheel(QWidget* editor)
{
    // Scrolling the page never edits a device parameter.
    wheelOnlyWhenFocused(editor);
}

bool ModePage::eventFilter(QObject* watched, QEvent* event)
{
    if (pageView_ && watched == pageView_ && event->type() == QEvent::Resize)
        arrange(pageView_->width());
    // Compared with the bound box, so before bindFields runs bound returns null and nothing
    // matches. The two-winch caption style skips the announcement.
    if (event->type() == QEvent::MouseButtonRelease && watched == bound<QCheckBox>(QStringLiteral("chbChannel4"))
        && style_ != CaptionStyle::TwoWinch) {
        // Channel 4 announces itself when the mouse button is released over it.
        guarded([this] { session_.announce(QStringLiteral("Chanel4")); });
    }
    return QObject::eventFilter(watched, event);
}

void ModePage::build(QWidget* sheet)
{
    sheet_ = sheet;
    // The profile can ask for upper-case captions on the apply and write buttons.
    const bool upper = session_.profile.pageRules.mode.capitalCaptions;
    auto* root = new QVBoxLayout(sheet);

    auto* modes = new QGroupBox(QStringLiteral("Режимы"), sheet);
    auto* modesLayout = new QHBoxLayout(modes);
    // One tab per mode block, and tab index + 1 is the mode number; with modeBlocks 3 the tabs
    // read modes 1 to 3.
    tabs_ = named(new QTabBar(modes), "TabControl1");
    tabs_->setShape(QTabBar::RoundedWest);
    tabs_->setExpanding(false);
    // Otherwise a wheel event over the tabs would change currentIndex, and currentChanged would
    // read another mode.
    guardWheel(tabs_); // a wheel over the tabs must not start a read of another mode
    for (int m = 1; m <= session_.profile.modeBlocks; ++m)
        tabs_->addTab(QStringLiteral("Режим №%1").arg(m));
    modesLayout->addWidget(tabs_, 0, Qt::AlignTop);

    content_ = new QWidget(modes);
    // The groups stand in columns: side by side where the page area is wide enough,
    // one above the other where it is not (arrange()).
    auto* left = new QVBoxLayout(content_);
    left->setContentsMargins(4, 0, 0, 0);

    auto* equipmentRow = new QHBoxLayout;
    auto* equipmentLabel = new QLabel(QStringLiteral("Грузозахватный орган"), content_);
    equipment_ = named(new QComboBox(content_), "chbEquipment");
    // The count of 4 selects the two-winch list; any other count takes the crane list.
    equipment_->addItems(kind_.equipmentItems == 4 ? kTwoWinchEquipment : craneEquipmentItems());
    guardWheel(equipment_);
    labels_.insert(QStringLiteral("chbEquipment"), equipmentLabel);
    equipmentRow->addWidget(equipmentLabel);
    equipmentRow->addWidget(equipment_);
    equipmentRow->addStretch(1);
    left->addLayout(equipmentRow);
    // The thresholds group must stay last: placeGroups gives the last group its own column.
    groups_ = {buildCapacityGroup(content_), buildWinchThresholds(content_), buildModules(content_),
               buildFunctions(content_), buildThresholds(content_)};
    extensionBox_ = new QWidget(content_);
    extensionArea_ = new QVBoxLayout(extensionBox_);
    extensionArea_->setContentsMargins(0, 0, 0, 0);
    auto* columnRow = new QHBoxLayout;
    // Each column is an empty layout in one row; placeGroups fills them.
    for (QVBoxLayout*& column : columns_) {
        column = new QVBoxLayout;
        columnRow->addLayout(column);
    }
    columnRow->addStretch(1);
    left->addLayout(columnRow);
    // Starts with one column; arrange later picks the count the page area allows.
    placeGroups(1);
    applyButton_ = named(new QPushButton(upper ? QStringLiteral("ПРИМЕНИТЬ") : QStringLiteral("Применить"),
                                         content_),
                         "bbRegSet");
    applyButton_->setAutoDefault(false);
    left->addWidget(applyButton_, 0, Qt::AlignLeft);
    left->addStretch(1);
    modesLayout->addWidget(content_, 1);
    modesLayout->addStretch(0);
    root->addWidget(modes);

    writeButton_ = named(new QPushButton(upper ? QStringLiteral("ЗАПИСАТЬ РЕЖИМ В ЛУВА")
                                               : QStringLiteral("Записать режим в ЛУВА"),
                                         sheet),
                         "sBitBtn7");
    writeButton_->setAutoDefault(false);
    // Stays off until an apply succeeds, so only an applied block can be written.
    writeButton_->setEnabled(false);
    root->addWidget(writeButton_, 0, Qt::AlignLeft);
    root->addStretch(1);

    connect(tabs_, &QTabBar::currentChanged, this, guard([this] { readSelectedMode(); }));
    connect(applyButton_, &QPushButton::clicked, this, guard([this] { onApplyClicked(); }));
    connect(writeButton_, &QPushButton::clicked, this, guard([this] { onWriteClicked(); }));
    connect(equipment_, &QComboBox::activated, this, guard([this](int item) { onEquipmentActivated(item); }));
    // Finds the box by object name anywhere under the sheet.
    auto checkBox = [sheet](const char* control) { return sheet->findChild<QCheckBox*>(name(control)); };
    // Each capacity box and the CapacityBox value that clickCapacityBox is given for it.
    const std::pair<const char*, CapacityBox> capacityBoxes[] = {
        {"chbChannel1", CapacityBox::Channel1}, {"chbChannel2", CapacityBox::Channel2},
        {"chbChannel3", CapacityBox::Channel3}, {"chbChannel4", CapacityBox::Channel4},
        {"cnbLeb1", CapacityBox::Winch1},       {"cnbLeb2", CapacityBox::Winch2},
    };
    // The user's clicks only: a fill sets the boxes without running these rules.
    for (const auto& [control, which] : capacityBoxes)
        connect(checkBox(control), &QCheckBox::clicked, this, guard([this, which = which] { onBoxClicked(which); }));
    // The filter lets the page see the mouse release on this box (see eventFilter).
    checkBox("chbChannel4")->installEventFilter(this);
    // Ticking or clearing a module box enables or disables its radio group at once.
    for (const char* moduleBox : {"DopIndic", "TokModul", "BVS"})
        connect(checkBox(moduleBox), &QCheckBox::clicked, this, guard([this] { updateGroups(); }));
    connect(checkBox("chbFuncAllWork"), &QCheckBox::clicked, this,
            guard([this] { session_.announce(QStringLiteral("AllWork")); }));
}

QWidget* ModePage::buildCapacityGroup(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Грузоподъёмность, т "), parent);
    auto* grid = new QGridLayout(group);

    auto* relayLabel = new QLabel(QStringLiteral("Управление"), group);
    auto* relay = named(new QComboBox(group), "cbRelayCnt");
    relay->addItems({QStringLiteral("Своим реле"), QStringLiteral("Всеми реле")});
    auto* brutto = named(new QComboBox(group), "cbBrutto");
    brutto->addItems({QStringLiteral("Миди"), QStringLiteral("Нетто")});
    for (QComboBox* c : {relay, brutto})
        guardWheel(c);
    auto* craneLabel = new QLabel(QStringLiteral("Кран"), group);
    QLineEdit* crane = tonnesEdit("eSumGruz", true);
    grid->addWidget(relayLabel, 0, 0);
    grid->addWidget(relay, 0, 1, 1, 2);
    grid->addWidget(brutto, 0, 3, 1, 3);
    grid->addWidget(craneLabel, 0, 6, 1, 2, Qt::AlignRight);
    grid->addWidget(crane, 0, 8);

    // Creates the caption labels L1 to L6 and keeps label k at captions_[k - 1], the order
    // picture() and setPicture() use.
    auto caption = [&](int k) {
        auto* l = named(new QLabel(group), QStringLiteral("L%1").arg(k).toLatin1().constData());
        l->setMinimumWidth(l->fontMetrics().horizontalAdvance(QStringLiteral("Лебёдка 4")));
        captions_[std::size_t(k - 1)] = l;
        return l;
    };
    // One row per winch pair: channel, winch of the two, channel; each its caption,
    // its box and its capacity.
    for (int pair = 0; pair < 2; ++pair) {
        const int row = pair + 1;
        // pair 0 gives channels 1 and 2 around winch 1 with captions L1, L5, L2; pair 1 gives
        // channels 3 and 4 around winch 2 with captions L3, L6, L4.
        const int a = 2 * pair + 1, b = 2 * pair + 2;
        grid->addWidget(caption(a), row, 0);
        grid->addWidget(box(group, QStringLiteral("chbChannel%1").arg(a).toLatin1().constData()), row, 1);
        grid->addWidget(tonnesEdit(QStringLiteral("eGruz%1").arg(a).toLatin1().constData(), true), row, 2);
        grid->addWidget(caption(5 + pair), row, 3);
        grid->addWidget(box(group, QStringLiteral("cnbLeb%1").arg(pair + 1).toLatin1().constData()), row, 4);
        grid->addWidget(tonnesEdit(QStringLiteral("eGruzL%1").arg(pair + 1).toLatin1().constData(), false),
                        row, 5);
        grid->addWidget(caption(b), row, 6);
        grid->addWidget(box(group, QStringLiteral("chbChannel%1").arg(b).toLatin1().constData()), row, 7);
        grid->addWidget(tonnesEdit(QStringLiteral("eGruz%1").arg(b).toLatin1().constData(), true), row, 8);
    }
    grid->addWidget(box(group, "chbFunSwitch", QStringLiteral("Козловой кран с консолями")), 3, 0, 1, 5);
    // Hidden until equipment item 6 is picked (updateSpreaderBox).
    spreader_ = box(group, "chbSpreder", QStringLiteral("Спредер с одной лебёдкой"));
    spreader_->setVisible(false);
    grid->addWidget(spreader_, 3, 5, 1, 4);
    grid->setColumnStretch(9, 1);
    return group;
}

QWidget* ModePage::buildWinchThresholds(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Пороги по лебёдкам, % "), parent);
    auto* grid = new QGridLayout(group);
    // Four winches, each with a slow-down and a slack threshold. Their labels go into labels_ so
    // hideForBuild can hide them together with the spin edits.
    for (int k = 1; k <= 4; ++k) {
        const QByteArray low = QStringLiteral("LowSpeed%1").arg(k).toLatin1();
        const QByteArray slack = QStringLiteral("StopUnload%1").arg(k).toLatin1();
        auto* lowLabel = new QLabel(QStringLiteral("Снижение скорости Л%1").arg(k), group);
        auto* slackLabel = new QLabel(QStringLiteral("Запрет по слабине Л%1").arg(k), group);
        labels_.insert(QString::fromLatin1(low), lowLabel);
        labels_.insert(QString::fromLatin1(slack), slackLabel);
        grid->addWidget(lowLabel, k - 1, 0);
        grid->addWidget(spin(low.constData()), k - 1, 1);
        grid->addWidget(slackLabel, k - 1, 2);
        grid->addWidget(spin(slack.constData()), k - 1, 3);
    }
    grid->addWidget(box(group, "chbLowSpeed_Inv", QStringLiteral("Инверсия работы реле скорости")), 4, 0, 1, 2);
    grid->addWidget(box(group, "chbUnload_Inv", QStringLiteral("Инверсия работы реле слабины")), 4, 2, 1, 2);
    grid->setColumnStretch(4, 1);
    return group;
}

QWidget* ModePage::buildModules(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Дополнительные модулии и блоки"), parent);
    auto* grid = new QGridLayout(group);
    grid->addWidget(box(group, "DopIndic", QStringLiteral("Дополнительные индикаторы")), 0, 0);
    grid->addWidget(radioGroup(group, "GInd", QStringLiteral("Индикация по:"),
                               {QStringLiteral("лебёдкам"), QStringLiteral("каналам")}),
                    0, 1);
    grid->addWidget(box(group, "TokModul", QStringLiteral("Токовые модули (4-20)")), 1, 0);
    grid->addWidget(radioGroup(group, "GTok", QStringLiteral("Информация по:"),
                               {QStringLiteral("лебёдкам"), QStringLiteral("каналам"), QStringLiteral("крану")}),
                    1, 1);
    // The input block box and its placement group start hidden.
    QCheckBox* inputBlock = box(group, "BVS", QStringLiteral("Блок входных сигналов"));
    QGroupBox* place = radioGroup(group, "GBVS", QStringLiteral("Расположение"),
                                  {QStringLiteral("внутри"), QStringLiteral("внешний")});
    inputBlock->setVisible(false);
    place->setVisible(false);
    grid->addWidget(inputBlock, 2, 0);
    grid->addWidget(place, 2, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* ModePage::buildThresholds(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Пороги, % "), parent);
    auto* grid = new QGridLayout(group);
    const std::pair<const char*, const char*> rows[] = {
        {"PrevStop", "Предварительный останов"},
        {"Stop", "Запрет по значению Qср"},
        {"StopMax", "Запрет по значению Qмакс"},
        {"UpEnable", "Разрешение подъёма"},
        {"Perekos", "Смещение центра тяжести"},
        {"Perekos2", "Запрет по перекосу"},
        {"CycleStart", "Начало цикла регистрации"},
        {"CycleEnd", "Конец цикла регистрации"},
        {"NullDown", "Уход нуля вниз"},
        {"NullUp", "Уход нуля вверх"},
        {"PerIndFix", "Отображение нагрузки при снижении"},
        {"DopPorog", "Дополнительный пороговый сигнал"},
        {"PsSound", "Порог звуковой сигнализации"},
    };
    // The caption column is as wide as its longest caption on two lines.
    QStringList texts;
    // Collected from all 13 threshold captions and the 4 weight captions, so every caption in the
    // group gets one width.
    for (const auto& row : rows)
        texts << QString::fromUtf8(row.second);
    for (int k = 1; k <= 4; ++k)
        texts << QStringLiteral("Вес грузозахватного органа Л%1 в тоннах").arg(k);
    // The width at which the longest of these texts fits on two lines; each label wraps and is
    // given this minimum width.
    const int captionWidth = widthForLines(group->fontMetrics(), texts, 2);
    int row = 0;
    for (const auto& [control, text] : rows) {
        auto* label = new QLabel(QString::fromUtf8(text), group);
        label->setWordWrap(true);
        label->setMinimumWidth(captionWidth);
        labels_.insert(name(control), label);
        grid->addWidget(label, row, 0);
        grid->addWidget(spin(control), row, 1);
        ++row;
    }
    // The four device weights Edit1 to Edit4, shown with two decimals and no typed length limit.
    for (int k = 1; k <= 4; ++k) {
        const QByteArray control = QStringLiteral("Edit%1").arg(k).toLatin1();
        auto* label = new QLabel(QStringLiteral("Вес грузозахватного органа Л%1 в тоннах").arg(k), group);
        label->setWordWrap(true);
        label->setMinimumWidth(captionWidth);
        labels_.insert(QString::fromLatin1(control), label);
        grid->addWidget(label, row, 0);
        grid->addWidget(tonnesEdit(control.constData(), false), row, 1);
        ++row;
    }
    grid->setColumnStretch(0, 1);
    return group;
}

QWidget* ModePage::buildFunctions(QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral(" Функции управления программой"), parent);
    auto* layout = new QVBoxLayout(group);
    const std::pair<const char*, const char*> rows[] = {
        {"chbFuncPerekos", "Контроль перекоса"},
        {"chbFuncPrevStop", "Предварительный останов"},
        {"chbFuncAutoCor", "Автокоррекция нормировки"},
        {"Sound", "Звуковая сигнализация слабины"},
        {"chbFuncAllWork", "Совместная работа лебёдок"},
        {"chbFuncIndFix", "Фиксация макс. нагрузки на индикаторе"},
        {"BipPower", "Откл. сигнализацию нагрузки при включении"},
    };
    // One box per function; bindFields later binds each box by its name.
    for (const auto& [control, text] : rows)
        layout->addWidget(box(group, control, QString::fromUtf8(text)));
    return group;
}

// Hides every control the profile names for this build, and its caption when labels_ has one;
// names with no matching control are skipped.
void ModePage::hideForBuild()
{
    for (const QString& c : session_.profile.pageRules.mode.hiddenControls) {
        if (QWidget* w = sheet_->findChild<QWidget*>(c))
            w->setVisible(false);
        if (QLabel* label = labels_.value(c))
            label->setVisible(false);
    }
}

// Places the groups in `columns` columns. The extension box goes in the third column when there
// are 3 columns, otherwise under the columns.
void ModePage::placeGroups(int columns)
{
    auto* page = static_cast<QVBoxLayout*>(content_->layout());
    // Deleting the QLayoutItem frees only the layout's entry; the group widgets are not deleted
    // and are placed again below.
    for (QVBoxLayout* column : columns_)
        while (QLayoutItem* item = column->takeAt(0))
            delete item; // the groups stay; their places and the closing stretches go
    page->removeWidget(extensionBox_);
    // Does nothing when the box is not in the page layout yet, as on the first placement.
    const bool besideExtension = columns >= 3;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        // The thresholds take the second column, the rest the first.
        const bool thresholds = i + 1 == groups_.size();
        // With 1 column all five groups go in column 0; with 2 or 3 the thresholds move to column
        // 1.
        QVBoxLayout* column = columns_[thresholds && columns >= 2 ? 1 : 0];
        column->addWidget(groups_[i], 0, thresholds ? Qt::Alignment() : Qt::AlignLeft);
    }
    if (besideExtension)
        columns_[2]->addWidget(extensionBox_);
    else
        page->insertWidget(2, extensionBox_); // under the columns
    // A closing stretch in each column keeps the groups at the top.
    for (QVBoxLayout* column : columns_)
        column->addStretch(1);
    placedColumns_ = columns;
}

// Picks the largest column count whose measured width fits `viewWidth`, and places the groups
// again only when that count changes.
void ModePage::arrange(int viewWidth)
{
    if (arranging_)
        return;
    // Placing groups can resize the page area, and that resize would come back here through
    // eventFilter; the flag ends such a nested call at once.
    const QScopedValueRollback<bool> busy(arranging_, true);
    // A third column exists only when an extension with a widget is set.
    const bool extended = extension_ && extension_->widget();
    const int most = extended ? 3 : 2;
    // A zero width for one column means nothing has been measured; setExtension clears the widths
    // so they are measured again.
    if (neededWidth_[1] == 0) {
        // What the sheet adds around the groups' columns, measured once on one column.
        placeGroups(1);
        // What the sheet adds around content_, measured with one column and added to each column
        // count's width.
        const int around = sheet_->minimumSizeHint().width() - content_->minimumSizeHint().width();
        for (int n = 1; n <= most; ++n) {
            placeGroups(n);
            for (QVBoxLayout* column : columns_) {
                // The layouts are invalidated so that minimumSizeHint reflects the placement just
                // made rather than a cached one.
                column->invalidate();
                if (auto* row = qobject_cast<QLayout*>(column->parent()))
                    row->invalidate();
            }
            content_->layout()->invalidate();
            neededWidth_[std::size_t(n)] = around + content_->minimumSizeHint().width();
        }
        // Measuring left the groups in `most` columns, so clearing the count makes the check below
        // place the chosen layout.
        placedColumns_ = 0;
    }
    // Example: widths 600, 900 and 1200 for 1 to 3 columns and a 1000-pixel view give 2 columns; a
    // view narrower than every width gets 1.
    int columns = 1;
    for (int n = 2; n <= most; ++n)
        if (neededWidth_[std::size_t(n)] <= viewWidth)
            columns = n;
    if (columns != placedColumns_)
        placeGroups(columns);
}

// ---- The bindings ------------------------------------------------------------------------

void ModePage::bindFields()
{
    // Binds every field that has a control: first the tonnes texts, then the rest by how the field
    // is shown, then the radio group that has no field of its own.
    const BlockLayout& layout = kind_.blockLayout();
    FieldBinder& fields = binder();
    // Every control keeps its field's bytes until it is changed; the fill shows what it
    // can (a list item beyond the list as none, a number clamped into its spin edit).
    auto keep = [](Binding& b) -> Binding& {
        b.keepsFilled = FilledKeeping::UntilTouched;
        b.keepsUnshown = false;
        return b;
    };
    // The capacities and weights first, in the order the check names their refusals.
    std::vector<const Field*> tonnes;
    for (const Field& f : mode::kChannelCapacity)
        tonnes.push_back(&layout.field(f.name));
    tonnes.push_back(&layout.field(mode::kCraneCapacity.name));
    for (const Field& f : mode::kWinchCapacity)
        tonnes.push_back(&layout.field(f.name));
    for (const Field& f : mode::kDeviceWeight)
        tonnes.push_back(&layout.field(f.name));
    for (const Field* f : tonnes) {
        Binding& b = keep(fields.bind(*f, ControlKind::NumberText));
        // Tonnes2 fields read and show two decimals; all other tonnes fields show one.
        b.decimals = f->shown == Shown::Tonnes2 ? 2 : 1;
        b.groups = Groups::Shown;
        b.checksField = true;
    }
    // Fields without a control, and fields already bound above, are skipped. A one-bit index
    // becomes a radio group; a wider index becomes a list.
    for (const Field& f : layout.fields()) {
        if (!f.control || fields.find(f))
            continue;
        if (f.shown == Shown::Check)
            keep(fields.bind(f, ControlKind::Check));
        else if (f.shown == Shown::Percent)
            keep(fields.bind(f, ControlKind::Spin));
        else if (f.shown == Shown::Index)
            keep(fields.bind(f, f.type == FieldType::Bit ? ControlKind::RadioGroup : ControlKind::ComboIndex));
    }
    // Only layouts with a currentByChannels field bind GTok. Its item is read and stored through
    // ModeBlockView instead of through a single field.
    if (layout.has("currentByChannels")) {
        Binding& info = keep(fields.bind(kCurrentInfo, ControlKind::RadioGroup));
        info.readsNumber = [&layout](const BlockReader& reader) -> qint64 {
            // The view is built on a copy, so reading the item leaves the reader's bytes
            // unchanged.
            QByteArray copy = reader.bytes();
            return ModeBlockView(copy, layout).currentInfoItem();
        };
        info.storesNumber = [&layout](BlockView& view, qint64 item) {
            return ModeBlockView(view.bytes(), layout).setCurrentInfoItem(int(item));
        };
    }
}

// Returns null when no binding has this control name. The cast does not check the widget's type,
// so callers must ask for the type the control was built as.
template <class W> W* ModePage::bound(const QString& control) const
{
    const Binding* b = binder().byControl(control);
    return b ? static_cast<W*>(b->control) : nullptr;
}

// ---- Values between the controls and the plain page --------------------------------

ModePageState ModePage::pageState() const
{
    ModePageState s;
    for (const Binding& b : binder().bindings()) {
        const QString c = b.control->objectName();
        const QVariant shown = FieldBinder::controlState(b);
        switch (b.kind) {
        case ControlKind::NumberText:
            s.texts.insert(c, shown.toString());
            break;
        case ControlKind::Check:
            s.boxes.insert(c, shown.toBool());
            break;
        default:
            s.numbers.insert(c, shown.toInt());
            break;
        }
        if (b.touched)
            s.touched.insert(c);
    }
    return s;
}

// Sets only the controls whose value `state` holds, each in the map that matches its kind.
// Controls named in touched are marked touched even when their value was not changed.
void ModePage::applyRuleState(const ModePageState& state)
{
    for (Binding& b : binder().bindings()) {
        const QString c = b.control->objectName();
        if (b.kind == ControlKind::NumberText && state.texts.contains(c))
            FieldBinder::setControlState(b, state.texts.value(c));
        else if (b.kind == ControlKind::Check && state.boxes.contains(c))
            FieldBinder::setControlState(b, state.boxes.value(c));
        else if (b.kind != ControlKind::NumberText && b.kind != ControlKind::Check && state.numbers.contains(c))
            FieldBinder::setControlState(b, state.numbers.value(c));
        if (state.touched.contains(c))
            FieldBinder::touch(b);
    }
}

// A snapshot of the capacity grid: channel ticks, texts and enabled state, winch ticks, texts and
// visibility, the spreader tick and the six captions.
CapacityPicture ModePage::picture() const
{
    CapacityPicture p;
    for (int k = 0; k < 4; ++k) {
        p.channelTicked[std::size_t(k)] = bound<QCheckBox>(QStringLiteral("chbChannel%1").arg(k + 1))->isChecked();
        QLineEdit* e = bound<QLineEdit>(QStringLiteral("eGruz%1").arg(k + 1));
        p.channelText[std::size_t(k)] = e->text();
        p.channelEnabled[std::size_t(k)] = e->isEnabled();
    }
    for (int k = 0; k < 2; ++k) {
        p.winchTicked[std::size_t(k)] = bound<QCheckBox>(QStringLiteral("cnbLeb%1").arg(k + 1))->isChecked();
        QLineEdit* e = bound<QLineEdit>(QStringLiteral("eGruzL%1").arg(k + 1));
        p.winchText[std::size_t(k)] = e->text();
        p.winchVisible[std::size_t(k)] = !e->isHidden();
    }
    p.spreaderTicked = spreader_->isChecked();
    for (std::size_t k = 0; k < 6; ++k)
        p.captions[k] = captions_[k]->text();
    return p;
}

void ModePage::setPicture(const CapacityPicture& p)
{
    // A box is ticked or cleared only when its tick differs from the snapshot, and only then
    // marked touched, so an unchanged box keeps its stored bytes.
    auto setBox = [this](const QString& control, bool ticked) {
        Binding* b = binder().byControl(control);
        auto* box = static_cast<QCheckBox*>(b->control);
        if (box->isChecked() != ticked) {
            box->setChecked(ticked);
            FieldBinder::touch(*b);
        }
    };
    for (int k = 0; k < 4; ++k) {
        setBox(QStringLiteral("chbChannel%1").arg(k + 1), p.channelTicked[std::size_t(k)]);
        QLineEdit* e = bound<QLineEdit>(QStringLiteral("eGruz%1").arg(k + 1));
        if (e->text() != p.channelText[std::size_t(k)])
            e->setText(p.channelText[std::size_t(k)]);
        e->setEnabled(p.channelEnabled[std::size_t(k)]);
    }
    for (int k = 0; k < 2; ++k) {
        setBox(QStringLiteral("cnbLeb%1").arg(k + 1), p.winchTicked[std::size_t(k)]);
        QLineEdit* e = bound<QLineEdit>(QStringLiteral("eGruzL%1").arg(k + 1));
        if (e->text() != p.winchText[std::size_t(k)])
            e->setText(p.winchText[std::size_t(k)]);
        // A winch edit is only ever shown here, never hidden.
        if (p.winchVisible[std::size_t(k)] && e->isHidden())
            e->setVisible(true);
    }
    for (std::size_t k = 0; k < 6; ++k)
        if (captions_[k]->text() != p.captions[k])
            captions_[k]->setText(p.captions[k]);
}

void ModePage::updateGroups()
{
    // Each radio group is enabled only while its module box is ticked.
    bound<QGroupBox>(QStringLiteral("GInd"))->setEnabled(bound<QCheckBox>(QStringLiteral("DopIndic"))->isChecked());
    bound<QGroupBox>(QStringLiteral("GTok"))->setEnabled(bound<QCheckBox>(QStringLiteral("TokModul"))->isChecked());
    bound<QGroupBox>(QStringLiteral("GBVS"))->setEnabled(bound<QCheckBox>(QStringLiteral("BVS"))->isChecked());
}

void ModePage::updateSpreaderBox() { spreader_->setVisible(equipment_->currentIndex() == kSpreaderItem); }

// ---- Handlers ----------------------------------------------------------------------------

int ModePage::selectedMode() const { return tabs_->currentIndex() + 1; }

// Tab index 0 is mode 1; with no tab selected this gives mode 0.
BlockId ModePage::selectedBlock() const { return modeBlockId(selectedMode()); }

void ModePage::onPageButtonClicked()
{
    // Shows the sheet first, then reads the mode of the selected tab.
    window_.showSheet(QString::fromLatin1(kSheetMode));
    readSelectedMode();
}

void ModePage::readSelectedMode()
{
    const int index = tabs_->currentIndex();
    if (index < 0)
        return;
    // Tab 0 reads block modeBlockId(1) but sends "ZuDuRegim 0": the word carries the zero-based
    // tab index.
    setBlockId(modeBlockId(index + 1));
    ReadOptions options = readOptions(ReadKind::Mode);
    options.wordBefore = QStringLiteral("ZuDuRegim %1").arg(index);
    if (!readBlock(ReadKind::Mode, options)) {
        // What the page shows is another read's: it is not offered for editing.
        content_->setEnabled(false);
        return;
    }
    showBlock();
}

void ModePage::showBlock()
{
    // Fills the controls, then updates the visibility and enablement that depend on their values,
    // then passes the block to any extension, then offers the controls for editing.
    fillFromStore();
    updateSpreaderBox();
    updateGroups();
    if (extension_)
        extension_->fill(session_.store->bytes(blockId()));
    content_->setEnabled(true);
}

void ModePage::setExtension(ModePageExtension* extension)
{
    // The widget joins extensionArea_, which placeGroups moves into the third column or under the
    // columns.
    extension_ = extension;
    if (extension_ && extension_->widget())
        extensionArea_->addWidget(extension_->widget());
    neededWidth_ = {}; // measured again with the extension
    arrange(window_.pageView()->width());
}

void ModePage::onApplyClicked()
{
    // The announcement is made before any check, so it happens even for a refused apply.
    session_.announce(QStringLiteral("ZuDuRegSet"));
    const BlockId id = selectedBlock();
    BlockStore& store = *session_.store;
    // Refused while the block cannot be written or the last read failed and left the controls
    // disabled.
    if (!store.canWrite(id) || !content_->isEnabled()) {
        window_.showErrorDlg(kModeNotLoaded);
        return;
    }
    // Every number read first, so that one bad field changes nothing.
    BoundValues values = binder().collect();
    if (!values.ok()) {
        window_.showErrorDlg(values.refusal.message);
        return;
    }
    // The check on the block as the controls would store it.
    BlockEdit packed(store.bytes(id));
    if (const BindRefusal refusal = FieldBinder::store(packed.view(), packed, values); !refusal.ok()) {
        window_.showErrorDlg(refusal.message);
        return;
    }
    const ModeCheckResult check = checkModeBlock(packed.result(), kind_, weightPercent_, shiftHeld_());
    // Each error box is shown in turn before the apply stops.
    for (const QString& error : check.errors)
        window_.showErrorDlg(error);
    if (!check.ok())
        return;
    // The thresholds the weight rules set replace the collected values of the same controls before
    // the store.
    for (auto it = check.ruled.numbers.cbegin(); it != check.ruled.numbers.cend(); ++it)
        if (const Binding* b = binder().byControl(it.key()))
            values.put(*b, qint64(it.value()));
    // completeModeBlock adds the derived bytes; the extension's apply runs only if that left the
    // edit without a refusal.
    const BindRefusal stored = storeValues(values, [this](BlockEdit& edit) -> QString {
        completeModeBlock(edit, kind_);
        if (!edit.ok() || !extension_)
            return {};
        return extension_->apply(edit);
    });
    if (!stored.ok()) {
        window_.showErrorDlg(stored.message);
        return;
    }
    // Only after a successful store do the controls show the ruled values, and the weight percent
    // is kept for the next apply.
    applyRuleState(check.ruled);
    weightPercent_ = check.weightPercent;
    ui().showMessage(modetext::kConfigured);
    writeButton_->setEnabled(true);
}

void ModePage::onWriteClicked()
{
    // No tab selected gives mode 0, and nothing is written.
    if (selectedMode() < 1)
        return;
    WriteOptions options;
    options.word = QStringLiteral("ZuDuWriteRegim");
    options.wordBeforeConfirm = session_.profile.pageRules.mode.writeWordBeforeConfirm;
    // Off while the write runs; the callback turns it on again only when the write failed.
    writeButton_->setEnabled(false);
    // Only a write the device accepted leaves the button off until the next apply.
    writeBlock(options, [this](const WriteOutcome& outcome) {
        if (!outcome.ok())
            writeButton_->setEnabled(true);
    });
}

void ModePage::onBoxClicked(CapacityBox which)
{
    // The box rules work on the snapshot; setPicture then writes back only what they changed, and
    // the returned words are announced in order.
    CapacityPicture p = picture();
    const QStringList words = clickCapacityBox(p, which, style_);
    setPicture(p);
    for (const QString& w : words)
        session_.announce(w);
}

void ModePage::onEquipmentActivated(int item)
{
    // chooseEquipment gets a copy of the current values and returns them with the equipment's
    // defaults set and marked touched.
    const ModePageState before = pageState();
    const ModePageState after = chooseEquipment(before, item, kind_);
    applyRuleState(after);
    updateSpreaderBox();
    updateGroups();
}

// The luva:: prefix calls the free function that works on a snapshot, not this member function.
void ModePage::refreshCaptions() { setPicture(luva::refreshCaptions(picture(), style_)); }

// ---- The window's part -------------------------------------------------------------------

void SettingsWindow::installModePage()
{
    QWidget* modeSheet = sheet(QString::fromLatin1(kSheetMode));
    QPushButton* button = pageButton(QString::fromLatin1(kSheetMode));
    // A sheet or page button missing from the window leaves the page uninstalled.
    if (!modeSheet || !button)
        return;
    // For the pipelayer layout the button only shows the sheet and no ModePage is built.
    if (session_.profile.layouts.mode == ModeLayout::Pipelayer) {
        // The pipelayer's mode page is a page of its own.
        connect(button, &QPushButton::clicked, this,
                [this] { showSheet(QString::fromLatin1(kSheetMode)); });
        return;
    }
    auto* page = new ModePage(*this, session_, modeSheet);
    page->setObjectName(QStringLiteral("modePage"));
    // The handler is connected with the page as context, so the connection goes when the page is
    // destroyed.
    connect(button, &QPushButton::clicked, page, guard([page] { page->onPageButtonClicked(); }));
}

} // namespace luva
