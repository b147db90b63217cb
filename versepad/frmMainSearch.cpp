// The lyric-site search pane of versepad's window: a web pane, the site list and the search
// boxes, and the button that hides the search frame.

#include "versepad/frmMain.h"

#include "core/modIni.h"
#include "platform/base/Dialogs.h"
#include "platform/ui/StatusPanels.h"
#include "platform/ui/WebPane.h"
#include "versepad/modGeneral.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace versepad {

QWidget* frmMain::buildSearchPage(QWidget* parent) {
  auto* page = new QWidget(parent);
  page->setObjectName(QStringLiteral("searchPage"));
  searchGrid_ = new QGridLayout(page);
  txtAddress = new QLineEdit(page);
  txtAddress->setObjectName(QStringLiteral("txtAddress"));
  txtAddress->setReadOnly(true);
  cmdHide = new QPushButton(QStringLiteral("Hide>>"), page);
  cmdHide->setObjectName(QStringLiteral("cmdHide"));
  WebBrowser1->setParent(page);
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  WebBrowser1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(WebBrowser1, &ui::WebPane::navigationStarting, this,
          [this](const QUrl&, const QUrl& target) { WebBrowser1_BeforeNavigate2(target); });
  connect(WebBrowser1, &ui::WebPane::loadFinished, this, &frmMain::WebBrowser1_LoadFinished);

  fraSearch = new QGroupBox(QStringLiteral("Search"), page);
  fraSearch->setObjectName(QStringLiteral("fraSearch"));
  auto* frame = new QVBoxLayout(fraSearch);
  const auto box = [&](const QString& label, const char* name) { return addLabelledBox(fraSearch, label, name); };
  txtArtist = box(QStringLiteral("Artist"), "txtArtist");
  txtTrack = box(QStringLiteral("Track"), "txtTrack");
  txtAlbum = box(QStringLiteral("Album"), "txtAlbum");
  auto* sites = new QGroupBox(QStringLiteral("Lyric Site:"), fraSearch);
  auto* sitesLayout = new QVBoxLayout(sites);
  cboLyricSites = new QComboBox(sites);
  cboLyricSites->setObjectName(QStringLiteral("cboLyricSites"));
  sitesLayout->addWidget(cboLyricSites);
  frame->addWidget(sites);
  cmdSearch = new QPushButton(QStringLiteral("Search"), fraSearch);
  cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
  frame->addWidget(cmdSearch);
  frame->addStretch(1);

  searchGrid_->addWidget(txtAddress, 0, 0);
  searchGrid_->addWidget(cmdHide, 0, 1);
  searchGrid_->addWidget(WebBrowser1, 1, 0);
  searchGrid_->addWidget(fraSearch, 1, 1);
  searchGrid_->setColumnStretch(0, 1);
  return page;
}

QStringList frmMain::DefaultLyricSites() {
  // The sites' own search addresses; the words myartist, mysong and myalbum stand for the
  // search boxes. The hosts are placeholders: the user names real sites in the settings file.
  return {
      QStringLiteral("Lyrics Vault|https://lyricsvault.example/search.php?search=myartist-mysong&sartist=1&ssongtitle=1"),
      QStringLiteral("Song Words|https://songwords.example/lyrics_search.php?search=myartist - mysong"),
      QStringLiteral("Lyric Finder|https://lyricfinder.example/search.php?searchstr=mysong&submit=go&category=song"),
      QStringLiteral("Band Lyrics|https://bandlyrics.example/search.html?band=myartist&album=myalbum&song=mysong"
                     "&match=perfect"),
      QStringLiteral("Lyrics Archive|https://lyricsarchive.example/cgi-exe/am.cgi?a=search&p=1&s=mysong&l=song"),
      QStringLiteral("Lyric Index|https://lyricindex.example/index.php?search_artist=myartist&search_album=myalbum"
                     "&search_title=mysong&search_lyrics=&search_advsubmit2=Search"),
  };
}

