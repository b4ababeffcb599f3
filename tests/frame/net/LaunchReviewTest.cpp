// The launch record's layout, the shared-data library's record rules and the command-line
// tokenizer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/net/CommandLine.h"
#include "frame/net/LaunchRecord.h"
#include "frame/net/SharedData.h"
#include "platform/module/Module.h"
#include "platform/shared/SharedStore.h"

namespace {

void Put(std::uint8_t* record, std::size_t offset, const void* bytes, std::size_t n) {
    std::memcpy(record + offset, bytes, n);
}

TEST(LaunchReview, RecordFieldsLieAtTheirOffsets) {
    std::uint8_t raw[660] = {};
    const std::uint8_t size[4] = {0x94, 0x02, 0, 0};  // 660
    Put(raw, 0, size, 4);
    Put(raw, 8, "192.168.5.9", 11);
    Put(raw, 40, "7001", 4);
    const std::uint8_t word[4] = {0x0D, 0xF0, 0xFE, 0xCA};
    const std::uint8_t high[4] = {0x02, 0, 0, 0};
    const std::uint8_t low[4] = {0x05, 0, 0, 0x80};
    Put(raw, 72, word, 4);
    Put(raw, 76, high, 4);
    Put(raw, 80, low, 4);
    Put(raw, 84, "dave", 4);
    Put(raw, 404, "\xb7\xbf\xbc\xe4", 4);  // 房间, code page 936
    std::memset(raw + 532, 'r', 128);      // a room name without its terminator

    LaunchRecord r;
    static_assert(sizeof r == 660);
    std::memcpy(&r, raw, sizeof r);
    EXPECT_EQ(r.recordSize, 660u);
    EXPECT_EQ(r.Host(), "192.168.5.9");
    EXPECT_EQ(r.Port(), "7001");
    EXPECT_EQ(r.loginWord, 0xCAFEF00Du);
    EXPECT_EQ(r.userIdHigh, 2u);
    EXPECT_EQ(r.userIdLow, 0x80000005u);
    EXPECT_EQ(r.UserId(), (std::uint64_t{2} << 32) + 0x80000005u);
    EXPECT_EQ(r.Account(), "dave");
    EXPECT_EQ(r.Caption(), "\xb7\xbf\xbc\xe4");
    EXPECT_EQ(r.RoomName(), std::string(128, 'r'));
}

// Every text filling its field to the last byte, without a terminator, with the bytes of
// the next field right behind it: each reads as its own field's bytes only. Numbers at their
// extremes read back whole.
TEST(LaunchReview, FullFieldsEndAtTheirFieldsEdge) {
    std::uint8_t raw[660];
    std::memset(raw, 0xFF, sizeof raw);  // the unread parts, and every number at its maximum
    const struct {
        std::size_t offset, width;
        char fill;
        std::string_view (LaunchRecord::*text)() const;
    } fields[] = {
        {8, 32, 'h', &LaunchRecord::Host},        {40, 32, '9', &LaunchRecord::Port},
        {84, 32, 'a', &LaunchRecord::Account},    {404, 128, 'c', &LaunchRecord::Caption},
        {532, 128, 'r', &LaunchRecord::RoomName},
    };
    for (const auto& f : fields) std::memset(raw + f.offset, f.fill, f.width);
    LaunchRecord r;
    std::memcpy(&r, raw, sizeof r);
    for (const auto& f : fields) {
        SCOPED_TRACE(f.offset);
        EXPECT_EQ((r.*f.text)(), std::string(f.width, f.fill));
    }
    EXPECT_EQ(r.recordSize, 0xFFFFFFFFu);
    EXPECT_EQ(r.loginWord, 0xFFFFFFFFu);
    EXPECT_EQ(r.UserId(), UINT64_MAX);

    // A code page 936 text whose last double-byte character ends the field.
    std::memset(raw + 84, 0, 32);
    for (int i = 0; i < 16; ++i) Put(raw, 84 + 2 * i, "\xD5\xC5", 2);
    raw[116] = 'x';  // the first unread byte after the account
    std::memcpy(&r, raw, sizeof r);
    EXPECT_EQ(r.Account().size(), 32u);
    EXPECT_EQ(r.Account().substr(30), "\xD5\xC5");
    // A terminator at the first byte gives an empty text.
    raw[8] = 0;
    std::memcpy(&r, raw, sizeof r);
    EXPECT_EQ(r.Host(), "");
}

std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : ".";
}

