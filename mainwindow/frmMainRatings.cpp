// Ratings, moods and favourites of the selected tracks: the stars and mood icons of the tag
// panel, the list popup's "Rate Track(s)", and the favourite commands.

#include "mainwindow/frmMain.h"

#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modDB_Moods.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "mainwindow/PanelEvents.h"
#include "mainwindow/modGeneralPanel.h"
#include "platform/base/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

const QString kForm = QStringLiteral("frmMain");

QString ratingName(int rating) {
  return (app::RatingNames.isEmpty() ? modDB::StandardRatingNames() : app::RatingNames).value(rating);
}
QString moodName(int mood) {
  return (app::MoodNames.isEmpty() ? modDB::StandardMoodNames() : app::MoodNames).value(mood);
}

// A change of the library the user asked for: a failure to store it is told in the status bar
// with the library's file and the reason, and the command stops there.
QString libraryWhat(const QString& change) {
  return QStringLiteral("Could not store the ") + change + QStringLiteral(" in the library");
}

// What a command wrote for the selected tracks: the tracks it stored for, and those the library no
// longer holds (another program removed them since they were listed), which it passes over.
class TrackWrites {
public:
  explicit TrackWrites(modGeneral::UserCommand& command) : command_(command) {}
  // Takes the outcome of one track's write; false when the command stops there: a failure that
  // is no track gone, which the next track's write would meet as well.
  bool note(modDB::Stored stored, int id, const QString& file) {
    if (stored == modDB::Stored::Failed) return false;
    if (stored == modDB::Stored::TrackGone) gone_ << id;
    else storedFiles_ << file;
    return true;
  }
  int stored() const { return int(storedFiles_.size()); }
  bool anyGone() const { return !gone_.isEmpty(); }
  // The tracks stored, as the status bar names them: the file's name for one, "3 Tracks" for more.
  QString storedName() const {
    if (storedFiles_.size() == 1 && !storedFiles_.first().isEmpty())
      return modFileFunctions::Get_FileName(storedFiles_.first());
    return QString::number(storedFiles_.size()) + QStringLiteral(" Tracks");
  }
  // Ends the command once tracks were gone: the list drops their rows, showing what the library
  // holds, and the command ends on done (what was stored, when anything was), then what was not
  // stored and why.
  void finish(const QString& done) {
    if (gone_.isEmpty()) return;
    modListview::Drop_Tracks(gone_);
    QString text = command_.sentence();
    if (gone_.size() > 1)
      text += QStringLiteral(" The same holds for %1 more of the selected tracks.").arg(gone_.size() - 1);
    command_.account(done.isEmpty() ? text : done + u' ' + text);
  }

private:
  modGeneral::UserCommand& command_;
  QStringList storedFiles_;
  QVector<int> gone_;
};

QString ratedText(int n, int rating) {
  return QStringLiteral("Rated ") + QString::number(n) + QStringLiteral(" Tracks to ") + ratingName(rating);
}

// Stores the rating for every selected track in the library (rows of no library track are passed
// over) and answers how many it stored, saying so; with beep, one beep a stored track. A track
// another program removed meanwhile is passed over and told. Without a selection it says so and
// answers 0; a failure to store answers -1 (the status bar says why).
int storeRating(int rating, bool beep) {
  modGeneral::UserCommand command(libraryWhat(QStringLiteral("rating")), modDB::DatabasePath);
  const int n = modListview::selectedFilesOrSayNone();
  if (n == 0) return 0;
  TrackWrites writes(command);
  for (int i = 1; i <= n; ++i) {
    const int id = modListview::SelectedIDs.value(i);
    if (id == 0) continue;
    const modDB::Stored stored = modDB::Set_Stat(QStringLiteral("rating"), rating, id);
    if (!writes.note(stored, id, modListview::SelectedFiles.value(i))) return -1;
    if (stored != modDB::Stored::Yes) continue;
    modGeneral::Set_StatusText(QStringLiteral("Rated Track ") + ratingName(rating));
    if (beep) QApplication::beep();
  }
  const int stored = writes.stored();
  if (stored > 0) modGeneral::Set_StatusText(ratedText(stored, rating));
  else if (!writes.anyGone())
    modGeneral::Set_StatusText(QStringLiteral("No rating stored: none of the selected tracks is in the library."));
  writes.finish(stored > 0 ? ratedText(stored, rating) + u'.' : QString());
  return writes.anyGone() && stored == 0 ? -1 : stored;
}

}  // namespace

