#pragma once
// The live status records and what the monitoring window makes of them: typed
// accessors over the raw bytes, the CRC verdict, the rows of the two value lists,
// the bits of the check lists and the chart points, per build. Plain code: no
// widgets, so every rule can be tested on bytes alone.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdint>
#include <vector>

#include "profile.h"

namespace luva {

// Reads a record that may be shorter than its layout: missing bytes read as 0.
class RecordBytes {
public:
    explicit RecordBytes(const QByteArray& raw) : raw_(raw) {}
    std::uint8_t u8(int offset) const
    {
        return offset >= 0 && offset < raw_.size() ? std::uint8_t(raw_[offset]) : 0;
    }
    std::uint16_t u16(int offset) const { return std::uint16_t(u8(offset) | (u8(offset + 1) << 8)); }
    std::int16_t s16(int offset) const { return std::int16_t(u16(offset)); }
    const QByteArray& raw() const { return raw_; }

private:
    const QByteArray& raw_;
};

// The 64-byte live status record (reply to CMD_READ_STATUS).
class DeviceStatusRecord : public RecordBytes {
public:
    static constexpr int kSize = 64;
    using RecordBytes::RecordBytes;

    std::uint8_t InputBits() const { return u8(0); }
    std::uint8_t BvsInputBits() const { return u8(1); }
    std::uint8_t OutputBits() const { return u8(2); }
    std::uint8_t SoundBits1() const { return u8(3); }
    std::uint8_t SoundBits2() const { return u8(4); }
    std::uint8_t ExtraBits() const { return u8(5); }
    std::uint8_t ErrorBits1() const { return u8(6); }
    std::uint8_t ErrorBits2() const { return u8(7); }
    std::uint8_t Mode() const { return u8(8); }
    // sensor 0..3
    std::uint16_t Adc(int sensor) const { return u16(9 + 2 * sensor); }
    std::uint16_t Indicator1() const { return u16(17); }
    std::uint16_t Indicator2() const { return u16(19); }
    std::int16_t CurrentModule(int module) const { return s16(21 + 2 * module); }
    std::uint8_t ErrorCode() const { return u8(29); }
    std::int16_t Load(int sensor) const { return s16(30 + 2 * sensor); }
    // luva-zudu-5 only
    std::uint16_t Capacity() const { return u16(38); }
    std::uint16_t CraneLoad() const { return u16(40); }
    std::uint16_t WinchLoad1() const { return u16(42); }
    std::uint16_t WinchLoad2() const { return u16(44); }
    std::uint8_t StatusCrc() const { return u8(63); }
    // Bytes 6 (low) and 7 (high): not 0 while the device reports an error.
    std::uint16_t errorWord() const { return u16(6); }
};

// The pipelayer limiter's 32-byte status record.
class PipelayerStatusRecord : public RecordBytes {
public:
    static constexpr int kSize = 32;
    using RecordBytes::RecordBytes;

    std::uint8_t InputBits() const { return u8(0); }
    std::uint8_t OutputBits() const { return u8(1); }
    std::uint8_t SoundBits() const { return u8(2); }
    std::uint8_t ExtraBits() const { return u8(3); }
    std::uint8_t ErrorBits1() const { return u8(4); }
    std::uint8_t ErrorBits2() const { return u8(5); }
    std::uint16_t errorWord() const { return u16(4); }
    std::uint8_t ModeIndex() const { return u8(6); }
    std::uint16_t Adc(int sensor) const { return u16(7 + 2 * sensor); }
    std::uint16_t Indicator1() const { return u16(15); }
    std::uint16_t Indicator2() const { return u16(17); }
    std::uint8_t ErrorCode() const { return u8(19); }
    std::uint16_t Capacity() const { return u16(20); }   // hundredths of a tonne
    std::uint16_t CraneLoad() const { return u16(22); }  // hundredths of a tonne
    std::uint16_t Reach() const { return u16(24); }      // hundredths of a metre
    std::int16_t BoomAngle() const { return s16(26); }   // tenths of a degree
    std::int16_t CraneAngle() const { return s16(28); }  // tenths of a degree
    std::uint8_t StatusCrc() const { return u8(31); }
};

struct CrcVerdict {
    std::uint8_t computed = 0;
    std::uint8_t received = 0;
    bool ok() const { return computed == received; }
};
// CRC-8 of all bytes but the last against the last.
CrcVerdict checkRecordCrc(const QByteArray& record);
// "Прямая связь", or "Ошибка CRC " computed " и " received in upper-case hex.
QString crcCaption(const CrcVerdict& verdict);
// Shown instead of the CRC verdict while the last polls fail.
QString noLinkCaption();

// Shortest decimal text of up to 15 digits in the current locale, no grouping.
QString generalNumber(double value);

enum class SeriesKind { Line, FastLine, Area };

struct SeriesStyle {
    QString title;
    QColor colour;
    SeriesKind kind;
    QColor fill; // area series only
};

// Everything of the monitoring window that differs between the builds.
struct MonitorLayout {
    // Value-list row names, top to bottom.
    QStringList rows1;
    QStringList rows2;
    // Rows of the first list that make up a text-log line.
    int logRows;
    std::vector<SeriesStyle> series;
    // Series filled by the decode (ADC lines first, then the load areas).
    int plottedSeries;
    // Series that the sensor box k (1..4) shows or hides: k-1 and, with load areas, k+3.
    bool hasLoadSeries;
    bool hasGNag;
    bool nameFiles; // Box1..Box8 are read and written
    // Check list N (1..8): the status byte it shows, -1 when the build has no such list.
    std::array<int, 9> listByte;
    // Default item names of list N.
    std::array<QStringList, 9> defaultNames;
    // Group-box caption of list N.
    std::array<QString, 9> listCaption;
    // Sensor boxes shown (cbD1..cbD4).
    int visibleSensorBoxes;
};
const MonitorLayout& monitorLayout(Build build);

// One record as the window shows it.
struct DecodedStatus {
    CrcVerdict crc;
    // Bits for check list N (1..8); lists the build lacks hold 0.
    std::array<std::uint8_t, 9> listBits{};
    QStringList rows1; // values of the first value list, in row order
    QStringList rows2;
    // One value per plotted series, in series order.
    std::vector<double> points;
};
DecodedStatus decodeStatus(Build build, const QByteArray& record);

enum class PlotAction { None, Black, OwnColour };
// What one decode tick adds to the chart.
//  builds with LinkError: black points at the held values while the last poll failed,
//  the series' colours after a good record, nothing after a CRC mismatch;
//  the jib builds (no LinkError): a point only for a record whose CRC matched (a failed
//  poll leaves the buffer zeroed, whose CRC never matches).
PlotAction plotAction(const Profile& profile, bool graphOn, bool linkError, bool crcOk);
// A text-log line is written only for a reading the last poll brought intact.
bool logsReading(bool linkError, bool crcOk);

// "hh:mm:ss.zzz" then a TAB and each value.
QString logLine(const QTime& time, const QStringList& values);

// The legend shows when two or more of the four sensor boxes are ticked.
bool legendVisible(const std::array<bool, 4>& ticked);

// Left-axis range of the track bar: 16384 - position .. 16384 + position.
struct AxisRange {
    double min;
    double max;
    bool operator==(const AxisRange&) const = default;
};
AxisRange trackBarRange(int position);
inline constexpr AxisRange kAdcRange{8000, 24000};
inline constexpr AxisRange kLoadRange{0, 150};

} // namespace luva
