// The functions the audio worklet calls. One chain state or none; the three blocks sit at fixed
// addresses in static memory, so they stay put when the memory grows.

#include <cstdint>
#include <cstring>

#include "mic_chain.h"

#define EXPORT(name) extern "C" __attribute__((export_name(#name)))

// A module that defines _initialize is a reactor: the linker then leaves the exports alone instead of
// wrapping each one with constructor and destructor runs (which would free the chain after every call).
// The worklet does not call it, so the first init runs the engines' static constructors instead.
extern "C" void __wasm_call_ctors();

namespace {

bool g_constructed = false;

void construct_once() {
    if (g_constructed) return;
    g_constructed = true;
    __wasm_call_ctors();
}

}  // namespace

EXPORT(_initialize) void _initialize() { construct_once(); }

namespace {

// The chain lives until the next init; nothing here runs at exit, so no export ever tears it down.
alignas(16) float g_input[mic::kBlock];
alignas(16) float g_output[mic::kBlock];
alignas(16) float g_render[mic::kBlock];
mic::Chain* g_chain = nullptr;

}  // namespace

EXPORT(init) int32_t init(int32_t rate) {
    construct_once();
    delete g_chain;
    g_chain = nullptr;
    if (rate <= 0) return 0;
    g_chain = mic::Chain::create(static_cast<uint32_t>(rate)).release();
    return g_chain ? 1 : 0;
}

EXPORT(apply_setting) int32_t apply_setting(int32_t id, double value) {
    return g_chain && g_chain->apply_setting(id, value) ? 1 : 0;
}

EXPORT(stat) double stat(int32_t id) { return g_chain ? g_chain->stat(id) : 0.0; }

EXPORT(poll_event) double poll_event() { return g_chain ? g_chain->poll_event() : 0.0; }

EXPORT(input_ptr) float* input_ptr() { return g_input; }
EXPORT(output_ptr) float* output_ptr() { return g_output; }
EXPORT(render_ptr) float* render_ptr() { return g_render; }

EXPORT(process_block) void process_block() {
    if (!g_chain) {
        std::memcpy(g_output, g_input, sizeof g_output);
        return;
    }
    g_chain->process_block(g_input, nullptr, g_output);
}

EXPORT(process_block_with_render) void process_block_with_render() {
    if (!g_chain) {
        std::memcpy(g_output, g_input, sizeof g_output);
        return;
    }
    g_chain->process_block(g_input, g_render, g_output);
}

EXPORT(report_block_time_us) void report_block_time_us(double microseconds) {
    if (g_chain) g_chain->report_block_time_us(microseconds);
}
