// SPDX-License-Identifier: GPL-3.0-or-later
// File-name bytes: decoding keeps every byte, so encode(decode(b)) == b, and only names
// that are not UTF-8 carry escapes.
#include <QByteArrayView>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString text = DecodeFileName(bytes);
    fuzz::Require(EncodeFileName(text).toStdString() == bytes, "encode(decode(b)) == b");
    QString appended = QStringLiteral("/");
    AppendFileName(appended, bytes);
    fuzz::Require(appended.sliced(1) == text, "AppendFileName agrees with DecodeFileName");
    const bool valid = QByteArrayView(bytes.data(), qsizetype(size)).isValidUtf8();
    fuzz::Require(HoldsEscapedBytes(text) == !valid, "escapes exactly for bytes not UTF-8");
    return 0;
}
