// Every text the main window shows, per build, against the texts it must read.
#include "mainwindow_fixture.h"

#include <QFormLayout>
#include <QProgressBar>
#include <QToolButton>

namespace luva::test {
namespace {

// The caption of the form row that holds field (directly or inside the row's layout).
QString labelBeside(QWidget* field)
{
    // Only a QFormLayout set directly on the field's parent widget is searched. A field laid out
    // by any other layout gets the "(no form)" marker, so the EXPECT_EQ fails with a readable
    // value.
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    if (!form)
        return QStringLiteral("(no form)");
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
        // A row matches when its field item is the widget itself, or a layout that holds it.
        // QLayout::indexOf looks only at that layout's own items, so a field one sub-layout deeper
        // is reported as "(not in the form)".
        if (!item || (item->widget() != field && (!item->layout() || item->layout()->indexOf(field) < 0)))
            continue;
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        auto* text = label ? qobject_cast<QLabel*>(label->widget()) : nullptr;
        // A row whose label item is not a QLabel gives "(no label)" rather than an empty string,
        // so it cannot pass as an empty caption.
        return text ? text->text() : QStringLiteral("(no label)");
    }
    return QStringLiteral("(not in the form)");
}

// Collects every QLabel below panel at any depth and sorts the texts, so the comparison ignores
// creation order. isHidden is the label's own hidden flag: a label hidden only through an ancestor
// is still collected.
QStringList labelTexts(const QWidget* panel)
{
    QStringList texts;
    for (const QLabel* l : panel->findChildren<QLabel*>())
        if (!l->isHidden())
            texts << l->text();
    texts.sort();
    return texts;
}

// One row per build. It holds the expected caption of each main-window button and text, read by
// the parameterised test below. The char pointers hold UTF-8 literals, which the test converts
// with QString::fromUtf8.
struct Captions {
    Build build;
    // Compared with the host appended, so the trailing space is part of the expected text.
    const char* connect;  // before the address
    const char* disconnect;
    // nullptr: the button is not shown in this build
    const char* monitoring;
    const char* board;
    const char* changing;
    const char* calibration;
    const char* load;
    const char* restart;
    const char* recorder;
    // Expected visibility of the host reset button on the options panel. The button's caption is
    // checked in every build, shown or not.
    bool reset;            // "Сброс"
    // nullptr means the panel must show no such label: the sorted label list below then has no
    // extra entry.
    const char* version;   // options panel version label
    // The window title while the technician field is empty. Once a name is typed, the title is
    // checked against one text that is the same in every build.
    const char* emptyName; // caption with an empty name
    // Whether the link status bar is visible. When false, the bar's label texts are not checked at
    // all.
    bool statusBar;
};

// Each build appears once. Rows are turned into test cases named by their profile id.
const Captions kCaptions[] = {
    {Build::Zudu4, "ПОДКЛЮЧИТЬСЯ К ", "ОТКЛЮЧИТЬСЯ", "МОНИТОРИНГ", "ТАБЛО", "ИЗМЕНЕНИЕ ПАРАМЕТРОВ",
     "НОРМИРОВКА ДАТЧИКОВ (СЛУЖЕБНЫЙ РЕЖИМ)", "НАСТРОЙКА ГРУЗА", "ПЕРЕЗАПУСТИТЬ ЛУВА",
     "ПРОЧИТАТЬ РЕГИСТРАТОР ПАРАМЕТРОВ", true, nullptr, "LUVA Wi-Fi", true},
    {Build::Zudu2w, "Подключиться к ", "Отключиться", "Мониторинг", "Табло", "Изменение параметров",
     "Нормировка датчиков (Служебный режим)", "Настройка груза", "Перезапустить прибор",
     "Прочитать регистратор параметров", true, nullptr, "LUVA-Online Wi-Fi", true},
    {Build::Zudu5, "ПОДКЛЮЧИТЬСЯ К ", "ОТКЛЮЧИТЬСЯ", "МОНИТОРИНГ", nullptr, "ИЗМЕНЕНИЕ ПАРАМЕТРОВ",
     "НОРМИРОВКА ДАТЧИКОВ (СЛУЖЕБНЫЙ РЕЖИМ)", "НАСТРОЙКА ВЫЛЕТА", "ПЕРЕЗАПУСТИТЬ ЛУВА",
     "ПРОЧИТАТЬ РЕГИСТРАТОР ПАРАМЕТРОВ", false, "Версия ПО - Кайт 5.4", "LUVA-Online Wi-Fi", true},
    {Build::Zudu1a, "Подключиться к ", "Отключиться", "Мониторинг", nullptr, "Изменение параметров",
     "Нормировка датчиков (Служебный режим)", "Настройка вылета", nullptr,
     "Прочитать регистратор параметров", false, nullptr, "LUVA-Online Wi-Fi", false},
    {Build::Zudu1b, "Подключиться к ", "Отключиться", "Мониторинг", nullptr, "Изменение параметров",
     "Нормировка датчиков (Служебный режим)", "Настройка груза", nullptr,
     "Прочитать регистратор параметров", false, nullptr, "LUVA-Online Wi-Fi", false},
    {Build::Norda, "ПОДКЛЮЧИТЬСЯ К ", "ОТКЛЮЧИТЬСЯ", "МОНИТОРИНГ", nullptr, "ИЗМЕНЕНИЕ ПАРАМЕТРОВ",
     "НОРМИРОВКА ДАТЧИКОВ (СЛУЖЕБНЫЙ РЕЖИМ)", nullptr, nullptr,
     "ПРОЧИТАТЬ РЕГИСТРАТОР ПАРАМЕТРОВ", true, nullptr, "LUVA-Online Wi-Fi", false},
};

// gtest finds this overload by argument-dependent lookup. A failing parameter is then printed as
// its build's profile id instead of the struct's raw bytes.
void PrintTo(const Captions& c, std::ostream* os) { *os << profileFor(c.build).id.toStdString(); }

class MainWindowCaptions : public MainWindowTest, public ::testing::WithParamInterface<Captions> {};

// Visibility is taken relative to the top-level window, so the answer does not depend on whether
// that window is on screen yet. A nullptr caption means the button must be hidden, and its text is
// then not compared.
void expectButton(QPushButton* b, const char* caption, const char* what)
{
    // All buttons share this helper, so the trace names which one failed.
    SCOPED_TRACE(what);
    EXPECT_EQ(b->isVisibleTo(b->window()), caption != nullptr);
    if (caption)
        EXPECT_EQ(b->text(), QString::fromUtf8(caption));
}

TEST_P(MainWindowCaptions, EveryTextReadsAsItMust)
{
    const Captions& c = GetParam();
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    // The reply is an eight-byte name followed by seven bytes. The firmware label checks further
    // down expect exactly the text built from this reply.
    sim->setDeviceInfo(QByteArray("LUVA-41 ", 8) + QByteArray::fromHex("04040102000000"));
    MainWindow& f = open(c.build);
    // The name loaded from the settings is cleared, so the first title read is the empty-name
    // caption.
    controlsOf(f).technicianEdit->clear();
    f.show();

    // Titles
    EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.emptyName));
    // Typing a name changes the title at once, with no connect involved.
    controlsOf(f).technicianEdit->setText(QStringLiteral("Иванов"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Наладчик: Иванов"));

    // The main panel before and after the login
    EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.connect) + QStringLiteral("127.0.0.1"));
    // login() belongs to the fixture. The ASSERT stops this case if access was not granted,
    // because every caption after it assumes an unlocked, connected panel.
    login();
    ASSERT_TRUE(session().accessGranted);
    EXPECT_EQ(controlsOf(f).connectButton->text(), QString::fromUtf8(c.disconnect));
    expectButton(controlsOf(f).monitoringButton, c.monitoring, "monitoring");
    expectButton(controlsOf(f).boardButton, c.board, "board");
    expectButton(controlsOf(f).settingsButton, c.changing, "settings");
    expectButton(controlsOf(f).calibrationButton, c.calibration, "calibration");
    expectButton(controlsOf(f).loadSettingButton, c.load, "load or reach setting");
    expectButton(controlsOf(f).restartButton, c.restart, "restart");
    expectButton(controlsOf(f).downloadButton, c.recorder, "recorder");
    // Upload and stop captions are expected to be the same in every build.
    EXPECT_EQ(controlsOf(f).uploadButton->text(), QStringLiteral("Записать файл в прибор"));
    EXPECT_EQ(controlsOf(f).stopTransferButton->text(), QStringLiteral("Стоп"));

    // Status bar
    EXPECT_EQ(controlsOf(f).linkStatusBar->isVisibleTo(&f), c.statusBar);
    // Status texts are read only in builds that show the bar.
    if (c.statusBar) {
        EXPECT_EQ(controlsOf(f).linkStateLabel->text(), QStringLiteral("Статус: ПОДКЛЮЧЕНО"));
        EXPECT_EQ(controlsOf(f).firmwareLabel->text(),
                  QStringLiteral("Версия прошивки прибора: LUVA-41  (4.4.1.2)"));
    }
    // The connect handler is called while connected, so it disconnects. The firmware label must
    // then be empty, not left holding the old version.
    f.onConnectClicked();
    if (c.statusBar) {
        EXPECT_EQ(controlsOf(f).linkStateLabel->text(), QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО"));
        EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QString());
    }

    // Options panel
    f.onOptionsClicked();
    // Each field's caption is found through its form row, not by object name, so a field moved to
    // another row or layout fails here.
    EXPECT_EQ(labelBeside(controlsOf(f).technicianEdit), QStringLiteral("ФИО Специалиста"));
    EXPECT_EQ(labelBeside(controlsOf(f).hostEdit), QStringLiteral("Сетевой адрес прибора (IP4)"));
    EXPECT_EQ(labelBeside(controlsOf(f).portSpin), QStringLiteral("Сетевой порт прибора"));
    EXPECT_EQ(labelBeside(controlsOf(f).pollIntervalSpin),
              QStringLiteral("Интервал между опросами по прямой связи, мс"));
    EXPECT_EQ(controlsOf(f).confirmWritesCheck->text(),
              QStringLiteral("Подтверждение каждой операции по записи данных в прибор"));
    EXPECT_EQ(controlsOf(f).rememberPositionCheck->text(), QStringLiteral("Запоминать положение главного окна"));
    EXPECT_EQ(controlsOf(f).skinCheck->text(), QStringLiteral("Обёртка"));
    EXPECT_EQ(controlsOf(f).nextSkinButton->text(), QStringLiteral("Переодеть"));
    // isVisible rather than isVisibleTo. Where reset is true, this also fails if onOptionsClicked
    // left the panel itself hidden.
    EXPECT_EQ(controlsOf(f).resetHostButton->isVisible(), c.reset);
    EXPECT_EQ(controlsOf(f).resetHostButton->text(), QStringLiteral("Сброс"));
    // Every label on the panel, and nothing else.
    QStringList labels{"ФИО Специалиста", "Сетевой адрес прибора (IP4)", "Сетевой порт прибора",
                       "Интервал между опросами по прямой связи, мс", "Настройки программы"};
    // The version label is added only for builds that define one. With nullptr the panel must not
    // show it.
    if (c.version)
        labels << QString::fromUtf8(c.version);
    labels.sort();
    // Both lists are sorted and compared exactly, so an extra visible label, a missing one or a
    // duplicate all fail.
    EXPECT_EQ(labelTexts(controlsOf(f).optionsPanel), labels);
}

