#include "tags/modGeneralTags.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "platform/base/VbConv.h"
#include "tags/clsID3.h"

namespace modGeneral {

bool Parse_FileNameToTag(const QString& file) {
  try {
    clsID3& tag = SharedTag();
    QString name = modFileFunctions::Get_FileName(file);
    if (!name.contains(QLatin1Char('-'))) return true;
    name.remove(QStringLiteral(".mp3"));
    const QStringList parts = name.split(QLatin1Char('-'));
    tag.Artist(vb::Trim(parts[0]));
    tag.Title(vb::Trim(parts[1]));
    tag.Album(parts.size() > 2 ? vb::Trim(parts[2]) : QStringLiteral("Unknown Album"));
    return true;
  } catch (...) {
    Report_Failure(QStringLiteral("Parse_FileNameToTag"), QStringLiteral("modGeneral"));
    return false;
  }
}

int Parse_FilenameToTrackNumber(const QString& text) {
  // Only the file's own name counts: the digits of its folders ("2004", "Disc 12") are the same
  // for every track in them and number none of them.
  const QStringView name = QStringView(text).mid(text.lastIndexOf(u'/') + 1);
  int result = 0;
  for (int n = 0; n <= 30; ++n)
    if (name.contains(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')))) result = n;
  return result;
}

}  // namespace modGeneral