void frmMain::createRatingControls(QGridLayout* grid) {
  auto* row = new QHBoxLayout();
  lblRateTrack = new QLabel(picId3);
  lblRateTrack->setObjectName(QStringLiteral("lblRateTrack"));
  lblRateTrack->setMinimumWidth(110);
  row->addWidget(lblRateTrack);
  // A click on an image starts the command of the images' name with the image's number.
  auto sixImages = [&](QVector<QLabel*>& images, const char* name, auto move) {
    for (int i = 0; i < 6; ++i) {
      auto* image = new QLabel(picId3);
      image->setObjectName(QString::fromLatin1(name));
      image->setProperty("index", i);
      image->setFixedSize(16, 16);
      image->setScaledContents(true);
      image->setCursor(Qt::PointingHandCursor);
      mainwindow::PanelEvents::attach(image, {[this, name, i] { runCommand(QString::fromLatin1(name), i); }, {},
                                              [this, move, i] { (this->*move)(i); }});
      images.append(image);
      row->addWidget(image);
    }
  };
  sixImages(imgRating, "imgRating", &frmMain::imgRating_MouseMove);
  row->addSpacing(12);
  lblMood = new QLabel(picId3);
  lblMood->setObjectName(QStringLiteral("lblMood"));
  lblMood->setMinimumWidth(100);
  // The rating's and the mood's names are shown as the characters they are, never as markup.
  for (QLabel* name : {lblRateTrack, lblMood}) name->setTextFormat(Qt::PlainText);
  row->addWidget(lblMood);
  sixImages(imgMood, "imgMood", &frmMain::imgMood_MouseMove);
  row->addStretch(1);

  // The hidden controls behind the stars: the rating and mood lists and their two buttons.
  cboRatings = new QComboBox(picId3);
  cboRatings->setObjectName(QStringLiteral("cboRatings"));
  cboMood = new QComboBox(picId3);
  cboMood->setObjectName(QStringLiteral("cboMood"));
  cmdSetRating = new QPushButton(QStringLiteral("Rate Track"), picId3);
  cmdSetRating->setObjectName(QStringLiteral("cmdSetRating"));
  cmdSetMood = new QPushButton(QStringLiteral("Set Mood"), picId3);
  cmdSetMood->setObjectName(QStringLiteral("cmdSetMood"));
  for (QWidget* hidden : {static_cast<QWidget*>(cboRatings), static_cast<QWidget*>(cboMood),
                          static_cast<QWidget*>(cmdSetRating), static_cast<QWidget*>(cmdSetMood)})
    hidden->setVisible(false);
  connect(cboRatings, &QComboBox::currentIndexChanged, this, [this] { cboRatings_Click(); });

  grid->addLayout(row, grid->rowCount(), 0, 1, -1);
  modGeneral::setRatingWindow(this);
}

void frmMain::Setup_Ratings() {
  try {
    app::RatingNames = modDB::StandardRatingNames();
    cboRatings->clear();
    cboRatings->addItem(QStringLiteral("None"), 0);
    for (int i = 1; i <= 6; ++i) {
      const QString& name = app::RatingNames[i];
      cboRatings->addItem(name, i);
      if (i - 1 < mnuPopup->mnRateTrack.size()) mnuPopup->mnRateTrack[i - 1]->setText(name);
      imgRating[i - 1]->setToolTip(QStringLiteral("Click to set Rating to ") + name);
    }
    cboRatings->setCurrentIndex(1);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Setup_Ratings"), kForm, true);
  }
}

void frmMain::Setup_moods() {
  try {
    app::MoodNames = modDB::StandardMoodNames();
    cboMood->clear();
    cboMood->addItems(app::MoodNames);
    for (int i = 1; i <= 6; ++i) imgMood[i - 1]->setToolTip(QStringLiteral("Click to set Mood to ") + app::MoodNames[i]);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Setup_moods"), kForm, true);
  }
}

void frmMain::SetRating(int rating) {
  try {
    const int n = storeRating(rating, false);
    if (n < 0) showStoredStats();  // not stored: the stars show what is
    if (n <= 0) return;  // nothing rated: the stars keep showing the track on display
    Display_FavorRating(2, false, rating);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("SetRating"), kForm, true);
  }
}

