// The launcher: its arguments, the record it builds, and a whole launch of a stand-in
// client program.
#include "tools/launch/Launch.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "frame/net/SharedData.h"
#include "platform/module/Module.h"
#include "platform/shared/SharedStore.h"
#include "tools/tableserver/TableServer.h"

namespace {

// The directory of the shared library and the built tools: CLIENT_RUNTIME_DIR when it is set,
// otherwise the working directory. The tests put it between single quotes in shell commands, so
// blanks in the path are fine but a single quote is not.
std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : ".";
}

// The lines of this process's memory map.
std::size_t MappingCount() {
    // Linux writes one line here for each mapping, so the number of lines is the number of
    // mappings.
    std::ifstream maps("/proc/self/maps");
    std::size_t lines = 0;
    for (std::string line; std::getline(maps, line);) ++lines;
    return lines;
}

// The process-wide store of the shared-data library at `library` (loaded for good).
SharedStore* SharedStoreOf(const std::string& library) {
    // Static because the returned store lives in the library and must stay usable after this
    // function returns. All calls share this one module; the tests here pass it the same path each
    // time.
    static platform::Module module;
    if (!module.Open(library)) return nullptr;
    const auto entry = module.Entry<QWMInterfaceProc>("QWMInterface");
    return entry ? entry() : nullptr;
}

// Runs a shell command; its standard output, and its exit status (-1 when it did not exit).
struct CommandResult {
    // Stays -1 when the pipe cannot be opened or the shell is ended by a signal, so neither can be
    // taken for a real exit status, which is 0 to 255.
    int status = -1;
    std::string out;
};
CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    // The command goes through the shell, so quotes, variable assignments and redirections in it
    // work. Only standard output is captured; a caller that wants the error text as well adds
    // 2>&1.
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    // A line longer than 255 bytes arrives in several pieces, which are appended in order, so the
    // buffer size does not limit the output. Reading to the end before closing lets the command
    // write all it has.
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) result.out += buffer;
    // Waits for the command and returns a wait status, not an exit code, which is why the macros
    // below unpack it.
    const int status = pclose(pipe);
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

// One argument list and whether it must be accepted; the name only labels a failure.
struct ArgsCase {
    const char* name;
    std::vector<std::string> args;
    bool ok;
};

