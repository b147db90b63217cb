#include "playback/modPlayCounts.h"

#include "core/AppGlobals.h"
#include "core/modGeneral.h"
#include "core/modMRU.h"
#include "library/modDB.h"
#include "library/modDB_Stats.h"
#include "library/modDB_Tracks.h"
#include "library/modPlayHistory.h"
#include "platform/media/Player.h"
#include "playback/PlayerPanel.h"
#include "tags/ByteSource.h"
#include "tags/Id3v2Reader.h"
#include "tags/MpegAudio.h"

#include <algorithm>

namespace modPlayCounts {

namespace {

// One heard play of the file by the road.
void recordPlay(Road road, const QString& file) {
  // Stored later than the command that asked for the play, once it is heard: a library that
  // refuses it is told all the same, with the file and why.
  const modGeneral::UserCommand command(QStringLiteral("Could not record the play of ") + file, modDB::DatabasePath);
  if (rule(road).addsRecentFile) modMRU::Add_FileMRU(file);
  // A file that is not in the library has nothing to count.
  const int id = modDB::Get_IDFromFile(file);
  if (id == 0) return;
  library::Update_Playcount(id, file);
  modPlayHistory::Add_Playhistory(file, id);
  // The first play of a day shows that day under the play history.
  modPlayHistory::Setup_PlayHistoryDates();
}

// The player the road hands its tracks to: true for an external program (the road's own, or
// Winamp or the desktop's player by the player mode), false for the embedded player.
bool external(Road road) { return rule(road).external || app::settings.PlayerMode != 0; }

}  // namespace

const std::vector<RoadRule>& roads() {
  static const std::vector<RoadRule> all = {
      {Road::DoubleClick, "double click", false, false, true},
      {Road::PlayAll, "Play All", true, false, false},
      {Road::PlaySelected, "Play Selected", true, false, false},
      {Road::ToolbarPlayAll, "toolbar Play All", true, false, false},
      {Road::ToolbarPlaySelected, "toolbar Play Selected", true, false, false},
      {Road::Enqueue, "Enqueue", false, true, false},
      {Road::RecentFile, "recent file", false, false, false},
      {Road::RandomAutoPlay, "random Auto Play", false, false, false},
      {Road::WinampButton, "toolbar Winamp", false, true, false},
      {Road::DesktopPlayerFile, "toolbar Media Player Play File", false, true, false},
  };
  return all;
}

const RoadRule& rule(Road road) {
  const auto& all = roads();
  return *std::find_if(all.begin(), all.end(), [road](const RoadRule& r) { return r.road == road; });
}

void countListingWhenHeard(Road road, const QStringList& handedOver) {
  if (!handedOver.isEmpty()) countWhenHeard(road, handedOver.first());
}

void countWhenHeard(Road road, const QString& handedOver) {
  if (rule(road).underOption && !app::settings.PlayCountEnabled) return;
  // The tracks as the player reads them from a playlist: entries it leaves out are never played.
  const QStringList tracks = media::isPlaylist(handedOver) ? media::readPlaylist(handedOver) : QStringList{handedOver};
  if (!external(road)) {
    playback::PlayerPanel* panel = playback::panel();
    if (!panel) return;
    for (const QString& file : tracks)
      if (!file.isEmpty()) panel->recordWhenHeard(file, [road, file] { recordPlay(road, file); });
    return;
  }
  // The program starts with the first entry it can play; the rest it only lists.
  for (const QString& file : tracks)
    if (!file.isEmpty() && holdsAudio(file)) return recordPlay(road, file);
}

bool holdsAudio(const QString& file) {
  FileSource source;
  if (!source.open(file)) return false;
  const id3v2::Tag tag = id3v2::readTag(source);
  return mpeg::holdsStream(source, std::min(tag.audioStart, source.size()), source.size());
}

}  // namespace modPlayCounts
