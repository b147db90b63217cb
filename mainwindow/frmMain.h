#pragma once
// vexo2's main window.

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <QStringList>
#include <QVector>

class QAction;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QResizeEvent;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;
class QVBoxLayout;
class frmSplash;
class AutoComplete;
class APIFile;
class cDirEx;
class FileSource;
class QFileInfo;
namespace id3v2 {
struct Tag;
}
namespace fileops {
struct Done;
}
namespace modDB {
struct TrackStats;
}
class InternetTransfer;
namespace ui {
class StatusPanels;
}
namespace media {
class Player;
}
namespace playback {
class MediaPlayerControl;
class PlayerPanel;
}  // namespace playback
namespace browser {
class CategoryTree;
class ImageList;
class ReportListView;
class TrackPopupMenu;
}  // namespace browser

class frmMain : public QMainWindow {
  Q_OBJECT
public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  ui::StatusPanels* StatusBar1;
  QProgressBar* ProgressBar1;
  QLabel* lblPercent;

  // The window's body: the filter bar above, then the tree and the result list side by side.
  QVBoxLayout* bodyLayout;
  QSplitter* splitter;

  // Filter bar and bookmarks.
  QWidget* picFilter;
  QComboBox* cbofilter;
  QComboBox* cboFilterOp;
  QComboBox* cboBookmark;
  QPushButton* cmdBookmark;
  QComboBox* cboFilterVal;   // the value list of the fields that offer values
  QLineEdit* txtFilterVal;   // the typed play count
  QPushButton* cmdFilter;    // "Go"
  QPushButton* cmdQuickSearch;  // "Find", what Enter in the search box presses
  QPushButton* cmdRemoveBookMark;
  QPushButton* cmdBack;
  QPushButton* cmdForward;
  QPushButton* cmdShuffle;

  // The filter bar: a field chosen fills or shows its value control; "Go" narrows or reorders
  // the view on display.
  void cbofilter_Click();
  void cmdFilter_Click();
  // A search for the box's text in the paths; the list may be saved as an automatic playlist.
  void cmdQuickSearch_Click();
  // Tools > "Top 40": the 40 most played tracks overall, of the last 14 and of the last 60 days.
  QMenu* mnuTop40;
  QAction* mnuTop40thisweek;
  QAction* mnuTop40ThisMonth;
  QAction* mnuGetTop20;
  void mnuGetTop20_Click();
  void mnuTop40thisweek_Click();
  void mnuTop40ThisMonth_Click();
  // The list popup's "Find By" items: tracks sharing the right-clicked track's field.
  void mnuFindMoreTracks_Click();
  void mnuTracksBy_Click();
  void mnuAlbumsBy_Click();
  void mnuSimlarTracks_Click();
  void mnuIntheYear_Click();
  void mnuGenreBy_Click();

  // Bookmarks of tree nodes, the views shown since the start, the recent views.
  QAction* mnuAddBookmark;
  void cmdBookmark_Click();
  void mnuAddBookmark_Click();
  void cmdRemoveBookMark_Click();
  void cboBookmark_Click();
  void cmdBack_Click();
  void cmdForward_Click();
  void mnuFileMRU3_Click(int index);
  // Shows the view of a node key and selects its node, as a bookmark or recent view does.
  void showNodeOf(const QString& key);
  // The view a command on "the view" works on: the selected tree node's key, else the key of the
  // view on display whose path the label above the list shows (the last view a start shows, a
  // bookmark or recent view whose node is gone); empty when neither is there.
  QString viewKey() const;
  // The file of the user's playlist the view key names (see viewKey); empty when none.
  QString shownPlayList() const;

  // Tools > "Find" (F3): the library search window, modal.
  QAction* mnuFind = nullptr;
  void mnuFind_Click();
  // Tools > "Random Tracks" (Ctrl+R): the random picker, modal.
  QAction* mnuRandomTrack = nullptr;
  void mnuRandomTrack_Click();

  // Puts the rows on display into a random order.
  void cmdShuffle_Click();

