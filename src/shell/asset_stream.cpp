/*
 * Wraps an assets::Reader in a GObject input stream, so GIO consumers can pull an asset's bytes
 * piece by piece. Blocking and non-blocking reads both end in read_some, which turns a reader
 * failure into a GError. The stream owns its reader: asset_stream_new attaches it and finalize
 * deletes it.
 */
#include "asset_stream.h"

#include <glib-object.h>

namespace lumetta::shell {

namespace {

struct AssetStream {
    // Must stay the first member: GObject treats a pointer to the instance as a pointer to its
    // parent, and the casts below depend on that.
    GInputStream parent;
    assets::Reader* reader;
};

struct AssetStreamClass {
    GInputStreamClass parent_class;
};

GType asset_stream_get_type();
void asset_stream_pollable_init(GPollableInputStreamInterface* iface);

G_DEFINE_TYPE_WITH_CODE(AssetStream, asset_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM, asset_stream_pollable_init))

gssize read_some(AssetStream* self, void* buffer, gsize count, GError** error) {
    auto got = self->reader->read(static_cast<char*>(buffer), count);
    if (!got) {
        g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "a page file of this build is damaged");
        return -1;
    }
    return static_cast<gssize>(*got);
}

gssize asset_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
    return read_some(reinterpret_cast<AssetStream*>(stream), buffer, count, error);
}

void asset_stream_finalize(GObject* object) {
    // The reader goes first, while the instance is still whole; the parent's finalize must come
    // last.
    delete reinterpret_cast<AssetStream*>(object)->reader;
    G_OBJECT_CLASS(asset_stream_parent_class)->finalize(object);
}

void asset_stream_class_init(AssetStreamClass* klass) {
    G_INPUT_STREAM_CLASS(klass)->read_fn = asset_stream_read;
    G_OBJECT_CLASS(klass)->finalize = asset_stream_finalize;
}

// Keeps finalize valid for an instance that never received a reader, as deleting null does
// nothing.
void asset_stream_init(AssetStream* self) { self->reader = nullptr; }

// The bytes are in memory: always readable, never blocking.
gboolean can_poll(GPollableInputStream*) { return TRUE; }
gboolean is_readable(GPollableInputStream*) { return TRUE; }
gssize read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count, GError** error) {
    return read_some(reinterpret_cast<AssetStream*>(stream), buffer, count, error);
}

void asset_stream_pollable_init(GPollableInputStreamInterface* iface) {
    iface->can_poll = can_poll;
    iface->is_readable = is_readable;
    iface->read_nonblocking = read_nonblocking;
}

}  // namespace

GInputStream* asset_stream_new(assets::StoredAsset const& asset) {
    // The type must be created through asset_stream_new, since reading dereferences the reader
    // without a null check.
    auto* self = static_cast<AssetStream*>(g_object_new(asset_stream_get_type(), nullptr));
    self->reader = new assets::Reader(asset);
    return G_INPUT_STREAM(self);
}

}  // namespace lumetta::shell
