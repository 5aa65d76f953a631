#include "storage/XmlPacket.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>

#include "platform/CodePage.h"
#include "platform/Failure.h"
#include "platform/MemoryShortage.h"
#include "platform/StopRequest.h"
#include "storage/ByteScan.h"
#include "storage/KnownParameters.h"
#include "storage/PacketError.h"
#include "storage/ValueText.h"
#include "storage/XmlCursor.h"
#include "storage/XmlText.h"

namespace {

constexpr std::size_t kMaxNameLength = 31;

// What a reading makes (fields, parameters, entries and their index) may take this many times
// the document's size, and a few megabytes more for the smallest files. Every entry holds a
// status byte for each four fields, so a short row of a very wide structure takes far more
// than its text: a document that would go past this is refused before the memory is taken,
// whatever its shape.
constexpr std::size_t kMadeBytesPerDocumentByte = 12;
constexpr std::size_t kMadeBytesAtLeast = 4 << 20;
// What a field costs besides its texts: itself (twice, as its vector grows), its slot, its
// opening and its entry in the lookup by attribute name.
constexpr std::size_t kFieldCost = 2 * sizeof(Field) + 256;
// The row bytes a plain row is given room for before its end is looked for.
constexpr std::size_t kPlainRowGuess = 2048;

// Reads an integer the way the file writes numbers; nullopt when the text starts with none.
std::optional<long long> Decimal(std::string_view text) {
  long long value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

class XmlPacketReader {
  struct Slot {
    bool present = false;
    std::string_view raw;
    std::optional<std::string> other;  // the decoded value of a kind the catch log does not use
  };

 public:
  XmlPacketReader(std::string_view document, bool stoppable)
      : cursor_(document),
        budget_(kMadeBytesAtLeast + kMadeBytesPerDocumentByte * document.size()),
        stoppable_(stoppable) {}

  TableContent Read() {
    cursor_.Start();

    Tag tag = cursor_.NextTag();
    if (!tag.end && tag.name == "DATAPACKET") {
      cursor_.Open(tag);
      tag = cursor_.NextTag();
    }
    cursor_.ExpectOpening(tag, "METADATA");
    ReadFields();
    tag = cursor_.NextTag();
    if (!tag.end && tag.name == "PARAMS") {
      ReadDatasetParameters(tag);
      tag = cursor_.NextTag();
    }
    cursor_.Close(tag);  // </METADATA>
    tag = cursor_.NextTag();
    if (tag.end || tag.name != "ROWDATA") FailRead(kXmlElementOrder);
    if (!tag.empty) {
      cursor_.Open(tag);
      ReadRows();
    }
    if (!content_.RestoreOrder()) FailRead(kXmlChangeLog);
    return std::move(content_);
  }

 private:
  // The children of an element just opened, up to its end tag: PARAM elements give parameters
  // when `parameters` is set, anything else is passed over.
  void ReadChildren(std::vector<Parameter>* parameters) {
    const std::size_t depth = cursor_.Depth();
    while (cursor_.Depth() >= depth) {
      const Tag tag = cursor_.NextTag();
      if (tag.end) {
        cursor_.Close(tag);
      } else if (parameters && cursor_.Depth() == depth && tag.name == "PARAM") {
        parameters->push_back(Charged(ParamElement(tag)));
        cursor_.Open(tag);
      } else {
        cursor_.Open(tag);
      }
    }
  }

  Parameter ParamElement(const Tag& tag) {
    Parameter parameter;
    bool named = false;
    bool valued = false;
    XmlCursor::ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
      if (name == "Name") {
        parameter.name = cursor_.Decoded(value);
        named = true;
      } else if (name == "Value") {
        parameter.value = cursor_.Decoded(value);
        valued = true;
      } else if (name == "Type") {
        parameter.kind = KindFromWord(cursor_.Decoded(value)).value_or(FieldKind::String);
      } else if (name == "Roundtrip") {
        parameter.roundtrip = cp932::SameText(cursor_.Decoded(value), "True");
      }
    });
    if (!named || !valued) FailRead(kXmlParamIncomplete);
    return parameter;
  }

