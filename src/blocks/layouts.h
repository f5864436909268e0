#pragma once
// The field tables of a build's blocks, chosen through its profile.
#include "blocks/field.h"
#include "blocks/identblock.h"
#include "blocks/lastops.h"
#include "blocks/modeblock.h"
#include "blocks/normtable.h"
#include "blocks/optionsblock.h"
#include "profile/profile.h"

namespace luva {

// NormTable, Mode, Options, Ident and LastOps; throws std::invalid_argument otherwise.
const BlockLayout& layoutFor(BlockKind kind, const Profile& profile);

} // namespace luva
