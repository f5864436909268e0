#pragma once
// IdentBlock: device block 6, the passport of the crane and the recorder. Texts are
// code page 1251 in fixed slots, dates whole days since 30.12.1899 (0: none). Its
// packing rebuilds the whole block from the page, so a write never depends on a read.
#include <array>

#include "blocks/blockview.h"
#include "profile/profile.h"

namespace luva {

namespace ident {

using T = FieldType;

inline constexpr Field kRecorderType = textField("recorderType", "eRegType", 0, 32);
// Bytes 32..39 also name the recorder's data files.
inline constexpr Field kRecorderSerial = textField("recorderSerial", "eRegNum", 32, 16);
inline constexpr Field kRecorderYear = numberField("recorderYear", "eRegYear", 48, T::S16, {2000, 2050});
inline constexpr Field kRecorderMaker = textField("recorderMaker", "eRegProd", 50, 59);
inline constexpr Field kInstallationDate = Field{"installationDate", "eRegSetup", 109, T::DayCount, -1, 0, {}, Shown::Date};
inline constexpr Field kRecorderInstaller = textField("recorderInstaller", "eRegSetupName", 113, 59);
inline constexpr Field kCraneType = textField("craneType", "eMarka", 172, 32);
inline constexpr Field kCraneSerial = textField("craneSerial", "eNumber", 204, 16);
inline constexpr Field kCraneYear = numberField("craneYear", "eYear", 220, T::S16, {1900, 2050});
inline constexpr Field kCraneMaker = textField("craneMaker", "eProd", 222, 59);
inline constexpr Field kCraneOwner = textField("craneOwner", "eOwner", 281, 59);
// A slot of 3 bytes of which the page uses 2; byte 342 stays zero.
inline constexpr Field kCraneGroup = textField("craneGroup", "eGroup", 340, 2);
inline constexpr Field kCommissioning = textField("commissioning", "eEnter", 343, 20);
inline constexpr Field kQualityCheckDate = Field{"qualityCheckDate", "eOTK_Setup", 363, T::DayCount, -1, 0, {}, Shown::Date};
// The technician who installed the device on the crane.
inline constexpr Field kInstallerName = textField("installerName", "eFIO_Naladchika", 367, 32);
inline constexpr Field kInstallerWorkplace = textField("installerWorkplace", "eMestoRaboty", 399, 32);
inline constexpr Field kInstallerCertificate = textField("installerCertificate", "eNomer_Ydostovereniya", 431, 45);
inline constexpr Field kCertificateValidity = textField("certificateValidity", "eSrokDeistviya", 476, 28);
// Standard service life of the crane, years; any finite number.
inline constexpr Field kServiceLife = numberField("serviceLife", "eSrok", 504, T::F32, {}, Shown::Number);
// Bytes 508..527 are always zero.

inline constexpr std::array<Field, 4> kInstaller{kInstallerName, kInstallerWorkplace,
                                                 kInstallerCertificate, kCertificateValidity};

} // namespace ident

const BlockLayout& identLayout(IdentLayout kind);

class IdentBlockView : public BlockView {
public:
    IdentBlockView(QByteArray& bytes, const BlockLayout& layout) : BlockView(bytes), layout_(&layout) {}
    IdentBlockView(QByteArray& bytes, const Profile& profile)
        : IdentBlockView(bytes, identLayout(profile.layouts.ident)) {}

    const BlockLayout& layout() const { return *layout_; }
    const Field& field(std::string_view name) const { return layout_->field(name); }

    QString recorderSerial() const { return text(field("recorderSerial")); }
    QDate installationDate() const { return date(field("installationDate")); }
    QDate qualityCheckDate() const { return date(field("qualityCheckDate")); }
    // The four installer fields are stored by this build.
    bool writesInstaller() const { return field("installerName").written; }

private:
    const BlockLayout* layout_;
};

} // namespace luva
