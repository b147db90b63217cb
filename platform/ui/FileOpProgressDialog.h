#pragma once
// The progress window of the file operations: a bar, the file being worked on and Cancel.
// The window exists only for a job that lasts: it is made and shown once the job has run for
// half a second, and it steps aside whenever the job asks the user something.
//   fileops::setProgressFactory(&ui::FileOpProgressDialog::create);

#include "platform/base/FileOpProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

namespace ui {

class FileOpProgressDialog : public FileOpProgress {
public:
  static constexpr int kShowAfterMs = 500;

  // owner: the window the progress window belongs to (the active window when none is given).
  explicit FileOpProgressDialog(QWidget* owner = nullptr, int showAfterMs = kShowAfterMs);
  ~FileOpProgressDialog() override;

  static std::unique_ptr<FileOpProgress> create();

  void start(const QString& title, qint64 total) override;
  void setFile(const QString& from, const QString& to) override;
  void setDone(qint64 done) override;
  bool cancelled() override;
  void pause() override;
  void finish() override;

  // The window, or null while the job has not lasted long enough to show one.
  QProgressDialog* dialog() const { return dialog_.get(); }

private:
  void show();
  int step() const;

  QPointer<QWidget> owner_;
  int showAfterMs_;
  std::unique_ptr<QProgressDialog> dialog_;
  QElapsedTimer running_;
  QString title_, label_;
  qint64 total_ = 0, done_ = 0;
  bool finished_ = false;
};

}  // namespace ui
