#pragma once

class CrashJournal;
class RecordStore;

// What the opening of a catch log settles about the conflict copies a sync engine left beside
// it: asks once whether to take their entries in; "はい" adds each copy's entries the log
// does not hold (journalled as the window's additions are), sets the copy aside under a hidden
// name (unless this run keeps no journal: the copy then stays until the entries are saved) and
// says how many came in; any other answer leaves everything to be asked at the next open.
void TakeInConflictCopies(RecordStore& store, CrashJournal& journal);
