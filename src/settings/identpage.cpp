/*
 * Shows the identification block's crane passport, recorder and installer data in named line edits
 * and two date edits, and reads and writes that block through the base page's binder and the
 * session's store. The page button reads the block and fills the edits with filling_ raised, so
 * the date slots ignore the fill. The two date edits keep the last accepted values in otkShown_
 * and setupShown_, and any refused change is put back from them. An installation date can only be
 * set after the quality-check date and once all four installer edits hold text. Once a date is
 * shown, the installer group is hidden and the date is locked.
 */
#include "platform/named.h"
#include "settings/identpage.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "settings/blankdateedit.h"
#include "blocks/blockstore.h"
#include "settings/clockpage.h"
#include "shell/deployment.h"
#include "platform/guard.h"
#include "blocks/identblock.h"
#include "platform/numbers.h"
#include "shell/session.h"
#include "settings/settingswindow.h"
#include "platform/ui.h"

namespace luva {

namespace {

const QString kRecorderYearWrong = QStringLiteral("Неправильно указан год изготовления регистратора параметров!");
const QString kCraneYearWrong = QStringLiteral("Неправильно указан год изготовления крана!");
const QString kServiceLifeWrong = QStringLiteral("Неправильно указан нормативный срок службы крана!");
const QString kShowFailed = QStringLiteral("Ошибка вывода идентификационной информации!");
// The %1 receives the object name of each date control that fillFromStore could not show.
const QString kDateOutOfRange =
    QStringLiteral("В блоке записана дата вне допустимого диапазона: поле «%1» оставлено пустым.");
const QString kInstallerMissing = QStringLiteral(
    "Необходимо заполнить все поля в группе 'Идентификация наладчика производившего установку прибора на кран'");

// The typing limit of an edit; text set by the page is never cut.
class LengthValidator : public QValidator {
public:
    // Judges only the length of what is typed, never the characters, so any text of up to max
    // characters passes.
    LengthValidator(int max, QObject* parent) : QValidator(parent), max_(max) {}
    State validate(QString& input, int&) const override
    {
        // Intermediate is never returned, so a keystroke past the limit is refused outright: with
        // max 4, typing "2024" is accepted and a fifth character is dropped.
        return input.size() <= max_ ? Acceptable : Invalid;
    }

private:
    int max_;
};

} // namespace

// Bounds the value by the float range, so the conversion below cannot overflow: 12.5 becomes
// 12.5f, while a value above 3.4e38 in size gives nullopt.
std::optional<float> parseServiceLife(const QString& text)
{
    const std::optional<double> v = readDecimal(text, GroupsTyped::Refused);
    if (!v || std::abs(*v) > 3.4e38)
        return std::nullopt;
    return float(*v);
}

// The technicians come from the deployment file next to the executable. build creates the named
// edits before bindFields binds the layout's fields. The filter is installed on the whole
// application, so Ctrl+Alt+N reaches eventFilter from any focused widget.
IdentPage::IdentPage(SettingsWindow& window, Session& session, QWidget* sheet)
    : BlockPage(window, session, BlockId::Ident, sheet),
      rules_(session.profile.pageRules.ident)
{
    otkTechnicians_ = Deployment::read(Deployment::fileIn(session_.exeDir)).OtkTechnicians;
    build(sheet);
    bindFields();
    qApp->installEventFilter(this);
    offerWithGoodRead({writeButton_});
}

void IdentPage::bindFields()
{
    const BlockLayout& layout = identLayout(session_.profile.layouts.ident);
    for (const Field& f : layout.fields()) {
        if (!f.control)
            continue;
        // Any field shown as a date binds as Date whatever its type. Of the rest, text fields bind
        // as Text and all others, such as the years and the service life, bind as NumberText.
        const ControlKind kind = f.shown == Shown::Date    ? ControlKind::Date
                                 : f.type == FieldType::Text ? ControlKind::Text
                                                             : ControlKind::NumberText;
        Binding& b = binder().bind(f, kind);
        // A date the edit cannot show, and an erased service life, are stored as shown.
        b.keepsUnshown = false;
        b.trims = true;
    }
    // These lookups are dereferenced without a check, so the identification layout must contain
    // recorderYear, craneYear and serviceLife.
    Binding& recorderYear = *binder().find(layout.field("recorderYear"));
    recorderYear.accepted = Range(2000, 2050);
    recorderYear.wrongText = kRecorderYearWrong;
    Binding& craneYear = *binder().find(layout.field("craneYear"));
    craneYear.accepted = Range(1900, 2050);
    craneYear.wrongText = kCraneYearWrong;
    Binding& life = *binder().find(layout.field("serviceLife"));
    life.decimals = 1;
    // This is the same float bound parseServiceLife uses, so only the one-decimal rounding narrows
    // what is stored.
    life.accepted = Range(-3.4e38, 3.4e38);
    life.wrongText = kServiceLifeWrong;
}

QLineEdit* IdentPage::addEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = named(new QLineEdit(parent), name);
    e->setValidator(new LengthValidator(maxLength, e));
    // Width follows the limit but is capped at 24 characters: a 4-character year edit is 4 average
    // characters plus 12 pixels wide, and a 59-character edit is 24 plus 12.
    e->setMinimumWidth(e->fontMetrics().averageCharWidth() * std::min(maxLength, 24) + 12);
    // Every later lookup, such as the installer fields and eSrok, goes through this object-name
    // key, so the names passed to addEdit must stay unique.
    edits_.insert(QString::fromLatin1(name), e);
    return e;
}

