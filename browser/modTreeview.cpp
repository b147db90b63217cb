#include "browser/modTreeview.h"

#include "platform/ui/CategoryTree.h"
#include "browser/modDisplayFiles.h"
#include "browser/modListview.h"
#include "core/AppGlobals.h"
#include "core/modFileFunctions.h"
#include "core/modGeneralDevices.h"
#include "core/ToldFailures.h"
#include "core/modGeneral.h"
#include "core/modIni.h"
#include "library/ScanProgress.h"
#include "library/ValueListCaches.h"
#include "library/modDB.h"
#include "library/modDB_Categories.h"
#include "library/modPlayHistory.h"
#include "platform/db/SqlQuote.h"
#include "platform/base/VbError.h"

#include <QDate>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace modTreeview {

QStringList TreeCategories;

namespace {

QPointer<browser::CategoryTree> tree;

const QChar KeySeparator = QLatin1Char('\\');
// Stands for a "\" inside a value's key segment.
const QChar SegmentBackslash = QChar(0x29F5);

// The names of the ratings 0 to 6 and of the moods 0 to 6 as the main window has named them;
// the standard names while it has not yet.
QStringList ratingNames() { return app::RatingNames.isEmpty() ? modDB::StandardRatingNames() : app::RatingNames; }

QStringList moodNames() { return app::MoodNames.isEmpty() ? modDB::StandardMoodNames() : app::MoodNames; }

// The days something was played, as "yyyy-MM-dd" texts in the order the database gives them,
// after making sure the user's play-history table exists.
QStringList playHistoryDays() {
  modPlayHistory::Create_PlayHistoryTable();
  modPlayHistory::Get_DistinctPlayHistoryDates();
  return modPlayHistory::PlayHistoryDates.mid(1);
}

// The branches with letter nodes.
bool hasLetterNodes(const QString& field) {
  return field == QLatin1String("Artist") || field == QLatin1String("Track") || field == QLatin1String("Album");
}

// The categories the library's category search treats as columns with a prefix search.
bool isColumnCategory(const QString& category) {
  return hasLetterNodes(category) || category == QLatin1String("Year") || category == QLatin1String("Genre");
}

}  // namespace

QStringList indexLetters() {
  QStringList letters;
  for (char16_t c = u'A'; c <= u'Z'; ++c) letters << QString(QChar{c});
  letters << QStringLiteral("#");
  return letters;
}

bool isLetterSegment(const QString& segment) {
  return segment.size() == 1 && (segment == QLatin1String("#") || (segment[0] >= u'A' && segment[0] <= u'Z'));
}

QString letterCondition(const QString& field, const QString& letter) {
  return QStringLiteral("IndexLetter(") + field + QStringLiteral(") = ") + db::sqlQuote(letter);
}

QVector<int> decades(const QDate& today) {
  QVector<int> out;
  const int last = std::max(2000, today.year() - today.year() % 10);
  for (int d = 1950; d <= last; d += 10) out << d;
  return out;
}

QString decadeText(int firstYear) { return QStringLiteral("%1's").arg(firstYear % 100, 2, 10, QLatin1Char('0')); }

int decadeStart(const QString& text) { return modDB::DecadeStart(text); }

QString categoryViewSql(const QString& category, const QString& segment, bool secondLevel) {
  const QString head = modDB::ViewHead();
  if (secondLevel && hasLetterNodes(category) && isLetterSegment(segment))
    return head + QStringLiteral(" where ") + letterCondition(category, segment) + QStringLiteral(" Order by artist ");
  if (secondLevel && category == QLatin1String("Year")) {
    if (const int from = decadeStart(segment))
      return head + QStringLiteral(" where year >= ") + QString::number(from) + QStringLiteral(" and year <= ") +
             QString::number(from + 9);
  }
  const QString value = segmentValue(segment);
  if (isColumnCategory(category) && value.contains(KeySeparator))
    return head + QStringLiteral(" where ") + category + QStringLiteral(" like ") +
           db::sqlQuote(db::sqlLikeLiteral(value) + QLatin1Char('*')) + QStringLiteral(" Order by artist ");
  return QString();
}

void Show_CategoryView(const QString& category, const QString& segment, bool secondLevel) {
  const QString sql = categoryViewSql(category, segment, secondLevel);
  if (sql.isEmpty()) {
    modDB::Search_For(category, segmentValue(segment));
    return;
  }
  modDB::Get_SQLResults(sql);
  modListview::Display_SQLResults();
}