TEST(Launch, ArgumentsNeedServerUserAccountRoomAndProgram) {
    // Every required option but no program, so a case can be completed or spoiled by what it
    // appends.
    const std::vector<std::string> base = {"--server",  "h:1", "--user-id", "5",
                                           "--account", "a",   "--room",    "r"};
    // Works on a copy, so each case starts from the same eight arguments. The cases that append
    // --user-id give it twice and so also rely on a repeated option being accepted.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> a = base;
        a.insert(a.end(), more.begin(), more.end());
        return a;
    };
    // Number cases sit on either side of a limit: port 65535 is the largest, so 65536 fails, and a
    // login word of 4294967296 is 2^32, one more than 32 bits hold. In the case with "--caption",
    // "--key", "prog", the word after --caption is taken as its value whatever it looks like,
    // which leaves "prog" as the program.
    const ArgsCase cases[] = {
        {"complete", with({"prog"}), true},
        {"after --", with({"--", "--prog"}), true},
        {"no program", with({}), false},
        {"no room", {"--server", "h:1", "--user-id", "5", "--account", "a", "prog"}, false},
        {"port 0",
         {"--server", "h:0", "--user-id", "5", "--account", "a", "--room", "r", "p"},
         false},
        {"port too big",
         {"--server", "h:65536", "--user-id", "5", "--account", "a", "--room", "r", "p"},
         false},
        {"no port",
         {"--server", "h", "--user-id", "5", "--account", "a", "--room", "r", "p"},
         false},
        {"negative user",
         {"--server", "h:1", "--user-id", "-5", "--account", "a", "--room", "r", "p"},
         false},
        {"empty account",
         {"--server", "h:1", "--user-id", "5", "--account", "", "--room", "r", "p"},
         false},
        {"key with a blank", with({"--key", "a b", "p"}), false},
        {"login word over 32 bits", with({"--login-word", "4294967296", "p"}), false},
        {"unknown option", with({"--colour", "red", "p"}), false},
        {"missing value", with({"--key"}), false},
        {"name=value form",
         {"--server=h:1", "--user-id=5", "--account=a", "--room=r", "prog"},
         true},
        {"value that looks like an option", with({"--caption", "--key", "prog"}), true},
        // strtoull skips leading white space and then takes a minus sign: a number must
        // begin with its first digit.
        {"blank before a negative user",
         {"--server", "h:1", "--user-id", " -5", "--account", "a", "--room", "r", "p"},
         false},
        {"tab before a negative user",
         {"--server", "h:1", "--user-id", "\t-1", "--account", "a", "--room", "r", "p"},
         false},
        {"plus sign", with({"--login-word", "+7", "p"}), false},
        {"blank before the port",
         {"--server", "h: 80", "--user-id", "5", "--account", "a", "--room", "r", "p"},
         false},
        {"trailing blank", with({"--login-word", "7 ", "p"}), false},
        {"largest user id", with({"--user-id", "18446744073709551615", "p"}), true},
        {"user id over 64 bits", with({"--user-id", "18446744073709551616", "p"}), false},
        {"key of 120 bytes", with({"--key", std::string(120, 'k'), "p"}), true},
        {"key of 121 bytes", with({"--key", std::string(121, 'k'), "p"}), false},
    };
    for (const ArgsCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(launch::ParseArguments(c.args, error).has_value(), c.ok) << error;
        // The message and the result must agree: a refusal explains itself and a success leaves
        // the text empty. The string is new for each case, so no earlier message can leak in.
        EXPECT_EQ(error.empty(), c.ok);
    }
    // The error names the option it is about, also a short one among several letters.
    const struct {
        std::vector<std::string> args;
        // Looked for anywhere in the message, so the wording around the option may change freely.
        const char* named;
    } errors[] = {
        {{"-x", "p"}, "-x"},
        {{"-xh", "p"}, "-x"},
        {with({"-q"}), "-q"},
        {{"--colour=red", "p"}, "--colour"},
        {{"--help=yes", "p"}, "--help=yes"},
        {with({"--l", "1", "p"}), "--l"},  // --login-word or --library
        {with({"--key"}), "--key"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(e.named);
        std::string error;
        EXPECT_FALSE(launch::ParseArguments(e.args, error));
        EXPECT_NE(error.find(e.named), std::string::npos) << error;
    }
}