QDateEdit* IdentPage::addDate(QWidget* parent, const char* name)
{
    // blankDate() stands for "no date" inside the edit; dateOf and the date slots turn it back
    // into a null QDate.
    auto* d = named(new BlankDateEdit(blankDate(), parent), name);
    // A typed date is judged once it is complete.
    d->setKeyboardTracking(false);
    d->setMinimumWidth(d->fontMetrics().averageCharWidth() * 14 + 30);
    return d;
}

void IdentPage::build(QWidget* sheet)
{
    auto* root = new QVBoxLayout(sheet);
    auto* outer = new QGroupBox(QStringLiteral("Идентификационная информация"), sheet);
    auto* outerLayout = new QVBoxLayout(outer);

    auto* crane = named(new QGroupBox(QStringLiteral(" Паспорт крана "), outer), "gbInfo");
    auto* cf = new QFormLayout(crane);
    cf->addRow(QStringLiteral("Тип крана"), addEdit(crane, "eMarka", 32));
    cf->addRow(QStringLiteral("Зав. номер"), addEdit(crane, "eNumber", 16));
    cf->addRow(QStringLiteral("Год выпуска"), addEdit(crane, "eYear", 4));
    cf->addRow(QStringLiteral("Изготовитель"), addEdit(crane, "eProd", 59));
    cf->addRow(QStringLiteral("Владелец"), addEdit(crane, "eOwner", 59));
    cf->addRow(QStringLiteral("Группа классификации крана"), addEdit(crane, "eGroup", 2));
    cf->addRow(QStringLiteral("Дата ввода крана в эксплуатацию"), addEdit(crane, "eEnter", 20));
    cf->addRow(QStringLiteral("Нормативный срок службы крана, лет"), addEdit(crane, "eSrok", 6));
    // This filter on eSrok is in addition to the application-wide one. Both run eventFilter with
    // watched set to eSrok, and the first that returns true stops the key.
    edits_.value(QStringLiteral("eSrok"))->installEventFilter(this);

    auto* rec = named(new QGroupBox(QStringLiteral(" Регистратор параметров "), outer), "gbRegistrator");
    auto* rf = new QFormLayout(rec);
    rf->addRow(QStringLiteral("Тип РП"), addEdit(rec, "eRegType", 32));
    rf->addRow(QStringLiteral("Зав. номер"), addEdit(rec, "eRegNum", 16));
    rf->addRow(QStringLiteral("Год выпуска"), addEdit(rec, "eRegYear", 4));
    rf->addRow(QStringLiteral("Изготовитель"), addEdit(rec, "eRegProd", 59));
    rf->addRow(QStringLiteral("Установщик"), addEdit(rec, "eRegSetupName", 59));
    otkDate_ = addDate(rec, "eOTK_Setup");
    rf->addRow(QStringLiteral("Дата проверки в ОТК"), otkDate_);
    setupDate_ = addDate(rec, "eRegSetup");
    // Starts locked. It opens when all four installer edits have text and no installation date is
    // shown, or when a fill finds no stored date.
    setupDate_->setEnabled(false);
    rf->addRow(QStringLiteral("Дата установки"), setupDate_);

    installerGroup_ = named(
        new QGroupBox(QStringLiteral("Идентификация наладчика производившего установку прибора на кран"), outer),
        "sGroupBox5");
    auto* inf = new QFormLayout(installerGroup_);
    inf->addRow(QStringLiteral("Ф.И.О."), addEdit(installerGroup_, "eFIO_Naladchika", 32));
    inf->addRow(QStringLiteral("Место работы"), addEdit(installerGroup_, "eMestoRaboty", 32));
    inf->addRow(QStringLiteral("№ удостоверения, дата и место выдачи"),
                addEdit(installerGroup_, "eNomer_Ydostovereniya", 45));
    inf->addRow(QStringLiteral("Срок действия удостоверения"), addEdit(installerGroup_, "eSrokDeistviya", 28));

    writeButton_ = named(new QPushButton(rules_.capitalWriteCaption ? QStringLiteral("ЗАПИСАТЬ ИДЕНТИФИКАЦИОННУЮ ИНФОРМАЦИЮ В ЛУВА")
                                               : QStringLiteral("Записать идентификационную информацию в ЛУВА"),
                                         outer),
                         "sBitBtn3");
    writeButton_->setAutoDefault(false);

    // One column: the groups fit beside the page buttons and the area scrolls down.
    outerLayout->addWidget(crane);
    outerLayout->addWidget(rec);
    outerLayout->addWidget(installerGroup_);
    outerLayout->addWidget(writeButton_);
    window_.pinButtons(sheet, {writeButton_}); // in view under the page area
    root->addWidget(outer);
    root->addStretch(1);

    connect(writeButton_, &QPushButton::clicked, this, guard([this] { onWriteClicked(); }));
    // dateChanged also fires for fills and quiet restores, which is why both slots check filling_
    // first.
    connect(otkDate_, &QDateEdit::dateChanged, this, guard([this](QDate d) { onQualityDateChanged(d); }));
    connect(setupDate_, &QDateEdit::dateChanged, this,
            guard([this](QDate d) { onInstallationDateChanged(d); }));
    // Each installer edit re-judges whether the installation date may be edited.
    for (const char* name : {"eFIO_Naladchika", "eMestoRaboty", "eNomer_Ydostovereniya", "eSrokDeistviya"})
        connect(edits_.value(QString::fromLatin1(name)), &QLineEdit::textChanged, this,
                guard([this] { onInstallerChanged(); }));
}

