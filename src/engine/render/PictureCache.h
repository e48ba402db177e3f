#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// Painted pictures kept on disk between runs, so a launch reads what an earlier one
/// painted instead of painting it again. One file per picture, named after its `key` (what
/// the picture is and the size it is painted at) and holding its stamp (the file format and
/// the game's build, so that changed painting code never shows an old picture) and a
/// checksum of everything in it.
/// A file that is missing, damaged, truncated or stamped otherwise is painted again and
/// rewritten; a bad one is logged once. Files are written on a worker thread, each to a
/// temporary name and then renamed over the old one, so a reader never sees half a file.
/// The pictures read are pixel for pixel the ones painted. Closed (the default), every
/// call paints: tests and measurements that must not touch the disk leave it closed.
/// Called from the main thread only.
class PictureCache {
public:
    /// Keeps pictures in `folder` (made when first written) for the game's build `build`
    /// (empty: this build, told apart from every other by the binary's build id).
    static void open(const std::filesystem::path& folder, std::string build = {});
    /// Finishes the writes under way, then paints every picture again.
    static void close();
    /// Waits for the writes under way (and logs any that failed).
    static void flush();

    /// The picture `paint` makes, read from the cache when it holds a sound copy stored
    /// under `key` by this build, else painted and stored. `paint`'s picture must depend on
    /// nothing but what `key` says; its name is kept as painted.
    static std::shared_ptr<Texture> picture(const std::string& key,
                                            const std::function<std::shared_ptr<Texture>()>& paint);
    /// Reads the picture stored under `key` into `picture` (its size, pixels per unit and
    /// pixels); false when there is none that is sound and stamped for this build.
    static bool load(const std::string& key, Texture& picture);
    /// Queues a copy of `picture` to be written under `key`.
    static void store(const std::string& key, const Texture& picture);
    /// A key of `what` followed by the values that shape the picture, floats written to
    /// their last bit, so that pictures differing in any of them never share a file.
    template <class... Values>
    static std::string key(std::string what, const Values&... values) {
        ((what += ' ', append(what, values)), ...);
        return what;
    }
    static void append(std::string& key, float value);
    static void append(std::string& key, int value);
    static void append(std::string& key, const Vec2& value);
    static void append(std::string& key, const Color& value);

    /// The file `key` is kept in (whether or not it exists); empty when closed.
    static std::filesystem::path fileFor(const std::string& key);
};

/// The per-user folder for pictures kept between runs: the app's cache folder on Android,
/// `$XDG_CACHE_HOME/cushion/pictures` (or `~/.cache/...`) on the desktop. Empty when the
/// system names none.
std::filesystem::path defaultPictureCacheFolder();

}  // namespace engine
