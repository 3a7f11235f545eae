// Build step: makes a database template by running SQL scripts into a new SQLite
// file. Usage: zv_make_dbtemplate <output> <script.sql>...
// The file is written under a temporary name and renamed, so an interrupted build
// never leaves a half-made template behind.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool readScript(const char *path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output> <script.sql>...\n", argv[0]);
        return 2;
    }
    const std::string output = argv[1];
    const std::string temporary = output + ".tmp";
    std::remove(temporary.c_str());

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(temporary.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot create %s: %s\n", temporary.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return 1;
    }
    int rc = 0;
    std::string sql = "PRAGMA foreign_keys=ON; BEGIN;";
    for (int i = 2; i < argc && rc == 0; ++i) {
        std::string script;
        if (!readScript(argv[i], script)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            rc = 1;
        }
        sql += script;
        sql += "\n";
    }
    sql += "COMMIT;";
    if (rc == 0) {
        char *error = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", output.c_str(), error ? error : "SQL error");
            rc = 1;
        }
        sqlite3_free(error);
    }
    sqlite3_close(db);
    if (rc == 0 && std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::perror(output.c_str());
        rc = 1;
    }
    if (rc != 0)
        std::remove(temporary.c_str());
    return rc;
}
