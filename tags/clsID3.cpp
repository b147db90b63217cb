/*
 * Reads a file's tags and audio properties into one object. Each read starts with a reset, because
 * the trailing codec fills only values that are still empty and would leave the previous file's
 * text in place. The MPEG scan runs last, since it needs the audio bounds found by both tag
 * codecs.
 */
#include "tags/clsID3.h"

#include "tags/ByteSource.h"

clsID3::clsID3() {
  // The lists exist from the start, so a caller never meets a missing list.
  values_.newLists();
}

const QStringList& clsID3::Lyrics3v2FieldIDs() {
  static const QStringList ids = {"LYR", "AUT", "EAL", "EAR", "ETT"};
  return ids;
}

void clsID3::reset() {
  for (QString& text : values_.text) text.clear();
  values_.GenreID = genres::GenreUnknown;
  values_.newLists();
  revision_ = 0;
  id3v2_ = id3v2::Tag();
  trailing_ = trailing::Blocks();
  audio_ = mpeg::AudioInfo();
}

void clsID3::readFrom(ByteSource& source) {
  reset();
  id3v2_ = id3v2::readTag(source);
  revision_ = quint8(id3v2_.majorVersion);
  id3v2::applyTag(id3v2_, values_);
  trailing_ = trailing::read(source, values_);
  // The minimum keeps the scan from starting past the end of the file when a tag claims more bytes
  // than there are.
  audio_ = mpeg::scan(source, std::min(id3v2_.audioStart, source.size()), trailing_.audioEnd);
}

void clsID3::FileName(const QString& path) {
  fileName_ = path;
  RefreshID3Tags();
}

void clsID3::FileName(const QString& path, FileSource& opened) {
  fileName_ = path;
  readOpened(opened);
}

void clsID3::RefreshID3Tags() {
  FileSource source;
  source.open(fileName_);
  readOpened(source);
}

void clsID3::readOpened(FileSource& source) {
  if (!source.isOpen()) {
    reset();
    revision_ = 3;
    trailing_.audioEnd = 0;
    return;
  }
  readFrom(source);
}

clsID3& SharedTag() {
  static clsID3* tag = new clsID3();  // lives for the whole run
  return *tag;
}
