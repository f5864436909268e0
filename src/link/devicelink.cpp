#include "link/devicelink.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#endif

#include "link/exchanges.h"

namespace luva {

LinkError::LinkError(Kind kind) : LinkError(kind, linkErrorText(kind)) {}

namespace {
QString addressKey(const QString& host, quint16 port)
{
    return host + QLatin1Char(':') + QString::number(port);
}
} // namespace

LinkError::LinkError(Kind kind, const QString& message)
    : std::runtime_error(message.toStdString()), kind_(kind)
{
}

bool LinkError::connectFailure() const
{
    return kind_ == Kind::ConnectFailed || kind_ == Kind::ConnectRefused
           || kind_ == Kind::HostNotFound;
}

QString linkErrorText(LinkError::Kind kind)
{
    using K = LinkError::Kind;
    switch (kind) {
    case K::NotConnected:
        return QStringLiteral("Нет подключения к прибору.");
    case K::ConnectFailed:
        return QStringLiteral("Не удалось подключиться к прибору.");
    case K::ConnectRefused:
        return QStringLiteral("Прибор отклонил подключение.");
    case K::HostNotFound:
        return QStringLiteral("Адрес прибора не найден.");
    case K::Timeout:
        return QStringLiteral("Прибор не ответил вовремя.");
    case K::Closed:
        return QStringLiteral("Связь с прибором прервана: соединение закрыто.");
    case K::BrokenReply:
        return QStringLiteral("Ответ прибора пришёл не полностью.");
    case K::WriteFailed:
        return QStringLiteral("Не удалось передать данные в прибор.");
    case K::Busy:
        return QStringLiteral("Идёт обмен с прибором. Повторите действие.");
    }
    return QStringLiteral("Ошибка связи с прибором.");
}

namespace {

// What the socket says about a connect that did not succeed.
LinkError::Kind connectFailureKind(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return LinkError::Kind::ConnectRefused;
    case QAbstractSocket::HostNotFoundError:
        return LinkError::Kind::HostNotFound;
    default:
        return LinkError::Kind::ConnectFailed;
    }
}

} // namespace

DeviceLink::DeviceLink(QObject* parent) : QObject(parent) {}

DeviceLink::~DeviceLink()
{
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
}

void DeviceLink::connectTo(const QString& host, quint16 port)
{
    if (isOpen())
        disconnect();
    forgetServiceMode(); // a loss not yet reported
    host_ = host;
    port_ = port;
    pending_ = After::Clean;
    unreadReply_ = 0;
    ++generation_;
    openSocket(host, port, connectTimeoutMs_);
}

void DeviceLink::disconnect()
{
    const bool wasOpen = isOpen() || (socket_ && socket_->state() != QAbstractSocket::UnconnectedState);
    forgetServiceMode();
    closeSocket();
    pending_ = After::Clean;
    unreadReply_ = 0;
    if (wasOpen)
        emit socketClosed();
}

void DeviceLink::serviceEntrySent() { inServiceMode_ = true; }

void DeviceLink::serviceLeaveAnswered()
{
    inServiceMode_ = false;
    leftInServiceMode_.remove(addressKey(host_, port_));
}

bool DeviceLink::leftInServiceMode(const QString& host, quint16 port) const
{
    return leftInServiceMode_.contains(addressKey(host, port));
}

void DeviceLink::forgetServiceMode()
{
    if (!inServiceMode_)
        return;
    inServiceMode_ = false;
    leftInServiceMode_.insert(addressKey(host_, port_));
}

bool DeviceLink::isOpen() const { return socketConnected() || pending_ == After::NewConnection; }

bool DeviceLink::socketConnected() const
{
    return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

// A fresh socket for every connection: nothing received on an earlier one can reach
// this one, and the signals of a closed one are cut off with it.
void DeviceLink::openSocket(const QString& host, quint16 port, int timeoutMs)
{
    closeSocket();
    auto* socket = new QTcpSocket(this);
    socket_ = socket;
    seenAvailable_ = 0;
    spillFrom_ = spillTo_ = 0;
    // Every received chunk is announced once, whether it arrives inside a blocking
    // read or between exchanges.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket != socket_)
            return;
        const qint64 now = socket->bytesAvailable();
        if (now > seenAvailable_)
            emit received(now - seenAvailable_);
        seenAvailable_ = now;
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onSocketGone(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this, socket](QAbstractSocket::SocketError) { onSocketGone(socket); });

    connecting_ = true;
    socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    const bool ok = socket->waitForConnected(timeoutMs);
    connecting_ = false;
    if (!ok) {
        const LinkError::Kind kind = connectFailureKind(socket->error());
        closeSocket();
        throw LinkError(kind);
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void DeviceLink::closeSocket()
{
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    seenAvailable_ = 0;
    spillFrom_ = spillTo_ = 0;
    if (!socket)
        return;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}

// The connection has gone without the technician's disconnect. Inside an exchange the
// signal waits until the exchange has unwound, so no window is reset under a running
// handler; it is dropped when a new connect came first.
void DeviceLink::lose()
{
    closeSocket();
    pending_ = After::Clean;
    unreadReply_ = 0;
    if (leavingAfterLoss_)
        return; // the leave after a loss failed: reported by its caller
    if (!busy_) {
        reportLoss();
        return;
    }
    const int generation = generation_;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation == generation_ && !isOpen())
                reportLoss();
        },
        Qt::QueuedConnection);
}

