#pragma once
// The TCP link to the limiter. The configurator is always the client and speaks
// first; every exchange is a request followed by a reply of fixed size, read with
// blocking waits on the window thread (each wait for further bytes ends after the
// read time-out). One exchange at a time: an exchange is an Exchange object, and
// one that would start inside another (from a timer or a click during a wait) is
// refused.
//
// Replies carry no request number, so the connection is the only boundary between
// one request's reply and the next. An exchange that may still be owed a reply (a
// time-out, a short read, a failed write) closes its connection as it ends, and the
// next exchange starts on a fresh one to the same address: whatever the device still
// sends on the old one is lost with it. After a complete reply that failed its check
// (a wrong CRC, a refused write) nothing is owed: the next exchange drops the stray
// input and goes at once. Nobody waits for late bytes.
//
// The link also knows whether the device may be in service mode: from the first frame
// of an entry until a ServiceLeave has been answered. When the connection is lost while
// that holds, a fresh connection to the same address carries a ServiceLeave before the
// loss is reported, and nothing else goes out in between. When that fails too, the
// device (host and port) is remembered as possibly left in service mode until a
// ServiceLeave to it has been answered.
#include <QByteArray>
#include <QObject>
#include <QSet>
#include <QString>

#include <array>
#include <stdexcept>

class QTcpSocket;

namespace luva {

class LinkError : public std::runtime_error {
public:
    enum class Kind {
        NotConnected,   // no connection has been made
        ConnectFailed,  // the connect did not succeed for another reason
        ConnectRefused, // nothing accepts connections at the device's address
        HostNotFound,   // the device's address cannot be resolved
        Timeout,        // no reply in time
        Closed,         // the device closed the link, or it could not be had again
        BrokenReply,    // part of a reply came, the rest did not
        WriteFailed,    // the request could not be sent
        Busy,           // another exchange is running
    };
    // The message is the kind's words for the technician.
    explicit LinkError(Kind kind);
    LinkError(Kind kind, const QString& message);
    Kind kind() const { return kind_; }
    QString text() const { return QString::fromStdString(what()); }
    // The connect to the device failed (refused, address not found or otherwise).
    bool connectFailure() const;

private:
    Kind kind_;
};

// The words a window shows for a link error of this kind, in Russian.
QString linkErrorText(LinkError::Kind kind);

// The device may have stored a write: its whole packet went out, and the link failed
// while waiting for the acknowledgement.
class AckLost : public LinkError {
public:
    explicit AckLost(Kind kind) : LinkError(kind) {}
};

class DeviceLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kReadTimeoutMs = 1000;
    // The technician's connect to an unreachable device gives up after 21 s.
    static constexpr int kConnectTimeoutMs = 21000;

    explicit DeviceLink(QObject* parent = nullptr);
    ~DeviceLink() override;

    // Opens the connection (IPv4, low delay); throws LinkError(ConnectFailed).
    void connectTo(const QString& host, quint16 port);
    // Closes the connection; emits socketClosed() when it was open.
    void disconnect();
    // Connected, or between a failed exchange and the fresh connection of the next.
    bool isOpen() const;
    QString host() const { return host_; }
    quint16 port() const { return port_; }

    // An exchange is running (held by an Exchange).
    bool busy() const { return busy_; }

    // Service mode, as the service commands report it: an entry's frame is about to go
    // out, a ServiceLeave has been answered.
    void serviceEntrySent();
    void serviceLeaveAnswered();
    // A lost connection and the ServiceLeave after it failed: the device at this address
    // may still be in service mode.
    bool leftInServiceMode(const QString& host, quint16 port) const;

    // The read time-out also bounds the connect that replaces a connection after a
    // failed exchange.
    void setReadTimeout(int ms) { readTimeoutMs_ = ms; }
    int readTimeout() const { return readTimeoutMs_; }
    void setConnectTimeout(int ms) { connectTimeoutMs_ = ms; }

