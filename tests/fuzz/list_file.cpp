// SPDX-License-Identifier: GPL-3.0-or-later
// The list file: whatever bytes it holds, what is read is saved, and the save read back
// gives the same entries in the same encoding; a second save writes the same bytes.
#include "fuzz/FuzzSupport.h"
#include "settings/ListFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QString file = fuzz::ScratchFile("Wallpaper.list");
    fuzz::WriteScratch(file, data, size);
    StringList list;
    TextEncoding encoding = TextEncoding::Utf8;
    LoadListFile(file, list, encoding);
    const QStringList read = list.Items();
    SaveListFile(file, list, encoding);
    const std::string saved = fuzz::ReadScratch(file);

    StringList reread;
    TextEncoding rereadEncoding = TextEncoding::Utf8;
    LoadListFile(file, reread, rereadEncoding);
    fuzz::Require(rereadEncoding == encoding, "the encoding survives a save");
    fuzz::Require(reread.Items() == read, "save then read gives the same lines");
    SaveListFile(file, reread, rereadEncoding);
    fuzz::Require(fuzz::ReadScratch(file) == saved, "a second save writes the same bytes");
    return 0;
}
