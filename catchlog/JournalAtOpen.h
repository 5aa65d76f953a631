#pragma once

class CrashJournal;
class RecordStore;

// What the opening of a data file settles about its crash journal: asks whether to make again
// the changes a run that ended without saving left (only "いいえ" moves the journal aside for
// good; a question closed any other way leaves it to be asked at the next open), makes this
// run's journal ready, and tells the user once when this run's changes cannot be kept safe.
// The question says when the data file was changed or removed since; a restore is then made
// the way the save merges, and the information box gives its counts as the save's notice
// does. Changes a run saved that the file no longer holds (another computer deleted them, or a
// sync engine lost them) are offered back with a question that says so; what the file holds is
// never made again. It also says where a journal whose damaged end was left out was kept whole. A
// journal kept aside unoffered ends the open with a failure saying where it was kept.
void SettleJournal(CrashJournal& journal, RecordStore& store);
