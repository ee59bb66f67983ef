#include "scan/StringList.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

// Entries find their texts by 32-bit offsets.
constexpr uint32_t kMaxBytes = std::numeric_limits<uint32_t>::max();

}  // namespace

StringList::StringList(bool sorted) : sorted_(sorted) {}

size_t StringList::ByteCount(const Entry& entry) {
    return size_t{entry.length} * (entry.wide ? sizeof(char16_t) : 1);
}

// Most texts fit one byte a character, so they are written so at once and only
// rewritten as UTF-16 when a character beyond U+00FF turns up.
StringList::Entry StringList::Store(QStringView text) {
    const size_t start = chars_.size();
    const size_t length = static_cast<size_t>(text.size());
    if (length * sizeof(char16_t) > kMaxBytes - start)
        throw std::runtime_error("The list is too long to be held in memory.");
    chars_.resize(start + length);
    char* out = chars_.data() + start;
    for (const QChar ch : text) {
        if (ch.unicode() > 0xFF) {
            chars_.resize(start + length * sizeof(char16_t));
            std::memcpy(chars_.data() + start, text.utf16(), length * sizeof(char16_t));
            return {static_cast<uint32_t>(start), static_cast<uint32_t>(length), 1u};
        }
        *out++ = static_cast<char>(ch.unicode());
    }
    return {static_cast<uint32_t>(start), static_cast<uint32_t>(length), 0u};
}

QStringView StringList::Read(qsizetype index, QString& scratch) const {
    const Entry& entry = entries_[static_cast<size_t>(index)];
    const char* in = chars_.data() + entry.start;
    scratch.resize(entry.length);
    if (entry.wide) {
        std::memcpy(scratch.data(), in, ByteCount(entry));
    } else {
        std::transform(in, in + entry.length, scratch.data(),
                       [](char byte) { return QChar(static_cast<uchar>(byte)); });
    }
    return scratch;
}

QString StringList::At(int index) const {
    const Entry& entry = entries_.at(static_cast<size_t>(index));
    if (!entry.wide)
        return QString::fromLatin1(chars_.data() + entry.start, qsizetype{entry.length});
    QString text;
    Read(index, text);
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
// equal entries keeps the first added. The texts are copied in their new order, so
// that those of dropped entries leave no gaps.
void StringList::SortAndDropDuplicates() {
    orderPending_ = false;
    const std::vector<qsizetype> kept = collation_.SortedDistinct(
        Count(), [this](qsizetype index, QString& scratch) { return Read(index, scratch); });
    size_t bytes = 0;
    for (const qsizetype index : kept) bytes += ByteCount(entries_[static_cast<size_t>(index)]);
    std::vector<char> sortedChars;
    sortedChars.reserve(bytes);
    std::vector<Entry> sortedEntries;
    sortedEntries.reserve(kept.size());
    for (const qsizetype index : kept) {
        Entry entry = entries_[static_cast<size_t>(index)];
        const char* text = chars_.data() + entry.start;
        entry.start = static_cast<uint32_t>(sortedChars.size());
        sortedChars.insert(sortedChars.end(), text, text + ByteCount(entry));
        sortedEntries.push_back(entry);
    }
    chars_ = std::move(sortedChars);
    entries_ = std::move(sortedEntries);
}
