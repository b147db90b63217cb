// The page families: many pages of the library written into temp/ at once.
#include "exports/modExport.h"

namespace modExport {

void Export_ArtistPages() {}
void Export_AlbumPages(const QString& templateName) { Q_UNUSED(templateName); }
void Export_YearPages() {}
void Export_GenrePages() {}
void Export_LetterPages() {}
void Export_StatsPages() {}
void Export_TrackCountPage(const QString& field) { Q_UNUSED(field); }

}  // namespace modExport
