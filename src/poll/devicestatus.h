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

#include "blocks/blockview.h"
#include "blocks/field.h"
#include "profile/profile.h"

namespace luva {

// The two records' fields. Bytes 6-7 (64-byte record) and 4-5 (32-byte record) also
// read as one error word; the tables own each byte once, as the two error bytes.
namespace statusRecord {
using T = FieldType;
inline constexpr Field kInputBits = numberField("inputBits", nullptr, 0, T::U8);
inline constexpr Field kBvsInputBits = numberField("bvsInputBits", nullptr, 1, T::U8);
inline constexpr Field kOutputBits = numberField("outputBits", nullptr, 2, T::U8);
inline constexpr Field kSoundBits1 = numberField("soundBits1", nullptr, 3, T::U8);
inline constexpr Field kSoundBits2 = numberField("soundBits2", nullptr, 4, T::U8);
inline constexpr Field kExtraBits = numberField("extraBits", nullptr, 5, T::U8);
inline constexpr Field kErrorBits1 = numberField("errorBits1", nullptr, 6, T::U8);
inline constexpr Field kErrorBits2 = numberField("errorBits2", nullptr, 7, T::U8);
inline constexpr Field kMode = numberField("mode", nullptr, 8, T::U8);
inline constexpr std::array<Field, 4> kAdc{
    numberField("adc1", nullptr, 9, T::U16), numberField("adc2", nullptr, 11, T::U16),
    numberField("adc3", nullptr, 13, T::U16), numberField("adc4", nullptr, 15, T::U16)};
inline constexpr Field kIndicator1 = numberField("indicator1", nullptr, 17, T::U16);
inline constexpr Field kIndicator2 = numberField("indicator2", nullptr, 19, T::U16);
inline constexpr std::array<Field, 4> kCurrentModule{
    numberField("currentModule1", nullptr, 21, T::S16), numberField("currentModule2", nullptr, 23, T::S16),
    numberField("currentModule3", nullptr, 25, T::S16), numberField("currentModule4", nullptr, 27, T::S16)};
inline constexpr Field kErrorCode = numberField("errorCode", nullptr, 29, T::U8);
inline constexpr std::array<Field, 4> kLoad{
    numberField("load1", nullptr, 30, T::S16), numberField("load2", nullptr, 32, T::S16),
    numberField("load3", nullptr, 34, T::S16), numberField("load4", nullptr, 36, T::S16)};
// luva-zudu-5 only, hundredths of a tonne
inline constexpr Field kCapacity = numberField("capacity", nullptr, 38, T::U16);
inline constexpr Field kCraneLoad = numberField("craneLoad", nullptr, 40, T::U16);
inline constexpr Field kWinchLoad1 = numberField("winchLoad1", nullptr, 42, T::U16);
inline constexpr Field kWinchLoad2 = numberField("winchLoad2", nullptr, 44, T::U16);
inline constexpr Field kCrc = numberField("crc", nullptr, 63, T::U8);
inline constexpr Field kErrorWord = numberField("errorWord", nullptr, 6, T::U16);
} // namespace statusRecord

namespace pipelayerRecord {
using T = FieldType;
inline constexpr Field kInputBits = numberField("inputBits", nullptr, 0, T::U8);
inline constexpr Field kOutputBits = numberField("outputBits", nullptr, 1, T::U8);
inline constexpr Field kSoundBits = numberField("soundBits", nullptr, 2, T::U8);
inline constexpr Field kExtraBits = numberField("extraBits", nullptr, 3, T::U8);
inline constexpr Field kErrorBits1 = numberField("errorBits1", nullptr, 4, T::U8);
inline constexpr Field kErrorBits2 = numberField("errorBits2", nullptr, 5, T::U8);
inline constexpr Field kModeIndex = numberField("modeIndex", nullptr, 6, T::U8);
inline constexpr std::array<Field, 4> kAdc{
    numberField("adc1", nullptr, 7, T::U16), numberField("adc2", nullptr, 9, T::U16),
    numberField("adc3", nullptr, 11, T::U16), numberField("adc4", nullptr, 13, T::U16)};
inline constexpr Field kIndicator1 = numberField("indicator1", nullptr, 15, T::U16);
inline constexpr Field kIndicator2 = numberField("indicator2", nullptr, 17, T::U16);
inline constexpr Field kErrorCode = numberField("errorCode", nullptr, 19, T::U8);
inline constexpr Field kCapacity = numberField("capacity", nullptr, 20, T::U16);    // hundredths of a tonne
inline constexpr Field kCraneLoad = numberField("craneLoad", nullptr, 22, T::U16);  // hundredths of a tonne
inline constexpr Field kReach = numberField("reach", nullptr, 24, T::U16);          // hundredths of a metre
inline constexpr Field kBoomAngle = numberField("boomAngle", nullptr, 26, T::S16);  // tenths of a degree
inline constexpr Field kCraneAngle = numberField("craneAngle", nullptr, 28, T::S16); // tenths of a degree
inline constexpr Field kCrc = numberField("crc", nullptr, 31, T::U8);
inline constexpr Field kErrorWord = numberField("errorWord", nullptr, 4, T::U16);
} // namespace pipelayerRecord

// The fields of the build's status record (64 or 32 bytes).
const BlockLayout& statusLayout(StatusLayout kind);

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
    // A field of the record's table.
    qint64 value(const Field& field) const { return BlockReader(raw_).integer(field); }

protected:
    // Field index (sensor, module) 0..3 of a table of four; outside it reads 0.
    template <std::size_t N> qint64 valueOf(const std::array<Field, N>& fields, int index) const
    {
        return index >= 0 && index < int(N) ? value(fields[std::size_t(index)]) : 0;
    }

private:
    const QByteArray& raw_;
};

