/*
 * Provides the text log window. It appends one tab-separated line for each decoded status reading
 * from the session's poller while its check box is on, and it can copy, clear or save the log. A
 * save writes the text with CRLF line ends in CP1251 to the next free ADCLogN.txt in the
 * executable's folder. Each show from the program centres the window on the main window and keeps
 * it on that screen.
 */
#include "shell/textlog.h"

#include <algorithm>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTextCursor>
#include <QTextOption>
#include <QVBoxLayout>

#include "platform/cp1251.h"
#include "platform/guard.h"
#include "shell/session.h"
#include "poll/statuspoller.h"
#include "platform/ui.h"

namespace luva {

// Counts up from 0 and returns the first number with no such file: with ADCLog0.txt and
// ADCLog1.txt present, the result is 2. dir is joined as it stands, so it must end with '/'.
int firstFreeNumber(const QString& dir, const QString& stem, const QString& suffix)
{
    int n = 0;
    while (QFile::exists(dir + stem + QString::number(n) + suffix))
        ++n;
    return n;
}

QByteArray logFileBytes(const QString& memoText)
{
    QByteArray out;
    // An empty log gives an empty file, with no line end.
    if (memoText.isEmpty())
        return out;
    QStringList lines = memoText.split(QLatin1Char('\n'));
    // a text that ends with a line break has no further line
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        out += cp1251::encode(line);
        out += "\r\n";
    }
    return out;
}

TextLogWindow::TextLogWindow(Session& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Текст лог"));
    setModal(false);

    auto* controlsPanel = new QFrame(this);
    controlsPanel->setObjectName(QStringLiteral("Panel1"));
    loggingCheck_ = new QCheckBox(QStringLiteral("Вкл/Выкл текст лог"), controlsPanel);
    loggingCheck_->setObjectName(QStringLiteral("cbTextLog"));
    clearButton_ = new QPushButton(QStringLiteral("Очистить лог"), controlsPanel);
    clearButton_->setObjectName(QStringLiteral("sBitBtn3"));
    auto* top = new QHBoxLayout(controlsPanel);
    top->addWidget(loggingCheck_);
    top->addStretch(1);
    top->addWidget(clearButton_);

    auto* logPanel = new QFrame(this);
    logPanel->setObjectName(QStringLiteral("ppp"));
    logView_ = new QPlainTextEdit(logPanel);
    logView_->setObjectName(QStringLiteral("Memo1"));
    logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // one record per line, never wrapped; tab stops keep the columns under each other
    logView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    {
        // The first tab stop is one time stamp plus the width of one digit. Each of the 16 stops
        // after that is one value column wider, so the values line up under each other.
        const QFontMetricsF fm(logView_->font());
        const qreal gap = fm.horizontalAdvance(QLatin1Char('0'));
        const qreal time = fm.horizontalAdvance(QStringLiteral("00:00:00.000")) + gap;
        const qreal column = fm.horizontalAdvance(QStringLiteral("-000,00")) + gap;
        QList<QTextOption::Tab> tabs;
        for (int k = 0; k < 16; ++k)
            tabs << QTextOption::Tab(time + k * column, QTextOption::LeftTab);
        QTextOption option = logView_->document()->defaultTextOption();
        option.setTabs(tabs);
        logView_->document()->setDefaultTextOption(option);
    }
    auto* middle = new QVBoxLayout(logPanel);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->addWidget(logView_);

    auto* buttonsPanel = new QFrame(this);
    buttonsPanel->setObjectName(QStringLiteral("Panel2"));
    copyButton_ = new QPushButton(QStringLiteral("Копировать в буфер обмена"), buttonsPanel);
    copyButton_->setObjectName(QStringLiteral("sBitBtn1"));
    saveButton_ = new QPushButton(QStringLiteral("Сохранить на диск"), buttonsPanel);
    saveButton_->setObjectName(QStringLiteral("sBitBtn2"));
    auto* bottom = new QHBoxLayout(buttonsPanel);
    bottom->addWidget(copyButton_);
    bottom->addStretch(1);
    bottom->addWidget(saveButton_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(controlsPanel);
    layout->addWidget(logPanel, 1);
    layout->addWidget(buttonsPanel);

    // The wide log can be made wider, starting at 534 pixels. The narrow one is fixed at 377
    // pixels.
    if (session_.profile.wideTextLog) {
        setMinimumWidth(534);
        resize(534, 420);
    } else {
        setFixedWidth(377);
        resize(377, 420);
    }

    connect(&session_.poller, &StatusPoller::decoded, this,
            guard([this](const StatusReading& r) { onReading(r); }));
    connect(copyButton_, &QPushButton::clicked, this, guard([this](bool) { onCopyClicked(); }));
    connect(saveButton_, &QPushButton::clicked, this, guard([this](bool) { onSaveClicked(); }));
    connect(clearButton_, &QPushButton::clicked, this, guard([this](bool) { onClearClicked(); }));
}

void TextLogWindow::appendLine(const QString& line)
{
    if (loggingCheck_->isChecked())
        logView_->appendPlainText(line);
}

void TextLogWindow::onReading(const StatusReading& reading)
{
    // Readings are dropped while logging is off or when logsReading() rejects a failed poll or a
    // bad CRC.
    if (!loggingCheck_->isChecked() || !logsReading(reading.pollFailed, reading.status.crc.ok()))
        return;
    const int rows = monitorLayout(session_.profile).logRows;
    // Only the first logRows values of rows1 for this profile go into the line.
    appendLine(logLine(ui().now().time(), reading.status.rows1.mid(0, rows)));
}

void TextLogWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a show requested by the program recentres the window. A show from the window system,
    // such as a restore, leaves the window where it was.
    if (!event->spontaneous())
        centreOnMainWindow();
}

