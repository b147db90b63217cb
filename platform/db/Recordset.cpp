/*
 * Reads a query's whole result into memory and then moves, reads and searches there, or, for a
 * table, only appends rows. Both kinds share one Impl, whose type decides which calls are
 * accepted. openQuery fills the cell store row after row, and reads of the current row pass
 * through currentCell, which checks the column and the position. A new row needs addNew, setValue
 * and update in that order, its values waiting in pending until update writes them. After close,
 * or on a recordset never opened, calls that need the Impl raise ErrObjectInvalid.
 */
#include "platform/db/Recordset.h"

#include "platform/base/VbConv.h"
#include "platform/base/VbError.h"
#include "platform/db/Connection.h"
#include "platform/db/JetError.h"
#include "platform/db/JetSql.h"

#include <QHash>
#include <QStringList>

#include <cstring>
#include <limits>
#include <vector>

namespace db {

// ---- Field -----------------------------------------------------------------------------------

QString Field::text() const {
  if (isNull()) vb::raise(vb::ErrInvalidNull);
  return value_.toString();
}

qint64 Field::toLong() const {
  if (isNull()) vb::raise(vb::ErrInvalidNull);
  switch (value_.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return value_.toLongLong();
    case QMetaType::Double: {
      const double d = vb::roundHalfEven(value_.toDouble());
      if (d < double(std::numeric_limits<qint64>::min()) || d > double(std::numeric_limits<qint64>::max()))
        vb::raise(vb::ErrOverflow);
      return qint64(d);
    }
    default: return vb::CLng(value_.toString());
  }
}

// Goes through toLong, so Null, fractions and texts follow its rules; the range test then raises
// for 2147483648 instead of letting it wrap to a negative number.
int Field::toInt() const {
  const qint64 v = toLong();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) vb::raise(vb::ErrOverflow);
  return int(v);
}

double Field::toDouble() const {
  if (isNull()) vb::raise(vb::ErrInvalidNull);
  // Texts go through CDbl because QVariant's own conversion quietly returns 0 for a text it cannot
  // read.
  if (value_.typeId() == QMetaType::QString) return vb::CDbl(value_.toString());
  return value_.toDouble();
}

// ---- Recordset -------------------------------------------------------------------------------

struct Recordset::Impl {
  // Shared, so the connection object lives at least as long as the recordset, even when its handle
  // is already null.
  std::shared_ptr<detail::Connection> conn;
  RecordsetType type = RecordsetType::Dynaset;

  // Dynaset and snapshot: the rows, row after row.
  QStringList names;
  QHash<QString, int> byName;  // lower-cased name -> first position
  // The values, row after row: numbers in the cell, texts and blobs as UTF-8 bytes in a text
  // store, made into Qt values only when read (most columns of a wide join are never read).
  // Both grow in blocks of a fixed size, so a large result is never copied to grow and its
  // memory is reused by the next query.
  struct Cell {
    // type tells which member is valid. bytes points into textBlocks or longTexts, whose blocks
    // stay in place when the vectors grow, so it holds as long as the Impl does.
    union {
      qint64 i;
      double d;
      const char* bytes;
    };
    // Counted in bytes, not characters; 0 for numbers and Null.
    quint32 length;
    // SQLite's own type code (SQLITE_INTEGER, SQLITE_NULL and so on).
    int type;
  };
  // 2^16 = 65536 cells to a block. The size must stay a power of two, because newCell and cell
  // find block and slot by mask and shift.
  static constexpr int kCellBlockBits = 16;
  static constexpr size_t kCellBlock = size_t(1) << kCellBlockBits;
  static constexpr size_t kTextBlock = size_t(1) << 20;
  std::vector<std::unique_ptr<Cell[]>> cellBlocks;
  size_t cellCount = 0;
  std::vector<std::unique_ptr<char[]>> textBlocks;
  size_t textUsed = kTextBlock;  // in the last text block
  std::vector<std::unique_ptr<char[]>> longTexts;

