#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>
#include <string>

class QPainter;

namespace tessaly {

// The packaged file name of a Material icon: "meeting room", "Icons.meeting_room_outlined"
// and "meeting_room" all name icons/meeting_room.svg.
QString icon_asset_name(const std::string& name);

// Icons that point along the line (chevrons, arrows) and so turn round in right-to-left text.
bool icon_points(const QString& assetName);

// Paints the icon tinted in the colour, filling the rect; mirrored when asked.
// An icon that is not packaged paints nothing.
void paint_icon(QPainter& painter, const QRectF& rect, const QString& assetName, const QColor& colour,
                bool mirrored = false);

// The icon as a QIcon for Qt's own controls (menus), in one colour.
QIcon tinted_icon(const QString& assetName, const QColor& colour, int size = 24);

} // namespace tessaly