  // The user's own playlists.
  QAction* mnuCreateNewPlaylist;
  void mnuCreateNewPlaylist_Click();
  void mnuNewPlayListFromSelection_Click();
  void mnuRemoveFromMyPlayList_Click();
  void mnuDeletePlayList_Click();
  // Tools > "Playlists" > "Create PlayLists": one playlist per artist, album, year and genre.
  QAction* mnuCreatePlayLists = nullptr;
  void mnuCreatePlayLists_Click();

  // Fill the bookmark combo from section "bookmarks" (left alone when the section has no keys).
  void Setup_Bookmarks();
  // The filter fields, first one selected.
  void Setup_Filter();
  // The filter operators, first one selected.
  void Load_FilterOpCombo();

  // The recent files, playlists and views (newest first) and their menus under "&File":
  // "&Recent Files", "Recent Playlists" (never shown), "Recent Views"; items 1 to 20, slot 0 empty.
  QStringList FileMRU;
  QStringList FileMRU2;
  QStringList FileMRU3;
  QMenu* mnuRecentFiles;
  QMenu* mnuPlaylists;
  QMenu* mnRecentViews;
  QVector<QAction*> mnuFileMRU;
  QVector<QAction*> mnuFileMRU2;
  QVector<QAction*> mnuFileMRU3;

  // "&Tools": "Join And Split Files" > "Split Files From Joined File", and "Screenshot" (F12).
  QMenu* mnuJoinSplit;
  QAction* mnuSplitFromJoinedFile;
  QAction* mnuScreenshot;
  void mnuSplitFromJoinedFile_Click();
  void mnuScreenshot_Click();

  // "&Tools": the library commands. "Check For NewFiles", "Remove Kept Tracks", "Generate Moods" > "Generate Moods By
  // Genre" and "Generate Moods on Selected Files", "File Processing" > the three tag rescans,
  // "Lyrics" > "Get Lyriced Files", "Find Duplicates" and "Setup Music Folders". Only one of the
  // library commands runs at a time: choosing one while another runs does nothing.
  QAction* mnuCheckForNewFiles;
  QAction* mnuRemoveKeptTracks;
  QMenu* mnuGenerateMoodsMenu;
  QAction* mnuGenerateMoods;
  QAction* mnuGenerateMoodsonSelectedFiles;
  QMenu* mnuFileProcessing;
  QAction* mnuReScanid3TrackNumber;
  QAction* mnuRescanMp3Genres;
  QAction* mnuRescanId3TagYears;
  QMenu* mnuLyrics;
  QAction* mnuGetLyricedFiles;
  QAction* mnuFindDuplicates;
  QAction* mnuSetupMusicFolders;
  void mnuCheckForNewFiles_Click();
  void mnuRemoveKeptTracks_Click();
  void mnuGenerateMoods_Click();
  void mnuGenerateMoodsonSelectedFiles_Click();
  void mnuReScanid3TrackNumber_Click();
  void mnuRescanMp3Genres_Click();
  void mnuRescanId3TagYears_Click();
  void mnuGetLyricedFiles_Click();
  void mnuFindDuplicates_Click();
  // Opens the music-folder setup window without blocking the main window (one at a time).
  void mnuSetupMusicFolders_Click();
  // The list popup's "Properties": the Properties window of the selected file, when it exists.
  void mnuProperties_Click();

  // "&File" > "Backup": the XML backup of the library with the user's statistics, and the
  // restore of those statistics; "&Tools" > "Virtual Dj Database File" (never shown).
  QMenu* mnuBackup = nullptr;
  QAction* mnuXmlBackUp = nullptr;
  QAction* mnuRestoreUserSettings = nullptr;
  QAction* mnuVirtualDj = nullptr;
  void mnuXmlBackUp_Click();
  void mnuRestoreUserSettings_Click();
  // Writes the chosen files into "mp3database.txt" in the folder of [options] "virtualdjpath".
  void mnuVirtualDj_Click();

