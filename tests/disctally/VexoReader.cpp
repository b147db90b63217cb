// What vexo2 does on the library while disctally indexes into it: views through the common
// query and play-count changes, in a loop until a stop file appears. Prints "loops N" at the
// end and one "error ..." line per failure.
//
//   disctally_vexo_reader <library file> <stop file> <rows expected in mytable>

#include "library/modDB.h"
#include "platform/base/VbError.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList args = application.arguments();
  if (args.size() < 4) return 2;
  const QString stop = args[2];
  const int expected = args[3].toInt();
  if (!modDB::Open_Database(args[1])) {
    std::printf("error open\n");
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  int loops = 0;
  while (!QFile::exists(stop)) {
    try {
      const int n = modDB::Get_SQLResults(QStringLiteral("select * from mytable where artist like 'Artist*'"));
      if (n != expected) std::printf("error rows %d\n", n);
      modDB::MusicDB.execute(QStringLiteral("update mytable set TrackNumber = TrackNumber + 1 where ID = %1")
                                 .arg(loops % expected + 1));
    } catch (const vb::VbError& e) {
      std::printf("error %d %s\n", e.number(), e.description().toUtf8().constData());
    }
    ++loops;
    QThread::msleep(5);
  }
  std::printf("loops %d\n", loops);
  modDB::Close_Database();
  return 0;
}
