/*
 * Paints one billboard icon for a resource id. paint makes a transparent image of kSize × kSize,
 * switches on the id to one painter function, and falls back to a grey plate for ids it does not
 * list. Most painters draw a shaded plate with an ink rim first. They then fill ink silhouettes
 * merged with united, and add detail on top. One QPainter is passed through, and its pen and brush
 * carry over between calls, so each step sets the pen and brush it needs before drawing. Shapes
 * use fixed coordinates centred near (64, 64).
 */
#include "IconPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>

namespace {

// kInk is used both for outlines and for solid silhouettes; kOutline is the rim width shared by
// plate and by the light bulb.
const QColor kInk(18, 18, 22);
const QColor kWhite(250, 250, 250);
constexpr qreal kOutline = 5.0;

// Corners are spaced 360/corners degrees apart, starting at startDegrees. Qt's y axis points down,
// so −90 puts the first corner straight up. With 4 corners from −90 the corners come out top,
// right, bottom, left, which makes a diamond.
QPolygonF regularPolygon(QPointF centre, qreal radius, int corners, qreal startDegrees) {
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        const qreal a = qDegreesToRadians(startDegrees + 360.0 * i / corners);
        polygon << centre + QPointF(radius * qCos(a), radius * qSin(a));
    }
    return polygon;
}

// The coloured backing of an icon: lighter at the top, with a dark rim that keeps the shape
// readable against both light and dark scenes.
void plate(QPainter& p, const QPainterPath& shape, const QColor& colour) {
    // The gradient spans the whole image height rather than the shape's bounds, so plates of
    // different shapes shade alike.
    QLinearGradient shade(0, 0, 0, IconPainter::kSize);
    shade.setColorAt(0, colour.lighter(135));
    shade.setColorAt(1, colour.darker(125));
    // Round caps and joins keep the rim from showing sharp spikes at polygon corners.
    p.setPen(QPen(kInk, kOutline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shade);
    p.drawPath(shape);
}

// No pen is used, so a silhouette keeps its exact outline instead of growing by a stroke width.
void fillInk(QPainter& p, const QPainterPath& shape, const QColor& colour = kInk) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(shape);
}

// closeSubpath joins the last corner back to the first, so a stroke draws every edge.
QPainterPath polygonPath(const QPolygonF& polygon) {
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    return path;
}

// A pictogram person standing with its feet at `feet`, `height` tall.
QPainterPath person(QPointF feet, qreal height) {
    // The head's diameter is 26% of the height, and the body starts 5% of the height below it, 42%
    // of the height wide. For height 78 this gives a head of about 20.3 and a body about 32.8
    // wide. Both parts are returned as one path so callers can fill and stroke them in a single
    // draw.
    const qreal head = height * 0.26;
    QPainterPath path;
    path.addEllipse(QPointF(feet.x(), feet.y() - height + head / 2), head / 2, head / 2);
    const qreal bodyTop = feet.y() - height + head + height * 0.05;
    const qreal w = height * 0.42;
    QPainterPath body;
    body.moveTo(feet.x() - w / 2, feet.y());
    // The shoulders curve in over the top 35% of the body's width, meeting at the centre line.
    body.lineTo(feet.x() - w / 2, bodyTop + w * 0.35);
    body.quadTo(feet.x() - w / 2, bodyTop, feet.x(), bodyTop);
    body.quadTo(feet.x() + w / 2, bodyTop, feet.x() + w / 2, bodyTop + w * 0.35);
    body.lineTo(feet.x() + w / 2, feet.y());
    body.closeSubpath();
    return path.united(body);
}

