// SQLite baseline engine (see sqlite_engine.h).
#include "sqlite_engine.h"

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/codepage.h"
#include "workload.h"

namespace {

// Each index holds the same fields in the same order as the matching key
// of LumoRask's index files.
const char kSchema[] =
    "CREATE TABLE appointments ("
    " id INTEGER PRIMARY KEY,"
    " department INTEGER NOT NULL,"
    " area INTEGER NOT NULL,"
    " text TEXT NOT NULL,"
    " date INTEGER NOT NULL,"
    " start_time INTEGER NOT NULL,"
    " duration INTEGER NOT NULL,"
    " recurrence BLOB NOT NULL,"
    " reserved INTEGER NOT NULL);"
    "CREATE INDEX date_index ON appointments(date, start_time, department, area);"
    "CREATE INDEX department_index ON appointments(department, date, start_time, area);"
    "CREATE INDEX area_index ON appointments(area, date, start_time, department);";

// The list order of the program: by day; on a day timed ones first, by
// time; equal times (and the untimed ones) by text.
#define LUMO_SELECT_COLUMNS \
  "SELECT id, department, area, text, date, start_time, duration, recurrence FROM appointments "
// A macro rather than a constant, because adjacent string literals are joined at compile time; its
// leading space separates it from the WHERE clause before it.
#define LUMO_LIST_ORDER " ORDER BY date, start_time < 0, start_time, text"

// The numbers ?1 to ?7 are the positions addRange binds, so a changed column order has to be
// changed there as well.
const char kInsert[] =
    "INSERT INTO appointments (department, area, text, date, start_time, duration,"
    " recurrence, reserved) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)";
// The occupancy check asks for the neighbours of the new start time in its
// area and day, as the program's check walks its area index; both queries
// are answered from the area index.
const char kPreviousStart[] =
    "SELECT start_time, duration FROM appointments"
    " WHERE area = ?1 AND date = ?2 AND start_time >= 0 AND start_time < ?3"
    " ORDER BY start_time DESC LIMIT 1";
// `>=` here and `<` in kPreviousStart share out the day without a gap: an appointment with exactly
// the new start time is found by this query.
const char kNextStart[] =
    "SELECT start_time FROM appointments"
    " WHERE area = ?1 AND date = ?2 AND start_time >= ?3"
    " ORDER BY start_time LIMIT 1";
// BETWEEN includes both ends, so equal first and last days list that one day. fillList reads the
// selected columns by position, 0 to 7.
const char kListByDate[] =
    LUMO_SELECT_COLUMNS "WHERE date BETWEEN ?1 AND ?2" LUMO_LIST_ORDER;
const char kListByArea[] =
    LUMO_SELECT_COLUMNS "WHERE area = ?1 AND date BETWEEN ?2 AND ?3" LUMO_LIST_ORDER;
const char kListByDepartment[] =
    LUMO_SELECT_COLUMNS "WHERE department = ?1 AND date BETWEEN ?2 AND ?3" LUMO_LIST_ORDER;
// Left to itself the planner walks the date index to save the sort and
// then fetches every row at random, ten times slower than a plain scan
// that sorts the 1 % of hits.
const char kSearchText[] =
    LUMO_SELECT_COLUMNS "NOT INDEXED WHERE text LIKE ?1 ESCAPE '\\'" LUMO_LIST_ORDER;

// What a list of the program holds per appointment.
struct ListedAppointment {
  std::int32_t recordNumber;
  std::int16_t department;
  std::int16_t area;
  std::string text;  // Windows-1252
  std::int32_t date;
  std::int16_t startTime;
  std::int16_t duration;
  // 17 bytes, the length addRange writes; fillList copies a stored blob only if it has exactly
  // this length.
  unsigned char recurrence[17];
};

// Owns one prepared statement and finalizes it when destroyed. Copying is forbidden because two
// owners would finalize the same handle; finalizing null does nothing, so an unused Statement
// needs no special case.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(statement_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepare(sqlite3* db, const char* sql) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused. After a failed
    // prepare the pointer is null, so use() tries again at the next call.
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  }
  void finalize() {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_ = nullptr;
};

