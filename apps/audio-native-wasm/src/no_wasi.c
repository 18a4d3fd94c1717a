// The module must instantiate with no imports. libc keeps a few system calls on paths this module never
// takes (printing an abort or failed-check message); defining them here satisfies the linker without importing them.
#include <stdint.h>

#define NOSYS 52

int32_t __imported_wasi_snapshot_preview1_fd_close(int32_t fd) {
    (void)fd;
    return NOSYS;
}

int32_t __imported_wasi_snapshot_preview1_fd_fdstat_get(int32_t fd, int32_t out) {
    (void)fd, (void)out;
    return NOSYS;
}

int32_t __imported_wasi_snapshot_preview1_fd_seek(int32_t fd, int64_t offset, int32_t whence, int32_t out) {
    (void)fd, (void)offset, (void)whence, (void)out;
    return NOSYS;
}

int32_t __imported_wasi_snapshot_preview1_fd_write(int32_t fd, int32_t iovs, int32_t count, int32_t out) {
    (void)fd, (void)iovs, (void)count, (void)out;
    return NOSYS;
}

_Noreturn void __imported_wasi_snapshot_preview1_proc_exit(int32_t code) {
    (void)code;
    __builtin_trap();
}
