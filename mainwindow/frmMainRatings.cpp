// Ratings, moods and favourites of the selected tracks: the stars and mood icons of the tag
// panel, the list popup's "Rate Track(s)", and the favourite commands.

#include "mainwindow/frmMain.h"

#include "browser/TrackPopupMenu.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modGeneral.h"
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

namespace {

const QString kForm = QStringLiteral("frmMain");

QString ratingName(int rating) {
  return (app::RatingNames.isEmpty() ? modDB::StandardRatingNames() : app::RatingNames).value(rating);
}
QString moodName(int mood) {
  return (app::MoodNames.isEmpty() ? modDB::StandardMoodNames() : app::MoodNames).value(mood);
}

// Stores the rating for every selected track in the library (rows of no track are passed over
// but counted) and answers the count; with beep, one beep a stored track. Without a selection
// it says so and answers 0.
int storeRating(int rating, bool beep) {
  const int n = modListview::selectedFilesOrSayNone();
  for (int i = 1; i <= n; ++i) {
    const int id = modListview::SelectedIDs.value(i);
    if (id == 0) continue;
    modDB::Set_Stat(QStringLiteral("rating"), rating, id);
    modGeneral::Set_StatusText(QStringLiteral("Rated Track ") + ratingName(rating));
    if (beep) QApplication::beep();
  }
  return n;
}

void showRatedCount(int n, int rating) {
  modGeneral::Set_StatusText(QStringLiteral("Rated ") + QString::number(n) + QStringLiteral(" Tracks to ") +
                             ratingName(rating));
}

}  // namespace

void frmMain::createRatingControls(QGridLayout* grid) {
  auto* row = new QHBoxLayout();
  lblRateTrack = new QLabel(picId3);
  lblRateTrack->setObjectName(QStringLiteral("lblRateTrack"));
  lblRateTrack->setMinimumWidth(110);
  row->addWidget(lblRateTrack);
  auto sixImages = [&](QVector<QLabel*>& images, const char* name, auto click, auto move) {
    for (int i = 0; i < 6; ++i) {
      auto* image = new QLabel(picId3);
      image->setObjectName(QString::fromLatin1(name));
      image->setProperty("index", i);
      image->setFixedSize(16, 16);
      image->setScaledContents(true);
      image->setCursor(Qt::PointingHandCursor);
      mainwindow::PanelEvents::attach(image, {[this, click, i] { (this->*click)(i); }, {},
                                              [this, move, i] { (this->*move)(i); }});
      images.append(image);
      row->addWidget(image);
    }
  };
  sixImages(imgRating, "imgRating", &frmMain::imgRating_Click, &frmMain::imgRating_MouseMove);
  row->addSpacing(12);
  lblMood = new QLabel(picId3);
  lblMood->setObjectName(QStringLiteral("lblMood"));
  lblMood->setMinimumWidth(100);
  // The rating's and the mood's names are shown as the characters they are, never as markup.
  for (QLabel* name : {lblRateTrack, lblMood}) name->setTextFormat(Qt::PlainText);
  row->addWidget(lblMood);
  sixImages(imgMood, "imgMood", &frmMain::imgMood_Click, &frmMain::imgMood_MouseMove);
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
  connect(cmdSetRating, &QPushButton::clicked, this, [this] { cmdSetRating_Click(); });
  connect(cmdSetMood, &QPushButton::clicked, this, [this] { cmdSetMood_Click(); });
  for (int i = 0; i < mnuPopup->mnRateTrack.size(); ++i)
    connect(mnuPopup->mnRateTrack[i], &QAction::triggered, this, [this, i] { mnRateTrack_Click(i); });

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
    if (n == 0) return;  // nothing rated: the stars keep showing the track on display
    Display_FavorRating(2, false, rating);
    showRatedCount(n, rating);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("SetRating"), kForm, true);
  }
}

void frmMain::SetMood(int mood) {
  try {
    const int n = modListview::selectedFilesOrSayNone();
    for (int i = 1; i <= n; ++i) {
      const int id = modListview::SelectedIDs.value(i);
      if (id == 0) continue;
      modDB::Update_Record(id, QStringLiteral("mood"), QString::number(mood));
      modGeneral::Set_StatusText(QStringLiteral("Set Mood To ") + moodName(mood) + QStringLiteral(" File ") +
                                 QString::number(i) + QStringLiteral(" of ") + QString::number(n));
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("SetMood"), kForm, true);
  }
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

void frmMain::Add_Favorites() {
  try {
    const int n = modListview::Get_SelectedFiles();
    for (int i = 1; i <= n; ++i) {
      const int id = modListview::SelectedIDs.value(i);
      modDB::Set_Stat(QStringLiteral("fav"), 1, id);
      Display_FavorRating(1, true, 0);
      // A favourite that was never rated counts as average.
      if (modDB::Get_Stat(QStringLiteral("rating"), id) == 0) modDB::Set_Stat(QStringLiteral("rating"), 3, id);
    }
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Add_Favorites"), kForm, true);
  }
}

void frmMain::Remove_Favorites() {
  try {
    const int n = modListview::Get_SelectedFiles();
    for (int i = 1; i <= n; ++i) modDB::Set_Stat(QStringLiteral("fav"), 0, modListview::SelectedIDs.value(i));
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Remove_Favorites"), kForm, true);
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
        modDB::Update_Record(id, QStringLiteral("mood"), QStringLiteral("0"));
        // The icons show what is stored now, as the next click on the row would.
        modGeneral::Show_MoodIcons(0);
        return;
      }
    }
    modGeneral::Show_MoodIcons(mood);
    SetMood(mood);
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
    if (const int n = storeRating(rating, true); n > 0) showRatedCount(n, rating);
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
