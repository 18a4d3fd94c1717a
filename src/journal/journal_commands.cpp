/*
 * Forwards the page's three journal commands to the session functions, handing on a possibly null
 * session so that those functions decide what a stopped journal answers.
 */
#include "../lib/commands.h"
#include "journal.h"
#include "journal_session.h"

namespace lumetta {

Result<Json> cmd_journal_append(CommandContext&, Json const& events) {
    return journal::append_page_events(journal::current(), events);
}

Result<Json> cmd_journal_status(CommandContext&) { return journal::journal_status(journal::current()); }

Result<Json> cmd_journal_open_dir(CommandContext&) { return journal::open_journal_dir(journal::current()); }

}  // namespace lumetta