  // The cell comes uninitialized, so the caller must set its fields. A new block is added when the
  // low 16 bits of the count are 0, at cell 0, 65536, 131072 and so on.
  Cell& newCell() {
    if ((cellCount & (kCellBlock - 1)) == 0) cellBlocks.emplace_back(new Cell[kCellBlock]);
    return cellBlocks.back()[cellCount++ & (kCellBlock - 1)];
  }
  // Cell 65541, for example, is slot 5 of block 1.
  const Cell& cell(size_t k) const { return cellBlocks[k >> kCellBlockBits][k & (kCellBlock - 1)]; }
  const char* storeText(const char* bytes, size_t length) {
    // The limit is 262144 bytes. A text up to that size that does not fit the current block
    // therefore leaves less than a quarter of it unused.
    if (length > kTextBlock / 4) {  // a long text gets a block of its own
      longTexts.emplace_back(new char[length]);
      std::memcpy(longTexts.back().get(), bytes, length);
      return longTexts.back().get();
    }
    if (textBlocks.empty() || textUsed + length > kTextBlock) {
      textBlocks.emplace_back(new char[kTextBlock]);
      textUsed = 0;
    }
    char* at = textBlocks.back().get() + textUsed;
    std::memcpy(at, bytes, length);
    textUsed += length;
    return at;
  }
  QVector<QString> collations;  // per column, for findFirst
  int columns = 0;
  int rows = 0;
  int position = 0;  // -1 = BOF, rows = EOF
  int visited = 0;   // the rows seen so far (recordCount)
  bool noMatch = false;

  // Table type.
  QString table;
  QStringList tableColumns;
  bool adding = false;
  // Column names in the table's spelling, in the order they were first set; update compares that
  // order with insertColumns.
  QVector<QPair<QString, QVariant>> pending;
  // The insert of the last update and its columns: rows added with the same columns (a scan,
  // a restore) reuse the text instead of building it again for every row.
  QStringList insertColumns;
  QString insertSql;

  void checkOpen() const { conn->live(); }
  // Keeps the highest row reached: standing on position 4 makes visited 5, and moving back does
  // not lower it. BOF and EOF do not count.
  void visit() {
    if (position >= 0 && position < rows && position + 1 > visited) visited = position + 1;
  }
  void requireQuery() const {
    checkOpen();
    if (type == RecordsetType::Table) raiseJet(ErrOperationNotSupported);
  }
  // With 3 columns, row 2, column 1 is cell 7. The operands are widened first so that the product
  // of a large result does not overflow int.
  const Cell& cellAt(int row, int column) const { return cell(size_t(row) * size_t(columns) + size_t(column)); }
  // The cell of a column in the current row: 3265 for an unknown column, 3021 without a current row.
  const Cell& currentCell(int column) const {
    requireQuery();
    if (column < 0 || column >= columns) raiseJet(ErrItemNotFound);
    if (position < 0 || position >= rows) raiseJet(ErrNoCurrentRecord);
    return cellAt(position, column);
  }
};

// Defined here rather than in the header because destroying the Impl needs its complete type.
Recordset::Recordset() = default;
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

bool Recordset::isOpen() const { return d && d->conn && d->conn->handle; }
void Recordset::close() noexcept { d.reset(); }
RecordsetType Recordset::type() const {
  if (!d) raiseJet(ErrObjectInvalid);
  return d->type;
}