  void ReadFields() {
    cursor_.ExpectOpening(cursor_.NextTag(), "FIELDS");
    for (;;) {
      const Tag tag = cursor_.NextTag();
      if (tag.end) {
        cursor_.Close(tag);
        break;
      }
      ReadField(tag);
    }
    if (content_.fields.empty()) FailRead(kXmlNoFields);
    // Two fields of one attribute name could not tell their values apart.
    for (std::size_t f = 0; f < attributeNames_.size(); ++f) {
      if (attributeNames_[f] && !fieldOfAttribute_.emplace(*attributeNames_[f], f).second) {
        FailRead(kXmlFieldName);
      }
    }
    slots_.assign(content_.fields.size(), {});
    // A name holding a '>' never stands inside a tag, which ends at the first.
    for (const auto& name : attributeNames_) {
      openings_.emplace_back(name && name->find('>') == std::string::npos ? *name + "=\""
                                                                          : std::string());
    }
    absentStatus_.assign(Layout().StatusBytes(), '\0');
    absentSharedStatus_.assign(Layout().StatusBytes(), '\0');
    for (std::size_t f = 0; f < content_.fields.size(); ++f) {
      EntryLayout::SetStatus(absentStatus_.data(), f, EntryLayout::kAbsent);
      EntryLayout::SetStatus(absentSharedStatus_.data(), f,
                             IsLargeObject(content_.fields[f].kind)
                                 ? EntryLayout::kAbsent | EntryLayout::kShared
                                 : EntryLayout::kAbsent);
    }
  }

  void ReadField(const Tag& tag) {
    Field field;
    std::optional<std::string> attrName, fieldName, tagName, kindWord;
    std::vector<Parameter> parameters;
    XmlCursor::ForEachAttribute(tag, [&](std::string_view name, std::string_view raw) {
      std::string value = cursor_.Decoded(raw);
      const auto flag = [&](FieldAttribute bit) {
        if (cp932::SameText(value, "true")) field.attributes |= bit;
      };
      if (name == "attrname") {
        attrName = std::move(value);
      } else if (name == "fieldname") {
        fieldName = std::move(value);
      } else if (name == "tagname") {
        tagName = std::move(value);
      } else if (name == "fieldtype") {
        kindWord = std::move(value);
      } else if (name == "readonly") {
        flag(kReadOnly);
      } else if (name == "hidden") {
        flag(kHidden);
      } else if (name == "required") {
        flag(kRequired);
      } else if (name == "linkfield") {
        flag(kLinkField);
      } else {
        parameters.push_back(Charged(AttributeParameter(name, std::move(value))));
      }
    });
    cursor_.Open(tag);
    if (!tag.empty) ReadChildren(&parameters);
    for (auto& parameter : parameters)
      TakeFieldParameter(field, std::move(parameter));

    if (!attrName && !tagName) FailRead(kXmlFieldUnnamed);
    if (!kindWord) FailRead(kXmlFieldKind);
    const auto kind = KindFromWord(*kindWord);
    if (!kind) FailRead(kXmlFieldKind);
    field.kind = *kind;
    if (attrName) field.attributes |= kUnnamed;
    field.name = fieldName ? *fieldName : attrName ? *attrName : *tagName;
    if (field.name.size() > kMaxNameLength || (attrName && attrName->size() > kMaxNameLength)) {
      FailRead(kXmlFieldName);
    }
    ResolveKind(field);
    Charge(kFieldCost);
    attributeNames_.push_back(std::move(attrName));
    content_.fields.push_back(std::move(field));
  }

  // A parameter given as an attribute; a zero byte in its name goes, as the writer drops it.
  static Parameter AttributeParameter(std::string_view rawName, std::string value) {
    std::string name(rawName);
    std::erase(name, '\0');
    const auto kind = KnownParameterKind(name).value_or(FieldKind::String);
    return Parameter{.name = std::move(name), .kind = kind, .value = std::move(value)};
  }

  // Width, decimals, subtype and the calculated flag belong to the field, however given.
  static void TakeFieldParameter(Field& field, Parameter parameter) {
    if (parameter.name == "SUBTYPE") {
      field.subtype = std::move(parameter.value);
    } else if (parameter.name == "WIDTH") {
      field.width = static_cast<int>(Decimal(parameter.value).value_or(-1));
    } else if (parameter.name == "DECIMALS") {
      field.decimals = static_cast<int>(Decimal(parameter.value).value_or(0));
    } else if (parameter.name == "CALCULATED") {
      field.calculated = cp932::SameText(parameter.value, "true");
    } else {
      field.parameters.push_back(std::move(parameter));
    }
  }

