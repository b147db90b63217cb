#include "mainwindow/modGeneralPanel.h"

#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modDB_Categories.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modSkins.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

namespace modGeneral {

namespace {

QPointer<frmMain> ratingWindow;

const QString kVideoSiteRoot = QStringLiteral("https://www.youtube.com");
const QString kEncyclopediaRoot = QStringLiteral("https://en.wikipedia.org");

// The folder the star and mood pictures are read from. It is looked up at every draw, not kept,
// so a skins folder made or removed while the program runs is seen at the next click.
QString pictureFolder() {
  const QString skins = modSkins::SkinsFolder();
  return skins.isEmpty() ? app::RootFolder + QStringLiteral("skins/") : skins;
}

// The star and mood pictures are shared by every skin (in the skins folder the skins come from)
// and read once: a row click draws twelve of them. A missing or unreadable picture is an empty
// one, so the stars are simply blank.
const QPixmap& picture(const QString& folder, const QString& name) {
  static QHash<QString, QPixmap> loaded;
  const QString path = folder + name;
  auto it = loaded.find(path);
  if (it == loaded.end()) {
    const QString real = modFileFunctions::findIgnoringCase(path);
    it = loaded.insert(path, real.isEmpty() ? QPixmap() : QPixmap(real));
  }
  return *it;
}

QString nameOf(const QStringList& names, const QStringList& standard, int value) {
  return (names.isEmpty() ? standard : names).value(value);
}

// Shows the six pictures, the first `on` of them with the "on" picture.
void drawSix(const QVector<QLabel*>& images, int on, const QString& onName, const QString& offName) {
  // One look for the folder serves both pictures.
  const QString folder = pictureFolder();
  const QPixmap& onPicture = picture(folder, onName);
  const QPixmap& offPicture = picture(folder, offName);
  // A picture or visibility that does not change is not set again: each change lays the panel
  // out anew, which is most of a row click.
  for (int i = 0; i < images.size(); ++i) {
    const QPixmap& wanted = i < on ? onPicture : offPicture;
    if (images[i]->pixmap().cacheKey() != wanted.cacheKey()) images[i]->setPixmap(wanted);
    if (images[i]->isHidden()) images[i]->setVisible(true);
  }
}

}  // namespace

void setRatingWindow(frmMain* window) { ratingWindow = window; }

void Show_RatingStars(int rating) {
  if (!ratingWindow) return;
  if (rating < 0 || rating > 6) rating = 0;
  drawSix(ratingWindow->imgRating, rating, QStringLiteral("ratingicon1.gif"), QStringLiteral("ratingicon2.gif"));
  ratingWindow->lblRateTrack->setText(QStringLiteral("Rating: ") +
                                      nameOf(app::RatingNames, modDB::StandardRatingNames(), rating));
}

void Show_MoodIcons(int mood) {
  if (!ratingWindow) return;
  const int shown = mood < 0 || mood > 6 ? 0 : mood;
  drawSix(ratingWindow->imgMood, shown, QStringLiteral("mood1.gif"), QStringLiteral("mood2.gif"));
  if (mood < 0 || mood > 6) return;
  ratingWindow->lblMood->setText(QStringLiteral("Mood: ") + nameOf(app::MoodNames, modDB::StandardMoodNames(), mood));
}

QString Show_AlbumCover(const QString& file) {
  try {
    const QString folder = modFileFunctions::Get_FolderPath(file);
    if (folder.isEmpty()) return {};
    const QString name = modFileFunctions::Get_LastFolderName(folder);
    const QString candidates[] = {name + QStringLiteral(".jpg"), QStringLiteral("cover.jpg"),
                                  QStringLiteral("folder.jpg")};
    // One look at the folder's names finds all three whatever their case (a row click should
    // not list the folder three times).
    QString found[3];
    if (const auto entries = modFileFunctions::listFolder(folder))
      for (const modFileFunctions::FolderEntry& entry : *entries) {
        if (entry.isFolder) continue;
        for (int i = 0; i < 3; ++i)
          if (entry.name.compare(candidates[i], Qt::CaseInsensitive) == 0 &&
              (found[i].isEmpty() || entry.name < found[i]))
            found[i] = entry.name;
      }
    for (const QString& entry : found)
      if (!entry.isEmpty() && modFileFunctions::FileExists(folder + entry)) return folder + entry;
    return {};
  } catch (...) {
    Report_Failure(QStringLiteral("Show_AlbumCover"), QStringLiteral("modGeneral"));
    return {};
  }
}

int Get_ComboIndex(const QComboBox* combo, const QString& text) {
  if (!combo) return -1;
  for (int i = 0; i < combo->count(); ++i)
    if (combo->itemText(i) == text) return i;
  return -1;
}

QString VideoSiteAddress(const QString& query) {
  // Encoded before it goes into the query, so "&", "#", "+" and "%" reach the site as typed.
  QUrlQuery items;
  items.addQueryItem(QStringLiteral("search_type"), QString());
  items.addQueryItem(QStringLiteral("search_query"), QString::fromLatin1(QUrl::toPercentEncoding(query)));
  items.addQueryItem(QStringLiteral("aq"), QStringLiteral("f"));
  QUrl url(kVideoSiteRoot + QStringLiteral("/results"));
  url.setQuery(items);
  return url.toString(QUrl::FullyEncoded);
}

QString EncyclopediaAddress(const QString& text) {
  QUrl url(kEncyclopediaRoot);
  url.setPath(QStringLiteral("/wiki/") + text, QUrl::DecodedMode);
  return url.toString(QUrl::FullyEncoded);
}

void Search_VideoSite(const QString& query) {
  if (query.isEmpty()) return;
  modFileFunctions::ExecuteFile(VideoSiteAddress(query));
}

void Search_Encyclopedia(const QString& text) {
  if (text.isEmpty()) return;
  modFileFunctions::ExecuteFile(EncyclopediaAddress(text));
}

}  // namespace modGeneral
