// The shared-data module and the client's SharedData over it, with real POSIX shared memory.
#include "frame/net/SharedData.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/shared/SharedStore.h"
#include "platform/shared/ShmNames.h"

namespace {

std::string ModulePath() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return std::string(dir ? dir : ".") + "/Mossel.so";
}

// Only builds the name; a test that creates a block should use Key, which also has it removed.
std::string UniqueKey(const char* tag) {
    return std::string("test-") + tag + "-" + std::to_string(getpid());
}

class SharedDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(module_.Open(ModulePath())) << module_.LastError();
        store_ = module_.Entry<QWMInterfaceProc>("QWMInterface")();
        remove_ = module_.Entry<QWMRemoveProc>("QWMRemove");
        ASSERT_NE(store_, nullptr);
        ASSERT_NE(remove_, nullptr);
    }
    void TearDown() override {
        // Keys whose block was never made or is already gone just return -1, which is ignored. If
        // SetUp failed early, the list is empty and the null remove_ is not called.
        for (const std::string& k : keys_) remove_(k.c_str());
    }
    std::string Key(const char* tag) {
        // Noted before the block exists, so it is cleaned up even when an ASSERT ends the test
        // halfway.
        keys_.push_back(UniqueKey(tag));
        return keys_.back();
    }

    // The store and the remove function come from this module, so it has to stay open as long as
    // they are used.
    platform::Module module_;
    SharedStore* store_ = nullptr;
    QWMRemoveProc remove_ = nullptr;
    std::vector<std::string> keys_;
};

LaunchRecord SampleRecord() {
    // All fields start at zero and recordSize is left so, which lets the round trip show that the
    // writer fills in 660.
    LaunchRecord r{};
    std::strcpy(r.serverHost, "127.0.0.1");
    std::strcpy(r.serverPort, "6123");
    r.loginWord = 0xCAFEF00D;
    r.userIdHigh = 1;
    // The top bit is set on purpose: widened through a signed type, this half would spoil the
    // joined id, which must be 0x180000002.
    r.userIdLow = 0x80000002;
    std::strcpy(r.account, "player\xD5\xC5");
    std::strcpy(r.caption, "Table 7");
    std::memset(r.roomName, 'R', sizeof r.roomName);  // no terminator: bounded reads hold
    return r;
}

TEST_F(SharedDataTest, RecordRoundTripsThroughTheLibrary) {
    const std::string key = Key("roundtrip");
    SharedData writer;
    ASSERT_TRUE(writer.Load(ModulePath().c_str()));
    LaunchRecord record = SampleRecord();
    // The record is handed over first and Write then puts it into the block of the key. The writer
    // stays alive while the reader opens the same key.
    writer.SetRecord(reinterpret_cast<const std::uint8_t*>(&record));
    ASSERT_TRUE(writer.Write(key.c_str()));

    SharedData reader;
    ASSERT_TRUE(reader.Load(ModulePath().c_str()));
    ASSERT_TRUE(reader.Read(key.c_str()));
    const LaunchRecord got = reader.Record();
    EXPECT_EQ(got.recordSize, 660u);  // set by the writer
    EXPECT_EQ(got.Host(), "127.0.0.1");
    EXPECT_EQ(got.Port(), "6123");
    EXPECT_EQ(got.Account(), "player\xD5\xC5");
    EXPECT_EQ(got.UserId(), (std::uint64_t{1} << 32) + 0x80000002u);
    EXPECT_EQ(got.loginWord, 0xCAFEF00Du);
    // The field is full and has no terminator, so the read must stop after its 128 bytes.
    EXPECT_EQ(got.RoomName(), std::string(128, 'R'));
}

TEST_F(SharedDataTest, OnlyBlocksOfExactly660BytesAreRead) {
    // One byte less and one byte more than a record show that the size must match exactly, not
    // merely suffice.
    for (int size : {659, 661, 1}) {
        SCOPED_TRACE(size);
        const std::string key = Key(("size" + std::to_string(size)).c_str());
        ASSERT_GE(store_->Create(key.c_str(), size, 0), 0);
        SharedData reader;
        ASSERT_TRUE(reader.Load(ModulePath().c_str()));
        EXPECT_FALSE(reader.Read(key.c_str()));
        // The writing side refuses it as well.
        EXPECT_FALSE(reader.Write(key.c_str()));
    }
    SharedData reader;
    ASSERT_TRUE(reader.Load(ModulePath().c_str()));
    // This key has no block at all, and reading it fails without creating one to clean up.
    EXPECT_FALSE(reader.Read(UniqueKey("missing").c_str()));
}