  // The tag panel below the tree and the list: the boxes of the clicked file's tag.
  QWidget* picId3;
  QLineEdit* txtTitle;
  QLineEdit* txtArtist;
  QLineEdit* txtAlbum;
  QLineEdit* txtYear;      // 4 characters
  QLineEdit* txtTrackNum;  // 2 characters
  QLineEdit* txtComment;
  QComboBox* cboGenre;     // free text; lists the genre names
  QPushButton* cmdSaveId3;
  // Writes the boxes into the selected file's tag and stores the file's new CRC in its row,
  // only when the panel shows the tag of exactly that file; says in the status bar what it did.
  void cmdSaveId3_Click();
  // The full path of the file whose tag the panel shows, and the button that opens its folder.
  QLineEdit* txtFilePath;
  QPushButton* cmdBrowseFolder;
  void cmdBrowseFolder_Click();
  // A click on a row: the tag of the one selected file into the panel (with Ctrl or Shift held
  // it only gathers the selection again).
  void ListView1_ItemClick();
  // The file whose tag the panel shows; empty when it shows none.
  const QString& TagPanelFile() const { return tagPanelFile_; }
  // Empties the detail labels and hides the stars and mood icons.
  void Clear_Labels();

  // The clicked track's details beside the tag boxes.
  QLabel* lblPlaycount = nullptr;
  QLabel* lblFavState = nullptr;
  QLabel* lblLyricState = nullptr;
  QLabel* lblFileSize = nullptr;
  QLabel* lblFileDate = nullptr;
  QLabel* lblBitrate = nullptr;
  QLabel* lblFreq = nullptr;
  QLabel* lblMode = nullptr;
  QLabel* lblDuration = nullptr;
  // The cover found beside the file; its tooltip holds the picture's path, a double click opens it.
  QLabel* imgAlbumCover = nullptr;
  void imgAlbumCover_DblClick();
  // One field into every selected file (SetArtist to SetGenre of File_Operations).
  QPushButton* cmdSetArtist = nullptr;
  QPushButton* cmdSetAlbum = nullptr;
  QPushButton* cmdSetYear = nullptr;
  QPushButton* cmdSetGenre = nullptr;
  void cmdSetArtist_Click();
  void cmdSetAlbum_Click();
  void cmdSetYear_Click();
  void cmdSetGenre_Click();
  // "Auto": the next genre known for the artist; "<<": track number from the file name, year
  // from the file date; "...": artist, title and album from the file name, rearranged at each click.
  QPushButton* cmdAutoGenre = nullptr;
  QPushButton* cmdGetTrackNum = nullptr;
  QPushButton* cmdUseFileDate = nullptr;
  QPushButton* cmdParseFilename = nullptr;
  void cmdAutoGenre_Click();
  void cmdGetTrackNum_Click();
  void cmdUseFileDate_Click();
  void cmdParseFilename_Click();
  // Web look-ups for the song and the artist.
  QPushButton* cmdYouTube = nullptr;
  QPushButton* cmdWiki = nullptr;
  void cmdYouTube_Click();
  void cmdWiki_Click();
  // Hover texts of the panel.
  void txtArtist_MouseMove();
  void txtTitle_MouseMove();
  void txtAlbum_MouseMove();
  void cmdWiki_MouseMove();
  void picId3_MouseMove();
  void txtQuickSearch_MouseMove();
  // The update-news label (hidden until there is news); the update check owns its clicks.
  QLabel* lblUpdateInfo = nullptr;
  // Tools > File Processing: "Fix ID3 Tags" (rows from the file names), "ID3Tag to Filename".
  QAction* mnuParseFielnamestoId3 = nullptr;
  QAction* mnuParseID3toFilenames = nullptr;
  void mnuParseFielnamestoId3_Click();
  void mnuParseID3toFilenames_Click();
  // The text of the tag box the mouse was over last (the encyclopedia button's tooltip).
  QString HoverTagText;
  QString AutoGenreArtist;
  int AutoGenreStep = 0;
  QString ParseFile;
  int ParseStep = 0;