// Vessid: a long-skulled creature's head in profile, jaws open, on a green disc.
void paintVessid(QPainter& p) {
    // Circle of radius 59 around the centre.
    QPainterPath disc;
    disc.addEllipse(QPointF(64, 64), 59, 59);
    plate(p, disc, QColor(73, 210, 60));

    QPainterPath head;
    head.moveTo(24, 70);                   // snout tip
    head.cubicTo(30, 50, 60, 36, 112, 30); // top of the long dome, sweeping back
    head.cubicTo(96, 44, 80, 56, 66, 66);  // underside of the dome
    head.lineTo(58, 74);
    head.cubicTo(46, 76, 34, 76, 24, 70);
    head.closeSubpath();
    QPainterPath jaw;
    jaw.moveTo(30, 82);
    jaw.cubicTo(42, 90, 56, 88, 70, 78);
    jaw.lineTo(62, 92);
    jaw.cubicTo(50, 98, 38, 94, 30, 82);
    jaw.closeSubpath();
    QPainterPath neck;
    neck.moveTo(60, 72);
    neck.cubicTo(70, 80, 80, 92, 84, 110);
    neck.lineTo(70, 112);
    neck.cubicTo(68, 98, 62, 88, 56, 80);
    neck.closeSubpath();
    // The head, jaw and neck are merged so that any overlaps fill as one solid shape without
    // seams.
    fillInk(p, head.united(jaw).united(neck));
    // fangs across the open mouth, from the skull down and from the jaw up
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(kWhite);
    // The fangs sit 8 apart starting at x = 30. Upper ones point down to y = 81. Lower ones point
    // up to y = 77 and rise a little more for each step to the right.
    for (int i = 0; i < 4; ++i) {
        const qreal x = 30 + i * 8;
        p.drawPolygon(QPolygonF({QPointF(x - 3, 72), QPointF(x + 3, 73), QPointF(x + 0.5, 81)}));
        p.drawPolygon(
            QPolygonF({QPointF(x + 1, 86 - i * 0.5), QPointF(x + 7, 85 - i), QPointF(x + 4.5, 77)}));
    }
    // glint along the dome
    p.setPen(QPen(QColor(150, 255, 140), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath glint;
    glint.moveTo(40, 56);
    glint.cubicTo(56, 46, 76, 40, 98, 36);
    p.drawPath(glint);
}

// Clasper: a small many-legged crawler with a long tail, on a pink diamond.
void paintClasper(QPainter& p) {
    // Four corners starting at −90 give a diamond standing on its point.
    plate(p, polygonPath(regularPolygon(QPointF(64, 64), 61, 4, -90)), QColor(255, 148, 180));

    QPainterPath legs;
    p.setPen(QPen(kInk, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // side is −1 or 1 and mirrors each leg about x = 64. The two middle legs reach 4 units further
    // out.
    for (int side : {-1, 1}) {
        for (int i = 0; i < 4; ++i) {
            const qreal y = 46 + i * 8;
            QPainterPath leg;
            leg.moveTo(64 + side * 8, y);
            leg.quadTo(64 + side * 26, y - 14 + i * 6, 64 + side * (34 + (i == 1 || i == 2 ? 4 : 0)),
                       y + 4 + i * 3);
            p.drawPath(leg);
        }
    }
    QPainterPath tail;
    tail.moveTo(64, 72);
    tail.cubicTo(64, 92, 84, 92, 80, 104);
    tail.cubicTo(76, 114, 60, 110, 62, 100);
    // Legs and tail are stroked before the body is filled, so the body covers their inner ends.
    p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tail);
    QPainterPath body;
    body.addEllipse(QPointF(64, 58), 13, 18);
    fillInk(p, body);
}

// Gorvant: a heavy horned beast's head, facing out, on an orange rounded square.
void paintGorvant(QPainter& p) {
    QPainterPath square;
    square.addRoundedRect(QRectF(8, 8, 112, 112), 22, 22);
    plate(p, square, QColor(255, 138, 30));

    QPainterPath horns;
    // Each horn is its own closed subpath, mirrored by side, so both can be merged with the head
    // in one union.
    for (int side : {-1, 1}) {
        horns.moveTo(64 + side * 18, 56);
        horns.cubicTo(64 + side * 40, 54, 64 + side * 46, 38, 64 + side * 44, 18);
        horns.cubicTo(64 + side * 36, 34, 64 + side * 30, 42, 64 + side * 14, 44);
        horns.closeSubpath();
    }
    QPainterPath head;
    head.moveTo(40, 50);
    head.cubicTo(44, 38, 84, 38, 88, 50);
    head.cubicTo(92, 72, 82, 100, 64, 106);
    head.cubicTo(46, 100, 36, 72, 40, 50);
    head.closeSubpath();
    fillInk(p, head.united(horns));
    // glowing eyes and a snout ring
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 230, 90));
    // The eye triangles are mirrored by side about x = 64.
    for (int side : {-1, 1}) {
        QPolygonF eye;
        eye << QPointF(64 + side * 6, 62) << QPointF(64 + side * 20, 56) << QPointF(64 + side * 16, 66);
        p.drawPolygon(eye);
    }
    p.setPen(QPen(QColor(255, 230, 90), 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(64, 92), 7, 5);
}

// Tharok-Vessid: the long dome of the Vessid, face on, with a hunter's tusks, on a violet hexagon.
void paintTharokVessid(QPainter& p) {
    // Six corners starting at 0° put a corner on each side, giving a hexagon with flat top and
    // bottom edges.
    plate(p, polygonPath(regularPolygon(QPointF(64, 64), 60, 6, 0)), QColor(154, 92, 242));

    QPainterPath dome;
    dome.moveTo(42, 74);
    dome.cubicTo(36, 44, 46, 18, 64, 14);
    dome.cubicTo(82, 18, 92, 44, 86, 74);
    dome.cubicTo(82, 92, 74, 104, 64, 106);
    dome.cubicTo(54, 104, 46, 92, 42, 74);
    dome.closeSubpath();
    QPainterPath tusks;
    for (int side : {-1, 1}) {
        tusks.moveTo(64 + side * 16, 80);
        tusks.cubicTo(64 + side * 34, 82, 64 + side * 38, 96, 64 + side * 34, 110);
        tusks.cubicTo(64 + side * 30, 98, 64 + side * 24, 92, 64 + side * 14, 92);
        tusks.closeSubpath();
    }
    fillInk(p, dome.united(tusks));
    // dome ridges and a mouth of teeth
    p.setPen(QPen(QColor(200, 170, 255), 2.5, Qt::SolidLine, Qt::RoundCap));
    // Three ridge lines fan out from y = 56. The middle one starts 6 units higher, at y = 26
    // against 32 for the outer ones.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(64 + (i - 1) * 8, 26 + (i == 1 ? 0 : 6)), QPointF(64 + (i - 1) * 6, 56));
    p.setPen(QPen(kWhite, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(56 + i * 5.3, 86), QPointF(56 + i * 5.3, 93));
}

// Queen: a crowned crest over a small head, on a magenta shield of five corners.
void paintQueen(QPainter& p) {
    // Centred at y = 68 rather than 64, with its first corner up, so the five-cornered shield's
    // bulk sits lower in the image.
    plate(p, polygonPath(regularPolygon(QPointF(64, 68), 60, 5, -90)), QColor(230, 60, 200));

    QPainterPath crest;
    crest.moveTo(22, 72);
    const QPointF spikes[] = {{24, 30}, {44, 50}, {64, 16}, {84, 50}, {104, 30}};
    const QPointF valleys[] = {{36, 58}, {54, 54}, {74, 54}, {92, 58}};
    // Spikes and valleys alternate along the path; four valleys fit between the five spikes.
    for (int i = 0; i < 5; ++i) {
        crest.lineTo(spikes[i]);
        if (i < 4)
            crest.lineTo(valleys[i]);
    }
    crest.lineTo(106, 72);
    crest.closeSubpath();
    QPainterPath face;
    face.moveTo(46, 70);
    face.cubicTo(46, 96, 56, 108, 64, 112);
    face.cubicTo(72, 108, 82, 96, 82, 70);
    face.closeSubpath();
    fillInk(p, crest.united(face));
    // gems on the crown
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 220, 60));
    // Each gem sits 12 units below its spike tip, inside the silhouette.
    for (const QPointF& s : spikes)
        p.drawEllipse(QPointF(s.x(), s.y() + 12), 3.5, 3.5);
    p.setPen(QPen(kWhite, 2.5, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(58 + i * 6, 94), QPointF(58 + i * 6, 100));
}

// Sentry gun: a turret on a tripod, barrel out to the side, on a steel-grey square.
void paintSentry(QPainter& p) {
    QPainterPath square;
    square.addRect(QRectF(10, 10, 108, 108));
    plate(p, square, QColor(154, 168, 184));

    // The tripod legs are drawn before the body so the body hides their upper ends.
    p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(52, 70), QPointF(30, 106));
    p.drawLine(QPointF(56, 70), QPointF(58, 108));
    p.drawLine(QPointF(60, 70), QPointF(86, 106));
    QPainterPath body;
    body.addPolygon(
        QPolygonF({QPointF(28, 44), QPointF(70, 40), QPointF(82, 48), QPointF(82, 70), QPointF(28, 72)}));
    body.closeSubpath();
    QPainterPath barrels;
    barrels.addRect(QRectF(80, 45, 32, 7));
    barrels.addRect(QRectF(80, 58, 32, 7));
    // The shroud rectangle overlaps both barrels, and the union merges them into one ink shape.
    barrels.addRect(QRectF(80, 42, 16, 26)); // cooling shroud
    QPainterPath ammo;
    ammo.addRect(QRectF(16, 50, 14, 20));
    fillInk(p, body.united(barrels).united(ammo));
    // armour seam and a red sensor eye
    p.setPen(QPen(QColor(154, 168, 184), 2.5));
    p.drawLine(QPointF(34, 58), QPointF(74, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 50, 40));
    p.drawEllipse(QPointF(66, 50), 4, 4);
}

// Tharok: a hunter's masked face with hanging locks and a three-dot sight, on a crimson shield.
void paintTharok(QPainter& p) {
    QPainterPath shield;
    shield.moveTo(12, 14);
    shield.lineTo(116, 14);
    shield.lineTo(116, 56);
    shield.cubicTo(116, 88, 92, 108, 64, 120);
    shield.cubicTo(36, 108, 12, 88, 12, 56);
    shield.closeSubpath();
    plate(p, shield, QColor(210, 42, 42));

    p.setPen(QPen(kInk, 5, Qt::SolidLine, Qt::RoundCap));
    // Each lock is mirrored with 128 − x. For i = 0 the left lock runs from (42, 40) to (22, 96)
    // and the right one from (86, 40) to (106, 96). The locks are drawn before the mask so the
    // mask covers their tops.
    for (int i = 0; i < 4; ++i) {
        const qreal x = 36 + i * 4;
        p.drawLine(QPointF(x + 6, 40), QPointF(x - 14, 96 - i * 4));
        p.drawLine(QPointF(128 - x - 6, 40), QPointF(128 - x + 14, 96 - i * 4));
    }
    QPainterPath mask;
    mask.moveTo(42, 34);
    mask.cubicTo(50, 22, 78, 22, 86, 34);
    mask.lineTo(84, 72);
    mask.lineTo(64, 100);
    mask.lineTo(44, 72);
    mask.closeSubpath();
    fillInk(p, mask);
    // visor slits and the three-dot sight
    p.setPen(Qt::NoPen);
    // The slits are filled with the plate colour, so they look like holes in the mask.
    p.setBrush(QColor(210, 42, 42));
    for (int side : {-1, 1}) {
        QPolygonF slit;
        slit << QPointF(64 + side * 4, 54) << QPointF(64 + side * 18, 48) << QPointF(64 + side * 17, 56)
             << QPointF(64 + side * 4, 60);
        p.drawPolygon(slit);
    }
    p.setBrush(QColor(255, 60, 40));
    for (const QPointF& dot : {QPointF(64, 30), QPointF(58, 40), QPointF(70, 40)})
        p.drawEllipse(dot, 3.2, 3.2);
}

// Marine: a combat helmet over rank chevrons, on an olive badge.
void paintMarine(QPainter& p) {
    QPainterPath badge;
    badge.moveTo(64, 6);
    badge.lineTo(118, 30);
    badge.lineTo(118, 84);
    badge.lineTo(64, 122);
    badge.lineTo(10, 84);
    badge.lineTo(10, 30);
    badge.closeSubpath();
    plate(p, badge, QColor(143, 160, 64));

    QPainterPath helmet;
    helmet.moveTo(28, 64);
    helmet.cubicTo(28, 26, 100, 26, 100, 64);
    helmet.lineTo(106, 68);
    helmet.lineTo(22, 68);
    helmet.closeSubpath();
    fillInk(p, helmet);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 220, 255));
    p.drawRoundedRect(QRectF(40, 50, 48, 8), 3, 3); // visor
    // Square caps and miter joins give the chevrons sharp points.
    p.setPen(QPen(kInk, 7, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 2; ++i) {
        QPolygonF chevron;
        chevron << QPointF(38, 80 + i * 14) << QPointF(64, 94 + i * 14) << QPointF(90, 80 + i * 14);
        p.drawPolyline(chevron);
    }
}