  // Strings need a width; what a "bin.hex" field holds follows from its subtype and width.
  static void ResolveKind(Field& field) {
    const bool hasWidth = field.width > 0 && field.width <= 32767;
    if (!hasWidth) field.width = 0;
    if (field.kind == FieldKind::String && !hasWidth) FailRead(kXmlFieldWidth);
    if (field.kind != FieldKind::Blob) return;
    const auto kind = BytesKind(field.subtype, hasWidth);
    if (!kind) FailRead(kXmlFieldWidth);
    field.kind = *kind;
  }

  void ReadDatasetParameters(const Tag& tag) {
    XmlCursor::ForEachAttribute(tag, [&](std::string_view name, std::string_view raw) {
      content_.parameters.push_back(Charged(AttributeParameter(name, cursor_.Decoded(raw))));
    });
    cursor_.Open(tag);
    if (!tag.empty) ReadChildren(&content_.parameters);
    for (auto it = content_.parameters.begin(); it != content_.parameters.end(); ++it) {
      if (it->name != "CHANGE_LOG") continue;
      ReadChangeLog(it->value);
      content_.parameters.erase(it);
      break;
    }
  }

  void ReadChangeLog(std::string_view text) {
    std::vector<unsigned long long> numbers;
    for (std::size_t i = 0; i < text.size();) {
      if (text[i] == ' ') {
        ++i;
        continue;
      }
      unsigned long long n = 0;
      const auto result = std::from_chars(text.data() + i, text.data() + text.size(), n);
      if (result.ec != std::errc()) FailRead(kXmlChangeLog);
      numbers.push_back(n);
      i = static_cast<std::size_t>(result.ptr - text.data());
    }
    if (numbers.size() % 3 != 0) FailRead(kXmlChangeLog);
    for (std::size_t i = 0; i < numbers.size(); i += 3) {
      const auto kind = numbers[i + 2];
      if (kind != 2 && kind != 4 && kind != 8) FailRead(kXmlChangeLog);
      const bool modification = kind == 8;
      if (numbers[i] == 0 || numbers[i] > kNoVersion ||
          (modification && (numbers[i + 1] == 0 || numbers[i + 1] > kNoVersion))) {
        FailRead(kXmlChangeLog);
      }
      content_.changes.push_back(
          Change{static_cast<ChangeKind>(kind), static_cast<std::uint32_t>(numbers[i] - 1),
                 modification ? static_cast<std::uint32_t>(numbers[i + 1] - 1) : kNoVersion});
    }
  }

  std::optional<std::size_t> FieldOfAttribute(std::string_view name) {
    const std::size_t n = attributeNames_.size();
    if (predicted_ < n && attributeNames_[predicted_] == name) return predicted_++;
    const auto it = fieldOfAttribute_.find(name);
    if (it == fieldOfAttribute_.end()) return std::nullopt;
    predicted_ = it->second + 1;
    return it->second;
  }

  void ReadRows() {
    // The rows' entries take fewer bytes than their text: one block holds them all.
    const auto rest = static_cast<std::size_t>(cursor_.End() - cursor_.Position());
    content_.arena.Reserve(rest);
    content_.versions.reserve(rest / 64);
    const std::size_t depth = cursor_.Depth();
    bool first = true;
    stop_request::Poll stop;
    for (;;) {
      if (stoppable_) stop.Check();
      cursor_.SkipBlanks();
      if (!cursor_.Utf8() && ReadPlainRow()) {
        first = false;
        continue;
      }
      const Tag tag = cursor_.NextTag();
      if (tag.end) {
        cursor_.Close(tag);  // the first end tag at row level ends the rows
        return;
      }
      if (first && tag.name != "ROW") FailRead(kXmlFirstRow);
      first = false;
      ReadRow(tag);
      cursor_.Open(tag);
      if (!tag.empty) ReadChildren(nullptr);
      if (cursor_.Depth() != depth) FailRead(kXmlEndTagMismatch);
    }
  }

  enum class PlainRow { Read, NotPlain, NoRoom };

