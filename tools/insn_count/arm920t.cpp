// A TCG plugin for qemu-user that estimates what a program costs on the console's CPU, an ARM920T:
// the ARM9TDMI's static timings per instruction, and its caches and TLBs fed with the addresses the
// program really fetches and reads and writes.
//
//   qemu-arm -plugin ./libqorv_arm920t.so,out=FILE[,mark=SYMBOL][,stop=N][,from=M] PROGRAM ...
//
// A mark is the start of the function SYMBOL of the program (default qorv_measure_mark). FILE gets,
// at exit (or once the N-th mark has run, when the program is then ended at once):
//   start EVENTS        from the program's start to the first mark
//   span EVENTS         one line per stretch between two marks, in order
//   end EVENTS          from the last mark to the exit
//   thread N EVENTS     each thread's whole run (thread 0 is the main one)
//   lib NAME EVENTS     each file's code (program, library) from the first mark on, all threads
//   lib-start NAME EVENTS   the same before the first mark
//   function NAME EVENTS    each function of the program from the first mark on (by its symbol)
//   function-start NAME EVENTS   the same before the first mark
// With from=M the files and functions are split at the M-th mark instead of the first: with stop, the
// breakdown of one stretch (a single frame's part, found by counting the marks before it).
// EVENTS are "instructions base fills writebacks store_misses stm_misses tlb_walks": the cycles of the
// static timings and the counts the memory costs apply to (qorv_console_report turns them into cycles).
//
// Timings: data processing 1 (+1 with a register-specified shift), LDR/STR 1, LDM/STM max(n, 2),
// MUL 3, long multiply 4, SWP 2, SWI 3, a load whose register the next instruction reads stalls 1 (word)
// or 2 (byte, halfword), +2 a taken branch or a write to pc, +4 a load into pc. A conditional
// instruction is counted as executed, except the pc write that ends a block, which counts only when the
// next block does not start right after it. Caches: 16 KB instruction and 16 KB data, 8 sets of 64
// ways of 32-byte lines, round-robin replacement; the data cache writes back (a dirty bit per half
// line) and allocates on reads only, so a store that misses goes to the write buffer. TLBs: 64 entries
// each for instructions and data, 4 KB pages, round-robin. Each thread has a cache of its own, so that
// a thread that only sleeps does not disturb the main one's figures (the console's game drives its
// sound in its own thread of work anyway; the benchmark calls the mixer from the main loop).
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "tools/insn_count/qemu_plugin_api.h"

const int qemu_plugin_version = 1;

namespace {

struct EVENTS {
    uint64_t insns = 0;
    uint64_t base = 0;
    uint64_t fills = 0;
    uint64_t writebacks = 0;
    uint64_t store_misses = 0;
    uint64_t stm_misses = 0;
    uint64_t tlb_walks = 0;

    EVENTS &operator+=(const EVENTS &o)
    {
        insns += o.insns;
        base += o.base;
        fills += o.fills;
        writebacks += o.writebacks;
        store_misses += o.store_misses;
        stm_misses += o.stm_misses;
        tlb_walks += o.tlb_walks;
        return *this;
    }
    EVENTS operator-(const EVENTS &o) const
    {
        return EVENTS{insns - o.insns,
                      base - o.base,
                      fills - o.fills,
                      writebacks - o.writebacks,
                      store_misses - o.store_misses,
                      stm_misses - o.stm_misses,
                      tlb_walks - o.tlb_walks};
    }
};

std::string text(const EVENTS &e)
{
    std::ostringstream s;
    s << e.insns << ' ' << e.base << ' ' << e.fills << ' ' << e.writebacks << ' ' << e.store_misses << ' '
      << e.stm_misses << ' ' << e.tlb_walks;
    return s.str();
}

constexpr uint32_t LINE_SHIFT = 5;
constexpr uint32_t PAGE_SHIFT = 12;
constexpr uint32_t SETS = 8;
constexpr uint32_t WAYS = 64;
constexpr uint32_t LINES_PER_PAGE = 1u << (PAGE_SHIFT - LINE_SHIFT);
constexpr uint32_t PAGES = 1u << (32 - PAGE_SHIFT);
constexpr uint32_t NO_LINE = 0xffffffffu;

// Where each line is held, found in two steps (page, then line in it) instead of searching 64 ways.
struct WHERE {
    std::vector<std::unique_ptr<std::array<uint16_t, LINES_PER_PAGE>>> pages{PAGES};

