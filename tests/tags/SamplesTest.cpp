// Real-world files written by many taggers and encoders (the shared samples folder, when present):
// every file is read without a failure escaping, and the values their tags plainly hold are read.

#include "SecondReader.h"
#include "tags/Id3v2Reader.h"
#include "tags/ByteSource.h"
#include "tags/clsID3.h"
#include "tags/modMp3Info.h"
#include "platform/base/VbError.h"
#include "tests/support/TempRoot.h"

#include <QDirIterator>
#include <QSet>
#include <QElapsedTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

struct Expected {
  const char* file;
  QString title, artist, album, year, track;
  int genreId;
  QString genre;
  double seconds;  // within 2 %
};

const QString kTitle30 = "TITLE1234567890123456789012345";
const QString kArtist30 = "ARTIST123456789012345678901234";
const QString kAlbum30 = "ALBUM1234567890123456789012345";
const double kSixFrames = 6 * 1152 / 44100.0;

TEST(TagSamples, EveryFileReadsAndFinishes) {
  const QString folder = testing_support::testDataFolder("mp3");
  if (folder.isEmpty()) GTEST_SKIP() << "shared samples not present";
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  int count = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    QElapsedTimer timer;
    timer.start();
    clsID3 tag;
    EXPECT_NO_THROW(tag.FileName(path)) << path.toStdString();
    EXPECT_GE(tag.length(), 0) << path.toStdString();
    EXPECT_LT(timer.elapsed(), 2000) << path.toStdString();
    ++count;
  }
  EXPECT_GE(count, 40);
}

// Every frame another reader finds in a file, ours finds too: a frame some tagger named oddly
// does not hide the frames behind it.
TEST(TagSamples, NoFrameAnotherReaderSeesIsLost) {
  const QString folder = testing_support::testDataFolder("mp3");
  if (folder.isEmpty()) GTEST_SKIP() << "shared samples not present";
  if (second_reader::python().isEmpty()) GTEST_SKIP() << "python3-mutagen is not installed";
  QStringList files;
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    const QString path = it.next();
    if (!path.endsWith(u".md")) files << path;
  }
  const auto theirs = second_reader::frames(files);
  ASSERT_EQ(theirs.size(), files.size());
  int compared = 0;
  for (const QString& path : std::as_const(files)) {
    FileSource source;
    ASSERT_TRUE(source.open(path));
    const id3v2::Tag tag = id3v2::readTag(source);
    QSet<QString> ours;
    // mutagen names the frames of a 2.2 tag by their 2.3 IDs.
    for (const id3v2::Frame& f : tag.frames)
      ours.insert(QString::fromLatin1(tag.majorVersion < 3 && !id3v2::longId(f.id).isEmpty() ? id3v2::longId(f.id) : f.id));
    for (const QString& id : theirs.value(path).keys()) EXPECT_TRUE(ours.contains(id)) << path.toStdString() << ": " << id.toStdString();
    compared += !theirs.value(path).isEmpty();
  }
  EXPECT_GE(compared, 20);
}

