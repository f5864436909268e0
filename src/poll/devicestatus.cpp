/*
 * Turns raw status records into what the monitoring window shows, and holds the per-build layouts
 * behind that. monitorLayout builds each MonitorLayout once. decodeStatus picks the 64-byte or
 * 32-byte reader from layout.record and fills the CRC verdict, the check-list bytes, both value
 * lists and the chart points. Scaled values are formatted through generalNumber. statusLayout
 * gives the same records' byte tables as BlockLayouts. The remaining helpers build captions and
 * log lines, decide legend visibility and give the track bar's axis range.
 */
#include "poll/devicestatus.h"

#include <QLocale>

#include "link/crc8.h"
#include "platform/numbers.h"

namespace luva {

// An empty record leaves both bytes 0, which ok() counts as a match.
CrcVerdict checkRecordCrc(const QByteArray& record)
{
    CrcVerdict v;
    if (record.isEmpty())
        return v;
    // The CRC covers every byte actually received except the last, which is taken as the sent CRC.
    // For a full 64-byte record that means bytes 0..62 against byte 63; for a short record, its
    // own last byte is used.
    v.computed = crc8(reinterpret_cast<const std::uint8_t*>(record.constData()),
                      std::size_t(record.size() - 1));
    v.received = std::uint8_t(record.back());
    return v;
}

static QString hex2(std::uint8_t b)
{
    // The value is padded to two digits with '0' and upper-cased: 10 gives "0A".
    return QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
}

QString crcCaption(const CrcVerdict& verdict)
{
    if (verdict.ok())
        return QStringLiteral("Прямая связь");
    return QStringLiteral("Ошибка CRC ") + hex2(verdict.computed) + QStringLiteral(" и ")
        + hex2(verdict.received);
}

QString noLinkCaption() { return QStringLiteral("Нет связи с прибором"); }

QString generalNumber(double value)
{
    return showShortest(value);
}

namespace {

// Both ends are inclusive, so numbered(stem, 1, 8) gives eight names; from greater than to gives
// an empty list.
QStringList numbered(const QString& stem, int from, int to)
{
    QStringList names;
    for (int i = from; i <= to; ++i)
        names << stem + QString::number(i);
    return names;
}

// Each of these bit-list tables has eight entries, one per bit of a status byte.
const QStringList kExtraNames{"Блокировка", "Анемометр",      "Останов", "Рабочий цикл",
                              "Разгруз",    "Медл. скорость", "Сигнал",  "-"};
const QStringList kErrors1Names{"Нет нормировок",    "Нет режима",
                                "Ошибка связи",      "Ошибка БВС ",
                                "Выход за диапазон", "Переключение в цикле",
                                "Перекос",           "Ошибка нормировщика"};
const QStringList kErrors2Names{"Нет даты", "Батарейка", "-", "-", "-", "-", "-", "-"};

// Eight rows: four ADC values, then four loads, which is the order decodeDevice appends them.
const QStringList kRows1Four{"Датчик 1 АЦП=",      "Датчик 2 АЦП =",     "Датчик 3 АЦП =",
                             "Датчик 4 АЦП =",     "Нагрузка на Д1,% =", "Нагрузка на Д2,% =",
                             "Нагрузка на Д3,% =", "Нагрузка на Д4,% ="};
// Seven rows: four current modules, then mode, indicator 1 and indicator 2, matching
// decodeDevice's rows2 when hasIndicator2 is set.
const QStringList kRows2Four{"Токовый модуль 1=", "Токовый модуль 2=", "Токовый модуль 3=",
                             "Токовый модуль 4=", "Режим=",            "Индикатор 1=",
                             "Индикатор 2="};

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 128, 0);
const QColor kOrange(255, 128, 64);
const QColor kBlue(0, 0, 255);

// This layout is the base that twoSensorLayout and jibLayout copy and then override.
MonitorLayout fourSensorLayout()
{
    MonitorLayout l;
    l.rows1 = kRows1Four;
    l.rows2 = kRows2Four;
    l.logRows = 8;
    l.series = {
        {"Датчик 1", kRed, SeriesKind::Line, {}},
        {"Датчик 2", kGreen, SeriesKind::Line, {}},
        {"Датчик 3", kOrange, SeriesKind::Line, {}},
        {"Датчик 4", kBlue, SeriesKind::Line, {}},
        {"Нагрузка на Д1", QColor(128, 255, 128), SeriesKind::Area, QColor(192, 192, 192)},
        {"Нагрузка на Д2", QColor(255, 255, 0), SeriesKind::Area, QColor(255, 255, 0)},
        {"Нагрузка на Д3", kRed, SeriesKind::Area, kRed},
        // the chart's automatic colour: the first palette colour no other series
        // uses and that is not the background
        {"Нагрузка на Д4", QColor(128, 128, 128), SeriesKind::Area, QColor(128, 128, 128)},
    };
    // Eight matches the points decodeDevice pushes with four sensors and load series: four ADC
    // values, then four loads.
    l.plottedSeries = 8;
    l.hasLoadSeries = true;
    l.hasGNag = true;
    l.nameFiles = true;
    // Index 0 is unused. List N shows status byte listByte[N]: list 1 reads byte 7 and list 8
    // reads byte 6. defaultNames and listCaption use the same indices.
    l.listByte = {-1, 7, 4, 1, 5, 0, 2, 3, 6};
    l.defaultNames = {QStringList{},
                      kErrors2Names,
                      numbered("Сингал ", 9, 16),
                      numbered("Вход ", 1, 8),
                      kExtraNames,
                      numbered("Вход ", 1, 8),
                      numbered("Выход ", 1, 8),
                      numbered("Сингал ", 1, 8),
                      kErrors1Names};
    l.listCaption = {QString(),   "Ошибки 2",      "Звуки 2", "Входы БВС", "Дополнительно",
                     "Входы",     "Выходы",        "Звуки 1", "Ошибки 1"};
    l.visibleSensorBoxes = 4;
    l.record = StatusLayout::Crane;
    l.sensors = 4;
    l.hasIndicator2 = true;
    l.hasCraneLoads = false;
    return l;
}

MonitorLayout twoSensorLayout()
{
    // The copy keeps listByte, the default names and the captions; only the rows, the series and
    // the sensor count are cut to two.
    MonitorLayout l = fourSensorLayout();
    l.rows1 = QStringList{"Датчик 1 АЦП=", "Датчик 2 АЦП =", "Нагрузка на Д1,% =",
                          "Нагрузка на Д2,% ="};
    // Four rows, with no indicator 2, because hasIndicator2 is cleared below and decodeDevice then
    // stops after indicator 1.
    l.rows2 = QStringList{"Токовый модуль 1=", "Токовый модуль 2=", "Режим=", "Индикатор 1="};
    l.logRows = 4;
    l.series = {
        {"Датчик 1", kRed, SeriesKind::Line, {}},
        {"Датчик 2", QColor(0, 128, 64), SeriesKind::Line, {}},
    };
    l.plottedSeries = 2;
    l.hasLoadSeries = false;
    l.hasGNag = false;
    l.visibleSensorBoxes = 2;
    l.record = StatusLayout::TwoWinch;
    l.sensors = 2;
    l.hasIndicator2 = false;
    return l;
}

MonitorLayout jibLayout(bool withCraneRows)
{
    MonitorLayout l = fourSensorLayout();
    // These four rows match the four values decodeDevice appends when hasCraneLoads is set,
    // bringing rows2 to eleven.
    if (withCraneRows)
        l.rows2 << "Грузоподъёмность=" << "Нагрузка кран=" << "Нагрузка Леб. 1="
                << "Нагрузка Леб. 2=";
    l.logRows = 4;
    // the four ADC lines as fast lines, no load areas
    l.series.resize(4);
    for (auto& series : l.series)
        series.kind = SeriesKind::FastLine;
    l.plottedSeries = 4;
    l.hasLoadSeries = false;
    l.hasGNag = false;
    l.record = withCraneRows ? StatusLayout::JibWithCraneLoads : StatusLayout::Jib;
    l.hasCraneLoads = withCraneRows;
    return l;
}

// Built from scratch rather than copied, since the 32-byte record has different rows and lists.
MonitorLayout pipelayerLayout()
{
    MonitorLayout l;
    l.rows1 = QStringList{"Датчик 1 АЦП=", "Датчик 2 АЦП =", "Датчик 3 АЦП =", "Датчик 4 АЦП ="};
    l.rows2 = QStringList{"Грузоподъёмность=", "Нагрузка=", "Вылет=",       "Угол стрелы=",
                          "Угол крана=",       "Режим=",    "Индикатор 1=", "Индикатор 2="};
    l.logRows = 4;
    l.series = {
        {"Датчик 1", kRed, SeriesKind::Line, {}},
        {"Датчик 2", kGreen, SeriesKind::Line, {}},
        {"Датчик 3", kOrange, SeriesKind::Line, {}},
        {"Датчик 4", kBlue, SeriesKind::Line, {}},
        {"Фильтр", QColor(255, 0, 255), SeriesKind::Line, {}},
    };
    // The fifth series gets no value from decoding, because decodePipelayer pushes only the four
    // ADC values.
    l.plottedSeries = 4;
    l.hasLoadSeries = false;
    l.hasGNag = false;
    l.nameFiles = false;
    // Lists 2 and 3 have no byte, so their listBits stay 0 and their default names are empty.
    l.listByte = {-1, 5, -1, -1, 3, 0, 1, 2, 4};
    const QStringList blank4{"", "", "", ""};
    l.defaultNames = {QStringList{},
                      kErrors2Names,
                      QStringList{},
                      QStringList{},
                      kExtraNames,
                      QStringList{"Противовес д1", "Противовес д2", "Реж. Колонна", "Блокировка"}
                          + blank4,
                      QStringList{"Подъём груза", "Опускание стрелы", "Подъём стрелы", "Слабина"}
                          + blank4,
                      numbered("Сингал ", 1, 8),
                      kErrors1Names};
    l.listCaption = {QString(), "Ошибки 2", "Звуки 2", "Входы БВС", "Дополнительно",
                     "Входы",   "Выходы",   "Звуки 1", "Ошибки 1"};
    l.visibleSensorBoxes = 4;
    l.record = StatusLayout::Pipelayer;
    l.sensors = 4;
    l.hasIndicator2 = true;
    l.hasCraneLoads = false;
    return l;
}

// Fields are listed in ascending offset order. The crane values go in only when requested, always
// before the CRC. kErrorWord is left out because its two bytes are already the two error-bit
// fields.
std::vector<Field> deviceStatusFields(bool craneLoads)
{
    using namespace statusRecord;
    std::vector<Field> f{kInputBits, kBvsInputBits, kOutputBits, kSoundBits1, kSoundBits2,
                         kExtraBits, kErrorBits1,   kErrorBits2, kMode};
    f.insert(f.end(), kAdc.begin(), kAdc.end());
    f.insert(f.end(), {kIndicator1, kIndicator2});
    f.insert(f.end(), kCurrentModule.begin(), kCurrentModule.end());
    f.push_back(kErrorCode);
    f.insert(f.end(), kLoad.begin(), kLoad.end());
    if (craneLoads)
        f.insert(f.end(), {kCapacity, kCraneLoad, kWinchLoad1, kWinchLoad2});
    f.push_back(kCrc);
    return f;
}

std::vector<Field> pipelayerStatusFields()
{
    using namespace pipelayerRecord;
    std::vector<Field> f{kInputBits, kOutputBits, kSoundBits, kExtraBits,
                         kErrorBits1, kErrorBits2, kModeIndex};
    f.insert(f.end(), kAdc.begin(), kAdc.end());
    f.insert(f.end(), {kIndicator1, kIndicator2, kErrorCode, kCapacity, kCraneLoad, kReach,
                       kBoomAngle, kCraneAngle, kCrc});
    return f;
}

} // namespace