    uint16_t &at(uint32_t line)
    {
        auto &p = pages[line / LINES_PER_PAGE];
        if (!p)
            p = std::make_unique<std::array<uint16_t, LINES_PER_PAGE>>();
        return (*p)[line % LINES_PER_PAGE];
    }
};

struct CACHE {
    std::array<uint32_t, SETS * WAYS> line;
    std::array<uint8_t, SETS * WAYS> dirty{};  // bit 0 the lower half line, bit 1 the upper
    std::array<uint32_t, SETS> victim{};
    WHERE where;  // slot + 1 of each line held, 0 when not held
    uint32_t last_line = NO_LINE;
    uint32_t last_slot = 0;

    CACHE() { line.fill(NO_LINE); }

    // The slot holding the line, or -1.
    int find(uint32_t l)
    {
        if (l == last_line)
            return static_cast<int>(last_slot);
        const uint16_t w = where.at(l);
        if (w == 0)
            return -1;
        last_line = l;
        last_slot = w - 1u;
        return static_cast<int>(last_slot);
    }

    // Brings the line in; returns the dirty half lines written back for it.
    uint32_t fill(uint32_t l)
    {
        const uint32_t set = l % SETS;
        const uint32_t slot = set * WAYS + victim[set];
        victim[set] = (victim[set] + 1) % WAYS;
        uint32_t written = 0;
        if (line[slot] != NO_LINE) {
            written = __builtin_popcount(dirty[slot]);
            where.at(line[slot]) = 0;
        }
        line[slot] = l;
        dirty[slot] = 0;
        where.at(l) = static_cast<uint16_t>(slot + 1);
        last_line = l;
        last_slot = slot;
        return written;
    }
};

struct TLB {
    std::vector<uint8_t> held = std::vector<uint8_t>(PAGES);
    std::array<uint32_t, 64> page;
    uint32_t victim = 0;
    uint32_t last = NO_LINE;

    TLB() { page.fill(NO_LINE); }

