// Two writers of one file taking turns on Windows: a lock file beside it.
#include "text/file_lock.h"

#include <windows.h>

namespace {

// How long to sleep between tries for a lock another program holds.
const DWORD kRetryMs = 5;

}  // namespace

// Windows gives a file opened with a share mode of 0 to one handle only,
// and deletes one made with FILE_FLAG_DELETE_ON_CLOSE when its last handle
// closes, a crash included: the lock file is a lock that cannot be left
// behind.
bool FileLock::Acquire(const std::string& path, int waitMs, std::string& error) {
    Release();
    const std::string name = path + ".lock";
    for (int waited = 0;; waited += static_cast<int>(kRetryMs)) {
        HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            held_ = reinterpret_cast<std::intptr_t>(handle);
            return true;
        }
        const DWORD code = GetLastError();
        // Another holder's file: it exists, or is being deleted as it goes.
        // Access is denied to a lock file being deleted, and to a folder
        // that cannot be written: only the first exists.
        const bool held = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS ||
                          code == ERROR_SHARING_VIOLATION ||
                          (code == ERROR_ACCESS_DENIED && GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES);
        if (!held) {
            error = "cannot create " + name + " (error " + std::to_string(code) + ")";
            return false;
        }
        if (waited >= waitMs) {
            error = "another program is writing it";
            return false;
        }
        Sleep(kRetryMs);
    }
}

void FileLock::Release() {
    if (held_ != -1) CloseHandle(reinterpret_cast<HANDLE>(held_));
    held_ = -1;
}