// Steps the statement to its end before returning, so dynasets and snapshots alike show the rows
// as they were then, whatever is written later.
Recordset Recordset::openQuery(std::shared_ptr<detail::Connection> conn, const QString& sql, RecordsetType type) {
  sqlite3* h = conn->live();
  detail::Statement st(h, translateJetSql(sql), sql);
  sqlite3_stmt* s = st.get();

  Recordset rs;
  rs.d = std::make_unique<Impl>();
  Impl& d = *rs.d;
  // conn is empty after this move; the code below uses h, taken before it.
  d.conn = std::move(conn);
  d.type = type;
  d.columns = sqlite3_column_count(s);
  d.names.reserve(d.columns);
  d.collations.resize(d.columns);
  for (int c = 0; c < d.columns; ++c) {
    const QString name = QString::fromUtf8(sqlite3_column_name(s, c));
    d.names << name;
    const QString key = name.toLower();
    if (!d.byName.contains(key)) d.byName.insert(key, c);  // the first of a name wins
  }

  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    for (int c = 0; c < d.columns; ++c) {
      Impl::Cell& cell = d.newCell();
      cell.type = sqlite3_column_type(s, c);
      cell.i = 0;
      cell.length = 0;
      switch (cell.type) {
        case SQLITE_INTEGER: cell.i = sqlite3_column_int64(s, c); break;
        case SQLITE_FLOAT: cell.d = sqlite3_column_double(s, c); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
          const char* bytes = cell.type == SQLITE_TEXT ? reinterpret_cast<const char*>(sqlite3_column_text(s, c))
                                                       : static_cast<const char*>(sqlite3_column_blob(s, c));
          // Asked for after the text or blob, since fetching a text may convert it to UTF-8 and
          // change its size. The bytes are copied because SQLite's pointer does not survive the
          // next step.
          cell.length = quint32(sqlite3_column_bytes(s, c));
          cell.bytes = d.storeText(bytes, cell.length);
          break;
        }
        default: break;
      }
    }
    ++d.rows;
  }
  // An error partway raises here, so a partly read result is not returned.
  if (rc != SQLITE_DONE) raiseSqlite(h, rc, sql);

  // The collation of each column's table column, so findFirst compares as the query does.
  for (int c = 0; c < d.columns; ++c) {
    // Table and origin are null for an expression such as a sum. For a renamed column they name
    // the real one, so an alias does not hide its collation. A column declared without a collation
    // reports BINARY and is compared with regard to case.
    const char* table = sqlite3_column_table_name(s, c);
    const char* origin = sqlite3_column_origin_name(s, c);
    const char* coll = nullptr;
    if (table && origin &&
        sqlite3_table_column_metadata(h, sqlite3_column_database_name(s, c), table, origin, nullptr, &coll, nullptr,
                                      nullptr, nullptr) == SQLITE_OK &&
        coll) {
      d.collations[c] = QString::fromUtf8(coll);
    } else {
      d.collations[c] = QStringLiteral("NOCASE");  // Jet compares texts without regard to case
    }
  }
  d.position = 0;  // the first row, or BOF and EOF at once when there is none
  d.visit();
  return rs;
}

// Reads no rows, only the column names, which setValue needs to check and spell a field.
Recordset Recordset::openTable(std::shared_ptr<detail::Connection> conn, const QString& table) {
  const QStringList columns = detail::tableColumns(conn->live(), table);

  Recordset rs;
  rs.d = std::make_unique<Impl>();
  rs.d->conn = std::move(conn);
  rs.d->type = RecordsetType::Table;
  rs.d->table = table;
  rs.d->tableColumns = columns;
  return rs;
}

bool Recordset::bof() const {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  // An empty result has position 0 and would not look like BOF by position alone.
  return d->rows == 0 || d->position < 0;
}

bool Recordset::eof() const {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  return d->position >= d->rows;
}

void Recordset::moveFirst() {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  if (d->rows == 0) raiseJet(ErrNoCurrentRecord);
  d->position = 0;
  d->visit();
}

// Also brings recordCount to the full number of rows.
void Recordset::moveLast() {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  if (d->rows == 0) raiseJet(ErrNoCurrentRecord);
  d->position = d->rows - 1;
  d->visit();
}

void Recordset::moveNext() {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  // One step past the last row is allowed and gives EOF. With 3 rows, three calls lead from
  // position 0 to 3 and the fourth raises.
  if (d->position >= d->rows) raiseJet(ErrNoCurrentRecord);
  ++d->position;
  d->visit();
}

void Recordset::movePrevious() {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  // From EOF this returns to the last row. An empty result must raise: stepping from 0 to -1 would
  // make eof false with no row to read.
  if (d->position < 0 || d->rows == 0) raiseJet(ErrNoCurrentRecord);
  --d->position;
  d->visit();
}

// Right after a query with 10 rows is opened this gives 1; it gives 10 once the last row has been
// reached.
int Recordset::recordCount() const {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  return d->visited;
}

