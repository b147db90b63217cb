#pragma once
// Runs the external MP3 encoder ("lame") for one source and one destination file and waits for
// it while the window's events run.

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;
class QWidget;

class clsMp3 {
public:
  // Numbers of the failures the two file names raise when set to empty text.
  static constexpr int ErrInvalidSource = int(0x80040FA0);
  static constexpr int ErrInvalidDestination = int(0x80040FA1);
  enum Direction : int { Encode = 1, Decode = 2 };

  clsMp3();
  ~clsMp3();

  // Starts the program with the arguments; true when it started.
  bool StartApp(const QString& program, const QStringList& arguments);
  // Ends the last started program.
  void EndApp();
  // Returns when the last started program has ended, letting window events run every 700 ms.
  void WaitForAppToEnd();
  // Kept for its callers: windows here stay where the window manager puts them.
  void KeepFormOnTop(QWidget* form, bool onTop);
  // 2 no source, 3 no destination, 0 the encoder ran, 4 it could not be started.
  int MP3Encode(QWidget* form);
  // The exit code of the encoder's last run (-1 when it did not end normally).
  int ExitCode() const { return exitCode_; }

  QString SrcFilename() const { return src_; }
  void SrcFilename(const QString& value);
  QString DestFilename() const { return dest_; }
  void DestFilename(const QString& value);
  int EncodeDecode() const { return direction_; }
  void EncodeDecode(int value) { direction_ = value; }
  QString MP3Switches() const { return switches_; }
  // Stored with a blank at its end.
  void MP3Switches(const QString& value);

  // The encoder: "lame" in the program's folder, else the first on the search path; empty when
  // there is none.
  static QString EncoderPath();

private:
  std::unique_ptr<QProcess> process_;
  QString src_, dest_, switches_;
  int direction_ = 0;
  int exitCode_ = -1;
};
