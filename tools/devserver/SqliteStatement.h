#pragma once
// A thin layer over SQLite for the development server. Every value reaches SQL through a bound
// parameter; the only SQL texts are the constants written in this folder.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace devserver {

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const char* sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool ok() const { return m_statement != nullptr; }

  // Parameters are numbered from 1, as in SQLite.
  SqliteStatement& bind(int index, const std::string& text);
  SqliteStatement& bind(int index, int64_t number);
  SqliteStatement& bindNull(int index);

  // One step: true while a row is available (read it with the column getters).
  bool next();
  // Runs a statement that returns no rows; true when it completed.
  bool run();

  int64_t integer(int column) const;
  std::string text(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3* m_db;
  sqlite3_stmt* m_statement = nullptr;
  bool m_failed = false;
};

}  // namespace devserver