void TextLogWindow::centreOnMainWindow()
{
    const QWidget* main = mainWindow_;
    // With no main window set, the window stays where the system put it.
    if (!main)
        return;
    const QRect owner = main->frameGeometry();
    QRect r(QPoint(0, 0), frameGeometry().size());
    r.moveCenter(owner.center());
    if (const QScreen* screen = main->screen()) {
        const QRect area = screen->availableGeometry();
        // The right and bottom edges are pulled in first and the left and top edges last. So a
        // window larger than the screen keeps its top-left corner on the screen: with a right edge
        // at 2176 on a screen ending at 1919, the window moves 257 pixels to the left.
        r.moveRight(std::min(r.right(), area.right()));
        r.moveBottom(std::min(r.bottom(), area.bottom()));
        r.moveLeft(std::max(r.left(), area.left()));
        r.moveTop(std::max(r.top(), area.top()));
    }
    move(r.topLeft());
}

void TextLogWindow::onCopyClicked()
{
    logView_->selectAll();
    logView_->copy();
    // Moving the cursor to 0 also moves its anchor, which removes the selection made for the copy.
    QTextCursor c = logView_->textCursor();
    c.setPosition(0);
    logView_->setTextCursor(c);
}

void TextLogWindow::onSaveClicked()
{
    const QString stem = QStringLiteral("ADCLog");
    const QString suffix = QStringLiteral(".txt");
    const int n = firstFreeNumber(session_.exeDir, stem, suffix);
    const QString name = stem + QString::number(n) + suffix;
    QFile f(session_.exeDir + name);
    // NewOnly makes the open fail, instead of overwriting, if a file of that name appeared after
    // the search.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        ui().showError(QStringLiteral("Не удалось создать файл ") + QDir::toNativeSeparators(f.fileName())
                       + QStringLiteral(": ") + f.errorString());
        return;
    }
    const QByteArray bytes = logFileBytes(logView_->toPlainText());
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        // The error is read before close(), so the message shows the failed write. The partly
        // written file is kept.
        const QString error = f.errorString();
        f.close();
        ui().showError(QStringLiteral("Не удалось записать файл ") + QDir::toNativeSeparators(f.fileName())
                       + QStringLiteral(": ") + error);
        return;
    }
    f.close();
    ui().showMessage(QStringLiteral("Сохранено в ") + name);
}

void TextLogWindow::onClearClicked() { logView_->clear(); }

} // namespace luva