void IdentPage::updateWriteButton() { updateOffered(); }

QDate IdentPage::dateOf(QDateEdit* edit) const
{
    const QDate d = edit->date();
    return d == blankDate() ? QDate() : d;
}

// The previous filling_ value is restored rather than cleared, so a call made during a fill does
// not end the fill early. The date is recorded as shown even when it is null.
void IdentPage::setDateQuietly(QDateEdit* edit, const QDate& date)
{
    const bool was = filling_;
    filling_ = true;
    edit->setDate(date.isValid() ? date : blankDate());
    filling_ = was;
    (edit == otkDate_ ? otkShown_ : setupShown_) = date;
}

// Only empty text counts as missing, so an edit holding only spaces passes.
bool IdentPage::installerFilled() const
{
    for (const char* name : {"eFIO_Naladchika", "eMestoRaboty", "eNomer_Ydostovereniya", "eSrokDeistviya"})
        if (edits_.value(QString::fromLatin1(name))->text().isEmpty())
            return false;
    return true;
}

// If the read fails, the sheet is not switched. An exception while showing leaves filling_ raised,
// which would make both date slots ignore every later change, so it is lowered before the message
// and the sheet is still shown.
void IdentPage::onPageButtonClicked()
{
    ReadOptions options = readOptions(ReadKind::Ident);
    if (rules_.testToolWords)
        options.wordAfter = QStringLiteral("ZuDuIndent");
    if (!readBlock(ReadKind::Ident, options))
        return;
    try {
        showIdentification();
    } catch (const std::exception&) {
        filling_ = false;
        ui().showMessage(kShowFailed);
    }
    window_.showSheet(QString::fromLatin1(kSheetIdent));
}

// fillFromStore returns the bindings it could not show, and only date controls are reported. The
// messages are shown after filling_ drops, once the page state is settled.
void IdentPage::showIdentification()
{
    filling_ = true;
    QStringList outOfRange;
    for (const Binding* b : fillFromStore())
        if (b->kind == ControlKind::Date)
            outOfRange << b->control->objectName();
    setupShown_ = dateOf(setupDate_);
    otkShown_ = dateOf(otkDate_);
    filling_ = false;
    // A stored installation date hides the installer group and locks the date edit. Without one,
    // the edit is enabled even before the installer fields are filled.
    const bool dated = setupShown_.isValid();
    installerGroup_->setVisible(!dated);
    setupDate_->setEnabled(!dated);
    for (const QString& control : outOfRange)
        ui().showMessage(kDateOutOfRange.arg(control));
}

// When the rule and the session flag are both set, as onResetShortcut leaves them, the
// installation date is forced to null in the packed values.
QString IdentPage::packIdentification()
{
    const bool dateCleared = rules_.resetKeepsDateCleared && session_.clearSetupDate;
    const Field& installation = session_.store->layout(BlockId::Ident).field("installationDate");
    const BindRefusal refusal = applyToStore([&](BoundValues& values) {
        if (dateCleared)
            values.replace(installation, QDate());
    });
    return refusal.message;
}