TEST(LaunchReview, OnlyA660ByteBlockIsRead) {
    platform::Module module;
    ASSERT_TRUE(module.Open(RuntimeDir() + "/Mossel.so"));
    auto store = module.Entry<QWMInterfaceProc>("QWMInterface")();
    auto remove = module.Entry<QWMRemoveProc>("QWMRemove");
    ASSERT_NE(store, nullptr);
    ASSERT_NE(remove, nullptr);
    SharedData shared;
    ASSERT_TRUE(shared.Load((RuntimeDir() + "/Mossel.so").c_str()));
    for (int size : {659, 660, 661, 1}) {
        SCOPED_TRACE(size);
        const std::string key = "review-" + std::to_string(getpid()) + "-" + std::to_string(size);
        remove(key.c_str());
        EXPECT_FALSE(shared.Read(key.c_str()));  // no block yet
        const int index = store->Create(key.c_str(), size, 0);
        ASSERT_GE(index, 0);
        auto* block = static_cast<std::uint8_t*>(store->Data(index));
        for (int i = 0; i < size; ++i) block[i] = static_cast<std::uint8_t>(i * 3);
        EXPECT_EQ(shared.Read(key.c_str()), size == 660);
        if (size == 660) {
            std::uint8_t out[660];
            shared.GetRecord(out);
            for (int i = 0; i < 660; ++i) ASSERT_EQ(out[i], static_cast<std::uint8_t>(i * 3)) << i;
        }
        remove(key.c_str());
    }
    // The writing side sets the size field and refuses a block of another size.
    const std::string key = "review-w-" + std::to_string(getpid());
    std::uint8_t in[660] = {};
    in[100] = 0x77;
    shared.SetRecord(in);
    ASSERT_TRUE(shared.Write(key.c_str()));
    const int index = store->Find(key.c_str());
    ASSERT_GE(index, 0);
    const auto* block = static_cast<const std::uint8_t*>(store->Data(index));
    EXPECT_EQ(block[0], 0x94);
    EXPECT_EQ(block[1], 0x02);
    EXPECT_EQ(block[100], 0x77);
    remove(key.c_str());
    const std::string odd = key + "-odd";
    ASSERT_GE(store->Create(odd.c_str(), 600, 0), 0);
    EXPECT_FALSE(shared.Write(odd.c_str()));
    remove(odd.c_str());
}

TEST(LaunchReview, TokenizerCases) {
    using Tokens = std::vector<std::string>;
    struct Case {
        const char* text;
        Tokens tokens;
    };
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"     ", {}},
        {"\"\"", {}},
        {"a \"\" b", {"a", "b"}},
        {"prog key", {"prog", "key"}},
        {"  prog    key  ", {"prog", "key"}},
        {"\"C:\\Program Files\\x.exe\" KEY", {"C:\\Program Files\\x.exe", "KEY"}},
        {"one \"two three\" four", {"one", "two three", "four"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"say ~\"hi~\" now\" k", {"say \"hi\" now", "k"}},
        {"\"a~~b\" c", {"a~b", "c"}},
        {"a~b ~ c~", {"a~b", "~", "c~"}},
        {"a~\"b c\"", {"a~b c"}},
        {"\"tab\there\"", {"tab\there"}},
        // A tilde before any other byte inside quotes stays, and the quotes go on, so a
        // short path name survives.
        {"\"C:\\PROGRA~1\\Game\\x.exe\" KEY", {"C:\\PROGRA~1\\Game\\x.exe", "KEY"}},
        {"\"a~b c\" d", {"a~b c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(TokenizeCommandLine(c.text), c.tokens);
    }
}

}  // namespace
