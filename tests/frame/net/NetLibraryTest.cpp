// Loading the network library module by name and registering its socket entry.
#include "frame/net/NetLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string RuntimeDir() {
    const char* dir = std::getenv("CLIENT_RUNTIME_DIR");
    return dir ? dir : ".";
}

TEST(NetLibrary, LoadsTheModuleAndRegistersItsSocketEntry) {
    NetLibrary library;
    ASSERT_TRUE(library.Load((RuntimeDir() + "/Corvane.dll").c_str()));
    ASSERT_NE(GetSocketInterface(), nullptr);
    EXPECT_EQ(GetSocketInterface(), library.Interface());
    NetSocket* socket = GetSocketInterface()(kNetInterfaceVersion, 0);  // started, so it works
    ASSERT_NE(socket, nullptr);
    socket->Destroy();
    library.Unload();
    EXPECT_EQ(GetSocketInterface(), nullptr);
}

TEST(NetLibrary, FailsWithoutTheModuleOrItsEntryPoints) {
    NetLibrary library;
    EXPECT_FALSE(library.Load("/nonexistent/Corvane.dll"));
    // A module without QVZStartup and QVZInterface.
    EXPECT_FALSE(library.Load((RuntimeDir() + "/Mossel.dll").c_str()));
    EXPECT_EQ(library.Interface(), nullptr);
    EXPECT_EQ(GetSocketInterface(), nullptr);
}

}  // namespace
