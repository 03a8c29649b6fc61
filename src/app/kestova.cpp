#include "Application.h"
#include "Main.h"
#include "Prompts.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SetUpApplication();

    QtPrompts prompts;
    TMainForm mainForm(prompts, QApplication::arguments());
    prompts.setParent(&mainForm);
    mainForm.show();
    return QApplication::exec();
}
