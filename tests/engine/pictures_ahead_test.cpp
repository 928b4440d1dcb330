#include "engine/pictures_ahead.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

using namespace engine;

namespace {

// A decoder the test holds up at one picture until it lets go, and which names each picture
// by its width (the length of its name); "bad" fails.
struct HeldDecoder {
    std::mutex mutex;
    std::condition_variable changed;
    std::string holdAt;
    bool reached = false;
    std::multiset<std::string> decoded;

    SurfacePtr operator()(const std::string& path, std::string& error) {
        std::unique_lock lock(mutex);
        decoded.insert(path);
        if (path == holdAt) {
            reached = true;
            changed.notify_all();
            changed.wait(lock, [&] { return holdAt.empty(); });
        }
        if (path == "bad") {
            error = "not a picture";
            return {};
        }
        return SurfacePtr(
            SDL_CreateRGBSurfaceWithFormat(0, int(path.size()), 1, 32, SDL_PIXELFORMAT_ARGB8888));
    }
    void waitUntilHeld() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return reached; });
    }
    void letGo() {
        std::lock_guard lock(mutex);
        holdAt.clear();
        changed.notify_all();
    }
};

TEST(PicturesAhead, HandsEachPictureOverOnceAndLeavesTheUnbegunToTheCaller) {
    HeldDecoder decoder;
    decoder.holdAt = "middle";
    std::string error;
    {
        PicturesAhead ahead({"first", "bad", "middle", "last"},
                            [&](const std::string& p, std::string& e) { return decoder(p, e); });
        decoder.waitUntilHeld();
        // Not begun while the worker is held: the caller decodes it, the worker skips it.
        EXPECT_FALSE(ahead.take("last", error));
        EXPECT_FALSE(ahead.take("never asked for", error));

        auto first = ahead.take("first", error);
        ASSERT_TRUE(first && *first);
        EXPECT_EQ((*first)->w, 5);
        EXPECT_FALSE(ahead.take("first", error)); // handed over once

        auto bad = ahead.take("bad", error);
        ASSERT_TRUE(bad);
        EXPECT_FALSE(*bad);
        EXPECT_EQ(error, "not a picture");

        // One under way is waited for.
        std::atomic<bool> taken{false};
        std::thread drawing([&] {
            std::string e;
            auto middle = ahead.take("middle", e);
            taken = middle && *middle && (*middle)->w == 6;
        });
        decoder.letGo();
        drawing.join();
        EXPECT_TRUE(taken);
    }
    EXPECT_EQ(decoder.decoded, (std::multiset<std::string>{"first", "bad", "middle"}));
}

} // namespace
