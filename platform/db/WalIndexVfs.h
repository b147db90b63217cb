#pragma once
// The library's files are opened through a thin layer over SQLite's own unix file system layer,
// which differs in one thing: the shared memory of a library in WAL mode (its "-shm" file,
// mapped into every program that opens it) is wholly allocated on the disk before it is used.
// SQLite extends that file by writing the last byte of each memory page, which on a file system
// of blocks smaller than a page (ext4 of a small partition: 1 KB blocks) leaves holes, and a write
// through the mapping into a hole on a full disk kills the program with SIGBUS. Here the pages of
// each region are prefaulted for writing when mapped, so a full disk is an error SQLite reports
// ("database or disk is full") instead of a signal.

namespace db::detail {

// The name to pass to sqlite3_open_v2, registered on first use; nullptr (SQLite's default) when
// the layer cannot be made.
const char* walIndexVfsName();

}  // namespace db::detail
