// The few entry points of QEMU's TCG plugin API (version 1, QEMU 7) our plugins use. Debian's qemu-user
// takes plugins but ships neither plugins nor the API's header, so they are declared here as QEMU
// defines them.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
using qemu_plugin_id_t = uint64_t;
using qemu_plugin_meminfo_t = uint32_t;
// Opaque to a plugin: these are handled through pointers alone, so their layout is not needed
// here.
struct qemu_plugin_tb;
struct qemu_plugin_insn;
struct qemu_info_t;
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
// Usable as bits: W counts on to 2 and RW to 3, which is R and W together.
enum qemu_plugin_mem_rw { QEMU_PLUGIN_MEM_R = 1, QEMU_PLUGIN_MEM_W, QEMU_PLUGIN_MEM_RW };
using qemu_plugin_vcpu_tb_trans_cb_t = void (*)(qemu_plugin_id_t, qemu_plugin_tb *);
using qemu_plugin_vcpu_udata_cb_t = void (*)(unsigned int, void *);
using qemu_plugin_udata_cb_t = void (*)(qemu_plugin_id_t, void *);
using qemu_plugin_vcpu_mem_cb_t = void (*)(unsigned int, qemu_plugin_meminfo_t, uint64_t, void *);
void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_cb(qemu_plugin_tb *tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          qemu_plugin_cb_flags flags, void *userdata);
// The emulated code adds imm to *ptr at each run of the block without calling the plugin, so ptr
// must stay valid as long as the block can run. insn_count.cpp keeps each counter in its own
// allocation, so a growing vector does not move it.
void qemu_plugin_register_vcpu_tb_exec_inline(qemu_plugin_tb *tb, qemu_plugin_op op, void *ptr, uint64_t imm);
void qemu_plugin_register_vcpu_mem_cb(qemu_plugin_insn *insn, qemu_plugin_vcpu_mem_cb_t cb,
                                      qemu_plugin_cb_flags flags, qemu_plugin_mem_rw rw, void *userdata);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void *userdata);
size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb *tb);
uint64_t qemu_plugin_tb_vaddr(const qemu_plugin_tb *tb);
// idx must be below qemu_plugin_tb_n_insns.
qemu_plugin_insn *qemu_plugin_tb_get_insn(const qemu_plugin_tb *tb, size_t idx);
const void *qemu_plugin_insn_data(const qemu_plugin_insn *insn);
size_t qemu_plugin_insn_size(const qemu_plugin_insn *insn);
uint64_t qemu_plugin_insn_vaddr(const qemu_plugin_insn *insn);
void *qemu_plugin_insn_haddr(const qemu_plugin_insn *insn);
// Null when no symbol is known for the address, so test it before comparing.
const char *qemu_plugin_insn_symbol(const qemu_plugin_insn *insn);
bool qemu_plugin_mem_is_store(qemu_plugin_meminfo_t info);
void qemu_plugin_outs(const char *string);
// QEMU looks this up by name when it loads the plugin. A namespace-scope const is internal to its
// file in C++ by default; this extern declaration, seen before the definition, is what gets it
// exported.
__attribute__((visibility("default"))) extern const int qemu_plugin_version;
// Called once at load, with the name=value options given after the plugin's path; callbacks are
// registered here, and a result other than 0 means the plugin failed to load.
__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *info,
                                                               int argc, char **argv);
}
