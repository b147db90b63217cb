#pragma once
// The category views of the library: the tracks of one (category, value) pair as the tree, the
// list's right-click menu and the favourites ask for them, and the database's date literal.

#include <QDate>
#include <QString>
#include <QStringList>

namespace modDB {

// Builds the view of the category and value, runs it through Get_SQLResults and has the result
// list filled. Categories (exact text): "Artist", "Track", "Album", "Year", "Genre", "Bitrate",
// "stime" (also "Length"), "All", "File", "addedate", "modifieddate", "Ratings", "Moods",
// "Playcount", "PlayHistory"; any other does nothing.
// value is the plain text of the value (an apostrophe is one apostrophe): it is quoted here and,
// inside a Like pattern, taken literally. For "addedate" and "modifieddate" it is a comparison
// made by the browser ("= #3/5/2007#", "<= #3/5/2007# and addeddate >= #2/5/2007#"), refused
// unless it has exactly that shape. A failure is reported under "Search_For".
void Search_For(const QString& category, const QString& value);

// The first year of the decade a Year node names ("80's" 1980, "10's" 2010; the apostrophe may
// come doubled); 0 for any other text. Two digits from 50 on are the 1900s, below 50 the 2000s,
// as the tree's decades run from the fifties to today's.
int DecadeStart(const QString& text);

// The names of the ratings 0 to 6 and of the moods 0 to 6 that the start-up gives RatingNames
// and MoodNames.
QStringList StandardRatingNames();
QStringList StandardMoodNames();

// The head of every track view: all columns of the tracks and of the current user's
// statistics, mytable.ID first. It ends in a blank.
QString ViewHead();

// Runs the current user's favourites (most played first) through Get_SQLResults; "No Favorites"
// in the status bar when there is none. Does not fill the list.
void Get_Favorites();

// The date as the database's date literal: "#" m/d/yyyy "#" (5 March 2007 gives #3/5/2007#).
QString Format_SQLDate(const QDate& date);
// The same for a date text ("yyyy-MM-dd", with or without a time of day, or "m/d/yyyy");
// a text that is no date raises 13, so that it never reaches SQL text.
QString Format_SQLDate(const QString& date);

}  // namespace modDB
