/*
 * Gives the application its name, desktop file name and icon, before main() creates the first
 * window.
 */
#include "app/ui/Application.h"

#include "base/ui/Pictures.h"

#include <QApplication>

void SetUpApplication()
{
    QApplication::setApplicationName(QStringLiteral("kestova"));
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kestova.Kestova"));
    QApplication::setWindowIcon(pictureIcon(QStringLiteral("kestova")));
}
