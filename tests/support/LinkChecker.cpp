/*
 * Finds links in page text with a regular expression, not an HTML parser, and looks each one up on
 * disk. brokenLinks reads the pages lying directly in the folder, passes their text to
 * relativeLinks, and reduces each returned link to a file name. The report keeps the link as
 * written, and a page that cannot be opened gets an entry of its own.
 */
#include "tests/support/LinkChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace testing_support {

QStringList relativeLinks(const QString& html) {
  // Quoted (either quote) or bare attribute values, names in any case.
  static const QRegularExpression attr(
      QStringLiteral(R"re((?:^|[\s<])(?:href|src)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:"));
  QStringList links;
  for (auto it = attr.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QString link = m.captured(1);
    if (link.isNull()) link = m.captured(2);
    if (link.isNull()) link = m.captured(3);
    if (link.startsWith(u'#') || link.startsWith(u'/') || scheme.match(link).hasMatch()) continue;
    links << link;
  }
  return links;
}

QStringList brokenLinks(const QString& folder) {
  QStringList broken;
  const QDir dir(folder);
  for (const QFileInfo& page : dir.entryInfoList({QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files)) {
    QFile f(page.absoluteFilePath());
    if (!f.open(QIODevice::ReadOnly)) {
      broken << page.fileName() + QStringLiteral(": (unreadable page)");
      continue;
    }
    const QString html = QString::fromUtf8(f.readAll());
    for (const QString& link : relativeLinks(html)) {
      QString target = link;
      // Both cuts come before the percent-decoding, so an encoded mark stays in the name:
      // a%23b.htm?x=1#top is cut to a%23b.htm and then decoded to a#b.htm.
      target.truncate(target.indexOf(u'#') < 0 ? target.size() : target.indexOf(u'#'));
      target.truncate(target.indexOf(u'?') < 0 ? target.size() : target.indexOf(u'?'));
      // Entities first, as the browser reads the attribute, then the address's own encoding.
      target.replace(QStringLiteral("&quot;"), QStringLiteral("\"")).replace(QStringLiteral("&#39;"), QStringLiteral("'"));
      // Last of the entities, or &amp;quot; would end as a quote instead of the text &quot;.
      target.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
      target = QUrl::fromPercentEncoding(target.toUtf8());
      if (target.isEmpty() || !QFileInfo(dir.filePath(target)).isFile()) broken << page.fileName() + QStringLiteral(": ") + link;
    }
  }
  return broken;
}

}  // namespace testing_support
