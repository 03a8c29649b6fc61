/*
 * Builds the About dialog once, in its constructor: a sunken panel with picture, name, version and
 * a few lines of text, and an OK button below it. Parents own the widgets and layouts, so nothing
 * is deleted by hand. The main window keeps one such dialog and shows it modally on each request.
 */
#include "app/ui/About.h"

#include "app/cmdline.h"

#include "base/ui/Pictures.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    resize(298, 213);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setLineWidth(2);

    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setPixmap(picturePixmap(QStringLiteral("torch"), {65, 57}));
    picture->setFixedSize(65, 57);

    auto *product = new QLabel(QStringLiteral("Kestova"), panel);
    product->setObjectName(QStringLiteral("ProductName"));
    // A label hands out its font read-only, so a copy is changed and set back.
    QFont productFont = product->font();
    productFont.setPixelSize(19);
    productFont.setBold(true);
    product->setFont(productFont);
    product->setStyleSheet(QStringLiteral("color: red;"));

    auto *version = new QLabel(QString::fromLatin1(kestova::programVersion), panel);
    version->setObjectName(QStringLiteral("Version"));

    auto *comments = new QLabel(QStringLiteral("A small workbench for Java:\n"
                                               "edit, compile with javac, run.\n\n"
                                               "Settings live in TOLVANE.INI."),
                                panel);
    comments->setObjectName(QStringLiteral("Comments"));

    auto *grid = new QGridLayout(panel);
    // The picture spans both rows of the first column; the text lines span the two columns beside
    // it, under name and version.
    grid->addWidget(picture, 0, 0, 2, 1, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(product, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(version, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(comments, 1, 1, 1, 2);
    // The middle column takes the spare width, which pushes the version to the right edge.
    grid->setColumnStretch(1, 1);

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}
