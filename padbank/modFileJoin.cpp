/*
 * Runs core's join engine with callbacks that ask about replacing a file and note which file is
 * being handled. Its outcome or exception becomes a JoinResult, and the noted name goes in front
 * of a failure's description.
 */
#include "padbank/modFileJoin.h"

#include "core/CompanionShared.h"
#include "core/modFileJoin.h"
#include "padbank/modGeneral.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"

#include <QFileInfo>

namespace padbank::modFileJoin {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

JoinResult Join_SoundFiles(const QStringList& files, const QString& out) {
  QString current;  // the file a failure is about, named in its description
  try {
    ::modFileJoin::JoinSteps steps;
    // True lets the join go on. When nothing exists at out there is no question, and only a Yes
    // replaces.
    steps.replaceExisting = [&] {
      if (!companion::passesExistenceTest(out)) return true;
      return ui::dialogs().message(QStringLiteral("File Exists") + kCrLf + kCrLf + out + kCrLf +
                                       QStringLiteral("Do You want to Replace the existing File?"),
                                   modGeneral::ProgramName(), ui::Buttons::YesNo, ui::Icon::Warning) == ui::Answer::Yes;
    };
    // Until one of these two callbacks runs, current stays empty; the catch block relies on that
    // to recognise a failure before any copying.
    steps.beforeCopy = [&](qint64) { current = out; };
    steps.startPart = [&](int i, qint64) { current = files[i]; };
    switch (::modFileJoin::Join_Parts(files, out, steps)) {
      case ::modFileJoin::JoinOutcome::Written:
        return JoinResult::Written;
      case ::modFileJoin::JoinOutcome::Declined:
        return JoinResult::Declined;
      case ::modFileJoin::JoinOutcome::PartIsTarget:
        ui::dialogs().message(QStringLiteral("A sound cannot be joined into itself:") + kCrLf + kCrLf + out + kCrLf +
                                  QStringLiteral("Unselect it, or move it to another folder, and join again."),
                              modGeneral::ProgramName(), ui::Buttons::OK, ui::Icon::Warning);
        return JoinResult::Refused;
    }
  } catch (...) {
    vb::captureCurrentException();
    // A failure that names its file (the joined file that could not be written) is told with it.
    if (!vb::Err().Source.isEmpty()) current = vb::Err().Source;
    // Takes the first entry from 1 on that is no longer a file. With files {"", a, b} and b
    // deleted, the description starts with "b: "; if all are present it stays without a name.
    if (current.isEmpty()) {  // the sizes were being taken: a sound is gone
      for (int i = 1; i < files.size() && current.isEmpty(); ++i)
        if (!QFileInfo(files[i]).isFile()) current = files[i];
    }
    if (!current.isEmpty()) vb::Err().Description = current + QStringLiteral(": ") + vb::Err().Description;
  }
  modGeneral::Show_LastError();
  return JoinResult::Failed;
}

}  // namespace padbank::modFileJoin
