#pragma once

class CrashJournal;
class RecordStore;

// What the opening of a data file settles about its crash journal: asks whether to make again
// the changes a run that ended without saving left (only "いいえ" moves the journal aside for
// good; a question closed any other way leaves it to be asked at the next open), makes this
// run's journal ready, and tells the user once when this run's changes cannot be kept safe.
// A journal kept aside that the user did not decline, or one whose damaged end was left out,
// ends it with a failure saying where the journal was kept.
void SettleJournal(CrashJournal& journal, RecordStore& store);
