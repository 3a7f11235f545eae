-- A new standard database ("zelvar2.dat") starts at version 1.2; the upgrade steps
-- at its first open add the genres, the linked applications, the picture exclude
-- words and the series list.
INSERT INTO tblVersion (version) SELECT '1.2' WHERE NOT EXISTS (SELECT 1 FROM tblVersion);
