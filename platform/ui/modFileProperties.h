#pragma once
// A file's Properties: its path, size, dates, permissions and owner in a small window.

#include <QDialog>

class QLabel;

namespace modFileProperties {

// Opens the Properties window of the file (not modal; it closes itself). For a file that is
// not there: the box "<path>not found, There is an error" titled "Error".
void Show_FileProperties(QWidget* owner, const QString& file);

}  // namespace modFileProperties

class FilePropertiesDialog : public QDialog {
  Q_OBJECT
public:
  explicit FilePropertiesDialog(const QString& file, QWidget* parent = nullptr);

  QLabel* lblPath;
  QLabel* lblSize;
  QLabel* lblCreated;
  QLabel* lblModified;
  QLabel* lblAccessed;
  QLabel* lblPermissions;
  QLabel* lblOwner;
};
