#include "Main.h"
#include "Pictures.h"
#include "Prompts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestova"));
    QApplication::setApplicationDisplayName(applicationTitle);
    QGuiApplication::setDesktopFileName(QStringLiteral("io.kestova.Kestova"));
    QApplication::setWindowIcon(pictureIcon(QStringLiteral("kestova")));

    QtPrompts prompts;
    TMainForm mainForm(prompts, QApplication::arguments());
    prompts.setParent(&mainForm);
    mainForm.show();
    return QApplication::exec();
}