// The three tables are built on the first call. Crane, TwoWinch and Jib all share the 64-byte
// table without crane loads.
const BlockLayout& statusLayout(StatusLayout kind)
{
    static const BlockLayout common(BlockKind::Status, DeviceStatusRecord::kSize,
                                    deviceStatusFields(false));
    static const BlockLayout craneLoads(BlockKind::Status, DeviceStatusRecord::kSize,
                                        deviceStatusFields(true));
    static const BlockLayout pipelayer(BlockKind::Status, PipelayerStatusRecord::kSize,
                                       pipelayerStatusFields());
    switch (kind) {
    case StatusLayout::JibWithCraneLoads:
        return craneLoads;
    case StatusLayout::Pipelayer:
        return pipelayer;
    default:
        return common;
    }
}

// Each layout is a function-local static, built once on first use.
const MonitorLayout& monitorLayout(StatusLayout kind)
{
    static const MonitorLayout crane = fourSensorLayout();
    static const MonitorLayout twoWinch = twoSensorLayout();
    static const MonitorLayout jibWithCraneLoads = jibLayout(true);
    static const MonitorLayout jib = jibLayout(false);
    static const MonitorLayout pipelayer = pipelayerLayout();
    switch (kind) {
    case StatusLayout::Crane:
        return crane;
    case StatusLayout::TwoWinch:
        return twoWinch;
    case StatusLayout::JibWithCraneLoads:
        return jibWithCraneLoads;
    case StatusLayout::Jib:
        return jib;
    case StatusLayout::Pipelayer:
        return pipelayer;
    }
    // Reached only for a value outside the enumerators.
    return crane;
}

