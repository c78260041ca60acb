// Controllers: per-frame callbacks with private data that span several sprites, newest first.
#include "sprite/controller.h"
#include "core/support.h"

#include <cstdint>
#include <cstdlib>


CONTROLLER *controllers = nullptr;

CONTROLLER *controller_add()
{
    auto *c = static_cast<CONTROLLER *>(safe_malloc(sizeof(CONTROLLER)));
    c->count = 0;
    c->data = nullptr;
    c->work = nullptr;
    c->next = controllers;
    controllers = c;
    return c;
}

void controller_remove(CONTROLLER *c)
{
    CONTROLLER **link = &controllers;
    while (*link && *link != c)
        link = &(*link)->next;
    if (!*link) {
        logmsg(LOG_WARN, "controller %x not found", static_cast<unsigned>(reinterpret_cast<uintptr_t>(c)));
        return;
    }
    *link = c->next;
    std::free(c->data);
    std::free(c);
}

void controller_remove_all()
{
    while (controllers) {
        CONTROLLER *c = controllers;
        controllers = c->next;
        std::free(c->data);
        std::free(c);
    }
}

void controller_work()
{
    // New controllers go to the head, behind the pass: they first run in the next frame.
    for (CONTROLLER *c = controllers, *next; c; c = next) {
        next = c->next;
        if (c->work)
            c->work(c);
    }
}
