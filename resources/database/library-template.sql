-- The version row of a new library database ("db.dat").
INSERT INTO tblVersion (version) SELECT 'zv1.762' WHERE NOT EXISTS (SELECT 1 FROM tblVersion);