void setTreeView(browser::CategoryTree* t) { tree = t; }
browser::CategoryTree* treeView() { return tree; }

void Setup_TreeCategories() {
  TreeCategories = QStringLiteral(
                       "All|Artist|Track|Album|Year|Genre|SearchHistory|Playcount|Ratings|MyPlaylist|Favorites|Modified|"
                       "PlayHistory")
                       .split(QLatin1Char('|'));
}

void Add_Child(const QString& parentKey, const QString& key, const QString& text, int image) {
  if (tree && !parentKey.isEmpty()) tree->addNode(parentKey, key, text, image);
}

namespace {
void addRoot(const QString& key, const QString& text, int image) {
  if (tree) tree->addNode(QString(), key, text, image);
}
}  // namespace

int Get_LetterImage(int code) { return code - 39; }

void Setup_Treeview() {
  if (!tree) return;
  if (TreeCategories.size() < 13) Setup_TreeCategories();
  const QString sep(KeySeparator);
  const QString newFiles = QStringLiteral("NewFiles");

  // 1. Files added lately.
  addRoot(newFiles, newFiles, 4);
  Add_Child(newFiles, newFiles + sep + QStringLiteral("Today"), QStringLiteral("Today"), 1);
  for (int n = 1; n <= 14; ++n) {
    const QString text = QString::number(n) + QStringLiteral(" Days");
    Add_Child(newFiles, newFiles + sep + text, text, 1);
  }
  for (int n : {2, 4}) {
    const QString text = QString::number(n) + QStringLiteral(" Weeks");
    Add_Child(newFiles, newFiles + sep + text, text, 1);
  }

  // 2. The plain categories.
  for (int i = 0; i <= 5; ++i) addRoot(TreeCategories[i], TreeCategories[i], 1);

  // 3, 4. The decades from the fifties to today's, each with its ten years.
  const QString year = TreeCategories[4];
  const QVector<int> years = decades(app::today());
  for (int d : years) Add_Child(year, year + sep + decadeText(d), decadeText(d), 1);
  for (int d : years) {
    const QString decadeKey = year + sep + decadeText(d);
    for (int y = d; y <= d + 9; ++y) Add_Child(decadeKey, decadeKey + sep + QString::number(y), QString::number(y), 1);
  }

  // 5. Play counts and ratings.
  const QString playcount = TreeCategories[7];
  const QString ratings = TreeCategories[8];
  addRoot(playcount, playcount, 4);
  addRoot(ratings, ratings, 4);

  // 6. The letters, filled from the library when first clicked; "#" after Z.
  for (const QString& letter : indexLetters()) {
    const int image = letter == QLatin1String("#") ? 1 : Get_LetterImage(letter[0].unicode());
    for (int cat = 1; cat <= 3; ++cat) Add_Child(TreeCategories[cat], TreeCategories[cat] + sep + letter, letter, image);
  }

  // 7. Ratings.
  const QStringList rated = ratingNames();
  Add_Child(ratings, ratings + sep + QStringLiteral("NotRated"), QStringLiteral("NotRated"), 1);
  for (int r = 1; r <= 6 && r < rated.size(); ++r) Add_Child(ratings, ratings + sep + rated[r], rated[r], 1);

  // 8. Never and most played, then the top lists, whose keys are the words alone.
  for (const QString& w : {QStringLiteral("NeverPlayed"), QStringLiteral("MostPlayed")})
    Add_Child(playcount, playcount + sep + w, w, 1);
  for (const QString& when : {QString(), QStringLiteral("_ThisWeek"), QStringLiteral("_ThisMonth")})
    for (int top : {25, 50, 100}) {
      const QString w = QStringLiteral("Top") + QString::number(top) + when;
      Add_Child(playcount, w, w, 1);
    }

  // 9. Moods.
  const QString moods = QStringLiteral("Moods");
  addRoot(moods, moods, 4);
  for (const QString& m : moodNames()) Add_Child(moods, moods + sep + m, m, 1);

  // 10. The user's playlists and the play history.
  addRoot(TreeCategories[9], TreeCategories[9], 58);
  const QString history = TreeCategories[12];
  addRoot(history, history, 58);

  // 11. One node per day something was played.
  for (const QString& day : playHistoryDays()) {
    const QDate date = QDate::fromString(day, Qt::ISODate);
    const QString text = date.isValid() ? QLocale().toString(date, QStringLiteral("dd/MMM/yy")) : day;
    Add_Child(history, history + sep + keySegment(day), text, 58);
  }

  // 12. Favourites, with the branches the favourite artists and albums are added to.
  const QString favorites = TreeCategories[10];
  addRoot(favorites, favorites, 4);
  Add_Child(favorites, favorites + sep + QStringLiteral("Artist"), QStringLiteral("Artist"), 4);
  Add_Child(favorites, favorites + sep + QStringLiteral("Album"), QStringLiteral("Album"), 4);

  // 13, 14. The portable player, when one is connected.
  // Without the player its folder nodes would have no parent, so its drive is not walked.
  if (modGeneral::Get_Mp3DeviceLetter().isEmpty()) return;
  addRoot(QStringLiteral("MyMp3Player"), QStringLiteral("myMp3Player"), 4);
  const QString drive = modIni::GetINI(QStringLiteral("options"), QStringLiteral("mp3devicedriveletter"));
  if (!drive.isEmpty() && modFileFunctions::FolderExists(drive)) modDisplayFiles::Load_DeviceTree(drive);
}

