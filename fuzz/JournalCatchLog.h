#pragma once

#include <string>

// The catch log of three entries the journal reader's target reads every journal for, and
// its seeds are written for.
inline const std::string kJournalCatchLog =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"Date\" fieldtype=\"date\"/>"
    "<FIELD attrname=\"Weather\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Name\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Size\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Place\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "<FIELD attrname=\"Memo\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/>"
    "<FIELD attrname=\"PicName\" fieldtype=\"string\" WIDTH=\"20\"/>"
    "</FIELDS><PARAMS/></METADATA><ROWDATA>"
    "<ROW Date=\"20050612\" Weather=\"fine\" Name=\"ayu\" Memo=\"cold\" PicName=\"a.jpeg\"/>"
    "<ROW Date=\"20050613\" Weather=\"rain\" Name=\"iwana\"/>"
    "<ROW Date=\"20050614\" Name=\"koi\"/>"
    "</ROWDATA></DATAPACKET>";
