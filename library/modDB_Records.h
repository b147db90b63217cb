#pragma once
// Library rows read into records without making them the view on display.

#include "library/modDB.h"

#include <QVariant>

namespace modDB {

// The query's rows read as Get_SQLResults reads them, into records and files (slots 1..n, slot 0
// empty), touching neither the result of the view on display nor the view history. Never fails:
// a query that fails or finds nothing answers 0.
int readRecords(const QString& sql, QVector<RecordInfo>& records, QVector<QString>& files);
// The same, with each row's keyColumn as stored (not trimmed; Null an invalid value) in keys
// (slot 0 empty), for code that sorts the rows out by that column itself.
int readRecords(const QString& sql, QVector<RecordInfo>& records, QVector<QString>& files, const QString& keyColumn,
                QVector<QVariant>& keys);

}  // namespace modDB
