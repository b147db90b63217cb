#pragma once
// How vexo2 uses the shared tag object for the main window's tag panel: reading a file into it,
// showing its fields in the panel and writing the panel back into the file.
//
// The panel itself is a window's business; the window registers it here, so the routines can be
// called (and tested) without one.

#include <QString>

class clsID3;

namespace modID3v2Tags {

// What the tag panel shows: the texts of txtTitle, txtArtist, txtAlbum, cboGenre, txtTrackNum,
// txtYear and txtComment.
struct TagPanelValues {
  QString Title, Artist, Album, Genre, TrackNum, Year, Comment;
};

class TagPanel {
public:
  virtual ~TagPanel() = default;
  virtual TagPanelValues panelValues() const = 0;
  virtual void showValues(const TagPanelValues& values) = 0;
};

// The window that shows the tag panel registers it; nullptr when it goes away.
void setTagPanel(TagPanel* panel);
TagPanel* tagPanel();

// Reads the file into SharedTag; false only when the read raised a failure (not reported).
bool Read_ID3TagInfo(const QString& file);
// Reads the file into SharedTag and shows its fields in the tag panel. Failures reach the caller.
void Show_ID3TagInfo(const QString& file);
// Shows the fields of SharedTag, as last read, in the tag panel.
void showSharedTag();
// Reads the file into SharedTag (so the fields the panel does not show keep the file's values),
// copies the panel into it and writes the tags. A failure is reported and the file stays as it
// was; the result says whether the tags were written.
bool Save_ID3TagInfo(const QString& file);
// The text the genre box shows: the table's name of the number, or the free text when the number
// is Other or Unknown and there is a text.
QString Get_GenreText(const clsID3& tag, int id, const QString& text);

}  // namespace modID3v2Tags

namespace modID3v2Tags {
// Lets the file helpers name folders after a file's tag (artist, album, year, genre), read
// through SharedTag, or after its file name when the tag has no value.
void installFolderTagSource();
}  // namespace modID3v2Tags
