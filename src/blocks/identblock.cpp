/*
 * Builds the Ident block's layout in two forms that differ only in whether the installer's fields
 * may be stored.
 */
#include "blocks/identblock.h"

#include "link/frame.h"

namespace luva {

namespace {

std::vector<Field> identFields(bool installerWritten)
{
    using namespace ident;
    std::vector<Field> f{kRecorderType,  kRecorderSerial, kRecorderYear,   kRecorderMaker,
                         kInstallationDate, kRecorderInstaller, kCraneType, kCraneSerial,
                         kCraneYear,     kCraneMaker,     kCraneOwner,     kCraneGroup,
                         kCommissioning, kQualityCheckDate};
    // The installer fields follow the fourteen fixed ones and precede the service life, in the
    // same order in both forms.
    for (const Field& installer : kInstaller)
        f.push_back(installerWritten ? installer : notWritten(installer));
    f.push_back(kServiceLife);
    return f;
}

} // namespace

const BlockLayout& identLayout(IdentLayout kind)
{
    // The jib builds show the installer's fields after a read and store them empty.
    static const BlockLayout crane(BlockKind::Ident, kBlockSize, identFields(true));
    // Each static is built once, on the first call, and shared by every later caller; any kind
    // other than Crane gets the form whose installer fields are not written.
    static const BlockLayout installerNotWritten(BlockKind::Ident, kBlockSize, identFields(false));
    return kind == IdentLayout::Crane ? crane : installerNotWritten;
}

} // namespace luva
