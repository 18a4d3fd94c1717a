#pragma once

namespace lumetta {

// From here on every file and directory the process creates, the web view's included, is
// for this user only (0600 and 0700), whatever mode the code asks for.
void keep_new_files_private();

// Gives the calling process back the file-creation mask the program was started with. Run in
// a child before it executes another program (the browser, the file manager, the installer),
// so that program's own files are as usual. Async-signal-safe.
void restore_user_umask();

}  // namespace lumetta
