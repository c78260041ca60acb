// The data directory of the test programs: the build's generated episode-1 data, which a test may
// point elsewhere until it ends.
#include <deque>
#include <string>

#include "core/data_dir.h"
#include "tests/support/harness.h"

const char *data_dir = QORV_TEST_DATA_DIR;

namespace {

// The data directories tests pointed data_dir at, each alive until the test that set it has ended.
std::deque<std::string> data_dirs;

}  // namespace

void use_data_dir(const std::string &dir)
{
    const char *was = data_dir;
    data_dirs.push_back(dir);
    data_dir = data_dirs.back().c_str();
    // The ends of a test run newest first: the newest directory goes with the undo of its own use.
    at_test_end([was] {
        data_dir = was;
        data_dirs.pop_back();
    });
}