const MonitorLayout& monitorLayout(const Profile& profile)
{
    return monitorLayout(profile.layouts.status);
}

// A raw 1234 is shown as 12.34.
static QString hundredths(double raw) { return generalNumber(raw * 0.01); }

// Any non-zero error word replaces indicator 1 with "E-" and the code in decimal: code 5 shows
// "E-5".
static QString indicatorText(std::uint16_t errorWord, std::uint8_t code, std::uint16_t value)
{
    if (errorWord != 0)
        return QStringLiteral("E-") + QString::number(code);
    return hundredths(value);
}

// The record reader keeps a reference to record, so it is used only inside this call.
static DecodedStatus decodeDevice(const MonitorLayout& layout, const QByteArray& record)
{
    const DeviceStatusRecord s(record);
    DecodedStatus d;
    d.crc = checkRecordCrc(record);
    // A list whose listByte is -1 keeps 0 from DecodedStatus's zero initialisation.
    for (int n = 1; n <= 8; ++n)
        if (layout.listByte[n] >= 0)
            d.listBits[n] = s.u8(layout.listByte[n]);

    const int sensors = layout.sensors;
    for (int k = 0; k < sensors; ++k)
        d.rows1 << QString::number(s.Adc(k));
    for (int k = 0; k < sensors; ++k)
        d.rows1 << hundredths(s.Load(k));

    for (int k = 0; k < sensors; ++k)
        d.rows2 << hundredths(s.CurrentModule(k));
    // The mode is shown one-based: a raw 0 appears as "1".
    d.rows2 << QString::number(int(s.Mode()) + 1);
    d.rows2 << indicatorText(s.errorWord(), s.ErrorCode(), s.Indicator1());
    if (layout.hasIndicator2)
        d.rows2 << hundredths(s.Indicator2());
    if (layout.hasCraneLoads)
        d.rows2 << hundredths(s.Capacity()) << hundredths(s.CraneLoad())
                << hundredths(s.WinchLoad1()) << hundredths(s.WinchLoad2());

    // Points follow the series order: raw ADC values first, then loads scaled by 0.01 as in the
    // rows, so 5000 plots as 50.
    for (int k = 0; k < sensors; ++k)
        d.points.push_back(s.Adc(k));
    if (layout.hasLoadSeries)
        for (int k = 0; k < sensors; ++k)
            d.points.push_back(s.Load(k) * 0.01);
    return d;
}