// Mechanoid: a robot's square head with antenna and lamp eyes, on a cyan octagon.
void paintMechanoid(QPainter& p) {
    // Eight corners starting at 22.5° give an octagon with a flat edge facing each axis.
    plate(p, polygonPath(regularPolygon(QPointF(64, 64), 62, 8, 22.5)), QColor(46, 224, 240));

    QPainterPath head;
    head.addRoundedRect(QRectF(32, 40, 64, 58), 8, 8);
    QPainterPath antenna;
    antenna.addRect(QRectF(61, 22, 6, 20));
    antenna.addEllipse(QPointF(64, 20), 7, 7);
    QPainterPath ears;
    ears.addRect(QRectF(24, 56, 10, 22));
    ears.addRect(QRectF(94, 56, 10, 22));
    fillInk(p, head.united(antenna).united(ears));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 240, 80));
    p.drawRect(QRectF(42, 54, 14, 12));
    p.drawRect(QRectF(72, 54, 14, 12));
    // The grille lines use the plate colour to cut through the ink head.
    p.setPen(QPen(QColor(46, 224, 240), 3, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 5; ++i)
        p.drawLine(QPointF(46 + i * 9, 78), QPointF(46 + i * 9, 90));
}

// The start pads: a flat elliptical pad with the players standing on it.
void startPad(QPainter& p, const QColor& colour) {
    QPainterPath pad;
    // A wide, flat ellipse centred low in the image, with an inner ring for depth.
    pad.addEllipse(QPointF(64, 100), 58, 20);
    plate(p, pad, colour);
    p.setPen(QPen(kInk, 3));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(64, 100), 40, 12);
}

