-- Library database, schema version zv1.762. Every statement is safe to run again:
-- the program runs this script at every open of a database at the current version,
-- so that a table or index missing from an older copy is put back.
-- Name columns compare without regard to case; folder and file names compare exactly.
-- A file's text columns hold '' for no value, never NULL.

CREATE TABLE IF NOT EXISTS tblVersion (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  version TEXT(8)
);

CREATE TABLE IF NOT EXISTS tblCollections (
  collection_id INTEGER PRIMARY KEY AUTOINCREMENT,
  DisplayName TEXT COLLATE NOCASE,
  CollectionType INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS tblAliases (
  alias_id INTEGER PRIMARY KEY AUTOINCREMENT,
  collection_id INTEGER NOT NULL
    REFERENCES tblCollections (collection_id) ON UPDATE CASCADE ON DELETE CASCADE,
  DisplayName TEXT COLLATE NOCASE,
  IconIndex INTEGER DEFAULT 0,
  CreateDate INTEGER,
  CreateTime INTEGER,
  sync_timestamp INTEGER
);

CREATE TABLE IF NOT EXISTS tblVolumePaths (
  vp_id INTEGER PRIMARY KEY AUTOINCREMENT,
  alias_id INTEGER NOT NULL
    REFERENCES tblAliases (alias_id) ON UPDATE CASCADE ON DELETE CASCADE,
  path TEXT(255)
);

-- Album rows outlive their volume on purpose (the volume link was dropped at zv1.61);
-- rows that no file references are removed at every start.
CREATE TABLE IF NOT EXISTS tblPictures (
  Pic_ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Alias_ID INTEGER DEFAULT 0,
  Album TEXT(160) COLLATE NOCASE,
  OriginalLocation TEXT(255),
  Picture BLOB,
  artist TEXT(160) COLLATE NOCASE,
  id_guid TEXT(40) COLLATE NOCASE,
  NumFiles INTEGER,
  TotalLength INTEGER,
  TotalSize INTEGER
);

CREATE TABLE IF NOT EXISTS tblDetail (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  alias_id INTEGER NOT NULL
    REFERENCES tblAliases (alias_id) ON UPDATE CASCADE ON DELETE CASCADE,
  path TEXT NOT NULL,
  filename TEXT NOT NULL,
  songlength INTEGER,
  filesize INTEGER,
  file_timestamp INTEGER,
  vbr_cbr INTEGER,
  bitrate INTEGER,
  frequency INTEGER,
  artist TEXT(128) COLLATE NOCASE DEFAULT '',
  title TEXT(128) COLLATE NOCASE DEFAULT '',
  album TEXT(128) COLLATE NOCASE DEFAULT '',
  subtitle TEXT(128) COLLATE NOCASE DEFAULT '',
  remix TEXT(128) COLLATE NOCASE DEFAULT '',
  recyear INTEGER,
  bpm TEXT COLLATE NOCASE DEFAULT '',
  genre TEXT(255) COLLATE NOCASE DEFAULT '',
  tags INTEGER,
  track TEXT(11) COLLATE NOCASE DEFAULT '',
  cd TEXT(11) COLLATE NOCASE DEFAULT '',
  tempo TEXT(64) COLLATE NOCASE DEFAULT '',
  mood TEXT(64) COLLATE NOCASE DEFAULT '',
  preference TEXT(64) COLLATE NOCASE DEFAULT '',
  situation TEXT COLLATE NOCASE DEFAULT '',
  featured_artist TEXT(128) COLLATE NOCASE DEFAULT '',
  artistsortorder TEXT(128) COLLATE NOCASE DEFAULT '',
  titlesortorder TEXT(128) COLLATE NOCASE DEFAULT '',
  albumsortorder TEXT(128) COLLATE NOCASE DEFAULT '',
  itemtype INTEGER,
  comment TEXT(128) COLLATE NOCASE DEFAULT '',
  composer TEXT COLLATE NOCASE DEFAULT '',
  copyright TEXT COLLATE NOCASE DEFAULT '',
  encoded_by TEXT COLLATE NOCASE DEFAULT '',
  media TEXT COLLATE NOCASE DEFAULT '',
  produced TEXT COLLATE NOCASE DEFAULT '',
  publisher TEXT COLLATE NOCASE DEFAULT '',
  band_orch TEXT COLLATE NOCASE DEFAULT '',
  conductor TEXT COLLATE NOCASE DEFAULT '',
  relyear INTEGER,
  software_settings TEXT COLLATE NOCASE DEFAULT '',
  lyricist TEXT COLLATE NOCASE DEFAULT '',
  set_subtitle TEXT(128) COLLATE NOCASE DEFAULT '',
  lang TEXT COLLATE NOCASE DEFAULT '',
  org_artist TEXT COLLATE NOCASE DEFAULT '',
  org_title TEXT COLLATE NOCASE DEFAULT '',
  org_lyricist TEXT COLLATE NOCASE DEFAULT '',
  orgyear INTEGER,
  rating INTEGER,
  pics INTEGER,
  mixmaster INTEGER DEFAULT 0,
  releasetype INTEGER DEFAULT 0,
  PictureID INTEGER REFERENCES tblPictures (Pic_ID),
  Quality INTEGER NOT NULL DEFAULT 0,
  PartOfSeries TEXT(64) COLLATE NOCASE DEFAULT ''
);

CREATE TABLE IF NOT EXISTS tblMix (
  mix_id INTEGER PRIMARY KEY AUTOINCREMENT,
  artist TEXT(64) COLLATE NOCASE,
  title TEXT(64) COLLATE NOCASE,
  remix TEXT(64) COLLATE NOCASE,
  featured_artist TEXT(64) COLLATE NOCASE,
  subtitle TEXT(48) COLLATE NOCASE,
  cd TEXT(5) COLLATE NOCASE,
  rel_year INTEGER DEFAULT 0,
  bpm TEXT(6) COLLATE NOCASE,
  songlength INTEGER,
  genre TEXT(64) COLLATE NOCASE,
  mood TEXT(64) COLLATE NOCASE,
  preference TEXT(64) COLLATE NOCASE,
  situation TEXT(64) COLLATE NOCASE,
  tempo TEXT(64) COLLATE NOCASE,
  lyricist TEXT(64) COLLATE NOCASE,
  composer TEXT(64) COLLATE NOCASE,
  band_orch TEXT(64) COLLATE NOCASE,
  conductor TEXT(64) COLLATE NOCASE,
  track TEXT(5) COLLATE NOCASE,
  Rating INTEGER
);

CREATE TABLE IF NOT EXISTS tblDetail_mix (
  detail_mix_id INTEGER PRIMARY KEY AUTOINCREMENT,
  detail_id INTEGER NOT NULL
    REFERENCES tblDetail (id) ON UPDATE CASCADE ON DELETE CASCADE,
  mix_id INTEGER NOT NULL
    REFERENCES tblMix (mix_id) ON UPDATE CASCADE ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS tblFavAlias (
  fav_alias_id INTEGER PRIMARY KEY AUTOINCREMENT,
  DisplayName TEXT COLLATE NOCASE
);

CREATE TABLE IF NOT EXISTS tblFav (
  fav_id INTEGER PRIMARY KEY AUTOINCREMENT,
  fk_fav_alias_id INTEGER NOT NULL
    REFERENCES tblFavAlias (fav_alias_id) ON UPDATE CASCADE ON DELETE CASCADE,
  mp3detail_id INTEGER NOT NULL
    REFERENCES tblDetail (id) ON UPDATE CASCADE ON DELETE CASCADE
);

-- An add of files while it runs: a row left behind (the program was killed) tells
-- the next start that the add did not finish. pid is the adding process.
CREATE TABLE IF NOT EXISTS tblAddRuns (
  run_id INTEGER PRIMARY KEY AUTOINCREMENT,
  pid INTEGER,
  started TEXT,
  files INTEGER
);

-- How far this library's rows have followed the programs' record of file changes
-- (file-changes.jsonl beside the user's settings): the record's identity and the serial
-- of the last change followed. Written in the transaction that moves the rows, so no
-- change is followed twice.
CREATE TABLE IF NOT EXISTS tblFollowedChanges (
  record TEXT PRIMARY KEY NOT NULL,
  serial INTEGER NOT NULL
);

CREATE INDEX IF NOT EXISTS idxAliasesCollection ON tblAliases (collection_id);
CREATE INDEX IF NOT EXISTS idxVolumePathsAlias ON tblVolumePaths (alias_id);
CREATE INDEX IF NOT EXISTS idxPicturesAlias ON tblPictures (Alias_ID);
CREATE INDEX IF NOT EXISTS idxPicturesGuid ON tblPictures (id_guid);
CREATE INDEX IF NOT EXISTS idxPicturesAlbum ON tblPictures (Album);
CREATE INDEX IF NOT EXISTS idxDetailAlias ON tblDetail (alias_id);
CREATE INDEX IF NOT EXISTS idxDetailPicture ON tblDetail (PictureID);
CREATE INDEX IF NOT EXISTS idxDetailPathFile ON tblDetail (path, filename);
CREATE INDEX IF NOT EXISTS idxDetailAlbum ON tblDetail (album);
CREATE INDEX IF NOT EXISTS idxDetailArtist ON tblDetail (artist);
CREATE INDEX IF NOT EXISTS idxDetailGenre ON tblDetail (genre);
CREATE INDEX IF NOT EXISTS idxDetailMixDetail ON tblDetail_mix (detail_id);
CREATE INDEX IF NOT EXISTS idxDetailMixMix ON tblDetail_mix (mix_id);
CREATE INDEX IF NOT EXISTS idxFavList ON tblFav (fk_fav_alias_id);
CREATE INDEX IF NOT EXISTS idxFavDetail ON tblFav (mp3detail_id);