void DeviceLink::reportLoss()
{
    const bool leftOpen = inServiceMode_ && !leaveAfterLoss();
    emit socketClosed();
    if (leftOpen)
        emit serviceModeLeftOpen();
}

// The ServiceLeave the device would have had from the window that put it into service
// mode, on a fresh connection to the same address, bounded as any replacement
// connection; the connection ends with it. False when it went unanswered.
bool DeviceLink::leaveAfterLoss()
{
    const QScopedValueRollback<bool> leaving(leavingAfterLoss_, true);
    bool answered = false;
    try {
        openSocket(host_, port_, std::min(readTimeoutMs_, connectTimeoutMs_));
        serviceLeave(*this);
        answered = true;
    } catch (const std::exception&) {
    }
    closeSocket();
    pending_ = After::Clean;
    unreadReply_ = 0;
    forgetServiceMode(); // still set when the leave went unanswered
    return answered;
}

// Between exchanges the peer's close (or a reset) ends the link at once; inside an
// exchange the exchange's own read or write finds it.
void DeviceLink::onSocketGone(QTcpSocket* socket)
{
    if (socket != socket_ || busy_ || connecting_)
        return;
    if (socket->state() == QAbstractSocket::ConnectedState)
        return;
    lose();
}

void DeviceLink::write(const QByteArray& bytes)
{
    if (!socket_)
        throw LinkError(LinkError::Kind::NotConnected);
    if (!socketConnected()) {
        lose();
        throw LinkError(LinkError::Kind::Closed);
    }
    // Straight to the system (one call, no write notifier to switch on and off); what
    // it does not take at once, and any error, goes the socket's own way.
    const qint64 direct = sendDirect(bytes.constData(), bytes.size());
    const qint64 rest = bytes.size() - direct;
    if (rest > 0
        && (socket_->write(bytes.constData() + direct, rest) != rest || !socket_->flush()
            || (socket_->bytesToWrite() > 0 && !socket_->waitForBytesWritten(readTimeoutMs_)))) {
        if (!socketConnected())
            lose();
        throw LinkError(LinkError::Kind::WriteFailed);
    }
    emit sent(bytes.size());
}

QByteArray DeviceLink::read(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    readInto(bytes.data(), n);
    return bytes;
}

void DeviceLink::readInto(char* dest, int n)
{
    if (!socket_)
        throw LinkError(LinkError::Kind::NotConnected);
    int got = takeWaiting(dest, n);
    // The usual way: wait and receive on the descriptor, straight into dest.
    while (got < n) {
        const int in = receiveDirect(dest + got, n - got);
        if (in < 0)
            break;
        if (in == 0) {
            const bool partly = readInExchange_ > 0 || got > 0;
            throw LinkError(partly ? LinkError::Kind::BrokenReply : LinkError::Kind::Timeout);
        }
        got += in;
    }
    // A close or an error on the way: the socket finds it and tells.
    const int rest = n - got;
    while (rest > 0 && socket_->bytesAvailable() < rest) {
        if (socket_->state() == QAbstractSocket::ConnectedState
            && socket_->waitForReadyRead(readTimeoutMs_))
            continue;
        if (socket_->bytesAvailable() >= rest)
            break; // the rest came with the peer's close
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            lose();
            throw LinkError(LinkError::Kind::Closed);
        }
        const bool partly = readInExchange_ > 0 || got > 0 || socket_->bytesAvailable() > 0;
        throw LinkError(partly ? LinkError::Kind::BrokenReply : LinkError::Kind::Timeout);
    }
    if (rest > 0)
        socket_->read(dest + got, rest);
    readInExchange_ += n;
    seenAvailable_ = socket_->bytesAvailable();
}

qint64 DeviceLink::bytesWaiting() const
{
    return (spillTo_ - spillFrom_) + (socket_ ? socket_->bytesAvailable() : 0);
}

int DeviceLink::takeWaiting(char* dest, int n)
{
    int got = std::min(n, spillTo_ - spillFrom_);
    if (got > 0) {
        std::memcpy(dest, spill_.data() + spillFrom_, std::size_t(got));
        spillFrom_ += got;
        if (spillFrom_ == spillTo_)
            spillFrom_ = spillTo_ = 0;
    }
    if (got < n && socket_->bytesAvailable() > 0)
        got += int(socket_->read(dest + got, std::min<qint64>(n - got, socket_->bytesAvailable())));
    return got;
}