// Multiplayer start: three players on a blue pad.
void paintMultiplayer(QPainter& p) {
    startPad(p, QColor(60, 110, 245));
    const QColor players[] = {QColor(90, 150, 255), QColor(255, 255, 255), QColor(90, 150, 255)};
    const QPointF feet[] = {{34, 100}, {64, 106}, {94, 100}};
    const qreal heights[] = {62, 86, 62};
    // The middle player is skipped here and drawn after the loop, so it lies over the two side
    // players.
    for (int i = 0; i < 3; ++i) {
        if (i == 1)
            continue;
        const QPainterPath figure = person(feet[i], heights[i]);
        p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(players[i]);
        p.drawPath(figure);
    }
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(players[1]);
    p.drawPath(person(feet[1], heights[1]));
}

// Single-player start: one player on a green pad, under a downward arrow.
void paintSinglePlayer(QPainter& p) {
    startPad(p, QColor(60, 200, 110));
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(kWhite);
    p.drawPath(person(QPointF(64, 104), 78));
    QPolygonF arrow;
    arrow << QPointF(94, 6) << QPointF(112, 6) << QPointF(112, 26) << QPointF(122, 26) << QPointF(103, 46)
          << QPointF(84, 26) << QPointF(94, 26);
    // The arrow keeps the ink pen left over from drawing the person and swaps only the fill.
    p.setBrush(QColor(60, 200, 110));
    p.drawPolygon(arrow);
}

