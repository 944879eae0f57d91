// The registry database connection: location, schema, locking and transactions.
#include "registry/registry_database.h"

#include <user_config_file.h>

#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {
namespace {

constexpr int kBusyTimeoutMs = 30000;

// Siblings must differ in their folded name, and so must the values of a key. AUTOINCREMENT keeps
// SQLite from reusing the id of a deleted row, so a stale id does not come to mean a newer one. IF
// NOT EXISTS lets the script run at every open.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reg_keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
    " generation INTEGER NOT NULL DEFAULT 0, tree_generation INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE(parent, folded));"
    "CREATE TABLE IF NOT EXISTS reg_values("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, key INTEGER NOT NULL, name TEXT NOT NULL, folded TEXT NOT NULL,"
    " type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded));";

// The database file (rules in registry_store.h); empty when there is no home directory.
std::string DatabasePath() { return UserConfigFile("SUITE_REGISTRY_FILE", "registry.sqlite"); }

// lock guards the other fields; pid and path record for which process and file db was opened, so
// WithDatabase can tell when it must reopen.
struct Connection {
    std::mutex lock;
    sqlite3* db = nullptr;
    pid_t pid = 0;
    std::string path;
};

Connection& TheConnection()
{
    static Connection* connection = new Connection; // never destroyed: watcher threads may outlive exit
    return *connection;
}

bool Open(Connection& connection, const std::string& path)
{
    if (connection.db && connection.pid == ::getpid())
        sqlite3_close_v2(connection.db);
    // A connection inherited over fork is abandoned, never closed: closing would touch the parent's locks.
    connection.db = nullptr;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands back a connection even when opening fails, and it must be closed.
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return false;
    }
    // Stored last, so after a failure db stays null and the next WithDatabase call tries to open
    // again.
    connection.db = db;
    connection.pid = ::getpid();
    connection.path = path;
    return true;
}

} // namespace

// A failed prepare leaves m_statement null, which Step turns into SQLITE_ERROR, so the failure
// shows up at the first step.
Statement::Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr); }
Statement::~Statement() { sqlite3_finalize(m_statement); }

Statement& Statement::Bind(int index, std::int64_t value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view need not outlive the call.
    sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes)
{
    sqlite3_bind_blob(m_statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
}

int Statement::Step() { return m_statement ? sqlite3_step(m_statement) : SQLITE_ERROR; }

std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(m_statement, column); }

std::string Statement::Text(int column) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The byte count is asked for after the text, since sqlite3_column_text may convert the value
    // and change its size; using it keeps embedded zeros.
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))) : "";
}

std::string Statement::Blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_statement, column))) : "";
}

LONG StoreFailure(int sqliteCode)
{
    return sqliteCode == SQLITE_BUSY || sqliteCode == SQLITE_LOCKED ? ERROR_BUSY : ERROR_REGISTRY_IO_FAILED;
}

LONG WithDatabase(bool write, const std::function<LONG(sqlite3*)>& work)
{
    Connection& connection = TheConnection();
    // The mutex is not recursive, so work must not call WithDatabase itself.
    std::lock_guard guard(connection.lock);
    const std::string path = DatabasePath();
    if (path.empty())
        return ERROR_CANTOPEN;
    if (!connection.db || connection.pid != ::getpid() || connection.path != path)
        if (!Open(connection, path))
            return ERROR_CANTOPEN;
    if (!write)
        return work(connection.db);
    // IMMEDIATE takes the write lock at the start, so work that reads before it writes does not
    // fail halfway on another writer.
    if (const int rc = sqlite3_exec(connection.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return StoreFailure(rc);
    LONG result = work(connection.db);
    if (result == ERROR_SUCCESS) {
        if (const int rc = sqlite3_exec(connection.db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
            result = StoreFailure(rc);
    }
    // Also reached when COMMIT fails, since a busy commit leaves the transaction open and the next
    // BEGIN would fail.
    if (result != ERROR_SUCCESS)
        sqlite3_exec(connection.db, "ROLLBACK", nullptr, nullptr, nullptr);
    return result;
}

} // namespace platform::registry
