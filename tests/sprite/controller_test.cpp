// Controllers: newest first, removal of oneself during the pass, additions, unknown pointers.
#include <gtest/gtest.h>

#include <vector>

#include "core/support.h"
#include "tests/sprite/sprite_world.h"

namespace {

// Checks the controller list by the order in which work functions run: a test hangs controllers on
// the list, runs a pass with controller_work and compares what the functions pushed into ran. The
// count field serves as a label for telling controllers apart. Since ran is shared by the tests,
// SetUp empties it, and a second pass in the same test appends to it unless the test clears it
// first.
std::vector<int> ran;

void record_work(CONTROLLER *c)
{
    ran.push_back(c->count);
}

CONTROLLER *add(int count, void (*work)(CONTROLLER *) = record_work)
{
    CONTROLLER *c = controller_add();
    c->count = count;
    c->work = work;
    return c;
}

class Controllers : public SpriteWorld {
protected:
    void SetUp() override
    {
        SpriteWorld::SetUp();
        ran.clear();
    }
};

TEST_F(Controllers, AddedWithNothingAndRunNewestFirst)
{
    CONTROLLER *c = controller_add();
    EXPECT_EQ(c->count, 0);
    EXPECT_EQ(c->data, nullptr);
    EXPECT_EQ(c->work, nullptr);
    add(1);
    add(2);
    add(3);
    controller_work();
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
}

TEST_F(Controllers, WorkMayRemoveItsOwnController)
{
    add(1);
    // The lambda captures nothing, so it converts to the plain function pointer that work holds.
    // It reads count before the removal, the last thing it does with c.
    CONTROLLER *self = add(2, [](CONTROLLER *c) {
        ran.push_back(c->count);
        c->data = safe_malloc(16);  // freed with it
        controller_remove(c);
    });
    add(3);
    controller_work();
    EXPECT_EQ(ran, (std::vector<int>{3, 2, 1}));
    ran.clear();
    controller_work();
    EXPECT_EQ(ran, (std::vector<int>{3, 1}));
    EXPECT_NE(controllers->next, self);
}

TEST_F(Controllers, ControllersAddedDuringThePassRunFromTheNextOne)
{
    add(1, [](CONTROLLER *c) {
        ran.push_back(c->count);
        // count doubles as a once-only switch: the first pass records 1, adds the 10 and turns
        // count into 2. In the second pass the newer 10 runs first, then this one records 2 and
        // adds nothing.
        if (c->count == 1)
            add(10);
        c->count = 2;
    });
    controller_work();
    EXPECT_EQ(ran, (std::vector<int>{1}));
    controller_work();
    EXPECT_EQ(ran, (std::vector<int>{1, 10, 2}));
}

TEST_F(Controllers, RemovingAnUnknownControllerChangesNothing)
{
    CONTROLLER *a = add(1);
    CONTROLLER *b = add(2);
    CONTROLLER stranger{};
    controller_remove(&stranger);
    EXPECT_EQ(controllers, b);
    EXPECT_EQ(b->next, a);
    controller_remove(a);
    EXPECT_EQ(b->next, nullptr);
    controller_remove(b);
    EXPECT_EQ(controllers, nullptr);
}

TEST_F(Controllers, RemoveAllEmptiesTheList)
{
    CONTROLLER *old = add(1);
    old->data = safe_malloc(8);
    add(2)->data = safe_malloc(8);
    controller_remove_all();
    EXPECT_EQ(controllers, nullptr);
    controller_work();
    EXPECT_TRUE(ran.empty());
    controller_remove(old);  // only logs: the pointer is compared, never followed
    EXPECT_EQ(controllers, nullptr);
}

}  // namespace
