#pragma once
// The tag panel's shared routines: the stars and mood icons of the clicked track, the cover
// beside a file, the combo look-up and the two web look-ups.

#include <QString>

class QComboBox;
class frmMain;

namespace modGeneral {

// The window whose stars, mood icons and labels the two routines below draw (the main window
// registers itself when it makes them; nothing is drawn while none is registered).
void setRatingWindow(frmMain* window);

// All six stars shown, the first `rating` filled; "Rating: " and the rating's name. A rating
// outside 0 to 6 (one that could not be read) is shown as 0.
void Show_RatingStars(int rating);
// All six icons shown, the first `mood` on; "Mood: " and the mood's name unless the mood is -1.
void Show_MoodIcons(int mood);

// The cover picture beside the file: the picture named after its folder, "cover.jpg" or
// "folder.jpg" there (names found whatever their case; an empty file does not count); "" when
// there is none.
QString Show_AlbumCover(const QString& file);

// The first entry whose text is exactly the text; -1 when none.
int Get_ComboIndex(const QComboBox* combo, const QString& text);

// The video site's search for the query (always opened, even for " - ") and the encyclopedia's
// article on the text (nothing for an empty text), each value percent-encoded.
QString VideoSiteAddress(const QString& query);
QString EncyclopediaAddress(const QString& text);
void Search_VideoSite(const QString& query);
void Search_Encyclopedia(const QString& text);

}  // namespace modGeneral
