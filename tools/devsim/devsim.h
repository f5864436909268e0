#pragma once
// A simulated limiter: the device side of the whole protocol on 127.0.0.1, on its own
// thread, with scriptable faults per exchange and a record of every byte received.
// Tests use it as a library; luva-devsim runs it as a program.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace luva::sim {

enum class FaultKind {
    WrongCrc,    // the reply's CRC byte is wrong
    Short,       // the reply lacks its last n bytes
    Split,       // the reply goes out in n chunks with pauseMs between them
    Late,        // the reply goes out after pauseMs
    Extra,       // n stray bytes follow the reply
    NoReply,     // nothing is answered
    RefuseAck,   // a write's or ready check's answer is not AA BB (nothing is stored)
    CloseBefore, // the link is closed instead of answering
    CloseAfter,  // the link is closed right after the reply
};

// On a write the fault concerns the acknowledgement of the packet. RefuseAck, NoReply
// and CloseBefore store nothing; the other kinds store the packet and spoil only the
// answer. A refused answer is 00 00 00; a WrongCrc acknowledgement is BB AA 00.
struct Fault {
    FaultKind kind;
    int n = 0;
    int pauseMs = 0;
};

// Which exchanges a fault applies to; -1 matches anything.
struct Match {
    int command = -1;
    int block = -1; // the parameter word (block number, service sub-command)
    int op = -1;    // byte 4
};

struct ReceivedRequest {
    QByteArray bytes;      // the 10 request bytes
    QByteArray packet;     // a write's data packet (empty otherwise)
    qint64 atMs = 0;       // since the simulator started
    std::uint8_t command = 0;
    std::uint16_t word = 0;
    std::uint8_t op = 0;
    std::uint16_t count = 0; // bytes 5-6
    bool crcOk = false;      // byte 7 matches bytes 0..6 and the frame ends 0D 0A
};

struct Chunk {
    qint64 atMs;
    QByteArray bytes;
};

// What mode blocks 1 to 4 hold: a crane with four channels and spare bytes from 91 on;
// a crane with two channels; a jib crane with its reach zones from byte 91 in 6-byte
// entries with the limits after them, or in 5-byte entries; the pipelayer's single mode
// in block 1 (blocks 2 to 4 empty).
enum class ModeContent { Crane, TwoWinch, JibZones6, JibZones5, Pipelayer };

class DeviceSimulator {
public:
    struct Options {
        int statusSize = 64; // 32 for the pipelayer limiter
        int blocks = 800;
        quint16 port = 0;    // 0: any free port
        ModeContent modes = ModeContent::Crane;
    };

    DeviceSimulator();
    explicit DeviceSimulator(Options options);
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    // Listens on 127.0.0.1 only; false when the port cannot be had.
    bool start();
    void stop();
    quint16 port() const;
    const Options& options() const;

    // Memory: blocks of 528 bytes with realistic content.
    QByteArray block(int n) const;
    void setBlock(int n, const QByteArray& bytes);
    QByteArray memory() const;
    void setSerial(const QByteArray& eightBytes); // IdentBlock bytes 32..39

    void setDeviceInfo(const QByteArray& fifteenBytes);
    // The live status record. Set: every poll answers it as given, cut or padded with
    // zeros to the status size (the CRC is made right unless keepCrc). Not set: a
    // moving record with a valid CRC.
    void setStatus(const QByteArray& record, bool keepCrc = false);
    void clearStatus();
    // The reach sensor's code (the fourth ADC code, bytes 15-16) of the moving record;
    // -1 lets it move again.
    void setReachSensorCode(int code);
    // The last record answered, as it went out (a WrongCrc fault's CRC included; a
    // Short fault's cut not applied).
    QByteArray lastStatusSent() const;

    // The device's clock (local time plus the offset set by clock writes).
    QDateTime deviceClock() const;
    // Entered by a service command with sub-command 0, left by sub-command 1. In it,
    // action 1 or 2 (byte 5) takes the sensor's (byte 4) current ADC code as its zero or
    // full-scale code in block 0 for the status record's mode, and byte 6 gives the
    // relay bits of the status record (moving or set).
    bool serviceMode() const;
    // The code of the last reach-code set (service sub-command 2), -1 before any. From
    // then on the 32-byte record's boom angle (bytes 26-27) reads code - 19084 at the
    // moment of the set and swings on from there.
    int reachCode() const;

    // Faults: the next `times` exchanges matching `match` misbehave as told. Each
    // exchange takes at most one fault: the first added that matches and is not used up.
    void addFault(const Match& match, const Fault& fault, int times = 1);
    void clearFaults();
    int pendingFaults() const; // applications left, over all faults

    // What was received.
    std::vector<ReceivedRequest> requests() const;
    int requestCount(int command = -1, int op = -1) const;
    QByteArray received() const;
    std::vector<Chunk> chunks() const;
    // What was sent, over all connections, as it went out.
    std::vector<Chunk> sentChunks() const;
    void clearRecord();
    // Connections accepted since start, and those open now. Each connection is served
    // on its own, a new one beside the older ones: a reply due later goes out on the
    // connection that asked for it, or nowhere when that one has closed.
    int connectionCount() const;
    int openConnectionCount() const;
    bool clientConnected() const; // any connection open
    // Refused: no new connection is accepted (the port stops listening; connects are
    // refused), the open ones go on. Lifted: the same port listens again.
    void setRefuseConnections(bool refuse);
    // Closes every open connection, as a device that drops the link between exchanges.
    void closeConnections();
    // Waits (without an event loop of the caller's) until so many requests have arrived
    // (all of them, bad CRCs included; a write counts once its packet is in and handled).
    bool waitForRequests(int count, int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace luva::sim
