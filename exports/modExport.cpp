// The text listing and the web pages made from the HTML templates.

#include "exports/ExportFile.h"
#include "exports/PageWriter.h"
#include "exports/XmlText.h"
#include "exports/modExport.h"

#include "core/AppGlobals.h"
#include "core/DataFolder.h"
#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "library/modDB.h"
#include "platform/base/Dialogs.h"
#include "platform/base/VbError.h"

#include <QFile>
#include <QLocale>
#include <QUrl>

#include <optional>

namespace modExport {

namespace {

const QLatin1String kModule("modExport");
const QLatin1String kStartRow("<COMMENT>STARTROW</COMMENT>");
const QLatin1String kEndRow("<COMMENT>ENDROW</COMMENT>");
const QLatin1String kAlbumPic("<COMMENT>ALBUMPIC</COMMENT>");
const QLatin1String kAtoZStart("<comment>ATOZTABLESTART</comment>");
const QLatin1String kAtoZEnd("<comment>ATOZTABLEEND</comment>");

QString templatePath(const QString& name) { return app::runtimeFile(QStringLiteral("templates/") + name + QStringLiteral(".htm")); }

// A tag value as page text: escaped, without the characters the XML exports drop (controls,
// noncharacters), which a page would otherwise carry raw.
QString html(const QString& value) {
  const QString text = exports::dropNonXmlChars(value);
  for (QChar c : text) {
    const char16_t u = c.unicode();
    if (u == '<' || u == '>' || u == '&' || u == '"') return text.toHtmlEscaped();
  }
  return text;
}

// A link target for a local file: a file URL with everything but letters, digits, "-._~" and
// "/" percent-encoded (UTF-8, capital hex digits), so that no character of a name can end the
// attribute. Made in one buffer: a page of the site links a file on every row.
QString fileUrl(const QString& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  static constexpr QLatin1String kScheme("file://");
  const QByteArray utf8 = path.toUtf8();
  QString out(kScheme.size() + utf8.size() * 3, Qt::Uninitialized);
  char16_t* d = reinterpret_cast<char16_t*>(out.data());
  for (char c : kScheme) *d++ = char16_t(c);
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~' || b == '/') {
      *d++ = char16_t(b);
    } else {
      *d++ = u'%';
      *d++ = char16_t(kHex[b >> 4]);
      *d++ = char16_t(kHex[b & 15]);
    }
  }
  out.truncate(d - reinterpret_cast<const char16_t*>(out.constData()));
  return out;
}

// The text linked to the page of the families named after pageValue: its safe name,
// percent-encoded. An empty value (a track without an album, say) has no page, so no link.
QString namedPageLink(const QString& name, const QString& text) {
  if (name.isEmpty()) return html(text);
  return Make_HTMLLink(QString::fromLatin1(QUrl::toPercentEncoding(name + QStringLiteral(".htm"))), html(text));
}

QString valueLink(const QString& value) { return namedPageLink(detail::pageName(value), value); }

// The value linked to its page when the site has one (every value when the site is not known).
QString siteLink(const detail::SiteLinks& links, const QHash<QString, QString>& pages, const QString& value) {
  if (!links.known) return valueLink(value);
  const auto it = pages.constFind(value.toCaseFolded());
  return it == pages.cend() ? html(value) : namedPageLink(detail::sitePageName(links, *it), value);
}

// A token and its (already escaped) value.
struct Token {
  QLatin1String name;
  QString value;
};

// Fills the tokens in one pass over the text: a value is never searched for tokens again.
QString fillTokens(const QString& text, const std::vector<Token>& tokens) {
  QString out;
  const qsizetype n = text.size();
  qsizetype from = 0;
  for (qsizetype i = text.indexOf(QLatin1Char('$')); i >= 0 && i < n; i = text.indexOf(QLatin1Char('$'), i)) {
    const Token* hit = nullptr;
    for (const Token& t : tokens) {
      if (QStringView(text).mid(i).startsWith(t.name) && (!hit || t.name.size() > hit->name.size())) hit = &t;
    }
    if (!hit) {
      ++i;
      continue;
    }
    out += QStringView(text).mid(from, i - from);
    out += hit->value;
    i += hit->name.size();
    from = i;
  }
  out += QStringView(text).mid(from);
  return out;
}

