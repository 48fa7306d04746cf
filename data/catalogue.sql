-- The catalogue of a new installation: the default library (type 1), the
-- multi-segment library (type 2), and the default library as the current one.
CREATE TABLE RecordBase (
    rName TEXT NOT NULL,
    rType INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE CurrentRecordBase (
    cId INTEGER NOT NULL PRIMARY KEY,
    cName TEXT NOT NULL DEFAULT ''
);
INSERT INTO RecordBase (rName, rType) VALUES ('Default', 1);
INSERT INTO RecordBase (rName, rType) VALUES ('MultiSegment', 2);
INSERT INTO CurrentRecordBase (cId, cName) VALUES (0, 'Default');
