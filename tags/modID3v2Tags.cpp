/*
 * Moves tag fields between files, SharedTag and the registered panel. Each read replaces what
 * SharedTag holds, so the display and the folder naming work on whichever file was read last. The
 * panel is not owned here and may be null: showing then does nothing, while saving counts as a
 * failure.
 */
#include "tags/modID3v2Tags.h"

#include "core/modFileFunctions.h"
#include "core/modGeneral.h"
#include "tags/modGeneralTags.h"
#include "platform/base/VbError.h"
#include "tags/clsID3.h"

namespace modID3v2Tags {

namespace {
TagPanel*& registeredPanel() {
  static TagPanel* panel = nullptr;
  return panel;
}
}  // namespace

void setTagPanel(TagPanel* panel) { registeredPanel() = panel; }
TagPanel* tagPanel() { return registeredPanel(); }

bool Read_ID3TagInfo(const QString& file) {
  try {
    clsID3& tag = SharedTag();
    tag.FileName(file);
    return true;
  } catch (...) {
    // The failure is dropped here, so the error object must not keep it for later code to find.
    // True does not mean that tags were found: an unopened file just gives empty fields.
    vb::Err().Clear();
    return false;
  }
}

void Show_ID3TagInfo(const QString& file) {
  SharedTag().FileName(file);
  showSharedTag();
}

void showSharedTag() {
  const clsID3& tag = SharedTag();
  TagPanel* panel = tagPanel();
  if (!panel) return;
  TagPanelValues v;
  v.Title = tag.Title();
  v.Artist = tag.Artist();
  v.Album = tag.Album();
  v.Genre = Get_GenreText(tag, tag.GenreID(), tag.Genre());
  v.TrackNum = tag.TrackNumber();
  v.Year = tag.Year();
  v.Comment = tag.Comments();
  panel->showValues(v);
}

bool Save_ID3TagInfo(const QString& file) {
  try {
    clsID3& tag = SharedTag();
    tag.FileName(file);
    TagPanel* panel = tagPanel();
    // Raised before any field is changed or written, so a missing panel ends in the handler below
    // with the file untouched.
    if (!panel) vb::raise(vb::ErrObjectNotSet);
    const TagPanelValues v = panel->panelValues();
    tag.Title(v.Title);
    tag.Artist(v.Artist);
    tag.Album(v.Album);
    // The box shows a genre number by its name: while it still shows what the tag gave, the
    // tag keeps its own genre ("(17)" stays "(17)", no genre stays none).
    if (v.Genre != Get_GenreText(tag, tag.GenreID(), tag.Genre())) {
      tag.Genre(v.Genre);
      tag.GenreID(clsID3::ToGenreID(v.Genre));
    }
    tag.TrackNumber(v.TrackNum);
    tag.Year(v.Year);
    tag.Comments(v.Comment);
    tag.UpdateID3Tags();
    return true;
  } catch (...) {
    // Puts the exception into the error object, whose number and text the report uses. err is a
    // reference to that object, so it is cleared only after the report.
    vb::captureCurrentException();
    const vb::ErrObject& err = vb::Err();
    modGeneral::Report_Error(QString::number(err.Number) + QLatin1Char('|') + err.Description +
                             QStringLiteral(" | Public Sub Save_ID3TagInfo(ByVal sFile As String)"));
    vb::Err().Clear();
    return false;
  }
}

QString Get_GenreText(const clsID3& tag, int id, const QString& text) {
  // With the text "Chillwave", id 255 or 12 gives "Chillwave", but id 17 gives the table's name
  // for 17. An empty text gives the table's answer for any id.
  if (text.isEmpty() || (id != 12 && id != 255)) return tag.GenreName(id);
  return text;
}

}  // namespace modID3v2Tags

namespace modID3v2Tags {

namespace {
modFileFunctions::FolderTagValues valuesOf(const clsID3& tag) {
  return {tag.Artist(), tag.Album(), tag.Year(), Get_GenreText(tag, tag.GenreID(), tag.Genre())};
}
}  // namespace

void installFolderTagSource() {
  modFileFunctions::setFolderTagSource(
      {[](const QString& file, modFileFunctions::FolderTagValues& values) {
         if (!Read_ID3TagInfo(file)) return false;
         values = valuesOf(SharedTag());
         return true;
       },
       [](const QString& file) {
         // This sets artist, title and album only, and nothing for a name without "-"; the other
         // values returned are those SharedTag already held.
         modGeneral::Parse_FileNameToTag(file);
         return valuesOf(SharedTag());
       }});
}

}  // namespace modID3v2Tags