bool frmMain::SetMood(int mood) {
  modGeneral::UserCommand command(libraryWhat(QStringLiteral("mood")), modDB::DatabasePath);
  try {
    const int n = modListview::selectedFilesOrSayNone();
    TrackWrites writes(command);
    for (int i = 1; i <= n; ++i) {
      const int id = modListview::SelectedIDs.value(i);
      if (id == 0) continue;
      const modDB::Stored stored = modDB::Update_Record(id, QStringLiteral("mood"), QString::number(mood));
      if (!writes.note(stored, id, modListview::SelectedFiles.value(i))) {
        showStoredStats();  // the icons show the mood that is stored
        return false;
      }
      if (stored != modDB::Stored::Yes) continue;
      modGeneral::Set_StatusText(QStringLiteral("Set Mood To ") + moodName(mood) + QStringLiteral(" File ") +
                                 QString::number(i) + QStringLiteral(" of ") + QString::number(n));
    }
    if (!writes.anyGone()) return true;
    writes.finish(writes.stored() > 0 ? QStringLiteral("Set Mood To ") + moodName(mood) + QStringLiteral(" for ") +
                                            writes.storedName() + u'.'
                                      : QString());
    showStoredStats();
    return false;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("SetMood"), kForm, true);
    return false;
  }
}

void frmMain::showFavouriteState(bool favourite) {
  static const QColor red(Qt::red);
  if (favourite) {
    lblFavState->setText(QStringLiteral("Favourite: YES"));
    mainwindow::setLabelLook(lblFavState, &red, 10);
  } else {
    lblFavState->setText(QStringLiteral("Favourite: No"));
    mainwindow::setLabelLook(lblFavState, nullptr, 9);
  }
}

void frmMain::showStoredStats() {
  const int id = modListview::Get_SelectedID();
  const modDB::TrackStats stats = modDB::Get_TrackStats(id);
  showFavouriteState(stats.fav == 1);
  const int rating = stats.rating >= 0 && stats.rating <= 6 ? stats.rating : 0;
  {
    const QSignalBlocker quiet(cboRatings);
    cboRatings->setCurrentIndex(rating);
  }
  modGeneral::Show_RatingStars(rating);
  const int mood = stats.mood >= 0 && stats.mood <= 6 ? stats.mood : 0;
  cboMood->setCurrentIndex(mood);
  modGeneral::Show_MoodIcons(mood);
}

void frmMain::Display_FavorRating(int kind, bool on, int rating) {
  try {
    // Only the end state of the old flashing shows, so only the end state is drawn.
    static const QColor black(Qt::black);
    if (kind == 1) {
      lblFavState->setText(on ? QStringLiteral("Favorite: Yes") : QStringLiteral("Favorite: No"));
      mainwindow::setLabelLook(lblFavState, &black, 10);
    } else if (kind == 2) {
      modGeneral::Show_RatingStars(rating);
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Display_FavorRating"), kForm, true);
  }
}

bool frmMain::Add_Favorites() {
  modGeneral::UserCommand command(libraryWhat(QStringLiteral("favourite")), modDB::DatabasePath);
  try {
    // Without a selection nothing is stored, and the status bar says what it needs.
    const int n = modListview::selectedFilesOrSayNone();
    if (n == 0) return false;
    TrackWrites writes(command);
    for (int i = 1; i <= n; ++i) {
      const int id = modListview::SelectedIDs.value(i);
      if (id == 0) continue;  // a listed file the library does not hold has no statistics
      const modDB::Stored stored = modDB::Set_Stat(QStringLiteral("fav"), 1, id);
      // A favourite that was never rated counts as average.
      modDB::Stored rated = stored;
      if (stored == modDB::Stored::Yes && modDB::Get_Stat(QStringLiteral("rating"), id) == 0)
        rated = modDB::Set_Stat(QStringLiteral("rating"), 3, id);
      if (!writes.note(rated, id, modListview::SelectedFiles.value(i))) {
        showStoredStats();  // the panel shows what is stored, never the favourite that was not
        return false;
      }
      if (stored == modDB::Stored::Yes) Display_FavorRating(1, true, 0);
    }
    if (writes.stored() == 0 && !writes.anyGone()) {
      modGeneral::Set_StatusText(QStringLiteral("Nothing set as Favorite: none of the selected tracks is in the library."));
      return false;
    }
    if (!writes.anyGone()) return true;
    // Some tracks were gone: the command ends on what it stored and what it did not.
    writes.finish(writes.stored() > 0 ? QStringLiteral("Set ") + writes.storedName() + QStringLiteral(" as Favorite.")
                                      : QString());
    showStoredStats();
    return false;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Add_Favorites"), kForm, true);
    return false;
  }
}

bool frmMain::Remove_Favorites() {
  modGeneral::UserCommand command(libraryWhat(QStringLiteral("favourite")), modDB::DatabasePath);
  try {
    const int n = modListview::selectedFilesOrSayNone();
    if (n == 0) return false;
    TrackWrites writes(command);
    for (int i = 1; i <= n; ++i) {
      const int id = modListview::SelectedIDs.value(i);
      if (id == 0) continue;
      if (!writes.note(modDB::Set_Stat(QStringLiteral("fav"), 0, id), id, modListview::SelectedFiles.value(i)))
        return false;
    }
    if (writes.stored() == 0 && !writes.anyGone()) {
      modGeneral::Set_StatusText(QStringLiteral("Nothing removed as Favorite: none of the selected tracks is in the library."));
      return false;
    }
    if (!writes.anyGone()) return true;
    writes.finish(writes.stored() > 0 ? QStringLiteral("Removed ") + writes.storedName() + QStringLiteral(" as Favorite.")
                                      : QString());
    showStoredStats();
    return false;
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Remove_Favorites"), kForm, true);
    return false;
  }
}

void frmMain::imgRating_Click(int index) {
  try {
    // The stars show the new rating once it is stored (SetRating draws them).
    SetRating(index + 1);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("imgRating_Click"), kForm, true);
  }
}

