/*
 * Stores the close-to-tray flag for a command and answers with JSON null.
 */
#include "../lib/commands.h"
#include "settings.h"

namespace lumetta {

Result<Json> cmd_set_close_to_tray(CommandContext& ctx, bool enabled) {
    TRY(tray::set_close_to_tray(ctx.state.tray, ctx.env, enabled));
    return Json(nullptr);
}

}  // namespace lumetta
