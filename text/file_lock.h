// A file read, edited and replaced by two programs at once must not lose
// one of the edits: each holds this lock from its read to its rename.
#pragma once

#include <cstdint>
#include <string>

// An exclusive lock on the file a path names now. Another program that
// renamed a new file over the path while this one waited for the lock has
// changed which file that is: the lock is then taken again on the new one,
// so that what is read under the lock is the newest file. (Windows locks
// by a lock file beside it, PATH.lock, made exclusively and gone when the
// lock is let go, however the program ends.)
class FileLock {
public:
    FileLock() = default;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock() { Release(); }

    // Waits at most waitMs for another holder; false with the reason
    // ("another program is writing it", or the system's word).
    bool Acquire(const std::string& path, int waitMs, std::string& error);
    void Release();

private:
    std::intptr_t held_ = -1;  // the locked descriptor, or the lock file's handle
};
