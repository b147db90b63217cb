-- The library database template ("db/backup/vexonewdb.mdb"): the track table and the disc
-- catalogue. The per-user statistics and play-history tables are made by the program.
-- This is version 1 of the library, the base every library grows from: a later change of a
-- table is a step in platform/db/LibrarySchema.h, not an edit here.
-- Text columns compare without regard to case (the program replaces NOCASE with a Unicode-aware
-- one), except File: two paths that differ in case are two files. Dates are "yyyy-MM-dd" text;
-- a date with its time is "yyyy-MM-dd hh:mm:ss". No index is put on a NOCASE column: the
-- program's NOCASE orders accented letters differently from SQLite's own, and an index must be
-- read in the order it was written.

CREATE TABLE mytable (
  ID           INTEGER PRIMARY KEY AUTOINCREMENT,  -- numbers of deleted rows are never reused
  File         TEXT,
  Artist       TEXT COLLATE NOCASE,
  Track        TEXT COLLATE NOCASE,
  Album        TEXT COLLATE NOCASE,
  Year         INTEGER,
  Genre        TEXT COLLATE NOCASE,
  Comment      TEXT COLLATE NOCASE,
  AddedDate    DATE,
  ModifiedDate DATE,
  sTime        TEXT COLLATE NOCASE,
  TrackNumber  INTEGER,
  mood         INTEGER,
  crc          TEXT COLLATE NOCASE,
  lyricfile    TEXT COLLATE NOCASE,
  bitrate      TEXT COLLATE NOCASE,
  lastplay     TEXT COLLATE NOCASE
);
CREATE INDEX mytable_File ON mytable (File);

-- One row per catalogued disc; cdid is read by position, so it stays the first column.
-- The defaults make a new disc row read back without Nulls.
CREATE TABLE cds (
  cdid      TEXT COLLATE NOCASE DEFAULT '',
  label     TEXT COLLATE NOCASE DEFAULT '',
  mylabel   TEXT COLLATE NOCASE DEFAULT '',
  comment   TEXT COLLATE NOCASE DEFAULT '',
  password  TEXT DEFAULT '',
  addeddate DATE,
  category  INTEGER DEFAULT 0
);

-- One row per file on a catalogued disc.
CREATE TABLE cd_files (
  id       INTEGER PRIMARY KEY AUTOINCREMENT,
  cdid     TEXT COLLATE NOCASE DEFAULT '',
  Filename TEXT COLLATE NOCASE DEFAULT '',
  path     TEXT COLLATE NOCASE DEFAULT '',
  size     TEXT COLLATE NOCASE DEFAULT '',
  CRC      TEXT COLLATE NOCASE,
  ext      TEXT COLLATE NOCASE,
  favorite INTEGER DEFAULT 0
);
