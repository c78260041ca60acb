// The command line: accepted forms, what they set, and every way of getting it wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/options.h"

namespace {

struct PARSED {
    int status;
    OPTIONS options;
    std::string out;
    std::string err;
};

// Reads back what was written through the same stream, hence the rewind, and then closes it: the
// caller must not use f afterwards. Closing also deletes a file made by tmpfile.
std::string drain(FILE *f)
{
    std::string text;
    std::rewind(f);
    // An int, not a char, so that EOF stays distinct from every byte value.
    int c;
    while ((c = std::fgetc(f)) != EOF)
        text += static_cast<char>(c);
    std::fclose(f);
    return text;
}

// Runs options_parse on a command line built from args, with temporary files in place of standard
// output and standard error. args is a copy because argv points into its strings, which must be
// writable and outlive the call. There is no closing null pointer in argv, so the parser has to go
// by the count.
PARSED parse(std::vector<std::string> args)
{
    // The program's path has to go in before the pointers are taken, since an insert can move the
    // strings. The folder in it shows that messages use only the last part, as in "qorv_ruvo: ".
    args.insert(args.begin(), "/some/where/qorv_ruvo");
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    PARSED p{};
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    p.status = options_parse(static_cast<int>(argv.size()), argv.data(), p.options, out, err);
    p.out = drain(out);
    p.err = drain(err);
    return p;
}

}  // namespace

TEST(Options, NoArgumentsRunsTheGameAsAlways)
{
    const PARSED p = parse({});
    EXPECT_EQ(p.status, OPTIONS_RUN);
    EXPECT_TRUE(p.options.record.empty());
    EXPECT_TRUE(p.options.replay.empty());
    EXPECT_FALSE(p.options.verify);
    EXPECT_EQ(p.out + p.err, "");
}

TEST(Options, ValuesTakeBothForms)
{
    const PARSED a = parse({"--record", "a.qrp"});
    EXPECT_EQ(a.status, OPTIONS_RUN);
    EXPECT_EQ(a.options.record, "a.qrp");
    const PARSED b = parse({"--replay=b.qrp", "--verify"});
    EXPECT_EQ(b.status, OPTIONS_RUN);
    EXPECT_EQ(b.options.replay, "b.qrp");
    EXPECT_TRUE(b.options.verify);
    // A value that looks like an option is still the value.
    EXPECT_EQ(parse({"--record", "--verify"}).options.record, "--verify");
}

TEST(Options, DisplayForThisRunTheLastOneWins)
{
    // Three values: -1 when neither option is given, 1 for full screen and 0 for a window.
    EXPECT_EQ(parse({}).options.fullscreen, -1);
    EXPECT_EQ(parse({"--fullscreen"}).options.fullscreen, 1);
    EXPECT_EQ(parse({"--window"}).options.fullscreen, 0);
    EXPECT_EQ(parse({"--window", "--fullscreen"}).options.fullscreen, 1);
    // An option that takes no value refuses one, even one that would agree with it.
    EXPECT_EQ(parse({"--fullscreen=1"}).status, OPTIONS_EXIT_USAGE);
    EXPECT_FALSE(parse({}).options.no_joystick);
    EXPECT_TRUE(parse({"--no-joystick"}).options.no_joystick);
}

TEST(Options, HelpAndVersionPrintAndExitZero)
{
    const PARSED help = parse({"--help"});
    EXPECT_EQ(help.status, OPTIONS_EXIT_OK);
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    EXPECT_EQ(help.out.rfind("usage: qorv_ruvo [options]\n", 0), 0u) << help.out;
    for (const char *name : {"--record FILE", "--replay FILE", "--verify", "--fullscreen", "--window", "--no-joystick", "--help",
                             "--version", "F11", "settings.txt", "controls.txt", "SDL_VIDEODRIVER=dummy"})
        EXPECT_NE(help.out.find(name), std::string::npos) << name;
    EXPECT_EQ(help.err, "");

    const PARSED version = parse({"--version"});
    EXPECT_EQ(version.status, OPTIONS_EXIT_OK);
    EXPECT_EQ(version.out.rfind("qorv_ruvo ", 0), 0u) << version.out;
    EXPECT_EQ(version.out.back(), '\n');
}