// Runs the store operations as SQL on one connection. connect() opens it, use() prepares each kept
// statement at first need, and close() finalizes them all before the connection goes. The add and
// list calls expect create, open or bulkLoad to have succeeded before.
class SqliteEngine : public StoreEngine {
 public:
  ~SqliteEngine() override { close(); }

  const char* name() const override { return "sqlite"; }

  // The schema has no IF NOT EXISTS, so this fails in a directory whose lumo.db already holds the
  // table.
  bool create(const std::string& directory) override {
    if (!connect(directory, SQLITE_OPEN_CREATE)) return false;
    return execute(kSchema);
  }

  // Statements are prepared when a case first uses them, so that an open
  // costs what a program opening its database for one query pays.
  bool open(const std::string& directory) override { return connect(directory, 0); }

  // The bulk load as SQLite's users do it: the table first, the indexes
  // built after the rows are in, and a page cache large enough for the
  // index builds (256 MB).
  bool bulkLoad(const std::string& directory, std::size_t n) override {
    if (!connect(directory, SQLITE_OPEN_CREATE)) return false;
    // Cuts the schema at the first CREATE INDEX: what lies before is the table, and `table` itself
    // points at the three index statements.
    const char* table = std::strstr(kSchema, "CREATE INDEX");
    const std::string tableOnly(kSchema, static_cast<std::size_t>(table - kSchema));
    // A negative cache_size counts in KiB, not pages; it holds for this connection only.
    if (!execute("PRAGMA cache_size=-262144") || !execute(tableOnly.c_str())) return false;
    // Loaded without the occupancy check, whose two queries would have no area index to use yet.
    if (!addRange(0, n, false)) return false;
    return execute(("BEGIN;" + std::string(table) + "COMMIT;").c_str());
  }

  bool close() override {
    // The statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    for (Statement* s : statements()) s->finalize();
    if (db_ == nullptr) return true;
    int rc = sqlite3_close(db_);
    db_ = nullptr;
    // db_ is already null here, so fail() takes its message from the code `rc` and not from the
    // connection.
    if (rc != SQLITE_OK) return fail("close", rc);
    return true;
  }

  bool addChecked(std::size_t first, std::size_t last) override {
    return addRange(first, last, true);
  }
  bool addUnchecked(std::size_t first, std::size_t last) override {
    return addRange(first, last, false);
  }

  long listByDate(std::int32_t firstDay, std::int32_t lastDay) override {
    sqlite3_stmt* s = use(listByDate_, kListByDate);
    if (s == nullptr) return -1;
    sqlite3_bind_int(s, 1, firstDay);
    sqlite3_bind_int(s, 2, lastDay);
    return fillList(s);
  }
  long listByArea(std::int16_t area, std::int32_t firstDay, std::int32_t lastDay) override {
    sqlite3_stmt* s = use(listByArea_, kListByArea);
    if (s == nullptr) return -1;
    sqlite3_bind_int(s, 1, area);
    sqlite3_bind_int(s, 2, firstDay);
    sqlite3_bind_int(s, 3, lastDay);
    return fillList(s);
  }
  long listByDepartment(std::int16_t department, std::int32_t firstDay,
                        std::int32_t lastDay) override {
    sqlite3_stmt* s = use(listByDepartment_, kListByDepartment);
    if (s == nullptr) return -1;
    sqlite3_bind_int(s, 1, department);
    sqlite3_bind_int(s, 2, firstDay);
    sqlite3_bind_int(s, 3, lastDay);
    return fillList(s);
  }

  // Escapes the LIKE wildcards and the escape character itself, so that they match literally: the
  // word 50% becomes the pattern %50\%%, where only the outer two percent signs are wildcards.
  long searchText(const std::string& word) override {
    std::string pattern = "%";
    for (char c : ansiToUtf8(word)) {
      if (c == '%' || c == '_' || c == '\\') pattern += '\\';
      pattern += c;
    }
    pattern += '%';
    sqlite3_stmt* s = use(searchText_, kSearchText);
    if (s == nullptr) return -1;
    // SQLite takes its own copy of the pattern, so the binding does not depend on this local
    // string.
    sqlite3_bind_text(s, 1, pattern.data(), static_cast<int>(pattern.size()), SQLITE_TRANSIENT);
    return fillList(s);
  }