  // Ratings, moods and favourites of the selected tracks: six stars and six mood icons (index
  // 0 to 5 for values 1 to 6), their labels and the hidden combos and buttons behind them.
  QVector<QLabel*> imgRating;
  QVector<QLabel*> imgMood;
  QLabel* lblRateTrack = nullptr;
  QLabel* lblMood = nullptr;
  QComboBox* cboRatings = nullptr;
  QComboBox* cboMood = nullptr;
  QPushButton* cmdSetRating = nullptr;
  QPushButton* cmdSetMood = nullptr;
  void Setup_Ratings();
  void Setup_moods();
  // False when nothing was stored: no track selected ("No Files Selected.") or the library could
  // not be written (the status bar says why, the panel shows what is stored).
  bool Add_Favorites();
  // False when nothing was stored: no track selected, or the library could not be written (the
  // status bar says why).
  bool Remove_Favorites();
  void imgRating_Click(int index);
  void imgRating_MouseMove(int index);
  void imgMood_Click(int index);
  void imgMood_MouseMove(int index);
  void mnRateTrack_Click(int index);
  void cboRatings_Click();
  void cmdSetRating_Click();
  void cmdSetMood_Click();

  // The window's layout: the tree and the list side by side with the splitter between them
  // (the tree keeps its width when the window is resized; the list takes the rest), the path
  // row with "-" that folds the tag panel away, and the header and footer panels a skin dresses.
  QWidget* picHeader = nullptr;
  QWidget* picFooter = nullptr;
  QPushButton* cmdHidePanel = nullptr;
  // True from a press on the splitter to its release.
  bool SplitterMoving = false;
  void Form_Resize();
  // Gives the window the height (twips) of the player in use, as far as the screen it is on has
  // room for it; a maximized or full-screen window is left as it is.
  void setPlayerHeight(int twips);
  // Brings the window, with its frame, within the free area of the screen it is on (smaller, then
  // moved in); a maximized, full-screen or minimized window is left as it is.
  void fitToScreen();
  // Makes the toolbar's pictures smaller until every button fits width (pixels), down to the
  // smallest; answers the width the toolbar then takes.
  int fitToolbarTo(int width);
  // Lays out the tree and the list for a splitter at x twips from the window's left: x is
  // clamped to 1500 .. window width - 1500 (and the caller sees that), and only a position
  // above 3000 moves anything.
  void SizeControls(double& x);
  void imgSplitter_MouseDown();
  // The splitter released at position (pixels): laid out as SizeControls allows, and both
  // widths written to the settings.
  void imgSplitter_MouseUp(int position);
  void cmdHidePanel_Click();
  // Hides the tag panel with its lyrics switch, or brings them back.
  void Show_Id3Panel();
  // Options > Skins: one item per skin folder (caption its name, data its path).
  QMenu* mnuSkinsHeader = nullptr;
  QVector<QAction*> mnuSkin;
  void Setup_SkinMenu();
  void mnuSkin_Click(int Index);

  // The library browser: the category tree, the path of the view on display, the result list,
  // the pictures they share and their popup menus.
  browser::ImageList* ImageList1;
  browser::CategoryTree* TreeView1;
  QLabel* lblTreeviewPath;
  browser::ReportListView* ListView1;
  browser::TrackPopupMenu* mnuPopup;
  QMenu* mnuTreeviewPopup;
  QAction* mnuDeletePlayList;
  void ListView1_ColumnClick(int column);
  // keyCode as the Windows virtual keys; shift 1 Shift, 2 Ctrl, 4 Alt.
  void ListView1_KeyDown(int keyCode, int shift);
  // Button 2 (right) prepares and shows the track popup at pos.
  void ListView1_MouseDown(int button, int shift, const QPoint& pos);
  void TreeView1_MouseDown(int button, int shift, const QPoint& pos);
  // Removes the ID3v1 tag of every selected file (a hidden command of the list's popup).
  void mnuRemoveTag_Click();
  // The selected node's key as a file-name-like name; empty when no node is selected.
  QString Get_SelectedNodeName();
  // One node under "MyPlaylist" for each of the user's playlists.
  void Setup_Playlists();

