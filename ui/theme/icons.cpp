#include "ui/theme/icons.h"

#include "platform/assets.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <memory>

namespace tessaly {

QString icon_asset_name(const std::string& name) {
    QString n = QString::fromStdString(name).trimmed().toLower();
    if (n.startsWith(u"icons.")) n = n.mid(6);
    n.replace(u' ', u'_').replace(u'-', u'_');
    if (n.endsWith(u"_outlined")) n.chop(9);
    return n;
}

bool icon_points(const QString& assetName) {
    return assetName.startsWith(u"chevron_") || assetName.startsWith(u"arrow_");
}

namespace {

QSvgRenderer* renderer_for(const QString& assetName) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(assetName);
    if (it == renderers.end()) {
        std::shared_ptr<QSvgRenderer> renderer;
        if (std::optional<std::string> svg = read_asset("icons/" + assetName.toStdString() + ".svg")) {
            renderer = std::make_shared<QSvgRenderer>(QByteArray::fromStdString(*svg));
            if (!renderer->isValid()) renderer.reset();
        }
        it = renderers.insert(assetName, renderer);
    }
    return it->get();
}

// Rendering and tinting an SVG is slow next to drawing an image: keep recent results.
QImage tinted_image(const QString& assetName, const QColor& colour, QSize pixels) {
    static QCache<QString, QImage> cache(400);
    QString key = assetName + u'|' + QString::number(colour.rgba(), 16) + u'|' +
                  QString::number(pixels.width()) + u'x' + QString::number(pixels.height());
    if (QImage* hit = cache.object(key)) return *hit;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (QSvgRenderer* renderer = renderer_for(assetName)) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer->render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), colour);
    }
    cache.insert(key, new QImage(image));
    return image;
}

} // namespace

void paint_icon(QPainter& painter, const QRectF& rect, const QString& assetName, const QColor& colour,
                bool mirrored) {
    if (rect.isEmpty() || !renderer_for(assetName)) return;
    qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QSize pixels(qRound(rect.width() * dpr), qRound(rect.height() * dpr));
    QImage image = tinted_image(assetName, colour, pixels);
    image.setDevicePixelRatio(dpr);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mirrored) {
        painter.translate(rect.center());
        painter.scale(-1, 1);
        painter.translate(-rect.center());
    }
    painter.drawImage(rect, image);
    painter.restore();
}

QIcon tinted_icon(const QString& assetName, const QColor& colour, int size) {
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        QImage image = tinted_image(assetName, colour, QSize(qRound(size * dpr), qRound(size * dpr)));
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(dpr);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tessaly
