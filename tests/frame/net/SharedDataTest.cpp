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

namespace {

std::string ModulePath() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return std::string(dir ? dir : ".") + "/Mossel.so";
}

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
        for (const std::string& k : keys_) remove_(k.c_str());
    }
    std::string Key(const char* tag) {
        keys_.push_back(UniqueKey(tag));
        return keys_.back();
    }

    platform::Module module_;
    SharedStore* store_ = nullptr;
    QWMRemoveProc remove_ = nullptr;
    std::vector<std::string> keys_;
};

LaunchRecord SampleRecord() {
    LaunchRecord r{};
    std::strcpy(r.serverHost, "127.0.0.1");
    std::strcpy(r.serverPort, "6123");
    r.loginWord = 0xCAFEF00D;
    r.userIdHigh = 1;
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
    EXPECT_EQ(got.RoomName(), std::string(128, 'R'));
}

TEST_F(SharedDataTest, OnlyBlocksOfExactly660BytesAreRead) {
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
    EXPECT_FALSE(reader.Read(UniqueKey("missing").c_str()));
}

TEST_F(SharedDataTest, LoadFailsWithoutTheLibraryOrItsEntry) {
    SharedData data;
    EXPECT_FALSE(data.Load("/nonexistent/Mossel.dll"));
    EXPECT_FALSE(data.IsLoaded());
    // A module that exists but lacks QWMInterface.
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    EXPECT_FALSE(data.Load((std::string(dir ? dir : ".") + "/Corvane.so").c_str()));
    EXPECT_FALSE(data.Read("anything"));
}

TEST_F(SharedDataTest, BlocksArePrivateAndNamesAreSafe) {
    const std::string key = "../../etc/passwd \"quoted\" \xB1\xED";
    keys_.push_back(key);
    const int index = store_->Create(key.c_str(), 660, 0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(store_->Size(index), 660);
    EXPECT_EQ(store_->Find(key.c_str()), index);

    // One path component under the shm directory, mode 0600.
    std::string object = "/mossel-";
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
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(store_->Create("", 660, 0), -1);
    EXPECT_EQ(store_->Create(std::string(121, 'k').c_str(), 660, 0), -1);
    EXPECT_EQ(store_->Size(9999), -1);
    EXPECT_EQ(store_->Data(-1), nullptr);
}

TEST_F(SharedDataTest, BlockOpenToOthersIsRefused) {
    const std::string key = Key("open");
    const std::string object = [&] {
        std::string o = "/mossel-";
        for (unsigned char c : key) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            o += hex;
        }
        return o;
    }();
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 660), 0);
    ASSERT_EQ(fchmod(fd, 0666), 0);
    close(fd);
    EXPECT_EQ(store_->Find(key.c_str()), -1);
}

TEST_F(SharedDataTest, RemovedBlockIsGone) {
    const std::string key = Key("removed");
    ASSERT_GE(store_->Create(key.c_str(), 660, 0), 0);
    EXPECT_EQ(remove_(key.c_str()), 0);
    EXPECT_EQ(store_->Find(key.c_str()), -1);
    EXPECT_EQ(remove_(key.c_str()), -1);
}

}  // namespace
