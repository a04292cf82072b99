// The temporary files of the safe save and the folders a save needs (unit Common/Files/io_utils).
// A save writes beside its target and holds an advisory lock on that temporary file until it has
// been renamed over the target or removed; the start-up then removes only the temporaries that it
// can lock, which are those a killed run left, never one that another run in the same folder is
// still writing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

#include "Common/Files/io_utils.h"

namespace {

namespace fs = std::filesystem;

// How long a save waits for another run that writes the same temporary file at the same moment.
constexpr int lock_attempts = 100;
constexpr auto lock_retry_pause = std::chrono::milliseconds(10);

// The open file is the one the path names now (not one removed or replaced meanwhile).
bool names_same_file(int fd, const std::string& path) {
    struct stat by_fd {}, by_path {};
    if (::fstat(fd, &by_fd) != 0 || ::stat(path.c_str(), &by_path) != 0) return false;
    return by_fd.st_dev == by_path.st_dev && by_fd.st_ino == by_path.st_ino;
}

}  // namespace

std::string temp_path_for(const std::string& target) { return target + ".tmp"; }

temp_file_lock::temp_file_lock(const std::string& temp_path) {
    for (int attempt = 0; attempt < lock_attempts; ++attempt) {
        const int fd = ::open(temp_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Another start-up may have removed the file between the open and the lock; then the
            // lock guards a file nobody sees, and the next try makes a new one.
            if (names_same_file(fd, temp_path)) {
                fd_ = fd;
                return;
            }
        } else if (errno != EWOULDBLOCK && errno != EINTR) {
            // A file system without locks: the save still works, and no start-up removes the file
            // while it is written, since no start-up can lock it either.
            fd_ = fd;
            return;
        } else {
            std::this_thread::sleep_for(lock_retry_pause);
        }
        ::close(fd);
    }
}

temp_file_lock::~temp_file_lock() {
    if (fd_ >= 0) ::close(fd_);
}

bool is_own_temporary_name(const std::string& name) {
    if (!name.ends_with(".tmp")) return false;
    const std::string_view target(name.data(), name.size() - 4);
    if (target.ends_with(".prf") || target.ends_with(".spa")) return target.size() > 4;
    constexpr std::string_view shot = "screenshot_", bmp = ".bmp";
    if (target.size() <= shot.size() + bmp.size() || !target.starts_with(shot) || !target.ends_with(bmp))
        return false;
    for (std::size_t i = shot.size(); i < target.size() - bmp.size(); ++i)
        if (target[i] < '0' || target[i] > '9') return false;
    return true;
}

int remove_stale_temporaries(const std::string& folder) {
    int removed = 0;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code type_ec;
        if (!is_own_temporary_name(name) || !fs::is_regular_file(it->symlink_status(type_ec))) continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Held by a save in progress (this run's or another's): that file is not stale.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && names_same_file(fd, path) && ::unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

bool make_folders_for(const std::string& path) {
    const fs::path target(path);
    const fs::path folder = target.parent_path();
    if (folder.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    // Only inside the game's own tree: a relative path that does not climb out of it.
    if (target.is_absolute()) return false;
    for (const fs::path& part : folder)
        if (part == "..") return false;
    fs::create_directories(folder, ec);
    return fs::is_directory(folder, ec);
}