  // The row as the writer writes it: "<ROW", attributes of the catch log's kinds in field
  // order, "/>". It is encoded in one pass, without a tag or slots. Anything else leaves
  // the reading where it was, for the general way to read or refuse; false then.
  bool ReadPlainRow() {
    const char* const start = cursor_.Position();
    const char* const end_ = cursor_.End();
    if (end_ - start < 5 || std::memcmp(start, "<ROW ", 5) != 0) return false;
    // No value of this way holds a '>', so the row ends at the first. Each attribute takes at
    // least three bytes besides its value's, and gives at most four besides the value's
    // bytes, which decoding never lengthens: twice the row's bytes hold the entry. A row is
    // given room for the bytes of an ordinary row without looking for its end first; only one
    // that needs more is measured.
    const std::size_t statusBytes = Layout().StatusBytes();
    const auto rest = static_cast<std::size_t>(end_ - start - 5);
    const std::size_t guess = std::min(rest, kPlainRowGuess);
    if (statusBytes + 2 * guess <= content_.arena.Left()) {
      const PlainRow row = EncodePlainRow(start + 5, statusBytes + 2 * guess);
      if (row != PlainRow::NoRoom || guess == rest) return row == PlainRow::Read;
    }
    const auto* close = static_cast<const char*>(std::memchr(start + 5, '>', rest));
    if (!close) return false;
    return EncodePlainRow(start + 5, statusBytes + 2 * static_cast<std::size_t>(
                                                           close - start - 5)) == PlainRow::Read;
  }

  // The plain row whose attributes start at p, its entry in at most `room` bytes.
  PlainRow EncodePlainRow(const char* p, std::size_t room) {
    const char* const end_ = cursor_.End();
    const auto& fields = content_.fields;
    const EntryLayout& layout = Layout();
    const std::size_t statusBytes = layout.StatusBytes();
    Charge(statusBytes + sizeof(StoredVersion));
    char* const entry = content_.arena.Allocate(room);
    char* const limit = entry + room;
    const auto abandon = [&](PlainRow why) {
      content_.arena.Shrink(entry, room, 0);
      Refund(statusBytes + sizeof(StoredVersion));
      return why;
    };
    std::memcpy(entry, absentStatus_.data(), statusBytes);
    char* at = entry + statusBytes;
    std::size_t next = 0;
    for (;;) {
      while (p < end_ && static_cast<unsigned char>(*p) <= 32)
        ++p;
      if (end_ - p < 2) return abandon(PlainRow::NotPlain);
      if (p[0] == '/' && p[1] == '>') {
        p += 2;
        break;
      }
      // Mostly the attribute is the next field's: its 'name="' is compared without a scan.
      const auto f = NextPlainField(p, end_, next);
      if (!f) return abandon(PlainRow::NotPlain);  // out of order, unknown, repeated or RowState
      p += openings_[*f].Size();
      const auto& l = layout.Layout(*f);
      switch (fields[*f].kind) {
        case FieldKind::Date: {
          const char* value = p;
          p = byte_scan::Find(p, end_, '"');
          if (p == end_ || byte_scan::Find(value, p, '>') != p) return abandon(PlainRow::NotPlain);
          const int day =
              DayNumberFromXmlDate(std::string_view(value, static_cast<std::size_t>(p - value)));
          ++p;
          if (!day) break;
          if (limit - at < 4) return abandon(PlainRow::NoRoom);
          WriteLittleEndian(at, static_cast<std::uint32_t>(day), 4);
          at += 4;
          EntryLayout::SetStatus(entry, *f, 0);
          break;
        }
        case FieldKind::String:
        case FieldKind::Memo: {
          if (static_cast<std::size_t>(limit - at) < l.size) return abandon(PlainRow::NoRoom);
          char* const text = at + l.size;
          char* out = text;
          if (!CopyValue(p, out, limit)) {
            return abandon(out >= limit ? PlainRow::NoRoom : PlainRow::NotPlain);
          }
          std::size_t length = static_cast<std::size_t>(out - text);
          if (fields[*f].kind == FieldKind::Memo && length == 0) break;  // an empty memo is absent
          if (length > static_cast<std::size_t>(fields[*f].width) &&
              fields[*f].kind == FieldKind::String) {
            length = cp932::CutToWidth(std::string_view(text, length),
                                       static_cast<std::size_t>(fields[*f].width))
                         .size();
          }
          WriteLittleEndian(at, length, l.size);
          at = text + length;
          EntryLayout::SetStatus(entry, *f, 0);
          break;
        }
        default:
          return abandon(PlainRow::NotPlain);
      }
      next = *f + 1;
    }
    const auto size = static_cast<std::size_t>(at - entry);
    Charge(size - statusBytes);
    content_.arena.Shrink(entry, room, size);
    content_.versions.push_back({entry, static_cast<std::uint32_t>(size), 0});
    cursor_.MoveTo(p);
    return PlainRow::Read;
  }

