// Stage practice: where a practice game starts and how a recording carries the choice.
#include "stage/practice.h"

#include <array>
#include <cstdio>

#include "player/player.h"

// Holds the practice choice, hands it to a new player and turns it into a recording's text and
// back. A stage of 0 is off: practice_apply then changes nothing and practice_text gives "". A
// weapon of -1 leaves the player's own.
PRACTICE practice;

namespace {

// Indexed by the weapon's number.
constexpr std::array<const char *, 7> weapon_names = {"plasma",  "2x-plasma",  "4x-plasma", "fireray",
                                                       "2x-fireray", "4x-fireray", "killray"};

}  // namespace

void practice_reset()
{
    practice = PRACTICE{};
}

bool practice_on()
{
    return practice.stage > 0;
}

void practice_apply(PLAYER &p)
{
    if (!practice_on())
        return;
    p.level = practice.stage;
    if (practice.weapon >= 0)
        p.weapon = practice.weapon;
}

int32_t practice_weapon_from_name(const std::string &name)
{
    // A number matches only as to_string writes it: "3" gives 3, "03" gives -1.
    for (size_t i = 0; i < weapon_names.size(); i++)
        if (name == weapon_names[i] || name == std::to_string(i))
            return static_cast<int32_t>(i);
    return -1;
}

std::string practice_weapon_names()
{
    std::string all;
    for (const char *n : weapon_names)
        all += (all.empty() ? "" : ", ") + std::string(n);
    return all;
}

std::string practice_text(const PRACTICE &p)
{
    if (p.stage <= 0)
        return "";
    return "stage=" + std::to_string(p.stage) + " weapon=" + std::to_string(p.weapon);
}

bool practice_parse(const std::string &text, PRACTICE &out)
{
    int stage = 0, weapon = 0, used = 0;
    // %n does not count in sscanf's result. It stores the characters read, so "stage=3 weapon=2x"
    // (16 read of 17) is refused.
    if (std::sscanf(text.c_str(), "stage=%d weapon=%d%n", &stage, &weapon, &used) != 2 ||
        used != static_cast<int>(text.size()))
        return false;
    if (stage < 1 || stage > PRACTICE_STAGE_MAX || weapon < -1 || weapon >= static_cast<int>(weapon_names.size()))
        return false;
    // Written after the last check, so a refused text leaves out untouched.
    out = PRACTICE{stage, weapon};
    return true;
}
