#pragma once
// The TCP link to the limiter. The configurator is always the client and speaks
// first; every exchange is a request followed by a reply of fixed size, read with
// blocking waits on the window thread (each wait for further bytes ends after the
// read time-out). One exchange at a time: an exchange is an Exchange object, and
// one that would start inside another (from a timer or a click during a wait) is
// refused. After a failed exchange the input is drained before the next request,
// so a late reply is never taken for the next one.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <stdexcept>

class QTcpSocket;

namespace luva {

class LinkError : public std::runtime_error {
public:
    enum class Kind { NotConnected, ConnectFailed, Timeout, Closed, WriteFailed, Busy };
    LinkError(Kind kind, const QString& message);
    Kind kind() const { return kind_; }
    QString text() const { return QString::fromStdString(what()); }

private:
    Kind kind_;
};

class DeviceLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadTimeoutMs = 1000;
    // Windows' own connect gives up after about 21 s; Linux would wait minutes.
    static constexpr int kConnectTimeoutMs = 21000;
    // A device that answers late answers within about a second of the time-out.
    static constexpr int kResyncQuietMs = 1000;
    static constexpr int kResyncLimitMs = 3000;

    explicit DeviceLink(QObject* parent = nullptr);
    ~DeviceLink() override;

    // Opens the socket (IPv4, low delay); throws LinkError(ConnectFailed).
    void connectTo(const QString& host, quint16 port);
    // Closes the socket; emits socketClosed() when it was open.
    void disconnect();
    bool isOpen() const;
    QString host() const { return host_; }
    quint16 port() const { return port_; }

    // An exchange is running (held by an Exchange).
    bool busy() const { return busy_; }
    // The next exchange drains the input first.
    bool resyncPending() const { return resyncPending_; }

    void setReadTimeout(int ms) { readTimeoutMs_ = ms; }
    int readTimeout() const { return readTimeoutMs_; }
    void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }
    void setResyncQuiet(int quietMs, int limitMs);

    // Primitives, valid only inside an Exchange.
    void write(const QByteArray& bytes);
    // Exactly n bytes; throws LinkError(Timeout) when a wait for further bytes
    // passes the read time-out, LinkError(Closed) when the peer has closed.
    QByteArray read(int n);
    // Drops whatever has been received and not yet read.
    void clearInput();

signals:
    void sent(qint64 bytes);
    void received(qint64 bytes);
    // The socket has been closed by disconnect().
    void socketClosed();

private:
    friend class Exchange;
    void begin();
    void end(bool failed);
    void resync();

    QTcpSocket* socket_;
    QString host_;
    quint16 port_ = 0;
    int readTimeoutMs_ = kReadTimeoutMs;
    int connectTimeoutMs_ = kConnectTimeoutMs;
    int resyncQuietMs_ = kResyncQuietMs;
    int resyncLimitMs_ = kResyncLimitMs;
    bool busy_ = false;
    bool resyncPending_ = false;
    qint64 seenAvailable_ = 0;
};

// One exchange on the link, from its request to its last read. Construction
// refuses a second exchange (LinkError Busy) and a closed link (NotConnected),
// and drains the input first when the last exchange failed. An exchange left by an
// error, or marked failed() (a CRC mismatch, a refused write), makes the next one
// drain first.
class Exchange {
public:
    explicit Exchange(DeviceLink& link);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    void failed() { failed_ = true; }
    DeviceLink& link() { return link_; }

private:
    DeviceLink& link_;
    int uncaught_;
    bool failed_ = false;
};

} // namespace luva
