// The file of an SQLite database as a whole: whether it is there, and moving a damaged one aside
// with its journal files, so the next open starts a new file and the old one is kept for a look.
#pragma once

#include <string>
#include <string_view>

namespace th {

// True when something (a file, a dangling link) stands at path.
bool fileEntryPresent(const std::string& path);

// True when no file stands at path, or one with no bytes: nothing is stored there yet, so a new
// database can be made without waiting for the disk (a file torn by a power cut before its first
// checkpoint fails its checks at the next open and is moved aside; it held nothing).
bool holdsNothing(const std::string& path);

// Called before every open of a game database: the process-wide SQLite settings, made once,
// before the library's first use. A page cache starts with no pages of its own instead of a bulk
// of 20 (about 90 KB, each slot written at once): the game's files are a few pages each, and each
// bulk cost a connection about 22 page faults.
void prepareSqlite();

// Renames path and its -wal, -shm and -journal files to path.broken-<time>[-n]; target receives
// the new name. A journal file that cannot follow gives a warning line that starts with `owner`.
bool moveDatabaseAside(const std::string& path, std::string_view owner, std::string& target, std::string& error);

}  // namespace th