// When the store cannot write, the button state is refreshed instead. The device confirmation is
// asked here when the session wants it, so writeBlock is told not to ask again. A refusal message
// from packing stops before anything is written.
void IdentPage::onWriteClicked()
{
    if (!session_.store->canWrite(BlockId::Ident)) {
        updateWriteButton();
        return;
    }
    if (session_.confirmWrites && !window_.confirmDeviceWrite())
        return;
    if (rules_.testToolWords)
        session_.announce(QStringLiteral("ZuDuIndentWrite"));
    const QString refusal = packIdentification();
    if (!refusal.isEmpty()) {
        ui().showMessage(refusal);
        return;
    }
    WriteOptions options;
    options.confirm = false;
    writeBlock(options);
}

// Only a technician whose name is in the deployment list, matched case-sensitively, may change the
// quality-check date. For anyone else the last accepted date is put back without rerunning this
// slot.
void IdentPage::onQualityDateChanged(const QDate& proposed)
{
    if (filling_)
        return;
    if (otkTechnicians_.contains(session_.technicianName, Qt::CaseSensitive)) {
        otkShown_ = proposed == blankDate() ? QDate() : proposed;
        return;
    }
    setDateQuietly(otkDate_, otkShown_);
}

void IdentPage::onInstallationDateChanged(const QDate& picked)
{
    if (filling_)
        return;
    const QDate proposed = picked == blankDate() ? QDate() : picked;
    const QDate quality = otkShown_;
    // Both dates must be set and the quality check strictly earlier: with the check on the 10th,
    // picking the 10th is refused and the 11th is accepted. A blank pick is refused too, so this
    // edit alone cannot erase the date.
    bool accept = proposed.isValid() && quality.isValid() && quality < proposed;
    // The installer message is shown only when the dates themselves would be accepted.
    if (accept && !installerFilled()) {
        ui().showMessage(kInstallerMissing);
        accept = false;
    }
    if (!accept) {
        setDateQuietly(setupDate_, setupShown_);
        return;
    }
    setupShown_ = proposed;
    if (rules_.testToolWords)
        session_.announce(QStringLiteral("ZuDuRegDateSet"));
}

// Once an installation date is shown, the installer edits no longer change whether the date edit
// is enabled.
void IdentPage::onInstallerChanged()
{
    if (filling_ || setupShown_.isValid())
        return;
    setupDate_->setEnabled(installerFilled());
}

// The installer edits are cleared before the date, so onInstallerChanged still sees the old shown
// date and returns early. The session flag makes the next packing write a null date.
void IdentPage::onResetShortcut()
{
    if (!rules_.installerResetShortcut)
        return;
    for (const char* name : {"eFIO_Naladchika", "eMestoRaboty", "eNomer_Ydostovereniya", "eSrokDeistviya"})
        edits_.value(QString::fromLatin1(name))->clear();
    setDateQuietly(setupDate_, QDate());
    if (rules_.resetKeepsDateCleared)
        session_.clearSetupDate = true;
}

// In eSrok, a point or a comma is replaced by the locale's decimal mark and any other printable
// non-digit is dropped. Digits, and keys with empty or unprintable text such as Backspace and the
// arrows, pass through.
bool IdentPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == edits_.value(QStringLiteral("eSrok"))) {
        const QString t = key->text();
        if (t == QLatin1String(".") || t == QLatin1String(",")) {
            edits_.value(QStringLiteral("eSrok"))->insert(decimalMark());
            return true;
        }
        if (!t.isEmpty() && t.at(0).isPrint() && !t.at(0).isDigit())
            return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == &window_ && key->key() == Qt::Key_N
        && (key->modifiers() & Qt::ControlModifier) && (key->modifiers() & Qt::AltModifier)) {
        // One key press travels up through several widgets: act once.
        if (lastKey_ != event || lastKeyTime_ != key->timestamp()) {
            lastKey_ = event;
            lastKeyTime_ = key->timestamp();
            guarded([this] { onResetShortcut(); });
        }
        // A repeat of the same press is also consumed, so no widget along its path receives the N.
        return true; // a chord, not a letter for the edit
    }
    return QObject::eventFilter(watched, event);
}

// Without the identification sheet or its page button, no page is made and the sheet stays as it
// was.
void SettingsWindow::installIdentPage()
{
    QWidget* identSheet = sheet(QString::fromLatin1(kSheetIdent));
    QPushButton* button = pageButton(QString::fromLatin1(kSheetIdent));
    if (!identSheet || !button)
        return;
    auto* page = new IdentPage(*this, session_, identSheet);
    page->setObjectName(QStringLiteral("identPage"));
    connect(button, &QPushButton::clicked, page, guard([page] { page->onPageButtonClicked(); }));
}

} // namespace luva
