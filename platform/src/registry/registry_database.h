// The process's connection to the registry database, and prepared statements over it.
// One connection per process and file: it is reopened when the process is a fork child or the
// file named by the environment has changed. Calls are serialised by one lock.
#pragma once

#include <windows.h>

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::registry {

// A prepared statement; Bind* number parameters from 1.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    std::int64_t Integer(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;

private:
    sqlite3_stmt* m_statement = nullptr;
};

// Runs work on the connection under the lock; work returns a Windows error code. With write set, work runs
// in one immediate transaction, committed when it returns ERROR_SUCCESS and rolled back otherwise.
// ERROR_CANTOPEN when the database cannot be opened, ERROR_REGISTRY_IO_FAILED when SQLite fails.
LONG WithDatabase(bool write, const std::function<LONG(sqlite3*)>& work);

// The Windows code for a failed SQLite step.
LONG StoreFailure(int sqliteCode);

} // namespace platform::registry
