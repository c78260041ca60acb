// The call that says a setting changed, passed on to whoever keeps the settings.
#include "core/preferences.h"

namespace {

void (*listener)(uint32_t what) = nullptr;

}  // namespace

void settings_changed(uint32_t what)
{
    if (listener != nullptr)
        listener(what);
}

void settings_listen(void (*changed)(uint32_t what))
{
    listener = changed;
}