TEST_F(SharedDataTest, LoadFailsWithoutTheLibraryOrItsEntry) {
    SharedData data;
    EXPECT_FALSE(data.Load("/nonexistent/Mossel.dll"));
    EXPECT_FALSE(data.IsLoaded());
    // A module that exists but lacks QWMInterface.
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    EXPECT_FALSE(data.Load((std::string(dir ? dir : ".") + "/Corvane.so").c_str()));
    // After a failed Load the object can still be called; Read just returns false.
    EXPECT_FALSE(data.Read("anything"));
}

TEST_F(SharedDataTest, BlocksArePrivateAndNamesAreSafe) {
    // Slashes, dots, spaces, quotes and bytes above 0x7F would all be trouble in a plain file
    // name.
    const std::string key = "../../etc/passwd \"quoted\" \xB1\xED";
    keys_.push_back(key);
    const int index = store_->Create(key.c_str(), 660, 0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(store_->Size(index), 660);
    EXPECT_EQ(store_->Find(key.c_str()), index);

    // One path component under the shm directory, mode 0600.
    std::string object = "/mossel-";
    // The byte must be unsigned: as a signed char, 0xB1 would widen to ffffffb1 and be cut to "ff"
    // by the three-byte buffer.
    for (unsigned char c : key) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        object += hex;
    }
    const int fd = shm_open(object.c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    close(fd);
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A name must have 1 to 120 bytes. Bad names and bad indexes are answered with -1 or null.
    EXPECT_EQ(store_->Create("", 660, 0), -1);
    EXPECT_EQ(store_->Create(std::string(121, 'k').c_str(), 660, 0), -1);
    EXPECT_EQ(store_->Size(9999), -1);
    EXPECT_EQ(store_->Data(-1), nullptr);
}

// The object of a block, as the store names it.
std::string ObjectOf(const std::string& key) {
    // Two lower-case hex digits for each byte, so "k" becomes "/mossel-6b".
    std::string o = "/mossel-";
    for (unsigned char c : key) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        o += hex;
    }
    return o;
}

TEST_F(SharedDataTest, BlockOpenToOthersIsRefused) {
    const std::string key = Key("open");
    const std::string object = ObjectOf(key);
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    // The size is right for a record, so only the mode is left as a reason to refuse the block.
    ASSERT_EQ(ftruncate(fd, 660), 0);
    // The mode given to shm_open is cut by the umask, so the wide one is set afterwards.
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);
    EXPECT_EQ(store_->Find(key.c_str()), -1);
}

