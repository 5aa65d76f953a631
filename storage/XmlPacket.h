#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/ByteBuffer.h"
#include "storage/TableContent.h"

// The XML data file: one line, every value in an attribute, text as CP932 bytes.

// The whole document; nullopt when a field's kind has no word to be written with.
std::optional<ByteBuffer> WriteXmlPacket(const TableContent& content);

// Reads a whole document in place, front to back, without building a tree. A document this
// form does not accept fails with Failure(code, "") (codes in PacketError.h). A `stoppable`
// reading ends with an AbortFailure once the run is asked to end (an open; never a save's).
TableContent ReadXmlPacket(std::string_view document, bool stoppable = false);
