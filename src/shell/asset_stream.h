#pragma once

#include "assets.h"

#include <gio/gio.h>

namespace lumetta::shell {

// A stream over one stored asset that decompresses only what the web view reads, as it reads it:
// the first bytes go out at once, and no decompressed copy of the whole file is made. It can be
// polled, so the web view's reads stay on the main loop instead of a thread each.
GInputStream* asset_stream_new(assets::StoredAsset const& asset);

}  // namespace lumetta::shell