  // Playback: the embedded player in the footer with the now-playing combo, the lyrics panel
  // in the tag panel's place, the play buttons above the list and the play and playlist menus.
  playback::PlayerPanel* PlaybackPanel = nullptr;
  playback::MediaPlayerControl* MediaPlayer1 = nullptr;
  QComboBox* cboPlayList = nullptr;
  QWidget* picLyrics = nullptr;
  QPushButton* cmdLyrics = nullptr;
  QPushButton* cmdPlayAll = nullptr;
  QPushButton* cmdPlaySelected = nullptr;
  QPushButton* cmdEnqueue = nullptr;
  QVector<QAction*> mnuPlayerMode;  // 0 "Internal (Default)", 1 "Winamp", 2 "Windows Media Player"
  QAction* mnuPlayFavs = nullptr;
  QAction* mnuSaveListed = nullptr;
  QAction* mnuSaveSelected = nullptr;
  QAction* mnuopenPlaylist = nullptr;  // hidden
  QAction* mnuopenPlaylistfolder = nullptr;
  QMenu* mnuPlaylistsTools = nullptr;  // Tools > "Playlists"
  QAction* mnuUpdatePlaylists = nullptr;
  QAction* mnuAssocaiteLyrics = nullptr;
  // The player of the embedded player; the window's own unless one was given before the
  // controls were made (tests).
  media::Player* player() const { return player_; }
  void ListView1_DblClick();
  void cmdPlayAll_Click();
  void cmdPlaySelected_Click();
  void cmdEnqueue_Click();
  void mnuPlayFavs_Click();
  void mnuPlayerMode_Click(int Index);
  void Setup_Winamp();
  void mnuSaveListed_Click();
  void mnuSaveSelected_Click();
  void mnuopenPlaylist_Click();
  void mnuopenPlaylistfolder_Click();
  void mnuUpdatePlaylists_Click();
  void mnuFileMRU_Click(int index);
  void mnuFileMRU2_Click(int index);

  // The batch jobs on the selected tracks, numbered by their operation codes.
  enum class FileOp : std::int16_t {
    Copy = 1,                // into folder, or a chosen one
    Move = 2,                // into a chosen folder
    Delete = 3,              // to the trash
    RemoveFromLibrary = 4,   // the rows only
    SetArtist = 6,           // SetArtist to SetGenre: SetAllValue into tags and rows
    SetAlbum = 7,
    SetYear = 8,
    SetGenre = 9,
    RowsFromFileNames = 10,  // artist, title and album of the rows from the file names
    FileNamesFromTags = 11,  // each file renamed after its tag, asked one by one
  };
  // Runs a batch job on the selected tracks. The library and the playlists' fix-up list follow
  // what happened on disk.
  void File_Operations(FileOp op, const QString& folder = QString());
  // The value SetArtist to SetGenre write (for SetGenre the genre number as decimal text).
  QString SetAllValue;
  void mnuCopySelectedFiles_Click();
  void mnuMoveSelectedFiles_Click();
  void mnuDeleteFile_Click();
  void mnuRename_Click();
  void mnuRemoveFromDb_Click();
  // Tools > File Processing > "Upper Case Filenames to Lower" (hidden): does nothing.
  QAction* mnuLowerCaseFilenames = nullptr;
  void mnuLowerCaseFilenames_Click();
  // Moves the folder of the one selected track into another folder (hidden button).
  QPushButton* cmdMoveFolder = nullptr;
  void cmdMoveFolder_Click();
  // The list's popup: "Move To" > "Move Folder" and "Copy To" > "Copy Folder" do the same with the
  // folder of the selected track (a copy leaves the library as it is).
  void mnuMoveFolder_Click();
  void mnuCopyFolder_Click();
  void Folder_Operation(bool move, const QString& procedure);
  // Moves source into destination; 0 on success. With done, each file it really moved is added
  // there (also when it answers otherwise: a Cancel part-way, a replace refused).
  int PerformShellAction(const QString& source, const QString& destination, QList<fileops::Done>* done = nullptr);
  // The row of track id, the path box and the tag panel follow its file from from to to.
  void showMovedFile(int id, const QString& from, const QString& to);
  // File > Import (shown only in development mode) > "Import TextFile To Rename Files": names
  // the selected files "artist - title - album.mp3" from a track list's section "album".
  QMenu* mnuImport = nullptr;
  QAction* mnuImportTxtFileToRename = nullptr;
  void mnuImportTxtFileToRename_Click();
  // Tools > Join And Split Files > "Join Selected Files".
  QAction* mnuJoinSelectedFiles = nullptr;
  void mnuJoinSelectedFiles_Click();
  // The toolbar's join: the selected files into one file the user names.
  void JoinSelectedFiles();
  // The popup's "Edit With": the one selected file in the music editor.
  void mnuMusicEditor_Click();
  // The popup's "Decode To Wav" (hidden): the selected files into RootFolder "wav/" and a
  // playlist of them there; shows "i of n", Esc stops between files.
  void mnuDecodeToWav_Click();

