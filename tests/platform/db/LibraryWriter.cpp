// A second program on a library, for the tests that share one library file between two
// processes (as disctally shares vexo2's). It goes through the same database layer.
//
//   library_writer <db> exec <sql>...        runs each statement, then ends
//   library_writer <db> value <sql>          prints the first field of the first row
//   library_writer <db> repeat <stopfile> <interval ms> <sql with %1>
//       prints "ready" once the library is open, then runs the statement (%1 = 1, 2, ...) every
//       interval until the stop file exists, printing "wait <ms>" for each run, or
//       "error <number> <description>" when one fails
//
// Any failure of the other modes prints "error <number> <description>" and ends with 1.

#include "platform/base/VbError.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace {

void print(const QString& line) {
  std::fputs(qPrintable(line + u'\n'), stdout);
  std::fflush(stdout);
}

QString errorLine(const vb::VbError& e) {
  return QStringLiteral("error %1 %2").arg(e.number()).arg(e.description());
}

int repeat(db::Database& library, const QStringList& args) {
  if (args.size() < 6) return 2;
  const QString stopFile = args[3];
  const int interval = args[4].toInt();
  const QString sql = args[5];
  print(QStringLiteral("ready"));
  for (int i = 1; !QFileInfo::exists(stopFile); ++i) {
    QElapsedTimer waited;
    waited.start();
    try {
      library.execute(sql.arg(i));
      print(QStringLiteral("wait %1").arg(waited.elapsed()));
    } catch (const vb::VbError& e) {
      print(errorLine(e));
    }
    QThread::msleep(interval);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 4) {
    print(QStringLiteral("usage: library_writer <db> exec|value|repeat ..."));
    return 2;
  }
  try {
    db::Database library;
    library.open(args[1]);
    const QString mode = args[2];
    if (mode == u"exec") {
      for (int i = 3; i < args.size(); ++i) library.execute(args[i]);
    } else if (mode == u"value") {
      db::Recordset rs = library.openRecordset(args[3], db::RecordsetType::Snapshot);
      print(rs.field(0).isNull() ? QStringLiteral("<null>") : rs.field(0).text());
    } else if (mode == u"repeat") {
      return repeat(library, args);
    } else {
      return 2;
    }
  } catch (const vb::VbError& e) {
    print(errorLine(e));
    return 1;
  }
  return 0;
}