// Counts from 0, with -1 at BOF and the number of rows at EOF.
int Recordset::absolutePosition() const {
  if (!d) raiseJet(ErrObjectInvalid);
  return d->position;
}

int Recordset::fieldCount() const {
  if (!d) raiseJet(ErrObjectInvalid);
  return d->type == RecordsetType::Table ? int(d->tableColumns.size()) : d->columns;
}

QString Recordset::fieldName(int index) const {
  if (!d) raiseJet(ErrObjectInvalid);
  const QStringList& names = d->type == RecordsetType::Table ? d->tableColumns : d->names;
  if (index < 0 || index >= names.size()) raiseJet(ErrItemNotFound);
  return names.at(index);
}

// Ignores case, and returns -1 for an unknown name instead of raising; callers turn that into
// ErrItemNotFound.
int Recordset::fieldIndex(const QString& name) const {
  if (!d) raiseJet(ErrObjectInvalid);
  return d->byName.value(name.toLower(), -1);
}

namespace {

// Texts and blobs are copied out, so the value may outlive the recordset. Null becomes an invalid
// QVariant.
QVariant cellValue(const Recordset::Impl::Cell& cell) {
  switch (cell.type) {
    case SQLITE_INTEGER: return QVariant(qlonglong(cell.i));
    case SQLITE_FLOAT: return QVariant(cell.d);
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(cell.bytes, cell.length));
    case SQLITE_BLOB: return QVariant(QByteArray(cell.bytes, cell.length));
    default: return QVariant();
  }
}

// SQLITE_STATIC makes SQLite use the bytes without copying them, which needs the cell store to
// outlive the statement, as it does in findFirst.
void bindCell(sqlite3_stmt* st, int index, const Recordset::Impl::Cell& cell) {
  switch (cell.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(st, index, cell.i); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, index, cell.d); break;
    case SQLITE_TEXT: sqlite3_bind_text(st, index, cell.bytes, int(cell.length), SQLITE_STATIC); break;
    case SQLITE_BLOB: sqlite3_bind_blob(st, index, cell.bytes, int(cell.length), SQLITE_STATIC); break;
    default: sqlite3_bind_null(st, index); break;
  }
}

}  // namespace

QVariant Recordset::currentValue(int index) const {
  if (!d) raiseJet(ErrObjectInvalid);
  return cellValue(d->currentCell(index));
}

bool Recordset::isNull(int index) const {
  if (!d) raiseJet(ErrObjectInvalid);
  return d->currentCell(index).type == SQLITE_NULL;
}

QVariant Recordset::value(int index) const { return currentValue(index); }

QVariant Recordset::value(const QString& name) const {
  const int index = fieldIndex(name);
  if (index < 0) raiseJet(ErrItemNotFound);
  return currentValue(index);
}

Field Recordset::field(int index) const { return Field(fieldName(index), currentValue(index)); }

Field Recordset::field(const QString& name) const {
  const int index = fieldIndex(name);
  if (index < 0) raiseJet(ErrItemNotFound);
  return Field(d->names.at(index), currentValue(index));
}

// Tests the rows from the first one on, wherever the cursor stands, and moves to the first match.
// For columns Title and Year the subquery gives ?1 the name Title and ?2 the name Year, so a
// condition like Year > 1990 reads the bound values as if they were a table's row.
bool Recordset::findFirst(const QString& condition) {
  if (!d) raiseJet(ErrObjectInvalid);
  d->requireQuery();
  sqlite3* h = d->conn->live();
  // The condition runs against one row at a time, each value bound under its column's name.
  QStringList select;
  for (int c = 0; c < d->columns; ++c) {
    select << QStringLiteral("?%1 COLLATE %2 AS %3").arg(c + 1).arg(d->collations.at(c), detail::quoteName(d->names.at(c)));
  }
  // Both texts go in by one arg call. With chained calls a %2 inside a column name would be taken
  // for the place of the condition.
  const QString sql = QStringLiteral("SELECT 1 FROM (SELECT %1) WHERE (%2)")
                          .arg(select.isEmpty() ? QStringLiteral("1") : select.join(QStringLiteral(", ")),
                               translateJetSql(condition));
  detail::Statement st(h, sql, condition);
  for (int r = 0; r < d->rows; ++r) {
    // A statement that has been stepped refuses new bindings until it is reset.
    sqlite3_reset(st.get());
    for (int c = 0; c < d->columns; ++c) bindCell(st.get(), c + 1, d->cellAt(r, c));
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_ROW) {
      d->position = r;
      d->visit();
      d->noMatch = false;
      return true;
    }
    if (rc != SQLITE_DONE) raiseSqlite(h, rc, condition);
  }
  // The position stays where it was, so the caller must look at the result or noMatch before
  // reading fields.
  d->noMatch = true;
  return false;
}