  // The portable player: the hidden "Device Transfer" button and the list popup's "Transfer To
  // Device" copy the selected tracks onto it, after a look for the player and its free space.
  QPushButton* cmdTransfertoDevice = nullptr;
  void cmdTransfertoDevice_Click();
  void mnuTransferToDevice_Click();
  // The button's hover text in status panel 1.
  void cmdTransfertoDevice_MouseMove();

  // File > "Export to Game": the selected tracks into a game's own-music folder.
  QMenu* mnuExportToGame = nullptr;
  QAction* mnuGTAIV = nullptr;
  QAction* mnuBFVietnam = nullptr;
  QAction* mnuGTASa = nullptr;
  QAction* mnuGTAViceCity = nullptr;
  QAction* mnuCS16 = nullptr;
  QAction* mnuUT2004 = nullptr;
  QAction* mnuSinglesExport = nullptr;
  QVector<QAction*> mnuExportSimCity4;  // "Region", "Mayor"
  QVector<QAction*> mnuExportTheSims;   // 11 stations
  QVector<QAction*> mnuSims2;           // 10 stations
  QAction* mnuRCT3 = nullptr;
  void mnuGTAIV_Click();
  void mnuBFVietnam_Click();
  void mnuGTASa_Click();
  void mnuGTAViceCity_Click();
  void mnuCS16_Click();
  void mnuUT2004_Click();
  void mnuSinglesExport_Click();
  void mnuExportSimCity4_Click(int Index);
  void mnuExportTheSims_Click(int Index);
  void mnuSims2_Click(int Index);
  void mnuRCT3_Click();
  // The station captions, and "UT2004" and "BF Vietnam" enabled only when their game is found.
  void Setup_GameMenus();
  // "&Options" > "Options" and "&About" > "About": the options window and the about box, both
  // modal, through the window-opener registry (disabled while no window is registered).
  QAction* mnuProgramOptions = nullptr;
  QAction* mnuAbout = nullptr;
  void mnuProgramOptions_Click();
  void About_Click();

  // The toolbar across the top: one-click commands, six of them with drop-down items. Each
  // button and each drop-down item carries its key as objectName; a click on a drop-down's
  // button runs the button's own key.
  QToolBar* Toolbar1 = nullptr;
  // Run the command of a button's key or a drop-down item's key (compared exactly); a key
  // without a command does nothing.
  void Toolbar1_ButtonClick(const QString& key);
  void Toolbar1_ButtonMenuClick(const QString& key);
  // The list popup's "Select All" and "Select None": every row ticked or cleared when the list
  // shows check boxes (the selection stays as it is), else every row selected or unselected.
  void mnuSelectAll_Click();
  void mnuSelectNone_Click();

