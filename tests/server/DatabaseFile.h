#pragma once
// A real accounts database in a fresh folder, and the two ways its storage fails under the
// servers in these tests: the disk runs full (the process may not grow any file), or one write
// breaks as a trigger installed from a second connection decides.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <string>

#include "tests/support/TempDir.h"

namespace servertest {

class DatabaseFile {
public:
    const std::string& path() const { return m_path; }

    // Runs `sql` on a connection of its own, as another program on the same file would.
    void run(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    // The first column of the first row of `sql`, read past the store (no clamping to 32 bits).
    int64_t number(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        int64_t value = -1;
        if (sqlite3_open(m_path.c_str(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

private:
    supporttest::TempDir m_folder;
    std::string m_path = m_folder.file("servers.db");
};

// While it lives, no file of this process may grow: every write to the database's journal or
// pages fails as on a full disk.
class FullDisk {
public:
    FullDisk()
    {
        signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit none = m_saved;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_saved{};
};

}  // namespace servertest