    // Primitives, valid only inside an Exchange.
    // Throws LinkError(WriteFailed), or LinkError(Closed) when the peer has gone.
    void write(const QByteArray& bytes);
    // Exactly n bytes; throws LinkError(Timeout) when a wait for further bytes
    // passes the read time-out (BrokenReply when part of the exchange's reply had come),
    // LinkError(Closed) when the peer has closed.
    QByteArray read(int n);
    // The same into n bytes at dest, allocating nothing.
    void readInto(char* dest, int n);
    // Drops whatever has been received and not yet read.
    void clearInput();

signals:
    void sent(qint64 bytes);
    void received(qint64 bytes);
    // The connection has gone: disconnect(), the peer closed it (during an exchange
    // or between exchanges), or a fresh connection after a failed exchange could not
    // be had. Never emitted for the link's own replacement of a connection.
    void socketClosed();
    // Follows socketClosed() when the device may have stayed in service mode: the
    // ServiceLeave after the loss could not be had.
    void serviceModeLeftOpen();

private:
    friend class Exchange;
    enum class After { Clean, ClearInput, NewConnection };

    void begin();
    void end(After after, int unreadReply);
    void openSocket(const QString& host, quint16 port, int timeoutMs);
    void closeSocket();
    void lose();
    // Reports a loss: the ServiceLeave on a fresh connection when the device may be in
    // service mode, then socketClosed().
    void reportLoss();
    bool leaveAfterLoss();
    // The connection ends while the device may be in service mode: remembered.
    void forgetServiceMode();
    void onSocketGone(QTcpSocket* socket);
    bool socketConnected() const;
    void takeInPending();
    // Received and not yet read: the spill first, then the socket's buffer.
    qint64 bytesWaiting() const;
    // Up to n bytes of what is waiting, into dest.
    int takeWaiting(char* dest, int n);
    // Sends at once what the system takes without waiting; the bytes sent.
    qint64 sendDirect(const char* data, qint64 size);
    // One wait for further bytes, then one receive of up to n into dest and what more
    // has come into the spill: the bytes put into dest, 0 after the read time-out, -1
    // when the socket has something else to say (closed, an error) or no descriptor.
    int receiveDirect(char* dest, int n);

    QTcpSocket* socket_ = nullptr;
    QString host_;
    quint16 port_ = 0;
    int readTimeoutMs_ = kReadTimeoutMs;
    int connectTimeoutMs_ = kConnectTimeoutMs;
    bool busy_ = false;
    bool connecting_ = false;
    bool inServiceMode_ = false;
    bool leavingAfterLoss_ = false;
    QSet<QString> leftInServiceMode_; // "host:port"
    int generation_ = 0; // counts the technician's connects
    // Set by the last exchange: what the next one does first.
    After pending_ = After::Clean;
    // A reply of this many bytes was asked for and left unread (a keep-alive that
    // does not read its answer): dropped once it is in, else a fresh connection.
    int unreadReply_ = 0;
    qint64 seenAvailable_ = 0;
    qint64 readInExchange_ = 0; // reply bytes the running exchange has read
    // Bytes received beyond a read (stray input, the next reply's start): read before
    // anything in the socket's buffer, dropped with it. Filled only while both are empty.
    std::array<char, 4096> spill_{};
    int spillFrom_ = 0;
    int spillTo_ = 0;
};

// One exchange on the link, from its request to its last read. Construction
// refuses a second exchange (LinkError Busy) and a closed link (NotConnected), and
// first does what the last exchange left to do: drop stray input, or open the fresh
// connection (LinkError Closed, and socketClosed(), when it cannot be had). An
// exchange left by an error makes the next one start on a fresh connection; one
// marked replyRejected() (a CRC mismatch, a refused write) makes the next one drop
// the stray input first.
class Exchange {
public:
    explicit Exchange(DeviceLink& link);
    ~Exchange();
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;

    // The reply was read in full but failed its check.
    void replyRejected() { rejected_ = true; }
    // The exchange asked for a reply of n bytes and ends without reading it.
    void replyLeftUnread(int n) { unread_ = n; }
    DeviceLink& link() { return link_; }

private:
    DeviceLink& link_;
    int uncaught_;
    bool rejected_ = false;
    int unread_ = 0;
};

} // namespace luva