  // "&About" > "Check For Update", "WebSite", "View Tutorials" and "Tech Support": the live
  // update and the web pages of the update server.
  QAction* mnuUpdate = nullptr;
  QAction* mnuWebsite = nullptr;
  QAction* mnuTutorials = nullptr;
  QAction* mnuBugTool = nullptr;
  void mnuUpdate_Click();
  void mnuWebsite_Click();
  void mnuTutorials_Click();
  void mnuBugTool_Click();
  // The transfers of the live update (one at a time).
  std::unique_ptr<InternetTransfer> Inet1;
  // The hidden update-news label (lblUpdateInfo, made with the tag panel): the check's progress texts.
  void lblUpdateInfo_DblClick();
  void lblUpdateInfo_MouseMove();

  frmSplash* splash() const { return splash_; }

  // Runs the command of that name of the window's one table (MainCommands.h), with the number of
  // the item that started it, under the failure rule: what fails is told in the status bar with
  // what and why and logged, and the window then shows what is stored. Every control and key
  // of the window starts its command here.
  void runCommand(const QString& name, int index = 0);
  // Connects every menu item and button whose name is a command's to runCommand (once each);
  // called when the window is made and whenever it makes new items.
  void wireCommands();

Q_SIGNALS:
  // A command of the table ran (whether it failed or not).
  void commandRan(const QString& name);

public:

  // The walker of the music folders, whose events the scan handles.
  cDirEx* DirEx = nullptr;
  // The window's file operations (copy, move, delete with the shell's questions), made on first use.
  ::APIFile& FileOperations();

  // The quick-search box with its type-ahead completion from the library's artists.
  QLineEdit* txtQuickSearch;
  AutoComplete* QuickSearchCompletion = nullptr;

  // Window heights (twips) for the embedded player and for the external players.
  int InternalPlayerHeight = 0;
  int ExternalPlayerHeight = 0;

  // The program's arguments as the command line held them (without the program itself).
  QStringList CommandLineArguments;

  // The start-up. A failure ends it where it happened and is reported as a critical error;
  // the window is then shown as far as it was set up, unless the library could not be opened
  // (libraryUnavailable): an empty window would look like an empty library. A close of the
  // window or of the splash while it runs stops the scan after the row it is at and ends the
  // start-up there (closedDuringStartup); the program then ends without showing the window.
  void Form_Load();
  bool libraryUnavailable() const { return libraryUnavailable_; }
  bool closedDuringStartup() const { return closedDuringStartup_; }
  // Closes the other windows, the library and every open file.
  void Form_Unload();
  void mnuExit_Click();
  void Setup_Rootfolder();
  QString Get_CommandLineUser();
  // Reads the options and applies those that concern the window's controls.
  void Load_Settings();
  void Setup_MusicFolders();
  void Setup_UserFolders();
  void Init_Dat();
  // The genre box: the names in alphabetical order, then the numbered names.
  void Fill_GenreCombo();

