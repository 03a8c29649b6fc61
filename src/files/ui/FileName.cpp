/*
 * Rebuilds the real bytes of a picked path from left to right. Each part showing U+FFFD is looked
 * up in the directory that the bytes so far name, so earlier parts must be resolved first.
 */
#include "files/ui/FileName.h"

#include <QFile>
#include <dirent.h>
#include <optional>

QString nameOnDisk(const QString &picked)
{
    if (!picked.contains(QChar::ReplacementCharacter))
        return picked;
    std::string bytes; // the path so far
    const QStringList parts = picked.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // For "/a/b" the parts are "", "a" and "b", looked up in ".", "/" and "/a".
        const std::string dir = i == 0 ? "." : bytes.empty() ? "/" : bytes;
        if (i > 0)
            bytes += '/';
        if (!parts[i].contains(QChar::ReplacementCharacter)) {
            bytes += fileNameBytes(parts[i]);
            continue;
        }
        // The entry the picker showed under this text, if only one did.
        std::optional<std::string> match;
        int matches = 0;
        if (DIR *listing = ::opendir(dir.c_str())) {
            while (const dirent *entry = ::readdir(listing))
                if (QFile::decodeName(entry->d_name) == parts[i] && ++matches == 1)
                    match = entry->d_name;
            ::closedir(listing);
        }
        // A directory that cannot be opened leaves the count at 0, which ends here as well.
        if (matches != 1)
            return picked;
        bytes += *match;
    }
    return qFileName(bytes);
}