static DecodedStatus decodePipelayer(const MonitorLayout& layout, const QByteArray& record)
{
    const PipelayerStatusRecord s(record);
    DecodedStatus d;
    d.crc = checkRecordCrc(record);
    for (int n = 1; n <= 8; ++n)
        if (layout.listByte[n] >= 0)
            d.listBits[n] = s.u8(layout.listByte[n]);
    for (int k = 0; k < layout.sensors; ++k)
        d.rows1 << QString::number(s.Adc(k));
    // The angles are scaled by 0.1, so 455 shows as 45.5; capacity, load and reach are scaled by
    // 0.01.
    d.rows2 << hundredths(s.Capacity()) << hundredths(s.CraneLoad()) << hundredths(s.Reach())
            << generalNumber(s.BoomAngle() * 0.1) << generalNumber(s.CraneAngle() * 0.1)
            << QString::number(int(s.ModeIndex()) + 1)
            << indicatorText(s.errorWord(), s.ErrorCode(), s.Indicator1())
            << hundredths(s.Indicator2());
    for (int k = 0; k < layout.sensors; ++k)
        d.points.push_back(s.Adc(k));
    return d;
}

// Only the Pipelayer layout uses the 32-byte reader; every other build decodes the 64-byte record.
DecodedStatus decodeStatus(const MonitorLayout& layout, const QByteArray& record)
{
    return layout.record == StatusLayout::Pipelayer ? decodePipelayer(layout, record)
                                                    : decodeDevice(layout, record);
}

DecodedStatus decodeStatus(const Profile& profile, const QByteArray& record)
{
    return decodeStatus(monitorLayout(profile), record);
}

bool logsReading(bool linkError, bool crcOk) { return crcOk && !linkError; }

QString logLine(const QTime& time, const QStringList& values)
{
    // Each value follows a TAB, for example 09:05:03.007, then TAB and 12.34.
    QString line = time.toString(QStringLiteral("hh:mm:ss.zzz"));
    for (const QString& v : values) {
        line += QLatin1Char('\t');
        line += v;
    }
    return line;
}

bool legendVisible(const std::array<bool, 4>& ticked)
{
    int n = 0;
    for (bool t : ticked)
        n += t ? 1 : 0;
    // One ticked box or none hides the legend.
    return n >= 2;
}

// Position 8000 gives 8384..24384, centred on 16384.
AxisRange trackBarRange(int position) { return {16384.0 - position, 16384.0 + position}; }

} // namespace luva
