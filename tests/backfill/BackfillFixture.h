#pragma once
// backfill on a temporary program folder: the library template in place, scripted dialogs,
// a fixed "today", and backups written the way vexo2 writes them.

#include "backfill/frmmMain.h"
#include "backfill/modGeneral.h"
#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/db/Database.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempRoot.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QVector>
#include <gtest/gtest.h>
#include <memory>

namespace backfill_testing {

// The fifteen children of a backup record, in the order vexo2 writes them.
inline const QStringList& fieldNames() {
  static const QStringList names{"filename", "crc",         "artist", "track",   "album",
                                 "year",     "genre",       "playcount", "rating", "tracknumber",
                                 "mood",     "bitrate",     "comment", "lastplay", "fav"};
  return names;
}

// A value as vexo2's backup writer escapes it: "&" first, then the apostrophe, the quotation
// mark, "<" and ">"; tab, CR and LF and every character beyond Latin-1 as character references.
inline QString escapeValue(const QString& text) {
  QString out;
  const QList<uint> codes = text.toUcs4();
  for (uint c : codes) {
    switch (c) {
      case '&': out += QStringLiteral("&amp;"); break;
      case '\'': out += QStringLiteral("&apos;"); break;
      case '"': out += QStringLiteral("&quot;"); break;
      case '<': out += QStringLiteral("&lt;"); break;
      case '>': out += QStringLiteral("&gt;"); break;
      case '\t': case '\r': case '\n': out += QStringLiteral("&#%1;").arg(c); break;
      default:
        if (c > 0xFF)
          out += QStringLiteral("&#%1;").arg(c);
        else
          out += QChar(static_cast<char16_t>(c));
    }
  }
  return out;
}

// One record: its children's values in order (names beyond the fifteen are "extraN").
using Values = QStringList;

// A record of fifteen values; the numbers as text so that tests can write bad ones.
inline Values record(const QString& file, const QString& crc = QString(), const QString& playcount = "0",
                     const QString& rating = "0", const QString& fav = "0") {
  return {file, crc, "Artist", "Title", "Album", "1991", "Rock", playcount, rating, "7", "2", "128", "Comment",
          "2026-01-02", fav};
}

// The backup file's bytes: ISO-8859-1, CR LF lines, the declaration vexo2 writes.
inline QByteArray backupXml(const QVector<Values>& records, const QString& root = QStringLiteral("mytable")) {
  QString text = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<") + root + QStringLiteral(">\r\n");
  for (const Values& values : records) {
    text += QStringLiteral("<record>\r\n");
    for (int k = 0; k < values.size(); ++k) {
      const QString name = k < fieldNames().size() ? fieldNames()[k] : QStringLiteral("extra%1").arg(k);
      text += u'<' + name + u'>' + escapeValue(values[k]) + QStringLiteral("</") + name + QStringLiteral(">\r\n");
    }
    text += QStringLiteral("</record>\r\n");
  }
  text += QStringLiteral("</") + root + QStringLiteral(">\r\n");
  return text.toLatin1();
}

class BackfillTest : public ::testing::Test {
protected:
  BackfillTest() {
    qputenv("VEXO_ROOT", root.path().toUtf8());
    backfill::modGeneral::installReporter();
    app::setTodayForTests(QDate(2026, 12, 14));
    const QString target = root.file(QStringLiteral("db/backup/vexonewdb.mdb"));
    QDir().mkpath(QFileInfo(target).absolutePath());
    EXPECT_TRUE(QFile::copy(libraryTemplate(), target));
  }
  ~BackfillTest() override {
    ::modDB::Close_Database();
    app::setTodayForTests(QDate());
    ::modGeneral::setErrorReporter(nullptr);
    qunsetenv("VEXO_ROOT");
  }

  // The template the build made, or the copy VEXO_TEST_DB_TEMPLATE names (a test run again as a
  // normal user is told where a copy it can read lies: the build may be where only its owner may
  // enter).
  static QString libraryTemplate() {
    return qEnvironmentVariable("VEXO_TEST_DB_TEMPLATE", QStringLiteral(VEXO_DB_TEMPLATE));
  }
  std::unique_ptr<backfill::frmmMain> start() {
    auto window = std::make_unique<backfill::frmmMain>();
    window->Form_Load();
    return window;
  }
  QString music(const QString& name, const QByteArray& bytes = QByteArray("ID3 not empty")) const {
    return root.write(QStringLiteral("music/") + name, bytes);
  }
  void writeBackup(const QByteArray& bytes) const { root.write(QStringLiteral("db/vexoxmlbackup.xml"), bytes); }
  QString output() const { return root.file(QStringLiteral("db/vexodb_xmltest.mdb")); }

  // The rows of a query on the restored library, each as the texts of its columns.
  QVector<QStringList> rows(const QString& sql) const {
    db::Database out;
    out.open(output());
    QVector<QStringList> result;
    db::Recordset rs = out.openRecordset(sql, db::RecordsetType::Snapshot);
    for (; !rs.eof(); rs.moveNext()) {
      QStringList row;
      for (int i = 0; i < rs.fieldCount(); ++i) row << (rs.isNull(i) ? QStringLiteral("<null>") : rs.value(i).toString());
      result << row;
    }
    return result;
  }
  QString statsTable() const { return app::UserName + QStringLiteral("_statstable"); }

  std::vector<testing_support::Prompt> boxes(ui::Icon icon) const {
    std::vector<testing_support::Prompt> found;
    for (const auto& p : dialogs.prompts())
      if (p.kind == testing_support::Prompt::Message && p.icon == icon) found.push_back(p);
    return found;
  }

  testing_support::TempRoot root;
  testing_support::ScriptedDialogs dialogs;
};

}  // namespace backfill_testing
