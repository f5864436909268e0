#pragma once
// The field tables of a build's blocks, chosen through its profile.
#include "field.h"
#include "identblock.h"
#include "lastops.h"
#include "modeblock.h"
#include "normtable.h"
#include "optionsblock.h"
#include "profile.h"

namespace luva {

// NormTable, Mode, Options, Ident and LastOps; throws std::invalid_argument otherwise.
const BlockLayout& layoutFor(BlockKind kind, const Profile& profile);

} // namespace luva