// A text whose tokens were found once, as fillTokens finds them: UTF-8 pieces between token
// slots. Filling it for row after row gives what fillTokens gives, without looking through the
// text again for each row.
class FilledText {
public:
  FilledText(const QString& text, const std::vector<QLatin1String>& names) {
    const qsizetype n = text.size();
    qsizetype from = 0;
    for (qsizetype i = text.indexOf(QLatin1Char('$')); i >= 0 && i < n; i = text.indexOf(QLatin1Char('$'), i)) {
      int hit = -1;
      for (int t = 0; t < int(names.size()); ++t) {
        if (QStringView(text).mid(i).startsWith(names[t]) && (hit < 0 || names[t].size() > names[hit].size())) hit = t;
      }
      if (hit < 0) {
        ++i;
        continue;
      }
      pieces_.push_back(QStringView(text).mid(from, i - from).toUtf8());
      slots_.push_back(hit);
      i += names[hit].size();
      from = i;
    }
    pieces_.push_back(QStringView(text).mid(from).toUtf8());
  }

  // The text with each token replaced by values[its index among the names].
  void append(QByteArray& out, const std::vector<QString>& values) const {
    for (size_t k = 0; k < slots_.size(); ++k) {
      out += pieces_[k];
      exports::appendUtf8(out, values[size_t(slots_[k])]);
    }
    out += pieces_.back();
  }

private:
  std::vector<QByteArray> pieces_;  // one more than the slots
  std::vector<int> slots_;
};

// The row tokens of a page, in the order of writePage's values, then the page tokens (as
// pageTokens gives them).
const std::vector<QLatin1String>& pageRowNames() {
  static const std::vector<QLatin1String> names{
      QLatin1String("$num$"),       QLatin1String("$file$"),      QLatin1String("$artist$"),
      QLatin1String("$track$"),     QLatin1String("$album$"),     QLatin1String("$genre$"),
      QLatin1String("$year$"),      QLatin1String("$playcount$"), QLatin1String("$rating$"),
      QLatin1String("$numtrack$"),  QLatin1String("$currentuser"), QLatin1String("$date"),
      QLatin1String("$totalsongs"), QLatin1String("$letter")};
  return names;
}

std::vector<Token> pageTokens(int total, const QString& letter) {
  return {{QLatin1String("$currentuser"), html(app::UserName)},
          {QLatin1String("$date"), html(QLocale().toString(app::today(), QLocale::ShortFormat))},
          {QLatin1String("$totalsongs"), QString::number(total)},
          {QLatin1String("$letter"), html(letter)}};
}

// The page's bytes (UTF-8, ending with CR LF): every occurrence of the row block becomes the
// rows; everything else gets the page tokens. The rows' own text is not looked at again.
QByteArray assemblePage(const QString& text, const QString& block, const QByteArray& rows,
                        const std::vector<Token>& page) {
  if (block.isEmpty()) return fillTokens(text, page).toUtf8() + "\r\n";
  QByteArray out;
  out.reserve(text.size() * 3 + rows.size() * (text.count(block) + 1) + 2);
  qsizetype from = 0;
  for (qsizetype at = text.indexOf(block); at >= 0; at = text.indexOf(block, from)) {
    out += fillTokens(text.mid(from, at - from), page).toUtf8();
    out += rows;
    from = at + block.size();
  }
  out += fillTokens(text.mid(from), page).toUtf8();
  out += "\r\n";
  return out;
}

// The A-to-Z table with the links of letters that have no page taken out (the letter stays).
void unlinkAtoZ(QString& text, const QString& siteLetters) {
  const qsizetype start = text.indexOf(kAtoZStart);
  const qsizetype end = text.indexOf(kAtoZEnd);
  if (start < 0 || end < start) return;
  QString table = text.mid(start, end - start);
  for (char16_t c = u'A'; c <= u'Z'; ++c) {
    const QChar letter(c);
    if (siteLetters.contains(letter)) continue;
    table.replace(QStringLiteral("<a href=\"") + letter + QStringLiteral(".htm\">") + letter + QStringLiteral("</a>"),
                  QString(letter));
  }
  text.replace(start, end - start, table);
}

enum class RowBlock { Found, Missing, EndFirst };

RowBlock findRowBlock(const QString& text, QString& block) {
  block.clear();
  const qsizetype start = text.indexOf(kStartRow);
  const qsizetype end = text.indexOf(kEndRow);
  if (start < 0 || end < 0) return RowBlock::Missing;
  if (end < start) return RowBlock::EndFirst;
  block = text.mid(start + kStartRow.size(), end - start - kStartRow.size());
  return RowBlock::Found;
}

}  // namespace

QString Make_HTMLLink(const QString& target, const QString& text) {
  return QStringLiteral("<a href=\"") + target + QStringLiteral("\"> ") + text + QStringLiteral("</a>");
}

QString Make_ImageTag(const QString& path) { return QStringLiteral("<img src=\"") + path + QStringLiteral("\">"); }

