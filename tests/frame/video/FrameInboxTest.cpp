// The frame inbox between the SDK's thread and the main thread, and the copy of a frame into
// a texture.
#include "frame/video/FrameInbox.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/video/AnyChatCore.h"

namespace {

// Drives a FrameInbox from one thread through its whole path: a user is accepted, a bitmap header
// and raw pixels are put in, and the frame is taken out again. The last test goes one step further
// and copies the taken frame into a texture held in plain memory. Every run starts with a fresh
// inbox, so nothing carries over between cases, and a user has to be accepted before Put keeps a
// frame. A negative height in the header marks a top-down picture.
BITMAPINFOHEADER Header(int width, int height, int bits = 32) {
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<std::uint16_t>(bits);
    return h;
}

TEST(FrameInboxTest, OnlyUsableFramesOfAcceptedUsersAreKept) {
    // 40000 bytes, more than the longest length claimed below (4096 * 8 = 32768), so an accepted
    // length always lies within real memory.
    const std::vector<std::uint8_t> data(5000 * 4 * 2);
    const struct {
        const char* name;
        int userId, width, height, bits;
        std::size_t length;
        bool kept;
        int rows;
    } cases[] = {
        {"a whole frame", 1, 4, 3, 32, 48, true, 3},
        {"a top-down frame", 1, 4, -3, 32, 48, true, 3},
        {"a frame one row short keeps the whole rows", 1, 4, 3, 32, 47, true, 2},
        {"less than one row", 1, 4, 3, 32, 15, false, 0},
        {"24 bits a pixel", 1, 4, 3, 24, 48, false, 0},
        {"no width", 1, 0, 3, 32, 48, false, 0},
        {"no height", 1, 4, 0, 32, 48, false, 0},
        {"wider than the limit", 1, 4097, 1, 32, 4097 * 4, false, 0},
        {"taller than the limit, top-down", 1, 1, -4097, 32, 4097 * 4, false, 0},
        {"the largest side", 1, 4096, 2, 32, 4096 * 8, true, 2},
        {"a user not accepted", 2, 4, 3, 32, 48, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FrameInbox inbox;
        inbox.Accept(1);
        const auto result =
            inbox.Put(c.userId, Header(c.width, c.height, c.bits), data.data(), c.length);
        // Put has two results for a kept frame, first waiting and replaced; here only refusal
        // matters.
        EXPECT_EQ(result != FrameInbox::PutResult::kRefused, c.kept);
        int user = 0;
        FrameInbox::Frame frame;
        ASSERT_EQ(inbox.Take(user, frame), c.kept);
        if (!c.kept) continue;
        EXPECT_EQ(user, 1);
        EXPECT_EQ(frame.rows, c.rows);
        EXPECT_EQ(frame.topDown, c.height < 0);
        // Only whole rows are stored: 47 bytes at 16 a row give 2 rows, so 32 bytes, and the last
        // 15 are dropped.
        EXPECT_EQ(frame.pixels.size(), static_cast<std::size_t>(c.rows * c.width * 4));
    }
}

TEST(FrameInboxTest, TheLatestFrameOfAUserWinsAndOneWakeUpIsAskedFor) {
    FrameInbox inbox;
    inbox.Accept(1);
    inbox.Accept(2);
    const std::uint32_t a[2] = {0xA, 0xA}, b[2] = {0xB, 0xB}, c[2] = {0xC, 0xC};
    EXPECT_EQ(inbox.Put(1, Header(1, 2), a, 8), FrameInbox::PutResult::kFirstWaiting);
    EXPECT_EQ(inbox.Put(1, Header(1, 2), b, 8), FrameInbox::PutResult::kReplaced);
    // The wake-up is counted per user: user 2 gets one although a frame of user 1 is still
    // waiting.
    EXPECT_EQ(inbox.Put(2, Header(1, 2), c, 8), FrameInbox::PutResult::kFirstWaiting);
    std::vector<std::pair<int, std::uint8_t>> taken;
    int user = 0;
    FrameInbox::Frame frame;
    while (inbox.Take(user, frame)) taken.emplace_back(user, frame.pixels[0]);
    // Frame a is gone because b replaced it before the first Take. The comparison also fixes the
    // order, user 1 before user 2.
    EXPECT_EQ(taken, (std::vector<std::pair<int, std::uint8_t>>{{1, 0xB}, {2, 0xC}}));
    // Taken: the next frame asks for a wake-up again.
    EXPECT_EQ(inbox.Put(1, Header(1, 2), a, 8), FrameInbox::PutResult::kFirstWaiting);
}

TEST(FrameInboxTest, ARefusedUserLosesItsWaitingFrame) {
    FrameInbox inbox;
    inbox.Accept(1);
    const std::uint32_t px[2] = {};
    inbox.Put(1, Header(1, 2), px, 8);
    inbox.Refuse(1);
    int user = 0;
    FrameInbox::Frame frame;
    EXPECT_FALSE(inbox.Take(user, frame));
    // Refusing also holds for later frames, not just for the one that was waiting.
    EXPECT_EQ(inbox.Put(1, Header(1, 2), px, 8), FrameInbox::PutResult::kRefused);
}

// Copies a frame of pixel values (row r, column c) = r * 10 + c, in memory order.
std::vector<std::uint32_t> CopyInto(int frameW, int frameH, std::size_t length, int texW, int texH,
                                    int pitch) {
    const int rows = frameH < 0 ? -frameH : frameH;
    std::vector<std::uint32_t> memory;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < frameW; ++c) memory.push_back(static_cast<std::uint32_t>(r * 10 + c));
    FrameInbox inbox;
    inbox.Accept(1);
    // A length below the size of memory plays a frame cut short. The checks here are EXPECT
    // because ASSERT can't be used in a function that returns a value.
    EXPECT_NE(inbox.Put(1, Header(frameW, frameH), memory.data(), length),
              FrameInbox::PutResult::kRefused);
    int user = 0;
    FrameInbox::Frame frame;
    EXPECT_TRUE(inbox.Take(user, frame));
    // 99 marks pixels the copy left alone; no case has a frame value that high. The pitch counts
    // pixels, not bytes, and may exceed the width.
    std::vector<std::uint32_t> texture(static_cast<std::size_t>(pitch) * texH, 99);
    CopyFrameToTexture(frame, texture.data(), texW, texH, pitch);
    return texture;
}

TEST(FrameInboxTest, CopyTurnsBottomUpFramesRightSideUpAndClips) {
    const struct {
        const char* name;
        int frameW, frameH;
        std::size_t length;
        int texW, texH, pitch;
        std::vector<std::uint32_t> texture;
    } cases[] = {
        // The first row in memory (0 1 2) is the picture's lowest row: the texture's last.
        {"bottom-up 3 x 2 into a pitch of 4", 3, 2, 24, 3, 2, 4, {10, 11, 12, 99, 0, 1, 2, 99}},
        {"top-down keeps the order", 3, -2, 24, 3, 2, 4, {0, 1, 2, 99, 10, 11, 12, 99}},
        {"a smaller texture takes the top left", 3, 2, 24, 2, 1, 2, {10, 11}},
        {"a larger texture keeps what the frame lacks",
         2,
         2,
         16,
         3,
         3,
         3,
         {10, 11, 99, 0, 1, 99, 99, 99, 99}},
        // Length for one row: only memory row 0, the picture's lowest row, is there.
        {"a short frame fills only its rows", 2, 2, 8, 2, 2, 2, {99, 99, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole buffer is compared, padding included, so a write past texW shows up. In the
        // short case 8 bytes hold one row of two pixels, which still lands on texture row 1:
        // placement follows the full height of 2, not the rows received.
        EXPECT_EQ(CopyInto(c.frameW, c.frameH, c.length, c.texW, c.texH, c.pitch), c.texture);
    }
}

}  // namespace