// Numbers are decimal, or hexadecimal after "0x"; a leading zero does not make a number
// octal. The port goes into the record as decimal text.
TEST(Launch, NumbersAreDecimalOrHexadecimal) {
    // The last three members are the expected values and matter only when ok is true; refused
    // cases fill them with placeholders. As an example, "h:0x50" is 5 * 16 = 80 and must be stored
    // as the text "80", while "010" must give 10 and not the octal 8. The user id 0x100000002 is
    // 2^32 + 2, so it needs both halves of the record's id.
    const struct {
        const char* name;
        std::string server, userId, loginWord;
        bool ok;
        std::string port;
        std::uint64_t user;
        std::uint32_t word;
    } cases[] = {
        {"plain", "h:80", "5", "7", true, "80", 5, 7},
        {"leading zeros are decimal", "h:010", "010", "0010", true, "10", 10, 10},
        {"leading zero before 8 and 9", "h:08080", "09", "08", true, "8080", 9, 8},
        {"hexadecimal", "h:0x50", "0x100000002", "0XfF", true, "80", 0x100000002, 255},
        {"extremes", "h:65535", "0xFFFFFFFFFFFFFFFF", "4294967295", true, "65535", UINT64_MAX,
         UINT32_MAX},
        {"zero user and word", "h:1", "00", "0x0", true, "1", 0, 0},
        {"port 00", "h:00", "1", "1", false, "", 0, 0},
        {"port 0x0", "h:0x0", "1", "1", false, "", 0, 0},
        {"port 0x10000", "h:0x10000", "1", "1", false, "", 0, 0},
        {"a bare 0x", "h:1", "0x", "1", false, "", 0, 0},
        {"sign after 0x", "h:1", "0x-1", "1", false, "", 0, 0},
        {"blank after 0x", "h:1", "1", "0x 1", false, "", 0, 0},
        {"0x twice", "h:1", "0x0x5", "1", false, "", 0, 0},
        {"hex digit without 0x", "h:1", "1f", "1", false, "", 0, 0},
        {"user id over 64 bits in hex", "h:1", "0x10000000000000000", "1", false, "", 0, 0},
        {"port far over 16 bits", "h:99999999999999999999", "1", "1", false, "", 0, 0},
        {"port with a letter", "h:80x", "1", "1", false, "", 0, 0},
        {"port with a sign", "h:-1", "1", "1", false, "", 0, 0},
        {"no host", ":80", "1", "1", false, "", 0, 0},
        {"empty port", "h:", "1", "1", false, "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto options =
            launch::ParseArguments({"--server", c.server, "--user-id", c.userId, "--login-word",
                                    c.loginWord, "--account", "a", "--room", "r", "p"},
                                   error);
        // Stops the test on a mismatch; an expected refusal has no options to build from and goes
        // on to the next case.
        ASSERT_EQ(options.has_value(), c.ok) << error;
        if (!options) continue;
        const auto record = launch::BuildRecord(*options, error);
        ASSERT_TRUE(record) << error;
        EXPECT_EQ(record->Host(), "h");
        EXPECT_EQ(record->Port(), c.port);
        EXPECT_EQ(record->UserId(), c.user);
        EXPECT_EQ(record->loginWord, c.word);
    }
}

TEST(Launch, RecordHoldsTheFieldsInCodePage936) {
    // Shared by the parsing and all the record building below; the table loop clears it before
    // each use.
    std::string error;
    auto options = launch::ParseArguments(
        {"--server", "game.local:6123", "--user-id", "0x100000002", "--account", "张三", "--room",
         "一号房", "--login-word", "77", "prog"},
        error);
    ASSERT_TRUE(options) << error;
    const auto record = launch::BuildRecord(*options, error);
    ASSERT_TRUE(record) << error;
    EXPECT_EQ(record->recordSize, 660u);
    EXPECT_EQ(record->Host(), "game.local");
    EXPECT_EQ(record->Port(), "6123");
    // 0x100000002 is 1 * 2^32 + 2, so the upper half holds 1 and the lower half 2.
    EXPECT_EQ(record->userIdHigh, 1u);
    EXPECT_EQ(record->userIdLow, 2u);
    EXPECT_EQ(record->loginWord, 77u);
    // The arguments are UTF-8, three bytes for each of these characters, while the record holds
    // two bytes for each. The expected bytes are written out so that the test does not depend on
    // the converter it checks.
    EXPECT_EQ(record->Account(), "\xD5\xC5\xC8\xFD");
    EXPECT_EQ(record->RoomName(), "\xD2\xBB\xBA\xC5\xB7\xBF");
    EXPECT_EQ(record->Caption(), record->RoomName());  // the room unless a caption is given

    // Texts must leave room for their terminator.
    options->account = std::string(31, 'a');
    // 31 bytes and a terminator fill the 32-byte field exactly; one more byte leaves no place for
    // the terminator.
    EXPECT_TRUE(launch::BuildRecord(*options, error));
    options->account = std::string(32, 'a');
    EXPECT_FALSE(launch::BuildRecord(*options, error));
    EXPECT_NE(error.find("account"), std::string::npos);
    // Back to a short account, since the cases below copy these options and change one field. With
    // the 32-byte account left in, every case for another field would be refused for the wrong
    // reason.
    options->account = "a";

    // Each field at its limit, counted in code page 936 bytes (two for each of these
    // characters, one for ASCII); a text that code page 936 cannot hold as typed is refused,
    // since a substitute would silently change an account or a host.
    const std::string zhang = "张", zhangCp936 = "\xD5\xC5";
    // Repeats a whole string, because the std::string constructor repeats a single byte and these
    // characters take several.
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The limits are worked out in converted bytes. Fifteen characters make 30 bytes, and "x"
    // makes 31, which still fits the account; sixteen make 32 and do not. For the caption, 1 + 63
    // * 2 = 127 fits and 64 * 2 = 128 does not. The room cut inside a character has the first two
    // bytes of a three-byte UTF-8 sequence.
    const struct {
        const char* name;
        // A pointer to member, so one table and one loop cover four different text fields.
        std::string launch::Options::*field;
        std::string text;
        bool ok;
        std::string stored;  // the field as read back
    } texts[] = {
        {"host of 31 bytes", &launch::Options::host, std::string(31, 'h'), true,
         std::string(31, 'h')},
        {"host of 32 bytes", &launch::Options::host, std::string(32, 'h'), false, ""},
        {"account of 15 characters", &launch::Options::account, times(zhang, 15), true,
         times(zhangCp936, 15)},
        {"account of 15 characters and one byte", &launch::Options::account, times(zhang, 15) + "x",
         true, times(zhangCp936, 15) + "x"},
        {"account of 16 characters", &launch::Options::account, times(zhang, 16), false, ""},
        {"caption of 127 bytes", &launch::Options::caption, "x" + times(zhang, 63), true,
         "x" + times(zhangCp936, 63)},
        {"caption of 128 bytes", &launch::Options::caption, times(zhang, 64), false, ""},
        {"room of 127 bytes", &launch::Options::room, std::string(127, 'r'), true,
         std::string(127, 'r')},
        {"room of 128 bytes", &launch::Options::room, std::string(128, 'r'), false, ""},
        {"pinyin letters", &launch::Options::account, "\xC3\xA9\xC3\xBC", true, "\xA8\xA6\xA8\xB9"},
        {"a character without a code", &launch::Options::account, "a\xF0\x9F\x98\x80", false, ""},
        {"a host without a code", &launch::Options::host, "h\xE0\xB8\x81", false, ""},
        {"a caption that is not UTF-8", &launch::Options::caption, std::string(64, '\xE6'), false,
         ""},
        {"a room cut inside a character", &launch::Options::room, "\xE5\xBC", false, ""},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        launch::Options o = *options;
        o.*t.field = t.text;
        // A refusal in an earlier case leaves its message here, and the check that a success
        // reports nothing needs an empty start.
        error.clear();
        const auto r = launch::BuildRecord(o, error);
        ASSERT_EQ(r.has_value(), t.ok) << error;
        EXPECT_EQ(error.empty(), t.ok);
        if (!r) continue;
        // Picks the accessor that belongs to the field under test. Whatever is not host, account
        // or caption is read as the room name, so a further field in the table needs its own
        // branch here. The view refers to the text in r, which stays alive until the comparison.
        const std::string_view stored = t.field == &launch::Options::host      ? r->Host()
                                        : t.field == &launch::Options::account ? r->Account()
                                        : t.field == &launch::Options::caption ? r->Caption()
                                                                               : r->RoomName();
        EXPECT_EQ(stored, t.stored);
    }
}

TEST(Launch, StartsTheProgramWithTheKeyAndRemovesTheRecord) {
    // The assignment in front of the command puts the directory into the launcher's environment,
    // from where the probe gets it to find the library. The user id is 2^32 + 2, which would lose
    // its upper half if it were cut to 32 bits. The account and room contain blanks to show that
    // they survive as single values.
    const std::string command = "CLIENT_RUNTIME_DIR='" + RuntimeDir() + "' '" + RuntimeDir() +
                                "/launch' --server 127.0.0.1:6001 --user-id 4294967298 "
                                "--account 'li si' --room 'Room 1' --caption Cap --login-word 9 "
                                "-- ./launch_probe extra 2>&1";
    const auto [status, output] = RunCommand(command);
    // The probe returns 7 only after it has read and printed the whole record, and 2, 3 or 4 when
    // it fails earlier. So 7 shows that the record could be read as well as that the status was
    // passed on.
    EXPECT_EQ(status, 7) << output;  // the program's own status

    std::map<std::string, std::string> fields;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Splits at the first blank only, so "account li si" gives the name "account" and the
        // value "li si".
        const auto space = line.find(' ');
        fields[line.substr(0, space)] = line.substr(space + 1);
    }
    // The program's name, the key that the launcher inserts, and "extra".
    EXPECT_EQ(fields["args"], "3");
    EXPECT_EQ(fields["extra"], "extra");
    EXPECT_EQ(fields["host"], "127.0.0.1");
    EXPECT_EQ(fields["port"], "6001");
    EXPECT_EQ(fields["account"], "li si");
    EXPECT_EQ(fields["room"], "Room 1");
    EXPECT_EQ(fields["caption"], "Cap");
    EXPECT_EQ(fields["user"], "4294967298");
    EXPECT_EQ(fields["word"], "9");
    EXPECT_EQ(fields["size"], "660");
    // No --key was given, so the launcher made up this one. The test stops here if it is absent,
    // since reading back under an empty key would prove nothing.
    ASSERT_EQ(fields["key"].rfind("launch-", 0), 0u);

    SharedData shared;
    ASSERT_TRUE(shared.Load((RuntimeDir() + "/Mossel.so").c_str()));
    EXPECT_FALSE(shared.Read(fields["key"].c_str()));  // removed after the run
}

