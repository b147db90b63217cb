#pragma once
// The progress window of the file operations: a bar, the file being worked on and Cancel.
// Shown only when the job takes longer than half a second.
//   fileops::setProgressFactory(&ui::FileOpProgressDialog::create);

#include "platform/base/FileOpProgress.h"

#include <memory>

class QProgressDialog;
class QWidget;

namespace ui {

class FileOpProgressDialog : public FileOpProgress {
public:
  explicit FileOpProgressDialog(QWidget* owner = nullptr);
  ~FileOpProgressDialog() override;

  static std::unique_ptr<FileOpProgress> create();

  void start(const QString& title, qint64 total) override;
  void setFile(const QString& from, const QString& to) override;
  void setDone(qint64 done) override;
  bool cancelled() override;
  void finish() override;

  QProgressDialog* dialog() const { return dialog_.get(); }

private:
  std::unique_ptr<QProgressDialog> dialog_;
  qint64 total_ = 0;
};

}  // namespace ui