  bool rebuildIndexes() override { return execute("REINDEX appointments"); }

  // Inserts leave out the id, so SQLite numbers the rows of a new table 1, 2, 3 and so on; id % 10
  // = 0 therefore picks the 10th, 20th and so on in order of entry.
  bool deleteEveryTenth() override {
    return execute("DELETE FROM appointments WHERE id % 10 = 0");
  }

  bool pack() override { return execute("VACUUM"); }

  long count() override {
    // A local statement, finalized on each return path; it is not in statements(), so close()
    // would not know of it.
    Statement s;
    if (s.prepare(db_, "SELECT count(*) FROM appointments") != SQLITE_OK) return -1;
    if (sqlite3_step(s.get()) != SQLITE_ROW) return -1;
    return static_cast<long>(sqlite3_column_int64(s.get(), 0));
  }

 private:
  // Every Statement member has to be listed here; one left out would stay open and make
  // sqlite3_close fail.
  std::vector<Statement*> statements() {
    return {&insert_, &previousStart_, &nextStart_, &listByDate_, &listByArea_,
            &listByDepartment_, &searchText_};
  }

  // Returns false so that callers can return or assign it directly. The connection's message
  // describes its latest call, so this must run before a ROLLBACK or any other call on db_.
  bool fail(const char* what, int rc) {
    std::string text = what;
    text += ": ";
    text += db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    setError(text);
    return false;
  }