// gtest accepts only letters, digits and underscores in parameter names, so the profile id has its
// '-' replaced by '_'.
INSTANTIATE_TEST_SUITE_P(Builds, MainWindowCaptions, ::testing::ValuesIn(kCaptions),
                         [](const auto& info) {
                             QString id = profileFor(info.param.build).id;
                             return id.replace('-', '_').toStdString();
                         });

} // namespace
} // namespace luva::test

namespace luva::test {
namespace {

// Here the name fills all eight bytes and the version bytes differ from the other tests. The
// expected caption carries the whole name and version text. The two width checks then require both
// this firmware text and the longer status text to fit inside their labels.
TEST_F(MainWindowTest, FirmwareVersionWithNegativePartsIsShownWhole)
{
    writeSettings(QStringLiteral("Иванов"));
    setAccessCode();
    sim->setDeviceInfo(QByteArray("LUVA-42W", 8) + QByteArray::fromHex("FFFFFFFF000000"));
    MainWindow& f = open(Build::Zudu4);
    f.show();
    login();
    EXPECT_EQ(controlsOf(f).firmwareLabel->text(), QStringLiteral("Версия прошивки прибора: LUVA-42W (-1.-1.-1.-1)"));
    // horizontalAdvance measures the text in the label's own font. contentsRect leaves out margins
    // and frame, so text that would be clipped fails.
    EXPECT_LE(controlsOf(f).firmwareLabel->fontMetrics().horizontalAdvance(controlsOf(f).firmwareLabel->text()),
              controlsOf(f).firmwareLabel->contentsRect().width());
    EXPECT_LE(controlsOf(f).linkStateLabel->fontMetrics().horizontalAdvance(QStringLiteral("Статус: НЕ ПОДКЛЮЧЕНО")),
              controlsOf(f).linkStateLabel->contentsRect().width());
}

} // namespace
} // namespace luva::test
