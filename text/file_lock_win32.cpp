#include "text/file_lock.h"

// Windows refuses to rename over a file another program has open without
// sharing its deletion, so the edit there relies on the check that the
// file is unchanged just before the rename; there is no lock to take.
bool FileLock::Acquire(const std::string&, int, std::string&) { return true; }

void FileLock::Release() {}