// The 64-byte live status record (reply to CMD_READ_STATUS).
class DeviceStatusRecord : public RecordBytes {
public:
    static constexpr int kSize = 64;
    using RecordBytes::RecordBytes;

    std::uint8_t InputBits() const { return std::uint8_t(value(statusRecord::kInputBits)); }
    std::uint8_t BvsInputBits() const { return std::uint8_t(value(statusRecord::kBvsInputBits)); }
    std::uint8_t OutputBits() const { return std::uint8_t(value(statusRecord::kOutputBits)); }
    std::uint8_t SoundBits1() const { return std::uint8_t(value(statusRecord::kSoundBits1)); }
    std::uint8_t SoundBits2() const { return std::uint8_t(value(statusRecord::kSoundBits2)); }
    std::uint8_t ExtraBits() const { return std::uint8_t(value(statusRecord::kExtraBits)); }
    std::uint8_t ErrorBits1() const { return std::uint8_t(value(statusRecord::kErrorBits1)); }
    std::uint8_t ErrorBits2() const { return std::uint8_t(value(statusRecord::kErrorBits2)); }
    std::uint8_t Mode() const { return std::uint8_t(value(statusRecord::kMode)); }
    // sensor 0..3
    std::uint16_t Adc(int sensor) const { return std::uint16_t(valueOf(statusRecord::kAdc, sensor)); }
    std::uint16_t Indicator1() const { return std::uint16_t(value(statusRecord::kIndicator1)); }
    std::uint16_t Indicator2() const { return std::uint16_t(value(statusRecord::kIndicator2)); }
    std::int16_t CurrentModule(int module) const
    {
        return std::int16_t(valueOf(statusRecord::kCurrentModule, module));
    }
    std::uint8_t ErrorCode() const { return std::uint8_t(value(statusRecord::kErrorCode)); }
    std::int16_t Load(int sensor) const { return std::int16_t(valueOf(statusRecord::kLoad, sensor)); }
    // luva-zudu-5 only
    std::uint16_t Capacity() const { return std::uint16_t(value(statusRecord::kCapacity)); }
    std::uint16_t CraneLoad() const { return std::uint16_t(value(statusRecord::kCraneLoad)); }
    std::uint16_t WinchLoad1() const { return std::uint16_t(value(statusRecord::kWinchLoad1)); }
    std::uint16_t WinchLoad2() const { return std::uint16_t(value(statusRecord::kWinchLoad2)); }
    std::uint8_t StatusCrc() const { return std::uint8_t(value(statusRecord::kCrc)); }
    // Bytes 6 (low) and 7 (high): not 0 while the device reports an error.
    std::uint16_t errorWord() const { return std::uint16_t(value(statusRecord::kErrorWord)); }
};

// The pipelayer limiter's 32-byte status record.
class PipelayerStatusRecord : public RecordBytes {
public:
    static constexpr int kSize = 32;
    using RecordBytes::RecordBytes;

    std::uint8_t InputBits() const { return std::uint8_t(value(pipelayerRecord::kInputBits)); }
    std::uint8_t OutputBits() const { return std::uint8_t(value(pipelayerRecord::kOutputBits)); }
    std::uint8_t SoundBits() const { return std::uint8_t(value(pipelayerRecord::kSoundBits)); }
    std::uint8_t ExtraBits() const { return std::uint8_t(value(pipelayerRecord::kExtraBits)); }
    std::uint8_t ErrorBits1() const { return std::uint8_t(value(pipelayerRecord::kErrorBits1)); }
    std::uint8_t ErrorBits2() const { return std::uint8_t(value(pipelayerRecord::kErrorBits2)); }
    std::uint16_t errorWord() const { return std::uint16_t(value(pipelayerRecord::kErrorWord)); }
    std::uint8_t ModeIndex() const { return std::uint8_t(value(pipelayerRecord::kModeIndex)); }
    std::uint16_t Adc(int sensor) const { return std::uint16_t(valueOf(pipelayerRecord::kAdc, sensor)); }
    std::uint16_t Indicator1() const { return std::uint16_t(value(pipelayerRecord::kIndicator1)); }
    std::uint16_t Indicator2() const { return std::uint16_t(value(pipelayerRecord::kIndicator2)); }
    std::uint8_t ErrorCode() const { return std::uint8_t(value(pipelayerRecord::kErrorCode)); }
    std::uint16_t Capacity() const { return std::uint16_t(value(pipelayerRecord::kCapacity)); }
    std::uint16_t CraneLoad() const { return std::uint16_t(value(pipelayerRecord::kCraneLoad)); }
    std::uint16_t Reach() const { return std::uint16_t(value(pipelayerRecord::kReach)); }
    std::int16_t BoomAngle() const { return std::int16_t(value(pipelayerRecord::kBoomAngle)); }
    std::int16_t CraneAngle() const { return std::int16_t(value(pipelayerRecord::kCraneAngle)); }
    std::uint8_t StatusCrc() const { return std::uint8_t(value(pipelayerRecord::kCrc)); }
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

    // What the decode takes from the record.
    StatusLayout record;
    int sensors;          // ADC, load and current-module values per record
    bool hasIndicator2;
    bool hasCraneLoads;   // capacity, crane and winch loads (bytes 38..45)
};
const MonitorLayout& monitorLayout(StatusLayout kind);
const MonitorLayout& monitorLayout(const Profile& profile);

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
DecodedStatus decodeStatus(const MonitorLayout& layout, const QByteArray& record);
DecodedStatus decodeStatus(const Profile& profile, const QByteArray& record);

// What one decode tick adds to the chart (see ChartFeed).
enum class PlotAction { None, Black, OwnColour };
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
