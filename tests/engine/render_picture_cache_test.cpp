/*
 * Tests the on-disk picture cache: a picture is painted once, written to a file, and read back on
 * later requests. Each test asks for the same gradient through ask(), which counts how often the
 * painter really ran, and compares the result with a freshly painted one. Damaged files, files of
 * another build and an unwritable folder must all fall back to painting, with a single log line
 * rather than one per request.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/PictureCache.h"

namespace {

namespace fs = std::filesystem;
using engine::PictureCache;
using engine::Texture;

/// A picture with a different value in every pixel, so any damage that got through shows.
std::shared_ptr<Texture> gradient(int width, int height) {
    // Green (y * 5) differs for every row and alpha (255 - x) for every column at the sizes used
    // here, so no two pixels are equal. Red wraps from column 37 on: 37 * 7 = 259 becomes 3.
    auto picture = Texture::make("gradient", width, height);
    picture->pixelsPerUnit = 37.5f;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->at(x, y) = engine::packRGBA(std::uint8_t(x * 7), std::uint8_t(y * 5),
                                                 std::uint8_t(x ^ y), std::uint8_t(255 - x));
    return picture;
}

void expectSamePicture(const Texture& got, const Texture& painted) {
    EXPECT_EQ(got.name, painted.name);
    EXPECT_EQ(got.width, painted.width);
    EXPECT_EQ(got.height, painted.height);
    // Exact comparison is fine, as 37.5 has an exact float representation and must come back bit
    // for bit.
    EXPECT_EQ(got.pixelsPerUnit, painted.pixelsPerUnit);
    EXPECT_TRUE(got.pixels == painted.pixels) << "pixels differ";
}

// The cache is reached through static functions and is shared by the whole process, so the fixture
// opens it on a private folder for each test and closes it again.
class PictureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setEcho(false);
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Names of parameterised tests contain a slash, which would otherwise split the folder
        // name into two levels.
        std::replace(test.begin(), test.end(), '/', '-');
        folder_ = fs::temp_directory_path() /
                  ("cushion-pictures-" + std::to_string(::getpid()) + "-" + test);
        // Process ids are reused, so a folder left by an earlier run is removed before the cache
        // opens.
        fs::remove_all(folder_);
        PictureCache::open(folder_, "test build");
    }
    void TearDown() override {
        PictureCache::close();
        fs::remove_all(folder_);
        engine::Log::setEcho(true);
    }

    /// The picture under the test's key, through the cache; `paints` counts the paintings.
    std::shared_ptr<Texture> ask() {
        auto picture = PictureCache::picture(kKey, [&] {
            ++paints;
            return gradient(96, 40);
        });
        // Flushing here means the file is in place when ask() returns, so tests can inspect or
        // damage it at once.
        PictureCache::flush();
        return picture;
    }

    static constexpr const char* kKey = "gradient 96x40";
    fs::path folder_;
    int paints = 0;
};

TEST_F(PictureCacheTest, APictureReadBackIsThePaintedOnePixelForPixel) {
    const auto painted = gradient(96, 40);
    expectSamePicture(*ask(), *painted);
    ASSERT_TRUE(fs::exists(PictureCache::fileFor(kKey)));
    // Created after the first request, so it hears only the one that reads the file.
    engine::LogCapture log;
    const auto kept = ask();
    EXPECT_EQ(paints, 1) << "the second ask reads the file";
    expectSamePicture(*kept, *painted);
    EXPECT_EQ(kept->version, 1u) << "fresh pixels for the renderer to upload";
    EXPECT_TRUE(log.lines().empty());
}

/// A way a kept file goes bad, and the words its one log line has.
struct Damage {
    const char* name;
    std::function<void(const fs::path&)> harm;
    const char* said;
};

// GoogleTest finds this by argument lookup and shows the name instead of the raw bytes of the
// struct.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class PictureCacheDamage : public PictureCacheTest, public ::testing::WithParamInterface<Damage> {};

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void replace(const fs::path& file, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file on
    // return.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void flipByteAt(const fs::path& file, double where) {
    std::string bytes = contents(file);
    // The position runs from 0 for the first byte to 1 for the last. The file must not be empty,
    // since size() - 1 would wrap. XOR with 0x20 flips one bit, so the byte is certain to change.
    bytes[size_t(double(bytes.size() - 1) * where)] ^= 0x20;
    replace(file, bytes);
}

// Goes round twice: keep, harm, repaint, read the rewritten file, then harm again. The paint count
// goes 1, 2, 2, 3 while the log stays at one line.
TEST_P(PictureCacheDamage, IsPaintedAgainWithOneLogLineAndRewritten) {
    const auto painted = gradient(96, 40);
    ask();
    const fs::path file = PictureCache::fileFor(kKey);
    GetParam().harm(file);
    engine::LogCapture log;
    expectSamePicture(*ask(), *painted);
    EXPECT_EQ(paints, 2) << "painted again";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(GetParam().said), std::string::npos) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("picture cache: "), std::string::npos) << log.lines()[0];

    // The rewritten file is sound; the same damage again in this run is not told again.
    expectSamePicture(*ask(), *painted);
    EXPECT_EQ(paints, 2) << "the rewritten file is read";
    GetParam().harm(file);
    expectSamePicture(*ask(), *painted);
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(log.lines().size(), 1u);
}

// The last argument turns each name into the test's suffix, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PictureCacheDamage,
    ::testing::Values(
        Damage{"FlippedPixel", [](const fs::path& f) { flipByteAt(f, 0.6); }, "checksum"},
        Damage{"FlippedLastByte", [](const fs::path& f) { flipByteAt(f, 1.0); }, "checksum"},
        Damage{"FlippedStamp", [](const fs::path& f) { flipByteAt(f, 0.002); }, "damaged"},
        Damage{"HalfCut", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) / 2); },
               "cut short"},
        Damage{"OneByteShort", [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 1); },
               "cut short"},
        Damage{"HeaderOnly", [](const fs::path& f) { fs::resize_file(f, 12); }, "cut short"},
        Damage{"Empty", [](const fs::path& f) { fs::resize_file(f, 0); }, "is empty"},
        Damage{"NotAPicture", [](const fs::path& f) { replace(f, "hello, pool players\n"); },
               "is not a picture file"},
        Damage{"LongerThanItSays", [](const fs::path& f) { replace(f, contents(f) + "extra"); },
               "too long"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PictureCacheTest, PicturesOfAnotherBuildArePaintedAgainAndToldOnce) {
    // A second key, so that two stale files exist and "one line for all" can be told apart from
    // one line per file.
    auto other = [&] {
        return PictureCache::picture("another", [&] {
            ++paints;
            return gradient(8, 8);
        });
    };
    ask();
    other();
    PictureCache::flush();
    EXPECT_EQ(paints, 2);
    // Same folder, different build text: both files are still there but no longer count.
    PictureCache::open(folder_, "the next build");
    engine::LogCapture log;
    other();
    ask();
    EXPECT_EQ(paints, 4) << "a new build paints its own";
    ASSERT_EQ(log.lines().size(), 1u) << "one line for all the stale files";
    EXPECT_NE(log.lines()[0].find("another version"), std::string::npos) << log.lines()[0];
    other();
    ask();
    EXPECT_EQ(paints, 4) << "rewritten for this build";
}

TEST_F(PictureCacheTest, AFolderThatCannotBeWrittenIsToldOnceAndPicturesStillPaint) {
    // A file where the folder should be: not even root can make a folder under it.
    fs::create_directories(folder_);
    std::ofstream(folder_ / "taken") << "a file, not a folder";
    PictureCache::open(folder_ / "taken" / "pictures", "test build");
    engine::LogCapture log;
    const auto painted = gradient(96, 40);
    expectSamePicture(*ask(), *painted);
    expectSamePicture(*ask(), *painted);
    // Nothing could be kept, so each of the two requests paints; the second failure adds no log
    // line.
    EXPECT_EQ(paints, 2);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("picture cache: cannot write"), std::string::npos)
        << log.lines()[0];
}

TEST_F(PictureCacheTest, AClosedCachePaintsEveryTimeAndWritesNothing) {
    PictureCache::close();
    ask();
    ask();
    EXPECT_EQ(paints, 2);
    // SetUp removed the folder, so this holds only if opening the cache does not create it either.
    EXPECT_FALSE(fs::exists(folder_));
}

}  // namespace