bool Recordset::noMatch() const {
  if (!d) raiseJet(ErrObjectInvalid);
  return d->noMatch;
}

// Starts an empty row and drops values left from one not yet written. The saved insert text is
// kept for update.
void Recordset::addNew() {
  if (!d) raiseJet(ErrObjectInvalid);
  d->checkOpen();
  if (d->type != RecordsetType::Table) raiseJet(ErrOperationNotSupported);
  d->adding = true;
  d->pending.clear();
}

void Recordset::setValue(const QString& fieldName, const QVariant& value) {
  if (!d) raiseJet(ErrObjectInvalid);
  d->checkOpen();
  if (!d->adding) raiseJet(ErrUpdateWithoutAddNew);
  QString column;
  for (const QString& c : d->tableColumns) {
    if (c.compare(fieldName, Qt::CaseInsensitive) == 0) { column = c; break; }
  }
  if (column.isEmpty()) raiseJet(ErrItemNotFound);
  // A column set twice keeps its last value and its first place, so it does not appear twice in
  // the insert.
  for (auto& p : d->pending) {
    if (p.first == column) { p.second = value; return; }
  }
  d->pending.append({column, value});
}

qint64 Recordset::update() {
  if (!d) raiseJet(ErrObjectInvalid);
  sqlite3* h = d->conn->live();
  if (!d->adding) raiseJet(ErrUpdateWithoutAddNew);
  // The order counts too: A, B after B, A builds the text anew. The test for an empty insertSql
  // covers a first row without values, where both lists have size 0 though no text exists yet.
  bool sameColumns = d->pending.size() == d->insertColumns.size() && !d->insertSql.isEmpty();
  for (int i = 0; sameColumns && i < d->pending.size(); ++i) sameColumns = d->pending.at(i).first == d->insertColumns.at(i);
  if (!sameColumns) {
    d->insertColumns.clear();
    for (const auto& p : d->pending) d->insertColumns << p.first;
    // SQLite does not accept an empty column list, so a row without values needs this form.
    if (d->pending.isEmpty()) {
      d->insertSql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(detail::quoteName(d->table));
    } else {
      QStringList cols, marks;
      for (int i = 0; i < d->pending.size(); ++i) {
        cols << detail::quoteName(d->pending.at(i).first);
        // Numbered from 1 in the order of pending, to match the binding below.
        marks << QStringLiteral("?%1").arg(i + 1);
      }
      d->insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(detail::quoteName(d->table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
  }
  const QString sql = d->insertSql;
  // The same columns row after row (a scan's adds): one prepared statement serves them all.
  detail::CachedStatement st(d->conn, sql, detail::CachedStatement::Dialect::Sqlite);
  for (int i = 0; i < d->pending.size(); ++i) detail::bindValue(st.get(), i + 1, d->pending.at(i).second);
  const int rc = sqlite3_step(st.get());
  // After a failure adding and pending are still set, so the caller can change a value and call
  // update again, or give up with cancelUpdate.
  if (rc != SQLITE_DONE) raiseSqlite(h, rc, sql);
  d->adding = false;
  d->pending.clear();
  // Read straight after the insert, because the next one on this connection replaces it.
  return sqlite3_last_insert_rowid(h);
}

// Does nothing harmful when no row was begun, and unlike update does not ask for a live
// connection.
void Recordset::cancelUpdate() {
  if (!d) raiseJet(ErrObjectInvalid);
  d->adding = false;
  d->pending.clear();
}

}  // namespace db
