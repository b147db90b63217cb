/*
 * Keeps the chosen board's sounds in shared lists and fills the button grid and the line list from
 * them, both using the same entry number from 1. Create_Buttons must first run with a negative
 * count, because ButtonTotal limits how many buttons are filled, shown and hidden. Filling the
 * list and playing a sound catch their failures into vb::Err() and end in Show_LastError, which
 * hands them to core's command reporting or shows a box.
 */
#include "padbank/modGeneral.h"

#include "core/CompanionShared.h"
#include "core/modGeneral.h"
#include "padbank/AutoResizer.h"
#include "padbank/frmMain.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"
#include "platform/media/Player.h"
#include "platform/base/ShownText.h"
#include "platform/ui/PlainToolTip.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace padbank::modGeneral {

// The empty element 0 must stay when the list is replaced: SoundCount subtracts it, and a list
// without it would count one sound too few.
QStringList SoundFiles{QString()};
QString SoundFolder;
QString FilePattern;
QString LastSetFolder;
int ButtonTotal = 0;
QStringList SelectedSounds{QString()};

namespace {
// Borrowed, not owned. While it is null, Play_Sound raises "No player" for a file that exists.
media::Player* currentPlayer = nullptr;
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

QString ProgramName() { return QStringLiteral("padbank"); }

int SoundCount() { return static_cast<int>(SoundFiles.size()) - 1; }

void Create_Buttons(frmMain& form, int count) {
  QPushButton* templ = form.cmdSound.at(0);
  const QRect t = form.designRect(templ);
  const QRect frame = form.designRect(form.Frame1);
  // Whole rows and columns only; a template without height or width gives 0 instead of a division
  // by zero. A 400 x 300 frame and a 100 x 30 template give 10 rows and 4 columns, so 40 buttons.
  const int rows = t.height() > 0 ? frame.height() / t.height() : 0;
  const int columns = t.width() > 0 ? frame.width() / t.width() : 0;
  if (count < 0) {
    count = rows * columns;
    ButtonTotal = count;
  }
  // The column and row of a button are computed by dividing by rows, so a grid without rows must
  // stop here.
  if (rows == 0) return;
  // Starts at the first index not yet in cmdSound, so a repeated call adds no duplicates and each
  // button's index equals its place in the list.
  for (int k = form.cmdSound.size(); k <= count; ++k) {
    auto* button = new QPushButton(templ->text(), form.Frame1);
    button->setObjectName(QStringLiteral("cmdSound_") + QString::number(k));
    QFont font = templ->font();
    if (const qreal points = form.AutoResizer1->designPointSize(templ); points > 0) font.setPointSizeF(points);
    button->setFont(font);
    button->hide();
    // Numbers run down a column first. With 10 rows, button 10 lands in column 0, row 9, and
    // button 12 in column 1, row 1.
    const int column = (k - 1) / rows, row = (k - 1) % rows;
    form.placeInFrame(button, QRect(t.left() + column * t.width(), t.top() + row * t.height(), t.width(), t.height()));
    form.cmdSound.append(button);
    form.wireSoundButton(button, k);
  }
}

void Hide_Buttons(frmMain& form) {
  for (int k = 1; k <= ButtonTotal && k < form.cmdSound.size(); ++k) form.cmdSound[k]->hide();
}

void Show_Buttons(frmMain& form) {
  const int shown = qMin(SoundCount(), ButtonTotal);
  for (int k = 1; k <= shown && k < form.cmdSound.size(); ++k) form.cmdSound[k]->show();
}

void Fill_Buttons(frmMain& form) {
  // Clears the view first, so that buttons left from a longer board do not stay visible; their old
  // caption and tag remain.
  Hide_Buttons(form);
  for (int k = 1; k <= SoundCount(); ++k) {
    if (k > ButtonTotal || k >= form.cmdSound.size()) break;  // sounds beyond the grid are in the list only
    QPushButton* button = form.cmdSound[k];
    button->setText(QString::number(k) + QStringLiteral(". ") + ui::literalCaption(DisplayName(SoundFiles[k])));
    button->setProperty("tag", SoundFiles[k]);
    button->setToolTip(ui::plainToolTip(SoundFiles[k]));
    if (form.buttonsViewShown()) button->show();
  }
}

void Fill_FileList(frmMain& form) {
  try {
    form.lstFiles->clear();
    for (int k = 1; k <= SoundCount(); ++k) {
      auto* line = new QListWidgetItem(DisplayName(SoundFiles[k]), form.lstFiles);
      // Get_SelectedSounds finds the sound by this number, since the line's text has lost its
      // extension.
      line->setData(Qt::UserRole, k);
    }
  } catch (...) {
    vb::captureCurrentException();
  }
  Show_LastError();
}

QString Get_SoundExt(const QString& name) {
  // The search starts at the fifth-last character, or at 0 for shorter names. "a.b.mp3" has 7
  // characters, so it starts at 2, skips the first dot and gives ".mp3".
  const qsizetype dot = name.indexOf(u'.', qMax<qsizetype>(name.size() - 5, 0));
  return dot < 0 ? QString() : name.mid(dot).toLower();
}

QString DisplayName(const QString& name) {
  const QString extension = Get_SoundExt(name);
  if (extension.isEmpty()) return name;
  QString shown = name;
  // The extension comes back in lower case but is removed by exact case: "kick.wav" shows as
  // "kick", "KICK.WAV" stays whole.
  return shown.remove(extension, Qt::CaseSensitive);
}

void Set_FileLabel(frmMain& form, const QString& caption) { form.lblFile->setText(caption.toUpper()); }

void setPlayer(media::Player* player) { currentPlayer = player; }

media::Player* player() { return currentPlayer; }

void Play_Sound(const QString& path) {
  try {
    if (companion::passesExistenceTest(path)) {
      if (!currentPlayer) vb::raise(vb::ErrObjectNotSet, QStringLiteral("No player"));
      if (!currentPlayer->open(path)) vb::raise(vb::ErrIllegalCall, currentPlayer->errorText());
    } else {
      ui::dialogs().message(QStringLiteral("File Not Found") + kCrLf + kCrLf + path, ProgramName(), ui::Buttons::OK,
                            ui::Icon::Warning);
    }
  } catch (...) {
    vb::captureCurrentException();
  }
  Show_LastError();
}

namespace {
QString pendingDescription() {
  const vb::ErrObject& err = vb::Err();
  return err.Description.isEmpty() ? vb::standardDescription(err.Number) : err.Description;
}

// The box: the running command's sentence once it failed, else the failure's description.
void showPending() {
  // Both texts are read before Clear, as the description comes from vb::Err(). Clearing ahead of
  // the box keeps code that runs while it is open from meeting this failure again.
  const QString sentence = ::modGeneral::failedCommandSentence();
  const QString description = pendingDescription();
  vb::Err().Clear();
  if (sentence.isEmpty())
    ui::dialogs().message(description, QStringLiteral("Error"), ui::Buttons::OK, ui::Icon::Warning);
  else
    ui::dialogs().message(sentence, ProgramName(), ui::Buttons::OK, ui::Icon::Warning);
}
}  // namespace

void Show_LastError() {
  if (vb::Err().Number == 0) return;
  // A failure of a command the user started goes the suite's one way: logged, and told in one
  // sentence with the file and the reason.
  if (::modGeneral::currentUserCommand()) {
    ::modGeneral::Report_Error(pendingDescription());
    // The description was passed on as text; left pending, the failure could be told again by the
    // next Show_LastError.
    vb::Err().Clear();
    return;
  }
  showPending();
}

void installReporter() {
  ::modGeneral::setErrorReporter([](const QString&, bool) { showPending(); });
}

int Get_SelectedSounds(frmMain& form) {
  SelectedSounds = QStringList{QString()};
  for (int j = 0; j < form.lstFiles->count(); ++j) {
    const QListWidgetItem* line = form.lstFiles->item(j);
    if (!line->isSelected()) continue;
    const int d = line->data(Qt::UserRole).toInt();
    // A line without a number reads as 0 and is skipped, as is one beyond the current board, so
    // SoundFiles is not read out of range.
    if (d >= 1 && d <= SoundCount()) SelectedSounds << SoundFolder + SoundFiles[d];
  }
  return static_cast<int>(SelectedSounds.size()) - 1;
}

}  // namespace padbank::modGeneral
