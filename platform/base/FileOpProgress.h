#pragma once
// The progress view of a file operation (copy, move, delete, rename), so that the operation
// engine needs no widgets: platform/ui has the window, tests record the calls.

#include <QString>

namespace ui {

class FileOpProgress {
public:
  virtual ~FileOpProgress() = default;
  // `total` and later `done` count bytes for copies and moves, items for deletions and renames.
  virtual void start(const QString& title, qint64 total) = 0;
  // The file being worked on; not called when the operation shows no file names.
  virtual void setFile(const QString& from, const QString& to) = 0;
  virtual void setDone(qint64 done) = 0;
  // True once the user asked to stop the job.
  virtual bool cancelled() = 0;
  // The operation is about to ask the user something: the view gets out of the question's way
  // until the next setDone.
  virtual void pause() {}
  virtual void finish() = 0;
};

}  // namespace ui
