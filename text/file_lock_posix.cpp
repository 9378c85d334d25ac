// Two writers of one file taking turns on POSIX systems: flock.
#include "text/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace {

// How long to sleep between tries for a lock another program holds.
const int kRetryMs = 5;

void SleepMs(int ms) {
    timespec pause{0, ms * 1000000L};
    nanosleep(&pause, nullptr);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool FileLock::Acquire(const std::string& path, int waitMs, std::string& error) {
    Release();
    for (int waited = 0;;) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = std::strerror(errno);
            return false;
        }
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error = std::strerror(errno);
                close(fd);
                return false;
            }
            if (waited >= waitMs) {
                error = "another program is writing it";
                close(fd);
                return false;
            }
            SleepMs(kRetryMs);
            waited += kRetryMs;
        }
        // Still the file the path names? The holder before us may have
        // renamed its edit over it, and that one is what we must read.
        struct stat held {}, named {};
        if (fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && SameFile(held, named)) {
            held_ = fd;
            return true;
        }
        close(fd);
    }
}

void FileLock::Release() {
    if (held_ >= 0) close(static_cast<int>(held_));  // closing the last descriptor lets the lock go
    held_ = -1;
}
