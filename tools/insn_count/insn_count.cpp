// A TCG plugin for qemu-user that counts the guest instructions run between the first two calls of
// qorv_measure_mark, and the share of them in the soft-float helpers (libgcc's __aeabi_d*, __adddf3,
// ...) and in libm. qemu-arm -plugin ./libqorv_insn_count.so,maps=FILE PROGRAM ...: FILE is the
// program's memory map as the guest sees it (qorv_stage_frames writes it before the first mark).
// Prints one line at exit: "instructions N softfloat N libm N".
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/insn_count/qemu_plugin_api.h"

const int qemu_plugin_version = 1;

namespace {

enum Kind { OTHER, SOFTFLOAT, LIBM };

// One translated block: its instructions, executions counted inline by the emulator.
struct Block {
    uint64_t vaddr = 0;
    uint64_t insns = 0;
    uint64_t runs = 0;
    bool softfloat = false;
};

struct Totals {
    uint64_t all = 0, softfloat = 0, libm = 0;
};

std::mutex lock;
std::vector<std::unique_ptr<Block>> blocks;
std::string maps_file;
std::vector<Totals> marks;

bool is_softfloat(const char *symbol)
{
    if (symbol == nullptr)
        return false;
    static const std::regex helper(
        "__aeabi_(c?[df]r?cmp[a-z]*|[df](add|sub|rsub|mul|div|neg)|u?[il]2[df]|[df]2u?[il]z|f2d|d2f)|"
        "__[a-z]+(df|sf)[a-z0-9]*");
    return std::regex_match(symbol, helper);
}

// The guest address ranges of libm, from the map the program wrote.
std::vector<std::pair<uint64_t, uint64_t>> libm_ranges()
{
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    std::ifstream in(maps_file);
    for (std::string line; std::getline(in, line);) {
        if (line.find("/libm.so") == std::string::npos && line.find("/libm-") == std::string::npos)
            continue;
        uint64_t lo = 0, hi = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &lo, &hi) == 2)
            ranges.emplace_back(lo, hi);
    }
    return ranges;
}

Totals totals_now()
{
    const auto libm = libm_ranges();
    Totals t;
    for (const auto &b : blocks) {
        const uint64_t n = b->insns * b->runs;
        t.all += n;
        if (b->softfloat)
            t.softfloat += n;
        for (const auto &[lo, hi] : libm)
            if (b->vaddr >= lo && b->vaddr < hi)
                t.libm += n;
    }
    return t;
}

void on_mark(unsigned int, void *)
{
    std::lock_guard<std::mutex> guard(lock);
    marks.push_back(totals_now());
}

void on_translate(qemu_plugin_id_t, qemu_plugin_tb *tb)
{
    auto block = std::make_unique<Block>();
    block->vaddr = qemu_plugin_tb_vaddr(tb);
    block->insns = qemu_plugin_tb_n_insns(tb);
    const char *symbol = block->insns > 0 ? qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(tb, 0)) : nullptr;
    block->softfloat = is_softfloat(symbol);
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &block->runs, 1);
    if (symbol != nullptr && std::strcmp(symbol, "qorv_measure_mark") == 0 && block->vaddr != 0)
        qemu_plugin_register_vcpu_tb_exec_cb(tb, on_mark, QEMU_PLUGIN_CB_NO_REGS, nullptr);
    std::lock_guard<std::mutex> guard(lock);
    blocks.push_back(std::move(block));
}

void on_exit(qemu_plugin_id_t, void *)
{
    std::lock_guard<std::mutex> guard(lock);
    std::ostringstream out;
    if (marks.size() < 2) {
        out << "no measured frames: qorv_measure_mark ran " << marks.size() << " times\n";
    } else {
        out << "instructions " << marks[1].all - marks[0].all << " softfloat "
            << marks[1].softfloat - marks[0].softfloat << " libm " << marks[1].libm - marks[0].libm << "\n";
    }
    qemu_plugin_outs(out.str().c_str());
}

}  // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *, int argc, char **argv)
{
    for (int i = 0; i < argc; i++)
        if (std::strncmp(argv[i], "maps=", 5) == 0)
            maps_file = argv[i] + 5;
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_exit, nullptr);
    return 0;
}
