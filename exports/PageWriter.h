#pragma once
// The page renderer behind Write_HTMLPage, with what the page families add: they know which
// pages the site holds, so a page links only those and none of its links leads nowhere.

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>

#include <memory>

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

// What the pages of one run share, read or looked up once instead of for each page: the
// templates as read and prepared, the cover folders that exist, the links already made, the
// folders already found writable and the style sheets already copied. A run takes seconds; a
// template or folder changed while it runs is seen by the next run.
class PageRun {
public:
  PageRun();
  ~PageRun();
  PageRun(const PageRun&) = delete;
  PageRun& operator=(const PageRun&) = delete;
  struct Data;
  const std::unique_ptr<Data> data;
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
  // Case-folded value -> the name of its page, for the values whose plain page name (pageName)
  // is also that of another value: each of them gets a page of its own (see learnSite).
  QHash<QString, QString> ownNames;
  // A row counting 0 tracks shows its value without a link: that value has no page.
  bool unlinkUncounted = false;
  // Where a page that could not be written is noted (the first one kept) instead of telling
  // the user at once: a family tells it once, not for each of its pages.
  struct Failure {
    QString path, reason;
  };
  Failure* failure = nullptr;
  // The run the page belongs to (none: a page of its own, everything looked up for it).
  PageRun* run = nullptr;
};

// The file name (without ".htm") of the page of a value: safe as a name, without the characters
// the XML exports drop; empty when the value cannot name a file ("." or "..").
QString pageName(const QString& value);

// The file name (without ".htm") of a value's page on the site: its plain name, unless another
// value's page has that name too.
QString sitePageName(const SiteLinks& links, const QString& value);

// The pages the families write from the library and value lists as they are now.
SiteLinks currentSiteLinks();
// The same into links, whose other settings stay.
void learnSite(SiteLinks& links);

bool writePage(const QString& templateName, const QString& outPath, const QVector<RecordInfo>& records,
               const PageFlags& flags, const SiteLinks& links);

}  // namespace modExport::detail
