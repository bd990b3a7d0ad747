/*
 * Expands the command list into one constant array of string rows and derives its length.
 */
#include "CommandTable.h"

namespace penwell {

#define PENWELL_DEF(name, caption, keys, category, icon) {#name, caption, keys, category, icon},
const TCommandDef kCommands[] = {PENWELL_COMMANDS(PENWELL_DEF)};
#undef PENWELL_DEF
const int kCommandCount = int(sizeof(kCommands) / sizeof(kCommands[0]));

} // namespace penwell