namespace {

// The user's covers in the data folder, then any shipped beside the program.
QStringList coverFolders() {
  const QString covers = QStringLiteral("templates/album_covers/");
  return {app::RootFolder + covers, app::programFolder() + covers};
}

QString findCoverIn(const QString& album, const QString& artist, const QStringList& folders) {
  if (folders.isEmpty()) return QString();
  const QString names[] = {album + QStringLiteral(".jpg"), artist + QStringLiteral("-") + album + QStringLiteral(".jpg"),
                           artist + QStringLiteral(".jpg")};
  for (const QString& name : names) {
    const QString safe = modFileFunctions::safeName(name, false);
    if (safe.isEmpty()) continue;
    for (const QString& folder : folders) {
      const QString found = modFileFunctions::findIgnoringCase(folder + safe);
      if (!found.isEmpty() && modFileFunctions::FileExists(found)) return found;
    }
  }
  return QString();
}

}  // namespace

QString Find_AlbumCover(const QString& album, const QString& artist) {
  return findCoverIn(album, artist, coverFolders());
}

QString Remove_AtoZTable(QString& text) {
  const qsizetype start = text.indexOf(kAtoZStart);
  const qsizetype end = text.indexOf(kAtoZEnd);
  if (start < 0 || end < 0 || end < start) return text;
  const QString cut = text.mid(start, end - start);
  text.remove(cut);
  return text;
}

void Remove_Ampersands(exports::ListRow& row) {
  for (QString* field : {&row.path, &row.fileName, &row.artist, &row.track, &row.album, &row.genre})
    field->remove(QLatin1Char('&'));
}

bool ExportListingToTextFile(const QString& path, int* brokenLines) {
  try {
    QStringList lines{QStringLiteral("Vexo 2 - Text Listing"), QString()};
    for (const exports::ListRow& row : exports::listRows()) {
      if (row.fileName.contains(u'\n') || row.fileName.contains(u'\r')) {
        if (brokenLines) ++*brokenLines;
        continue;
      }
      lines << row.fileName;
    }
    QByteArray out;
    for (const QString& line : lines) out += line.toUtf8() + "\r\n";
    return exports::writeExportFile(path, out);
  } catch (...) {
    exports::tellListNotExported(QStringLiteral("ExportListingToTextFile"));
    return false;
  }
}

bool ExportToHTML(const QString& templateName, const QString& path) {
  try {
    const QString file = templatePath(templateName);
    if (!modFileFunctions::FileExists(file)) {
      modGeneral::tellJobFailure(QStringLiteral("Template not Foound."), QStringLiteral("Template not Foound."), ui::Icon::Warning);
      return false;
    }
    if (!modFileFunctions::Read_FileText(file)) {
      modGeneral::tellJobFailure(QStringLiteral("The template could not be read:\r\n") + file,
                                 QStringLiteral("The template could not be read."), ui::Icon::Warning);
      return false;
    }
    const QString text = modFileFunctions::FileText;
    modFileFunctions::FileText.clear();
    QString block;
    if (findRowBlock(text, block) == RowBlock::EndFirst) {
      modGeneral::tellJobFailure(
          QStringLiteral("The template's end-of-rows marker comes before its start-of-rows marker:\r\n") + file,
          QStringLiteral("The template could not be used."), ui::Icon::Warning);
      return false;
    }
    const QVector<exports::ListRow> rows = exports::listRows();
    const std::vector<Token> page = pageTokens(static_cast<int>(rows.size()), QString());
    enum { Num, File, Artist, Track, Album, Genre, Year, Playcount, Rating };
    std::vector<QLatin1String> names{QLatin1String("$num$"),   QLatin1String("$file$"),      QLatin1String("$artist$"),
                                     QLatin1String("$track$"), QLatin1String("$album$"),     QLatin1String("$genre$"),
                                     QLatin1String("$year$"),  QLatin1String("$playcount$"), QLatin1String("$rating$")};
    std::vector<QString> values(names.size());
    for (const Token& t : page) {
      names.push_back(t.name);
      values.push_back(t.value);
    }
    const FilledText rowText(block, names);

    // The page goes to the file as it is made, a chunk at a time.
    exports::FileSet out;
    const int f = out.open(path);
    if (f < 0) return out.commit();
    exports::ChunkedFile pageFile(out, f);
    QByteArray& chunk = pageFile.bytes;
    auto writeRows = [&] {
      int number = 0;
      for (const exports::ListRow& r : rows) {
        values[Num] = QString::number(++number);
        values[File] = Make_HTMLLink(fileUrl(r.path), html(r.fileName));
        values[Artist] = html(r.artist);
        values[Track] = html(r.track);
        values[Album] = html(r.album);
        values[Genre] = html(r.genre);
        values[Year] = html(r.year);
        values[Playcount] = html(r.playcount);
        values[Rating] = html(r.rating);
        rowText.append(chunk, values);
        pageFile.filled();
      }
    };
    // Every occurrence of the row block becomes the rows; everything else gets the page tokens.
    qsizetype from = 0;
    if (!block.isEmpty()) {
      for (qsizetype at = text.indexOf(block); at >= 0; at = text.indexOf(block, from)) {
        exports::appendUtf8(chunk, fillTokens(text.mid(from, at - from), page));
        writeRows();
        from = at + block.size();
      }
    }
    exports::appendUtf8(chunk, fillTokens(text.mid(from), page));
    chunk += "\r\n";
    pageFile.flush();
    return out.commit();
  } catch (...) {
    exports::tellListNotExported(QStringLiteral("ExportToHTML"));
    return false;
  }
}

