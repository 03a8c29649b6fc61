#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures under pictures/, drawn for this program, by base name.
QIcon pictureIcon(const QString &name);
QPixmap picturePixmap(const QString &name, QSize size);