// A killed launch leaves its record behind; the next launch removes every record whose
// launcher is gone, and keeps those whose launcher still runs or that name none.
TEST(Launch, RecordsOfLaunchersThatAreGoneAreRemoved) {
    // Makes a process id that belongs to no running process: the child ends at once. It uses _exit
    // so that it neither runs the test program's exit handlers nor flushes a second copy of its
    // buffered output.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    // Needed before the id counts as gone: a child that has ended but has not been waited for
    // still occupies its process id.
    waitpid(gone, nullptr, 0);
    // Keeps the keys of test programs that run at the same time apart.
    const std::string tag = std::to_string(getpid());
    const struct {
        std::string key;
        std::uint32_t owner;
        bool kept;
    } records[] = {{"launch-gone-" + tag, static_cast<std::uint32_t>(gone), false},
                   {"launch-alive-" + tag, static_cast<std::uint32_t>(getpid()), true},
                   {"launch-unowned-" + tag, 0, true}};
    SharedData shared;
    ASSERT_TRUE(shared.Load((RuntimeDir() + "/Mossel.so").c_str()));
    for (const auto& r : records) {
        LaunchRecord record{};
        // The field in which the sweep looks for the launcher's process id; 0 names no launcher.
        // The rest of the record stays zero, as its contents play no part in this test.
        record.reserved0 = r.owner;
        shared.SetRecord(reinterpret_cast<const std::uint8_t*>(&record));
        ASSERT_TRUE(shared.Write(r.key.c_str()));
    }
    const std::string command = "CLIENT_RUNTIME_DIR='" + RuntimeDir() + "' '" + RuntimeDir() +
                                "/launch' --server 127.0.0.1:6001 --user-id 1 --account a "
                                "--room r -- ./launch_probe > /dev/null 2>&1";
    // This launch does the sweep. The status 7 confirms that it went on to run its program and did
    // not stop early, which could leave the records untouched.
    EXPECT_EQ(RunCommand(command).status, 7);
    platform::Module library;
    ASSERT_TRUE(library.Open(RuntimeDir() + "/Mossel.so"));
    const auto remove = library.Entry<QWMRemoveProc>("QWMRemove");
    ASSERT_TRUE(remove);
    for (const auto& r : records) {
        // A new reader for each key, so the answer comes from the store and not from a record that
        // an earlier reader holds.
        SharedData fresh;
        ASSERT_TRUE(fresh.Load((RuntimeDir() + "/Mossel.so").c_str()));
        EXPECT_EQ(fresh.Read(r.key.c_str()), r.kept) << r.key;
        // Runs for all three keys, whatever the check said, so that a failure leaves nothing
        // behind. The result is ignored because the swept record is normally gone already.
        remove(r.key.c_str());
    }
}

