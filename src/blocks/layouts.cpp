/*
 * Maps a block kind to the layout its build uses, passing the profile's layout choice to each
 * block's own chooser.
 */
#include "blocks/layouts.h"

#include <stdexcept>

namespace luva {

const BlockLayout& layoutFor(BlockKind kind, const Profile& profile)
{
    switch (kind) {
    case BlockKind::NormTable:
        return normLayout(profile.layouts.norm);
    case BlockKind::Mode:
        return modeLayout(profile.layouts.mode);
    case BlockKind::Options:
        return optionsLayout(profile.layouts.options);
    case BlockKind::Ident:
        return identLayout(profile.layouts.ident);
    case BlockKind::LastOps:
        return lastOpsLayout();
    // Every other block kind throws.
    default:
        throw std::invalid_argument("not a settings block");
    }
}

} // namespace luva
