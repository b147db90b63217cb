#pragma once
// Type-ahead completion of a text box from the distinct values of one database column: after
// each change the first value that begins with the text typed so far replaces it, with the part
// not typed selected, so typing on replaces the suggestion and Backspace or Delete remove it
// without a new one. vexo2 completes its quick-search box from the library's artists.
//
//   AutoComplete ac;
//   ac.setDatabasePathName(modDB::DatabasePath);
//   ac.setTableName("mytable");
//   ac.setFieldName("artist");
//   ac.setTheTextbox(txtQuickSearch);
//   ac.Init();
//   // the box's KeyDown calls ac.CheckKey(key code), its Change ac.autoComplete()
//   // (or let connectTextbox() wire both).

#include "library/TypeAheadValues.h"

#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class AutoComplete : public QObject {
  Q_OBJECT
public:
  explicit AutoComplete(QObject* parent = nullptr);

  // Completes the box (the class's own method; C++ keeps the class's name for the
  // constructor). True when the box was completed. Does nothing after Backspace or Delete,
  // for an empty box, or while its own change of the box is being notified.
  bool autoComplete();
  // Backspace (8) and Delete (46) suppress the next completion and answer true; any other key
  // code allows it again and answers false.
  bool CheckKey(int keyCode);

  void setTheTextbox(QLineEdit* box) { theTextbox_ = box; }
  QLineEdit* theTextbox() const { return theTextbox_; }

  // Opens the database (the values are read at the first completion); failures show
  // "Unexpected Error #...".
  void Init();

  void setFieldName(const QString& name) { fieldName_ = name; }
  QString FieldName() const { return fieldName_; }
  void setTableName(const QString& name) { tableName_ = name; }
  QString TableName() const { return tableName_; }
  void setDatabasePathName(const QString& path) { databasePathName_ = path; }
  QString DatabasePathName() const { return databasePathName_; }

  // Wires the box: its key presses to CheckKey (with the Windows key code) before the box
  // handles them, and its text changes to autoComplete.
  void connectTextbox();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<QLineEdit> theTextbox_;
  // The box whose key presses the filter watches, compared by address only: the filter also
  // sees the events a box sends while it is destroyed, when reading it as a QLineEdit is wrong.
  QObject* filteredBox_ = nullptr;
  QList<QMetaObject::Connection> boxConnections_;
  QString fieldName_;
  QString tableName_;
  QString databasePathName_;
  library::TypeAheadValues values_;
  bool suppress_ = false;
  bool completing_ = false;
};