// Makes the block's object directly, as another writer would; false when it cannot.
bool MakeObject(const std::string& key, off_t size, mode_t mode, uid_t owner, char fill) {
    // O_EXCL makes this fail on a leftover object instead of quietly reusing it.
    const int fd = shm_open(ObjectOf(key).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    bool ok = ftruncate(fd, size) == 0 && fchmod(fd, mode) == 0;
    // Only the first byte gets the fill; ftruncate leaves the rest zero. An empty object is
    // skipped, because the write would make it one byte long.
    if (ok && size > 0) ok = pwrite(fd, &fill, 1, 0) == 1;
    // A group of -1 leaves the group as it is.
    if (ok && owner != geteuid()) ok = fchown(fd, owner, static_cast<gid_t>(-1)) == 0;
    close(fd);
    return ok;
}

// Only a block of this user that nobody else may access, and of exactly 660 bytes, is a
// launch record; a size that the store's int cannot hold must not pass for another one.
TEST_F(SharedDataTest, ForeignOrMisshapenBlocksAreRefused) {
    const uid_t self = geteuid();
    // Column found is what the store's Find should see, and read is what SharedData should accept.
    // Cut to 32 bits, 4 GiB + 660 would come out as 660 and look like a record, while 2 GiB is one
    // more than the largest int.
    const struct {
        const char* name;
        off_t size;
        mode_t mode;
        uid_t owner;
        bool found, read;
    } cases[] = {
        {"own private", 660, 0600, self, true, true},
        {"owner execute bit", 660, 0700, self, true, true},
        {"group readable", 660, 0640, self, false, false},
        {"others writable", 660, 0602, self, false, false},
        {"another user's", 660, 0600, self + 4242, false, false},
        {"empty", 0, 0600, self, false, false},
        {"4 GiB more than a record", (off_t{1} << 32) + 660, 0600, self, false, false},
        {"2 GiB", off_t{1} << 31, 0600, self, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != self && self != 0) continue;  // only root can give a block away
        const std::string key = Key(c.name);
        ASSERT_TRUE(MakeObject(key, c.size, c.mode, c.owner, 'Q'));
        EXPECT_EQ(store_->Find(key.c_str()) >= 0, c.found);
        SharedData reader;
        ASSERT_TRUE(reader.Load(ModulePath().c_str()));
        EXPECT_EQ(reader.Read(key.c_str()), c.read);
        if (c.read) {
            // The fill is the first byte of the block and so the low byte of recordSize on a
            // little-endian machine. It also shows that Read goes by the size of the block, not by
            // the recordSize stored in it.
            EXPECT_EQ(reader.Record().recordSize & 0xFF, std::uint32_t{'Q'});
        }
    }
}

// A block that another process removed and made anew, or resized, under the same name is
// seen as it is now, not as this process mapped it before.
TEST_F(SharedDataTest, ReplacedOrResizedBlockIsSeenAnew) {
    const std::string key = Key("replaced");
    ASSERT_TRUE(MakeObject(key, 660, 0600, geteuid(), 'A'));
    SharedData reader;
    ASSERT_TRUE(reader.Load(ModulePath().c_str()));
    ASSERT_TRUE(reader.Read(key.c_str()));
    EXPECT_EQ(reader.Record().recordSize & 0xFF, std::uint32_t{'A'});

    // Unlinking takes away only the name; a mapping made earlier would still show 'A', so the
    // second Read has to look the name up again.
    ASSERT_EQ(shm_unlink(ObjectOf(key).c_str()), 0);
    ASSERT_TRUE(MakeObject(key, 660, 0600, geteuid(), 'B'));
    ASSERT_TRUE(reader.Read(key.c_str()));
    EXPECT_EQ(reader.Record().recordSize & 0xFF, std::uint32_t{'B'});

    const int fd = shm_open(ObjectOf(key).c_str(), O_RDWR, 0);
    ASSERT_GE(fd, 0);
    // This time the same object grows in place, so its size has to be asked for anew as well.
    ASSERT_EQ(ftruncate(fd, 661), 0);
    close(fd);
    EXPECT_FALSE(reader.Read(key.c_str()));
    // The store still finds the block: the rule of exactly 660 bytes belongs to SharedData, while
    // the store reports the size as it is.
    const int index = store_->Find(key.c_str());
    ASSERT_GE(index, 0);
    EXPECT_EQ(store_->Size(index), 661);
}

TEST(ShmNames, NamesMapToOneSafeComponentAndBack) {
    std::string longest = "/mossel-";  // 120 bytes: 7 + 240 bytes, within NAME_MAX
    for (int i = 0; i < 120; ++i) longest += "7a";
    // An empty object means the name is refused. The third name is built with its length, since a
    // plain literal would end at the zero byte.
    const struct {
        std::string name, object;
    } cases[] = {
        {"k", "/mossel-6b"},
        {"../x", "/mossel-2e2e2f78"},
        {std::string("a\0b", 3), "/mossel-610062"},
        {"\xff\x80 ", "/mossel-ff8020"},
        {std::string(120, 'z'), longest},
        {"", ""},
        {std::string(121, 'z'), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.object);
        EXPECT_EQ(mossel::ObjectName(c.name), c.object);
        if (!c.object.empty()) {
            // The leading slash belongs to the shm_open name only, not to the file name in the
            // directory.
            EXPECT_EQ(mossel::BlockName(c.object.substr(1)), c.name);
        }
    }
    // File names in the shm directory that are no block's.
    for (const char* file : {"mossel-", "mossel-6", "mossel-6B", "mossel-zz", "other-6b", "mossel",
                             "Mossel-6b", "mossel-6b "}) {
        SCOPED_TRACE(file);
        // An odd number of digits, upper-case digits and trailing characters are refused too. If
        // "6B" were taken, two files would stand for the block "k".
        EXPECT_EQ(mossel::BlockName(file), "");
    }
}

TEST_F(SharedDataTest, RemovedBlockIsGone) {
    const std::string key = Key("removed");
    ASSERT_GE(store_->Create(key.c_str(), 660, 0), 0);
    EXPECT_EQ(remove_(key.c_str()), 0);
    EXPECT_EQ(store_->Find(key.c_str()), -1);
    // A second removal reports -1, as there is nothing left to remove.
    EXPECT_EQ(remove_(key.c_str()), -1);
}

}  // namespace