bool Write_HTMLPage(const QString& templateName, const QString& outPath, const QVector<RecordInfo>& records,
                    bool LinkArtist, bool LinkAlbum, bool ShowAlbumPicture, bool LinkYear, bool LinkGenre,
                    bool RemoveAtoZ) {
  return detail::writePage(templateName, outPath, records,
                           {LinkArtist, LinkAlbum, ShowAlbumPicture, LinkYear, LinkGenre, RemoveAtoZ}, {});
}

namespace detail {

QString pageName(const QString& value) { return modFileFunctions::safeName(exports::dropNonXmlChars(value), false); }

struct PageRun::Data {
  struct Template {
    QString text;   // as read
    QString block;  // the row block; empty when there is none
    FilledText rowText;
    // The text with its A-to-Z table handled, by how it was handled.
    QHash<QString, QString> prepared;
  };
  QHash<QString, Template> templates;       // by name
  std::optional<QStringList> coverFolders;  // those that exist (in any case)
  // Values linked to their pages, as siteLink and valueLink link them.
  QHash<QString, QString> artistLinks, albumLinks, genreLinks;
  QHash<int, QString> yearLinks;
  QSet<QString> writableFolders;
  QSet<QString> copiedStyles;
};

PageRun::PageRun() : data(std::make_unique<Data>()) {}
PageRun::~PageRun() = default;

bool writePage(const QString& templateName, const QString& outPath, const QVector<RecordInfo>& records,
               const PageFlags& flags, const SiteLinks& links) {
  const auto [LinkArtist, LinkAlbum, ShowAlbumPicture, LinkYear, LinkGenre, RemoveAtoZ] = flags;
  try {
    PageRun::Data* run = links.run ? links.run->data.get() : nullptr;
    // The template, read once a run.
    std::optional<PageRun::Data::Template> own;
    PageRun::Data::Template* page = nullptr;
    if (run) {
      const auto known = run->templates.find(templateName);
      if (known != run->templates.end()) page = &*known;
    }
    if (!page) {
      const QString file = templatePath(templateName);
      if (!modFileFunctions::FileExists(file)) {
        modGeneral::tellJobFailure(QStringLiteral("Template not Found."), QStringLiteral("Template not Found."), ui::Icon::Warning);
        return false;
      }
      if (!modFileFunctions::Read_FileText(file)) return false;
      QString text = modFileFunctions::FileText;
      modFileFunctions::FileText.clear();
      QString block;
      findRowBlock(text, block);  // a template without a usable row block is written without rows
      FilledText rowText(block, pageRowNames());
      PageRun::Data::Template read{std::move(text), std::move(block), std::move(rowText), {}};
      page = run ? &*run->templates.insert(templateName, std::move(read)) : &own.emplace(std::move(read));
    }
    const QString& block = page->block;

    const int n = static_cast<int>(records.size()) - 1;
    const RecordInfo* first = n >= 1 ? &records[1] : nullptr;
    const std::vector<Token> pageValues = pageTokens(std::max(n, 0), first ? first->artist.left(1) : QString());
    enum { Num, File, Artist, Track, Album, Genre, Year, Playcount, Rating, NumTrack };
    std::vector<QString> values(size_t(NumTrack) + 1);
    for (const Token& t : pageValues) values.push_back(t.value);
    // A value linked as siteLink links it, once a run.
    auto linked = [&](QHash<QString, QString>* made, const QHash<QString, QString>& pages, const QString& value) {
      if (!made) return siteLink(links, pages, value);
      auto it = made->constFind(value);
      if (it == made->cend()) it = made->insert(value, siteLink(links, pages, value));
      return *it;
    };
    auto yearLink = [&](int year) {
      if (!run) return valueLink(QString::number(year));
      auto it = run->yearLinks.constFind(year);
      if (it == run->yearLinks.cend()) it = run->yearLinks.insert(year, valueLink(QString::number(year)));
      return *it;
    };
    QByteArray rowsText;
    for (int i = 1; i <= n && !block.isEmpty(); ++i) {
      const RecordInfo& r = records[i];
      const QString rating = r.rating >= 0 && r.rating < app::RatingNames.size() ? app::RatingNames[r.rating]
                                                                                 : QString::number(r.rating);
      values[Num] = QString::number(i);
      values[File] = Make_HTMLLink(fileUrl(r.file), html(modFileFunctions::Get_FileName(r.file)));
      values[Artist] = LinkArtist && !(links.unlinkUncounted && r.playcount == 0)
                           ? linked(run ? &run->artistLinks : nullptr, links.artists, r.artist) : html(r.artist);
      values[Track] = html(r.track);
      values[Album] = LinkAlbum ? linked(run ? &run->albumLinks : nullptr, links.albums, r.album) : html(r.album);
      values[Genre] = LinkGenre ? linked(run ? &run->genreLinks : nullptr, links.genres, r.genre) : html(r.genre);
      // Year 0 is a track without a year: no page of it unless the site has one.
      values[Year] = LinkYear && (links.known ? links.years.contains(r.year) : r.year != 0) ? yearLink(r.year)
                                                                                            : QString::number(r.year);
      values[Playcount] = QString::number(r.playcount);
      values[Rating] = html(rating);
      values[NumTrack] = QString::number(r.playcount);
      page->rowText.append(rowsText, values);
      app::handlePendingEvents();
    }
    QString cover;  // looked for only where the template has a place for it
    if (ShowAlbumPicture && first && page->text.contains(kAlbumPic)) {
      if (run && !run->coverFolders) {
        QStringList found;
        for (const QString& folder : coverFolders())
          if (!modFileFunctions::findIgnoringCase(folder).isEmpty()) found << folder;
        run->coverFolders = found;
      }
      cover = findCoverIn(first->album, first->artist, run ? *run->coverFolders : coverFolders());
    }
    // The template with its cover and its A-to-Z table; without a cover the same for every page
    // of the run, so made once.
    auto prepare = [&](QString text) {
      if (!cover.isEmpty()) text.replace(kAlbumPic, Make_ImageTag(fileUrl(cover)));
      if (RemoveAtoZ) Remove_AtoZTable(text);
      else if (links.known) unlinkAtoZ(text, links.letters);
      return text;
    };
    QString made;
    const QString* text = &made;
    if (run && cover.isEmpty()) {
      const QString how = RemoveAtoZ ? QStringLiteral("-") : links.known ? QStringLiteral("+") + links.letters : QString();
      auto it = page->prepared.constFind(how);
      if (it == page->prepared.cend()) it = page->prepared.insert(how, prepare(page->text));
      text = &*it;
    } else {
      made = prepare(page->text);
    }
    QString reason;
    if (!exports::writeRemakeableFile(outPath, assemblePage(*text, block, rowsText, pageValues), &reason,
                                      run ? &run->writableFolders : nullptr)) {
      if (!links.failure) exports::reportWriteFailure(outPath, reason);
      else if (links.failure->path.isEmpty()) *links.failure = {outPath, reason};
      return false;
    }

    const QString styleCopy =
        modFileFunctions::Get_FolderPath(outPath) + QStringLiteral("style") + templateName + QStringLiteral(".css");
    if (run && run->copiedStyles.contains(styleCopy)) return true;
    const QString style = app::runtimeFile(QStringLiteral("templates/style") + templateName + QStringLiteral(".css"));
    QFile css(style);
    if (css.open(QIODevice::ReadOnly) && exports::writeRemakeableFile(styleCopy, css.readAll()) && run)
      run->copiedStyles.insert(styleCopy);
    return true;
  } catch (...) {
    if (links.failure) {
      // A page of a run: the run tells its first failure once, at its end.
      vb::captureCurrentException();
      if (links.failure->path.isEmpty())
        *links.failure = {outPath, vb::errorText(QStringLiteral("Write_HTMLPage"), kModule)};
      vb::Err().Clear();
    } else {
      modGeneral::tellJobFailure(QStringLiteral("Could not write the file:\r\n") + outPath,
                                 QStringLiteral("Could not write ") + outPath, QStringLiteral("Write_HTMLPage"), kModule);
    }
    return false;
  }
}

}  // namespace detail

}  // namespace modExport