void frmMain::imgRating_MouseMove(int index) {
  modGeneral::Set_StatusText(QStringLiteral("Set Rating to ") + ratingName(index + 1) +
                             QStringLiteral(" for selected files."));
}

void frmMain::imgMood_Click(int index) {
  try {
    const int mood = index + 1;
    // Without a selection the icons keep showing the track on display.
    if (modListview::selectedFilesOrSayNone() == 0) return;
    const int id = modListview::Get_SelectedID();
    if (modDB::Get_Mood(id) == mood) {
      const ui::Answer answer = ui::dialogs().message(
          QStringLiteral("The mood is already ") + moodName(mood) +
              QStringLiteral("\r\n\r\nDo you want to reset the mood to 0?"),
          QStringLiteral("Reset Mood"), ui::Buttons::YesNo, ui::Icon::Question);
      if (answer == ui::Answer::Yes) {
        modGeneral::UserCommand command(libraryWhat(QStringLiteral("mood")), modDB::DatabasePath);
        TrackWrites writes(command);
        writes.note(modDB::Update_Record(id, QStringLiteral("mood"), QStringLiteral("0")), id,
                    modListview::Get_SelectedFile());
        writes.finish(QString());
        // The icons show what is stored now, as the next click on the row would.
        if (command.failed()) showStoredStats();
        else modGeneral::Show_MoodIcons(0);
        return;
      }
    }
    if (SetMood(mood)) modGeneral::Show_MoodIcons(mood);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("imgMood_Click"), kForm, true);
  }
}

void frmMain::imgMood_MouseMove(int index) {
  modGeneral::Set_StatusText(QStringLiteral("Set Mood to ") + moodName(index + 1) +
                             QStringLiteral(" for selected files."));
}

void frmMain::mnRateTrack_Click(int index) {
  try {
    // The stars stay as they are: the popup rates the selection, not the track shown.
    const int rating = index + 1;
    storeRating(rating, true);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("mnRateTrack_Click"), kForm, true);
  }
}

void frmMain::cboRatings_Click() {
  try {
    if (cboRatings->currentIndex() < 0) return;
    Display_FavorRating(2, false, cboRatings->currentData().toInt());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cboRatings_Click"), kForm, true);
  }
}

void frmMain::cmdSetRating_Click() {
  try {
    if (cboRatings->currentIndex() < 0) return;
    SetRating(cboRatings->currentData().toInt());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSetRating_Click"), kForm, true);
  }
}

void frmMain::cmdSetMood_Click() {
  try {
    if (cboMood->currentIndex() < 0) return;
    SetMood(cboMood->currentIndex());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("cmdSetMood_Click"), kForm, true);
  }
}
