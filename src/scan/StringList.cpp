// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/StringList.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

// Entries find their texts by 32-bit offsets.
constexpr uint32_t kMaxBytes = std::numeric_limits<uint32_t>::max();
// Below this, a shared start costs about as much as it saves.
constexpr size_t kLeastShared = 6;

void PutCount(std::vector<char>& out, size_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

size_t TakeCount(const char*& in) {
    size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<uchar>(*in++);
        value |= size_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) return value;
    }
}

// Whether every character is below U+0100. One pass without early exit: it vectorises,
// and lists are nearly always of such texts.
bool FitsInOneByte(QStringView text) {
    char16_t all = 0;
    for (const char16_t unit : std::u16string_view(text.utf16(), size_t(text.size()))) all |= unit;
    return all <= 0xFF;
}

// Where the folder part of a path ends (after its last "/"); 0 for other texts.
size_t FolderLength(QStringView text) {
    return static_cast<size_t>(text.lastIndexOf(u'/') + 1);
}

}  // namespace

StringList::StringList(bool sorted) : sorted_(sorted) {}

// A wide entry's text is its UTF-16 code units. A narrow one is a record: the number of
// characters it shares with the start of an earlier full record, the distance back to
// that record when it shares any, then its own remaining characters.
StringList::Entry StringList::Store(QStringView text) {
    const size_t start = chars_.size();
    const size_t length = static_cast<size_t>(text.size());
    if (length * sizeof(char16_t) + 16 > kMaxBytes - start)
        throw std::runtime_error(
            QCoreApplication::translate("StringList",
                                        "Die Liste ist zu lang, um sie im Speicher zu halten.")
                .toStdString());
    if (!FitsInOneByte(text)) {
        chars_.resize(start + length * sizeof(char16_t));
        std::memcpy(chars_.data() + start, text.utf16(), length * sizeof(char16_t));
        return {static_cast<uint32_t>(start), static_cast<uint32_t>(length), 1u};
    }
    const size_t shared = SharedWithReference(text);
    if (shared > 0) {
        PutCount(chars_, shared);
        PutCount(chars_, start - reference_);
    } else {
        PutCount(chars_, 0);
        reference_ = start;
        referenceLength_ = length;
    }
    const size_t own = chars_.size();
    chars_.resize(own + (length - shared));
    std::transform(text.utf16() + shared, text.utf16() + length, chars_.data() + own,
                   [](char16_t unit) { return static_cast<char>(unit); });
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(length), 0u};
}

// Paths share their whole folder or nothing, so that the texts of one folder lean on
// the folder's first full record rather than on some folder before it.
size_t StringList::SharedWithReference(QStringView text) const {
    if (referenceLength_ == 0) return 0;
    const char* reference = chars_.data() + reference_ + 1;
    const size_t most = std::min(referenceLength_, static_cast<size_t>(text.size()));
    size_t shared = 0;
    while (shared < most && static_cast<uchar>(reference[shared]) == text[shared].unicode())
        ++shared;
    return shared >= kLeastShared && shared >= FolderLength(text) ? shared : 0;
}

QStringView StringList::Decode(const std::vector<char>& chars, const Entry& entry,
                               QString& scratch) {
    scratch.resize(entry.length);
    const char* in = chars.data() + entry.start;
    if (entry.wide) {
        std::memcpy(scratch.data(), in, size_t{entry.length} * sizeof(char16_t));
        return scratch;
    }
    const auto widen = [](char byte) { return QChar(static_cast<uchar>(byte)); };
    const size_t shared = TakeCount(in);
    if (shared > 0) {
        const char* reference = chars.data() + entry.start - TakeCount(in) + 1;
        std::transform(reference, reference + shared, scratch.data(), widen);
    }
    std::transform(in, in + (entry.length - shared), scratch.data() + shared, widen);
    return scratch;
}

QStringView StringList::Read(qsizetype index, QString& scratch) const {
    return Decode(chars_, entries_[static_cast<size_t>(index)], scratch);
}

QString StringList::At(int index) const {
    QString text;
    Decode(chars_, entries_.at(static_cast<size_t>(index)), text);
    return text;
}

QStringList StringList::Items() const {
    QStringList items;
    items.reserve(Count());
    for (int index = 0; index < Count(); ++index) items.append(At(index));
    return items;
}

void StringList::ForEach(const std::function<void(QStringView text)>& visit) const {
    QString scratch;
    for (qsizetype index = 0; index < Count(); ++index) visit(Read(index, scratch));
}

void StringList::Add(const QString& text) {
    if (!sorted_) {
        entries_.push_back(Store(text));
    } else if (updateDepth_ > 0) {
        entries_.push_back(Store(text));
        orderPending_ = true;
    } else {
        InsertInOrder(text);
    }
}

void StringList::InsertInOrder(const QString& text) {
    QString scratch;
    qsizetype low = 0;
    qsizetype high = Count();
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (collation_.Compare(Read(middle, scratch), text) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    if (low < Count() && collation_.Compare(Read(low, scratch), text) == 0) return;
    const Entry entry = Store(text);
    entries_.insert(entries_.begin() + low, entry);
}

void StringList::Clear() {
    chars_.clear();
    entries_.clear();
    referenceLength_ = 0;
    orderPending_ = false;
    if (updateDepth_ == 0) ReleaseSpare();
}

void StringList::Reserve(qsizetype characters) {
    const qsizetype room = std::clamp<qsizetype>(characters, 0, kMaxBytes);
    chars_.reserve(std::min(chars_.size() + static_cast<size_t>(room), size_t{kMaxBytes}));
}

void StringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    sorted_ = sorted;
    orderPending_ = sorted;
    if (sorted && updateDepth_ == 0) SortAndDropDuplicates();
}

void StringList::BeginUpdate() {
    ++updateDepth_;
}

void StringList::EndUpdate() {
    if (updateDepth_ == 0) return;
    if (--updateDepth_ > 0) return;
    if (orderPending_) {
        SortAndDropDuplicates();
    } else {
        ReleaseSpare();
    }
}

// Long lists are filled within an update; what their growth reserved is given back,
// unless it is so little that copying the texts would cost more than it saves.
void StringList::ReleaseSpare() {
    if (chars_.capacity() - chars_.size() > chars_.size() / 8) chars_.shrink_to_fit();
    entries_.shrink_to_fit();
}

// The entries stand in the order of their addition, so keeping the lowest index of
// equal entries keeps the first added. The texts are stored again in their new order,
// so that those of dropped entries leave no gaps and neighbours share their starts.
void StringList::SortAndDropDuplicates() {
    orderPending_ = false;
    const std::vector<qsizetype> kept = collation_.SortedDistinct(
        Count(), [this](qsizetype index, QString& scratch) { return Read(index, scratch); });
    const std::vector<char> unsortedChars = std::move(chars_);
    const std::vector<Entry> unsortedEntries = std::move(entries_);
    chars_ = {};
    chars_.reserve(unsortedChars.size());
    entries_ = {};
    entries_.reserve(kept.size());
    referenceLength_ = 0;
    QString scratch;
    for (const qsizetype index : kept) {
        entries_.push_back(
            Store(Decode(unsortedChars, unsortedEntries[static_cast<size_t>(index)], scratch)));
    }
    ReleaseSpare();
}
