// The main window's recorder transfers: the download behind downloadButton_ and, in the
// 2018 builds, the upload behind the hidden uploadButton_.
#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "shell/mainwindow.h"
#include "link/recorder.h"
#include "shell/session.h"
#include "platform/ui.h"

namespace luva {

namespace {

const QString kNotReady = QStringLiteral("Прибор не готов! Повторите действие позже.");
const QString kUploadFilter = QStringLiteral("Файлы данных (*.pk1)");
constexpr int kProgressShowMs = 33;

QString downloadEndText(const TransferResult& r)
{
    switch (r.end) {
    case TransferEnd::Stopped:
        return QStringLiteral("Чтение регистратора остановлено. Файл не записан.");
    case TransferEnd::TriesExhausted:
        return QStringLiteral("Блок %1 не прочитан! Чтение регистратора прервано, файл не записан.")
            .arg(r.failedBlock);
    case TransferEnd::LinkDown:
        return QStringLiteral(
            "Нет связи с прибором! Чтение регистратора прервано, файл не записан.");
    case TransferEnd::Done:
    case TransferEnd::NotReady:
        break;
    }
    return QString();
}

QString uploadEndText(const TransferResult& r)
{
    const QString done
        = QStringLiteral("Записано блоков: %1 из %2.").arg(r.blocksDone).arg(r.total);
    switch (r.end) {
    case TransferEnd::Stopped:
        return QStringLiteral("Запись файла в прибор остановлена. ") + done;
    case TransferEnd::TriesExhausted:
        return QStringLiteral("Прибор не принял блок %1! Запись файла в прибор прервана. ")
                   .arg(r.failedBlock)
            + done;
    case TransferEnd::LinkDown:
        return QStringLiteral("Нет связи с прибором! Запись файла в прибор прервана. ") + done;
    case TransferEnd::Done:
    case TransferEnd::NotReady:
        break;
    }
    return QString();
}

// Notices the main window being closed while a transfer runs.
class CloseWatch : public QObject {
public:
    bool closed = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            closed = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// The main window for the time of one transfer: the download and upload buttons off,
// and once the blocks begin the progress bar and the stop button shown and the main
// panel locked (which also pauses the keep-alive). finish() puts everything back; it
// runs however the transfer ends. Closing the window stops the transfer.
class MainWindow::RecorderUi {
public:
    explicit RecorderUi(MainWindow& w) : w_(&w)
    {
        w.recorderRunning_ = true;
        w.downloadButton_->setEnabled(false);
        w.uploadButton_->setEnabled(false);
        w.installEventFilter(&closeWatch_);
        stopConnection_
            = QObject::connect(w.stopTransferButton_, &QPushButton::clicked, [this] { stop_ = true; });
    }
    ~RecorderUi() { finish(); }
    RecorderUi(const RecorderUi&) = delete;
    RecorderUi& operator=(const RecorderUi&) = delete;

    // The window was closed or destroyed meanwhile: nothing more is shown.
    bool gone() const { return !w_ || closeWatch_.closed; }

    RecorderHooks hooks(int total)
    {
        if (w_) {
            w_->transferProgress_->setValue(0);
            w_->transferProgress_->setMaximum(total);
        }
        RecorderHooks h;
        h.started = [this] {
            if (!w_)
                return;
            locked_ = true;
            w_->transferProgress_->show();
            w_->stopTransferButton_->setEnabled(true);
            w_->stopTransferButton_->show();
            w_->mainPanel_->setEnabled(false);
        };
        h.progress = [this](int done, int all) {
            if (!w_)
                return;
            // The bar takes the count at most about 30 times a second, at the first block
            // and at the last: a new value is painted at once and sends an accessibility
            // event, which no block should wait for.
            if (done != all && sinceShown_.isValid() && sinceShown_.elapsed() < kProgressShowMs)
                return;
            sinceShown_.start();
            w_->transferProgress_->setValue(done);
        };
        h.stopRequested = [this] { return stop_ || gone(); };
        return h;
    }

    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        QObject::disconnect(stopConnection_);
        if (!w_)
            return;
        w_->removeEventFilter(&closeWatch_);
        w_->transferProgress_->hide();
        w_->stopTransferButton_->hide();
        if (locked_)
            w_->mainPanel_->setEnabled(true);
        w_->downloadButton_->setEnabled(true);
        w_->uploadButton_->setEnabled(true);
        w_->recorderRunning_ = false;
    }

private:
    QPointer<MainWindow> w_;
    CloseWatch closeWatch_;
    QMetaObject::Connection stopConnection_;
    bool stop_ = false;
    bool locked_ = false;
    bool finished_ = false;
    QElapsedTimer sinceShown_;
};

void MainWindow::onDownloadClicked()
{
    if (!session_.accessGranted || recorderRunning_)
        return;
    const Profile& p = profile();
    RecorderUi run(*this);
    RecorderTransfer transfer(session_.link, p);
    TransferResult r;
    try {
        r = transfer.download(run.hooks(p.recorderBlocks));
    } catch (const LinkError& e) {
        // Only the ready check throws: nothing has started, the panel stays enabled.
        ui().showError(e.text());
        return;
    }
    if (run.gone())
        return;
    if (r.end == TransferEnd::NotReady) {
        ui().showMessage(kNotReady);
        return;
    }
    if (!r.ok()) {
        run.finish();
        ui().showMessage(downloadEndText(r));
        return;
    }

    // The serial number comes from the device: safeSerial() keeps the name inside the folder.
    const QString dir = session_.dataFilesDir();
    QDir().mkpath(dir);
    const QString path
        = dir + QLatin1Char('/') + recorderFileName(p, transfer.serialBytes(), ui().now());
    const QString error = writeImageAtomically(path, transfer.image);
    run.finish();
    if (!error.isEmpty()) {
        ui().showMessage(
            QStringLiteral("Не удалось записать файл данных!\n%1\n%2").arg(path, error));
        return;
    }
    ui().openFolder(dir);
    if (p.recorderWord)
        session_.announce(QStringLiteral("ZuDuReadRegistr"));
}

void MainWindow::onUploadClicked()
{
    const Profile& p = profile();
    if (!p.hasUpload || recorderRunning_)
        return;
    const QString path = ui().openFileName(kUploadFilter, session_.dataFilesDir());
    if (path.isEmpty())
        return;

    // Only an image of this build goes into the device: a short file would leave stale
    // bytes in the tail, a longer one is another device's memory.
    const int size = recorderImageSize(p);
    const ImageFile file = readImageFile(path, size);
    if (!file.error.isEmpty()) {
        ui().showMessage(
            QStringLiteral("Не удалось открыть файл данных!\n%1\n%2").arg(path, file.error));
        return;
    }
    if (file.fileSize < size || file.image.size() < size) {
        ui().showMessage(QStringLiteral("Файл данных короче образа регистратора (%1 байт из %2)! "
                                        "В прибор ничего не записано.")
                             .arg(std::max(file.fileSize, qint64(file.image.size())))
                             .arg(size));
        return;
    }
    if (file.fileSize > size) {
        ui().showMessage(QStringLiteral("Файл данных длиннее образа регистратора (%1 байт, а "
                                        "образ этого прибора %2)! В прибор ничего не записано.")
                             .arg(file.fileSize)
                             .arg(size));
        return;
    }

    RecorderUi run(*this);
    RecorderTransfer transfer(session_.link, p);
    transfer.image = file.image;
    const TransferResult r = transfer.upload(run.hooks(p.recorderBlocks));
    if (run.gone())
        return;
    run.finish();
    if (!r.ok())
        ui().showMessage(uploadEndText(r));
}

} // namespace luva