  // From a tree node to the view it names.
  void TreeView1_NodeClick(const QString& key);
  void UseTreeviewNode(const QString& key);
  void Use_Treeview(const QString& key);
  // Shows the view of the last clicked node of the previous run (the favourites when none).
  void Get_LastView();
  // The favourites in the list, named as such above it.
  void showFavorites();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  // The tree, the path label and the result list in the window's body, with their popups.
  void createBrowserControls();
  // A click on a tree node, or a node chosen from the keyboard, shows the node's view.
  void connectTreeClicks();
  // A node the keys moved to shows its view once the keys rest (see connectTreeClicks).
  QTimer* treeKeyRest_ = nullptr;
  QString keyedNode_;
  // The key of the view whose path the label above the list shows; empty before any.
  QString shownKey_;
  // Builds the tag panel and registers it with the tag glue.
  void createTagPanel();
  // Fills the panel for the file of the track with that id (0: a file not in the library); info
  // is the file's metadata as the click found it.
  void showTagOf(const QString& file, int id, const QFileInfo& info);
  // After a failed command that wrote those places (MainCommands.h): the panel as the file and
  // the library hold them.
  void showWhatIsStored(unsigned writes);
  // The details of the file for the track with that id (0: not in the library), from its
  // metadata and the file opened for the tag read, whose ID3v2 tag is read.
  void Show_FileDetails(const QString& file, int id, const modDB::TrackStats& stats, const QFileInfo& info,
                        FileSource& opened, const id3v2::Tag& tag);
  // The panel's extra controls, the rating and mood controls, and their events.
  void createDetailControls(QGridLayout* grid);
  void createRatingControls(QGridLayout* grid);
  void createTagPanelMenus();
  void SetRating(int rating);
  // False when the library could not be written (the status bar says why, the icons show the stored mood).
  bool SetMood(int mood);
  // The favourite, stars and mood icons of the tag panel as the library holds them for the selected row.
  void showStoredStats();
  // The tag panel's favourite label for a track that is, or is not, a favourite.
  void showFavouriteState(bool favourite);
  void Display_FavorRating(int kind, bool on, int rating);
  // True for exactly four digits: the one year "All" accepts.
  static bool isYearText(const QString& text);
  // Runs a batch operation with SetAllValue (SetArtist to SetGenre).
  void setAllTo(const QString& value, FileOp op);
  // Runs the batch job of a menu command (its entry in the menu table) as that command.
  void runMenuFileOp(void (frmMain::*command)());
  // The texts of the seven tag boxes, in a fixed order.
  QStringList tagBoxTexts() const;
  // The recent-list menus and the tools above, under "&File" and "&Tools" (found or made).
  void createRecentAndToolMenus();
  // The backup and VirtualDJ commands, and the list as the exports read it.
  void createExportMenus();

  // The playback controls and menus (made by the constructor).
  void createPlaybackControls();
  // The filter bar's value controls, the browsing buttons and their menu items.
  void createBrowsingControls();
  void createBrowsingMenus();
  void showTop40(int days);
  void findBy(QAction* item, const QString& category, const QString& statusBefore, const QString& statusAfter);
  // The file-operation menu items, their connections and the hidden move-folder button.
  void createFileOperationControls();
  QString moveFolderDestination_;
  bool decodeBusy_ = false;
  void createGameMenus();
  // The transfer button and popup item of the portable player.
  void createDeviceControls();
  // The secondary windows' menu items, after the playback menus.
  void createDialogMenus();
  // The live update and web-link items, beside "About".
  void createUpdateMenus();
  bool updateCheckBusy_ = false;
  // The toolbar, after the menus whose commands it runs and the windows it opens.
  void createToolbar();

  // The splitter's behaviour, "-" in the path row and the Skins menu (made by the constructor).
  void createLayoutControls();
  // Where the splitter stands (twips): the designed place until the settings or a drag move it.
  double imgSplitterLeft_ = 3240;
  QList<int> sizesAtPress_;
  bool laidOut_ = false;  // whether the last SizeControls moved anything
  // The window is fitted to the screen again once the window manager has placed it in its frame.
  bool fitWhenFramed_ = true;
  void fitOnceFramed();
  bool id3PanelShown_ = true;

  // Runs one library command unless another one is running.
  void runLibraryCommand(void (*command)());

  frmSplash* splash_ = nullptr;
  // The start-up runs; a close then stops it (see Form_Load).
  bool starting_ = false;
  bool closedDuringStartup_ = false;
  bool libraryUnavailable_ = false;
  void closeDuringStartup();
  // Asks whether to make a new, empty library in the place of a named one that is not there (only
  // told, when its folder is missing too); true when the user chose to make it.
  bool makeNamedLibrary(const QString& library);
  bool libraryCommandBusy_ = false;
  bool createPlayListsBusy_ = false;
  QPointer<QDialog> setupMusicFolders_;
  QString tagPanelFile_;
  QStringList tagPanelShown_;  // the boxes as the last fill left them
  std::unique_ptr<::APIFile> apiFile_;
  media::Player* player_ = nullptr;
};