// The sweep reads each block's launcher without mapping the block into the launcher: a
// store of thousands of blocks would otherwise stay mapped (and be searched block by
// block) for the rest of the run. Only launch records of gone launchers go; a block of
// another size is no launch record, whatever its second field says.
TEST(Launch, TheSweepLeavesTheBlocksItReadsUnmapped) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string tag = "launch-sweep-" + std::to_string(getpid()) + "-";
    // Far above the tolerance of 10 mappings allowed below, so a sweep that kept the blocks mapped
    // would clearly exceed it.
    constexpr int kAlive = 300;
    const std::string library = RuntimeDir() + "/Mossel.so";
    // Written by a child, so that this process has none of the blocks mapped.
    const pid_t writer = fork();
    if (writer == 0) {
        SharedData shared;
        // The child reports through its exit status, a different number for each step, because a
        // failed assertion in it would not reach the parent's test result. The parent prints the
        // raw wait status when it is not a clean 0.
        if (!shared.Load(library.c_str())) _exit(1);
        LaunchRecord record{};
        // The parent is this test and still runs during the sweep. The child's own id would not
        // do: the child has ended by then, and all these records would count as left behind.
        record.reserved0 = static_cast<std::uint32_t>(getppid());
        shared.SetRecord(reinterpret_cast<const std::uint8_t*>(&record));
        for (int i = 0; i < kAlive; ++i)
            if (!shared.Write((tag + std::to_string(i)).c_str())) _exit(2);
        record.reserved0 = static_cast<std::uint32_t>(gone);
        shared.SetRecord(reinterpret_cast<const std::uint8_t*>(&record));
        if (!shared.Write((tag + "gone").c_str())) _exit(3);
        SharedStore* store = SharedStoreOf(library);
        // Imitates a stale record in its first two fields, with the record size and a launcher
        // that is gone, but in a block of only 8 bytes. Only a check of the block's real size
        // tells it from a launch record.
        const std::uint32_t odd[2] = {LaunchRecord::kSize, static_cast<std::uint32_t>(gone)};
        const int index = store ? store->Create((tag + "odd").c_str(), 8, 0) : -1;
        if (index < 0) _exit(4);
        std::memcpy(store->Data(index), odd, sizeof odd);
        _exit(0);
    }
    int status = 0;
    // All the blocks must be in the store before the sweep starts, so the test waits for the
    // writer to end and stops if any of its steps failed.
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    platform::Module module;
    ASSERT_TRUE(module.Open(library));
    const auto remove = module.Entry<QWMRemoveProc>("QWMRemove");
    ASSERT_TRUE(remove);
    // Taken after the library is loaded, so the library's own mappings are in both counts and the
    // difference is what the sweep adds.
    const std::size_t mappedBefore = MappingCount();
    // A launch of another test running beside this one may sweep the gone record first.
    launch::RemoveStaleRecords(remove);
    // The small allowance covers mappings that have nothing to do with the blocks, such as those
    // of the memory allocator.
    EXPECT_LT(MappingCount(), mappedBefore + 10);

    // Asked for only after the second count, so the lookups below cannot affect it. A negative
    // index means that the key has no block.
    SharedStore* store = SharedStoreOf(library);
    ASSERT_TRUE(store);
    EXPECT_LT(store->Find((tag + "gone").c_str()), 0);
    EXPECT_GE(store->Find((tag + "odd").c_str()), 0);
    for (int i = 0; i < kAlive; ++i) {
        EXPECT_GE(store->Find((tag + std::to_string(i)).c_str()), 0) << i;
        // Removes each record straight after its check, also when the check failed, so that 300
        // records do not stay in the store.
        remove((tag + std::to_string(i)).c_str());
    }
    remove((tag + "odd").c_str());
}