    // True when the page needed a walk.
    bool walk(uint32_t p)
    {
        if (p == last)
            return false;
        last = p;
        if (held[p])
            return false;
        if (page[victim] != NO_LINE)
            held[page[victim]] = 0;
        page[victim] = p;
        held[p] = 1;
        victim = (victim + 1) % page.size();
        return true;
    }
};

// One translated block: what a run of it costs before the memory, and its counts for the breakdown
// by file.
struct BLOCK {
    uint64_t vaddr = 0;
    uint64_t end = 0;
    uintptr_t haddr = 0;
    uint32_t insns = 0;
    uint32_t cycles = 0;
    // Added when the block's last instruction writes pc under a condition and the next block does
    // not start right after it.
    uint32_t taken = 0;
    bool mark = false;
    const char *symbol = nullptr;  // the program's function it starts in (none in the libraries)
    EVENTS counted;
    EVENTS at_first_mark;
};

struct CPU {
    EVENTS now;
    CACHE icache;
    CACHE dcache;
    TLB itlb;
    TLB dtlb;
    BLOCK *previous = nullptr;
};

std::mutex lock;
std::vector<std::unique_ptr<BLOCK>> blocks;
std::array<std::unique_ptr<CPU>, 256> cpus;
std::vector<EVENTS> marks;
std::string out_file;
std::string mark_symbol = "qorv_measure_mark";
size_t stop_after = 0;
size_t split_at = 1;

CPU &cpu(unsigned int index)
{
    auto &c = cpus[index % cpus.size()];
    if (!c) {
        std::lock_guard<std::mutex> guard(lock);
        c = std::make_unique<CPU>();
    }
    return *c;
}

// --- timings ---

uint32_t bit(uint32_t w, int n)
{
    return (w >> n) & 1u;
}

uint32_t field(uint32_t w, int lo, int bits)
{
    return (w >> lo) & ((1u << bits) - 1u);
}

struct TIMING {
    uint32_t cycles = 1;
    uint32_t pc_extra = 0;     // the cost of its write to pc, 0 when it writes none
    int loaded = -1;           // the register a load fills last, for the next instruction's stall
    uint32_t stall = 0;        // that stall
    uint16_t reads = 0;        // registers it reads
    bool conditional = false;  // ARM condition other than always
    bool multiple = false;     // LDM/STM: its stores that miss cost as a burst
};

TIMING arm_timing(uint32_t w)
{
    TIMING t;
    const uint32_t cond = w >> 28;
    t.conditional = cond != 0xe && cond != 0xf;
    const uint32_t rn = field(w, 16, 4), rd = field(w, 12, 4), rs = field(w, 8, 4), rm = field(w, 0, 4);
    const uint32_t op = field(w, 25, 3);
    if (cond == 0xf) {
        // BLX to an immediate address, PLD
        if (op == 5)
            t.pc_extra = 2;
        return t;
    }
    switch (op) {
    case 0:
    case 1: {
        if (op == 0 && field(w, 4, 4) == 9 && field(w, 24, 4) == 0) {
            t.cycles = bit(w, 23) ? 4 : 3;
            t.reads = static_cast<uint16_t>((1u << rm) | (1u << rs) | (1u << rd) | (1u << rn));
            return t;
        }
        if (op == 0 && field(w, 4, 4) == 9 && field(w, 23, 5) == 2) {
            t.cycles = 2;
            t.loaded = static_cast<int>(rd);
            t.stall = bit(w, 22) ? 2 : 1;
            t.reads = static_cast<uint16_t>((1u << rn) | (1u << rm));
            return t;
        }
        if (op == 0 && bit(w, 7) && bit(w, 4)) {
            // halfword, signed byte, doubleword transfers
            const bool load = bit(w, 20);
            const uint32_t sh = field(w, 5, 2);
            t.reads = static_cast<uint16_t>(1u << rn);
            if (!bit(w, 22))
                t.reads |= static_cast<uint16_t>(1u << rm);
            if (!load && sh == 1)
                t.reads |= static_cast<uint16_t>(1u << rd);
            if (!load && sh != 1) {
                // LDRD / STRD
                t.cycles = 2;
                if (sh == 2) {
                    t.loaded = static_cast<int>(rd + 1);
                    t.stall = 1;
                } else {
                    t.reads |= static_cast<uint16_t>(3u << rd);
                }
            } else if (load) {
                t.loaded = static_cast<int>(rd);
                t.stall = 2;
                if (rd == 15)
                    t.pc_extra = 4;
            }
            return t;
        }
        const uint32_t opcode = field(w, 21, 4);
        if (field(w, 23, 2) == 2 && !bit(w, 20)) {
            // the miscellaneous space: MRS, MSR, BX, BLX, CLZ, the DSP multiplies
            if (op == 0 && field(w, 4, 4) == 1 && field(w, 21, 2) == 1) {
                t.pc_extra = 2;  // BX
                t.reads = static_cast<uint16_t>(1u << rm);
            } else if (op == 0 && field(w, 4, 4) == 3 && field(w, 21, 2) == 1) {
                t.pc_extra = 2;  // BLX register
                t.reads = static_cast<uint16_t>(1u << rm);
            } else if (op == 0 && bit(w, 7) && !bit(w, 4)) {
                t.cycles = 2;
                t.reads = static_cast<uint16_t>((1u << rm) | (1u << rs) | (1u << rd) | (1u << rn));
            } else {
                t.reads = static_cast<uint16_t>(1u << rm);
            }
            return t;
        }
        if (opcode != 13 && opcode != 15)
            t.reads = static_cast<uint16_t>(1u << rn);
        if (op == 0) {
            t.reads |= static_cast<uint16_t>(1u << rm);
            if (bit(w, 4)) {
                t.cycles = 2;
                t.reads |= static_cast<uint16_t>(1u << rs);
            }
        }
        if (rd == 15 && (opcode < 8 || opcode > 11))
            t.pc_extra = 2;
        return t;
    }
    case 2:
    case 3: {
        const bool load = bit(w, 20);
        t.reads = static_cast<uint16_t>(1u << rn);
        if (op == 3)
            t.reads |= static_cast<uint16_t>(1u << rm);
        if (load) {
            t.loaded = static_cast<int>(rd);
            t.stall = bit(w, 22) ? 2 : 1;
            if (rd == 15)
                t.pc_extra = 4;
        } else {
            t.reads |= static_cast<uint16_t>(1u << rd);
        }
        return t;
    }
    case 4: {
        const uint32_t list = field(w, 0, 16);
        const uint32_t n = static_cast<uint32_t>(__builtin_popcount(list));
        t.cycles = std::max(n, 2u);
        t.multiple = true;
        t.reads = static_cast<uint16_t>(1u << rn);
        if (bit(w, 20)) {
            if (list != 0) {
                t.loaded = 31 - __builtin_clz(list);
                t.stall = 1;
            }
            if (bit(w, 15))
                t.pc_extra = 4;
        } else {
            t.reads |= static_cast<uint16_t>(list);
        }
        return t;
    }
    case 5:
        t.pc_extra = 2;
        return t;
    case 6:
        t.reads = static_cast<uint16_t>(1u << rn);
        return t;
    default:
        if (bit(w, 24))
            t.cycles = 3;  // SWI
        return t;
    }
}

// Thumb code is rare in the libraries; its costs are the ARM ones of the same kind of work.
TIMING thumb_timing(uint32_t w, size_t size)
{
    TIMING t;
    if (size == 4) {
        t.pc_extra = 2;  // BL, BLX
        return t;
    }
    if ((w >> 11) == 0x9 || (w >> 12) == 0x5 || (w >> 13) == 0x3 || (w >> 12) == 0x8 || (w >> 12) == 0x9) {
        return t;  // loads and stores
    }
    if ((w >> 12) == 0xb && field(w, 9, 2) == 2) {
        const uint32_t n = static_cast<uint32_t>(__builtin_popcount(field(w, 0, 9)));
        t.cycles = std::max(n, 2u);
        t.multiple = true;
        if (bit(w, 11) && bit(w, 8))
            t.pc_extra = 4;  // POP {..., pc}
        return t;
    }
    if ((w >> 12) == 0xc) {
        t.cycles = std::max(static_cast<uint32_t>(__builtin_popcount(field(w, 0, 8))), 2u);
        t.multiple = true;
        return t;
    }
    if ((w >> 12) == 0xd) {
        if (field(w, 8, 4) == 0xf) {
            t.cycles = 3;
        } else {
            t.pc_extra = 2;
            t.conditional = true;
        }
        return t;
    }
    if ((w >> 11) == 0x1c) {
        t.pc_extra = 2;
        return t;
    }
    if ((w >> 10) == 0x11) {
        // high registers: BX, BLX, or an operation on pc
        if (field(w, 8, 2) == 3 || (field(w, 8, 2) != 1 && bit(w, 7) && field(w, 0, 3) == 7))
            t.pc_extra = 2;
        return t;
    }
    if ((w >> 6) == 0x10d)
        t.cycles = 3;  // MUL
    return t;
}

// --- running ---

void data_access(CPU &c, BLOCK *b, bool multiple, bool store, uint32_t addr)
{
    EVENTS &e = c.now;
    if (c.dtlb.walk(addr >> PAGE_SHIFT)) {
        e.tlb_walks++;
        b->counted.tlb_walks++;
    }
    const uint32_t l = addr >> LINE_SHIFT;
    const int slot = c.dcache.find(l);
    if (store) {
        if (slot >= 0) {
            c.dcache.dirty[static_cast<size_t>(slot)] |= static_cast<uint8_t>(1u << ((addr >> 4) & 1u));
        } else if (multiple) {
            e.stm_misses++;
            b->counted.stm_misses++;
        } else {
            e.store_misses++;
            b->counted.store_misses++;
        }
        return;
    }
    if (slot < 0) {
        const uint32_t written = c.dcache.fill(l);
        e.fills++;
        e.writebacks += written;
        b->counted.fills++;
        b->counted.writebacks += written;
    }
}

void on_memory(unsigned int index, qemu_plugin_meminfo_t info, uint64_t vaddr, void *data)
{
    const auto tagged = reinterpret_cast<uintptr_t>(data);
    data_access(cpu(index), reinterpret_cast<BLOCK *>(tagged & ~uintptr_t{1}), (tagged & 1u) != 0,
                qemu_plugin_mem_is_store(info), static_cast<uint32_t>(vaddr));
}

void write_out(bool stopped);

void on_block(unsigned int index, void *data)
{
    auto *b = static_cast<BLOCK *>(data);
    CPU &c = cpu(index);
    EVENTS &e = c.now;
    if (c.previous != nullptr && c.previous->taken != 0 && c.previous->end != b->vaddr) {
        e.base += c.previous->taken;
        c.previous->counted.base += c.previous->taken;
    }
    c.previous = b;
    e.insns += b->insns;
    e.base += b->cycles;
    b->counted.insns += b->insns;
    b->counted.base += b->cycles;
    const auto first = static_cast<uint32_t>(b->vaddr >> LINE_SHIFT);
    const auto last = static_cast<uint32_t>((b->end - 1) >> LINE_SHIFT);
    for (uint32_t l = first; l <= last; l++) {
        if (c.itlb.walk(l >> (PAGE_SHIFT - LINE_SHIFT))) {
            e.tlb_walks++;
            b->counted.tlb_walks++;
        }
        if (c.icache.find(l) < 0) {
            c.icache.fill(l);
            e.fills++;
            b->counted.fills++;
        }
    }
    if (!b->mark)
        return;
    std::lock_guard<std::mutex> guard(lock);
    marks.push_back(e);
    if (marks.size() == split_at)
        for (auto &k : blocks)
            k->at_first_mark = k->counted;
    if (stop_after != 0 && marks.size() >= stop_after) {
        write_out(true);
        std::fflush(nullptr);
        _exit(0);
    }
}

void on_translate(qemu_plugin_id_t, qemu_plugin_tb *tb)
{
    auto block = std::make_unique<BLOCK>();
    BLOCK *b = block.get();
    const size_t n = qemu_plugin_tb_n_insns(tb);
    b->vaddr = qemu_plugin_tb_vaddr(tb);
    b->end = b->vaddr;
    b->insns = static_cast<uint32_t>(n);
    bool thumb = false;
    for (size_t i = 0; i < n; i++)
        thumb = thumb || qemu_plugin_insn_size(qemu_plugin_tb_get_insn(tb, i)) == 2;
    std::vector<TIMING> timings;
    for (size_t i = 0; i < n; i++) {
        qemu_plugin_insn *insn = qemu_plugin_tb_get_insn(tb, i);
        const size_t size = qemu_plugin_insn_size(insn);
        uint32_t w = 0;
        std::memcpy(&w, qemu_plugin_insn_data(insn), std::min<size_t>(size, 4));
        if (i == 0) {
            b->haddr = reinterpret_cast<uintptr_t>(qemu_plugin_insn_haddr(insn));
            const char *symbol = qemu_plugin_insn_symbol(insn);
            b->symbol = symbol;
            b->mark = symbol != nullptr && mark_symbol == symbol && b->vaddr != 0;
        }
        b->end = qemu_plugin_insn_vaddr(insn) + size;
        timings.push_back(thumb ? thumb_timing(w, size) : arm_timing(w));
        const TIMING &t = timings.back();
        // Loads and stores: the data addresses, tagged when the instruction moves several words.
        const auto tagged = reinterpret_cast<uintptr_t>(b) | (t.multiple ? 1u : 0u);
        qemu_plugin_register_vcpu_mem_cb(insn, on_memory, QEMU_PLUGIN_CB_NO_REGS, QEMU_PLUGIN_MEM_RW,
                                         reinterpret_cast<void *>(tagged));
    }
    for (size_t i = 0; i < n; i++) {
        const TIMING &t = timings[i];
        b->cycles += t.cycles;
        if (i + 1 < n && t.loaded >= 0 && (timings[i + 1].reads >> t.loaded) & 1u)
            b->cycles += t.stall;
        if (t.pc_extra != 0) {
            if (i + 1 == n && t.conditional)
                b->taken = t.pc_extra;
            else
                b->cycles += t.pc_extra;
        }
    }
    qemu_plugin_register_vcpu_tb_exec_cb(tb, on_block, QEMU_PLUGIN_CB_NO_REGS, b);
    std::lock_guard<std::mutex> guard(lock);
    blocks.push_back(std::move(block));
}

// The file (program or library) each host address of guest code belongs to, from the emulator's map.
std::string file_of(const std::vector<std::pair<std::pair<uintptr_t, uintptr_t>, std::string>> &map, uintptr_t a)
{
    for (const auto &[range, name] : map)
        if (a >= range.first && a < range.second)
            return name;
    return "?";
}

void write_out(bool stopped)
{
    std::vector<std::pair<std::pair<uintptr_t, uintptr_t>, std::string>> map;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        unsigned long lo = 0, hi = 0;
        const size_t slash = line.find('/');
        if (slash == std::string::npos || std::sscanf(line.c_str(), "%lx-%lx", &lo, &hi) != 2)
            continue;
        std::string name = line.substr(slash);
        name = name.substr(name.rfind('/') + 1);
        map.push_back({{lo, hi}, name});
    }
    std::map<std::string, EVENTS> after, before, functions, functions_before;
    for (const auto &b : blocks) {
        const std::string name = file_of(map, b->haddr);
        after[name] += b->counted - b->at_first_mark;
        before[name] += marks.empty() ? b->counted : b->at_first_mark;
        if (b->symbol != nullptr) {
            functions[b->symbol] += b->counted - b->at_first_mark;
            functions_before[b->symbol] += marks.empty() ? b->counted : b->at_first_mark;
        }
    }
    std::ostringstream o;
    o << "# " << (stopped ? "stopped at mark " + std::to_string(marks.size()) : "at exit") << "\n";
    const EVENTS end = cpus[0] ? cpus[0]->now : EVENTS{};
    if (!marks.empty()) {
        o << "start " << text(marks[0]) << "\n";
        for (size_t i = 1; i < marks.size(); i++)
            o << "span " << text(marks[i] - marks[i - 1]) << "\n";
        o << "end " << text(end - marks.back()) << "\n";
    }
    for (size_t i = 0; i < cpus.size(); i++)
        if (cpus[i])
            o << "thread " << i << " " << text(cpus[i]->now) << "\n";
    for (const auto &[name, e] : after)
        if (e.insns > 0)
            o << "lib " << name << " " << text(e) << "\n";
    for (const auto &[name, e] : before)
        if (e.insns > 0)
            o << "lib-start " << name << " " << text(e) << "\n";
    for (const auto &[name, e] : functions)
        if (e.insns > 0)
            o << "function " << name << " " << text(e) << "\n";
    for (const auto &[name, e] : functions_before)
        if (e.insns > 0)
            o << "function-start " << name << " " << text(e) << "\n";
    std::ofstream(out_file) << o.str();
}

void on_exit(qemu_plugin_id_t, void *)
{
    std::lock_guard<std::mutex> guard(lock);
    write_out(false);
}

}  // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t *, int argc, char **argv)
{
    for (int i = 0; i < argc; i++) {
        const std::string a = argv[i];
        if (a.rfind("out=", 0) == 0)
            out_file = a.substr(4);
        else if (a.rfind("mark=", 0) == 0)
            mark_symbol = a.substr(5);
        else if (a.rfind("stop=", 0) == 0)
            stop_after = std::strtoul(a.c_str() + 5, nullptr, 10);
        else if (a.rfind("from=", 0) == 0)
            split_at = std::max<size_t>(1, std::strtoul(a.c_str() + 5, nullptr, 10));
    }
    if (out_file.empty()) {
        qemu_plugin_outs("qorv_arm920t: out=FILE is needed\n");
        return 1;
    }
    qemu_plugin_register_vcpu_tb_trans_cb(id, on_translate);
    qemu_plugin_register_atexit_cb(id, on_exit, nullptr);
    return 0;
}
