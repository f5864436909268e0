#include "devicelink.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <exception>

namespace luva {

LinkError::LinkError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind)
{
}

DeviceLink::DeviceLink(QObject* parent) : QObject(parent), socket_(new QTcpSocket(this))
{
    // Every received chunk is announced once, whether it arrives inside a blocking
    // read or between exchanges.
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        const qint64 now = socket_->bytesAvailable();
        if (now > seenAvailable_)
            emit received(now - seenAvailable_);
        seenAvailable_ = now;
    });
}

DeviceLink::~DeviceLink() = default;

void DeviceLink::connectTo(const QString& host, quint16 port)
{
    if (isOpen())
        disconnect();
    host_ = host;
    port_ = port;
    resyncPending_ = false;
    seenAvailable_ = 0;
    socket_->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    if (!socket_->waitForConnected(connectTimeoutMs_)) {
        const QString why = socket_->errorString();
        socket_->abort();
        throw LinkError(LinkError::Kind::ConnectFailed,
                        QStringLiteral("Connect to %1:%2 failed: %3").arg(host).arg(port).arg(why));
    }
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void DeviceLink::disconnect()
{
    const bool wasOpen = socket_->state() != QAbstractSocket::UnconnectedState;
    socket_->abort();
    seenAvailable_ = 0;
    resyncPending_ = false;
    if (wasOpen)
        emit socketClosed();
}

bool DeviceLink::isOpen() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void DeviceLink::setResyncQuiet(int quietMs, int limitMs)
{
    resyncQuietMs_ = quietMs;
    resyncLimitMs_ = limitMs;
}

void DeviceLink::write(const QByteArray& bytes)
{
    if (!isOpen())
        throw LinkError(LinkError::Kind::NotConnected, QStringLiteral("Not connected."));
    if (socket_->write(bytes) != bytes.size() || !socket_->flush()
        || (socket_->bytesToWrite() > 0 && !socket_->waitForBytesWritten(readTimeoutMs_)))
        throw LinkError(LinkError::Kind::WriteFailed,
                        QStringLiteral("Write failed: %1").arg(socket_->errorString()));
    emit sent(bytes.size());
}

QByteArray DeviceLink::read(int n)
{
    while (socket_->bytesAvailable() < n) {
        if (socket_->state() != QAbstractSocket::ConnectedState)
            throw LinkError(LinkError::Kind::Closed, QStringLiteral("Connection closed gracefully."));
        if (!socket_->waitForReadyRead(readTimeoutMs_)) {
            if (socket_->state() != QAbstractSocket::ConnectedState
                && socket_->bytesAvailable() < n)
                throw LinkError(LinkError::Kind::Closed,
                                QStringLiteral("Connection closed gracefully."));
            if (socket_->bytesAvailable() < n)
                throw LinkError(LinkError::Kind::Timeout, QStringLiteral("Read timed out."));
        }
    }
    QByteArray bytes = socket_->read(n);
    seenAvailable_ = socket_->bytesAvailable();
    return bytes;
}

void DeviceLink::clearInput()
{
    socket_->readAll();
    seenAvailable_ = 0;
}

void DeviceLink::begin()
{
    if (busy_)
        throw LinkError(LinkError::Kind::Busy,
                        QStringLiteral("Another exchange with the device is running."));
    if (!isOpen())
        throw LinkError(LinkError::Kind::NotConnected, QStringLiteral("Not connected."));
    busy_ = true;
    if (resyncPending_)
        resync();
}

void DeviceLink::end(bool failed)
{
    busy_ = false;
    if (failed)
        resyncPending_ = true;
}

// Drops everything until the line has been quiet for a while, bounded in time.
void DeviceLink::resync()
{
    QElapsedTimer total;
    total.start();
    clearInput();
    while (total.elapsed() < resyncLimitMs_ && isOpen()) {
        const int left = resyncLimitMs_ - int(total.elapsed());
        if (!socket_->waitForReadyRead(std::min(resyncQuietMs_, std::max(left, 1))))
            break;
        clearInput();
    }
    clearInput();
    resyncPending_ = false;
}

Exchange::Exchange(DeviceLink& link) : link_(link), uncaught_(std::uncaught_exceptions())
{
    link_.begin();
}

Exchange::~Exchange() { link_.end(failed_ || std::uncaught_exceptions() > uncaught_); }

} // namespace luva
