#pragma once
// Files that take the library out of vexo2: the text listing, web pages made from the HTML
// templates, the spreadsheet and the XML list of the result list; the XML backup of the whole
// library with the user's statistics file; the VirtualDJ database file.
//
// Every writer builds its file whole and puts it in place through exports::writeExportFile:
// it answers true when the file is there, false (the user told) when it is not, and a failure
// never touches the file it would have replaced.

#include "exports/ListRows.h"

#include <QString>
#include <QVector>

struct RecordInfo;

namespace modExport {

// --- text and web pages ------------------------------------------------------------------

// "Vexo 2 - Text Listing", an empty line, then each row's file name. A name holding a line
// break is left out (its line would name two files that do not exist); with brokenLines, the
// number left out is added there.
bool ExportListingToTextFile(const QString& path, int* brokenLines = nullptr);
// The list page made from RootFolder + "templates/" + templateName + ".htm".
bool ExportToHTML(const QString& templateName, const QString& path);
// A page of the page families from records 1..n (slot 0 is not used; the caller's array is
// left alone), with the template's style sheet copied beside the page.
bool Write_HTMLPage(const QString& templateName, const QString& outPath, const QVector<RecordInfo>& records,
                    bool LinkArtist = false, bool LinkAlbum = false, bool ShowAlbumPicture = false,
                    bool LinkYear = false, bool LinkGenre = false, bool RemoveAtoZ = false);
// <a href="target"> text</a>; the caller escapes both.
QString Make_HTMLLink(const QString& target, const QString& text);
// <img src="path">; the caller escapes the path.
QString Make_ImageTag(const QString& path);
// The cover under RootFolder + "templates/album_covers/": album.jpg, artist-album.jpg, then
// artist.jpg, names made safe and found ignoring case, empty files passed over; "" when none.
QString Find_AlbumCover(const QString& album, const QString& artist);
// Removes the A-to-Z block (the start marker up to the end marker, which stays) from text in
// place and answers it; a text without both markers in that order stays as it was.
QString Remove_AtoZTable(QString& text);
// Removes every "&" from the row's file name, path, artist, track, album and genre.
void Remove_Ampersands(exports::ListRow& row);

// --- the page families ---------------------------------------------------------------------
// A small web site of the library in RootFolder + "temp/": each page is named after what it
// shows (made safe as a file name) + ".htm" and links the site's other pages. A family writes a
// page for each value that has tracks; the result list on display, its query and the view
// history stay as they were. Each shows its progress and status texts; Esc stops it between two
// pages (those written stay); a start while a family runs is ignored. Pages that could not be
// written are told once, after the family.

// A page per artist of the value list "dat/artist.dat" (template "1").
void Export_ArtistPages();
// A page per album of "dat/album.dat", from the named template.
void Export_AlbumPages(const QString& templateName);
// A page per year of "dat/year.dat"; years are whole numbers, any other value gets no page.
void Export_YearPages();
// A page per genre of "dat/genre.dat".
void Export_GenrePages();
// A page per letter A to Z that artists start with (in either case), artists in name order.
void Export_LetterPages();
// The favourites, most played and rated tracks, each page written and opened only when it has rows.
void Export_StatsPages();
// field + "count.htm": each value of "dat/<field>.dat" in the list's order with its number of
// tracks (0 included, without a link), then opened.
void Export_TrackCountPage(const QString& field);

// --- spreadsheet -----------------------------------------------------------------------------

// The list as a BIFF2 worksheet: headings in row 1, the rows from row 3.
bool ExcelExport(const QString& path);

// --- XML ---------------------------------------------------------------------------------------

// The list as XML (UTF-8).
bool Export_XML(const QString& path);
// The backup of every row sql returns (mytable joined with the user's statistics table) as
// path (ISO-8859-1) and, replaced together with it, the statistics file
// RootFolder + "db/" + UserName + "_stats.txt". Tells the user how it went.
bool Export_XMLBackup(const QString& path, const QString& sql);
// Trims the text fields and drops the control characters XML cannot hold (tab, CR and LF stay).
void Clean_BackupRecord(RecordInfo& record);
// The five XML entities: towards them with toEntities, else back (one pass: "&amp;lt;"
// becomes "&lt;", never "<"; numeric character references are read too).
QString Escape_XML(const QString& text, bool toEntities);
// The chosen files that exist, as "path,size" lines, into path.
bool Export_VirtualDJDatabase(const QString& path, bool append = false);

// The statistics file of the current user.
QString statsFilePath();
// The backup's file: RootFolder + "db/vexoxmlbackup.xml".
QString backupFilePath();
// The backup's query for the current user.
QString backupSql();

}  // namespace modExport