// Light source: a glowing bulb throwing rays.
void paintLightSource(QPainter& p) {
    // The glow has no pen, and its outer stop is fully transparent, so it fades out with no
    // visible edge.
    QRadialGradient glow(QPointF(64, 56), 62);
    glow.setColorAt(0, QColor(255, 240, 120, 200));
    glow.setColorAt(1, QColor(255, 220, 60, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(64, 56), 62, 62);

    for (int i = 0; i < 8; ++i) {
        // Ray angles start at −90 and go up in 45° steps. i = 4 is +90°, straight down in Qt's
        // coordinates.
        const qreal a = qDegreesToRadians(-90.0 + i * 45.0);
        if (i == 4)
            continue; // the bulb's base points down
        const QPointF dir(qCos(a), qSin(a));
        const QPointF from = QPointF(64, 52) + dir * 40, to = QPointF(64, 52) + dir * 58;
        // Each ray is stroked twice: first wide in ink, then narrower in yellow on top, which
        // gives an outlined stroke.
        p.setPen(QPen(kInk, 10, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
        p.setPen(QPen(QColor(255, 226, 60), 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
    }
    QPainterPath bulb;
    bulb.moveTo(52, 84);
    bulb.cubicTo(52, 72, 36, 66, 36, 50);
    bulb.cubicTo(36, 34, 50, 24, 64, 24);
    bulb.cubicTo(78, 24, 92, 34, 92, 50);
    bulb.cubicTo(92, 66, 76, 72, 76, 84);
    bulb.closeSubpath();
    QRadialGradient fill(QPointF(58, 44), 40);
    fill.setColorAt(0, QColor(255, 255, 230));
    fill.setColorAt(1, QColor(255, 214, 40));
    p.setPen(QPen(kInk, kOutline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(bulb);
    QPainterPath base;
    base.addRoundedRect(QRectF(50, 86, 28, 20), 4, 4);
    // The base keeps the outline pen set for the bulb and changes only the fill.
    p.setBrush(QColor(150, 155, 165));
    p.drawPath(base);
    p.setPen(QPen(kInk, 3));
    p.drawLine(QPointF(52, 93), QPointF(76, 93));
    p.drawLine(QPointF(52, 99), QPointF(76, 99));
    // The pen is still the 3-wide ink pen, so the tip ellipse is outlined and filled in ink.
    p.setBrush(kInk);
    p.drawEllipse(QPointF(64, 110), 5, 3);
}

// Sound source: a loudspeaker sending out waves.
void paintSoundSource(QPainter& p) {
    QPolygonF speaker;
    speaker << QPointF(12, 48) << QPointF(34, 48) << QPointF(62, 22) << QPointF(62, 106) << QPointF(34, 80)
            << QPointF(12, 80);
    QLinearGradient shade(0, 20, 0, 108);
    shade.setColorAt(0, QColor(180, 240, 255));
    shade.setColorAt(1, QColor(30, 150, 220));
    p.setPen(QPen(kInk, kOutline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(shade);
    p.drawPolygon(speaker);
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        // The wave radii are 18, 35 and 52 around (60, 64), so the arcs spread out from the
        // speaker's mouth.
        const qreal r = 18 + i * 17;
        const QRectF box(60 - r, 64 - r, 2 * r, 2 * r);
        p.setPen(QPen(kInk, 11, Qt::SolidLine, Qt::RoundCap));
        // drawArc takes angles in 1/16 degree. Starting at −45° and sweeping 90° draws the
        // right-facing quarter of each circle.
        p.drawArc(box, -45 * 16, 90 * 16);
        p.setPen(QPen(QColor(90, 200, 255), 5.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, -45 * 16, 90 * 16);
    }
}

// Particle generator: an emitter core throwing sparks out on every side. The editor shows
// this one billboard without the vertical mirroring the others get, so the picture is kept
// symmetric top to bottom and reads the same either way.
void paintParticleGenerator(QPainter& p) {
    const QPointF centre(64, 64);
    QRadialGradient glow(centre, 60);
    glow.setColorAt(0, QColor(200, 60, 20, 170));
    glow.setColorAt(1, QColor(255, 80, 20, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, 60, 60);

    struct Ring {
        qreal startDegrees, distance, size;
        QColor colour;
    };
    const Ring rings[] = {
        {0, 47, 8, QColor(255, 214, 40)},   // large sparks on the axes and diagonals
        {22.5, 36, 5, QColor(255, 70, 40)}, // small ones between them
    };
    for (const Ring& ring : rings) {
        for (int i = 0; i < 8; ++i) {
            // The big ring sits on the axes and diagonals, and the small ring is turned 22.5° to
            // fall between them.
            const qreal a = qDegreesToRadians(ring.startDegrees + i * 45.0);
            const QPointF dir(qCos(a), qSin(a));
            const QPointF spark = centre + dir * ring.distance;
            // a comet tail fading back towards the core
            const QPointF across(-dir.y() * ring.size * 0.8, dir.x() * ring.size * 0.8);
            const QPointF tailStart = centre + dir * 21;
            QLinearGradient trail(tailStart, spark);
            trail.setColorAt(0, QColor(255, 245, 170, 0));
            trail.setColorAt(1, QColor(255, 245, 170, 255));
            p.setPen(Qt::NoPen);
            p.setBrush(trail);
            p.drawPolygon(QPolygonF({tailStart, spark + across, spark - across}));
            // Only the second ring has a size below 6, so this test picks the drop style for it.
            if (ring.size < 6) {
                // the small ones are plain glowing drops
                p.setPen(QPen(kInk, 2));
                p.setBrush(ring.colour);
                p.drawEllipse(spark, ring.size, ring.size);
                continue;
            }
            // the large ones: four-pointed stars turned along their flight
            QPolygonF star;
            for (int k = 0; k < 8; ++k) {
                // The points alternate between 1.3 × size and 0.45 × size, so size 8 gives 10.4
                // and 3.6. Adding a to each angle turns one long point to face the direction of
                // flight.
                const qreal r = k % 2 ? ring.size * 0.45 : ring.size * 1.3;
                const qreal b = a + k * M_PI / 4;
                star << spark + QPointF(r * qCos(b), r * qSin(b));
            }
            p.setPen(QPen(kInk, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(ring.colour);
            p.drawPolygon(star);
        }
    }
    // the emitter: a dark hexagonal nozzle ring around a white-hot core
    p.setPen(QPen(kInk, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The gradient is dark in the middle and equally light at both ends, so the nozzle looks the
    // same when flipped top to bottom.
    QLinearGradient metal(0, 46, 0, 82);
    metal.setColorAt(0, QColor(200, 205, 215));
    metal.setColorAt(0.5, QColor(120, 125, 135));
    metal.setColorAt(1, QColor(200, 205, 215));
    p.setBrush(metal);
    p.drawPolygon(regularPolygon(centre, 19, 6, 0));
    QRadialGradient core(centre, 10);
    core.setColorAt(0, QColor(255, 255, 240));
    core.setColorAt(0.6, QColor(255, 200, 60));
    core.setColorAt(1, QColor(255, 110, 20));
    p.setPen(QPen(kInk, 2.5));
    p.setBrush(core);
    p.drawEllipse(centre, 10, 10);
}

// Images no type name reaches: a plain grey plate.
void paintNeutral(QPainter& p) {
    QPainterPath square;
    square.addRoundedRect(QRectF(12, 12, 104, 104), 16, 16);
    plate(p, square, QColor(128, 128, 128));
}

} // namespace

QImage IconPainter::paint(int resourceId) {
    // Painting happens in the premultiplied format, and the result is converted to plain ARGB32
    // before it is returned.
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A transparent fill leaves everything outside the plate clear.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Any id not listed, including the gaps at 122, 125 and 127, gets the neutral grey plate.
    switch (resourceId) {
    case 115:
        paintSentry(p);
        break;
    case 116:
        paintClasper(p);
        break;
    case 117:
        paintGorvant(p);
        break;
    case 118:
        paintTharokVessid(p);
        break;
    case 119:
        paintQueen(p);
        break;
    case 120:
        paintVessid(p);
        break;
    case 121:
        paintTharok(p);
        break;
    case 123:
        paintMarine(p);
        break;
    case 124:
        paintSinglePlayer(p);
        break;
    case 126:
        paintMultiplayer(p);
        break;
    case 128:
        paintMechanoid(p);
        break;
    case 129:
        paintLightSource(p);
        break;
    case 130:
        paintSoundSource(p);
        break;
    case 131:
        paintParticleGenerator(p);
        break;
    default:
        paintNeutral(p);
        break;
    }
    // The painter is ended before the image is converted, so all drawing is finished in the image
    // first.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}
