/*
 * Turns packaged icon files into images of one colour at an exact pixel size. paint_icon and
 * tinted_icon both go through tinted_image, which tries its cache first, then fetches the source
 * with renderer_for and draws it with render_icon. The build chooses SVG or PNG sources behind
 * those same names, so the code after the switch serves both. The caches are static and have no
 * lock, so calls must not overlap on different threads.
 */
#include "ui/theme/icons.h"

#include "platform/assets.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <memory>

#if TESSALY_ICONS_FROM_SVG
#include <QSvgRenderer>
#endif

namespace tessaly {

// The order matters: lower case comes before the prefix test, and the separators are unified
// before the suffix test. "Icons.Meeting-Room-Outlined" becomes "meeting-room-outlined", then
// "meeting_room_outlined", then "meeting_room".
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

#if TESSALY_ICONS_FROM_SVG
using IconSource = QSvgRenderer;

QSvgRenderer* renderer_for(const QString& assetName) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    auto it = renderers.find(assetName);
    if (it == renderers.end()) {
        std::shared_ptr<QSvgRenderer> renderer;
        if (std::optional<std::string> svg = read_asset("icons/" + assetName.toStdString() + ".svg")) {
            renderer = std::make_shared<QSvgRenderer>(QByteArray::fromStdString(*svg));
            if (!renderer->isValid()) renderer.reset();
        }
        // A missing or invalid file is remembered as a null pointer, so it is read only once.
        // Entries are never removed, and the map keeps ownership of the renderer returned.
        it = renderers.insert(assetName, renderer);
    }
    return it->get();
}

void render_icon(QPainter& p, QSvgRenderer& renderer, QSize pixels) {
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
}
#else
// Where Qt SVG is not available (Windows), the build renders every icon once at a size larger
// than any on screen ("icons/<name>.png", 256 px); it is scaled down by averaging.
using IconSource = QImage;

QImage* renderer_for(const QString& assetName) {
    static QHash<QString, std::shared_ptr<QImage>> images;
    auto it = images.find(assetName);
    if (it == images.end()) {
        std::shared_ptr<QImage> image;
        if (std::optional<std::string> png = read_asset("icons/" + assetName.toStdString() + ".png")) {
            image = std::make_shared<QImage>(QImage::fromData(QByteArray::fromStdString(*png), "PNG"));
            if (image->isNull()) image.reset();
        }
        // As with SVG sources, a failed load is stored as null and not tried again.
        it = images.insert(assetName, image);
    }
    return it->get();
}

void render_icon(QPainter& p, const QImage& image, QSize pixels) {
    p.drawImage(QPointF(0, 0), image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}
#endif

// Rendering and tinting an SVG is slow next to drawing an image: keep recent results.
QImage tinted_image(const QString& assetName, const QColor& colour, QSize pixels) {
    // Each entry counts as 1 whatever its pixel size, so this holds up to 400 images and drops the
    // least recently used first.
    static QCache<QString, QImage> cache(400);
    // The colour is written with its alpha, so one icon at two opacities takes two entries; a key
    // looks like "home|ff112233|24x24".
    QString key = assetName + u'|' + QString::number(colour.rgba(), 16) + u'|' +
                  QString::number(pixels.width()) + u'x' + QString::number(pixels.height());
    if (QImage* hit = cache.object(key)) return *hit;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the tinting below depends on the alpha of every one
    // of them.
    image.fill(Qt::transparent);
    if (IconSource* source = renderer_for(assetName)) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        render_icon(p, *source, pixels);
        // SourceIn keeps the alpha already drawn and replaces the colour, so a half-covered edge
        // pixel becomes the tint at half strength and the icon's own colours do not matter.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), colour);
    }
    cache.insert(key, new QImage(image));
    return image;
}

} // namespace

void paint_icon(QPainter& painter, const QRectF& rect, const QString& assetName, const QColor& colour,
                bool mirrored) {
    // Leaving here for an unknown icon also keeps blank images out of the cache.
    if (rect.isEmpty() || !renderer_for(assetName)) return;
    qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rendered in device pixels to stay sharp: a 24-wide rect at a ratio of 1.5 gives 36 pixels.
    QSize pixels(qRound(rect.width() * dpr), qRound(rect.height() * dpr));
    QImage image = tinted_image(assetName, colour, pixels);
    image.setDevicePixelRatio(dpr);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mirrored) {
        // Flips about the rect's centre, so the icon stays in place; scaling alone would flip it
        // about the painter's origin.
        painter.translate(rect.center());
        painter.scale(-1, 1);
        painter.translate(-rect.center());
    }
    painter.drawImage(rect, image);
    painter.restore();
}

QIcon tinted_icon(const QString& assetName, const QColor& colour, int size) {
    QIcon icon;
    // One pixmap for normal and one for double-density screens, so a size of 24 yields 24 and 48
    // pixels.
    for (qreal dpr : {1.0, 2.0}) {
        QImage image = tinted_image(assetName, colour, QSize(qRound(size * dpr), qRound(size * dpr)));
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(dpr);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tessaly
