// The registry store's operations over the database (layout in registry_store.h).
#include "registry/registry_store.h"

#include "kernel/codepage_registry.h"
#include "registry/registry_database.h"

#include "codec/Utf16.h"

#include <clocale>
#include <cwctype>
#include <locale.h>

namespace platform::registry {
namespace {

// Unicode case mapping, whatever locale the process has chosen (null: none available, ASCII only).
locale_t UnicodeLocale()
{
    // Made once, on the first call, and kept for the life of the process; a failed newlocale is
    // remembered as null too.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return locale;
}

char16_t Upper(char16_t unit)
{
    if (codec::IsSurrogate(unit)) // surrogates stay as they are
        return unit;
    // Passing the locale explicitly keeps folding independent of setlocale, so processes with
    // different locales compute the same folded names for the shared database.
    if (const locale_t locale = UnicodeLocale())
        return static_cast<char16_t>(towupper_l(static_cast<wint_t>(unit), locale));
    // Without the locale only a to z change: u'b' (0x62) less 0x20 gives u'B' (0x42), while an
    // accented letter keeps its case and so matches only itself.
    return unit >= u'a' && unit <= u'z' ? static_cast<char16_t>(unit - (u'a' - u'A')) : unit;
}

// The form names are matched by: upper case, unit by unit, so the folded name has the name's length.
std::string Folded(std::string_view name)
{
    std::u16string wide = Utf8ToWide(name);
    for (auto& unit : wide) {
        const char16_t upper = Upper(unit);
        // A result in the surrogate range would make the UTF-16 text malformed, so the original
        // unit is kept in that case.
        unit = codec::IsSurrogate(upper) ? unit : upper;
    }
    return WideToUtf8(wide);
}

// For statements run for their effect: a finished statement and one that yields a row both count
// as success, and other results become a store error code.
LONG Done(int rc) { return rc == SQLITE_DONE || rc == SQLITE_ROW ? ERROR_SUCCESS : StoreFailure(rc); }

// The child of parent with that name; ERROR_FILE_NOT_FOUND when there is none.
LONG ChildKey(sqlite3* db, KeyId parent, std::string_view name, KeyId& id)
{
    // Matching on the folded column makes the lookup ignore case: "Software" and "SOFTWARE" fold
    // alike and reach the same row. On failure id is left as it was.
    Statement find(db, "SELECT id FROM reg_keys WHERE parent = ?1 AND folded = ?2");
    find.Bind(1, parent).Bind(2, Folded(name));
    const int rc = find.Step();
    if (rc == SQLITE_ROW) {
        id = find.Integer(0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : StoreFailure(rc);
}

// Descends one component at a time, with id serving as the parent of the next lookup. An empty
// path returns parent without checking that its row exists, and after a failure id holds the last
// key reached.
LONG Walk(sqlite3* db, KeyId parent, const std::vector<std::string>& path, KeyId& id)
{
    id = parent;
    for (const auto& name : path)
        if (const LONG result = ChildKey(db, id, name, id); result != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}

LONG InsertKey(sqlite3* db, KeyId parent, std::string_view name, KeyId& id)
{
    Statement insert(db, "INSERT INTO reg_keys(parent, name, folded) VALUES(?1, ?2, ?3)");
    insert.Bind(1, parent).Bind(2, name).Bind(3, Folded(name));
    if (const LONG result = Done(insert.Step()); result != ERROR_SUCCESS)
        return result;
    // The row id belongs to the connection's latest insert, so it has to be read before another
    // insert runs on db.
    id = sqlite3_last_insert_rowid(db);
    return ERROR_SUCCESS;
}

// Counts a change of key: its own generation, and the tree generation of it and of every ancestor.
LONG Touch(sqlite3* db, KeyId key)
{
    // Only the key itself gets a new generation here, which is what a waiter without the subtree
    // option compares.
    Statement own(db, "UPDATE reg_keys SET generation = generation + 1 WHERE id = ?1");
    if (const LONG result = Done(own.Bind(1, key).Step()); result != ERROR_SUCCESS)
        return result;
    // Collects the key and its ancestors by following parent links. With root 1, its child 2 and
    // that child's child 5, touching 5 gathers 5, 2 and 1; the parent != 0 test ends the climb at
    // the root. The rows must still exist, since the climb reads them.
    Statement tree(db,
                   "WITH RECURSIVE up(id) AS (SELECT ?1 UNION ALL"
                   " SELECT k.parent FROM reg_keys k JOIN up ON k.id = up.id WHERE k.parent != 0)"
                   " UPDATE reg_keys SET tree_generation = tree_generation + 1 WHERE id IN (SELECT id FROM up)");
    return Done(tree.Bind(1, key).Step());
}

// Tells a key that has been deleted from a name that was not found: a handle can outlive its row,
// so operations on a key id run this check first to report ERROR_KEY_DELETED.
LONG Exists(sqlite3* db, KeyId id)
{
    Statement find(db, "SELECT 1 FROM reg_keys WHERE id = ?1");
    const int rc = find.Bind(1, id).Step();
    return rc == SQLITE_ROW ? ERROR_SUCCESS : rc == SQLITE_DONE ? ERROR_KEY_DELETED : StoreFailure(rc);
}

// Steps the query once and leaves it on its row, so callers can read the columns after
// ERROR_SUCCESS. Callers translate ERROR_FILE_NOT_FOUND where no row means something else.
LONG HasRow(Statement& query)
{
    const int rc = query.Step();
    return rc == SQLITE_ROW ? ERROR_SUCCESS : rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : StoreFailure(rc);
}

} // namespace

LONG RootKey(std::string_view rootName, KeyId& id)
{
    // Opened as a change even though the root usually exists, because the first use inserts it.
    // Parent 0 is what marks a row as a root.
    return WithDatabase(true, [&](sqlite3* db) -> LONG {
        const LONG found = ChildKey(db, 0, rootName, id);
        return found == ERROR_FILE_NOT_FOUND ? InsertKey(db, 0, rootName, id) : found;
    });
}

LONG CheckKey(KeyId id)
{
    return WithDatabase(false, [&](sqlite3* db) -> LONG { return Exists(db, id); });
}

LONG FindKey(KeyId parent, const std::vector<std::string>& path, KeyId& id)
{
    return WithDatabase(false, [&](sqlite3* db) -> LONG {
        // Walk alone would accept a deleted parent when the path is empty, and would report a
        // missing child when it is not.
        const LONG result = Exists(db, parent);
        return result != ERROR_SUCCESS ? result : Walk(db, parent, path, id);
    });
}

LONG CreateKey(KeyId parent, const std::vector<std::string>& path, KeyId& id, bool& created)
{
    return WithDatabase(true, [&](sqlite3* db) -> LONG {
        if (const LONG result = Exists(db, parent); result != ERROR_SUCCESS)
            return result;
        id = parent;
        created = false;
        for (const auto& name : path) {
            // ChildKey and InsertKey both write id, so the parent's id is kept aside for the
            // insert and for Touch.
            const KeyId above = id;
            LONG result = ChildKey(db, above, name, id);
            // Overwritten for each component, so the last one decides. For path A, B with A
            // present and B missing it goes false, then true, and only A is touched, as its subkey
            // list is the one that grew.
            created = result == ERROR_FILE_NOT_FOUND;
            if (created && (result = InsertKey(db, above, name, id)) == ERROR_SUCCESS)
                result = Touch(db, above);
            if (result != ERROR_SUCCESS)
                return result;
        }
        return ERROR_SUCCESS;
    });
}

LONG DeleteKey(KeyId parent, const std::vector<std::string>& path)
{
    return WithDatabase(true, [&](sqlite3* db) -> LONG {
        KeyId id = 0;
        // The path must not be empty here, or the parent itself would be the key removed;
        // RemoveKey refuses an empty path before calling.
        if (const LONG result = Walk(db, parent, path, id); result != ERROR_SUCCESS)
            return result;
        Statement children(db, "SELECT 1 FROM reg_keys WHERE parent = ?1 LIMIT 1");
        // Finding no row is the wanted outcome. A found row means a subkey exists and becomes
        // ERROR_ACCESS_DENIED; other codes are store failures passed on.
        if (const LONG result = HasRow(children.Bind(1, id)); result != ERROR_FILE_NOT_FOUND)
            return result == ERROR_SUCCESS ? static_cast<LONG>(ERROR_ACCESS_DENIED) : result;
        // The direct parent is read from the row because it differs from the parent argument when
        // the path has several components: for A, B it is A. It has to be read before the row is
        // deleted.
        Statement above(db, "SELECT parent FROM reg_keys WHERE id = ?1");
        if (const LONG result = HasRow(above.Bind(1, id)); result != ERROR_SUCCESS)
            return result;
        const KeyId parentId = above.Integer(0);
        if (parentId == 0) // the roots stay
            return static_cast<LONG>(ERROR_ACCESS_DENIED);
        if (const LONG result = Touch(db, id); result != ERROR_SUCCESS) // wakes the key's own waiters
            return result;
        Statement values(db, "DELETE FROM reg_values WHERE key = ?1");
        Statement key(db, "DELETE FROM reg_keys WHERE id = ?1");
        LONG result = Done(values.Bind(1, id).Step());
        if (result == ERROR_SUCCESS)
            result = Done(key.Bind(1, id).Step());
        // The parent's subkey list has changed, so its own generation must move as well; touching
        // the deleted key raised only the parent's tree generation.
        return result == ERROR_SUCCESS ? Touch(db, parentId) : result;
    });
}

LONG ReadValue(KeyId key, std::string_view name, StoredValue& value)
{
    return WithDatabase(false, [&](sqlite3* db) -> LONG {
        if (const LONG result = Exists(db, key); result != ERROR_SUCCESS)
            return result;
        Statement query(db, "SELECT name, type, data FROM reg_values WHERE key = ?1 AND folded = ?2");
        if (const LONG result = HasRow(query.Bind(1, key).Bind(2, Folded(name))); result != ERROR_SUCCESS)
            return result;
        // Filled only when a row was found, so a failed read leaves the caller's value alone. The
        // name comes back in its stored spelling, not as the caller wrote it.
        value = {query.Text(0), static_cast<DWORD>(query.Integer(1)), query.Blob(2)};
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LONG WriteValue(KeyId key, std::string_view name, DWORD type, std::string_view data)
{
    return WithDatabase(true, [&](sqlite3* db) -> LONG {
        if (const LONG result = Exists(db, key); result != ERROR_SUCCESS)
            return result;
        // A conflict on key and folded name updates type and data only, so the row keeps its id
        // and its first spelling: writing "PATH" over "Path" leaves the name "Path". The clause
        // relies on a unique constraint over (key, folded).
        Statement upsert(db,
                         "INSERT INTO reg_values(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)"
                         " ON CONFLICT(key, folded) DO UPDATE SET type = excluded.type, data = excluded.data");
        upsert.Bind(1, key).Bind(2, name).Bind(3, Folded(name)).Bind(4, std::int64_t{type}).BindBlob(5, data);
        const LONG result = Done(upsert.Step());
        // Counts as a change even when the new type and data equal the old ones.
        return result == ERROR_SUCCESS ? Touch(db, key) : result;
    });
}

LONG DeleteValue(KeyId key, std::string_view name)
{
    return WithDatabase(true, [&](sqlite3* db) -> LONG {
        if (const LONG result = Exists(db, key); result != ERROR_SUCCESS)
            return result;
        Statement remove(db, "DELETE FROM reg_values WHERE key = ?1 AND folded = ?2");
        if (const LONG result = Done(remove.Bind(1, key).Bind(2, Folded(name)).Step()); result != ERROR_SUCCESS)
            return result;
        // The number of deleted rows is read before Touch, whose updates would replace the count.
        // If nothing was deleted, the counters stay put and no waiter wakes.
        return sqlite3_changes(db) == 0 ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : Touch(db, key);
    });
}

LONG SubkeyAt(KeyId key, DWORD index, std::string& name)
{
    return WithDatabase(false, [&](sqlite3* db) -> LONG {
        if (const LONG result = Exists(db, key); result != ERROR_SUCCESS)
            return result;
        // The index is a position among the present rows, not a fixed number. With subkeys A, B,
        // C, deleting A moves B from index 1 to 0, so a caller that deletes while counting upwards
        // skips keys.
        Statement query(db, "SELECT name FROM reg_keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        const LONG result = HasRow(query.Bind(1, key).Bind(2, std::int64_t{index}));
        if (result == ERROR_SUCCESS)
            name = query.Text(0);
        // The key was checked above, so no row can only mean that the index is past the end.
        return result == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_NO_MORE_ITEMS) : result;
    });
}

LONG ValueAt(KeyId key, DWORD index, StoredValue& value)
{
    return WithDatabase(false, [&](sqlite3* db) -> LONG {
        if (const LONG result = Exists(db, key); result != ERROR_SUCCESS)
            return result;
        // Ordering by id makes the positions repeatable between calls, and a replaced value keeps
        // its id and thus its position.
        Statement query(db,
                        "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
        const LONG result = HasRow(query.Bind(1, key).Bind(2, std::int64_t{index}));
        if (result == ERROR_SUCCESS)
            value = {query.Text(0), static_cast<DWORD>(query.Integer(1)), query.Blob(2)};
        return result == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_NO_MORE_ITEMS) : result;
    });
}

LONG Generation(KeyId key, bool subtree, std::int64_t& generation)
{
    return WithDatabase(false, [&](sqlite3* db) -> LONG {
        // Needs no Exists check: a missing row already means that the key is gone and is reported
        // as ERROR_KEY_DELETED, which ends a waiter's polling.
        Statement query(db, subtree ? "SELECT tree_generation FROM reg_keys WHERE id = ?1"
                                    : "SELECT generation FROM reg_keys WHERE id = ?1");
        const LONG result = HasRow(query.Bind(1, key));
        if (result == ERROR_SUCCESS)
            generation = query.Integer(0);
        return result == ERROR_FILE_NOT_FOUND ? static_cast<LONG>(ERROR_KEY_DELETED) : result;
    });
}

} // namespace platform::registry