  // The field whose 'name="' stands at p, when it comes at `next` or after: the expected one
  // is compared in place, any other is looked up by its name, so that a row costs the same
  // however many fields it passes over.
  // Neither reaches past a '>', where the tag ends.
  std::optional<std::size_t> NextPlainField(const char* p, const char* end, std::size_t next) {
    if (next < openings_.size() && openings_[next].Matches(p, end)) return next;
    const char* equals = p;
    while (equals < end && *equals != '=' && *equals != '>' &&
           equals - p <= static_cast<long>(kMaxNameLength)) {
      ++equals;
    }
    if (equals == end || *equals != '=') return std::nullopt;
    const auto it =
        fieldOfAttribute_.find(std::string_view(p, static_cast<std::size_t>(equals - p)));
    if (it == fieldOfAttribute_.end() || it->second < next) return std::nullopt;
    if (!openings_[it->second].Matches(p, end)) return std::nullopt;
    return it->second;
  }

  // Counts bytes about to be taken against what the document allows; fails before they are.
  void Charge(std::size_t bytes) {
    used_ += bytes;
    if (used_ > budget_) throw MemoryShortage();
  }
  void Refund(std::size_t bytes) { used_ -= bytes; }
  Parameter Charged(Parameter parameter) {
    Charge(2 * sizeof(Parameter) + parameter.name.size() + parameter.value.size());
    return parameter;
  }

  // Decodes a value up to its closing quote into `out`, sixteen bytes at a time where no
  // quote, reference or '>' stands. False, for the general way, where it cannot: a '>' (the
  // tag would end inside the value), the end of the data, or no room left before `limit`.
  bool CopyValue(const char*& p, char*& out, const char* limit) const {
    const char* const end_ = cursor_.End();
    for (;;) {
      if (end_ - p >= 16 && limit - out >= 16) {
        const auto block = byte_scan::Block::Load(p);
        block.Store(out);
        const unsigned stops = block.Positions('"') | block.Positions('&') | block.Positions('>');
        if (stops == 0) {
          out += 16;
          p += 16;
          continue;
        }
        const int plain = __builtin_ctz(stops);
        out += plain;
        p += plain;
      }
      if (p == end_ || out >= limit || *p == '>') return false;
      if (*p == '"') {
        ++p;
        return true;
      }
      if (*p == '&') {
        std::size_t length;
        *out++ = DecodeReference(std::string_view(p + 1, static_cast<std::size_t>(end_ - p - 1)),
                                 length);
        p += 1 + length;
      } else {
        *out++ = *p++;
      }
    }
  }

  void ReadRow(const Tag& tag) {
    std::uint8_t state = 0;
    bool stateSeen = false;
    touched_.clear();
    predicted_ = 0;
    XmlCursor::ForEachAttribute(tag, [&](std::string_view name, std::string_view value) {
      if (name == "RowState") {
        if (!stateSeen) state = static_cast<std::uint8_t>(Decimal(value).value_or(0) & 0x0F);
        stateSeen = true;
        return;
      }
      const auto field = FieldOfAttribute(name);
      if (!field || slots_[*field].present) return;
      slots_[*field].present = true;
      slots_[*field].raw = value;
      touched_.push_back(*field);
    });
    StoreRow(state);
    for (const auto f : touched_)
      slots_[f].present = false;
  }