  bool connect(const std::string& directory, int extraFlags) {
    close();
    std::string path = directory + "/lumo.db";
    // NOMUTEX leaves out SQLite's locking per connection, so one engine must not be used by two
    // threads at once.
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | extraFlags, nullptr);
    if (rc != SQLITE_OK) {
      // The message is read before close(), since sqlite3_open_v2 normally hands back a connection
      // even when it fails, and that one still has to be closed.
      fail("open", rc);
      close();
      return false;
    }
    // WAL mode stays with the file, but synchronous belongs to the connection and has to be set at
    // each open.
    return execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  }

  // The statement, prepared on its first use; null after a failure.
  sqlite3_stmt* use(Statement& statement, const char* sql) {
    if (statement.get() == nullptr) {
      int rc = statement.prepare(db_, sql);
      if (rc != SQLITE_OK) {
        fail("prepare", rc);
        return nullptr;
      }
    }
    return statement.get();
  }

  // Runs all statements in `sql` one after another and stops at the first that fails.
  bool execute(const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      setError(std::string(sql) + ": " + (message != nullptr ? message : sqlite3_errstr(rc)));
      sqlite3_free(message);
      return false;
    }
    return true;
  }

  // Whether `a` may be stored: it must not start inside the appointment
  // before it, and the next one must not start before `a` ends.
  bool isFree(const BenchAppointment& a, bool* ok) {
    *ok = true;
    bool free = true;
    sqlite3_stmt* s = use(previousStart_, kPreviousStart);
    // `ok` tells a failed query (false) from a clash (true), as both make the function return
    // false.
    if (s == nullptr) return *ok = false;
    sqlite3_bind_int(s, 1, a.area);
    sqlite3_bind_int(s, 2, a.date);
    sqlite3_bind_int(s, 3, a.startTime);
    int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      // With a start of 600, an earlier one at 540 lasting 60 gives 60 < 60, which is free;
      // lasting 90 it gives 60 < 90, a clash.
      if (a.startTime - sqlite3_column_int(s, 0) < sqlite3_column_int(s, 1)) free = false;
    } else if (rc != SQLITE_DONE) {
      *ok = fail("occupancy", rc);
    }
    sqlite3_reset(s);
    if (!free || !*ok) return false;

    s = use(nextStart_, kNextStart);
    if (s == nullptr) return *ok = false;
    sqlite3_bind_int(s, 1, a.area);
    sqlite3_bind_int(s, 2, a.date);
    sqlite3_bind_int(s, 3, a.startTime);
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
      // With a start of 600 and the next at 630, a duration of 30 just fits (30 < 30 is false),
      // while 45 clashes. An equal start gives 0, a clash for any positive duration.
      if (sqlite3_column_int(s, 0) - a.startTime < a.duration) free = false;
    } else if (rc != SQLITE_DONE) {
      *ok = fail("occupancy", rc);
    }
    sqlite3_reset(s);
    return free && *ok;
  }

  // Adds [first, last) in one transaction: a clash or an error rolls back the whole batch. The
  // check sees the rows already inserted in the same batch, so clashes among them are found too.
  bool addRange(std::size_t first, std::size_t last, bool checked) {
    static const unsigned char kNoRule[17] = {};
    sqlite3_stmt* s = use(insert_, kInsert);
    // The statement is prepared before BEGIN, so that a failed prepare leaves no transaction open.
    if (s == nullptr || !execute("BEGIN")) return false;
    for (std::size_t i = first; i < last; ++i) {
      BenchAppointment a = benchAppointment(i);
      // Untimed appointments have a negative start and occupy nothing, so they are not checked.
      if (checked && a.startTime >= 0) {
        bool ok = false;
        if (!isFree(a, &ok)) {
          // If `ok` is false, isFree has already set the error, and a clash message would replace
          // it.
          if (ok) setError("clash at appointment " + std::to_string(i));
          execute("ROLLBACK");
          return false;
        }
      }
      std::string text = ansiToUtf8(a.text);
      sqlite3_bind_int(s, 1, a.department);
      sqlite3_bind_int(s, 2, a.area);
      // SQLITE_STATIC saves a copy: `text` lives until the step below is done, and the next round
      // binds a new one.
      sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
      sqlite3_bind_int(s, 4, a.date);
      sqlite3_bind_int(s, 5, a.startTime);
      sqlite3_bind_int(s, 6, a.duration);
      sqlite3_bind_blob(s, 7, kNoRule, sizeof kNoRule, SQLITE_STATIC);
      int rc = sqlite3_step(s);
      // Reset before the result is looked at, so that the statement is ready for the next round
      // and no longer active if a ROLLBACK follows.
      sqlite3_reset(s);
      if (rc != SQLITE_DONE) {
        fail("insert", rc);
        execute("ROLLBACK");
        return false;
      }
    }
    return execute("COMMIT");
  }

  // Steps the bound statement to its end and builds the full list, converting each text, so that
  // the time includes fetching every row and not just finding it. Returns the number of rows, or
  // -1.
  long fillList(sqlite3_stmt* s) {
    std::vector<ListedAppointment> list;
    list.reserve(100);
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      ListedAppointment a;
      a.recordNumber = sqlite3_column_int(s, 0);
      a.department = static_cast<std::int16_t>(sqlite3_column_int(s, 1));
      a.area = static_cast<std::int16_t>(sqlite3_column_int(s, 2));
      // The column is NOT NULL in the schema, so sqlite3_column_text has a text to give.
      a.text = utf8ToAnsi(reinterpret_cast<const char*>(sqlite3_column_text(s, 3)));
      a.date = sqlite3_column_int(s, 4);
      a.startTime = static_cast<std::int16_t>(sqlite3_column_int(s, 5));
      a.duration = static_cast<std::int16_t>(sqlite3_column_int(s, 6));
      std::memset(a.recurrence, 0, sizeof a.recurrence);
      int ruleBytes = sqlite3_column_bytes(s, 7);
      if (ruleBytes == static_cast<int>(sizeof a.recurrence)) {
        std::memcpy(a.recurrence, sqlite3_column_blob(s, 7), sizeof a.recurrence);
      }
      list.push_back(std::move(a));
    }
    // Reset and cleared also after an error, so that the kept statement can be bound and run again
    // by the next call.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    if (rc != SQLITE_DONE) {
      fail("list", rc);
      return -1;
    }
    return static_cast<long>(list.size());
  }

  sqlite3* db_ = nullptr;
  Statement insert_, previousStart_, nextStart_, listByDate_, listByArea_, listByDepartment_,
      searchText_;
};

}  // namespace

std::unique_ptr<StoreEngine> makeSqliteEngine() { return std::make_unique<SqliteEngine>(); }