// Both tools print their help on stdout with status 0; a wrong switch prints the usage
// on stderr with status 2.
TEST(ToolCommandLines, HelpGoesToStdoutAndWrongSwitchesFail) {
    // The arguments are put into the command unquoted, so the shell splits "--port 70000" into two
    // words and an empty string gives no argument at all.
    const struct {
        std::string tool, args;
        int status;
        bool usageOnStdout;
    } cases[] = {
        {"tableserver", "--help", 0, true},
        {"tableserver", "--no-such", 2, false},
        {"tableserver", "--port", 2, false},
        {"tableserver", "--port 70000", 2, false},
        {"tableserver", "stray", 2, false},
        {"launch", "--help", 0, true},
        {"launch", "", 2, false},
        {"launch", "--no-such x", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool + " " + c.args);
        const std::string command =
            "'" + RuntimeDir() + "/" + c.tool + "' " + c.args + " 2>/dev/null";
        const auto [status, out] = RunCommand(command);
        EXPECT_EQ(status, c.status);
        // Checks both directions: help must begin with the usage line, and after a wrong switch
        // standard output must not. Standard error is thrown away in the command, so usage printed
        // there does not show up here.
        EXPECT_EQ(out.rfind("usage: " + c.tool, 0) == 0, c.usageOnStdout) << out;
    }
}

