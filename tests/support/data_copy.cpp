// Private copies of the generated data directory for tests that change or remove files.
#include "tests/support/harness.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
pid_t owner_pid = 0;
fs::path copies_root;

// Death-test children exit through the same handlers; only the process that made the copies removes them.
void remove_copies()
{
    if (getpid() == owner_pid) {
        std::error_code ignored;
        fs::remove_all(copies_root, ignored);
    }
}
}  // namespace

std::string copy_data_dir(const std::string &name)
{
    if (owner_pid != getpid()) {
        owner_pid = getpid();
        copies_root = fs::path(::testing::TempDir()) / ("qorv_data_" + std::to_string(owner_pid));
        std::atexit(remove_copies);
    }
    const fs::path target = copies_root / name;
    fs::remove_all(target);
    fs::create_directories(target);
    fs::copy(QORV_TEST_DATA_DIR, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return target.string();
}
