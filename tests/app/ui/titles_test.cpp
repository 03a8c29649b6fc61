// Window titles as the desktop shows them, read back from a real X server:
// Qt adds to a title there what the offscreen platform never shows.
#include "app/ui/About.h"
#include "app/ui/Application.h"
#include "build/ui/Compopt.h"
#include "app/ui/Main.h"
#include "uitest.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// The window's title as the X server holds it for the task bar and the
// window manager; empty until it has been set.
QString shownTitle(const QWidget &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished())
        return QString();
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const auto quote = out.indexOf(QLatin1Char('"'));
    return quote < 0 || !out.endsWith(QLatin1Char('"')) ? QString() : out.mid(quote + 1).chopped(1);
}

// Shows a modal box through `show` and tells its title once the server has it.
QString modalTitle(const std::function<void()> &show)
{
    QString title;
    whileModal<QMessageBox>(
        [&](QMessageBox &box) {
            title = shownTitle(box);
            if (!title.isEmpty())
                box.done(0);
        },
        show);
    return title;
}

} // namespace

class TitlesTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheMainWindowCarriesTheApplicationTitle()
    {
        QTemporaryDir dir;
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        writeAll(dir.filePath("TOLVANE.INI"), "");
        SetUpApplication();
        ScriptedPrompts scripted;
        TMainForm form(scripted, {QStringLiteral("kestova")});
        showAndStart(form);
        QTRY_COMPARE(shownTitle(form), QStringLiteral("Kestova - Write it, compile it, run it \u2014 Tolvane"));

        auto *about = form.findChild<TAboutBox *>();
        about->show();
        QTRY_COMPARE(shownTitle(*about), QStringLiteral("About"));
        about->hide();
        auto *options = form.findChild<TCompileOptForm *>();
        options->show();
        QTRY_COMPARE(shownTitle(*options), QStringLiteral("Java Compiler Options"));
        options->hide();

        QtPrompts prompts(&form);
        QCOMPARE(modalTitle([&] { prompts.confirm(QStringLiteral("Save changes?")); }), QStringLiteral("Confirm"));
        QCOMPARE(modalTitle([&] { prompts.message(QStringLiteral("done")); }), QStringLiteral("Tolvane"));
        QCOMPARE(modalTitle([&] { prompts.error(QStringLiteral("failed.")); }), QStringLiteral("Tolvane"));
        QCOMPARE(modalTitle([&] { prompts.ask(QStringLiteral("Reload?")); }), QStringLiteral("Confirm"));
        QCOMPARE(modalTitle([&] { prompts.askYesNo(QStringLiteral("Save over it?")); }), QStringLiteral("Tolvane"));
    }
};

QTEST_MAIN(TitlesTest)
#include "titles_test.moc"
