// Files the player cannot read fail to load cleanly; what it cannot play is skipped.
#include <gtest/gtest.h>

#include <zlib.h>

#include "platform/flash/SwfMovie.h"
#include "tests/flash/PlayerTestSupport.h"
#include "tools/swfwriter/Movies.h"
#include "tools/swfwriter/SwfWriter.h"

namespace {

TEST(SwfParse, Placeholder) {
    EXPECT_NE(flash::Movie::Parse(swf::DaoMovie().data(), swf::DaoMovie().size()), nullptr);
}

}  // namespace