TEST(TagSamples, ValuesTheTagsHold) {
  const QString folder = testing_support::testDataFolder("mp3");
  if (folder.isEmpty()) GTEST_SKIP() << "shared samples not present";
  const Expected rows[] = {
    {"mp3agic/v1andv23tags.mp3", kTitle30, kArtist30, kAlbum30, "2001", "1", 13, "Pop", kSixFrames},
    {"mp3agic/v23tag.mp3", kTitle30, kArtist30, kAlbum30, "2001", "1", 13, "Pop", kSixFrames},
    {"mp3agic/v1andv24tags.mp3", kTitle30, kArtist30, kAlbum30, "2001", "1", 13, "Pop", kSixFrames},
    // TCON "Pop" without a number: the ID3v1 genre byte gives the number.
    {"mp3agic/v24tagswithalbumimage.mp3", kTitle30, kArtist30, kAlbum30, "2014", "1", 13, "Pop", kSixFrames},
    {"mp3agic/v1tag.mp3", kTitle30, kArtist30, kAlbum30, "2001", "1", 13, "", kSixFrames},
    {"mp3agic/v1tagwithnotrack.mp3", kTitle30, kArtist30, kAlbum30, "2001", "", 13, "", kSixFrames},
    {"mp3agic/v23unicodetags.mp3", u("\xE4\xB8\xAD\xE6\x96\x87"), u("\xCE\xB3\xCE\xB5\xCE\xB9\xCE\xAC \xCF\x83\xCE\xBF\xCF\x85"),
     u("\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF"), "", "", 255, "", kSixFrames},
    {"mp3agic/v1andv23tagswithalbumimage-utf16le.mp3", kTitle30, kArtist30, kAlbum30, "2001", "1", 1, "Classic Rock", kSixFrames},
    {"mp3agic/obsolete.mp3", "NAME1234567890123456789012345678901234567890", "ARTIST1234567890123456789012345678901234567890",
     "ALBUM1234567890123456789012345678901234567890", "2009", "4", 40, "", 7289 * 1152 / 44100.0},
    {"mutagen/id3v22-test.mp3", "cosmic american", "Anais Mitchell", "Hymns for the Exiled", "2004", "3", 255, "", 0.14455},
    {"mutagen/id3v1v2-combined.mp3", "cosmic american", "Anais Mitchell", "Hymns for the Exiled", "2004", "3", 255, "", 0.14455},
    // Two TPE1 frames: the last one wins.
    {"mutagen/silence-44-s.mp3", "Silence", "jzig", "Quod Libet Test Data", "2004", "02", 255, "Silence", 3.7345},
    {"mutagen/silence-44-s-v1.mp3", "Silence", "piman", "Quod Libet Test Data", "2004", "2", 50, "", 3.7345},
    {"mutagen/too-short.mp3", "Track 10", "Hieroglyph", "Hieroglyph", "", "10", 255, "", 0.0259},
    {"mutagen/vbri.mp3", "I Can Walk On Water I Can Fly", "Basshunter", "I Can Walk On Water I Can Fly", "2007", "01", 3,
     "Dance", 8506 * 1152 / 44100.0},
    {"mutagen/id3v23_unsynch.id3", "My babe just cares for me", "Nina Simone", "100% Jazz", "", "03", 255, "", 130 * 8 / 128000.0},
    {"mutagen/id3v24_extended_header.id3", "One Second of Silence", "Snild Dolkow", "Mutagen Bug Reports", "2023", "1", 255,
     "Relaxation..? :)", 0},
    // A Xing header with a frame count of 0: length 0.
    {"mutagen/bad-xing.mp3", "09-28-2001", "Ito Kazunori", "Patlabor CD Box Deluxe Disc 3", "1992", "12", 255, "Anime", 0},
    // The album comes from the Lyrics3 v2 block; the genre number from the ID3v1 byte.
    {"mutagen/apev2-lyricsv2.mp3", "A song   ", "Auth", "A song    EP", "0", "", 35, "35", 2.02025},
    {"mutagen/bad-POPM-frame.mp3", "Emit and exude", "she", "emit and exude", "2004", "4", 255, "12", 7230 * 1152 / 44100.0},
    // An ID3v2 tag at the end of the file, after the ID3v1 tag: neither is where the reader
    // looks, so nothing is read, and the audio is still measured.
    {"mutagen/audacious-trailing-id32-id31.mp3", "", "", "", "", "", 255, "", 3.817},
  };
  for (const Expected& e : rows) {
    SCOPED_TRACE(e.file);
    clsID3 tag;
    tag.FileName(folder + "/" + e.file);
    EXPECT_EQ(tag.Title(), e.title);
    EXPECT_EQ(tag.Artist(), e.artist);
    EXPECT_EQ(tag.Album(), e.album);
    EXPECT_EQ(tag.Year(), e.year);
    EXPECT_EQ(tag.TrackNumber(), e.track);
    EXPECT_EQ(tag.GenreID(), e.genreId);
    EXPECT_EQ(tag.Genre(), e.genre);
    if (e.seconds == 0) {
      EXPECT_EQ(tag.length(), 0);
    } else {
      EXPECT_NEAR(tag.length(), e.seconds, e.seconds * 0.02);
    }
  }
}

