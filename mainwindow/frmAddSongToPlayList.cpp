/*
 * Lets the user pick one of the playlists named in the settings and adds the selected tracks to
 * that playlist's file. Construction builds the modal window and ends by filling the combo from a
 * settings section whose keys are the list names and whose values are the list files. The add
 * button looks the chosen name up in the same section, turns the selected track ids into entries
 * and hands them to modPlaylist. A static index carries the choice over to the next window.
 */
#include "mainwindow/frmAddSongToPlayList.h"

#include "core/modGeneral.h"
#include "core/modIni.h"
#include "playback/modPlaylist_MyPlaylist.h"

#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

int frmAddSongToPlayList::LastPlayListIndex = 0;

frmAddSongToPlayList::frmAddSongToPlayList(QWidget* parent) : ui::ClosingWindow(parent) {
  setObjectName(QStringLiteral("frmAddSongToPlayList"));
  setWindowTitle(QStringLiteral("Add To Playlist"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setModal(true);
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // 4680 x 1305 twips.
  setFixedSize(312, 87);
  cboAddToPlayList = new QComboBox(this);
  cboAddToPlayList->setObjectName(QStringLiteral("cboAddToPlayList"));
  cboAddToPlayList->setFixedWidth(217);
  Command2 = new QPushButton(QStringLiteral("Add To List"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command1 = new QPushButton(QStringLiteral("Exit"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  auto* row = new QHBoxLayout(this);
  row->addWidget(cboAddToPlayList, 0, Qt::AlignTop);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(Command2);
  buttons->addWidget(Command1);
  row->addLayout(buttons);
  connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
  setExitButton(Command1);
  Form_Load();
}

void frmAddSongToPlayList::Form_Load() {
  const int n = modIni::GetINISection(modPlaylist::PlayListSection());
  for (int i = 1; i <= n; ++i) cboAddToPlayList->addItem(modIni::INISection[i].key);
  // With no lists the upper bound would be -1, below the lower one, which std::clamp does not
  // allow. A remembered 4 with 3 lists left selects 2.
  if (n > 0) cboAddToPlayList->setCurrentIndex(std::clamp(LastPlayListIndex, 0, n - 1));
  const QString skin = modIni::GetINI(QStringLiteral("Skin"), QStringLiteral("path"));
  if (!skin.isEmpty()) {
    // Joined without a separator, so the stored path has to end in one.
    const QString picture = skin + QStringLiteral("background.jpg");
    if (QFileInfo::exists(picture)) {
      QPalette p = palette();
      p.setBrush(QPalette::Window, QBrush(QPixmap(picture)));
      setPalette(p);
      setAutoFillBackground(true);
    }
  }
}

void frmAddSongToPlayList::Command2_Click() {
  try {
    const QVector<int> ids = modPlaylist::selectedTrackIds();
    const QString name = cboAddToPlayList->currentText();
    const QString listFile =
        name.isEmpty() ? QString() : modIni::GetINI(modPlaylist::PlayListSection(), name);
    // An empty combo or a name without a file adds nothing, and the window still closes.
    if (!listFile.isEmpty()) {
      const modGeneral::UserCommand command(
          QStringLiteral("Could not add the selected tracks to the playlist ") + name, listFile);
      QStringList unread;
      const QStringList entries = modPlaylist::playListEntries(ids, &unread);
      if (modPlaylist::addToMyPlaylist(entries, listFile) && !command.failed()) modPlaylist::tellUnreadEntries(unread);
    }
    // An empty combo has index -1, stored as 0. An exception above skips this line, so the earlier
    // choice stays.
    LastPlayListIndex = std::max(0, cboAddToPlayList->currentIndex());
  } catch (...) {
    modGeneral::Report_Failure(QStringLiteral("Command2_Click"), QStringLiteral("frmAddSongToPlayList"), true);
  }
  closeWindow();
}

void frmAddSongToPlayList::Command1_Click() { closeWindow(); }
