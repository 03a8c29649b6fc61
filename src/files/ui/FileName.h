#pragma once
#include "files/filename.h"

#include <QString>
#include <string>
#include <string_view>

// A file name's bytes as a window shows them and back, losing none: Qt's own
// conversion turns bytes that are not UTF-8 into U+FFFD, which names another file.
inline QString qFileName(std::string_view bytes)
{
    const std::u16string text = kestova::fileNameText(bytes);
    return QString(reinterpret_cast<const QChar *>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::string fileNameBytes(const QString &name)
{
    return kestova::fileNameBytes({reinterpret_cast<const char16_t *>(name.utf16()), static_cast<std::size_t>(name.size())});
}

// A name from one of Qt's pickers, which list names through that conversion:
// each part showing U+FFFD is matched to the one entry of its directory shown
// so. Returned as it is when no such entry, or more than one, is there.
QString nameOnDisk(const QString &picked);