bool frmMain::IsLyricSite(const QString& entry) {
  const qsizetype bar = entry.indexOf(u'|');
  if (bar <= 0 || entry.left(bar).trimmed().isEmpty()) return false;
  // Judged as a search would open it.
  const QUrl address = modGeneral::lyricSiteAddress(entry.mid(bar + 1).trimmed(), QString(), QString(), QString());
  const QString scheme = address.scheme().toLower();
  return address.isValid() && (scheme == u"http" || scheme == u"https") && !address.host().isEmpty();
}

void frmMain::Load_LyricSites() {
  // [lyricsites] site1 to site6 of the settings file, each "label|address template", replace the
  // defaults one by one; an empty or missing key keeps its default.
  LyricSites = DefaultLyricSites();
  QStringList refused;
  for (int i = 0; i < LyricSites.size(); ++i) {
    const QString key = QStringLiteral("site") + QString::number(i + 1);
    const QString entry = ::modIni::GetINI(QStringLiteral("lyricsites"), key).trimmed();
    if (entry.isEmpty()) continue;
    if (!IsLyricSite(entry)) {
      refused << key;
      continue;
    }
    const qsizetype bar = entry.indexOf(u'|');
    LyricSites[i] = entry.left(bar).trimmed() + u'|' + entry.mid(bar + 1).trimmed();
  }
  cboLyricSites->clear();
  for (const QString& site : LyricSites) cboLyricSites->addItem(site.section(u'|', 0, 0));
  cboLyricSites->setCurrentIndex(0);
  // A box, not the status bar: the load of a song given at start would write over it at once.
  if (!refused.isEmpty())
    ui::msgBox(QStringLiteral("Lyric site settings ") + refused.join(QStringLiteral(", ")) +
                   QStringLiteral(" are not \"label|http address\"; the defaults are used for them."),
               QStringLiteral("versepad"), ui::Icon::Warning);
}

void frmMain::cmdSearch_Click() {
  const int selected = cboLyricSites->currentIndex();
  if (selected < 0 || selected >= LyricSites.size()) return;
  const QString addressTemplate = LyricSites.at(selected).section(u'|', 1);
  WebBrowser1->navigate(
      modGeneral::lyricSiteAddress(addressTemplate, txtArtist->text(), txtTrack->text(), txtAlbum->text()));
  StatusBar1->setPanelText(1, QStringLiteral("Searching For Lyrics..."));
  searchPending_ = true;
}

void frmMain::WebBrowser1_LoadFinished(const QUrl& address, bool ok) {
  // Only a search's page says how it ended: the home page and links followed say nothing.
  if (!searchPending_) return;
  searchPending_ = false;
  const QString shown = QString::fromLatin1(address.toEncoded());
  Set_StatusText(ok ? QStringLiteral("Loaded Lyrics page ") + shown : QStringLiteral("Failed to load Lyrics page ") + shown);
}

void frmMain::WebBrowser1_BeforeNavigate2(const QUrl& target) {
  // As requested: encoded, so a blank in a searched value shows as the %20 that was sent.
  txtAddress->setText(QString::fromLatin1(target.toEncoded()));
  txtAddress->setCursorPosition(0);  // a long address shows its host
}

void frmMain::cmdHide_Click() {
  // A pane that could not be kept so for the next start stays as it is.
  ::modIni::StoreINI(QStringLiteral("options"), QStringLiteral("showsearch"),
                     SearchHidden ? QStringLiteral("0") : QStringLiteral("-1"));
  SearchHidden = !SearchHidden;
  Hide_Search();
}

void frmMain::Hide_Search() {
  // Hidden, the pane takes the width of the whole tab; shown, that of the address box.
  fraSearch->setVisible(!SearchHidden);
  searchGrid_->addWidget(WebBrowser1, 1, 0, 1, SearchHidden ? 2 : 1);
}

}  // namespace versepad
