/*
 * Wraps one prepared SQLite statement: bind the values, then call run, or call next and read
 * columns while it returns true. A failed prepare or bind is remembered, so the calls can be
 * chained and the failure shows up as false from next or run.
 */
#include "tools/devserver/SqliteStatement.h"

#include "engine/base/Log.h"

namespace devserver {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db) {
  if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
    engine::log("devserver: cannot prepare a statement: %s", sqlite3_errmsg(db));
    m_statement = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_statement); }

// Parameters count from 1, columns from 0. SQLITE_TRANSIENT makes SQLite copy the text, so a
// temporary string may be passed.
SqliteStatement& SqliteStatement::bind(int index, const std::string& text) {
  if (m_statement &&
      sqlite3_bind_text(m_statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) !=
          SQLITE_OK) {
    m_failed = true;
  }
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, int64_t number) {
  if (m_statement && sqlite3_bind_int64(m_statement, index, number) != SQLITE_OK) m_failed = true;
  return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index) {
  if (m_statement && sqlite3_bind_null(m_statement, index) != SQLITE_OK) m_failed = true;
  return *this;
}

// False means either finished or failed. Stop at the first false, because stepping a finished
// statement again can execute it anew.
bool SqliteStatement::next() {
  if (!m_statement || m_failed) return false;
  const int rc = sqlite3_step(m_statement);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    engine::log("devserver: statement failed: %s", sqlite3_errmsg(m_db));
    m_failed = true;
  }
  return false;
}

bool SqliteStatement::run() {
  // Without this test a statement that was never prepared would report success, because next
  // returns false without setting m_failed.
  if (!m_statement || m_failed) return false;
  while (next()) {
  }
  return !m_failed;
}

int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(m_statement, column); }

std::string SqliteStatement::text(int column) const {
  const unsigned char* data = sqlite3_column_text(m_statement, column);
  // A NULL column reads as empty text; isNull tells the two apart.
  if (!data) return std::string();
  return std::string(reinterpret_cast<const char*>(data), sqlite3_column_bytes(m_statement, column));
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }

}  // namespace devserver