#ifdef Q_OS_UNIX
qint64 DeviceLink::sendDirect(const char* data, qint64 size)
{
    const qintptr fd = socket_->socketDescriptor();
    if (fd < 0 || socket_->bytesToWrite() > 0)
        return 0;
#ifdef MSG_NOSIGNAL
    constexpr int flags = MSG_DONTWAIT | MSG_NOSIGNAL;
#else
    constexpr int flags = MSG_DONTWAIT;
#endif
    ssize_t sent;
    do {
        sent = ::send(int(fd), data, std::size_t(size), flags);
    } while (sent < 0 && errno == EINTR);
    return sent < 0 ? 0 : qint64(sent);
}

int DeviceLink::receiveDirect(char* dest, int n)
{
    const qintptr fd = socket_->socketDescriptor();
    if (fd < 0 || socket_->state() != QAbstractSocket::ConnectedState
        || socket_->bytesAvailable() > 0 || spillTo_ > spillFrom_)
        return -1;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(readTimeoutMs_);
    for (;;) {
        pollfd p {int(fd), POLLIN, 0};
        const auto left
            = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // a negative time-out waits without end, as the socket's own wait does
        const int ready
            = ::poll(&p, 1, readTimeoutMs_ < 0 ? -1 : int(std::max<decltype(left)>(left, 0)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        if (ready == 0)
            return 0;
        // the reply's bytes into dest, whatever else has come into the spill
        iovec parts[2] = {{dest, std::size_t(n)}, {spill_.data(), spill_.size()}};
        msghdr message {};
        message.msg_iov = parts;
        message.msg_iovlen = 2;
        ssize_t in;
        do {
            in = ::recvmsg(int(fd), &message, MSG_DONTWAIT);
        } while (in < 0 && errno == EINTR);
        if (in < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            continue;
        if (in <= 0)
            return -1;
        const bool spillFull = in == n + qint64(spill_.size());
        if (in > n) {
            spillFrom_ = 0;
            spillTo_ = int(in - n);
        }
        emit received(in);
        if (spillFull && socket_)
            socket_->waitForReadyRead(0); // more still: the socket takes it in behind the spill
        return int(std::min<qint64>(in, n));
    }
}
#else
qint64 DeviceLink::sendDirect(const char*, qint64) { return 0; }
int DeviceLink::receiveDirect(char*, int) { return -1; }
#endif

void DeviceLink::clearInput()
{
    spillFrom_ = spillTo_ = 0;
    if (socket_ && socket_->bytesAvailable() > 0)
        socket_->skip(socket_->bytesAvailable());
    seenAvailable_ = 0;
}

// Takes in what the system has already received for the socket, without waiting.
void DeviceLink::takeInPending()
{
    if (socketConnected() && bytesWaiting() == 0)
        socket_->waitForReadyRead(0);
}

void DeviceLink::begin()
{
    if (busy_)
        throw LinkError(LinkError::Kind::Busy);
    if (!isOpen())
        throw LinkError(LinkError::Kind::NotConnected);
    busy_ = true;
    readInExchange_ = 0;
    try {
        if (pending_ == After::ClearInput || unreadReply_ > 0) {
            takeInPending();
            if (!socketConnected()) {
                lose();
                throw LinkError(LinkError::Kind::Closed);
            }
            if (bytesWaiting() < unreadReply_) {
                // The answer left unread is not all in: it could still arrive.
                closeSocket();
                pending_ = After::NewConnection;
            } else {
                clearInput();
                pending_ = After::Clean;
            }
            unreadReply_ = 0;
        }
        if (pending_ == After::NewConnection) {
            try {
                openSocket(host_, port_, std::min(readTimeoutMs_, connectTimeoutMs_));
            } catch (const LinkError&) {
                lose();
                throw LinkError(LinkError::Kind::Closed);
            }
            pending_ = After::Clean;
        }
    } catch (...) {
        busy_ = false;
        throw;
    }
}

void DeviceLink::end(After after, int unreadReply)
{
    if (socket_ && !socketConnected())
        lose(); // the peer closed inside the exchange
    busy_ = false;
    if (!socket_)
        return;
    pending_ = after;
    unreadReply_ = after == After::Clean ? unreadReply : 0;
    if (after == After::NewConnection)
        closeSocket(); // what the device still sends is lost with the connection
}

Exchange::Exchange(DeviceLink& link) : link_(link), uncaught_(std::uncaught_exceptions())
{
    link_.begin();
}

Exchange::~Exchange()
{
    using After = DeviceLink::After;
    const After after = std::uncaught_exceptions() > uncaught_ ? After::NewConnection
        : rejected_                                            ? After::ClearInput
                                                               : After::Clean;
    link_.end(after, unread_);
}

} // namespace luva