  // Encodes the row straight into the table's arena.
  void StoreRow(std::uint8_t state) {
    const auto& fields = content_.fields;
    const EntryLayout& layout = Layout();
    std::size_t bound = layout.StatusBytes();
    for (const auto f : touched_) {
      auto& slot = slots_[f];
      const auto& l = layout.Layout(f);
      const auto kind = fields[f].kind;
      if (kind == FieldKind::Date || kind == FieldKind::String || kind == FieldKind::Memo) {
        bound += l.size + (l.varying ? slot.raw.size() : 0);  // decoding never lengthens text
      } else {
        slot.other = ValueFromXmlText(fields[f], slot.raw, cursor_.Decoded(slot.raw));
        bound += l.size + (l.varying && slot.other ? slot.other->size() : 0);
      }
    }
    Charge(bound + sizeof(StoredVersion));
    char* entry = content_.arena.Allocate(bound);
    // Every field starts absent (a modified row shares the large objects it leaves out with
    // the version it replaced); only the given ones are visited, in field order, so that a
    // short row of a wide structure costs its status bytes and not a step for every field.
    const bool modified = state & kRowModified;
    std::memcpy(entry, (modified ? absentSharedStatus_ : absentStatus_).data(),
                layout.StatusBytes());
    char* at = entry + layout.StatusBytes();
    std::sort(touched_.begin(), touched_.end());
    for (const auto f : touched_) {
      const bool stored = StoreValue(fields[f], layout.Layout(f), slots_[f], at);
      EntryLayout::SetStatus(entry, f, stored ? 0 : EntryLayout::kAbsent);
    }
    const auto size = static_cast<std::size_t>(at - entry);
    Refund(bound - size);
    content_.arena.Shrink(entry, bound, size);
    content_.versions.push_back({entry, static_cast<std::uint32_t>(size), state});
  }

  // Writes one value at `at` and moves past it; false when the value does not decode.
  bool StoreValue(const Field& field, const ValueLayout& layout, const Slot& slot, char*& at) {
    const std::string_view raw = slot.raw;
    switch (field.kind) {
      case FieldKind::Date: {
        const int day = DayNumberFromXmlDate(raw);
        if (!day) return false;
        WriteLittleEndian(at, static_cast<std::uint32_t>(day), 4);
        at += 4;
        return true;
      }
      case FieldKind::String: {
        char* text = at + layout.size;
        std::size_t length = Unescape(raw, cursor_.Utf8(), text);
        if (length > static_cast<std::size_t>(field.width)) {
          length = cp932::CutToWidth(std::string_view(text, length),
                                     static_cast<std::size_t>(field.width))
                       .size();
        }
        WriteLittleEndian(at, length, layout.size);
        at = text + length;
        return true;
      }
      case FieldKind::Memo: {
        char* text = at + layout.size;
        const std::size_t length = Unescape(raw, cursor_.Utf8(), text);
        if (length == 0) return false;  // an empty memo reads as an absent one
        WriteLittleEndian(at, length, layout.size);
        at = text + length;
        return true;
      }
      default: {
        const auto& value = slot.other;
        if (!value) return false;
        if (layout.varying) {
          const std::size_t length = std::min(value->size(), EntryLayout::MaxLength(layout));
          WriteLittleEndian(at, length, layout.size);
          std::memcpy(at + layout.size, value->data(), length);
          at += layout.size + length;
        } else {
          std::memset(at, 0, layout.size);
          std::memcpy(at, value->data(), std::min<std::size_t>(value->size(), layout.size));
          at += layout.size;
        }
        return true;
      }
    }
  }

  const EntryLayout& Layout() {
    if (!layout_) layout_.emplace(content_.fields);
    return *layout_;
  }

  XmlCursor cursor_;
  TableContent content_;
  std::vector<std::optional<std::string>> attributeNames_;  // none for a field named by its tag
  std::unordered_map<std::string_view, std::size_t> fieldOfAttribute_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> touched_;
  std::size_t predicted_ = 0;
  std::size_t budget_;
  std::size_t used_ = 0;
  std::optional<EntryLayout> layout_;
  std::string absentStatus_;        // the status bytes of an entry whose every value is absent
  std::string absentSharedStatus_;  // the same in a modified row: large objects shared
  std::vector<byte_scan::Prefix> openings_;  // 'name="' of each field, none for a tag name
  const bool stoppable_;
};

}  // namespace

TableContent ReadXmlPacket(std::string_view document, bool stoppable) {
  return XmlPacketReader(document, stoppable).Read();
}
