// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: any bytes parse; what was parsed is written, and the written file
// reads back with the same sections, keys and values.
#include "fuzz/FuzzSupport.h"
#include "settings/IniDocument.h"

namespace {

QStringList Everything(const IniDocument& ini) {
    QStringList all;
    for (const QString& section : ini.ReadSections()) {
        all << QStringLiteral("[") + section + QStringLiteral("]");
        for (const QString& key : ini.ReadSection(section)) {
            all << key + QStringLiteral("=") + ini.ReadString(section, key, QStringLiteral("?"));
        }
    }
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    static const QString file = fuzz::ScratchFile("motivkarussell.ini");
    fuzz::WriteScratch(file, data, size);
    QStringList read;
    TextEncoding encoding;
    {
        IniDocument ini(file);
        read = Everything(ini);
        encoding = ini.Encoding();
        ini.UpdateFile();
    }
    const IniDocument reread(file);
    fuzz::Require(reread.Encoding() == encoding, "the encoding survives a save");
    fuzz::Require(Everything(reread) == read, "what was written reads back");
    return 0;
}