TEST(Options, MistakesPrintTheUsageToStderrAndExitTwo)
{
    // Some of these are wrong only in their combination: --verify is accepted next to --replay but
    // not alone, and --record and --replay exclude each other. In the last case --help does not
    // hide the unknown option after it.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"-x"},
        {"file.qrp"},
        {"--record"},
        {"--record="},
        {"--verify=yes"},
        {"--verify"},
        {"--record", "a.qrp", "--replay", "b.qrp"},
        {"--help", "--nonsense"},
    };
    for (const auto &args : cases) {
        const PARSED p = parse(args);
        EXPECT_EQ(p.status, OPTIONS_EXIT_USAGE) << args[0];
        // Standard output stays empty on a mistake; the complaint and the usage both go to
        // standard error.
        EXPECT_EQ(p.out, "") << args[0];
        EXPECT_NE(p.err.find("usage: qorv_ruvo"), std::string::npos) << args[0];
        EXPECT_EQ(p.err.rfind("qorv_ruvo: ", 0), 0u) << "the first line says what was wrong: " << p.err;
    }
}

TEST(Options, PracticeStageAndWeapon)
{
    // The weapon is given by name and stored as a number, here 3 for fireray. Without the options
    // the stage is 0 and the weapon -1, so neither default can be mistaken for a choice.
    const PARSED a = parse({"--stage", "3", "--weapon=fireray"});
    EXPECT_EQ(a.status, OPTIONS_RUN) << a.err;
    EXPECT_EQ(a.options.stage, 3);
    EXPECT_EQ(a.options.weapon, 3);
    EXPECT_EQ(parse({"--stage=5"}).options.weapon, -1);
    EXPECT_EQ(parse({}).options.stage, 0);
    // Each command line is paired with a part of the message it must cause. Numbers are judged
    // whole: "12" is refused as a stage although its first digit alone would be in range, and
    // "12x" is no frame number although it starts with one. --from needs --replay and does not go
    // with --verify.
    const struct {
        std::vector<std::string> args;
        const char *complaint;
    } mistakes[] = {
        {{"--scale", "9"}, "the scale is 1 to 8: 9"},
        {{"--scale", "0"}, "the scale is 1 to 8: 0"},
        {{"--from", "12x", "--replay", "a.qrp"}, "not a frame number: 12x"},
        {{"--from", "120"}, "for watching a replay only: --from"},
        {{"--from", "120", "--replay", "a.qrp", "--verify"}, "for watching a replay only: --from"},
        {{"--stage", "0"}, "the stage is 1 to 5: 0"},
        {{"--stage", "6"}, "the stage is 1 to 5: 6"},
        {{"--stage", "12"}, "the stage is 1 to 5: 12"},
        {{"--stage", "3", "--weapon", "laser"}, "no such weapon: laser"},
        {{"--weapon", "killray"}, "needs --stage: --weapon"},
        {{"--stage", "2", "--replay", "x.qrp"}, "a replay plays as it was recorded: --stage"},
    };
    for (const auto &m : mistakes) {
        const PARSED p = parse(m.args);
        EXPECT_EQ(p.status, OPTIONS_EXIT_USAGE) << m.complaint;
        // Searched for anywhere in the text, because the program's name stands before the
        // complaint and the usage is printed as well.
        EXPECT_NE(p.err.find(m.complaint), std::string::npos) << p.err;
    }
    EXPECT_NE(parse({"--help"}).out.find("--stage N"), std::string::npos);
    // The accepted counterparts of the mistakes above: a scale inside 1 to 8, and --from together
    // with --replay and without --verify.
    EXPECT_EQ(parse({"--scale", "2"}).options.scale, 2);
    EXPECT_EQ(parse({"--replay", "a.qrp", "--from=600"}).options.from, 600u);
}