TEST(TagSamples, CommentsPicturesAndUrls) {
  const QString folder = testing_support::testDataFolder("mp3");
  if (folder.isEmpty()) GTEST_SKIP() << "shared samples not present";
  clsID3 tag;
  // A comment with a description ("ID3v1 Comment", "iTunNORM") is not the comment.
  tag.FileName(folder + "/mp3agic/withitunescomment.mp3");
  EXPECT_EQ(tag.Comments(), "COMMENT123456789012345678901");
  tag.FileName(folder + "/mutagen/vbri.mp3");
  EXPECT_EQ(tag.Comments(), "Ripped by THSLIVE");
  tag.FileName(folder + "/mutagen/bad-xing.mp3");
  EXPECT_EQ(tag.Comments(), "Furukawa Toshio, Tominaga Miina, Ikemizu Michihiro, Gouri Daisuke");
  tag.FileName(folder + "/mutagen/id3v24_extended_header.id3");
  EXPECT_EQ(tag.Comments(), "This is a comment!");

  tag.FileName(folder + "/mp3agic/v24tagswithalbumimage.mp3");
  EXPECT_EQ(tag.AttachedPictures()->Count(), 1);
  EXPECT_EQ(tag.CommercialInfo()->Item(1), "COMMERCIALURL234567890123456789");
  EXPECT_EQ(tag.ArtistURL()->Item(1), "OFFICIALARTISTURL23456789012345");
  EXPECT_EQ(tag.PaymentURL(), "PAYMENTURL234567890123456789012");
  EXPECT_EQ(tag.Lyrics(), "LYRICS1234567890123456789012345");

  tag.FileName(folder + "/mp3agic/notanmp3.mp3");
  EXPECT_EQ(tag.BitRate(), 0);
  EXPECT_EQ(tag.length(), 0);
  tag.FileName(folder + "/mutagen/emptyfile.mp3");
  EXPECT_EQ(tag.ID3RevisionV2(), 3);
  EXPECT_EQ(tag.length(), 0);
}

// The row click opens a file once for its tag and its MPEG details: every sample (and a missing
// file) gives the same tag, the same details and the same failure as two separate reads.
TEST(TagSamples, OneOpenGivesWhatTwoReadsGive) {
  const QString folder = testing_support::testDataFolder("mp3");
  if (folder.isEmpty()) GTEST_SKIP() << "shared samples not present";
  QStringList files{folder + "/no such file.mp3"};
  for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
  const auto details = [](const Mp3HeaderInfo& i) {
    return QStringList{i.BitRate, i.Mode,   i.Copyright, i.CRC,      i.Emphasis, i.Frequency,
                       i.Layer,   i.Length, i.Version,   i.Original, i.FileSize};
  };
  const auto tagValues = [](const clsID3& t) {
    return QStringList{t.Title(), t.Artist(), t.Album(), t.Year(), t.Genre(), t.TrackNumber(), t.Comments(),
                       QString::number(t.GenreID()), QString::number(t.length()), QString::number(t.ID3RevisionV2())};
  };
  const auto failure = [](const auto& read) {
    try {
      read();
      return 0;
    } catch (const vb::VbError& e) {
      return e.number();
    }
  };
  for (const QString& path : files) {
    clsID3 apart;
    apart.FileName(path);
    Mp3HeaderInfo apartInfo;
    const int apartFailure = failure([&] { modMp3Info::Get_Mp3Info(path, apartInfo); });

    FileSource opened;
    opened.open(path);
    clsID3 shared;
    shared.FileName(path, opened);
    Mp3HeaderInfo sharedInfo;
    const int sharedFailure = failure([&] {
      if (!opened.isOpen()) vb::raise(vb::ErrFileNotFound, QString(), path);
      modMp3Info::Get_Mp3Info(opened, shared.ID3v2Tag(), sharedInfo);
    });

    EXPECT_EQ(tagValues(shared), tagValues(apart)) << path.toStdString();
    EXPECT_EQ(shared.FileName(), path);
    EXPECT_EQ(details(sharedInfo), details(apartInfo)) << path.toStdString();
    EXPECT_EQ(sharedFailure, apartFailure) << path.toStdString();
  }
}

}  // namespace