// The launcher's exit status: the program's own, 128 + the signal that killed it, 1 when the
// record cannot be made or written, 2 for wrong arguments. The record is gone afterwards in
// every case, also when the program was killed.
TEST(Launch, ExitStatusIsTheProgramsOrTheLaunchersOwn) {
    // A writable array, because mkdtemp replaces the six X characters in place with the name it
    // picks.
    char dirTemplate[] = "/tmp/launch-test-XXXXXX";
    ASSERT_TRUE(mkdtemp(dirTemplate));
    const std::string dir = dirTemplate;
    // Each script prints the key it was given, then ends as its name says.
    const struct {
        const char* name;
        const char* body;
    } scripts[] = {{"exit3", "exit 3"}, {"killed", "kill -KILL $$"}, {"exit0", "exit 0"}};
    for (const auto& s : scripts) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the script is made executable and run.
        std::ofstream(dir + "/" + s.name) << "#!/bin/sh\necho \"key $1\"\n" << s.body << "\n";
        // A newly created file has no execute permission, and the launcher could not start the
        // script without it.
        ASSERT_EQ(chmod((dir + "/" + s.name).c_str(), 0700), 0);
    }
    const std::string library = RuntimeDir() + "/Mossel.so";
    // Leaves out the account and the program, which the cases supply. The explicit library path
    // stands in for the environment variable that the other launches set.
    const std::string common = "--server h:1 --user-id 1 --room r --library '" + library + "' ";
    // Signal 9 gives 128 + 9 = 137. An account of 32 bytes is a valid argument that only fails
    // when the record is built, hence 1, while port 65536 is already refused as an argument, hence
    // 2.
    const struct {
        const char* name;
        std::string args;
        int status;
    } cases[] = {
        {"the program's status", common + "--account a " + dir + "/exit3", 3},
        {"killed by a signal", common + "--account a " + dir + "/killed", 128 + 9},
        {"status 0", common + "--account a -- " + dir + "/exit0 more", 0},
        {"account too long", common + "--account " + std::string(32, 'a') + " " + dir + "/exit0",
         1},
        {"no library",
         "--server h:1 --user-id 1 --room r --account a --library /nonexistent/Mossel.so " + dir +
             "/exit0",
         1},
        {"port out of range", "--server h:65536 --user-id 1 --room r --account a p", 2},
        {"no program", common + "--account a", 2},
    };
    SharedData shared;
    ASSERT_TRUE(shared.Load(library.c_str()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [status, out] =
            RunCommand("'" + RuntimeDir() + "/launch' " + c.args + " 2>/dev/null");
        EXPECT_EQ(status, c.status) << out;
        // Takes the text between "key " and the end of the line: in "key abc" the newline is at 7,
        // and 7 - 4 gives the 3 bytes of "abc". Output that begins otherwise gives an empty key.
        const auto key = out.rfind("key ", 0) == 0 ? out.substr(4, out.find('\n') - 4) : "";
        // No script ends with 1 or 2, so those statuses can only be the launcher's own, and then
        // the program must not have run and printed a key.
        EXPECT_EQ(key.empty(), c.status == 1 || c.status == 2) << out;
        if (!key.empty()) {
            EXPECT_FALSE(shared.Read(key.c_str())) << key;
        }
    }
    // The scripts go first because rmdir removes only an empty directory.
    for (const auto& s : scripts) std::remove((dir + "/" + s.name).c_str());
    rmdir(dir.c_str());
}

