#pragma once
// The page renderer behind Write_HTMLPage, with what the page families add: they know which
// pages the site holds, so a page links only those and none of its links leads nowhere.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

struct RecordInfo;

namespace modExport::detail {

struct PageFlags {
  bool LinkArtist = false;
  bool LinkAlbum = false;
  bool ShowAlbumPicture = false;
  bool LinkYear = false;
  bool LinkGenre = false;
  bool RemoveAtoZ = false;
};

// The pages the site holds, so that a page links only those. A value whose page the site does not
// have (a track without an album, a name the value lists miss) is shown without a link.
struct SiteLinks {
  // False: every value is linked to the page named after it, and the A-to-Z table stays as
  // the template has it.
  bool known = false;
  // Case-folded value -> the value its page is named after ("abba" -> "ABBA" when the value
  // list holds "ABBA": the library does not tell the two apart).
  QHash<QString, QString> artists, albums, genres;
  QSet<qint64> years;
  // The letters (of "A" to "Z") that have a page; the A-to-Z table shows the others unlinked.
  QString letters;
  // A row counting 0 tracks shows its value without a link: that value has no page.
  bool unlinkUncounted = false;
  // Where a page that could not be written is noted (the first one kept) instead of telling
  // the user at once: a family tells it once, not for each of its pages.
  struct Failure {
    QString path, reason;
  };
  Failure* failure = nullptr;
  // The style sheets already copied beside the pages during this run, copied once only.
  QSet<QString>* copiedStyles = nullptr;
};

// The pages the families write from the library and value lists as they are now.
SiteLinks currentSiteLinks();
// The same into links, whose other settings stay.
void learnSite(SiteLinks& links);

bool writePage(const QString& templateName, const QString& outPath, const QVector<RecordInfo>& records,
               const PageFlags& flags, const SiteLinks& links);

}  // namespace modExport::detail
