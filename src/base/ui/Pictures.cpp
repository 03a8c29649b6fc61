#include "base/ui/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>

// The pictures are compiled into the static UI library, whose resource
// object the linker would otherwise drop.
static void loadPictures()
{
    static const bool loaded = [] {
        Q_INIT_RESOURCE(pictures);
        return true;
    }();
    (void)loaded;
}

QPixmap picturePixmap(const QString &name, QSize size)
{
    loadPictures();
    QSvgRenderer renderer(QStringLiteral(":/pictures/%1.svg").arg(name));
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon pictureIcon(const QString &name)
{
    // Drawn at whatever size is asked, when it is asked; the disabled look
    // is derived from it by the style, greyed out.
    loadPictures();
    return QIcon(QStringLiteral(":/pictures/%1.svg").arg(name));
}