void Populate_Node(const QString& key) {
  const qsizetype sep = key.indexOf(KeySeparator);
  const QString field = sep < 0 ? key : key.left(sep);
  const QString rest = sep < 0 ? key : key.mid(sep + 1);
  if (!modDB::isPlainName(field)) return;  // no key may change the statement it is put into
  // The values shown are added to the cache file in one write at the end.
  QStringList cached;
  try {
    // Sorted, so the values stand in the same order whatever the database engine does.
    // A letter node takes the names filed under it; any other key the names it begins.
    const QString condition = hasLetterNodes(field) && isLetterSegment(rest)
                                  ? letterCondition(field, rest)
                                  : field + QStringLiteral(" like ") +
                                        db::sqlQuote(db::sqlLikeLiteral(rest) + QLatin1Char('*'));
    const QString sql = field == QStringLiteral("Genre")
                            ? QStringLiteral("Select Distinct Genre from mytable ORDER BY Genre")
                            : QStringLiteral("Select Distinct ") + field + QStringLiteral(" from mytable where ") +
                                  condition + QStringLiteral(" ORDER BY ") + field;
    db::Recordset rs = modDB::MusicDB.openRecordset(sql);
    if (rs.eof()) return;
    rs.moveLast();
    rs.moveFirst();
    const int count = rs.recordCount();
    library::ProgressJob job(library::barOfTheMoment());
    for (int i = 1; i <= count; ++i, rs.moveNext()) {
      const QVariant& v = rs.value(0);
      if (!v.isValid()) continue;
      QString value = v.toString();
      if (modGeneral::Get_RandomNumber(60, 1) == 2)
        modGeneral::Set_SplashStatus(QStringLiteral("Please Wait....Writing ") + field + QStringLiteral(" Data: ") +
                                     value + QStringLiteral("\r\n") + QString::number(i) + QStringLiteral(" of ") +
                                     QString::number(count));
      job.show(i, count);
      value.remove(QChar(0));
      if (value.isEmpty()) continue;
      Add_Child(key, key + KeySeparator + keySegment(value), value, 52);
      cached << value;
    }
  } catch (...) {
    // The children added so far stay; nothing is reported.
    vb::Err().Clear();
  }
  modDB::appendValueListLines(modDB::valueListCacheFile(field), cached);
}

int Get_ChildCount(const QString& key) {
  if (!tree) return 0;
  const QTreeWidgetItem* n = tree->node(key);
  return n ? n->childCount() : 0;
}

void Remove_Node() {
  try {
    QTreeWidgetItem* n = tree ? tree->selectedNode() : nullptr;
    if (!n) modGeneral::nothingSelected(modGeneral::noViewShown());
    tree->removeNode(n);
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Remove_Node"), QStringLiteral("modTreeview"));
  }
}

QString Get_SelectedNodePath() {
  if (!tree) return QString();
  const QTreeWidgetItem* n = tree->selectedNode();
  return n ? browser::CategoryTree::fullPath(n) : QString();
}

QString keySegment(const QString& value) {
  QString s = value;
  s.replace(KeySeparator, SegmentBackslash);
  return s;
}

QString segmentValue(const QString& segment) {
  QString s = segment;
  s.replace(SegmentBackslash, KeySeparator);
  return s;
}

QString nodeFileName(const QString& key) {
  QString name = key;
  name.replace(QLatin1Char('\\'), QLatin1Char('_'));
  name.replace(QLatin1Char('/'), QLatin1Char('_'));
  const qsizetype bar = name.indexOf(QLatin1Char('|'));
  return bar >= 0 ? name.mid(bar + 1) : name;
}

}  // namespace modTreeview