TEST(Launch, AProgramThatCannotStartFails) {
    // Chosen by the test, since no program will run to print the key that the launcher used.
    const std::string key = "launch-test-missing-" + std::to_string(getpid());
    std::string error;
    auto options = launch::ParseArguments(
        {"--server", "h:1", "--user-id", "1", "--account", "a", "--room", "r", "--library",
         RuntimeDir() + "/Mossel.so", "--key", key, "/nonexistent/program"},
        error);
    ASSERT_TRUE(options);
    // Called directly and not through the shell, so that the message can be checked along with the
    // status.
    EXPECT_EQ(launch::Run(*options, error), 1);
    EXPECT_NE(error.find("cannot start"), std::string::npos);
    SharedData shared;
    ASSERT_TRUE(shared.Load((RuntimeDir() + "/Mossel.so").c_str()));
    // The record has to be cleaned up also when there was never a program to wait for.
    EXPECT_FALSE(shared.Read(key.c_str()));
}

TEST(Launch, AStartedClientLogsInToTheRecordsServer) {
    tableserver::TableServer server;
    // The server must be running before the command is put together, because its port becomes part
    // of the launcher's arguments.
    const std::uint16_t port = server.Start();
    const std::string command = "CLIENT_RUNTIME_DIR='" + RuntimeDir() + "' '" + RuntimeDir() +
                                "/launch' --server 127.0.0.1:" + std::to_string(port) +
                                " --user-id 8589934593 --account frank --room R --login-word 5 "
                                "-- ./net_standin_client 2>&1";
    // Blocks until the client has ended, so the server has to answer it in the meantime. The user
    // id 8589934593 is 2 * 2^32 + 1, which is why the login below carries 2 and 1 as its halves.
    const auto [status, output] = RunCommand(command);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("own 8589934593"), std::string::npos) << output;
    const auto login = server.WaitFor(tableserver::kLogin, std::chrono::seconds(5));
    // The packet is used right below, so the test stops if no login came within five seconds.
    ASSERT_TRUE(login);
    const tableserver::Login l = tableserver::ParseLogin(login->packet.payload);
    EXPECT_EQ(l.account, "frank");
    EXPECT_EQ(l.userIdHigh, 2u);
    EXPECT_EQ(l.userIdLow, 1u);
    EXPECT_EQ(l.loginWord, 5u);
    // The client must also announce that it leaves, and not just drop out after its login.
    EXPECT_TRUE(server.WaitFor(tableserver::kLeave, std::chrono::seconds(5)));
}

}  // namespace
